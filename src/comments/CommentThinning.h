#pragma once
// The density rules a load may apply before layout: identical texts repeated within a second
// shown once and marked ×N, and at most so many scrolling comments starting in each second of
// the video. The same file and rule always give the same result. Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comments/CommentList.h"

struct CommentThinningRule {
    int maxScrollPerSecond = 0;  // scrolling comments starting in one second of video; 0: all
    // Which of a second's excess are dropped: the oldest posted (earliest in the file), or a
    // pseudo-random choice with a fixed seed drawn from each comment's start and text.
    bool dropAtRandom = false;
    // A comment whose text and position equal those of one that started less than a second
    // before it (the first of the run) is merged into that one.
    bool mergeRepeats = false;

    bool Thins() const { return maxScrollPerSecond > 0 || mergeRepeats; }
};

// Repeats are merged first; a merged comment counts as one against the limit. entries are in
// file order (the order they were posted). Returns, for each entry, 0 when it is not shown,
// else how many comments it stands for (1, or N ≥ 2 when N identical ones were merged into it).
std::vector<std::uint32_t> ThinComments(const std::vector<CommentListEntry>& entries,
                                        const CommentThinningRule& rule);

// The text a merged comment shows: text, a space, "×" and the count ("www ×4").
std::string RepeatMarkedText(std::string_view text, std::uint32_t count);
