#pragma once
// The player's NG word file: UTF-16LE with a byte-order mark, CRLF line ends, each line
// "0,<user id>" or "1,<word>".

#include <string>
#include <vector>

struct NgEntries {
    std::vector<std::string> userIds;  // UTF-8
    std::vector<std::string> words;    // UTF-8, no commas (a comma would end the word)
};

// UTF-8 to UTF-16LE bytes; invalid input bytes become U+FFFD.
std::string Utf8ToUtf16Le(const std::string& utf8);

// The whole file's bytes: user id lines first, then word lines.
std::string EncodeNgWordFile(const NgEntries& entries);
