#pragma once
// Strict command-line number parsing and file checks shared by the command-line tools.

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

// A whole decimal number in [low, high] with nothing after it; false leaves out untouched.
inline bool ParseInteger(const char* text, std::int64_t low, std::int64_t high, std::int64_t& out) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

// A finite decimal number in [low, high] with nothing after it; false leaves out untouched.
inline bool ParseNumber(const char* text, double low, double high, double& out) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value < low ||
        value > high) {
        return false;
    }
    out = value;
    return true;
}

inline bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
