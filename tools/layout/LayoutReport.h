#pragma once
// The lines telvo-layout prints: the counters, then one line per visible comment.

#include <string>

#include "comments/Comment.h"
#include "comments/VideoInfo.h"

// "# comments=<loaded> commentCount=<n> viewCount=<n> mylistCount=<n>"
std::string CounterLine(std::size_t loaded, const VideoInfo& counters);

// "row<TAB>x<TAB>width<TAB>height<TAB>#rrggbb<TAB>position<TAB>points<TAB>text", the text with
// backslash, tab, CR and LF written as \\, \t, \r and \n so that each comment stays on a line.
std::string CommentLine(const Comment& comment);
