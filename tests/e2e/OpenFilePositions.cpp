/*
 * Finds a process's descriptors on a file through the links in /proc/<pid>/fd and reads each
 * offset from the matching fdinfo entry; the two public functions differ only in what their
 * callbacks gather.
 */
#include "OpenFilePositions.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Calls found(fd, offset) for each descriptor of pid open on path.
template <typename Found>
void ForEachOpening(pid_t pid, const std::string& path, Found found) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    // Given an error code, the iterator starts out empty for a process that has gone, instead of
    // throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(proc + "/fd", error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(entry.path(), linkError).string();
        // A descriptor closed since the listing is skipped. The kernel reports resolved names, so
        // path must be absolute and free of symbolic links to match.
        if (linkError || (target != path && target != path + " (deleted)")) continue;
        const std::string fd = entry.path().filename().string();
        std::ifstream info(proc + "/fdinfo/" + fd);
        std::string line;
        while (std::getline(info, line)) {
            if (line.compare(0, 4, "pos:") == 0) found(fd, std::stoll(line.substr(4)));
        }
    }
}

}  // namespace

std::vector<std::int64_t> OpenFilePositions(pid_t pid, const std::string& path) {
    std::vector<std::int64_t> positions;
    ForEachOpening(pid, path,
                   [&](const std::string&, std::int64_t offset) { positions.push_back(offset); });
    return positions;
}

std::string ReadPositions(pid_t pid, const std::string& path) {
    std::string positions;
    ForEachOpening(pid, path, [&](const std::string& fd, std::int64_t offset) {
        positions += fd + ":" + std::to_string(offset) + " ";
    });
    return positions;
}
