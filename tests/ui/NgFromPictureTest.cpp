// NG entries on the real window: made from the picture (a real right click on a comment while
// paused, the picture's menu built for that click, its NG items chosen) or in the NG lists
// window (removed and added), the comments gone or back at once and the NG word file written
// back (UTF-16LE as it was, the old one kept as .bak).
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandsTest.h"
#include "DemoMedia.h"
#include "comments/NgWordList.h"
#include "ui/NgEditorWindow.h"
#include "ui/PictureMenu.h"

namespace {

std::string Utf16LeWithMark(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Chat(int vpos, const std::string& user, const std::string& mail,
                 const std::string& text) {
    return "<chat vpos=\"" + std::to_string(vpos) + "\" user_id=\"" + user + "\" mail=\"" + mail +
           "\">" + text + "</chat>\n";
}

class NgFromPictureTest : public CommandsTest {
  protected:
    // The demo video in a folder of its own, beside a comment file of the test's.
    std::string VideoWithComments(const std::string& chats) {
        const std::string demo = DemoMediaFile("demo.mp4");
        if (demo.empty()) return demo;
        const std::string video = m_videos.File("clip.mp4");
        std::filesystem::copy_file(demo, video);
        WriteTextFile(
            m_videos.File("clip.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<packet>\n" + chats + "</packet>\n");
        return video;
    }

    // The window, with the picture's menu handed to the test: it notes what the menu offers
    // and chooses m_choice (if the menu has it, enabled) as the real menu would send it.
    void OpenWindowWithMenuChooser() {
        MainFrameSetup setup;
        setup.programFolder = m_program.Path();
        setup.skinFolder = SkinFolder();
        setup.messages = &m_messages;
        setup.popUpMenu = [this](wxWindow* panel, wxMenu& menu) {
            ++m_menus;
            wxMenuItem* hideUser = menu.FindItem(ID_MENU_NG_HIDE_USER);
            wxMenuItem* hideText = menu.FindItem(ID_MENU_NG_HIDE_TEXT);
            m_offeredHideUser = hideUser && hideUser->IsEnabled();
            m_offeredHideText = hideText && hideText->IsEnabled();
            wxMenuItem* chosen = m_choice ? menu.FindItem(m_choice) : nullptr;
            if (!chosen || !chosen->IsEnabled()) return;
            wxCommandEvent event(wxEVT_MENU, m_choice);
            event.SetEventObject(panel);
            panel->HandleWindowEvent(event);
        };
        m_frame = new MainFrame("telvo", setup);
        m_frame->Show();
        ASSERT_TRUE(PumpEventsUntil([&] { return m_frame->IsShownOnScreen(); }));
        PumpEventsFor(80);
    }

    // Plays path to ms, then pauses: the picture stands with the comments of that moment.
    void PlayAndPauseAt(const std::string& path, std::int64_t ms) {
        ASSERT_TRUE(PlayFile(path));
        ASSERT_TRUE(WaitForPosition(ms));
        ASSERT_TRUE(PumpEventsUntil([&] { return m_frame->GetEngine().LastPassTime() >= ms; }));
        Play();
        ASSERT_EQ(State(), wxMEDIASTATE_PAUSED);
        PumpEventsFor(100);
    }

    // A comment of user drawn by the last pass, or null.
    const Comment* DrawnCommentOf(const std::string& user) {
        CommentEngine& engine = m_frame->GetEngine();
        const std::int64_t t = engine.LastPassTime();
        for (const auto& entry : engine.Comments()) {
            const Comment& c = entry.second;
            if (c.userId == user && c.row >= 0 && c.startMs < t && t < c.endMs) return &c;
        }
        return nullptr;
    }

    int CommentsOf(const std::string& user) {
        int count = 0;
        for (const auto& entry : m_frame->GetEngine().Comments()) {
            count += entry.second.userId == user ? 1 : 0;
        }
        return count;
    }

    // A real right click on the middle of comment, as the pointer gives it.
    void RightClickOn(const Comment& comment) {
        Panel* panel = m_frame->GetPicturePanel();
        const double scale = panel->PictureScale();
        const wxPoint middle(static_cast<int>((comment.x + comment.width / 2) / scale),
                             static_cast<int>((comment.row + comment.height / 2) / scale));
        RightClickAt(panel->ClientToScreen(middle));
    }

    void RightClickAt(const wxPoint& screen) {
        const int before = m_menus;
        m_frame->Raise();
        wxUIActionSimulator pointer;
        pointer.MouseMove(screen);
        PumpEventsFor(50);
        pointer.MouseClick(wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(PumpEventsUntil([&] { return m_menus > before; }));
        PumpEventsFor(50);
    }

    TempFolder m_videos;
    int m_choice = 0;
    int m_menus = 0;
    bool m_offeredHideUser = false;
    bool m_offeredHideText = false;
};

TEST_F(NgFromPictureTest, RightClickOnACommentHidesItsUserAtOnceAndWritesTheNgFile) {
    std::string chats;
    for (int i = 0; i < 20; ++i) {
        chats += Chat(50 + i * 100, "troll", "ue big", "荒らしです " + std::to_string(i));
        chats += Chat(50 + i * 100, "fan", "shita", "いいね " + std::to_string(i));
    }
    const std::string video = VideoWithComments(chats);
    ASSERT_FALSE(video.empty());
    const std::string ngFile = m_program.File("NGword.ini");
    const std::string oldNg = Utf16LeWithMark(u"1,spoiler\r\n0,someone\r\n");
    WriteTextFile(ngFile, oldNg);
    OpenWindowWithMenuChooser();
    PlayAndPauseAt(video, 1600);
    ASSERT_EQ(CommentsOf("troll"), 20);
    const int fans = CommentsOf("fan");

    // Off the comments (the picture's empty middle): no NG items.
    Panel* panel = m_frame->GetPicturePanel();
    RightClickAt(panel->ClientToScreen(wxPoint(panel->DrawWidth() / 2, panel->DrawHeight() / 2)));
    EXPECT_FALSE(m_offeredHideUser);
    EXPECT_FALSE(m_offeredHideText);

    const Comment* troll = DrawnCommentOf("troll");
    ASSERT_NE(troll, nullptr);
    const int x = troll->x + 2;
    const int y = troll->row + 2;
    m_choice = ID_MENU_NG_HIDE_USER;
    RightClickOn(*troll);
    EXPECT_TRUE(m_offeredHideUser);
    EXPECT_TRUE(m_offeredHideText);

    // Gone at once, from the loaded comments and from under the pointer; the others stay.
    EXPECT_EQ(CommentsOf("troll"), 0);
    EXPECT_EQ(CommentsOf("fan"), fans);
    EXPECT_EQ(m_frame->GetEngine().CommentDrawnAt(x, y), nullptr);
    EXPECT_TRUE(m_frame->GetEngine().NgLists().IsNgUser("troll"));

    // The file: the old bytes, then the new line in UTF-16LE with CRLF; the old file as .bak.
    const std::string saved = ReadTextFile(ngFile);
    EXPECT_EQ(saved, oldNg + Utf16LeWithMark(u"0,troll\r\n").substr(2));
    EXPECT_EQ(ReadTextFile(ngFile + ".bak"), oldNg);
    NgWordList reread;
    ASSERT_TRUE(reread.Load(ngFile));
    EXPECT_EQ(reread.NgUserIds(), (std::set<std::string>{"someone", "troll"}));
    EXPECT_EQ(reread.NgWords(), std::set<std::string>{"spoiler"});
}

TEST_F(NgFromPictureTest, HidingATextIgnoresCaseAndWidthWhenSetSoAndTheSettingIsKept) {
    WriteSettings("[Comments]\nNgIgnoreCaseAndWidth=1\n");
    std::string chats;
    for (int i = 0; i < 10; ++i) {
        chats += Chat(50 + i * 100, "a", "ue big", "ＷＷＷ");
        chats += Chat(60 + i * 100, "b", "shita", "www");
        chats += Chat(70 + i * 100, "c", "", "ok " + std::to_string(i));
    }
    const std::string video = VideoWithComments(chats);
    ASSERT_FALSE(video.empty());
    OpenWindowWithMenuChooser();
    ASSERT_TRUE(m_frame->MenuState().ngIgnoreCaseAndWidth);
    PlayAndPauseAt(video, 1600);

    const Comment* wide = DrawnCommentOf("a");
    ASSERT_NE(wide, nullptr);
    m_choice = ID_MENU_NG_HIDE_TEXT;
    RightClickOn(*wide);
    EXPECT_EQ(CommentsOf("a"), 0);
    EXPECT_EQ(CommentsOf("b"), 0) << "www is ＷＷＷ folded";
    EXPECT_EQ(CommentsOf("c"), 10);
    NgWordList reread;
    ASSERT_TRUE(reread.Load(m_program.File("NGword.ini")));
    EXPECT_EQ(reread.NgWords(), std::set<std::string>{"ＷＷＷ"});

    // The choice is saved in the Comments group, and turning it off from the menu is saved too.
    ASSERT_TRUE(m_frame->SaveSettings());
    EXPECT_NE(ReadTextFile(m_program.File("telvo.ini")).find("NgIgnoreCaseAndWidth=1"),
              std::string::npos);
    wxCommandEvent toggle(wxEVT_MENU, ID_MENU_NG_IGNORE_CASE_WIDTH);
    toggle.SetEventObject(m_frame->GetPicturePanel());
    m_frame->GetPicturePanel()->HandleWindowEvent(toggle);
    EXPECT_FALSE(m_frame->MenuState().ngIgnoreCaseAndWidth);
    ASSERT_TRUE(m_frame->SaveSettings());
    EXPECT_NE(ReadTextFile(m_program.File("telvo.ini")).find("NgIgnoreCaseAndWidth=0"),
              std::string::npos);
}

class NgEditorTest : public NgFromPictureTest {
  protected:
    // The menu item as the picture's menu sends it.
    void ChooseMenuItem(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame->GetPicturePanel());
        m_frame->GetPicturePanel()->HandleWindowEvent(event);
    }

    void ClickInEditor(int id) {
        wxWindow* button = m_editor->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
        PumpEventsFor(50);
    }

    // The count the window lists for entry; -1 when it is not listed or has no count.
    long CountOf(const NgEntry& entry) const {
        const std::vector<NgEntry>& entries = m_editor->Entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == entry && i < m_editor->Counts().size()) {
                return static_cast<long>(m_editor->Counts()[i]);
            }
        }
        return -1;
    }

    void SelectOnly(const NgEntry& entry) {
        auto* list = dynamic_cast<wxListCtrl*>(m_editor->FindWindow(ID_NG_EDITOR_LIST));
        ASSERT_NE(list, nullptr);
        const std::vector<NgEntry>& entries = m_editor->Entries();
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            list->SetItemState(static_cast<long>(i),
                               entries[i] == entry ? wxLIST_STATE_SELECTED : 0,
                               wxLIST_STATE_SELECTED);
        }
    }

