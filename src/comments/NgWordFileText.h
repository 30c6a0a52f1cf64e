#pragma once
// The NG word file's bytes as UTF-16 code units, whichever way the file was saved, and what one
// of its lines means.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file that starts with a UTF-16 byte-order mark, or holds a NUL byte (what every UTF-16 file
// with an ASCII character has), is UTF-16LE: the mark is skipped and a last odd byte dropped.
// Any other file is UTF-8, with or without its byte-order mark, as Linux editors save it; a byte
// that is not part of a well-formed UTF-8 sequence becomes U+FFFD.
std::vector<char16_t> DecodeNgWordFileText(std::string_view bytes);

// Whether DecodeNgWordFileText reads bytes as UTF-16LE.
bool IsUtf16NgWordFileText(std::string_view bytes);
// How many bytes at the start of bytes DecodeNgWordFileText skips as a byte-order mark (0, 2
// or 3).
std::size_t NgWordFileTextMarkSize(std::string_view bytes);
// Bytes after the mark, decoded as DecodeNgWordFileText decodes the whole file: UTF-16LE when
// utf16, else UTF-8. A piece of a file between two line breaks decodes as it does in the file.
std::vector<char16_t> DecodeNgWordFileBytes(std::string_view bytes, bool utf16);

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
std::string NgUnitsToUtf8(const char16_t* first, const char16_t* last);

// One entry of the NG lists, as a line of the file gives it.
enum class NgEntryKind { User, Word, Pattern };
struct NgEntry {
    NgEntryKind kind = NgEntryKind::Word;
    std::string value;  // UTF-8
    bool operator==(const NgEntry& other) const {
        return kind == other.kind && value == other.value;
    }
};

// The entry a line (without its line break) holds: "re,<pattern>" (the whole rest, commas
// included), "0,<user id>" or "1,<word>" (the second field, up to the next comma; fields after
// it are ignored; the first field must be exactly "0" or "1" and the second must not be
// missing). Nothing for any other line, which readers pass over.
std::optional<NgEntry> NgEntryOfLine(const char16_t* line, const char16_t* lineEnd);
