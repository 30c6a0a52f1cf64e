/*
 * Runs the tool through the shell inside a throwaway folder and hands back its exit code and error
 * text. The folder lives as long as its ScratchFolder, so output files must be read before that
 * object goes. A missing tool is reported as a test failure, and the result then keeps its exit
 * code of -1.
 */
#include "GenCommentsRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "CommentXmlScan.h"
#include "TelvoPaths.h"

ScratchFolder::ScratchFolder() {
    // mkdtemp overwrites the six X characters in place, so the buffer must be writable.
    std::string pattern = ::testing::TempDir() + "telvo-gen-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    const std::string command = "rm -rf '" + m_path + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << m_path;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

ToolResult RunGenComments(const std::string& arguments, const ScratchFolder& scratch) {
    const std::string tool = std::string(TELVO_BINARY_DIR) + "/telvo-gen-comments";
    if (!FileExists(tool)) {
        ADD_FAILURE() << tool << " is missing: build the telvo-gen-comments target";
        return {};
    }
    const std::string errors = scratch.Path(".stderr");
    const std::string command =
        "cd '" + scratch.Path() + "' && '" + tool + "' " + arguments + " 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    ToolResult result;
    // A shell ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.stderrText = ReadWholeFile(errors);
    std::remove(errors.c_str());
    return result;
}
