#pragma once
// Runs a check as a user who cannot write into a folder. Root ignores permission bits, so when
// the tests run as root the check runs in a child process that gives up root first.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <string>

constexpr uid_t kNobody = 65534;

// Makes folder read-only for the current user, or for nobody when running as root.
inline void MakeFolderReadOnly(const std::string& folder) {
    chmod(folder.c_str(), 0555);
}

// In a death-test child: drops root so that permission bits apply. Returns false if that fails.
inline bool BecomeUnprivileged() {
    if (geteuid() != 0) return true;
    return setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// In a death-test child: any file grown beyond maxBytes fails with EFBIG instead of raising
// SIGXFSZ, which is how a full disk looks to the writer.
inline void LimitFileSize(rlim_t maxBytes) {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit { maxBytes, maxBytes };
    setrlimit(RLIMIT_FSIZE, &limit);
}
