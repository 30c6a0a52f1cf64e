#pragma once
// The "Open recent" list: the files opened lately, newest first, at most ten, each once.
// Plain values, any thread.

#include <string>
#include <vector>

inline constexpr std::size_t kRecentFileLimit = 10;

// Puts path first in list, taking out an earlier entry of the same path and the oldest entries
// beyond the limit. An empty path changes nothing.
void AddRecentFile(std::vector<std::string>& list, const std::string& path);
