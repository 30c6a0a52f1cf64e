#include "platform/IniGroups.h"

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

// The library compares group and key names without regard to case; ASCII letters are folded
// here (in the player's UTF-8 locale it folds other letters too: such a repeat still only
// reaches stderr).
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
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

// The key of a "key=value" line, as the library reads it: up to '=' or a space; nothing for
// comments, blank lines and lines without '='.
bool KeyName(std::string_view line, std::string* key) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return false;
    if (t.find('=') == std::string_view::npos) return false;
    std::string name;
    for (std::size_t i = 0; i < t.size() && t[i] != '=' && t[i] != ' ' && t[i] != '\t'; ++i) {
        // An escaped character belongs to the name, without its backslash.
        if (t[i] == '\\' && i + 1 < t.size()) ++i;
        name += t[i];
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
