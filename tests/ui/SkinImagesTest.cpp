/*
 * Checks how SkinImages turns a folder of PNG files into pictures looked up by name. The tests
 * write small solid pictures to temporary folders, load them and then ask Find, Picture and Count
 * what was kept. Width or red value identifies the file a result came from, so no picture contents
 * need comparing. The fixture loads one mixed folder for the lookup tests; the later tests build
 * their own folders, and the last one works on wxImage's global handler list.
 */
#include "ui/SkinImages.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>
#include <optional>

#include "../app/TempFolder.h"
#include "PngFiles.h"

namespace {

// A skin folder with good, damaged and irrelevant entries; widths tell the files apart.
class SkinFolderTest : public ::testing::Test {
  protected:
    // PAUSE.PNG and stop.bmp hold valid PNG data, so only their names can keep them out. play.png
    // and Play.png must be two files, which needs a case-sensitive file system.
    void SetUp() override {
        ASSERT_TRUE(WriteSolidPng(m_folder.File("play.png"), 8, 8, 0xFF0000));
        ASSERT_TRUE(WriteSolidPng(m_folder.File("play_hover.png"), 9, 8, 0x00FF00));
        ASSERT_TRUE(WriteSolidPng(m_folder.File("Play.png"), 10, 8, 0x0000FF));
        ASSERT_TRUE(WriteSolidPng(m_folder.File("play.png.png"), 11, 8, 0x123456));
        ASSERT_TRUE(WriteSolidPng(m_folder.File(".hidden.png"), 12, 8, 0x654321));
        ASSERT_TRUE(WriteSolidPng(m_folder.File("PAUSE.PNG"), 13, 8, 0x111111));
        ASSERT_TRUE(WriteSolidPng(m_folder.File("stop.bmp"), 14, 8, 0x222222));
        WriteTextFile(m_folder.File("notes.txt"), "not a picture");
        WriteTextFile(m_folder.File("broken.png"), "this is not a PNG file at all");
        const std::string good = ReadTextFile(m_folder.File("play.png"));
        // Half of a real PNG still begins with a correct signature, so it fails later in decoding
        // than broken.png, which is plain text.
        WriteTextFile(m_folder.File("truncated.png"), good.substr(0, good.size() / 2));
        WriteTextFile(m_folder.File("empty.png"), "");
        std::filesystem::create_directory(m_folder.File("folder.png"));
        // Loading comes last so that the folder is complete when it is read.
        m_skins.Load(m_folder.Path());
    }

