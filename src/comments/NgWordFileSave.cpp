/*
 * Turns a change to the NG lists into new file bytes and puts them on disk. RewriteNgWordFile
 * reads the old bytes, stores them as the backup and hands them to RewriteNgWordFileLines, which
 * settles the encoding, copies the mark, cuts the rest into lines, leaves out those whose entry is
 * removed and appends the added ones. Kept lines are copied as raw bytes and not re-encoded; they
 * are decoded only to recognise their entries. The append functions take the same path with an
 * empty removal list.
 */
#include "comments/NgWordFileSave.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ReplaceFile.h"

namespace {

bool IsLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

// The bytes of one line of a file, and what it reads as.
struct FileLine {
    // A view into the text given to LinesOf, so that buffer must outlive the line.
    std::string_view bytes;       // with its line break
    std::vector<char16_t> units;  // without it
    std::u16string lineBreak;     // empty on a last line without one
};

// The file after its mark, cut into lines where the reader cuts it: the units of a line break
// are the same bytes in either encoding (a UTF-8 sequence never holds CR or LF bytes).
std::vector<FileLine> LinesOf(std::string_view text, bool utf16) {
    const std::size_t width = utf16 ? 2 : 1;
    // A UTF-16 file's odd last byte is no unit.
    text = text.substr(0, text.size() - text.size() % width);
    // Good only for finding line breaks: in UTF-8 it gives a single byte, not a character. In
    // UTF-16 it reads two bytes, which stays in range because the odd byte was cut off above and
    // at moves in steps of width.
    const auto unitAt = [&](std::size_t at) -> char16_t {
        return utf16 ? static_cast<char16_t>(static_cast<unsigned char>(text[at]) |
                                             static_cast<unsigned char>(text[at + 1]) << 8)
                     : static_cast<char16_t>(static_cast<unsigned char>(text[at]));
    };
    std::vector<FileLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !IsLineBreak(unitAt(end))) end += width;
        std::size_t next = end;
        std::u16string lineBreak;
        if (next < text.size()) {
            lineBreak += unitAt(next);
            next += width;
            // CR followed by LF counts as one break, so "a\r\n\r\nb" gives three lines: "a", an
            // empty one and "b". Taken as two breaks, the file's line break would be mistaken for
            // a bare CR.
            if (lineBreak == u"\r" && next < text.size() && unitAt(next) == u'\n') {
                lineBreak += u'\n';
                next += width;
            }
        }
        lines.push_back({text.substr(start, next - start),
                         DecodeNgWordFileBytes(text.substr(start, end - start), utf16), lineBreak});
        start = next;
    }
    return lines;
}

bool IsRemoved(const FileLine& line, const std::vector<NgEntry>& removed) {
    // The loader's own parser decides what the line holds, so removing the word abc also takes out
    // "1,abc,note", and every repeat of the entry goes with it.
    const std::optional<NgEntry> entry =
        NgEntryOfLine(line.units.data(), line.units.data() + line.units.size());
    return entry && std::find(removed.begin(), removed.end(), *entry) != removed.end();
}

// A line the viewer typed, in the file's encoding; bytes that are not UTF-8 become U+FFFD.
std::string Encoded(std::string_view utf8, bool utf16) {
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    std::string out;
    if (!utf16) {
        out = valid;
    } else {
        glong count = 0;
        gunichar2* units = g_utf8_to_utf16(valid, -1, nullptr, &count, nullptr);
        for (glong i = 0; units && i < count; ++i) {
            // Low byte first: U+3042 is written as 42 30.
            out += static_cast<char>(units[i] & 0xFF);
            out += static_cast<char>(units[i] >> 8);
        }
        g_free(units);
    }
    g_free(valid);
    return out;
}

// Only for line breaks: CR and LF have a zero high byte, so in UTF-16 "\r\n" becomes 0D 00 0A 00.
std::string Encoded(const std::u16string& lineBreak, bool utf16) {
    std::string out;
    for (char16_t unit : lineBreak) {
        out += static_cast<char>(unit);
        if (utf16) out += '\0';
    }
    return out;
}

bool ReadBytes(const std::string& path, std::string* bytes, bool* exists) {
    std::error_code ec;
    *exists = std::filesystem::exists(path, ec);
    // A missing file counts as success with bytes left empty, so that the caller goes on to create
    // it; an error while looking for it is a failure.
    if (!*exists) return !ec;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    // Streaming an empty file sets the fail bit on contents, not on in, so an empty file still
    // reads as success.
    if (in.bad()) return false;
    *bytes = contents.str();
    return true;
}

}  // namespace

std::string NgUserLine(std::string_view userId) {
    return "0," + std::string(userId);
}

std::string NgWordLine(std::string_view word) {
    return "1," + std::string(word);
}

std::string NgPatternLine(std::string_view pattern) {
    return "re," + std::string(pattern);
}

std::string NgEntryLine(const NgEntry& entry) {
    switch (entry.kind) {
        case NgEntryKind::User:
            return NgUserLine(entry.value);
        case NgEntryKind::Word:
            return NgWordLine(entry.value);
        case NgEntryKind::Pattern:
            return NgPatternLine(entry.value);
    }
    return std::string();
}

std::string RewriteNgWordFileLines(std::string_view bytes, const std::vector<NgEntry>& removed,
                                   const std::vector<std::string>& added) {
    // The reader's own rule decides the encoding, so what is written reads as the rest does.
    const bool utf16 = bytes.empty() || IsUtf16NgWordFileText(bytes);
    const std::size_t mark = NgWordFileTextMarkSize(bytes);
    std::string out(bytes.empty() ? std::string_view("\xFF\xFE") : bytes.substr(0, mark));
    const std::vector<FileLine> lines = LinesOf(bytes.substr(mark), utf16);

    std::u16string lineBreak = u"\r\n";
    // Searched in all lines, those about to be removed included, so the file's line break is kept
    // even when the only line that shows it goes.
    const auto firstBreak = std::find_if(
        lines.begin(), lines.end(), [](const FileLine& line) { return !line.lineBreak.empty(); });
    if (firstBreak != lines.end()) lineBreak = firstBreak->lineBreak;

    // Starts true so that added lines get no blank line before them when no line is kept. With
    // "1,a\r\n1,b" and "1,c" added, the last kept line has no break and gets one first; if "1,b"
    // is removed as well, "1,a\r\n" is the last kept line and nothing is put in between.
    bool lastKeptEnded = true;
    for (const FileLine& line : lines) {
        if (IsRemoved(line, removed)) continue;
        out += line.bytes;
        lastKeptEnded = !line.lineBreak.empty();
    }
    if (!lastKeptEnded && !added.empty()) out += Encoded(lineBreak, utf16);
    for (const std::string& line : added) {
        out += Encoded(line, utf16);
        out += Encoded(lineBreak, utf16);
    }
    return out;
}

std::string AppendNgWordFileLines(std::string_view bytes, const std::vector<std::string>& lines) {
    return RewriteNgWordFileLines(bytes, {}, lines);
}

bool RewriteNgWordFile(const std::string& path, const std::vector<NgEntry>& removed,
                       const std::vector<std::string>& added) {
    std::string old;
    bool exists = false;
    if (!ReadBytes(path, &old, &exists)) return false;
    // The backup comes first: if it cannot be written, the file itself has not been touched yet.
    if (exists && !ReplaceFileContents(path + ".bak", old)) return false;
    return ReplaceFileContents(path, RewriteNgWordFileLines(old, removed, added));
}

bool AppendToNgWordFile(const std::string& path, const std::vector<std::string>& lines) {
    return RewriteNgWordFile(path, {}, lines);
}
