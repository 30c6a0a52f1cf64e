// The main window as a person meets it: built from a program folder and a skin folder, shown
// on the (virtual) screen, looked at and clicked.
#include "ui/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/uiaction.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "../app/TempFolder.h"
#include "DemoMedia.h"
#include "ScreenGrab.h"
#include "TelvoPaths.h"
#include "WxTestApp.h"
#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"

namespace {

// Builds real main windows from a temporary program folder and a skin folder, then checks them
// through their controls, grabbed pixels and simulated pointer input. Settings files must be
// written before Open, which constructs the frame, shows it and pumps events until it is on
// screen. The frame is given pointers to the fixture's message recorder and clock. OpenFrame, a
// local of each test, therefore destroys it before the fixture goes. Playback tests drive the
// media control, comment engine and picture panel directly, in the order an open needs.
const std::string kDefaultSkin = std::string(TELVO_SOURCE_DIR) + "/skin";

// Destroys the frame at the end of a test, whatever happened in it.
struct OpenFrame {
    MainFrame* frame = nullptr;
    ~OpenFrame() {
        // Null when the test ended before Open created a frame.
        if (!frame) return;
        frame->Destroy();
        // wxWidgets deletes a destroyed frame later, from the event loop. Pumping here gets that
        // done while the fixture members the frame points to are still alive.
        PumpEventsFor(50);
    }
    MainFrame* operator->() const { return frame; }
};

class MainFrameTest : public ::testing::Test {
  protected:
    void Open(OpenFrame& holder, const std::string& skinFolder = kDefaultSkin) {
        MainFrameSetup setup;
        setup.programFolder = m_program.Path();
        setup.skinFolder = skinFolder;
        setup.messages = &m_messages;
        setup.clock = &m_clock;
        // Stored in the holder before anything can fail, so the frame is destroyed even if it does
        // not reach the screen. ASSERT macros need a function returning void, hence a holder
        // instead of a return value.
        holder.frame = new MainFrame("telvo", setup);
        holder.frame->Show();
        ASSERT_TRUE(PumpEventsUntil([&] { return holder.frame->IsShownOnScreen(); }));
        PumpEventsFor(80);
    }

    // Has to run before Open, because the settings are expected to be in effect as soon as the
    // window is up.
    void WriteSettings(const std::string& contents) {
        WriteTextFile(m_program.File("telvo.ini"), contents);
    }

    // Gives null both when no window below the frame has this id and when the one found is of
    // another type, so one null check covers both.
    template <typename T>
    T* Control(MainFrame* frame, wxWindowID id) {
        wxWindow* window = wxWindow::FindWindowById(id, frame);
        return window ? dynamic_cast<T*>(window) : nullptr;
    }

