/*
 * Puts a file in place in one step: the bytes go to a temporary name first, and only a complete
 * write and close lead to the rename, so a failed write leaves an existing file at the path as it
 * was.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    // Same directory, because rename cannot cross file systems; the process id keeps simultaneous
    // runs apart.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Kept now because fclose may change errno.
    const int writeErrno = errno;
    // fclose flushes buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
