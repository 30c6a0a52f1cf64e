#pragma once
// The demo media made by tools/make-demo.sh into <build>/media, for tests that play real video.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "TelvoPaths.h"

// Full path of a demo file; empty, with a test failure saying how to make it, when missing.
inline std::string DemoMediaFile(const std::string& name) {
    const std::string path = std::string(TELVO_BINARY_DIR) + "/media/" + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        ADD_FAILURE() << "missing demo media " << path << ": run bash tools/make-demo.sh "
                      << TELVO_BINARY_DIR << "/media " << TELVO_BINARY_DIR;
        return std::string();
    }
    return path;
}
