#include "app/ShellGuiCall.h"

#include <condition_variable>
#include <mutex>

struct ShellGuiCall::State {
    Post post;
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
};

namespace {

// One queued piece of work and whether it has run.
struct PendingCall {
    std::function<void()> work;
    bool finished = false;
};

}  // namespace

ShellGuiCall::ShellGuiCall(Post post) : m_state(std::make_shared<State>()) {
    m_state->post = std::move(post);
}

ShellGuiCall::~ShellGuiCall() {
    Close();
}

bool ShellGuiCall::Run(std::function<void()> work) {
    auto call = std::make_shared<PendingCall>();
    call->work = std::move(work);
    std::unique_lock<std::mutex> hold(m_state->lock);
    if (m_state->closed) return false;
    // The queued call owns what it touches, so it stays harmless if it runs after we are gone.
    m_state->post([state = m_state, call] {
        {
            std::lock_guard<std::mutex> check(state->lock);
            if (state->closed) return;
        }
        call->work();
        std::lock_guard<std::mutex> done(state->lock);
        call->finished = true;
        state->changed.notify_all();
    });
    m_state->changed.wait(hold, [&] { return call->finished || m_state->closed; });
    return call->finished;
}

void ShellGuiCall::Close() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->closed = true;
    m_state->changed.notify_all();
}
