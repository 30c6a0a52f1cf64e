/*
 * Checks ReplaceFileContents by its effects on disk: after a call the target holds either the
 * complete new text or exactly what it held before. The tests read the files back and also look at
 * the path ReplacementFileName gives, where a temporary must neither be left behind nor damage
 * something already there. The last two tests make the call in a child process, because a file
 * size limit or dropped privileges would otherwise stay with the test runner.
 */
#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "../app/ReadOnlyFolder.h"
#include "../app/TempFolder.h"

namespace {

const std::string kOld = "[Player]\nVolume=40000\n";
const std::string kNew = "[Player]\nVolume=70000\nWinSizePer=150\n";

// The mask strips the file type and keeps the permission, set-id and sticky bits, so a regular
// file can be compared directly with a mode such as 0640.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(ReplaceFileContents, CreatesAMissingFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    ASSERT_TRUE(ReplaceFileContents(path, kNew));
    EXPECT_EQ(ReadTextFile(path), kNew);
    EXPECT_FALSE(PathExists(ReplacementFileName(path)));
}

TEST(ReplaceFileContents, ReplacesTheOldContentsAndKeepsItsPermissions) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    // Writing over the old bytes without shortening the file would leave part of this filler after
    // the new text.
    WriteTextFile(path, kOld + std::string(4096, '#'));  // longer than the new contents
    // 0640 is not what a new file usually gets, so finding it afterwards shows the mode was
    // carried over.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(ReplaceFileContents(path, kNew));
    EXPECT_EQ(ReadTextFile(path), kNew);
    EXPECT_EQ(ModeOf(path), 0640u);
}

TEST(ReplaceFileContents, EmptyContentsGiveAnEmptyFile) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    WriteTextFile(path, kOld);
    ASSERT_TRUE(ReplaceFileContents(path, ""));
    EXPECT_EQ(ReadTextFile(path), "");
}

TEST(ReplaceFileContents, ReplacesTheFileASymlinkPointsTo) {
    TempFolder folder;
    const std::string real = folder.File("real.ini");
    const std::string link = folder.File("telvo.ini");
    WriteTextFile(real, kOld);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    // A rename onto the link's own path would leave a regular file there and the old text in
    // real.ini, so both are checked.
    ASSERT_TRUE(ReplaceFileContents(link, kNew));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadTextFile(real), kNew);
}

TEST(ReplaceFileContents, ADirectoryInTheTemporaryPlaceFailsAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    WriteTextFile(path, kOld);
    // A directory cannot be opened for writing. It must also survive, since a failed call may not
    // delete what it did not create.
    ASSERT_TRUE(std::filesystem::create_directory(ReplacementFileName(path)));
    EXPECT_FALSE(ReplaceFileContents(path, kNew));
    EXPECT_EQ(ReadTextFile(path), kOld);
    EXPECT_TRUE(std::filesystem::is_directory(ReplacementFileName(path)));
}

TEST(ReplaceFileContents, ASymlinkInTheTemporaryPlaceIsNotFollowed) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    const std::string victim = folder.File("victim.txt");
    WriteTextFile(path, kOld);
    WriteTextFile(victim, "untouched");
    // Opening the temporary through this link would put the new text into victim.txt.
    ASSERT_EQ(symlink(victim.c_str(), ReplacementFileName(path).c_str()), 0);
    EXPECT_FALSE(ReplaceFileContents(path, kNew));
    EXPECT_EQ(ReadTextFile(victim), "untouched");
    EXPECT_EQ(ReadTextFile(path), kOld);
}

TEST(ReplaceFileContents, AMissingFolderFails) {
    TempFolder folder;
    EXPECT_FALSE(ReplaceFileContents(folder.File("gone/telvo.ini"), kNew));
}

TEST(ReplaceFileContentsDeathTest, AWriteThatStopsHalfwayKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    WriteTextFile(path, kOld);
    // 64 times the child's limit, so the write cannot complete.
    const std::string big(64 * 1024, 'x');
    // The child can write only 1 KiB into any file, as if the disk filled up mid-write.
    EXPECT_EXIT(
        {
            LimitFileSize(1024);
            _exit(ReplaceFileContents(path, big) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child ends with _exit, which runs no destructors, so its copy of folder leaves the files
    // for the parent to check.
    EXPECT_EQ(ReadTextFile(path), kOld);
    EXPECT_FALSE(PathExists(ReplacementFileName(path)));
}

TEST(ReplaceFileContentsDeathTest, AReadOnlyFolderFailsAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    WriteTextFile(path, kOld);
    chmod(path.c_str(), 0644);
    MakeFolderReadOnly(folder.Path());
    // Exit code 2 means privileges could not be dropped, 1 that the replacement succeeded. Root
    // ignores folder permissions, so they must be dropped first.
    EXPECT_EXIT(
        {
            if (!BecomeUnprivileged()) _exit(2);
            _exit(ReplaceFileContents(path, kNew) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadTextFile(path), kOld);
}

}  // namespace
