#pragma once
// Carries paths that later starts hand over from the handoff server's thread to the GUI thread
// without making the server wait for the GUI. Only the newest path waiting counts: a burst of
// handovers opens the last of them, and paths that arrive while one is being opened (its
// message box may be up) wait as one for that open to end, so the user sees one box at a time.

#include <functional>
#include <memory>
#include <string>

class HandoffInbox {
  public:
    // Queues a call for the GUI thread; must be safe to use from any thread (the program passes
    // the GUI library's CallAfter).
    using Post = std::function<void(std::function<void()>)>;
    // Opens one path on the GUI thread; may show a modal box, and may run the event loop.
    using Open = std::function<void(const std::string& path)>;

    HandoffInbox(Post post, Open open);
    ~HandoffInbox();  // closes
    HandoffInbox(const HandoffInbox&) = delete;
    HandoffInbox& operator=(const HandoffInbox&) = delete;

    // Any thread; returns at once. The path replaces any other still waiting.
    void Take(const std::string& path);

    // GUI thread: from now on nothing more is opened, also by calls already queued.
    void Close();

  private:
    struct State;
    static void Deliver(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m_state;
};
