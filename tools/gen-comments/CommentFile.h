#pragma once
// In-memory form of a generated comment file: what the writer serialises, nothing more.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ChatElement {
    int vpos = 0;  // hundredths of a second into the video
    std::string userId;
    std::string mail;
    // UTF-8 text; escaped by the writer unless textIsMarkup (then written as it stands, for
    // character references the writer would never produce itself).
    std::string text;
    bool textIsMarkup = false;
    bool selfClosing = false;  // "<chat .../>" instead of an empty element pair
    std::int64_t date = 0;     // Unix seconds
    int no = 0;
    std::vector<std::pair<std::string, std::string>> extraAttributes;  // after the usual ones
};

struct ThreadElement {
    int lastRes = 0;
    std::int64_t serverTime = 0;
};

struct ViewCounterElement {
    int video = 0;
    int mylist = 0;
    std::string id;
};

struct CommentFile {
    std::int64_t threadId = 0;  // also written on every chat, as the service does
    std::optional<ThreadElement> thread;
    std::optional<ViewCounterElement> viewCounter;
    std::vector<ChatElement> chats;  // in file order
};