    TempFolder m_program;
    MessageRecorder m_messages;
    // Stands at 1000 until a test calls Advance, so time as the frame sees it does not depend on
    // how fast the test runs.
    ManualTickSource m_clock{1000};
};

// The picture of a bitmap, to compare what a button shows with a skin file.
wxImage PixelsOf(const wxBitmap& bitmap) {
    return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    // Two invalid images count as different, so a skin file that failed to load cannot pass as
    // equal to a button without a picture.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    // wxImage keeps colour as three bytes per pixel and alpha in a separate plane of one byte per
    // pixel. A 24 by 24 picture has 1728 colour bytes and, if it has alpha, 576 alpha bytes.
    const long bytes = 3L * a.GetWidth() * a.GetHeight();
    if (std::memcmp(a.GetData(), b.GetData(), bytes) != 0) return false;
    if (a.HasAlpha() != b.HasAlpha()) return false;
    return !a.HasAlpha() ||
           std::memcmp(a.GetAlpha(), b.GetAlpha(), long(a.GetWidth()) * a.GetHeight()) == 0;
}

wxImage SkinFile(const std::string& folder, const std::string& name) {
    wxImage image;
    // If loading fails the image stays invalid, which SamePixels then reports as a difference.
    image.LoadFile(wxString::FromUTF8(folder + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
    return image;
}

// One expected control. The kind is tested with IsKindOf, so a class derived from it passes too,
// and name is the wxWidgets window name, not the visible label.
struct ControlCase {
    wxWindowID id;
    wxClassInfo* kind;
    const char* name;
    const char* label;  // nullptr: not checked
};

TEST_F(MainFrameTest, ComesUpAt400x300WithEveryControl) {
    OpenFrame frame;
    Open(frame);
    EXPECT_EQ(frame->GetSize(), wxSize(400, 300));
    EXPECT_EQ(frame->GetTitle(), "telvo");
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_FALSE(frame->HasFlag(wxMINIMIZE_BOX));

    Panel* panel = frame->GetPicturePanel();
    ASSERT_NE(panel, nullptr);
    // The picture panel fills the client area; the comment list beside it starts hidden.
    ASSERT_EQ(frame->GetChildren().GetCount(), 2u);
    EXPECT_EQ(frame->GetChildren().GetFirst()->GetData(), panel);
    EXPECT_EQ(frame->GetChildren().GetLast()->GetData(), frame->GetCommentList());
    EXPECT_FALSE(frame->GetCommentList()->IsShown());
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_CUSTOM);
    EXPECT_EQ(panel->GetClientSize(), frame->GetClientSize());

    const ControlCase controls[] = {
        {ID_PLAY, wxCLASSINFO(wxBitmapButton), "button", ""},
        {ID_STOP, wxCLASSINFO(wxBitmapButton), "button", ""},
        {ID_SEEK, wxCLASSINFO(wxSlider), "slider", nullptr},
        {ID_VOLUME, wxCLASSINFO(wxSlider), "slider", nullptr},
        {ID_COMMENT, wxCLASSINFO(wxBitmapButton), "button", ""},
        {ID_COMMENT_NONE, wxCLASSINFO(wxRadioButton), "radioButton", "0"},
        {ID_COMMENT_100, wxCLASSINFO(wxRadioButton), "radioButton", "100"},
        {ID_COMMENT_200, wxCLASSINFO(wxRadioButton), "radioButton", "200"},
        {ID_WINDOW, wxCLASSINFO(wxBitmapButton), "button", ""},
        {ID_SIZE_10, wxCLASSINFO(wxRadioButton), "radioButton", "1.0"},
        {ID_SIZE_20, wxCLASSINFO(wxRadioButton), "radioButton", "2.0"},
        {ID_SIZE_15, wxCLASSINFO(wxRadioButton), "radioButton", "1.5"},
        {ID_SIZE_FULL, wxCLASSINFO(wxRadioButton), "radioButton", "FULL"},
        {ID_LOCK, wxCLASSINFO(wxBitmapButton), "button", ""},
        {ID_SHADOW, wxCLASSINFO(wxBitmapButton), "button", ""},
    };
    for (const ControlCase& c : controls) {
        wxWindow* control = wxWindow::FindWindowById(c.id, frame.frame);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_TRUE(control->IsKindOf(c.kind)) << c.id;
        EXPECT_EQ(control->GetName(), c.name) << c.id;
        // The sliders have null here, while the picture buttons have "", which demands an empty
        // label.
        if (c.label) {
            EXPECT_EQ(control->GetLabel(), c.label) << c.id;
        }
    }

    auto* seek = Control<wxSlider>(frame.frame, ID_SEEK);
    auto* volume = Control<wxSlider>(frame.frame, ID_VOLUME);
    EXPECT_FALSE(seek->IsEnabled());
    EXPECT_EQ(seek->GetMin(), 0);
    EXPECT_EQ(seek->GetMax(), 100);
    EXPECT_EQ(seek->GetValue(), 0);
    EXPECT_TRUE(volume->IsShown());
    EXPECT_EQ(volume->GetMax(), 100);
    EXPECT_EQ(volume->GetValue(), 100);

    auto* status =
        dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", frame.frame));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetLabel(),
              wxString::FromUTF8("00:00 / 00:00  再生:0 コメント:0 マイリス:0"));

    // The radio panels wait hidden in the volume slider's row; "100" matches the engine's limit.
    wxWindow* commentPanel = Control<wxWindow>(frame.frame, ID_COMMENT_100)->GetParent();
    wxWindow* sizePanel = Control<wxWindow>(frame.frame, ID_SIZE_10)->GetParent();
    EXPECT_FALSE(commentPanel->IsShown());
    EXPECT_FALSE(sizePanel->IsShown());
    EXPECT_EQ(commentPanel->GetParent(), panel);
    EXPECT_TRUE(Control<wxRadioButton>(frame.frame, ID_COMMENT_100)->GetValue());
    EXPECT_EQ(frame->GetEngine().Limit(), 100);

    // Two media controls: the Flash one hidden, the FLV/MP4 one visible and active.
    std::vector<MediaCtrl*> media;
    // Children are listed in the order they were added, so media[0] is the control created first.
    // The checks below rely on that order.
    for (wxWindow* child : panel->GetChildren()) {
        if (auto* control = dynamic_cast<MediaCtrl*>(child)) media.push_back(control);
    }
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0]->GetName(), "mediaCtrl");
    EXPECT_FALSE(media[0]->IsShown());
    EXPECT_TRUE(media[1]->IsShown());
    EXPECT_EQ(frame->GetActiveMedia(), media[1]);
    ASSERT_NE(media[1]->GetBackend(), nullptr);
    EXPECT_STREQ(media[1]->GetBackend()->GetClassInfo()->GetClassName(), L"wxFLVMediaBackend");
    ASSERT_NE(media[0]->GetBackend(), nullptr);
    EXPECT_STREQ(media[0]->GetBackend()->GetClassInfo()->GetClassName(), L"wxSWFMediaBackend");

    EXPECT_GE(frame->GetIcons().GetIconCount(), 1u);
    EXPECT_NE(frame->GetDropTarget(), nullptr);
    EXPECT_EQ(frame->GetPaintInterval(), 40);
    // No video has been opened, so the panel has not been given a picture rectangle yet.
    EXPECT_EQ(panel->DrawWidth(), 0);
    EXPECT_EQ(panel->DrawHeight(), 0);
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(MainFrameTest, LaysThePictureAboveTheControlBar) {
    OpenFrame frame;
    Open(frame);
    // Rectangles are relative to the parent window, and GetRight and GetBottom name the last pixel
    // inside. Adding 1 gives the place where a touching neighbour starts: a picture at y 0 with
    // height 240 has its bottom at 239, and the bar begins at 240.
    const wxSize client = frame->GetPicturePanel()->GetClientSize();
    const wxRect picture = frame->GetActiveMedia()->GetRect();
    const wxRect play = Control<wxWindow>(frame.frame, ID_PLAY)->GetRect();
    const wxRect stop = Control<wxWindow>(frame.frame, ID_STOP)->GetRect();
    const wxRect seek = Control<wxWindow>(frame.frame, ID_SEEK)->GetRect();
    const wxRect volume = Control<wxWindow>(frame.frame, ID_VOLUME)->GetRect();
    const wxRect shadow = Control<wxWindow>(frame.frame, ID_SHADOW)->GetRect();
    const wxRect lock = Control<wxWindow>(frame.frame, ID_LOCK)->GetRect();
    auto* status = wxWindow::FindWindowByName("staticText", frame.frame);
    const wxRect text = status->GetRect();

    EXPECT_EQ(picture.GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(picture.width, client.x);
    EXPECT_EQ(picture.GetBottom() + 1, play.y);  // the bar right under the picture
    EXPECT_EQ(play.GetBottom() + 1, client.y);   // and at the bottom of the window
    EXPECT_EQ(play.x, 0);
    EXPECT_EQ(stop.x, play.GetRight() + 1);
    EXPECT_EQ(text.x, stop.GetRight() + 1);    // status right of play/stop
    EXPECT_EQ(shadow.x, text.GetRight() + 1);  // four small buttons right of it
    EXPECT_EQ(lock.GetRight() + 1, client.x);
    EXPECT_EQ(seek.x, text.x);  // sliders under the status line
    EXPECT_GE(seek.y, text.GetBottom());
    EXPECT_EQ(volume.GetRight() + 1, client.x);
    EXPECT_GT(picture.height, client.y / 2);  // the picture gets most of the window
}

struct SizeCase {
    const char* percent;  // WinSizePer in the settings
    double factor;
    // Empty when none of the four size buttons should be on.
    std::optional<wxWindowID> selected;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "WinSizePer=" << c.percent;
}

// MainFrameTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class MainFrameSizeTest : public MainFrameTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MainFrameSizeTest, SelectsTheSizeButtonOfTheSavedFactor) {
    const SizeCase& c = GetParam();
    WriteSettings(std::string("[Player]\nWinSizePer=") + c.percent + "\n");
    OpenFrame frame;
    Open(frame);
    EXPECT_DOUBLE_EQ(frame->GetSizeFactor(), c.factor);
    for (wxWindowID id : {ID_SIZE_10, ID_SIZE_15, ID_SIZE_20, ID_SIZE_FULL}) {
        auto* radio = Control<wxRadioButton>(frame.frame, id);
        ASSERT_NE(radio, nullptr);
        // An empty optional equals no id, so for 125 all four buttons must be off. For 150 only
        // ID_SIZE_15 compares equal and must be on.
        EXPECT_EQ(radio->GetValue(), c.selected == id) << "radio " << id;
    }
}

