// The real telvo binary started as a user starts it, on a private Xvfb, looked at and handled
// the way a person and a window manager would: screenshots, titles, moving and closing the
// window. Each test has its own copy of the program, settings, HOME and handoff socket, and
// kills its players at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "E2eDisplay.h"
#include "E2eProcess.h"
#include "OpenFilePositions.h"
#include "PlayerSandbox.h"
#include "PlayerWindowTest.h"
#include "XScreen.h"
#include "platform/InstanceWire.h"

#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

// The demo videos: 640x360, 30 s, ffmpeg's testsrc2 pattern with comments from demo.xml.
constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 360;
// Long enough for a slow, busy CI machine; each wait ends as soon as its condition holds.
constexpr auto kStartLimit = 30s;
constexpr auto kExitLimit = 15s;

// The group "Player" of an ini file, key by key.
std::map<std::string, std::string> PlayerKeys(const std::string& path) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inPlayer = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inPlayer = line == "[Player]";
        } else if (inPlayer && line.find('=') != std::string::npos) {
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return keys;
}

class PlayerTest : public PlayerWindowTest {
  protected:
    // Runs a later start to its end; its exit status, -1 when it did not end in time.
    int RunLaterStart(const std::vector<std::string>& arguments, const std::string& folder = {},
                      bool withDisplay = true) {
        ProgramCommand command = m_sandbox->Player(arguments, folder);
        if (!withDisplay) command.environment["DISPLAY"] = "";
        const ProgramRun run = RunProgram(command, kExitLimit);
        EXPECT_EQ(run.errorOutput.find("telvo:"), std::string::npos) << run.errorOutput;
        return run.status;
    }

    std::optional<ShownWindow> MessageBox() {
        for (const ShownWindow& window : m_screen->ShownWindows()) {
            if (window.dialog && window.title == "telvo") return window;
        }
        return std::nullopt;
    }
};

struct DemoVideoCase {
    const char* name;
    const char* file;
    const char* title;  // "telvo" and the name without folder and extension
};

void PrintTo(const DemoVideoCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerPlaysTest : public PlayerTest, public ::testing::WithParamInterface<DemoVideoCase> {};

TEST_P(PlayerPlaysTest, VideoWithCommentsMovingRightToLeft) {
    const std::string video = DemoMedia(GetParam().file);
    ASSERT_FALSE(video.empty());
    auto player = StartPlayer({video});
    ASSERT_TRUE(WaitForTitle(GetParam().title, kStartLimit)) << "title: " << TitleNow() << "\n"
                                                             << player->ErrorOutput();
    const ShownWindow window = *MainWindow();
    EXPECT_EQ(window.width, kVideoWidth);
    EXPECT_GT(window.height, kVideoHeight);  // the picture, then the control bar

    const PixelRect picture{0, 0, kVideoWidth, kVideoHeight};
    // The demo's comments start within the first second and never stop for long.
    RgbPicture before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            before = m_screen->Grab(window.id);
            return CountPixels(before, picture, IsPureWhite) > 300;
        },
        10s))
        << "no comment text in the picture";
    // The video: testsrc2's bars, gradients and noise give hundreds of colours.
    EXPECT_GT(DistinctColours(before, picture), 300);

    // Between two looks the white that went is found again further left. Later looks are
    // compared with the first until a clear step shows (a busy machine may paint late); the
    // first is renewed before the comments could have moved beyond the search.
    Shift shift;
    RgbPicture after;
    auto beforeTaken = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil(
        [&] {
            after = m_screen->Grab(window.id);
            shift = BestHorizontalShift(before, after, picture, IsPureWhite, 200);
            if (shift.dx < 0 && shift.overlap > 100) return true;
            if (std::chrono::steady_clock::now() - beforeTaken > 600ms) {
                before = after;
                beforeTaken = std::chrono::steady_clock::now();
            }
            return false;
        },
        10s))
        << "the comments do not move left; last step " << shift.dx << " px over " << shift.overlap
        << " pixels";
    EXPECT_GT(DistinctColours(after, picture), 300);
    // Comment text: pure white, which the demo video never has.
    EXPECT_GT(CountPixels(after, picture, IsPureWhite), 300);
}