    void Add(int kind, const std::string& text) {
        dynamic_cast<wxChoice*>(m_editor->FindWindow(ID_NG_EDITOR_KIND))->SetSelection(kind);
        dynamic_cast<wxTextCtrl*>(m_editor->FindWindow(ID_NG_EDITOR_TEXT))
            ->ChangeValue(wxString::FromUTF8(text));
        ClickInEditor(ID_NG_EDITOR_ADD);
    }

    std::string Message() const {
        return dynamic_cast<wxStaticText*>(m_editor->FindWindow(ID_NG_EDITOR_MESSAGE))
            ->GetLabel()
            .utf8_string();
    }

    NgEditorWindow* m_editor = nullptr;
};

TEST_F(NgEditorTest, RemovingAnEntryBringsItsCommentsBackAndAddingOneHidesThemWithTheFileWritten) {
    std::string chats;
    for (int i = 0; i < 20; ++i) {
        chats += Chat(50 + i * 100, "troll", "ue big", "荒らしです " + std::to_string(i));
        chats += Chat(50 + i * 100, "fan", "shita", "いいね " + std::to_string(i));
    }
    for (int i = 0; i < 10; ++i) chats += Chat(70 + i * 100, "wide", "", "ＷＷＷ");
    const std::string video = VideoWithComments(chats);
    ASSERT_FALSE(video.empty());
    const std::string ngFile = m_program.File("NGword.ini");
    const std::u16string oldText = u"; mine\r\n0,troll\r\n1,spoiler\r\n";
    WriteTextFile(ngFile, Utf16LeWithMark(oldText));
    OpenWindowWithMenuChooser();
    PlayAndPauseAt(video, 1600);
    ASSERT_EQ(CommentsOf("troll"), 0);
    ASSERT_EQ(CommentsOf("fan"), 20);

    // The N key opens the window; the menu item raises the one open.
    m_frame->Raise();
    Volume()->SetFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == Volume(); }));
    wxUIActionSimulator().Char('n');
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return wxWindow::FindWindowByName("ngEditorWindow", m_frame) != nullptr; }));
    ChooseMenuItem(ID_MENU_NG_EDITOR);
    m_editor = dynamic_cast<NgEditorWindow*>(wxWindow::FindWindowByName("ngEditorWindow", m_frame));
    ASSERT_NE(m_editor, nullptr);
    const NgEntry troll{NgEntryKind::User, "troll"};
    const NgEntry spoiler{NgEntryKind::Word, "spoiler"};
    EXPECT_EQ(m_editor->Entries(), (std::vector<NgEntry>{troll, spoiler}));
    // Counted on the file: the troll's comments count though none of them is loaded.
    EXPECT_EQ(CountOf(troll), 20);
    EXPECT_EQ(CountOf(spoiler), 0);

    SelectOnly(troll);
    ClickInEditor(ID_NG_EDITOR_REMOVE);
    EXPECT_EQ(CommentsOf("troll"), 20) << "back at once";
    EXPECT_FALSE(m_frame->GetEngine().NgLists().IsNgUser("troll"));
    EXPECT_EQ(m_editor->Entries(), std::vector<NgEntry>{spoiler});
    EXPECT_EQ(ReadTextFile(ngFile), Utf16LeWithMark(u"; mine\r\n1,spoiler\r\n"));
    EXPECT_EQ(ReadTextFile(ngFile + ".bak"), Utf16LeWithMark(oldText));

    const NgEntry fan{NgEntryKind::Word, "いいね"};
    Add(1, "いいね");
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(CommentsOf("fan"), 0) << "gone at once";
    EXPECT_EQ(CountOf(fan), 20);
    EXPECT_EQ(ReadTextFile(ngFile), Utf16LeWithMark(u"; mine\r\n1,spoiler\r\n1,いいね\r\n"));

    // A pattern that does not compile is refused and changes nothing.
    const std::string beforeBadPattern = ReadTextFile(ngFile);
    Add(2, "(unclosed");
    EXPECT_NE(Message(), "");
    EXPECT_EQ(m_editor->Entries().size(), 2u);
    EXPECT_EQ(ReadTextFile(ngFile), beforeBadPattern);

    // Folding on hides ＷＷＷ for the word www at once, and off brings it back at once.
    Add(1, "www");
    const NgEntry www{NgEntryKind::Word, "www"};
    EXPECT_EQ(CountOf(www), 0);
    EXPECT_EQ(CommentsOf("wide"), 10);
    ChooseMenuItem(ID_MENU_NG_IGNORE_CASE_WIDTH);
    EXPECT_EQ(CommentsOf("wide"), 0);
    EXPECT_EQ(CountOf(www), 10);
    ChooseMenuItem(ID_MENU_NG_IGNORE_CASE_WIDTH);
    EXPECT_EQ(CommentsOf("wide"), 10);
    EXPECT_EQ(CommentsOf("fan"), 0) << "the word still hides its own";
    EXPECT_EQ(CountOf(www), 0);

    NgWordList reread;
    ASSERT_TRUE(reread.Load(ngFile));
    EXPECT_EQ(reread.Entries(), m_frame->GetEngine().NgLists().Entries());
}

}  // namespace
