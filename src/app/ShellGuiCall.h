#pragma once
// Lets a background thread (the handoff server's) have a piece of work done on the GUI thread
// and wait until it is done, with a way out when the program is closing: Close() releases every
// waiter at once and drops work that has not started. Any thread, except as noted.

#include <functional>
#include <memory>

class ShellGuiCall {
  public:
    // Queues a call for the GUI thread; must be safe to use from any thread (the program passes
    // the GUI library's CallAfter).
    using Post = std::function<void(std::function<void()>)>;

    explicit ShellGuiCall(Post post);
    ~ShellGuiCall();  // closes
    ShellGuiCall(const ShellGuiCall&) = delete;
    ShellGuiCall& operator=(const ShellGuiCall&) = delete;

    // Has work run on the GUI thread and waits until it returns. False, without waiting, once
    // closed; false also when Close comes first while waiting, and the work then never starts.
    // Never call it on the GUI thread itself, which would wait for itself.
    bool Run(std::function<void()> work);

    // From now on Run returns false at once; a queued call that has not started does nothing,
    // and a Run waiting for one returns. Work already running is not interrupted: call this on
    // the GUI thread, where no work can be running. Safe to call twice.
    void Close();

  private:
    struct State;
    std::shared_ptr<State> m_state;
};
