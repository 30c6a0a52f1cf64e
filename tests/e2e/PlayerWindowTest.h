#pragma once
// The common ground of the end-to-end tests on a private Xvfb: a sandbox of the player (own
// program copy, settings, HOME and handoff socket), the screen it shows on, and the player's one
// main window looked up as a person would see it. Players started here are killed when their
// E2eProcess goes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "E2eDisplay.h"
#include "E2eProcess.h"
#include "E2eWait.h"
#include "PlayerSandbox.h"
#include "XScreen.h"

class PlayerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(E2eDisplay().empty()) << "cannot start Xvfb for the player";
        m_sandbox = std::make_unique<PlayerSandbox>(E2eDisplay());
        ASSERT_EQ(m_sandbox->Problem(), "");
        m_screen = std::make_unique<XScreen>(E2eDisplay());
        ASSERT_TRUE(m_screen->IsOpen());
    }

    std::unique_ptr<E2eProcess> StartCommand(const ProgramCommand& command) {
        auto player = std::make_unique<E2eProcess>();
        EXPECT_TRUE(player->Start(command)) << player->Problem();
        return player;
    }

    std::unique_ptr<E2eProcess> StartPlayer(const std::vector<std::string>& arguments) {
        return StartCommand(m_sandbox->Player(arguments));
    }

    // Shown windows titled "telvo…" that are not dialogs.
    std::vector<ShownWindow> MainWindows() {
        std::vector<ShownWindow> windows;
        for (const ShownWindow& window : m_screen->ShownWindows()) {
            if (!window.dialog && window.title.compare(0, 5, "telvo") == 0) {
                windows.push_back(window);
            }
        }
        return windows;
    }

    // The player's main window; none while there is not exactly one.
    std::optional<ShownWindow> MainWindow() {
        const std::vector<ShownWindow> windows = MainWindows();
        if (windows.size() != 1) return std::nullopt;
        return windows.front();
    }

    std::string TitleNow() {
        const auto window = MainWindow();
        return window ? window->title : "(no single main window)";
    }

    // Waits (bounded) until the one main window shows with this title.
    bool WaitForTitle(const std::string& title, std::chrono::milliseconds limit) {
        return WaitUntil([&] { return TitleNow() == title; }, limit);
    }

    // Asks the window to close as its close box would, and waits (bounded) for the player to
    // end with status 0.
    void CloseAndExpectCleanExit(E2eProcess& player) {
        const auto window = MainWindow();
        ASSERT_TRUE(window);
        m_screen->AskToClose(window->id);
        int status = -1;
        ASSERT_TRUE(player.WaitForExit(std::chrono::seconds(15), &status))
            << "the player did not close";
        EXPECT_EQ(status, 0) << player.ErrorOutput();
    }

    std::unique_ptr<PlayerSandbox> m_sandbox;
    std::unique_ptr<XScreen> m_screen;
};
