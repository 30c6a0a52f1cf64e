#pragma once
// How the program tells the user of a failure they must know about: a modal box with the
// caption "telvo" and one OK button in the player, a recorder in tests so nothing blocks.

#include <string>
#include <vector>

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // text is UTF-8. Returns when the user has dismissed the message.
    virtual void ShowMessage(const std::string& text) = 0;
};

// Keeps every message instead of showing it.
class MessageRecorder final : public MessagePresenter {
public:
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    const std::vector<std::string>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }

private:
    std::vector<std::string> m_messages;
};

// Shows nothing; for tools that report errors their own way.
class SilentMessagePresenter final : public MessagePresenter {
public:
    void ShowMessage(const std::string&) override {}
};
