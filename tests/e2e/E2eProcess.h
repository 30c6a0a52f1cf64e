#pragma once
// A program started by a test as a user would start it: its own arguments, environment and
// working folder, its output kept in files. The process is killed when the object goes, so no
// test leaves a player running. One thread.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "E2eWait.h"

struct ProgramCommand {
    std::vector<std::string> argv;  // argv[0]: the program's path
    // Added to (or replacing in) the test's environment; an empty value removes the variable.
    std::map<std::string, std::string> environment;
    std::string workingFolder;  // empty: the test's own
};

class E2eProcess {
  public:
    E2eProcess() = default;
    ~E2eProcess();
    E2eProcess(const E2eProcess&) = delete;
    E2eProcess& operator=(const E2eProcess&) = delete;

    // Starts the program; false (with the reason in Problem()) when it cannot be started.
    bool Start(const ProgramCommand& command);

    // Waits at most `limit` for the program to end. True when it has ended; *status then holds
    // its exit status, or 128 + the signal that ended it.
    bool WaitForExit(std::chrono::milliseconds limit, int* status);
    bool IsRunning();
    // Ends the program at once (SIGKILL) and collects it.
    void Kill();

    pid_t Pid() const { return m_pid; }
    std::string Output() const;       // what it wrote to stdout so far
    std::string ErrorOutput() const;  // and to stderr
    const std::string& Problem() const { return m_problem; }

  private:
    pid_t m_pid = -1;
    bool m_collected = false;
    int m_status = 0;
    std::string m_outputFile;
    std::string m_errorFile;
    std::string m_problem;
};

// Runs a command to its end within `limit` (killed and reported otherwise). status is its exit
// status, -1 when it did not end in time or could not start.
struct ProgramRun {
    int status = -1;
    std::string output;
    std::string errorOutput;
};
ProgramRun RunProgram(const ProgramCommand& command, std::chrono::milliseconds limit);
