#pragma once
// Counters read with the comments and shown on the status line; all 0 before a read.

#include <cstdint>

struct VideoInfo {
    std::int32_t commentCount = 0;  // max(thread last_res, chat elements read incl. NG-dropped)
    std::int32_t viewCount = 0;     // view_counter video
    std::int32_t mylistCount = 0;   // view_counter mylist
};
