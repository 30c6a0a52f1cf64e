// The picture's right-click menu, the open dialog and the newer keys on the real window, playing
// the demo video: what the menu shows, what its commands and the keys do, and what is kept.
#include <wx/uiaction.h>

#include <filesystem>

#include "CommandsTest.h"
#include "DemoMedia.h"
#include "ui/KeyList.h"
#include "ui/PictureMenu.h"

namespace {

// Each case opens its window through OpenWindowWithChooser, which swaps the open dialog for a
// lambda, and then acts through Choose for menu commands or Press for real keystrokes. Both pump
// events before returning, so the window's state can be checked straight afterwards. A video still
// needs WaitForPlaying, because its position takes time to move.
class PictureMenuTest : public CommandsTest {
  protected:
    // The window with an open dialog that answers with m_chosen and counts its uses.
    void OpenWindowWithChooser() {
        MainFrameSetup setup;
        setup.programFolder = m_program.Path();
        setup.skinFolder = SkinFolder();
        setup.messages = &m_messages;
        // The lambda reads m_chosen when the dialog is asked for, not when the window is built, so
        // a case can change the answer between two opens. It captures this, so the window must not
        // ask once the fixture is gone.
        setup.chooseVideo = [this](wxWindow*) {
            ++m_dialogs;
            return wxString::FromUTF8(m_chosen);
        };
        m_frame = new MainFrame("telvo", setup);
        m_frame->Show();
        ASSERT_TRUE(PumpEventsUntil([&] { return m_frame->IsShownOnScreen(); }));
        PumpEventsFor(80);
    }

    // A menu item chosen, as the popped-up menu sends it to the picture.
    void Choose(int id) {
        // HandleWindowEvent runs the handlers before it returns; the pumping afterwards gives
        // queued work and repaints their turn. An event built by hand carries no sender, so the
        // panel is set as one.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame->GetPicturePanel());
        m_frame->GetPicturePanel()->HandleWindowEvent(event);
        PumpEventsFor(50);
    }

    void Press(int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator keyboard;
        // Letters are sent in lower case, so 'C' goes out as 'c'; digits, brackets and the WXK_
        // codes pass unchanged. Shift and Ctrl come only from the modifiers.
        keyboard.Char(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key, modifiers);
        PumpEventsFor(150);
    }

    // Simulated keys go to whichever window has the keyboard focus, so this has to run before the
    // first Press. Raising the window and focusing a control inside it directs the keys there.
    void PointAtTheWindow() {
        const wxRect rect = m_frame->GetScreenRect();
        wxUIActionSimulator pointer;
        pointer.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 3);
        m_frame->Raise();
        Volume()->SetFocus();
        PumpEventsFor(100);
    }

    // Running threads alone would also be true at position 0; requiring a position above 0 shows
    // that playback has really moved.
    bool WaitForPlaying() {
        return PumpEventsUntil([&] { return m_frame->ThreadsRunning() && PositionMs() > 0; });
    }

    std::string m_chosen;
    int m_dialogs = 0;
};

// What a menu item shows: its label without mnemonics and accelerator, and its check mark.
struct ItemView {
    bool found = false;
    bool checked = false;
    bool enabled = false;
};
ItemView View(wxMenu& menu, int id) {
    // FindItem also searches submenus, so the size and limit items are found wherever they sit. A
    // missing item gives all three flags false, which the caller sees as found == false.
    wxMenuItem* item = menu.FindItem(id);
    if (!item) return {};
    // IsChecked may only be asked of a checkable item, hence the test before it; a plain command
    // reads as unchecked.
    return {true, item->IsCheckable() && item->IsChecked(), item->IsEnabled()};
}