INSTANTIATE_TEST_SUITE_P(DemoVideos, PlayerPlaysTest,
                         ::testing::Values(DemoVideoCase{"mp4_h264", "demo.mp4", "telvo demo"},
                                           DemoVideoCase{"flv_h264", "demo.flv", "telvo demo"},
                                           DemoVideoCase{"flv_flv1", "demo-flv1.flv",
                                                         "telvo demo-flv1"}),
                         [](const ::testing::TestParamInfo<DemoVideoCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlayerTest, LaterStartHandsItsFileToThePlayerAndEnds) {
    const std::string video = DemoMedia("demo.mp4");
    ASSERT_FALSE(video.empty());
    // The same video under another name, next to where the later start runs.
    std::filesystem::create_symlink(video, m_sandbox->FilesFolder() + "/other.mp4");
    auto player = StartPlayer({video});
    ASSERT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow();

    // Without an argument a later start ends at once and the player is not disturbed.
    EXPECT_EQ(RunLaterStart({}), 0);
    EXPECT_EQ(TitleNow(), "telvo demo");

    // A relative name, as typed in a terminal: the player opens it from the later start's
    // working folder, not its own.
    EXPECT_EQ(RunLaterStart({"other.mp4", "ignored.flv"}, m_sandbox->FilesFolder()), 0);
    EXPECT_TRUE(WaitForTitle("telvo other", 10s)) << "title: " << TitleNow();
    // A start that only hands its file over needs no display (a terminal without one).
    EXPECT_EQ(RunLaterStart({DemoMedia("demo-flv1.flv")}, {}, false), 0);
    EXPECT_TRUE(WaitForTitle("telvo demo-flv1", 10s)) << "title: " << TitleNow();
    // One player, one window: the later starts never showed one of their own.
    EXPECT_EQ(MainWindows().size(), 1u);
    EXPECT_FALSE(MessageBox());
    EXPECT_TRUE(player->IsRunning());
}

// Connects to the player's handoff socket as a later start would and sends raw bytes; returns
// once the player has closed the connection or `limit` has passed, with what it answered.
std::string SendRawHandoff(const std::string& socketPath, const std::string& bytes,
                           std::chrono::milliseconds limit) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        if (!bytes.empty()) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        const timeval wait{static_cast<time_t>(limit.count() / 1000),
                           static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[16];
        ssize_t got;
        while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, got);
    }
    close(fd);
    return answer;
}

// The length prefix of a handoff message: four bytes, most significant first.
std::string LengthPrefix(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
            static_cast<char>(length >> 8), static_cast<char>(length)};
}

TEST_F(PlayerTest, BadHandoffMessagesAreDroppedAndThePlayerPlaysOn) {
    const std::string video = DemoMedia("demo.mp4");
    ASSERT_FALSE(video.empty());
    auto player = StartPlayer({video});
    ASSERT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow();
    ASSERT_TRUE(
        WaitUntil([&] { return access(m_sandbox->HandoffSocket().c_str(), F_OK) == 0; }, 5s));

    const std::string missing = m_sandbox->FilesFolder() + "/missing.mp4";
    const std::string messages[] = {
        LengthPrefix(5000) + std::string(5000, 'a'),  // over the 4096-byte bound
        LengthPrefix(0xFFFFFFFF),                     // a count nobody can send
        LengthPrefix(6) + "/v/\xff\xfe\xfd",          // not UTF-8
        LengthPrefix(40) + missing.substr(0, 10),     // ends before its count
        "",                                           // connects, sends nothing
        LengthPrefix(missing.size()) + missing.substr(0, 3) + '\0' + missing.substr(4),
    };
    for (const std::string& message : messages) {
        // No answer: the player answers only a path it handled.
        EXPECT_EQ(SendRawHandoff(m_sandbox->HandoffSocket(), message, 4s), "");
    }
    EXPECT_TRUE(player->IsRunning());
    EXPECT_FALSE(MessageBox()) << "a dropped message reached the play command";
    EXPECT_EQ(TitleNow(), "telvo demo");

    // A well-formed one still gets through.
    std::filesystem::create_symlink(video, m_sandbox->FilesFolder() + "/after.mp4");
    const std::string good = m_sandbox->FilesFolder() + "/after.mp4";
    EXPECT_EQ(SendRawHandoff(m_sandbox->HandoffSocket(), LengthPrefix(good.size()) + good, 10s),
              std::string(1, static_cast<char>(kHandoffHandled)));
    EXPECT_TRUE(WaitForTitle("telvo after", 10s)) << "title: " << TitleNow();
}