// Both negative rows select FULL and keep their sign and size in the factor. A factor without a
// button of its own, such as 1.25 or 0.5, is kept as it is and not rounded to the nearest button.
INSTANTIATE_TEST_SUITE_P(
    Factors, MainFrameSizeTest,
    ::testing::Values(SizeCase{"100", 1.0, ID_SIZE_10}, SizeCase{"150", 1.5, ID_SIZE_15},
                      SizeCase{"200", 2.0, ID_SIZE_20}, SizeCase{"-200", -2.0, ID_SIZE_FULL},
                      SizeCase{"-100", -1.0, ID_SIZE_FULL}, SizeCase{"125", 1.25, std::nullopt},
                      SizeCase{"0", 0.0, std::nullopt}, SizeCase{"50", 0.5, std::nullopt}));

// A button with the skin files, named without folder or extension, that it should show at rest and
// under the pointer.
struct PictureCase {
    wxWindowID id;
    const char* normal;
    const char* hover;
};

TEST_F(MainFrameTest, ButtonsShowTheirSkinPictures) {
    OpenFrame frame;
    Open(frame);
    // The lock row names lock_hover twice: with no settings file, that button already shows its
    // hover picture at rest.
    const PictureCase cases[] = {
        {ID_PLAY, "play", "play_hover"},          {ID_STOP, "stop", "stop_hover"},
        {ID_COMMENT, "comment", "comment_hover"}, {ID_WINDOW, "window", "window_hover"},
        {ID_LOCK, "lock_hover", "lock_hover"},    {ID_SHADOW, "shadow", "shadow_hover"},
    };
    for (const PictureCase& c : cases) {
        auto* button = Control<wxBitmapButton>(frame.frame, c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(
            SamePixels(PixelsOf(button->GetBitmapLabel()), SkinFile(kDefaultSkin, c.normal)))
            << c.normal;
        EXPECT_TRUE(
            SamePixels(PixelsOf(button->GetBitmapCurrent()), SkinFile(kDefaultSkin, c.hover)))
            << c.hover;
    }
}

// Mean difference between a screenshot of a button and a skin picture centred in it, over the
// picture's opaque pixels (where the theme's background cannot show through).
double DifferenceFromPicture(const wxImage& shot, const wxImage& picture) {
    // Centres the picture in the screenshot: a 60 pixel wide button with a 52 pixel picture gives
    // left = 4. If the picture is the larger one the offset is negative, and the bounds check
    // below skips what falls outside.
    const int left = (shot.GetWidth() - picture.GetWidth()) / 2;
    const int top = (shot.GetHeight() - picture.GetHeight()) / 2;
    double total = 0;
    long counted = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            // Partly transparent edge pixels are left out as well, since the background is mixed
            // into them.
            if (picture.HasAlpha() && picture.GetAlpha(x, y) != 255) continue;
            if (left + x < 0 || top + y < 0 || left + x >= shot.GetWidth() ||
                top + y >= shot.GetHeight()) {
                continue;
            }
            total += std::abs(shot.GetRed(left + x, top + y) - picture.GetRed(x, y)) +
                     std::abs(shot.GetGreen(left + x, top + y) - picture.GetGreen(x, y)) +
                     std::abs(shot.GetBlue(left + x, top + y) - picture.GetBlue(x, y));
            ++counted;
        }
    }
    // The mean is per channel: if every channel is off by 10, each pixel adds 30 and the result is
    // 10. With nothing to compare, the answer is 255, the largest possible difference, so an empty
    // comparison cannot look like a match.
    return counted ? total / (3.0 * counted) : 255.0;
}

