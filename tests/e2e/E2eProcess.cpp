/*
 * Runs a child program with its stdout and stderr sent to temporary files, so it cannot block on a
 * full pipe and its output can be read while it runs. Start forks and execs; after that either
 * WaitForExit, which polls, or Kill, which blocks, collects the child. A child can be collected
 * only once, so whichever does it sets m_collected and keeps the result in m_status for later
 * calls. RunProgram puts these steps together for a command that should end by itself.
 */
#include "E2eProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test's environment with the command's changes, as "NAME=value" strings.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Changed names are left out here and added below, so none appears twice; one with an
        // empty value is left out and not added, which unsets it.
        if (changes.count(name) == 0) result.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers lead into texts, which must outlive them and stay unchanged; execve needs the
// closing null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string MakeOutputFile(const char* what) {
    std::string pattern = std::string("/tmp/telvo-e2e-") + what + "-XXXXXX";
    // mkstemp creates the file and writes its final name over the X's in pattern. The descriptor
    // is closed because Start opens the file again with O_CLOEXEC.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    return pattern;
}

}  // namespace

E2eProcess::~E2eProcess() {
    Kill();
    if (!m_outputFile.empty()) unlink(m_outputFile.c_str());
    if (!m_errorFile.empty()) unlink(m_errorFile.c_str());
}

bool E2eProcess::Start(const ProgramCommand& command) {
    if (command.argv.empty()) {
        m_problem = "no program given";
        return false;
    }
    m_outputFile = MakeOutputFile("out");
    m_errorFile = MakeOutputFile("err");
    // Everything the child needs is made before fork: after it only system calls are safe.
    std::vector<std::string> argvTexts = command.argv;
    std::vector<std::string> envTexts = ChildEnvironment(command.environment);
    std::vector<char*> argv = Pointers(argvTexts);
    std::vector<char*> envp = Pointers(envTexts);
    // These descriptors close at exec, while the copies dup2 makes do not inherit the flag and
    // stay open as the child's standard streams.
    const int output = open(m_outputFile.c_str(), O_WRONLY | O_CLOEXEC);
    const int errors = open(m_errorFile.c_str(), O_WRONLY | O_CLOEXEC);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (output < 0 || errors < 0 || input < 0) {
        m_problem = std::string("cannot open the output files: ") + std::strerror(errno);
        for (int fd : {output, errors, input}) {
            if (fd >= 0) close(fd);
        }
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so that a kill reaches whatever it starts too.
        setpgid(0, 0);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        // Failures from here on reach the test only as exit status 126 or 127, since Start has
        // already returned true in the parent. The chdir comes first, so a relative argv[0] is
        // looked up from the working folder.
        if (!command.workingFolder.empty() && chdir(command.workingFolder.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(output);
    close(errors);
    close(input);
    if (pid < 0) {
        m_problem = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    m_pid = pid;
    m_collected = false;
    return true;
}

bool E2eProcess::WaitForExit(std::chrono::milliseconds limit, int* status) {
    if (m_pid <= 0) return false;
    const bool ended = WaitUntil(
        [this] {
            // A second waitpid on a collected child would fail, so later calls answer from
            // m_status.
            if (m_collected) return true;
            int raw = 0;
            const pid_t done = waitpid(m_pid, &raw, WNOHANG);
            if (done != m_pid) return false;
            m_collected = true;
            // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
            m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        },
        limit);
    if (ended && status) *status = m_status;
    return ended;
}

bool E2eProcess::IsRunning() {
    // A zero limit checks without sleeping, and collects the child if it has ended.
    return m_pid > 0 && !WaitForExit(std::chrono::milliseconds(0), nullptr);
}

void E2eProcess::Kill() {
    // After collection the system may give the pid to another process, so it must not be
    // signalled.
    if (m_pid <= 0 || m_collected) return;
    // The negative pid means the whole process group. That group exists only once the child has
    // run setpgid, so the second kill covers a child caught before it.
    kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL);
    int raw = 0;
    while (waitpid(m_pid, &raw, 0) < 0 && errno == EINTR) {
    }
    m_collected = true;
    m_status = 128 + SIGKILL;
}

std::string E2eProcess::Output() const {
    return m_outputFile.empty() ? std::string() : ReadWhole(m_outputFile);
}

std::string E2eProcess::ErrorOutput() const {
    return m_errorFile.empty() ? std::string() : ReadWhole(m_errorFile);
}

ProgramRun RunProgram(const ProgramCommand& command, std::chrono::milliseconds limit) {
    ProgramRun run;
    E2eProcess process;
    if (!process.Start(command)) {
        run.errorOutput = process.Problem();
        return run;
    }
    int status = -1;
    // Output is read after the kill, so a run that took too long still returns what it wrote.
    if (!process.WaitForExit(limit, &status)) {
        process.Kill();
        status = -1;
    }
    run.status = status;
    run.output = process.Output();
    run.errorOutput = process.ErrorOutput();
    return run;
}
