/*
 * Keeps a most-recent-first list without duplicates; paths count as equal only when their strings
 * match exactly.
 */
#include "ui/RecentFiles.h"

#include <algorithm>

void AddRecentFile(std::vector<std::string>& list, const std::string& path) {
    if (path.empty()) return;
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > kRecentFileLimit) list.resize(kRecentFileLimit);
}
