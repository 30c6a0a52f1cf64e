/*
 * Builds a throwaway folder tree around the player's binary and makes the commands that start it
 * there. The constructor does not throw for a failed step it checks but leaves the reason in
 * m_problem, which a test must look at before using Player(). The destructor removes both folder
 * trees, so players started from them should have ended by then.
 */
#include "PlayerSandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "TelvoPaths.h"

namespace fs = std::filesystem;

namespace {

std::string MakeTempFolder(const std::string& pattern) {
    // mkdtemp fills in the X's in place and creates the folder with mode 0700.
    std::string path = pattern;
    return mkdtemp(path.data()) ? path : std::string();
}

}  // namespace

PlayerSandbox::PlayerSandbox(const std::string& display) : m_display(display) {
    const std::string build = TELVO_BINARY_DIR;
    const std::string player = build + "/telvo";
    if (access(player.c_str(), X_OK) != 0) {
        m_problem = player + " is missing: build the telvo target";
        return;
    }
    // Beside the build, so the binary can be a hard link rather than a copy.
    std::error_code ec;
    fs::create_directories(build + "/e2e-sandboxes", ec);
    m_root = MakeTempFolder(build + "/e2e-sandboxes/XXXXXX");
    // Short and private: the socket's path must fit 108 bytes.
    m_runtimeFolder = MakeTempFolder("/tmp/telvo-e2e-run-XXXXXX");
    // If only one of the two was made, the destructor still removes it.
    if (m_root.empty() || m_runtimeFolder.empty()) {
        m_problem = "cannot make the sandbox folders";
        return;
    }
    m_programFolder = m_root + "/program";
    m_filesFolder = m_root + "/files";
    for (const std::string& folder :
         {m_programFolder, m_filesFolder, m_root + "/home", m_root + "/config"}) {
        fs::create_directories(folder, ec);
    }
    const std::string copy = m_programFolder + "/telvo";
    // A hard link fails across file systems, hence the copy. Only the copy gets a chmod: a link
    // shares its mode with the build's binary. The access check below judges whichever was made.
    if (link(player.c_str(), copy.c_str()) != 0) {
        fs::copy_file(player, copy, ec);
        chmod(copy.c_str(), 0755);
    }
    fs::create_directory_symlink(build + "/skin", m_programFolder + "/skin", ec);
    if (access(copy.c_str(), X_OK) != 0) m_problem = "cannot place the player in " + m_root;
}

PlayerSandbox::~PlayerSandbox() {
    std::error_code ec;
    // remove_all deletes symbolic links without following them, so the build's skin folder
    // survives.
    if (!m_root.empty()) fs::remove_all(m_root, ec);
    if (!m_runtimeFolder.empty()) fs::remove_all(m_runtimeFolder, ec);
}

ProgramCommand PlayerSandbox::Player(const std::vector<std::string>& arguments,
                                     const std::string& workingFolder) const {
    ProgramCommand command;
    command.argv.push_back(m_programFolder + "/telvo");
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    // Callers may change entries in the returned command before starting it; an empty DISPLAY
    // unsets the variable for the player.
    command.environment = {
        {"DISPLAY", m_display},
        {"HOME", m_root + "/home"},
        {"XDG_CONFIG_HOME", m_root + "/config"},
        {"XDG_RUNTIME_DIR", m_runtimeFolder},
        // No sound card in CI; a fake sink still keeps time.
        {"TELVO_AUDIO_SINK", "fakesink"},
        // No accessibility bus in the sandbox; GTK would wait for it and complain.
        {"NO_AT_BRIDGE", "1"},
    };
    command.workingFolder = workingFolder.empty() ? m_filesFolder : workingFolder;
    return command;
}

std::string DemoMedia(const std::string& name) {
    const std::string path = std::string(TELVO_BINARY_DIR) + "/media/" + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // ADD_FAILURE does not end the test, so callers that need the file must check for the
        // empty result.
        ADD_FAILURE() << "missing demo media " << path << ": run bash tools/make-demo.sh "
                      << TELVO_BINARY_DIR << "/media " << TELVO_BINARY_DIR;
        return {};
    }
    return path;
}
