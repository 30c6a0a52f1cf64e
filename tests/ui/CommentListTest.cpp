// The comment list beside the picture on the real window, playing the demo video: the L key and
// the picture's menu show it and the window grows by its width, it lists the engine's comments
// and follows playback, typing filters it (and is not taken for the player's keys), a
// double-click seeks, full screen leaves it out, and its state is saved and restored.
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cctype>

#include "CommandsTest.h"
#include "DemoMedia.h"
#include "ui/FrameSizing.h"
#include "ui/PictureMenu.h"

namespace {

class CommentListTest : public CommandsTest {
  protected:
    CommentListPanel* List() const { return m_frame->GetCommentList(); }
    wxListCtrl* Rows() const { return List()->RowList(); }

    long SelectedRow() const {
        return Rows()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }

    // A menu item chosen, as the popped-up menu sends it to the picture.
    void ChooseItem(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame->GetPicturePanel());
        m_frame->GetPicturePanel()->HandleWindowEvent(event);
    }

    // Keys typed as a person types them, into the window that has the focus.
    void Type(int key) {
        wxUIActionSimulator keyboard;
        keyboard.Char(key);
    }

    // The window's focus on a control of the frame, so typed keys reach the frame.
    void Focus(wxWindow* control) {
        m_frame->Raise();
        control->SetFocus();
        ASSERT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == control; }));
    }

    int ClientWidth() const { return ShownClientSize(*m_frame).x; }
};

// The comments of the engine whose text, user id or mail holds word, ASCII case ignored: what the
// list must show, found without the list's own code.
std::vector<const Comment*> Holding(const CommentList& comments, const std::string& word) {
    const auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::vector<const Comment*> found;
    for (const auto& entry : comments) {
        const Comment& c = entry.second;
        if (lower(c.text).find(word) != std::string::npos ||
            lower(c.userId).find(word) != std::string::npos ||
            lower(c.mail).find(word) != std::string::npos) {
            found.push_back(&c);
        }
    }
    return found;
}

