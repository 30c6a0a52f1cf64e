// The main window started in an English and in a Japanese (or C) locale, with the catalogue the
// build made: the status line and the messages, including the comment reader's, in that
// language.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/stattext.h>

#include <filesystem>
#include <string>

#include "../app/TempFolder.h"
#include "DemoMedia.h"
#include "TelvoPaths.h"
#include "WxTestApp.h"
#include "ui/InterfaceTexts.h"
#include "ui/MainFrame.h"

namespace {

// Opens the main window once for each locale row and compares its texts with the expected
// language. SetUp puts the row into the environment and chooses the catalogue before the test
// builds its window. The test then reads the idle status line, provokes two messages and captures
// a running status line. A null lcAll or lang means the variable is unset, and english decides
// both the expected texts and whether a catalogue should load. Environment and language belong to
// the whole process, so TearDown sets both back to C.
struct LanguageCase {
    const char* name;
    const char* lcAll;
    const char* lang;
    bool english;
};

// gtest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

void SetOrClear(const char* name, const char* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

class InterfaceLanguageTest : public testing::TestWithParam<LanguageCase> {
  protected:
    void SetUp() override {
        SetOrClear("LC_ALL", GetParam().lcAll);
        // LC_MESSAGES outranks LANG, so a value inherited from the shell would override the rows
        // that set only LANG.
        unsetenv("LC_MESSAGES");
        SetOrClear("LANG", GetParam().lang);
        m_catalogueLoaded = SetUpInterfaceLanguage({std::string(TELVO_BINARY_DIR) + "/locale"});
    }
    void TearDown() override {
        unsetenv("LC_ALL");
        setenv("LANG", "C", 1);
        SetUpInterfaceLanguage();
    }

    bool m_catalogueLoaded = false;
};

TEST_P(InterfaceLanguageTest, StatusLineAndMessagesSpeakTheLocalesLanguage) {
    const LanguageCase& c = GetParam();
    // Only the English rows expect a catalogue. The Japanese and C rows load none and still expect
    // Japanese texts below.
    EXPECT_EQ(m_catalogueLoaded, c.english);

    TempFolder program;
    MessageRecorder messages;
    ManualTickSource clock{1000};
    MainFrameSetup setup;
    setup.programFolder = program.Path();
    setup.skinFolder = std::string(TELVO_SOURCE_DIR) + "/skin";
    setup.messages = &messages;
    setup.clock = &clock;
    auto* frame = new MainFrame("telvo", setup);
    frame->Show();
    ASSERT_TRUE(PumpEventsUntil([&] { return frame->IsShownOnScreen(); }));

    const auto* status =
        dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", frame));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetLabelText().utf8_string(),
              c.english ? "00:00 / 00:00  Views:0 Comments:0 My lists:0"
                        : "00:00 / 00:00  再生:0 コメント:0 マイリス:0");

    // A file that is not there.
    const std::string missing = program.File("no-such-video.mp4");
    frame->SetVideoPath(wxString::FromUTF8(missing));
    wxCommandEvent play;
    frame->OnPlay(play);
    // A video whose comment file cannot be read: the comment reader's message.
    const std::string demo = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(demo.empty());
    // The video is copied under a new name so that it can have a damaged comment file of its own,
    // leaving demo.xml alone.
    const std::string video = program.File("broken.mp4");
    std::filesystem::copy_file(demo, video);
    // Shares the video's base name, and ends inside the chat tag so that it cannot be read as
    // complete XML.
    WriteTextFile(program.File("broken.xml"), "<packet><chat");
    wxCommandEvent stop;
    frame->SetVideoPath(wxString::FromUTF8(video));
    frame->OnPlay(play);
    ASSERT_TRUE(PumpEventsUntil([&] { return frame->ThreadsRunning(); }));
    // The status thread writes the running line once a second.
    ASSERT_TRUE(PumpEventsUntil([&] {
        // The idle line "00:00 / 00:00" already starts with "00:0", so that part alone would match
        // too early. Waiting for " / 00:30" as well makes sure the line was written for the opened
        // video.
        return status->GetLabelText().StartsWith("00:0") &&
               status->GetLabelText().Contains(" / 00:30");
    }));
    // Copied before OnStop, so nothing that stopping writes to the label can reach the checks
    // below.
    const std::string running = status->GetLabelText().utf8_string();
    frame->OnStop(stop);

    // One message for each open. The second open reports its comment file and plays all the same,
    // as the running threads above have shown.
    ASSERT_EQ(messages.Messages().size(), 2u);
    if (c.english) {
        EXPECT_EQ(messages.Messages()[0], "The file does not exist:\n" + missing);
        EXPECT_EQ(messages.Messages()[1], "The comment file (XML) could not be read");
        EXPECT_NE(running.find("  Views:0 Comments:0 My lists:0"), std::string::npos) << running;
    } else {
        EXPECT_EQ(messages.Messages()[0], "指定されたファイルは存在しません\n" + missing);
        EXPECT_EQ(messages.Messages()[1], "XML読み込みエラー");
        // The Japanese running line has shorter labels than the idle one: 再 for 再生 and コメ for
        // コメント. The English labels are the same in both.
        EXPECT_NE(running.find("  再:0 コメ:0 マイリス:0"), std::string::npos) << running;
    }
    frame->Destroy();
    // Lets the event loop delete the frame while the message recorder and the clock it was given
    // still exist.
    PumpEventsFor(50);
}

// In the last row LC_ALL is C and LANG is English. LC_ALL wins, so no catalogue is expected there.
INSTANTIATE_TEST_SUITE_P(Locales, InterfaceLanguageTest,
                         testing::Values(LanguageCase{"english", nullptr, "en_US.UTF-8", true},
                                         LanguageCase{"japanese", nullptr, "ja_JP.UTF-8", false},
                                         LanguageCase{"c", nullptr, "C", false},
                                         LanguageCase{"cOverEnglish", "C", "en_GB.UTF-8", false}),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
