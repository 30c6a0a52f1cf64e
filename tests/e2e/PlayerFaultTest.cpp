// Faults that strike while the real player runs on its own Xvfb: a comment file rewritten while
// it is read, a video whose decoding fails half-way, a sound output that fails mid-play, a
// settings folder that cannot be written at close, and the X server going away. Each ends in a
// clear message or a clean stop: no crash, no hang, nothing lost that was on disk before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "E2eDisplay.h"
#include "E2eProcess.h"
#include "OpenFilePositions.h"
#include "PlayerSandbox.h"
#include "PlayerWindowTest.h"
#include "PrivateXServer.h"
#include "XScreen.h"

#include <X11/keysym.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Long enough for a slow, busy CI machine; each wait ends as soon as its condition holds.
constexpr auto kStartLimit = 30s;
constexpr auto kExitLimit = 15s;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// An FLV whose video tags from `fromMs` on claim another codec: the demuxer cannot go on with
// the stream it started, and decoding stops with an error there.
std::string WithVideoCodecChangedFrom(const std::string& flv, std::uint32_t fromMs) {
    std::string bytes = flv;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    std::size_t at = (std::size_t{byte(5)} << 24 | byte(6) << 16 | byte(7) << 8 | byte(8)) + 4;
    while (at + 11 < bytes.size()) {
        const std::size_t size = byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        const std::uint32_t timestamp = std::uint32_t{byte(at + 7)} << 24 | byte(at + 4) << 16 |
                                        byte(at + 5) << 8 | byte(at + 6);
        if (byte(at) == 9 && timestamp >= fromMs) {
            bytes[at + 11] = static_cast<char>((byte(at + 11) & 0xF0) | 2);  // H.263
        }
        at += 11 + size + 4;
    }
    return bytes;
}

class PlayerFaultTest : public PlayerWindowTest {
  protected:
    std::optional<ShownWindow> Shown(bool dialog) {
        std::optional<ShownWindow> found;
        for (const ShownWindow& window : m_screen->ShownWindows()) {
            if (window.dialog == dialog && window.title.compare(0, 5, "telvo") == 0) {
                if (found) return std::nullopt;  // more than one
                found = window;
            }
        }
        return found;
    }
    std::optional<ShownWindow> MessageBox() { return Shown(true); }

    // The player still takes a file from a later start and closes cleanly on request.
    void ExpectItStillPlaysAndCloses(E2eProcess& player) {
        ASSERT_TRUE(player.IsRunning()) << player.ErrorOutput();
        const ProgramRun later = RunProgram(m_sandbox->Player({DemoMedia("demo.mp4")}), kExitLimit);
        EXPECT_EQ(later.status, 0) << later.errorOutput;
        EXPECT_TRUE(WaitForTitle("telvo demo", 10s)) << "title: " << TitleNow();
        CloseAndExpectCleanExit(player);
    }
};

// The comment file is cut and rewritten while the player reads it: the player either reads it
// whole or says it cannot read it, then plays the video.
TEST_F(PlayerFaultTest, CommentFileRewrittenWhileLoading) {
    const std::string big = DemoMedia("big-100k.xml");
    ASSERT_FALSE(big.empty());
    const std::string video = m_sandbox->FilesFolder() + "/rewritten.mp4";
    const std::string comments = m_sandbox->FilesFolder() + "/rewritten.xml";
    fs::create_symlink(DemoMedia("demo.mp4"), video);
    fs::copy_file(big, comments);
    const auto size = static_cast<std::int64_t>(fs::file_size(comments));

    auto player = StartPlayer({video});
    // Looks as often as it can: the read of a few megabytes is short.
    std::vector<std::int64_t> positions;
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < end && player->IsRunning()) {
        positions = OpenFilePositions(player->Pid(), comments);
        if (!positions.empty() && positions.front() < size) break;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(positions.empty()) << "never saw the player reading the comment file\n"
                                    << player->ErrorOutput();
    WriteWhole(comments, "<packet><chat vpos=\"100\" user_id=\"a\">short</chat></packet>\n");

    // Cut below where the reader was: it meets the end of a broken document, and says so (a
    // box), or it had just read the last piece and plays with every comment.
    ASSERT_TRUE(
        WaitUntil([&] { return MessageBox() || TitleNow() == "telvo rewritten"; }, kStartLimit))
        << "title: " << TitleNow() << "\n"
        << player->ErrorOutput();
    const auto box = MessageBox();
    RecordProperty("outcome", box ? "message box" : "read whole before the cut");
    if (box) {
        m_screen->PressKey(box->id, XK_Return);
        EXPECT_TRUE(WaitUntil([&] { return !MessageBox(); }, 10s)) << "the box does not close";
    }
    EXPECT_TRUE(WaitForTitle("telvo rewritten", kStartLimit)) << "title: " << TitleNow();
    ExpectItStillPlaysAndCloses(*player);
}