TEST_F(CommentListTest, ShowsTheCommentsFollowsPlaybackFiltersAsTypedAndSeeksOnADoubleClick) {
    OpenWindow();
    ASSERT_TRUE(PlayFile(DemoMediaFile("demo.mp4")));
    ASSERT_FALSE(List()->IsShown());
    const int pictureWidth = m_frame->GetPicturePanel()->DrawWidth();
    ASSERT_EQ(ClientWidth(), pictureWidth);

    // The L key shows it; the window grows by the list, the picture keeps its size.
    Focus(Volume());
    Type('l');
    ASSERT_TRUE(PumpEventsUntil([&] { return List()->IsShownOnScreen(); }));
    EXPECT_EQ(ClientWidth(), pictureWidth + List()->PanelWidth());
    EXPECT_EQ(m_frame->GetPicturePanel()->GetSize().x, pictureWidth);
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawWidth(), pictureWidth);
    EXPECT_EQ(List()->GetPosition().x, pictureWidth);
    const CommentList& comments = m_frame->GetEngine().Comments();
    ASSERT_GT(comments.Size(), 50u);
    EXPECT_EQ(static_cast<std::size_t>(Rows()->GetItemCount()), comments.Size());
    EXPECT_EQ(Rows()->GetItemText(0, 1).utf8_string(), std::string(comments.begin()->second.text));

    // Playing, the selected row is the comment of the playback time (the list looks a few times
    // a second, so of a time a little before the position read).
    const auto followsPlayback = [&] {
        const long row = SelectedRow();
        const std::int64_t now = PositionMs();
        if (row < 0) return false;
        const std::size_t from = List()->Rows().RowAt(now - 1000);
        const std::size_t to = List()->Rows().RowAt(now);
        return to != CommentListRows::kNoRow && static_cast<std::size_t>(row) <= to &&
               (from == CommentListRows::kNoRow || static_cast<std::size_t>(row) >= from);
    };
    EXPECT_TRUE(PumpEventsUntil(followsPlayback, 5000)) << SelectedRow() << " at " << PositionMs();
    const long followed = SelectedRow();
    EXPECT_TRUE(PumpEventsUntil([&] { return SelectedRow() > followed; }, 5000))
        << "the selection stays at row " << followed;

    // Paused, so that only the double-click moves the position.
    Play();
    ASSERT_EQ(State(), wxMEDIASTATE_PAUSED);
    const std::int64_t pausedAt = PositionMs();
    ASSERT_LT(pausedAt, 10000);
    const int volume = Volume()->GetValue();
    const bool shadow = m_frame->GetEngine().Shadow();

    // Typed into the search field: "m" mutes and "s" toggles the shadow elsewhere, not here.
    Focus(List()->SearchField());
    for (const int key : {'t', 'o', 'm', 's'}) Type(key);
    ASSERT_TRUE(PumpEventsUntil([&] { return List()->SearchField()->GetValue() == "toms"; }))
        << List()->SearchField()->GetValue();
    EXPECT_EQ(Volume()->GetValue(), volume);
    EXPECT_EQ(m_frame->GetEngine().Shadow(), shadow);
    EXPECT_EQ(Rows()->GetItemCount(), 0);  // nothing holds "toms"
    Type(WXK_BACK);
    ASSERT_TRUE(PumpEventsUntil([&] { return List()->SearchField()->GetValue() == "tom"; }))
        << List()->SearchField()->GetValue();
    const std::vector<const Comment*> expected = Holding(comments, "tom");
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(static_cast<std::size_t>(Rows()->GetItemCount()), expected.size());
    long jerry = -1;
    for (std::size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(List()->Rows().At(row), expected[row]) << row;
        if (expected[row]->text == "Tom & Jerry") jerry = static_cast<long>(row);
    }
    ASSERT_GE(jerry, 0);
    const int jerrySecond = expected[static_cast<std::size_t>(jerry)]->startMs / 1000;
    ASSERT_GT(jerrySecond * 1000, pausedAt + 1000);

    // A double-click on its row, with the pointer.
    Rows()->EnsureVisible(jerry);
    wxRect rect;
    ASSERT_TRUE(Rows()->GetItemRect(jerry, rect));
    const wxPoint onRow = Rows()->ClientToScreen(rect.GetPosition() + wxPoint(8, rect.height / 2));
    wxUIActionSimulator pointer;
    pointer.MouseMove(onRow);
    ASSERT_TRUE(PumpEventsUntil([&] { return wxGetMousePosition() == onRow; }));
    pointer.MouseDblClick();
    EXPECT_TRUE(PumpEventsUntil([&] { return PositionMs() / 1000 == jerrySecond; }, 5000))
        << PositionMs();
    EXPECT_EQ(Seek()->GetValue(), jerrySecond);
    EXPECT_EQ(SelectedRow(), jerry);
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CommentListTest, TheMenuTogglesItFullScreenLeavesItOutAndItsStateIsSavedAndRestored) {
    OpenWindow();
    const int bareWidth = ClientWidth();
    ChooseItem(ID_MENU_COMMENT_LIST);
    ASSERT_TRUE(PumpEventsUntil([&] { return List()->IsShownOnScreen(); }));
    EXPECT_EQ(ClientWidth(), bareWidth + List()->PanelWidth());
    {
        const std::unique_ptr<wxMenu> menu = MakePictureMenu(m_frame->MenuState());
        ASSERT_NE(menu->FindItem(ID_MENU_COMMENT_LIST), nullptr);
        EXPECT_TRUE(menu->FindItem(ID_MENU_COMMENT_LIST)->IsChecked());
    }
    ASSERT_TRUE(m_frame->SaveSettings());
    EXPECT_NE(ReadTextFile(m_program.File("telvo.ini")).find("[Comments]\nListShown=1\n"),
              std::string::npos);
    m_frame->Destroy();
    PumpEventsFor(50);
    m_frame = nullptr;

    // The next window comes up with the list, and a video sizes the window around both.
    OpenWindow();
    ASSERT_TRUE(List()->IsShown());
    ASSERT_TRUE(PlayFile(DemoMediaFile("demo.mp4")));
    const int pictureWidth = m_frame->GetPicturePanel()->DrawWidth();
    EXPECT_EQ(pictureWidth, 640);
    EXPECT_EQ(ClientWidth(), pictureWidth + List()->PanelWidth());
    EXPECT_GT(Rows()->GetItemCount(), 50);

    // A user hidden while the list is shown: the rows are made again without its comments.
    CommentEngine& engine = m_frame->GetEngine();
    const std::string user(engine.Comments().begin()->second.userId);
    ASSERT_FALSE(user.empty());
    const long before = Rows()->GetItemCount();
    ASSERT_TRUE(engine.NgLists().AddUser(user));
    ASSERT_GT(engine.ApplyNgLists(), 0u);
    EXPECT_TRUE(PumpEventsUntil([&] {
        return static_cast<std::size_t>(Rows()->GetItemCount()) == engine.Comments().Size();
    }));
    EXPECT_LT(Rows()->GetItemCount(), before);
    for (long row = 0; row < Rows()->GetItemCount(); ++row) {
        EXPECT_NE(Rows()->GetItemText(row, 2).utf8_string(), user) << row;
    }

    // Full screen is the picture's alone; leaving it brings the list back beside the picture.
    ChooseItem(ID_MENU_SIZE_FULL);
    ASSERT_TRUE(m_frame->IsFullScreen());
    EXPECT_FALSE(List()->IsShown());
    EXPECT_EQ(m_frame->GetPicturePanel()->GetSize().x, ClientWidth());
    ChooseItem(ID_MENU_SIZE_10);
    ASSERT_FALSE(m_frame->IsFullScreen());
    ASSERT_TRUE(PumpEventsUntil([&] { return List()->IsShownOnScreen(); }));
    EXPECT_EQ(ClientWidth(), 640 + List()->PanelWidth());
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawWidth(), 640);

    // Hidden again: the window gives the width back.
    ChooseItem(ID_MENU_COMMENT_LIST);
    EXPECT_FALSE(List()->IsShown());
    EXPECT_EQ(ClientWidth(), 640);
    ASSERT_TRUE(m_frame->SaveSettings());
    EXPECT_NE(ReadTextFile(m_program.File("telvo.ini")).find("[Comments]\nListShown=0\n"),
              std::string::npos);
    EXPECT_TRUE(m_messages.Messages().empty());
}

}  // namespace
