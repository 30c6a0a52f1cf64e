// Which comment file belongs to a video: the sidecar by replaced extension, else the first
// "<base>*.xml" of the folder in byte order.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "../app/TempFolder.h"
#include "comments/CommentFileLocator.h"

namespace {

// Checks how a comment file is found for a video path. The table covers the pure path rule of
// CommentFileSidecarPath, without any files. The fixture then makes real files in a temporary
// folder and asks FindCommentFile, which prefers the sidecar and otherwise falls back to the
// folder's listing. An empty string is the answer for nothing found.
struct SidecarCase {
    const char* video;
    const char* sidecar;
};

void PrintTo(const SidecarCase& c, std::ostream* out) {
    *out << c.video;
}

class SidecarPathTest : public testing::TestWithParam<SidecarCase> {};

TEST_P(SidecarPathTest, ReplacesTheFileNamesExtension) {
    EXPECT_EQ(CommentFileSidecarPath(GetParam().video), GetParam().sidecar);
}

// Only a dot inside the file name starts an extension, so the one in /v.d/a stays. A name's
// leading dot does not start one either: /v/.flv gains .xml instead of losing its name.
INSTANTIATE_TEST_SUITE_P(
    Paths, SidecarPathTest,
    testing::Values(SidecarCase{"/v/a.flv", "/v/a.xml"}, SidecarCase{"/v/a.b.flv", "/v/a.b.xml"},
                    SidecarCase{"/v/a", "/v/a.xml"}, SidecarCase{"/v.d/a", "/v.d/a.xml"},
                    SidecarCase{"/v/a.", "/v/a.xml"}, SidecarCase{"/v/.flv", "/v/.flv.xml"},
                    SidecarCase{"a.mp4", "a.xml"}, SidecarCase{"/v/a.XML", "/v/a.xml"}));

class FindCommentFileTest : public testing::Test {
  protected:
    void Touch(const std::string& name) { WriteTextFile(folder.File(name), "<p/>"); }
    std::string Find(const std::string& video) { return FindCommentFile(folder.File(video)); }

    TempFolder folder;
};

TEST_F(FindCommentFileTest, TheSidecarWinsOverOtherMatches) {
    // A space (0x20) sorts before a dot (0x2E), so byte order alone would pick this file.
    Touch("a 2.xml");
    Touch("a.xml");
    Touch("a0.xml");
    EXPECT_EQ(Find("a.flv"), folder.File("a.xml"));
}

TEST_F(FindCommentFileTest, WithoutTheSidecarTheFirstMatchInByteOrderIsTaken) {
    // Made in an order unlike byte order, since some file systems list by creation.
    for (const char* name :
         {"ab.xml", "a\xe3\x81\x82.xml", "a.b.xml", "a-x.xml", "a!.xml", "a 2.xml"}) {
        Touch(name);
    }
    // Each removal uncovers the next match. The bytes after the "a" rise from 0x20, 0x21, 0x2D,
    // 0x2E and 0x62 to 0xE3, which comes last only if bytes compare as unsigned.
    EXPECT_EQ(Find("a.flv"), folder.File("a 2.xml"));
    std::remove(folder.File("a 2.xml").c_str());
    EXPECT_EQ(Find("a.flv"), folder.File("a!.xml"));
    std::remove(folder.File("a!.xml").c_str());
    EXPECT_EQ(Find("a.flv"), folder.File("a-x.xml"));
    std::remove(folder.File("a-x.xml").c_str());
    EXPECT_EQ(Find("a.flv"), folder.File("a.b.xml"));
    std::remove(folder.File("a.b.xml").c_str());
    EXPECT_EQ(Find("a.flv"), folder.File("ab.xml"));
    std::remove(folder.File("ab.xml").c_str());
    EXPECT_EQ(Find("a.flv"), folder.File("a\xe3\x81\x82.xml"));
}

TEST_F(FindCommentFileTest, OnlyNamesOfBaseThenAnythingThenXmlMatch) {
    // Each name misses a*.xml in one way, such as another base, a longer ending or a different
    // case.
    for (const char* name : {"b.xml", "a.xml.bak", "a.XML", "xa.xml", "A 2.xml", "a.xm"}) {
        Touch(name);
    }
    EXPECT_EQ(Find("a.flv"), "");
}

TEST_F(FindCommentFileTest, AVideoWithDotsLooksForItsWholeBaseName) {
    // This would match if the base were cut at the first dot, to "a".
    Touch("a.xml");
    Touch("a.b 2.xml");
    EXPECT_EQ(Find("a.b.flv"), folder.File("a.b 2.xml"));
    Touch("a.b.xml");
    EXPECT_EQ(Find("a.b.flv"), folder.File("a.b.xml"));
}

TEST_F(FindCommentFileTest, GlobCharactersInTheBaseNameAreTakenLiterally) {
    Touch("[ab] 1.xml");
    Touch("a 1.xml");
    Touch("b 1.xml");
    Touch("x 1.xml");
    // Read as a pattern, [ab] would match the files starting with a or b and miss the literal
    // name.
    EXPECT_EQ(Find("[ab].flv"), folder.File("[ab] 1.xml"));
    Touch("*? 1.xml");
    EXPECT_EQ(Find("*?.mp4"), folder.File("*? 1.xml"));
    // As a wildcard the question mark would match any of these files, but no name starts with one.
    EXPECT_EQ(Find("?.mp4"), "");
}

TEST_F(FindCommentFileTest, FoldersAndHiddenEntriesAreListedToo) {
    // The folder sorts before the file, so skipping folders would change the answer.
    ASSERT_EQ(mkdir(folder.File("a 1.xml").c_str(), 0700), 0);
    Touch("a 2.xml");
    EXPECT_EQ(Find("a.flv"), folder.File("a 1.xml"));
    Touch(".h 1.xml");
    EXPECT_EQ(Find(".h.flv"), folder.File(".h 1.xml"));
}

TEST_F(FindCommentFileTest, ASidecarThatIsAFolderIsNotTakenAsTheSidecar) {
    // Only the listing can find it then, and it is the first match: the reader then fails.
    ASSERT_EQ(mkdir(folder.File("a.xml").c_str(), 0700), 0);
    EXPECT_EQ(Find("a.flv"), folder.File("a.xml"));
}

TEST_F(FindCommentFileTest, NothingWhenNothingMatchesOrTheFolderIsMissing) {
    Touch("b.xml");
    EXPECT_EQ(Find("a.flv"), "");
    EXPECT_EQ(FindCommentFile(folder.File("missing/a.flv")), "");
}

TEST_F(FindCommentFileTest, APathWithoutExtensionMatchesItsWholeName) {
    Touch("movie 2.xml");
    EXPECT_EQ(Find("movie"), folder.File("movie 2.xml"));
}

}  // namespace