struct UnplayableCase {
    const char* name;
    const char* file;
    const char* contents;  // null: the file does not exist
};

void PrintTo(const UnplayableCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerRefusesTest : public PlayerTest,
                          public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(PlayerRefusesTest, FileItCannotPlayBringsAMessage) {
    const std::string path = m_sandbox->FilesFolder() + "/" + GetParam().file;
    if (GetParam().contents) std::ofstream(path) << GetParam().contents;
    auto player = StartPlayer({path});
    EXPECT_TRUE(WaitUntil([&] { return MessageBox().has_value(); }, kStartLimit))
        << player->ErrorOutput();
    // The window is there, and plays nothing.
    EXPECT_EQ(TitleNow(), "telvo");
    EXPECT_TRUE(player->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerRefusesTest,
                         ::testing::Values(UnplayableCase{"missing", "missing.mp4", nullptr},
                                           UnplayableCase{"not_a_video", "garbled.mp4",
                                                          "this is no video at all\n"}),
                         [](const ::testing::TestParamInfo<UnplayableCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlayerTest, CloseSavesSettingsThatTheNextStartRestores) {
    const std::string video = DemoMedia("demo.mp4");
    ASSERT_FALSE(video.empty());
    std::ofstream(m_sandbox->SettingsFile()) << "[Player]\n"
                                                "Volume=55000\n"
                                                "WinSizePer=150\n"
                                                "telvo-x=120\n"
                                                "telvo-y=90\n"
                                                "CommentShadowSize=0\n";
    auto player = StartPlayer({video});
    ASSERT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow();
    // A window manager may map the window where it likes before the player's move reaches it.
    const auto cornerIs = [&](int x, int y) {
        return WaitUntil(
            [&] {
                const auto shown = MainWindow();
                return shown && shown->frameX == x && shown->frameY == y;
            },
            kStartLimit);
    };
    EXPECT_TRUE(cornerIs(120, 90)) << "at " << MainWindow().value_or(ShownWindow{}).frameX << ","
                                   << MainWindow().value_or(ShownWindow{}).frameY;
    ShownWindow window = *MainWindow();
    // Size 1.5: the picture is 960x540 and the window grows to hold it.
    EXPECT_EQ(window.width, kVideoWidth * 3 / 2);
    EXPECT_GT(window.height, kVideoHeight * 3 / 2);
    const PixelRect rightHalf{kVideoWidth, 0, kVideoWidth / 2, kVideoHeight * 3 / 2};
    EXPECT_TRUE(
        WaitUntil([&] { return DistinctColours(m_screen->Grab(window.id), rightHalf) > 100; }, 10s))
        << "the right half of the 1.5x picture shows no video";

    // The user drags the window elsewhere, then closes it.
    m_screen->Move(window.id, 200, 150);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto moved = MainWindow();
            return moved && moved->frameX == 200 && moved->frameY == 150;
        },
        5s));
    CloseAndExpectCleanExit(*player);
    // A clean end takes its handoff socket away with it.
    EXPECT_NE(access(m_sandbox->HandoffSocket().c_str(), F_OK), 0);

    std::map<std::string, std::string> keys = PlayerKeys(m_sandbox->SettingsFile());
    EXPECT_EQ(keys["Volume"], "55000");
    EXPECT_EQ(keys["WinSizePer"], "150");
    EXPECT_EQ(keys["telvo-x"], "200");
    EXPECT_EQ(keys["telvo-y"], "150");
    EXPECT_EQ(keys["CommentShadowSize"], "0");

    // The next start, without a file, comes up where the last one was left.
    auto next = StartPlayer({});
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().has_value(); }, kStartLimit));
    EXPECT_TRUE(cornerIs(200, 150)) << "at " << MainWindow().value_or(ShownWindow{}).frameX << ","
                                    << MainWindow().value_or(ShownWindow{}).frameY;
    CloseAndExpectCleanExit(*next);
    keys = PlayerKeys(m_sandbox->SettingsFile());
    EXPECT_EQ(keys["Volume"], "55000");
    EXPECT_EQ(keys["WinSizePer"], "150");
}