TEST_F(MainFrameTest, TheHoverPictureShowsWhileThePointerIsOverAButton) {
    OpenFrame frame;
    Open(frame);
    wxUIActionSimulator pointer;
    for (const PictureCase& c : {PictureCase{ID_PLAY, "play", "play_hover"},
                                 PictureCase{ID_COMMENT, "comment", "comment_hover"}}) {
        wxWindow* button = wxWindow::FindWindowById(c.id, frame.frame);
        const wxImage normal = SkinFile(kDefaultSkin, c.normal);
        const wxImage hover = SkinFile(kDefaultSkin, c.hover);
        const wxRect rect = button->GetScreenRect();

        // The pointer may already rest on the button, so it is first moved off to make the later
        // move a real entry.
        pointer.MouseMove(rect.GetRight() + 200, rect.y - 100);  // away, over the picture
        PumpEventsFor(100);
        const wxImage away = GrabWindow(button);
        pointer.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        // Gives the toolkit time to handle the pointer's arrival and repaint the button before the
        // screenshot.
        PumpEventsFor(100);
        const wxImage over = GrabWindow(button);

        // Each screenshot only has to be closer to its own picture than to the other one, which
        // leaves room for small changes the theme makes.
        EXPECT_LT(DifferenceFromPicture(away, normal), DifferenceFromPicture(away, hover))
            << c.normal;
        EXPECT_LT(DifferenceFromPicture(over, hover), DifferenceFromPicture(over, normal))
            << c.hover;
        // Being the closer of the two is not enough here: the mean difference must also stay under
        // 6 of 255 levels per channel.
        EXPECT_LT(DifferenceFromPicture(over, hover), 6.0) << c.hover;
    }
}

