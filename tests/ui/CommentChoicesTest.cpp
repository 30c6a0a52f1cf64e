// The comment display choices on the real window playing a demo video: the Comments submenu and
// the choices window change the open video at once, and what was chosen is in the settings file
// and comes back in the next window.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "CommandsTest.h"
#include "DemoMedia.h"
#include "ui/CommentChoicesWindow.h"
#include "ui/PictureMenu.h"

namespace {

std::string Chat(const std::string& text, int vpos) {
    return "<chat vpos=\"" + std::to_string(vpos) + "\">" + text + "</chat>\n";
}

class CommentChoicesTest : public CommandsTest {
  protected:
    // The demo video with a comment file of our own beside it: "www" three times within a
    // second, then four other comments in one second.
    std::string Video() {
        const std::string demo = DemoMediaFile("demo.mp4");
        const std::string video = m_program.File("v.mp4");
        if (!demo.empty()) std::filesystem::copy_file(demo, video);
        WriteTextFile(m_program.File("v.xml"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<packet>\n" + Chat("www", 100) +
                          Chat("www", 120) + Chat("www", 150) + Chat("a", 300) + Chat("b", 310) +
                          Chat("c", 320) + Chat("d", 330) + "</packet>\n");
        return video;
    }

    void ChooseInMenu(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame->GetPicturePanel());
        m_frame->GetPicturePanel()->HandleWindowEvent(event);
        PumpEventsFor(50);
    }

    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& entry : m_frame->GetEngine().Comments()) {
            texts.emplace_back(entry.second.text);
        }
        return texts;
    }

    wxWindow* ChoicesWindow() const {
        return wxWindow::FindWindowByName("commentChoicesWindow", m_frame);
    }

    template <typename T>
    T* ChoicesControl(int id) const {
        wxWindow* window = ChoicesWindow();
        return window ? dynamic_cast<T*>(window->FindWindow(id)) : nullptr;
    }

    // A control of the choices window changed by the user: its new value, then its event.
    template <typename T, typename Value>
    void Change(int id, wxEventType type, Value value) {
        T* control = ChoicesControl<T>(id);
        ASSERT_NE(control, nullptr) << id;
        wxCommandEvent event(type, id);
        if constexpr (std::is_same_v<T, wxChoice>) {
            control->SetSelection(value);
        } else {
            control->SetValue(value);
        }
        event.SetEventObject(control);
        control->HandleWindowEvent(event);
        PumpEventsFor(50);
    }
};