TEST_F(PlayerTest, NegativeSizeStartsFullScreen) {
    const std::string video = DemoMedia("demo.mp4");
    ASSERT_FALSE(video.empty());
    std::ofstream(m_sandbox->SettingsFile()) << "[Player]\nWinSizePer=-200\n";
    auto player = StartPlayer({video});
    ASSERT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow();
    const ShownWindow window = *MainWindow();
    // The window covers the private Xvfb's 1920x1080 screen exactly (it once overhung by a
    // pixel each way).
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, 1920);
    EXPECT_EQ(window.height, 1080);
}

// ---- The window as a person sees it, on a bare X server and under a window manager ----

// How far two pictures differ inside rect (mean channel difference, 0..255).
double Difference(const RgbPicture& a, const RgbPicture& b, const PixelRect& rect) {
    return MeanDifference(a, b, rect);
}

class PlayerWindowTest : public PlayerTest {
  protected:
    // Starts the player on the demo with WinSizePer=percent and waits until it plays.
    std::unique_ptr<E2eProcess> PlayDemoAt(int percent) {
        std::ofstream(m_sandbox->SettingsFile()) << "[Player]\nWinSizePer=" << percent << "\n";
        auto player = StartPlayer({DemoMedia("demo.mp4")});
        EXPECT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow() << "\n"
                                                             << player->ErrorOutput();
        return player;
    }

    // Waits until the window has the size wanted (window managers answer some time later).
    bool WaitForSize(int width, int height, std::chrono::milliseconds limit = 10s) {
        return WaitUntil(
            [&] {
                const auto window = MainWindow();
                return window && window->width == width && window->height == height;
            },
            limit);
    }

    // True once the picture in rect changes between two looks: the video plays there.
    bool PictureMoves(unsigned long window, const PixelRect& rect) {
        const RgbPicture first = m_screen->Grab(window);
        return WaitUntil(
            [&] {
                const RgbPicture now = m_screen->Grab(window);
                return DistinctColours(now, rect) > 300 && Difference(first, now, rect) > 2.0;
            },
            10s);
    }

    std::string Where() {
        const auto window = MainWindow();
        if (!window) return "no single main window";
        return std::to_string(window->x) + "," + std::to_string(window->y) + " " +
               std::to_string(window->width) + "x" + std::to_string(window->height) + " under " +
               (E2eWindowManager().empty() ? "no window manager" : E2eWindowManager());
    }
};

struct FactorCase {
    const char* name;
    int percent;
};

void PrintTo(const FactorCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerSizeTest : public PlayerWindowTest, public ::testing::WithParamInterface<FactorCase> {};

// The window fits the picture snugly: as wide as video x factor, and as high as that plus the
// control bar, which keeps one height whatever the factor.
TEST_P(PlayerSizeTest, TheWindowFitsThePictureAndTheControlBar) {
    const int percent = GetParam().percent;
    auto player = PlayDemoAt(percent);
    const int width = kVideoWidth * percent / 100;
    const int height = kVideoHeight * percent / 100;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto window = MainWindow();
            return window && window->width == width;
        },
        10s))
        << Where();
    const ShownWindow window = *MainWindow();
    const int bar = window.height - height;
    EXPECT_GE(bar, 40) << Where();
    EXPECT_LE(bar, 80) << Where();
    // The picture reaches the window's right and bottom edge of the picture area: no grey. An
    // uncovered strip is one flat colour; how many the test pattern shows in an 8 px strip
    // depends on the frame (as few as 19 seen at 1.0), so the bar is only "not flat".
    const PixelRect rightStrip{width - 8, 0, 8, height};
    const PixelRect bottomStrip{0, height - 8, width, 8};
    ASSERT_TRUE(PictureMoves(window.id, PixelRect{0, 0, width, height})) << Where();
    const RgbPicture shot = m_screen->Grab(window.id);
    EXPECT_GT(DistinctColours(shot, rightStrip), 4) << Where();
    EXPECT_GT(DistinctColours(shot, bottomStrip), 4) << Where();
    // The window is on the screen, control bar included.
    EXPECT_GE(window.frameX, 0);
    EXPECT_GE(window.frameY, 0);
    EXPECT_LE(window.x + window.width, 1920);
    EXPECT_LE(window.y + window.height, 1080);
}