TEST_F(PictureMenuTest, OpenAndRecentFilesPlayAndTheMenuShowsAndChangesTheWindowsState) {
    m_chosen = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(m_chosen.empty());
    OpenWindowWithChooser();

    // Nothing opened yet: "Open recent" is there but greyed.
    {
        const std::unique_ptr<wxMenu> menu = MakePictureMenu(m_frame->MenuState());
        wxMenuItem* recent = nullptr;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            // GetSubMenu is null for a plain item, so it is tested first. The recent list is
            // recognised by being the submenu without items, not by its label.
            if (item->GetSubMenu() && item->GetSubMenu()->GetMenuItemCount() == 0) recent = item;
        }
        ASSERT_NE(recent, nullptr);
        EXPECT_FALSE(recent->IsEnabled());
    }

    Choose(ID_MENU_OPEN);
    EXPECT_EQ(m_dialogs, 1);
    ASSERT_TRUE(WaitForPlaying());
    EXPECT_EQ(m_frame->GetVideoPath().utf8_string(), m_chosen);
    EXPECT_EQ(m_frame->MenuState().recentFiles, std::vector<std::string>{m_chosen});

    // The menu is a snapshot of the state it was made from. Commands chosen later do not show in
    // it, so a new one is made further down to see their effect.
    const std::unique_ptr<wxMenu> menu = MakePictureMenu(m_frame->MenuState());
    const struct {
        int id;
        bool checked;
    } shown[] = {{ID_MENU_RECENT_FIRST, false}, {ID_MENU_SIZE_10, true},
                 {ID_MENU_SIZE_15, false},      {ID_MENU_SIZE_FULL, false},
                 {ID_MENU_LIMIT_100, true},     {ID_MENU_LIMIT_0, false},
                 {ID_MENU_SHADOW, true},        {ID_MENU_STAY_ON_TOP, true},
                 {ID_MENU_KEYS, false},         {ID_MENU_ABOUT, false}};
    for (const auto& s : shown) {
        const ItemView view = View(*menu, s.id);
        EXPECT_TRUE(view.found) << s.id;
        EXPECT_TRUE(view.enabled) << s.id;
        EXPECT_EQ(view.checked, s.checked) << s.id;
    }
    EXPECT_NE(menu->FindItem(ID_MENU_RECENT_FIRST)->GetItemLabelText().Find("demo.mp4"),
              wxNOT_FOUND);
    // Recent files take consecutive ids from ID_MENU_RECENT_FIRST, newest first. With one file
    // opened, the second id must have no item.
    EXPECT_EQ(menu->FindItem(ID_MENU_RECENT_FIRST + 1), nullptr);

    Choose(ID_MENU_LIMIT_0);
    EXPECT_EQ(m_frame->GetEngine().Limit(), 0);
    EXPECT_TRUE(Control<wxRadioButton>(ID_COMMENT_NONE)->GetValue());
    Choose(ID_MENU_SHADOW);
    EXPECT_FALSE(m_frame->GetEngine().Shadow());
    Choose(ID_MENU_STAY_ON_TOP);
    EXPECT_FALSE(m_frame->MenuState().stayOnTop);
    EXPECT_FALSE(m_frame->HasFlag(wxSTAY_ON_TOP));
    Choose(ID_MENU_SIZE_15);
    EXPECT_EQ(m_frame->GetSizeFactor(), 1.5);
    EXPECT_TRUE(Control<wxRadioButton>(ID_SIZE_15)->GetValue());
    {
        const std::unique_ptr<wxMenu> after = MakePictureMenu(m_frame->MenuState());
        EXPECT_TRUE(View(*after, ID_MENU_LIMIT_0).checked);
        EXPECT_FALSE(View(*after, ID_MENU_SHADOW).checked);
        EXPECT_FALSE(View(*after, ID_MENU_STAY_ON_TOP).checked);
        EXPECT_TRUE(View(*after, ID_MENU_SIZE_15).checked);
    }

    // Another file, then the first again from the recent list.
    const std::string other = m_program.File("other.mp4");
    std::filesystem::copy_file(m_chosen, other);
    m_chosen = other;
    Choose(ID_MENU_OPEN);
    // The first video may still be playing here and would satisfy WaitForPlaying by itself, so the
    // change of path is awaited first.
    ASSERT_TRUE(PumpEventsUntil([&] { return m_frame->GetVideoPath().utf8_string() == other; }));
    ASSERT_TRUE(WaitForPlaying());
    EXPECT_EQ(m_frame->MenuState().recentFiles,
              (std::vector<std::string>{other, DemoMediaFile("demo.mp4")}));
    // The list is now {other, demo}, so the second id is the demo. Opening it moves it to the
    // front without a duplicate, giving {demo, other}.
    Choose(ID_MENU_RECENT_FIRST + 1);
    ASSERT_TRUE(WaitForPlaying());
    EXPECT_EQ(m_frame->GetVideoPath().utf8_string(), DemoMediaFile("demo.mp4"));
    EXPECT_EQ(m_frame->MenuState().recentFiles,
              (std::vector<std::string>{DemoMediaFile("demo.mp4"), other}));

    // The list outlives the window, in a group of its own beside the player's settings.
    ASSERT_TRUE(m_frame->SaveSettings());
    const std::string saved = ReadTextFile(m_program.File("telvo.ini"));
    // One search string spans the group header and both entries, so it checks their order and that
    // nothing stands between them.
    EXPECT_NE(saved.find("[Recent]\nFile1=" + DemoMediaFile("demo.mp4") + "\nFile2=" + other),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("[Player]"), std::string::npos) << saved;
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(PictureMenuTest, KeysAndAboutWindowsListEveryKeyAndWhereTheFilesLive) {
    OpenWindowWithChooser();
    Choose(ID_MENU_KEYS);
    auto* keys = wxWindow::FindWindowByName("keysWindow", m_frame);
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->IsShown());
    std::vector<std::string> labels;
    for (wxWindow* child : keys->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            labels.push_back(text->GetLabel().utf8_string());
        }
    }
    // The expected texts come from MainWindowKeys itself, so a key added there must also appear in
    // the window, both its name and its description.
    for (const KeyHelp& key : MainWindowKeys()) {
        EXPECT_NE(std::find(labels.begin(), labels.end(), key.keys), labels.end()) << key.keys;
        EXPECT_NE(std::find(labels.begin(), labels.end(), key.what), labels.end()) << key.what;
    }
    Choose(ID_MENU_KEYS);  // a second time raises the same window
    int open = 0;
    // Each comparison adds 0 or 1. Counting over all top-level windows would reveal a second copy,
    // which a lookup by name would not.
    for (wxWindow* window : wxTopLevelWindows) open += window->GetName() == "keysWindow";
    EXPECT_EQ(open, 1);

    Choose(ID_MENU_ABOUT);
    auto* about = wxWindow::FindWindowByName("aboutWindow", m_frame);
    ASSERT_NE(about, nullptr);
    std::string aboutText;
    for (wxWindow* child : about->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            aboutText += text->GetLabel().utf8_string() + "\n";
        }
    }
    EXPECT_NE(aboutText.find(m_program.File("telvo.ini")), std::string::npos) << aboutText;
    EXPECT_NE(aboutText.find(m_program.File("NGword.ini")), std::string::npos) << aboutText;
    EXPECT_NE(aboutText.find(SkinFolder()), std::string::npos) << aboutText;
}

