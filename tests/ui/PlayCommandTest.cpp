// The play command on the real window with the demo media: opening, the playback threads and the
// status line, pause and resume, the end of the video, the messages, and the picture size.
#include <sys/stat.h>
#include <wx/display.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "CommandsTest.h"
#include "media/MovieThread.h"
#include "media/StatusThread.h"

namespace {

const std::string kDemoTail = " / 00:30  再:";
// A Flash movie whose stage rectangle is cut short: the Flash control cannot load it.
const std::string kBrokenMovie("FWS\x06\x14\x00\x00\x00\xff", 9);

class PlayCommandTest : public CommandsTest {};

TEST_F(PlayCommandTest, OpensAndPlaysTheDemoWithItsThreadsAndComments) {
    OpenWindow();
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(PlayFile(video));

    EXPECT_TRUE(m_frame->ThreadsRunning());
    EXPECT_TRUE(Seek()->IsEnabled());
    EXPECT_EQ(Seek()->GetMin(), 0);
    EXPECT_EQ(Seek()->GetMax(), 30);
    EXPECT_TRUE(ShowsSkinPicture(Control<wxBitmapButton>(ID_PLAY)->GetBitmapLabel(), "pause"));
    EXPECT_TRUE(
        ShowsSkinPicture(Control<wxBitmapButton>(ID_PLAY)->GetBitmapCurrent(), "pause_hover"));
    EXPECT_TRUE(m_frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(Media()->IsShown()) << "the panel paints the frames itself";
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawWidth(), 640);
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawHeight(), 360);
    EXPECT_GT(m_frame->GetEngine().Counters().commentCount, 0);
    EXPECT_FALSE(m_frame->GetEngine().Comments().Empty());

    // The status line, the slider and the title follow the position once a second.
    ASSERT_TRUE(WaitForStatusStart("00:01" + kDemoTail)) << StatusText();
    const VideoInfo& counters = m_frame->GetEngine().Counters();
    EXPECT_EQ(StatusText(), "00:01 / 00:30  再:" + std::to_string(counters.viewCount) +
                                " コメ:" + std::to_string(counters.commentCount) +
                                " マイリス:" + std::to_string(counters.mylistCount));
    EXPECT_EQ(m_frame->GetTitle(), "telvo demo");
    EXPECT_GE(Seek()->GetValue(), 1);

    // The panel is repainted again and again while it plays: a new frame at each cycle of the
    // window's frame clock, the repaint thread only standing by.
    Panel* panel = m_frame->GetPicturePanel();
    const long drawn = panel->FramesDrawn();
    const long ticks = panel->FrameClockTickCount();
    PumpEventsFor(500);
    EXPECT_TRUE(panel->FrameClockPaces());
    EXPECT_GT(panel->FramesDrawn(), drawn + 10);
    EXPECT_GT(panel->FrameClockTickCount(), ticks + 10);
    EXPECT_GE(m_frame->GetMovieThread()->RequestsMade(), 1);
    EXPECT_EQ(m_frame->GetPaintInterval(), PaintPacer::kFrameClockInterval);
    EXPECT_TRUE(m_messages.Messages().empty());
}