INSTANTIATE_TEST_SUITE_P(Factors, PlayerSizeTest,
                         ::testing::Values(FactorCase{"size_1_0", 100}, FactorCase{"size_1_5", 150},
                                           FactorCase{"size_2_0", 200}),
                         [](const ::testing::TestParamInfo<FactorCase>& info) {
                             return std::string(info.param.name);
                         });

// A video larger than the screen at the chosen factor (1920x1080 at 1.0 on a 1920x1080 screen)
// is scaled down, aspect kept, until the window, decorations and control bar included, fits.
TEST_F(PlayerWindowTest, AVideoLargerThanTheScreenIsScaledDownToFit) {
    std::ofstream(m_sandbox->SettingsFile()) << "[Player]\nWinSizePer=100\n";
    auto player = StartPlayer({DemoMedia("demo-1080p.mp4")});
    ASSERT_TRUE(WaitForTitle("telvo demo-1080p", kStartLimit)) << "title: " << TitleNow() << "\n"
                                                               << player->ErrorOutput();
    const ShownWindow window = *MainWindow();
    ASSERT_LT(window.width, 1920) << Where();
    const int pictureHeight = window.width * 9 / 16;
    const int bar = window.height - pictureHeight;
    EXPECT_GE(bar, 40) << Where();
    EXPECT_LE(bar, 81) << Where();  // 80 and the rounding of the 16:9 height
    // The whole window is on the screen: the decorations' side width stands for the bottom
    // border's too.
    const int border = window.x - window.frameX;
    EXPECT_GE(window.frameX, 0) << Where();
    EXPECT_GE(window.frameY, 0) << Where();
    EXPECT_LE(window.x + window.width + border, 1920) << Where();
    EXPECT_LE(window.y + window.height + border, 1080) << Where();
    EXPECT_TRUE(PictureMoves(window.id, PixelRect{0, 0, window.width, pictureHeight - 1}))
        << Where();
}

// Space pauses: the picture stands still with its comments, and stays when the window is
// covered and uncovered (the toolkit keeps no old pixels: it must be painted again, not black).
// Space again plays on.
TEST_F(PlayerWindowTest, PauseKeepsThePictureThroughARepaint) {
    auto player = PlayDemoAt(100);
    ASSERT_TRUE(WaitForSize(kVideoWidth, MainWindow()->height)) << Where();
    const ShownWindow window = *MainWindow();
    const PixelRect picture{0, 0, kVideoWidth, kVideoHeight};
    // Wait for comments, so the kept picture shows them too.
    ASSERT_TRUE(WaitUntil(
        [&] { return CountPixels(m_screen->Grab(window.id), picture, IsPureWhite) > 300; }, 10s));

    m_screen->PressKey(window.id, XK_space);
    // Paused once two looks in a row agree.
    RgbPicture paused = m_screen->Grab(window.id);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const RgbPicture now = m_screen->Grab(window.id);
            const bool still = Difference(paused, now, picture) == 0.0;
            paused = now;
            return still;
        },
        10s))
        << "the picture does not stand still after space";
    EXPECT_GT(DistinctColours(paused, picture), 300);
    EXPECT_GT(CountPixels(paused, picture, IsPureWhite), 300) << "the comments went";

    m_screen->CoverAndUncover(window.id);
    // The covering window is gone once the player has painted again.
    RgbPicture after;
    ASSERT_TRUE(WaitUntil(
        [&] {
            after = m_screen->Grab(window.id);
            return CountPixels(after, picture, [](std::uint32_t p) { return p == 0xFFFFFF; }) <
                   picture.width * picture.height / 2;
        },
        10s));
    EXPECT_LT(Difference(paused, after, picture), 0.5) << "the paused picture was not kept";
    EXPECT_LT(CountPixels(after, picture, [](std::uint32_t p) { return p == 0; }),
              picture.width * picture.height / 10)
        << "the paused picture turned black";

    m_screen->PressKey(window.id, XK_space);
    EXPECT_TRUE(PictureMoves(window.id, picture)) << "space did not play on";
}