TEST_F(MainFrameTest, ShadowOffInTheSettingsShowsTheShadowOffPicture) {
    WriteSettings("[Player]\nCommentShadowSize=0\n");
    OpenFrame frame;
    Open(frame);
    // A size of 0 in the settings means no shadow, and the engine and the button picture must
    // agree on that.
    EXPECT_FALSE(frame->GetEngine().Shadow());
    auto* shadow = Control<wxBitmapButton>(frame.frame, ID_SHADOW);
    EXPECT_TRUE(
        SamePixels(PixelsOf(shadow->GetBitmapLabel()), SkinFile(kDefaultSkin, "shadow_hover")));
}

TEST_F(MainFrameTest, APaintWhileStoppedIsBlack) {
    OpenFrame frame;
    Open(frame);
    Panel* panel = frame->GetPicturePanel();
    // As an open does: the picture rectangle, with the media control out of the way.
    panel->SetDrawSize(300, 160);
    frame->GetActiveMedia()->Hide();
    PaintNow(panel);
    const wxImage shot = GrabWindow(panel);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GT(ShareOfColour(shot, wxRect(0, 0, 300, 160), *wxBLACK), 0.99);
    // This strip begins 10 pixels to the right of the 300 pixel wide picture, so it shows that the
    // black stops at the picture rectangle.
    EXPECT_LT(ShareOfColour(shot, wxRect(310, 0, 80, 150), *wxBLACK), 0.01);
}