    TempFolder m_folder;
    SkinImages m_skins;
};

// found means that Find returns an entry, valid that its bitmap is usable. A damaged file is found
// but not valid, and width is compared only for valid ones.
struct FindCase {
    const char* key;
    bool found;
    bool valid;
    int width;
};

// GoogleTest finds this by argument-dependent lookup and shows the key for a failing case instead
// of the struct's raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << '"' << c.key << '"';
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SkinFindTest : public SkinFolderTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(SkinFindTest, FindsExactlyTheFilesOfThatName) {
    const FindCase& c = GetParam();
    const wxBitmap* bitmap = m_skins.Find(wxString::FromUTF8(c.key));
    ASSERT_EQ(bitmap != nullptr, c.found);
    if (!bitmap) return;
    ASSERT_EQ(bitmap->IsOk(), c.valid);
    if (c.valid) {
        EXPECT_EQ(bitmap->GetWidth(), c.width);
    }
}

// Only the last extension is dropped: "play.png" must give the 11-wide play.png.png, while "play"
// gives the 8-wide play.png. "Play" and "PLAY" differ in case alone, yet only the first has a
// file.
INSTANTIATE_TEST_SUITE_P(
    Keys, SkinFindTest,
    ::testing::Values(FindCase{"play", true, true, 8}, FindCase{"play_hover", true, true, 9},
                      FindCase{"Play", true, true, 10}, FindCase{"PLAY", false, false, 0},
                      FindCase{"play.png", true, true, 11}, FindCase{".hidden", true, true, 12},
                      FindCase{"PAUSE", false, false, 0}, FindCase{"pause", false, false, 0},
                      FindCase{"stop", false, false, 0}, FindCase{"notes", false, false, 0},
                      FindCase{"folder", false, false, 0}, FindCase{"broken", true, false, 0},
                      FindCase{"truncated", true, false, 0}, FindCase{"empty", true, false, 0},
                      FindCase{"", false, false, 0}));

// SetUp creates twelve entries; PAUSE.PNG, stop.bmp, notes.txt and folder.png are the four left
// out.
TEST_F(SkinFolderTest, HoldsOneEntryPerPngFileAndNothingElse) {
    // play, play_hover, Play, play.png, .hidden, broken, truncated, empty
    EXPECT_EQ(m_skins.Count(), 8u);
}

// Picture answers alike for a damaged file and an unknown name; Find is what tells them apart.
TEST_F(SkinFolderTest, ADamagedPictureGivesAnEmptyButtonPicture) {
    EXPECT_FALSE(m_skins.Picture("broken").IsOk());
    EXPECT_FALSE(m_skins.Picture("no-such-name").IsOk());
    EXPECT_TRUE(m_skins.Picture("play").IsOk());
}

// The colour of the bitmap a bundle hands out at a given size.
std::optional<unsigned char> RedAt(const wxBitmapBundle& bundle, wxSize size) {
    const wxBitmap bitmap = bundle.GetBitmap(size);
    // An empty optional equals no red value, so a missing bitmap fails the comparison without a
    // pixel being read.
    if (!bitmap.IsOk()) return std::nullopt;
    return bitmap.ConvertToImage().GetRed(0, 0);
}

// The red channel marks the source: 0x10 for the normal files, 0xF0 for the double-size ones.
TEST(SkinImagesPicture, OffersTheDoubleSizeFileToHighDensityScreens) {
    TempFolder folder;
    ASSERT_TRUE(WriteSolidPng(folder.File("play.png"), 8, 8, 0x100000));
    ASSERT_TRUE(WriteSolidPng(folder.File("play@2x.png"), 16, 16, 0xF00000));
    ASSERT_TRUE(WriteSolidPng(folder.File("stop.png"), 8, 8, 0x100000));
    ASSERT_TRUE(WriteSolidPng(folder.File("stop@2x.png"), 15, 15, 0xF00000));  // wrong size
    SkinImages skins;
    skins.Load(folder.Path());

    const wxBitmapBundle play = skins.Picture("play");
    // The larger file must not change the size the picture has in a layout.
    EXPECT_EQ(play.GetDefaultSize(), wxSize(8, 8));
    EXPECT_EQ(RedAt(play, wxSize(8, 8)), 0x10);
    EXPECT_EQ(RedAt(play, wxSize(16, 16)), 0xF0);

    // A double-size file of the wrong size is not used: the bundle scales the normal one.
    const wxBitmapBundle stop = skins.Picture("stop");
    EXPECT_EQ(stop.GetDefaultSize(), wxSize(8, 8));
    // Scaling a solid picture keeps its colour, so 0x10 at 16x16 shows that the 15x15 file was
    // passed over.
    EXPECT_EQ(RedAt(stop, wxSize(16, 16)), 0x10);
}

TEST(SkinImagesLoad, AMissingFolderLeavesTheTableEmpty) {
    TempFolder folder;
    SkinImages skins;
    skins.Load(folder.File("no-skin-here"));
    EXPECT_EQ(skins.Count(), 0u);
    EXPECT_EQ(skins.Find("play"), nullptr);
    EXPECT_FALSE(skins.Picture("play").IsOk());
}

// Here the path exists but cannot be listed as a directory, unlike the missing folder above.
TEST(SkinImagesLoad, AFileInsteadOfTheFolderLeavesTheTableEmpty) {
    TempFolder folder;
    WriteTextFile(folder.File("skin"), "x");
    SkinImages skins;
    skins.Load(folder.File("skin"));
    EXPECT_EQ(skins.Count(), 0u);
}

// The second Load adds to the table of the first, so the order of the calls decides which folder
// wins. Widths from 20 up come from the user folder.
TEST(SkinImagesLoad, AUserFolderReplacesTheDefaultPicturesItHoldsOneByOne) {
    TempFolder defaults;
    TempFolder user;
    ASSERT_TRUE(WriteSolidPng(defaults.File("play.png"), 8, 8, 0x100000));
    ASSERT_TRUE(WriteSolidPng(defaults.File("stop.png"), 9, 8, 0x100000));
    ASSERT_TRUE(WriteSolidPng(defaults.File("lock.png"), 10, 8, 0x100000));
    ASSERT_TRUE(WriteSolidPng(user.File("play.png"), 20, 8, 0x200000));   // replaces
    WriteTextFile(user.File("stop.png"), "damaged");                      // keeps the default
    ASSERT_TRUE(WriteSolidPng(user.File("extra.png"), 21, 8, 0x200000));  // adds
    WriteTextFile(user.File("broken.png"), "damaged");                    // nothing to keep
    SkinImages skins;
    skins.Load(defaults.Path());
    skins.Load(user.Path());

    const struct {
        const char* name;
        int width;  // 0: present but damaged
    } expected[] = {{"play", 20}, {"stop", 9}, {"lock", 10}, {"extra", 21}, {"broken", 0}};
    for (const auto& e : expected) {
        const wxBitmap* bitmap = skins.Find(e.name);
        ASSERT_NE(bitmap, nullptr) << e.name;
        EXPECT_EQ(bitmap->IsOk(), e.width != 0) << e.name;
        if (bitmap->IsOk()) {
            EXPECT_EQ(bitmap->GetWidth(), e.width) << e.name;
        }
    }
    // play and stop occur in both folders but count once each.
    EXPECT_EQ(skins.Count(), 5u);
}

TEST(SkinImagesConstruction, RegistersThePngHandler) {
    // The handler list is shared by the whole process and an earlier test may have filled it, so
    // PNG is removed first; otherwise the final check could pass without the constructor doing
    // anything.
    if (wxImageHandler* png = wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        wxImage::RemoveHandler(png->GetName());
    }
    ASSERT_EQ(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
    SkinImages skins;
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
}

}  // namespace