// f goes full screen: the window covers the screen exactly and the video plays on at the new
// size; f again, or Escape, comes back to the factor before.
TEST_F(PlayerWindowTest, FullScreenCoversTheScreenPlaysAndComesBack) {
    auto player = PlayDemoAt(150);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto window = MainWindow();
            return window && window->width == kVideoWidth * 3 / 2;
        },
        10s))
        << Where();
    const int normalHeight = MainWindow()->height;
    const int bar = normalHeight - kVideoHeight * 3 / 2;

    for (const unsigned long leave : {XK_f, XK_Escape}) {
        SCOPED_TRACE(leave == XK_f ? "leaving with f" : "leaving with Escape");
        m_screen->PressKey(MainWindow()->id, XK_f);
        ASSERT_TRUE(WaitForSize(1920, 1080)) << Where();
        const ShownWindow full = *MainWindow();
        EXPECT_EQ(full.x, 0);
        EXPECT_EQ(full.y, 0);
        EXPECT_TRUE(PictureMoves(full.id, PixelRect{0, 0, 1920, 1080 - bar}))
            << "the full-screen picture does not play: " << Where();

        m_screen->PressKey(full.id, leave);
        ASSERT_TRUE(WaitForSize(kVideoWidth * 3 / 2, normalHeight)) << Where();
        EXPECT_TRUE(PictureMoves(MainWindow()->id,
                                 PixelRect{0, 0, kVideoWidth * 3 / 2, kVideoHeight * 3 / 2}))
            << Where();
    }
    EXPECT_FALSE(MessageBox());
}

}  // namespace

// Users close the player from its terminal: SIGTERM (kill) and SIGINT (Ctrl+C) close the window
// as its close box does, so this run's settings are saved and the exit is clean.
TEST_F(PlayerTest, TerminalSignalsSaveTheSettingsAndExitCleanly) {
    const std::string video = DemoMedia("demo.mp4");
    ASSERT_FALSE(video.empty());
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        std::ofstream(m_sandbox->SettingsFile()) << "[Player]\nVolume=55000\n";
        auto player = StartPlayer({video});
        ASSERT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow();
        ASSERT_EQ(kill(player->Pid(), signal), 0);
        int status = -1;
        ASSERT_TRUE(player->WaitForExit(5s, &status)) << "the player did not end within 5 s";
        EXPECT_EQ(status, 0) << player->ErrorOutput();
        std::map<std::string, std::string> keys = PlayerKeys(m_sandbox->SettingsFile());
        EXPECT_EQ(keys["Volume"], "55000");
        // Written by this run's save: the file held no position before.
        EXPECT_FALSE(keys["telvo-x"].empty());
        EXPECT_NE(access(m_sandbox->HandoffSocket().c_str(), F_OK), 0);
    }
}

// The file being played is cut short or deleted under the player: playback ends or goes on,
// but the player neither crashes nor hangs, and still opens and closes on request.
TEST_F(PlayerTest, AVideoCutOrDeletedWhilePlayingNeitherCrashesNorHangsThePlayer) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    const std::string copy = m_sandbox->FilesFolder() + "/fading.mp4";
    for (const bool truncate : {true, false}) {
        SCOPED_TRACE(truncate ? "truncated" : "deleted");
        std::filesystem::copy_file(demo, copy, std::filesystem::copy_options::overwrite_existing);
        auto player = StartPlayer({copy});
        ASSERT_TRUE(WaitForTitle("telvo fading", kStartLimit)) << "title: " << TitleNow();
        if (truncate) {
            ASSERT_EQ(::truncate(copy.c_str(), 4096), 0);
        } else {
            ASSERT_EQ(unlink(copy.c_str()), 0);
        }
        // The player reads on (or lets the file go) after the cut: only then has it met the
        // missing data.
        const std::string atCut = ReadPositions(player->Pid(), copy);
        ASSERT_FALSE(atCut.empty()) << "the player does not hold the video open";
        EXPECT_TRUE(WaitUntil([&] { return ReadPositions(player->Pid(), copy) != atCut; }, 10s))
            << "the player never read the file after it was cut: " << atCut;
        ASSERT_TRUE(player->IsRunning()) << player->ErrorOutput();
        // A later start's file still opens, and the window still closes cleanly.
        EXPECT_EQ(RunLaterStart({demo}), 0);
        EXPECT_TRUE(WaitForTitle("telvo demo", 10s)) << "title: " << TitleNow();
        CloseAndExpectCleanExit(*player);
    }
}