TEST_F(CommentChoicesTest, ChangesApplyToTheOpenVideoAreSavedAndComeBack) {
    const std::string video = Video();
    ASSERT_FALSE(video.empty());
    OpenWindow();
    ASSERT_TRUE(PlayFile(video));
    CommentEngine& engine = m_frame->GetEngine();
    EXPECT_EQ(engine.Comments().Size(), 7u);
    EXPECT_EQ(engine.ScaledSize(CommentSize::Medium), 18);

    // The submenu's item merges the repeats of the open video at once.
    ChooseInMenu(ID_MENU_MERGE_REPEATS);
    EXPECT_TRUE(engine.Choices().mergeRepeats);
    const std::vector<std::string> merged = Texts();
    EXPECT_EQ(merged.size(), 5u);
    EXPECT_NE(std::find(merged.begin(), merged.end(), "www \u00D73"), merged.end());
    {
        const std::unique_ptr<wxMenu> menu = MakePictureMenu(m_frame->MenuState());
        ASSERT_NE(menu->FindItem(ID_MENU_MERGE_REPEATS), nullptr);
        EXPECT_TRUE(menu->FindItem(ID_MENU_MERGE_REPEATS)->IsChecked());
        EXPECT_FALSE(menu->FindItem(ID_MENU_SIZE_FOLLOWS_PICTURE)->IsChecked());
    }

    // The window shows the choices and applies each control's change.
    ChooseInMenu(ID_MENU_COMMENT_CHOICES);
    ASSERT_NE(ChoicesWindow(), nullptr);
    EXPECT_TRUE(ChoicesWindow()->IsShown());
    EXPECT_TRUE(ChoicesControl<wxCheckBox>(ID_CHOICES_MERGE)->GetValue());
    EXPECT_EQ(ChoicesControl<wxSlider>(ID_CHOICES_OPACITY)->GetValue(), 100);

    Change<wxSlider>(ID_CHOICES_OPACITY, wxEVT_SLIDER, 40);
    EXPECT_EQ(engine.Choices().opacityPercent, 40);
    EXPECT_DOUBLE_EQ(engine.Sprites().Opacity().text, 0.4);
    Change<wxSlider>(ID_CHOICES_SHADOW_OPACITY, wxEVT_SLIDER, 0);
    EXPECT_EQ(engine.Choices().shadowOpacityPercent, 0);
    Change<wxSpinCtrl>(ID_CHOICES_SIZE, wxEVT_SPINCTRL, 150);
    EXPECT_EQ(engine.ScaledSize(CommentSize::Medium), 27);
    Change<wxSpinCtrl>(ID_CHOICES_PER_SECOND, wxEVT_SPINCTRL, 2);
    EXPECT_EQ(engine.Comments().Size(), 3u);  // "www ×3" and the last two of the four
    Change<wxChoice>(ID_CHOICES_DROP_RULE, wxEVT_CHOICE, 1);
    EXPECT_TRUE(engine.Choices().dropAtRandom);
    EXPECT_EQ(engine.Comments().Size(), 3u);
    Change<wxSpinCtrlDouble>(ID_CHOICES_DURATION, wxEVT_SPINCTRLDOUBLE, 4.5);
    ASSERT_FALSE(engine.Comments().Empty());
    const Comment& first = engine.Comments().begin()->second;
    EXPECT_EQ(first.endMs - first.startMs, 4500);
    Change<wxCheckBox>(ID_CHOICES_FOLLOW_PICTURE, wxEVT_CHECKBOX, true);
    EXPECT_TRUE(engine.Choices().sizeFollowsPicture);

    // The menu's change shows in the open window too.
    ChooseInMenu(ID_MENU_MERGE_REPEATS);
    EXPECT_FALSE(ChoicesControl<wxCheckBox>(ID_CHOICES_MERGE)->GetValue());
    EXPECT_EQ(m_messages.Messages().size(), 0u);

    ASSERT_TRUE(m_frame->SaveSettings());
    const std::string saved = ReadTextFile(m_program.File("telvo.ini"));
    EXPECT_NE(saved.find("[Comments]\n"), std::string::npos) << saved;
    for (const char* line :
         {"MaxScrollPerSecond=2\n", "DropAtRandom=1\n", "DurationMs=4500\n", "Opacity=40\n",
          "ShadowOpacity=0\n", "SizeFollowsPicture=1\n", "SizePercent=150\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    }
    EXPECT_EQ(saved.find("MergeRepeats=1"), std::string::npos) << saved;
    m_frame->Destroy();
    m_frame = nullptr;
    PumpEventsFor(50);

    // The next window starts with them and shows them.
    OpenWindow();
    const CommentChoices& again = m_frame->GetEngine().Choices();
    EXPECT_EQ(again.maxScrollPerSecond, 2);
    EXPECT_TRUE(again.dropAtRandom);
    EXPECT_FALSE(again.mergeRepeats);
    EXPECT_EQ(again.durationMs, 4500);
    EXPECT_EQ(again.opacityPercent, 40);
    EXPECT_EQ(again.shadowOpacityPercent, 0);
    EXPECT_TRUE(again.sizeFollowsPicture);
    EXPECT_EQ(again.sizePercent, 150);
    const std::unique_ptr<wxMenu> menu = MakePictureMenu(m_frame->MenuState());
    EXPECT_TRUE(menu->FindItem(ID_MENU_SIZE_FOLLOWS_PICTURE)->IsChecked());
    ChooseInMenu(ID_MENU_COMMENT_CHOICES);
    EXPECT_EQ(ChoicesControl<wxSlider>(ID_CHOICES_OPACITY)->GetValue(), 40);
    EXPECT_EQ(ChoicesControl<wxSpinCtrl>(ID_CHOICES_SIZE)->GetValue(), 150);
    EXPECT_DOUBLE_EQ(ChoicesControl<wxSpinCtrlDouble>(ID_CHOICES_DURATION)->GetValue(), 4.5);
}

}  // namespace