TEST_F(PictureMenuTest, NewKeysStepTheCommentLimitHideCommentsSizeSeekShowThePositionAndQuit) {
    m_chosen = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(m_chosen.empty());
    OpenWindowWithChooser();
    PointAtTheWindow();
    Press('O', wxMOD_CONTROL);
    EXPECT_EQ(m_dialogs, 1);
    ASSERT_TRUE(WaitForPlaying());
    Press(WXK_SPACE);  // pause, so the position only moves by the keys
    ASSERT_EQ(State(), wxMEDIASTATE_PAUSED);

    // C switches between 0 and the last limit above 0, while the brackets step through 0, 100 and
    // 200 and stop at the ends. After stepping down from 200 through 100 to 0, C brings back 100,
    // not 200; after ] to 200, C gives 0 and then 200.
    const struct {
        int key;
        int limit;
    } limits[] = {{'C', 0}, {'C', 100}, {']', 200}, {']', 200}, {'[', 100}, {'[', 0},
                  {'[', 0}, {'C', 100}, {']', 200}, {'C', 0},   {'C', 200}};
    for (const auto& step : limits) {
        Press(step.key);
        EXPECT_EQ(m_frame->GetEngine().Limit(), step.limit) << char(step.key);
    }
    EXPECT_TRUE(Control<wxRadioButton>(ID_COMMENT_200)->GetValue());

    for (const auto& [key, factor] :
         {std::pair{'2', 1.5}, std::pair{'3', 2.0}, std::pair{'1', 1.0}}) {
        Press(key);
        EXPECT_EQ(m_frame->GetSizeFactor(), factor) << key;
    }

    Press(WXK_RIGHT);  // 5 s
    // The slider counts whole seconds. Its value is taken after the long step, so the short steps
    // are checked relative to it: one right gives at + 1, two left give at - 1.
    const int at = Seek()->GetValue();
    Press(WXK_RIGHT, wxMOD_SHIFT);
    EXPECT_EQ(Seek()->GetValue(), at + 1);
    Press(WXK_LEFT, wxMOD_SHIFT);
    Press(WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(Seek()->GetValue(), at - 1);

    Press('O');
    auto* flash = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("positionFlash", m_frame));
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->IsShown());
    // rfind from position 0 is a prefix test: it accepts any position below ten seconds, such as
    // 00:05.
    EXPECT_EQ(flash->GetLabel().utf8_string().rfind("00:0", 0), 0u) << flash->GetLabel();
    EXPECT_NE(flash->GetLabel().Find(" / 00:30"), wxNOT_FOUND) << flash->GetLabel();
    EXPECT_TRUE(PumpEventsUntil([&] { return !flash->IsShown(); }, 4000));

    Press('W', wxMOD_CONTROL);
    // The window is looked up by name because m_frame may already point at a destroyed object.
    EXPECT_TRUE(PumpEventsUntil([&] { return wxWindow::FindWindowByName("frame") == nullptr; }));
    m_frame = nullptr;  // closed and destroyed by the key
    // This case never calls SaveSettings, so the recent file must have reached the settings file
    // without it.
    EXPECT_NE(ReadTextFile(m_program.File("telvo.ini")).find("File1="), std::string::npos);
}

}  // namespace
