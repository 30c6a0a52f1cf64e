#pragma once
// Where a running process has got to in a file, read from /proc: how tests see that a player
// has opened, read on in, or let go of a file. Any thread.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// The read offsets of each of pid's open descriptors on path (followed after the file is
// deleted too), in descriptor order; empty when it has the file open nowhere.
std::vector<std::int64_t> OpenFilePositions(pid_t pid, const std::string& path);

// The same as "fd:offset " pairs, for comparing two looks and for messages.
std::string ReadPositions(pid_t pid, const std::string& path);
