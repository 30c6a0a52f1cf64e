/*
 * Formats the counters and single comments as lines without a line end, which the caller has to
 * add. Fields of a comment line are separated by tabs, so the free text comes last and is escaped,
 * while the other fields are numbers, a colour code or fixed words.
 */
#include "LayoutReport.h"

#include <cstdio>

#include "comments/CommentColour.h"
#include "platform/Fonts.h"

namespace {

const char* PositionName(CommentPosition position) {
    switch (position) {
        case CommentPosition::Top:
            return "top";
        case CommentPosition::Scroll:
            return "scroll";
        case CommentPosition::Bottom:
            return "bottom";
    }
    return "other";
}

std::string EscapedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // The backslash is doubled too, so a typed backslash followed by n stays distinct from
            // a real line feed.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string CounterLine(std::size_t loaded, const VideoInfo& counters) {
    return "# comments=" + std::to_string(loaded) +
           " commentCount=" + std::to_string(counters.commentCount) +
           " viewCount=" + std::to_string(counters.viewCount) +
           " mylistCount=" + std::to_string(counters.mylistCount);
}

std::string CommentLine(const Comment& comment) {
    // A comment without a colour of its own is reported with the first table entry.
    const CommentColour colour = comment.colour ? *comment.colour : kCommentColourTable[0];
    // Seven characters for "#rrggbb" and the closing zero.
    char colourText[8];
    std::snprintf(colourText, sizeof colourText, "#%02x%02x%02x", colour.red, colour.green,
                  colour.blue);
    // 0 points stands for a comment that has no font.
    const int points = comment.font ? comment.font->PointSize() : 0;
    return std::to_string(comment.row) + '\t' + std::to_string(comment.x) + '\t' +
           std::to_string(comment.width) + '\t' + std::to_string(comment.height) + '\t' +
           colourText + '\t' + PositionName(comment.position) + '\t' + std::to_string(points) +
           '\t' + EscapedText(std::string(comment.text));
}