TEST_F(MainFrameTest, SettingsWrittenByOneWindowAreReadByTheNext) {
    {
        // The inner scope destroys this window before the next one opens, so the values can only
        // reach the second window through the file.
        OpenFrame first;
        Open(first);
        Control<wxSlider>(first.frame, ID_VOLUME)->SetValue(35);
        first->Move(70, 80);
        // The move goes through the window system, so events are pumped before the position is
        // saved.
        PumpEventsFor(50);
        first->GetEngine().SetShadow(false);
        ASSERT_TRUE(first->SaveSettings());
    }
    // The file holds the slider value times 1000, so 35 is written as 35000 and must come back as
    // 35 below.
    EXPECT_NE(ReadTextFile(m_program.File("telvo.ini")).find("Volume=35000\n"), std::string::npos);

    OpenFrame next;
    Open(next);
    EXPECT_EQ(Control<wxSlider>(next.frame, ID_VOLUME)->GetValue(), 35);
    EXPECT_FALSE(next->GetEngine().Shadow());
    EXPECT_EQ(next->GetSettings().windowX, 70);
    EXPECT_EQ(next->GetSettings().windowY, 80);
    EXPECT_DOUBLE_EQ(next->GetSizeFactor(), 1.0);
}

TEST_F(MainFrameTest, ReadsTheNgWordFileOfTheProgramFolder) {
    // UTF-16LE with a byte-order mark: "0,spammer" and "1,spoiler".
    std::string bytes = "\xFF\xFE";
    // Each ASCII character becomes two bytes, the character and then a zero. The string is built
    // byte by byte because a literal with embedded zeros would be cut short at the first one.
    for (char c : std::string("0,spammer\r\n1,spoiler\r\n")) {
        bytes += c;
        bytes += '\0';
    }
    WriteTextFile(m_program.File("NGword.ini"), bytes);
    OpenFrame frame;
    Open(frame);
    // The number before the comma chooses the list: 0 is a user and 1 a word. A word also counts
    // when it is only part of a longer comment.
    EXPECT_TRUE(frame->GetEngine().NgLists().IsNgUser("spammer"));
    EXPECT_TRUE(frame->GetEngine().NgLists().HasNgWord("no spoiler please"));
}

// Clicks the middle of a control with the real pointer (XTEST) and reports whether the button
// event arrived.
bool ClickReaches(MainFrame* frame, wxWindowID id) {
    wxWindow* control = wxWindow::FindWindowById(id, frame);
    bool clicked = false;
    auto handler = [&](wxCommandEvent& event) {
        if (event.GetId() == id) clicked = true;
        // Skipping passes the event on, so the frame's own handlers still run for the click.
        event.Skip();
    };
    // Button events travel up from the control to its parents, so binding on the frame is enough
    // to see them.
    frame->Bind(wxEVT_BUTTON, handler);
    wxUIActionSimulator pointer;
    const wxRect rect = control->GetScreenRect();
    pointer.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    PumpEventsFor(50);
    pointer.MouseClick();
    // Ends as soon as the event arrives. The 2000 limit is only used up when the click does not
    // get through.
    const bool arrived = PumpEventsUntil([&] { return clicked; }, 2000);
    // The handler refers to a local variable, so it must be unbound before this function returns.
    // Otherwise a later click would write to a variable that no longer exists.
    frame->Unbind(wxEVT_BUTTON, handler);
    return arrived;
}