// Decoding fails two seconds into a 30-second video: playback stops there (the player lets
// the file go long before the video's end) and the player goes on working.
TEST_F(PlayerFaultTest, DecodingErrorMidStreamStopsPlaybackCleanly) {
    const std::string demo = DemoMedia("demo.flv");
    ASSERT_FALSE(demo.empty());
    const std::string broken = m_sandbox->FilesFolder() + "/broken.flv";
    WriteWhole(broken, WithVideoCodecChangedFrom(ReadWhole(demo), 2000));

    auto player = StartPlayer({broken});
    ASSERT_TRUE(WaitForTitle("telvo broken", kStartLimit)) << "title: " << TitleNow() << "\n"
                                                           << player->ErrorOutput();
    // The video lasts 30 s in real time; letting it go within 25 s of the title is the stop.
    EXPECT_TRUE(WaitUntil([&] { return OpenFilePositions(player->Pid(), broken).empty(); }, 25s))
        << "still reading: " << ReadPositions(player->Pid(), broken);
    ExpectItStillPlaysAndCloses(*player);
}

// The sound output fails a few seconds in, as a device that is unplugged: playback stops
// cleanly instead of hanging on a sink that takes no more, and the player goes on working.
TEST_F(PlayerFaultTest, SoundOutputFailingMidPlayStopsPlaybackCleanly) {
    const std::string video = m_sandbox->FilesFolder() + "/unplugged.mp4";
    fs::copy_file(DemoMedia("demo.mp4"), video);
    ProgramCommand command = m_sandbox->Player({video});
    // About three seconds of sound (AAC: 1024 samples a buffer at 44.1 kHz), then an error.
    command.environment["TELVO_AUDIO_SINK"] = "identity error-after=130 ! fakesink sync=true";
    auto player = StartCommand(command);
    ASSERT_TRUE(WaitForTitle("telvo unplugged", kStartLimit)) << "title: " << TitleNow() << "\n"
                                                              << player->ErrorOutput();
    EXPECT_TRUE(WaitUntil([&] { return OpenFilePositions(player->Pid(), video).empty(); }, 25s))
        << "still reading: " << ReadPositions(player->Pid(), video);
    ExpectItStillPlaysAndCloses(*player);
}

// ---- The settings at close ----

enum class SaveFault { ReadOnlyFolder, FileSizeLimit };

struct SaveFaultCase {
    const char* name;
    SaveFault fault;
};

