#include "platform/IniGroups.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <vector>

namespace {

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// One character of UTF-8 at text[at], moving at past it; a byte that starts no valid sequence is
// taken alone as U+FFFD's stand-in (-1), so that it is kept as it is.
long NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return -1;
    }
    long code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) >> 6) != 2) {
            ++at;
            return -1;
        }
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

void AppendUtf8(long code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The library compares group and key names as wide strings without regard to case, each
// character lowered by towlower in the current locale: in the player's UTF-8 locale "[Ä]" and
// "[ä]" (and the Kelvin sign and "K") are one group, in the C locale only ASCII letters fold.
// The same rule here, so that every repeat the library would see is merged.
std::string Folded(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        const long code = NextCodePoint(name, at);
        if (code < 0) {
            folded += name[start];
        } else {
            AppendUtf8(static_cast<long>(std::towlower(static_cast<std::wint_t>(code))), folded);
        }
    }
    return folded;
}

// A group's path as the library keys it: backslash escapes undone, split at '/', empty parts
// and "." dropped, ".." going up one ("/P/", "[./P]" and "[x/../P]" all name the group P).
// Parts are trimmed too: that only merges more than the library would, never less.
std::string GroupPath(std::string_view raw) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            parts.back() += raw[++i];
        } else if (raw[i] == '/') {
            parts.emplace_back();
        } else {
            parts.back() += raw[i];
        }
    }
    std::vector<std::string> path;
    for (const std::string& part : parts) {
        const std::string name(Trim(part));
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!path.empty()) path.pop_back();
            continue;
        }
        path.push_back(name);
    }
    std::string joined;
    for (const std::string& name : path) joined += "/" + name;
    return Folded(joined);
}

// "[name]" (spaces allowed around it): the group's path as the library keys it; nothing for
// other lines. Like the library, the name ends at the first ']' not escaped by a backslash
// ("[P]x]" is the group P, with "x]" ignored after it), and a line with no such ']' is no
// header.
bool GroupName(std::string_view line, std::string* name) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return false;
    std::size_t close = 1;
    while (close < t.size() && t[close] != ']') close += t[close] == '\\' ? 2 : 1;
    if (close >= t.size()) return false;
    *name = GroupPath(t.substr(1, close - 1));
    return true;
}

// The key of a "key=value" line, as the library reads it: everything up to the first '=' not
// escaped by a backslash (spaces inside a key belong to it), trailing white space trimmed, then
// escapes undone (a backslash left last stands for nothing: "\\ =1" names no key); nothing for
// comments, blank lines and lines without '='.
bool KeyName(std::string_view line, std::string* key) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return false;
    if (t.find('=') == std::string_view::npos) return false;
    std::size_t end = 0;
    while (end < t.size() && t[end] != '=') end += t[end] == '\\' ? 2 : 1;
    const std::string_view raw = Trim(t.substr(0, std::min(end, t.size())));
    std::string name;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && ++i == raw.size()) break;
        name += raw[i];
    }
    *key = Folded(name);
    return true;
}

// The library takes a key written "!key=value" as one it must never change: every later save of
// that setting would be dropped with a warning. The mark goes, the key and value stay.
std::string WithoutUnchangeableMark(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() != '!' || t.find('=') == std::string_view::npos) {
        return std::string(line);
    }
    std::string plain(line);
    plain.erase(static_cast<std::size_t>(t.data() - line.data()), 1);
    return plain;
}

struct Group {
    std::string header;  // the first header line as written; empty for the root group
    std::vector<std::string> lines;
    std::map<std::string, std::size_t> keyLine;  // key -> index in lines
};

}  // namespace

std::string MergeRepeatedIniGroups(std::string_view text) {
    std::vector<Group> groups(1);
    std::map<std::string, std::size_t> groupIndex;
    std::size_t current = 0;

    while (!text.empty()) {
        // Lines end as the library reads them: at "\n" (a CR before it stays in the line) and at
        // a CR alone.
        std::size_t end = text.find('\n');
        const std::size_t cr = text.find('\r');
        if (cr < end && cr + 1 != end) end = cr;
        const std::string unmarked = WithoutUnchangeableMark(text.substr(0, end));
        const std::string_view line = unmarked;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        std::string name;
        if (GroupName(line, &name)) {
            const auto found = groupIndex.find(name);
            if (found != groupIndex.end()) {
                current = found->second;
            } else {
                current = groups.size();
                groupIndex.emplace(name, current);
                groups.push_back(Group{std::string(line), {}, {}});
            }
            continue;
        }
        Group& group = groups[current];
        std::string key;
        if (KeyName(line, &key)) {
            // "=value" names no key: the library stops on a check for it, and it holds nothing.
            if (key.empty()) continue;
            const auto seen = group.keyLine.find(key);
            if (seen != group.keyLine.end()) {
                group.lines[seen->second] = std::string(line);
                continue;
            }
            group.keyLine.emplace(key, group.lines.size());
        }
        group.lines.emplace_back(line);
    }

    std::string merged;
    for (const Group& group : groups) {
        if (!group.header.empty()) merged.append(group.header).push_back('\n');
        for (const std::string& line : group.lines) merged.append(line).push_back('\n');
    }
    return merged;
}