TEST_F(MainFrameTest, WithoutASkinFolderTheButtonsAreBlankButThereAndClickable) {
    OpenFrame frame;
    // The folder is not created, so every picture is missing at once.
    Open(frame, m_program.File("no-skin"));
    for (wxWindowID id : {ID_PLAY, ID_STOP, ID_SHADOW, ID_COMMENT, ID_WINDOW, ID_LOCK}) {
        auto* button = Control<wxBitmapButton>(frame.frame, id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->GetLabel().empty()) << id;
        EXPECT_TRUE(button->IsShown()) << id;
        EXPECT_FALSE(button->HasFlag(wxBORDER_NONE)) << id << ": a blank flat button is invisible";
        const wxSize size = button->GetSize();
        EXPECT_GE(size.x, 24) << id;
        EXPECT_GE(size.y, 24) << id;
    }
    EXPECT_TRUE(ClickReaches(frame.frame, ID_PLAY));
    EXPECT_TRUE(ClickReaches(frame.frame, ID_LOCK));
    // Missing pictures must not change the window's size either.
    EXPECT_EQ(frame->GetSize(), wxSize(400, 300));
}

TEST_F(MainFrameTest, ADamagedSkinPictureLeavesOnlyThatButtonBlank) {
    TempFolder skin;
    for (const auto& entry : std::filesystem::directory_iterator(kDefaultSkin)) {
        std::filesystem::copy_file(entry.path(), skin.File(entry.path().filename().string()));
    }
    // Replaces the good copy, so it has to come after the loop. The hover picture stop_hover.png
    // stays intact, yet the whole button is expected to go blank.
    WriteTextFile(skin.File("stop.png"), "not a png");
    OpenFrame frame;
    Open(frame, skin.Path());
    auto* stop = Control<wxBitmapButton>(frame.frame, ID_STOP);
    auto* play = Control<wxBitmapButton>(frame.frame, ID_PLAY);
    // The border tells the two kinds apart: a button with its picture is flat, while a blank one
    // keeps its border.
    EXPECT_FALSE(stop->HasFlag(wxBORDER_NONE));
    EXPECT_TRUE(play->HasFlag(wxBORDER_NONE));
    EXPECT_TRUE(SamePixels(PixelsOf(play->GetBitmapLabel()), SkinFile(kDefaultSkin, "play")));
    EXPECT_TRUE(ClickReaches(frame.frame, ID_STOP));
}

TEST_F(MainFrameTest, SkinnedButtonsAreClickableToo) {
    OpenFrame frame;
    Open(frame);
    // Flat buttons with pictures must receive clicks just as the bordered blank ones do.
    EXPECT_TRUE(ClickReaches(frame.frame, ID_PLAY));
    EXPECT_TRUE(ClickReaches(frame.frame, ID_SHADOW));
}

