/*
 * Checks the helpers that let a second start of the program reach the first: which folder is
 * picked and accepted, what socket and lock paths follow from it, which path bytes may be sent and
 * how they are framed. The folder tests build real entries under a ScratchFolder, because mode,
 * owner and file type decide the outcome; the others work on plain strings. Tables run row by row
 * under SCOPED_TRACE, so a failing check names its row.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ScratchFolder.h"
#include "platform/InstanceClient.h"
#include "platform/InstanceFolder.h"
#include "platform/InstanceWire.h"

namespace {

// The parent must exist and the name must be new, or mkdir fails. A failed step is reported but
// the path is still returned, so the caller's own checks run on.
std::string MakeFolder(const std::string& path, mode_t mode) {
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;  // chmod, so the umask cannot hide bits
    return path;
}

// make runs only when its row is reached and returns the path to open, which need not be the entry
// it created: the link row returns the link, the slash row adds a character.
struct FolderCase {
    const char* name;
    std::function<std::string(const std::string& scratch)> make;
    InstanceFolderState expected;
    bool needsRoot = false;
};

}  // namespace

TEST(InstanceFolder, AcceptsOnlyPrivateFoldersOfOurOwn) {
    const FolderCase cases[] = {
        {"private folder", [](auto& s) { return MakeFolder(s + "/ok", 0700); },
         InstanceFolderState::Ready},
        {"private folder with trailing slash",
         [](auto& s) { return MakeFolder(s + "/ok", 0700) + "/"; }, InstanceFolderState::Ready},
        {"missing folder", [](auto& s) { return s + "/absent"; }, InstanceFolderState::Missing},
        {"group readable", [](auto& s) { return MakeFolder(s + "/g", 0750); },
         InstanceFolderState::Refused},
        {"others may only enter", [](auto& s) { return MakeFolder(s + "/x", 0701); },
         InstanceFolderState::Refused},
        {"world writable", [](auto& s) { return MakeFolder(s + "/w", 0777); },
         InstanceFolderState::Refused},
        {"symbolic link to a private folder",
         [](auto& s) {
             // The target alone would be accepted, so a refusal here can only be due to the link.
             MakeFolder(s + "/target", 0700);
             EXPECT_EQ(symlink((s + "/target").c_str(), (s + "/link").c_str()), 0);
             return s + "/link";
         },
         InstanceFolderState::Refused},
        {"regular file",
         [](auto& s) {
             const std::string file = s + "/file";
             std::FILE* f = std::fopen(file.c_str(), "w");
             EXPECT_NE(f, nullptr);
             if (f) std::fclose(f);
             return file;
         },
         InstanceFolderState::Refused},
        {"relative path", [](auto&) { return std::string("relative/run"); },
         InstanceFolderState::Refused},
        {"owned by another user",
         [](auto& s) {
             // Mode 0700 is the accepted one, which leaves the owner as the only ground for
             // refusal.
             const std::string folder = MakeFolder(s + "/theirs", 0700);
             EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
             return folder;
         },
         InstanceFolderState::Refused, true},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) {
            // Only root can hand a folder to another user; the owner check is covered by root runs.
            continue;
        }
        // Two rows both create /ok, and mkdir fails on a name that exists, so each row takes its
        // own scratch folder.
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.Path().empty());
        const std::string folder = c.make(scratch.Path());
        InstanceFd fd;
        std::string why;
        EXPECT_EQ(OpenInstanceFolder(folder, false, &fd, &why), c.expected) << why;
        // A descriptor comes out only with Ready; Missing and Refused must both leave fd closed.
        // Only a refusal has to explain itself in why.
        EXPECT_EQ(fd.IsOpen(), c.expected == InstanceFolderState::Ready);
        if (c.expected == InstanceFolderState::Refused) {
            EXPECT_NE(why, "");
        }
    }
}

TEST(InstanceFolder, CreatesAMissingFolderPrivateButNeverLoosensOne) {
    ScratchFolder scratch;
    const std::string folder = scratch.Path() + "/run";
    std::string why;
    ASSERT_EQ(OpenInstanceFolder(folder, true, nullptr, &why), InstanceFolderState::Ready) << why;
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries: 040700 & 0777 is 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An existing folder with loose bits is refused, not repaired behind the user's back.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(OpenInstanceFolder(folder, true, nullptr, &why), InstanceFolderState::Refused);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // Only the last component is created.
    EXPECT_EQ(OpenInstanceFolder(scratch.Path() + "/no/such", true, nullptr, &why),
              InstanceFolderState::Missing);
}

// The runtime folder wins only if it is an absolute path to an existing private folder of the
// given uid; otherwise the answer is /tmp/telvo- plus that uid. In the last row the scratch folder
// is private but belongs to me, not to me + 4242, so with me at 1000 the answer is
// /tmp/telvo-5242.
TEST(InstanceFolder, PrefersAPrivateRuntimeFolderElseTmp) {
    ScratchFolder scratch;
    const uid_t me = geteuid();
    const std::string fallback = "/tmp/telvo-" + std::to_string(me);
    const std::string loose = MakeFolder(scratch.Path() + "/loose", 0755);
    const std::string missing = scratch.Path() + "/missing";
    const std::string withSlash = scratch.Path() + "/";
    struct Case {
        const char* xdg;
        uid_t uid;
        std::string expected;
    } cases[] = {
        {nullptr, me, fallback},
        {"", me, fallback},
        {"run/user/1000", me, fallback},
        {scratch.Path().c_str(), me, scratch.Path()},
        {withSlash.c_str(), me, scratch.Path()},
        {loose.c_str(), me, fallback},
        {missing.c_str(), me, fallback},
        {scratch.Path().c_str(), me + 4242, "/tmp/telvo-" + std::to_string(me + 4242)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(InstanceFolderFor(c.xdg, c.uid), c.expected);
    }
}

TEST(InstanceFolder, SocketAddressMustFitWithItsTerminator) {
    sockaddr_un address;
    const std::size_t room = sizeof address.sun_path;  // 108 on Linux
    // With room at 108 this is 1 + 106 = 107 bytes, and the terminator takes the last place.
    // Appending b below makes 108 bytes, which leaves no place for the terminator and must be
    // refused.
    const std::string fits = "/" + std::string(room - 2, 'a');
    ASSERT_TRUE(MakeInstanceAddress(fits, &address));
    EXPECT_EQ(address.sun_family, AF_UNIX);
    EXPECT_EQ(std::string(address.sun_path), fits);
    EXPECT_FALSE(MakeInstanceAddress(fits + "b", &address));
    EXPECT_FALSE(MakeInstanceAddress("", &address));
    EXPECT_EQ(InstanceSocketPath("/run/user/7/"), "/run/user/7/telvo.sock");
    EXPECT_EQ(InstanceLockPath("/tmp/telvo-7"), "/tmp/telvo-7/telvo.lock");
}

// A path exactly at the bound is valid, one byte more is not. The embedded NUL row passes its
// length of 10, because a string built from the bare literal would end at /v/a and be valid. In
// the truncated rows E3 announces three bytes but only two are there.
TEST(HandoffPath, AcceptsBoundedWellFormedUtf8WithoutNul) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ascii with spaces", "/home/user/My Videos/clip one.mp4", true},
        {"japanese", "/動画/テスト 動画.flv", true},
        {"four-byte character", "/v/\xF0\x9F\x8E\xA5.mp4", true},
        {"highest code point", "/\xF4\x8F\xBF\xBF", true},
        {"exactly the bound", std::string(kMaxHandoffPathBytes, 'a'), true},
        {"one byte over the bound", std::string(kMaxHandoffPathBytes + 1, 'a'), false},
        {"embedded NUL", std::string("/v/a\0b.mp4", 10), false},
        {"byte 0xFF", "/v/\xFF.mp4", false},
        {"lone continuation byte", "/v/\x80.mp4", false},
        {"overlong slash (2 bytes)", "/v/\xC0\xAF", false},
        {"overlong slash (3 bytes)", "/v/\xE0\x80\xAF", false},
        {"overlong (4 bytes)", "/v/\xF0\x80\x80\xAF", false},
        {"UTF-16 surrogate", "/v/\xED\xA0\x80", false},
        {"above U+10FFFF", "/v/\xF4\x90\x80\x80", false},
        {"truncated at the end", "/v/\xE3\x81", false},
        {"truncated before ascii", "/v/\xE3\x81/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidHandoffPath(c.bytes), c.valid);
    }
}

TEST(HandoffPath, EncodesABigEndianCountBeforeTheBytes) {
    // 0x0102 is 258, whose two low bytes differ, so a swapped order would show: big endian gives
    // 00 00 01 02, little endian 02 01 00 00.
    const std::string path(0x0102, 'p');
    const std::string message = EncodeHandoff(path);
    ASSERT_EQ(message.size(), 4 + path.size());
    EXPECT_EQ(message.substr(0, 4), std::string("\x00\x00\x01\x02", 4));
    EXPECT_EQ(message.substr(4), path);
    EXPECT_EQ(EncodeHandoff(""), std::string(4, '\0'));
}

// Absolute arguments stay as they are; others are joined to cwd with one slash, whether or not cwd
// ends in one, and dot-dot parts are kept as typed. The length bound applies to the joined result.
TEST(HandoffPath, RelativeArgumentsResolveInTheSendersFolder) {
    struct Case {
        std::string argument, cwd, expected;
    } cases[] = {
        {"/abs/動画.mp4", "/home/u", "/abs/動画.mp4"},
        {"clip one.mp4", "/home/u", "/home/u/clip one.mp4"},
        {"sub/ファイル.flv", "/home/u/", "/home/u/sub/ファイル.flv"},
        {"../v.mp4", "/home/u", "/home/u/../v.mp4"},
        {"", "/home/u", ""},
        // Arguments the player would refuse travel as the empty path.
        {"/v/\xFF.mp4", "/home/u", ""},
        {"v\xC0\xAF.mp4", "/home/u", ""},
        {"/" + std::string(kMaxHandoffPathBytes, 'a'), "/home/u", ""},
        // "/home/u/" is 8 bytes: joined, the first lands exactly on the bound, the second past it.
        {std::string(kMaxHandoffPathBytes - 8, 'a'), "/home/u",
         "/home/u/" + std::string(kMaxHandoffPathBytes - 8, 'a')},
        {std::string(kMaxHandoffPathBytes - 8, 'a'), "/home/uu", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.substr(0, 40) + " in " + c.cwd);
        EXPECT_EQ(HandoffPathFor(c.argument, c.cwd), c.expected);
    }
}