// Where no frame clock ticks, the repaint thread's requests alone keep the picture moving, paced
// by the paints' cost.
TEST_F(PlayCommandTest, WithoutTheFrameClockTheRepaintThreadPacesThePaints) {
    OpenWindow();
    Panel* panel = m_frame->GetPicturePanel();
    panel->SetFrameClockPacing(false);
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(PlayFile(video));

    const long drawn = panel->FramesDrawn();
    PumpEventsFor(500);
    EXPECT_FALSE(panel->FrameClockPaces());
    EXPECT_GT(panel->FramesDrawn(), drawn + 10);
    EXPECT_GT(m_frame->GetMovieThread()->RequestsMade(), 10);
    EXPECT_GE(m_frame->GetPaintInterval(), PaintPacer::kMinimumInterval);
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(PlayCommandTest, ShowsEachWholeSecondOnceAndTheFirstReadingAtOnce) {
    OpenWindow();
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    m_frame->SetVideoPath(wxString::FromUTF8(video));
    Play();
    ASSERT_TRUE(WaitForStatusStart("00:00" + kDemoTail, 1000)) << StatusText();
    ASSERT_TRUE(WaitForStatusStart("00:02" + kDemoTail, 4000)) << StatusText();
    // Seconds 0, 1 and 2, read ten times a second, shown three times (a fourth at most when
    // second 3 began meanwhile).
    const long shown = m_frame->GetStatusThread()->UpdatesShown();
    EXPECT_GE(shown, 3);
    EXPECT_LE(shown, 4);
}

TEST_F(PlayCommandTest, TheEndOfTheVideoStopsAndResetsThePlayer) {
    OpenWindow();
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(PlayFile(video));
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 28);
    ASSERT_TRUE(PumpEventsUntil([&] { return State() == wxMEDIASTATE_STOPPED; }, 8000))
        << "no Stop click at the end; status " << StatusText();

    // The last status shown is the end; stop resets the controls but keeps the text and title.
    EXPECT_EQ(StatusText().rfind("00:30" + kDemoTail, 0), 0u) << StatusText();
    EXPECT_EQ(m_frame->GetTitle(), "telvo demo");
    EXPECT_EQ(Seek()->GetValue(), 0);
    EXPECT_FALSE(Seek()->IsEnabled());
    EXPECT_TRUE(ShowsSkinPicture(Control<wxBitmapButton>(ID_PLAY)->GetBitmapLabel(), "play"));
    EXPECT_FALSE(m_frame->ThreadsRunning());
    EXPECT_FALSE(m_frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(m_frame->GetEngine().Comments().Empty());
    // Counters stay until the next load.
    EXPECT_GT(m_frame->GetEngine().Counters().commentCount, 0);

    // Play again opens the same file from its beginning.
    Play();
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_LT(PositionMs(), 1000);
    EXPECT_FALSE(m_frame->GetEngine().Comments().Empty());
}

TEST_F(PlayCommandTest, PauseRewindsTheCommentsAndEndsTheThreadsAndPlayResumes) {
    OpenWindow();
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(PlayFile(video));
    ASSERT_TRUE(WaitForPosition(1200));
    PumpEventsFor(100);  // paints move the comment cursor on
    CommentEngine& engine = m_frame->GetEngine();
    engine.SetCursor(std::next(engine.Comments().begin(), 3));

    Play();
    EXPECT_EQ(State(), wxMEDIASTATE_PAUSED);
    EXPECT_FALSE(m_frame->ThreadsRunning());
    EXPECT_EQ(m_frame->GetMovieThread(), nullptr);
    EXPECT_EQ(m_frame->GetStatusThread(), nullptr);
    EXPECT_TRUE(engine.Cursor() == engine.Comments().begin());
    EXPECT_FALSE(m_frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(ShowsSkinPicture(Control<wxBitmapButton>(ID_PLAY)->GetBitmapLabel(), "play"));
    EXPECT_TRUE(
        ShowsSkinPicture(Control<wxBitmapButton>(ID_PLAY)->GetBitmapCurrent(), "play_hover"));
    const std::int64_t pausedAt = PositionMs();
    PumpEventsFor(300);
    EXPECT_NEAR(PositionMs(), pausedAt, 50) << "paused media does not move";

    Play();
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(m_frame->ThreadsRunning());
    EXPECT_NEAR(m_frame->GetSyncPosition(), pausedAt, 100) << "new reference point";
    EXPECT_TRUE(m_frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(engine.Comments().Size() > 3) << "resume does not reload";
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(PlayCommandTest, PausingInTheLastSecondStopsThePlayer) {
    OpenWindow();
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(PlayFile(video));
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 29);
    ASSERT_TRUE(WaitForPosition(29050));
    if (State() == wxMEDIASTATE_PLAYING) Play();  // pause within the last second
    ASSERT_TRUE(PumpEventsUntil([&] { return State() == wxMEDIASTATE_STOPPED; }, 2000));
    EXPECT_FALSE(Seek()->IsEnabled());
    EXPECT_EQ(Seek()->GetValue(), 0);
}

TEST_F(PlayCommandTest, AnEndClickQueuedBeforeAnotherOpenDoesNotStopTheNewVideo) {
    OpenWindow();
    const std::string first = DemoMediaFile("demo.mp4");
    const std::string second = DemoMediaFile("demo-flv1.flv");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(PlayFile(first));
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 29);
    ASSERT_TRUE(WaitForPosition(29050));
    // Pausing in the last second queues the end click; a path handed over before the GUI
    // thread gets to it opens another video, which that click must leave playing.
    Play();
    ASSERT_FALSE(m_frame->ThreadsRunning());
    m_frame->OpenHandedOverPath(wxString::FromUTF8(second));
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    PumpEventsFor(400);
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(m_frame->ThreadsRunning());
    EXPECT_TRUE(WaitForStatusStart("00:00 / 00:30", 2000)) << StatusText();
    EXPECT_EQ(m_frame->GetTitle(), "telvo demo-flv1");
}

struct MessageCase {
    const char* name;
    const char* file;             // created in the test folder; nullptr: not created
    const std::string* contents;  // what it holds
    const char* message;          // the message's first line
};

const std::string kNotAVideo = "this is not a video";
const std::string kNothing;

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayMessageTest : public CommandsTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PlayMessageTest, TellsWhyAFileDoesNotPlayAndChangesNothingElse) {
    const MessageCase& c = GetParam();
    OpenWindow();
    TempFolder videos;
    std::string path = !c.file ? std::string() : c.file[0] == '/' ? c.file : videos.File(c.file);
    if (c.contents) WriteTextFile(path, *c.contents);
    if (c.file && std::string(c.file) == "folder.mp4") std::filesystem::create_directory(path);
    if (c.file && std::string(c.file) == "fifo.mp4") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    m_frame->SetVideoPath(wxString::FromUTF8(path));
    Play();
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    EXPECT_EQ(m_messages.Messages()[0], std::string(c.message) + "\n" + path);
    // The status line says it too, without the path.
    EXPECT_EQ(StatusText(), c.message);
    EXPECT_EQ(State(), wxMEDIASTATE_STOPPED);
    EXPECT_FALSE(m_frame->ThreadsRunning());
    EXPECT_FALSE(Seek()->IsEnabled());
    EXPECT_TRUE(ShowsSkinPicture(Control<wxBitmapButton>(ID_PLAY)->GetBitmapLabel(), "play"));
    EXPECT_FALSE(m_frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(m_frame->GetSize(), wxSize(400, 300));
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayMessageTest,
    ::testing::Values(
        MessageCase{"missing", "absent.mp4", nullptr, "指定されたファイルは存在しません"},
        MessageCase{"empty_path", nullptr, nullptr, "指定されたファイルは存在しません"},
        MessageCase{"folder", "folder.mp4", nullptr,
                    "再生できるファイルではありません（フォルダや特殊なファイルです）"},
        MessageCase{"fifo", "fifo.mp4", nullptr,
                    "再生できるファイルではありません（フォルダや特殊なファイルです）"},
        MessageCase{"device", "/dev/zero", nullptr,
                    "再生できるファイルではありません（フォルダや特殊なファイルです）"},
        MessageCase{"not_a_video", "bad.mp4", &kNotAVideo,
                    "読み込みに失敗しました: 動画ファイルではありません"},
        MessageCase{"empty_video", "empty.flv", &kNothing,
                    "読み込みに失敗しました: 動画ファイルではありません"},
        MessageCase{"broken_movie", "broken.swf", &kBrokenMovie,
                    "読み込みに失敗しました: 動画ファイルではありません"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

struct ExtensionCase {
    const char* name;
    const char* before;  // opened first (may fail), nullptr: nothing
    const char* file;
    bool flashControl;  // which control ends up active
    enum { Plays, FailsToLoad, Unchecked } outcome;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << c.file;
}

class PlayExtensionTest : public CommandsTest,
                          public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(PlayExtensionTest, ChoosesTheControlByTheLowerCasedExtension) {
    const ExtensionCase& c = GetParam();
    OpenWindow();
    const std::string demo = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(demo.empty());
    TempFolder videos;
    auto open = [&](const std::string& name) {
        const std::string path = videos.File(name);
        if (wxString(name).Lower().EndsWith(".swf")) {
            WriteTextFile(path, kBrokenMovie);
        } else {
            std::filesystem::create_symlink(demo, path);
        }
        m_frame->SetVideoPath(wxString::FromUTF8(path));
        wxCommandEvent none;
        m_frame->OnStop(none);
        m_frame->OnPlay(none);
    };
    MediaCtrl* flv = Media();
    if (c.before) open(c.before);
    const std::size_t messagesBefore = m_messages.Messages().size();
    open(c.file);
    const bool flash = Media() != flv;
    EXPECT_EQ(flash, c.flashControl);
    // The other control is hidden; the active one is hidden only while it plays.
    for (wxWindow* child : m_frame->GetPicturePanel()->GetChildren()) {
        auto* media = dynamic_cast<MediaCtrl*>(child);
        if (media && media != Media()) {
            EXPECT_FALSE(media->IsShown());
        }
    }
    if (c.outcome == ExtensionCase::Plays) {
        EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
        EXPECT_TRUE(m_frame->ThreadsRunning());
        EXPECT_EQ(m_messages.Messages().size(), messagesBefore);
    } else if (c.outcome == ExtensionCase::FailsToLoad) {
        EXPECT_EQ(State(), wxMEDIASTATE_STOPPED);
        EXPECT_FALSE(m_frame->ThreadsRunning());
        ASSERT_EQ(m_messages.Messages().size(), messagesBefore + 1);
        EXPECT_EQ(m_messages.Messages().back().rfind("読み込みに失敗しました", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlayExtensionTest,
    ::testing::Values(
        ExtensionCase{"upper_case_mp4", nullptr, "movie.MP4", false, ExtensionCase::Plays},
        ExtensionCase{"upper_case_flv", nullptr, "movie.FLV", false, ExtensionCase::Plays},
        ExtensionCase{"other_to_active", nullptr, "clip.avi", false, ExtensionCase::Plays},
        ExtensionCase{"swf", nullptr, "movie.SWF", true, ExtensionCase::FailsToLoad},
        // The Flash control, active since the last open, is given the file whatever it holds.
        ExtensionCase{"other_after_swf", "movie.swf", "clip.avi", true, ExtensionCase::Unchecked},
        ExtensionCase{"mp4_after_swf", "movie.swf", "clip.mp4", false, ExtensionCase::Plays}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return info.param.name; });

struct SizeCase {
    const char* percent;  // WinSizePer in the settings
    wxSize picture;
    int mediumFont;  // the engine's medium comment size: trunc(18 x factor)
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "WinSizePer=" << c.percent;
}

class PlaySizeTest : public CommandsTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PlaySizeTest, GrowsTheWindowSoThePictureHasTheFactorsSize) {
    const SizeCase& c = GetParam();
    WriteSettings(std::string("[Player]\nWinSizePer=") + c.percent + "\n");
    OpenWindow();
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    const wxSize frameBefore = m_frame->GetSize();
    const wxSize controlBefore = Media()->GetSize();
    m_frame->SetVideoPath(wxString::FromUTF8(video));
    Play();
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);

    Panel* panel = m_frame->GetPicturePanel();
    EXPECT_EQ(wxSize(panel->DrawWidth(), panel->DrawHeight()), c.picture);
    EXPECT_EQ(m_frame->GetSize(), frameBefore + (c.picture - controlBefore));
    EXPECT_EQ(m_frame->GetEngine().ScaledSize(CommentSize::Medium), c.mediumFont);
    // The picture area really gets that size once the window has it, with the control bar
    // right below it, and keeps it while the hidden control sits in the layout.
    ASSERT_TRUE(PumpEventsUntil([&] { return Media()->GetSize() == c.picture; }))
        << Media()->GetSize().x << "x" << Media()->GetSize().y;
    panel->Layout();
    EXPECT_EQ(Media()->GetSize(), c.picture);
    EXPECT_EQ(Control<wxWindow>(ID_PLAY)->GetPosition().y, c.picture.y);
}

INSTANTIATE_TEST_SUITE_P(Factors, PlaySizeTest,
                         ::testing::Values(SizeCase{"100", wxSize(640, 360), 18},
                                           SizeCase{"150", wxSize(960, 540), 27},
                                           SizeCase{"125", wxSize(800, 450), 22},
                                           SizeCase{"33", wxSize(211, 118), 5}));

struct LargeFactorCase {
    const char* name;
    const char* percent;
};

void PrintTo(const LargeFactorCase& c, std::ostream* os) {
    *os << "WinSizePer=" << c.percent;
}

class PlayLargeFactorTest : public CommandsTest,
                            public ::testing::WithParamInterface<LargeFactorCase> {};

// A picture the screen cannot hold (3.0 on the test's 1920x1080 screen, or 100000 % typed into
// the settings file) shrinks, aspect kept, until the window with its control bar fits the work
// area; the comments shrink with it.
TEST_P(PlayLargeFactorTest, APictureLargerThanTheScreenIsScaledDownToFit) {
    WriteSettings(std::string("[Player]\nWinSizePer=") + GetParam().percent + "\n");
    OpenWindow();
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    m_frame->SetVideoPath(wxString::FromUTF8(video));
    Play();
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    Panel* panel = m_frame->GetPicturePanel();
    const wxSize picture(panel->DrawWidth(), panel->DrawHeight());
    const wxRect work = wxDisplay(0u).GetClientArea();
    const int bar = Control<wxWindow>(ID_PLAY)->GetSize().y;
    EXPECT_TRUE(picture.x == work.width || picture.y + bar == work.height)
        << picture.x << "x" << picture.y << " in " << work.width << "x" << work.height;
    EXPECT_LE(picture.x, work.width);
    EXPECT_LE(picture.y + bar, work.height);
    // 16:9 kept, to the pixel the truncation leaves.
    EXPECT_NEAR(picture.x * 9.0 / 16.0, picture.y, 1.0);
    EXPECT_EQ(m_frame->GetEngine().ScaledSize(CommentSize::Medium),
              static_cast<int>(18 * (double(picture.y) / 360)));
    // The settings file's factor is read up to 1000 %: more can fit no screen.
    EXPECT_DOUBLE_EQ(m_frame->GetSizeFactor(),
                     std::min(std::stod(GetParam().percent), 1000.0) / 100)
        << "the chosen factor stays for the next video";
    ASSERT_TRUE(PumpEventsUntil([&] { return Media()->GetSize() == picture; }))
        << Media()->GetSize().x << "x" << Media()->GetSize().y;
    wxCommandEvent none;
    m_frame->OnStop(none);
}

INSTANTIATE_TEST_SUITE_P(Factors, PlayLargeFactorTest,
                         ::testing::Values(LargeFactorCase{"three", "300"},
                                           LargeFactorCase{"beyond_any_screen", "100000"}),
                         [](const ::testing::TestParamInfo<LargeFactorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
