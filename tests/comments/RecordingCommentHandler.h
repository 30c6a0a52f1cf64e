#pragma once
// A comment file handler for tests: every element in the order it came, as one readable line
// each. Tests that need more of a chat override OnChat and call this one's first.

#include <cstdint>
#include <string>
#include <vector>

#include "comments/CommentFileReader.h"

class RecordingCommentHandler : public CommentFileHandler {
  public:
    void OnThread(std::int32_t lastRes) override {
        events.push_back("thread " + std::to_string(lastRes));
    }
    void OnViewCounter(std::int32_t video, std::int32_t mylist) override {
        events.push_back("view_counter " + std::to_string(video) + " " + std::to_string(mylist));
    }
    void OnChat(CommentFileChat& chat) override {
        events.push_back("chat " + std::to_string(chat.vpos) + " [" + chat.userId + "] [" +
                         chat.mail + "] [" + chat.text + "]");
    }

    std::vector<std::string> events;
};
