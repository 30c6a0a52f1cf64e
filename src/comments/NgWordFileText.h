#pragma once
// The NG word file's bytes as UTF-16 code units, whichever way the file was saved.

#include <string_view>
#include <vector>

// A file that starts with a UTF-16 byte-order mark, or holds a NUL byte (what every UTF-16 file
// with an ASCII character has), is UTF-16LE: the mark is skipped and a last odd byte dropped.
// Any other file is UTF-8, with or without its byte-order mark, as Linux editors save it; a byte
// that is not part of a well-formed UTF-8 sequence becomes U+FFFD.
std::vector<char16_t> DecodeNgWordFileText(std::string_view bytes);

// Whether DecodeNgWordFileText reads bytes as UTF-16LE.
bool IsUtf16NgWordFileText(std::string_view bytes);
