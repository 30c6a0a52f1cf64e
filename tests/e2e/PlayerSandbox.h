#pragma once
// One test's private world for the player. The player keeps its settings beside its executable
// when that folder is writable, so the test runs its own copy of the binary in a folder of its
// own (with the default skin beside it) and the build folder's settings are never touched.
// HOME and XDG_CONFIG_HOME point into the sandbox, and XDG_RUNTIME_DIR at a private 0700
// folder, so each test has its own player lock and handoff socket. Everything is removed at
// the end. One thread.

#include <string>
#include <vector>

#include "E2eProcess.h"

class PlayerSandbox {
  public:
    // display: the X display the player shows its window on (empty: none).
    explicit PlayerSandbox(const std::string& display);
    ~PlayerSandbox();
    PlayerSandbox(const PlayerSandbox&) = delete;
    PlayerSandbox& operator=(const PlayerSandbox&) = delete;

    // Empty when the sandbox is ready, else what went wrong.
    const std::string& Problem() const { return m_problem; }

    const std::string& ProgramFolder() const { return m_programFolder; }
    std::string SettingsFile() const { return m_programFolder + "/telvo.ini"; }
    // A folder for the test's own files (videos under other names, broken files).
    const std::string& FilesFolder() const { return m_filesFolder; }
    // The private 0700 folder given as XDG_RUNTIME_DIR.
    const std::string& RuntimeFolder() const { return m_runtimeFolder; }
    // Where the sandbox's player listens for later starts.
    std::string HandoffSocket() const { return m_runtimeFolder + "/telvo.sock"; }

    // The command that starts the sandbox's player with these arguments, from workingFolder
    // (empty: the files folder).
    ProgramCommand Player(const std::vector<std::string>& arguments,
                          const std::string& workingFolder = {}) const;

  private:
    std::string m_root;
    std::string m_runtimeFolder;
    std::string m_programFolder;
    std::string m_filesFolder;
    std::string m_display;
    std::string m_problem;
};

// A demo file made by tools/make-demo.sh into <build>/media; empty, with a test failure saying
// how to make it, when it is missing.
std::string DemoMedia(const std::string& name);
