#include "app/HandoffInbox.h"

#include <mutex>
#include <optional>

struct HandoffInbox::State {
    Post post;
    Open open;
    std::mutex lock;
    std::optional<std::string> waiting;
    bool posted = false;   // a Deliver is queued on the GUI thread
    bool opening = false;  // a Deliver is running Open
    bool closed = false;
};

HandoffInbox::HandoffInbox(Post post, Open open) : m_state(std::make_shared<State>()) {
    m_state->post = std::move(post);
    m_state->open = std::move(open);
}

HandoffInbox::~HandoffInbox() {
    Close();
}

void HandoffInbox::Take(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (m_state->closed) return;
    m_state->waiting = path;
    if (m_state->posted || m_state->opening) return;
    m_state->posted = true;
    // The queued call owns the state, so it stays harmless if it runs after we are gone.
    m_state->post([state = m_state] { Deliver(state); });
}

void HandoffInbox::Deliver(const std::shared_ptr<State>& state) {
    std::string path;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->posted = false;
        if (state->closed || !state->waiting) return;
        path = std::move(*state->waiting);
        state->waiting.reset();
        state->opening = true;
    }
    state->open(path);
    std::lock_guard<std::mutex> hold(state->lock);
    state->opening = false;
    if (state->closed || !state->waiting || state->posted) return;
    state->posted = true;
    state->post([state] { Deliver(state); });
}

void HandoffInbox::Close() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->closed = true;
    m_state->waiting.reset();
}
