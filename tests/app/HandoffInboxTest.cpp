// Paths from the handoff server's thread to the GUI thread, with the test's main thread playing
// the GUI thread: it runs queued calls only when the test pumps them.
#include "app/HandoffInbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The queue of calls for the "GUI thread", which is whoever calls Pump.
class CallQueue {
  public:
    HandoffInbox::Post Poster() {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_calls.push_back(std::move(call));
        };
    }
    void Pump() {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_calls.empty()) return;
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            call();
        }
    }
    std::size_t Queued() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls.size();
    }

  private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;
};

TEST(HandoffInbox, ABurstOpensOnlyItsLastPath) {
    CallQueue gui;
    std::vector<std::string> opened;
    HandoffInbox inbox(gui.Poster(), [&](const std::string& path) { opened.push_back(path); });
    for (int i = 0; i < 18; ++i) inbox.Take("/v/" + std::to_string(i) + ".mp4");
    EXPECT_EQ(gui.Queued(), 1u);
    gui.Pump();
    EXPECT_EQ(opened, std::vector<std::string>{"/v/17.mp4"});
    inbox.Take("/v/later.mp4");
    gui.Pump();
    EXPECT_EQ(opened, (std::vector<std::string>{"/v/17.mp4", "/v/later.mp4"}));
}

// An open that shows a modal box runs the event loop, so queued calls run inside it: paths
// arriving then must wait for the box, not open a second one on top of it.
TEST(HandoffInbox, PathsArrivingWhileOneOpensWaitAsOneUntilItEnds) {
    CallQueue gui;
    std::vector<std::string> opened;
    int depth = 0, deepest = 0;
    HandoffInbox* self = nullptr;
    HandoffInbox inbox(gui.Poster(), [&](const std::string& path) {
        ++depth;
        deepest = std::max(deepest, depth);
        opened.push_back(path);
        if (path == "/v/missing.mp4") {
            for (int i = 0; i < 5; ++i) self->Take("/v/during" + std::to_string(i) + ".mp4");
            gui.Pump();  // the box's own event loop
        }
        --depth;
    });
    self = &inbox;
    inbox.Take("/v/missing.mp4");
    gui.Pump();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"/v/missing.mp4", "/v/during4.mp4"}));
    EXPECT_EQ(gui.Queued(), 0u);
}

TEST(HandoffInbox, TakeNeverWaitsForTheGuiThread) {
    CallQueue gui;  // never pumped: the GUI thread is busy or blocked in a box
    std::vector<std::string> opened;
    HandoffInbox inbox(gui.Poster(), [&](const std::string& path) { opened.push_back(path); });
    auto sender = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i) inbox.Take("/v/x.mp4");
    });
    ASSERT_EQ(sender.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(gui.Queued(), 1u);
}

TEST(HandoffInbox, NothingOpensOnceClosed) {
    CallQueue gui;
    std::vector<std::string> opened;
    {
        HandoffInbox inbox(gui.Poster(), [&](const std::string& path) { opened.push_back(path); });
        inbox.Take("/v/queued.mp4");
        inbox.Close();
        inbox.Take("/v/after.mp4");
        gui.Pump();
        EXPECT_TRUE(opened.empty());
        inbox.Take("/v/queued-again.mp4");
    }
    // A call queued before the inbox went away runs harmlessly afterwards.
    gui.Pump();
    EXPECT_TRUE(opened.empty());
}

}  // namespace