// Opens the demo video the way the play command will: load, grow the window so the picture gets
// the video's own size, hand the size to the panel and the backend, load the comments, play from
// 5 s, take the reference point and hide the control so the panel's painting shows.
TEST_F(MainFrameTest, ShowsTheVideoWithCommentsOverItInOnePaint) {
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    OpenFrame frame;
    Open(frame);
    MediaCtrl* media = frame->GetActiveMedia();
    // Taken before loading, because the frame grows by the difference. If the control was 400 by
    // 240, a 640 by 360 video makes the frame 240 wider and 120 higher.
    const wxSize before = media->GetSize();
    ASSERT_TRUE(media->Load(wxString::FromUTF8(video)));
    const wxSize picture = media->GetBestSize();
    ASSERT_EQ(picture, wxSize(640, 360));
    frame->SetSize(frame->GetSize() + (picture - before));
    PumpEventsFor(100);
    // Confirms that the layout gave all of the growth to the picture and none to the control bar.
    ASSERT_EQ(media->GetSize(), picture);

    Panel* panel = frame->GetPicturePanel();
    panel->SetDrawSize(picture.x, picture.y);
    media->GetBackend()->SetDrawSize(picture.x, picture.y);
    frame->GetEngine().LoadComments(picture.x, picture.y, video, 1.0, m_messages);
    ASSERT_GT(frame->GetEngine().Counters().commentCount, 0);
    media->GetBackend()->SetPosition(5000);
    ASSERT_TRUE(media->Play());
    frame->TakeSyncPoint();
    media->Hide();
    // A throwaway surface used only to wait until the backend has a frame to draw. Without the
    // wait, the single paint below could come too early and show no video.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.x, picture.y);
    cairo_t* cr = cairo_create(scratch);
    ASSERT_TRUE(PumpEventsUntil([&] { return media->GetBackend()->DrawFrame(cr) != 0; }, 5000));
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    // The clock stands still otherwise, so the paint happens exactly 500 ticks after the reference
    // point, however long the wait above took.
    m_clock.Advance(500);
    const long drawn = panel->FramesDrawn();
    PaintNow(panel);
    // Exactly one more frame, so the screenshot shows the result of a single paint.
    ASSERT_EQ(panel->FramesDrawn(), drawn + 1);
    const wxImage window = GrabWindow(frame.frame);
    // Saves the window for a person to look at when the variable is set. The checks do not depend
    // on it.
    if (const char* folder = std::getenv("TELVO_SCREENSHOT_DIR")) {
        window.SaveFile(wxString::FromUTF8(std::string(folder) + "/main-window.png"),
                        wxBITMAP_TYPE_PNG);
    }
    // What is on screen is the composed picture, copied whole: video and comments together.
    const wxImage shot = GrabWindow(panel);
    cairo_surface_t* composed = panel->Composer().Picture();
    ASSERT_NE(composed, nullptr);
    // Compares the screen with the composer's own surface, allowing a mean difference below 1.0
    // for small deviations in the grab.
    EXPECT_LT(MeanDifference(shot, composed), 1.0);
    // A flat or black picture would also match its own surface, so the screenshot must contain
    // many colours too.
    EXPECT_GT(DistinctColours(shot, wxRect(picture)), 300);
    EXPECT_TRUE(m_messages.Messages().empty());
    media->Stop();
}

TEST_F(MainFrameTest, ClosingWhileAVideoPlaysTearsDownCleanly) {
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    // Repeats the whole life of a window in one process, so anything left behind by one round is
    // still there when the next begins.
    for (int round = 0; round < 3; ++round) {
        OpenFrame frame;
        Open(frame);
        MediaCtrl* media = frame->GetActiveMedia();
        ASSERT_TRUE(media->Load(wxString::FromUTF8(video)));
        frame->GetEngine().LoadComments(640, 360, video, 1.0, m_messages);
        frame->GetPicturePanel()->SetDrawSize(640, 360);
        media->GetBackend()->SetDrawSize(640, 360);
        ASSERT_TRUE(media->Play());
        frame->TakeSyncPoint();
        media->Hide();
        // Lets playback get under way before the paint, so the window is destroyed in the middle
        // of it.
        PumpEventsFor(150);
        PaintNow(frame->GetPicturePanel());
        // OpenFrame destroys it here, mid-playback, with events still flowing afterwards.
    }
    // Gives late events from the last round time to arrive after its window is gone. A message
    // caused by any round would show up in the shared recorder below.
    PumpEventsFor(200);
    EXPECT_TRUE(m_messages.Messages().empty());
}

}  // namespace
