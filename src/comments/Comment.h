#pragma once
// One viewer comment as the engine holds it: times in ms, geometry in picture pixels.

#include <cstdint>
#include <string_view>

class CommentFont;
struct CommentColour;

// Stored as a 32-bit integer: Top 0, Scroll 1, Bottom 2.
enum class CommentPosition : std::int32_t { Top = 0, Scroll = 1, Bottom = 2 };

// Chosen by the mail string; picks the font size at layout and is not stored in the comment.
enum class CommentSize { Medium, Big, Small };

// Every comment is shown for this long after its start, unless the player is told otherwise
// (never longer than the second value).
constexpr std::int32_t kCommentDurationMs = 3000;
constexpr std::int32_t kMaxCommentDurationMs = 10000;

struct Comment {
    std::int32_t startMs = 0;  // file vpos x 10
    std::int32_t endMs = 0;    // startMs + the display duration (kCommentDurationMs)
    double speed = 0.0;        // pixels per ms, scrolling comments only
    std::int32_t x = 0;        // left edge of the text
    std::int32_t row = -1;     // top edge of the text; -1 until the drawing pass places it
    std::int32_t width = 0;    // measured text size in `font`
    std::int32_t height = 0;
    CommentPosition position = CommentPosition::Scroll;
    const CommentFont* font = nullptr;      // owned by the engine's font cache
    const CommentColour* colour = nullptr;  // one entry of the engine's colour table
    // Views of strings that the CommentList holding the comment keeps (see CommentList::Insert).
    std::string_view text;  // UTF-8, entities resolved; may be empty
    std::string_view userId;
    std::string_view mail;
};
