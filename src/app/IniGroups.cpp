#include "app/IniGroups.h"

#include <map>
#include <vector>

namespace {

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// "[name]" (spaces allowed around it): the name as the library keys it; nothing for other lines.
bool GroupName(std::string_view line, std::string* name) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return false;
    const std::size_t close = t.rfind(']');
    if (close == std::string_view::npos || close == 0) return false;
    *name = std::string(Trim(t.substr(1, close - 1)));
    return true;
}

// The key of a "key=value" line, as the library reads it: up to '=' or a space; nothing for
// comments, blank lines and lines without '='.
bool KeyName(std::string_view line, std::string* key) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return false;
    if (t.find('=') == std::string_view::npos) return false;
    std::size_t end = 0;
    while (end < t.size() && t[end] != '=' && t[end] != ' ' && t[end] != '\t') {
        if (t[end] == '\\' && end + 1 < t.size()) ++end;  // an escaped character belongs to it
        ++end;
    }
    *key = std::string(t.substr(0, end));
    return true;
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
        const std::string_view line = text.substr(0, end);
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
