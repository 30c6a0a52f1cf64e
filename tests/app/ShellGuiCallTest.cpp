// Handing work from a background thread to the GUI thread and waiting for it, with the test's
// main thread playing the GUI thread: it runs queued calls only when the test pumps them.
#include "app/ShellGuiCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The queue of calls for the "GUI thread", which is whoever calls Pump.
class CallQueue {
  public:
    ShellGuiCall::Post Poster() {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_calls.push_back(std::move(call));
            ++m_posted;
        };
    }
    // Runs every queued call; returns how many ran.
    int Pump() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            calls.swap(m_calls);
        }
        for (auto& call : calls) call();
        return static_cast<int>(calls.size());
    }
    // Pumps until done() or the limit passes.
    template <typename Done>
    bool PumpUntil(Done done, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    int Posted() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_posted;
    }

  private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;
    int m_posted = 0;
};

bool IsReady(const std::future<bool>& result) {
    return result.wait_for(0s) == std::future_status::ready;
}

TEST(ShellGuiCall, WorkRunsOnThePumpingThreadBeforeRunReturns) {
    CallQueue gui;
    ShellGuiCall call(gui.Poster());
    std::atomic<bool> workDone{false};
    std::thread::id ranOn;
    auto result = std::async(std::launch::async, [&] {
        const bool ran = call.Run([&] {
            ranOn = std::this_thread::get_id();
            std::this_thread::sleep_for(30ms);  // a slow open: Run must still wait for it
            workDone = true;
        });
        // What the caller sees when Run returns.
        return ran && workDone.load();
    });
    // Nothing runs while the GUI thread is busy elsewhere.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(IsReady(result));
    EXPECT_FALSE(workDone);

    ASSERT_TRUE(gui.PumpUntil([&] { return IsReady(result); }));
    EXPECT_TRUE(result.get());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ShellGuiCall, ClosedBeforeRunPostsNothing) {
    CallQueue gui;
    ShellGuiCall call(gui.Poster());
    call.Close();
    bool ran = false;
    EXPECT_FALSE(call.Run([&] { ran = true; }));
    EXPECT_EQ(gui.Posted(), 0);
    EXPECT_FALSE(ran);
}

TEST(ShellGuiCall, CloseReleasesAWaiterAndDropsItsWork) {
    CallQueue gui;
    auto call = std::make_unique<ShellGuiCall>(gui.Poster());
    std::atomic<bool> ran{false};
    auto result = std::async(std::launch::async, [&] { return call->Run([&] { ran = true; }); });
    // Queued, but the GUI thread is busy elsewhere and does not take it.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (gui.Posted() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(gui.Posted(), 1);

    // The program is closing: the GUI thread stops taking handoffs without running them.
    call->Close();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready) << "Run still waits after Close";
    EXPECT_FALSE(result.get());
    // The queued call outlives the object that queued it and must do nothing when it comes.
    call.reset();
    gui.Pump();
    EXPECT_FALSE(ran);
}

TEST(ShellGuiCall, EveryCallFromManyThreadsRunsOnceOnTheGuiThread) {
    CallQueue gui;
    ShellGuiCall call(gui.Poster());
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 25;
    const std::thread::id guiThread = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<int> offThread{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kThreads; ++i) {
        senders.emplace_back([&] {
            for (int n = 0; n < kCallsEach; ++n) {
                EXPECT_TRUE(call.Run([&] {
                    ++runs;
                    if (std::this_thread::get_id() != guiThread) ++offThread;
                }));
            }
            ++finished;
        });
    }
    const bool allDone = gui.PumpUntil([&] { return finished == kThreads; }, 20s);
    if (!allDone) call.Close();  // lets the senders go so the test can end
    for (auto& sender : senders) sender.join();
    EXPECT_TRUE(allDone);
    EXPECT_EQ(runs, kThreads * kCallsEach);
    EXPECT_EQ(offThread, 0);
}

}  // namespace