void PrintTo(const SaveFaultCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerSaveFaultTest : public PlayerFaultTest,
                            public ::testing::WithParamInterface<SaveFaultCase> {};

// The settings cannot be written when the player closes: the old file stays whole, nothing is
// left beside it, the user is told once, and the player still ends cleanly.
TEST_P(PlayerSaveFaultTest, OldSettingsStayWholeAndTheUserIsToldOnce) {
    if (GetParam().fault == SaveFault::ReadOnlyFolder && geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders; the file size limit case covers it";
    }
    // Large enough that the save cannot fit under the size limit below; kept keys of other
    // groups are written back with the player's own.
    std::string old = "[Player]\nVolume=55000\n[Kept]\n";
    for (int i = 0; i < 10000; ++i) old += "key" + std::to_string(i) + "=kept value\n";
    WriteWhole(m_sandbox->SettingsFile(), old);

    // Over the limit a write fails with EFBIG instead of ending the process, as on a full disk.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);  // inherited by the player through exec
    auto player = StartPlayer({DemoMedia("demo.mp4")});
    sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow();

    const std::string folder = m_sandbox->ProgramFolder();
    if (GetParam().fault == SaveFault::ReadOnlyFolder) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    } else {
        // Room for the player's messages on stderr (a file too), not for the settings.
        const rlim_t room = player->ErrorOutput().size() + 65536;
        ASSERT_LT(room, old.size());
        const rlimit limit{room, room};
        ASSERT_EQ(prlimit(player->Pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
    }
    const auto window = MainWindow();
    ASSERT_TRUE(window);
    m_screen->AskToClose(window->id);
    int status = -1;
    const bool ended = player->WaitForExit(kExitLimit, &status);
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(ended) << "the player did not close";
    EXPECT_EQ(status, 0) << player->ErrorOutput();
    EXPECT_EQ(ReadWhole(m_sandbox->SettingsFile()), old);
    EXPECT_FALSE(fs::exists(m_sandbox->SettingsFile() + ".new"));
    EXPECT_EQ(CountOf(player->ErrorOutput(), "could not be written"), 1u) << player->ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PlayerSaveFaultTest,
    ::testing::Values(SaveFaultCase{"read_only_folder", SaveFault::ReadOnlyFolder},
                      SaveFaultCase{"file_size_limit", SaveFault::FileSizeLimit}),
    [](const ::testing::TestParamInfo<SaveFaultCase>& info) {
        return std::string(info.param.name);
    });

// The X server ends under the playing player (a session logged out, a remote display lost):
// the player exits at once with a failure status and one line on stderr naming the display,
// without a crash; the settings file is left as it was, and the next start on another display
// comes up normally.
TEST_F(PlayerFaultTest, XServerGoingAwayEndsThePlayerPromptly) {
    auto server = std::make_unique<PrivateXServer>();
    const std::string display = server->Start();
    ASSERT_FALSE(display.empty()) << server->Problem();
    const std::string settings = "[Player]\nVolume=55000\nWinSizePer=150\n";
    WriteWhole(m_sandbox->SettingsFile(), settings);

    ProgramCommand command = m_sandbox->Player({DemoMedia("demo.mp4")});
    command.environment["DISPLAY"] = display;
    auto player = StartCommand(command);
    {
        XScreen screen(display);
        ASSERT_TRUE(screen.IsOpen());
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const ShownWindow& window : screen.ShownWindows()) {
                    if (window.title == "telvo demo") return true;
                }
                return false;
            },
            kStartLimit))
            << player->ErrorOutput();
    }  // our own connection goes first: Xlib ends a client whose server vanishes
    server.reset();

    int status = -1;
    ASSERT_TRUE(player->WaitForExit(kExitLimit, &status)) << "the player hangs without its display";
    EXPECT_EQ(status, 1) << "not the failure status (128 and above: a signal)\n"
                         << player->ErrorOutput();
    EXPECT_EQ(CountOf(player->ErrorOutput(),
                      "telvo: lost the connection to the display " + display + " "),
              1u)
        << player->ErrorOutput();
    EXPECT_EQ(ReadWhole(m_sandbox->SettingsFile()), settings);
    EXPECT_FALSE(fs::exists(m_sandbox->SettingsFile() + ".new"));

    auto next = StartPlayer({DemoMedia("demo.mp4")});
    EXPECT_TRUE(WaitForTitle("telvo demo", kStartLimit)) << "title: " << TitleNow() << "\n"
                                                         << next->ErrorOutput();
}

}  // namespace
