#pragma once
// Integer attributes of a comment file, read the way the C library's base-10 string-to-long
// conversion reads them where a long has 32 bits. Pure function.

#include <cstdint>
#include <string_view>

// Leading white space (space, tab, LF, VT, FF, CR) and one sign are accepted; decimal digits are
// read up to the first other character, which ends the number without an error; no digits gives
// 0. A value beyond the 32-bit range gives the nearest end of it, as the conversion's overflow
// rule does. Only ASCII digits and white space count.
std::int32_t ParseCommentFileInteger(std::string_view text);
