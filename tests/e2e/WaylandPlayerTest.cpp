// The real telvo binary on a Wayland compositor (weston with its headless output), as it runs
// in a Wayland desktop session: natively, without an X server. Looked at through the
// compositor's own screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "E2ePicture.h"
#include "E2eProcess.h"
#include "E2eWait.h"
#include "PlayerSandbox.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSocket = "telvo-e2e-wayland";
constexpr int kOutputWidth = 1280;
constexpr int kOutputHeight = 800;

class WaylandPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No X display at all: the player must not fall back to one.
        m_sandbox = std::make_unique<PlayerSandbox>("");
        ASSERT_EQ(m_sandbox->Problem(), "");
        m_shots = m_sandbox->FilesFolder() + "/shots";
        fs::create_directories(m_shots);
        // A plain background and no panel, so that only the player's window has colours.
        const std::string config = m_sandbox->FilesFolder() + "/weston.ini";
        std::ofstream(config) << "[core]\nidle-time=0\n"
                                 "[shell]\npanel-position=none\nbackground-color=0xff202020\n";

        ProgramCommand weston;
        weston.argv = {"/usr/bin/weston", "--config=" + config, "--backend=headless-backend.so",
                       std::string("--socket=") + kSocket,
                       "--width=" + std::to_string(kOutputWidth),
                       "--height=" + std::to_string(kOutputHeight), "--use-pixman",
                       // Lets a client take screenshots.
                       "--debug"};
        weston.environment = {{"XDG_RUNTIME_DIR", m_sandbox->RuntimeFolder()}, {"DISPLAY", ""}};
        ASSERT_TRUE(m_compositor.Start(weston)) << m_compositor.Problem();
        const std::string socket = m_sandbox->RuntimeFolder() + "/" + kSocket;
        ASSERT_TRUE(WaitUntil(
            [&] {
                struct stat info {};
                return stat(socket.c_str(), &info) == 0 || !m_compositor.IsRunning();
            },
            20s));
        ASSERT_TRUE(m_compositor.IsRunning()) << "weston ended at start:\n"
                                              << m_compositor.ErrorOutput();
    }

    void TearDown() override { m_compositor.Kill(); }

    ProgramCommand OnCompositor(ProgramCommand command) const {
        command.environment["XDG_RUNTIME_DIR"] = m_sandbox->RuntimeFolder();
        command.environment["WAYLAND_DISPLAY"] = kSocket;
        command.environment["GDK_BACKEND"] = "wayland";
        command.environment["DISPLAY"] = "";
        return command;
    }

    // The compositor's whole output now; empty when the screenshot failed.
    RgbPicture Screenshot() {
        ProgramCommand shooter;
        shooter.argv = {"/usr/bin/weston-screenshooter"};
        shooter.workingFolder = m_shots;
        const ProgramRun run = RunProgram(OnCompositor(shooter), 10s);
        RgbPicture picture;
        for (const auto& entry : fs::directory_iterator(m_shots)) {
            if (picture.Empty()) picture = ReadPng(entry.path().string());
            fs::remove(entry.path());
        }
        if (picture.Empty()) ADD_FAILURE() << "no screenshot: " << run.errorOutput;
        return picture;
    }

    std::unique_ptr<PlayerSandbox> m_sandbox;
    E2eProcess m_compositor;
    std::string m_shots;
};

// The window comes up with the video playing and the comments moving right to left. Closed, it
// keeps the window position saved under X11: Wayland tells a program no position.
TEST_F(WaylandPlayerTest, PlaysTheVideoWithMovingCommentsAndKeepsTheSavedPosition) {
    const std::string video = DemoMedia("demo.mp4");
    ASSERT_FALSE(video.empty());
    std::ofstream(m_sandbox->SettingsFile()) << "[Player]\ntelvo-x=120\ntelvo-y=90\n";
    E2eProcess player;
    ASSERT_TRUE(player.Start(OnCompositor(m_sandbox->Player({video})))) << player.Problem();

    const PixelRect output{0, 0, kOutputWidth, kOutputHeight};
    RgbPicture before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            before = Screenshot();
            return !before.Empty() && DistinctColours(before, output) > 300 &&
                   CountPixels(before, output, IsPureWhite) > 300;
        },
        30s))
        << "no video with comments on the output\n"
        << player.ErrorOutput();
    EXPECT_TRUE(player.IsRunning());
    // The white that went is found again further left: the comments scroll. Screenshots come
    // at the compositor's pace, so pairs taken back to back are compared until a clear step
    // shows (comparing takes time of its own, and on a loaded machine comments that moved that
    // much longer left too little to match).
    Shift shift;
    ASSERT_TRUE(WaitUntil(
        [&] {
            before = Screenshot();
            const RgbPicture after = Screenshot();
            if (before.Empty() || after.Empty()) return false;
            shift = BestHorizontalShift(before, after, output, IsPureWhite, 200);
            return shift.dx < 0 && shift.overlap > 100;
        },
        10s))
        << "the comments do not move left; last step " << shift.dx << " px over " << shift.overlap
        << " pixels";

    // Closed from a terminal, as a Wayland user without a close box in reach would.
    kill(player.Pid(), SIGTERM);
    int status = -1;
    ASSERT_TRUE(player.WaitForExit(15s, &status)) << "the player did not close";
    EXPECT_EQ(status, 0) << player.ErrorOutput();
    std::stringstream settings;
    settings << std::ifstream(m_sandbox->SettingsFile()).rdbuf();
    EXPECT_NE(settings.str().find("telvo-x=120\n"), std::string::npos) << settings.str();
    EXPECT_NE(settings.str().find("telvo-y=90\n"), std::string::npos) << settings.str();
}

}  // namespace
