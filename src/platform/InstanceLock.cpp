/*
 * Takes the player lock by opening the checked folder, opening or creating the lock file inside
 * it, and calling flock on that descriptor. The lock lives as long as the descriptor moved into
 * *lock stays open, and *lock is left untouched unless the lock was taken.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/InstanceFolder.h"

InstanceLock::Outcome InstanceLock::Take(const std::string& folder, InstanceLock* lock,
                                         std::string* why) {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return Outcome::Failed;
    };
    InstanceFd folderFd;
    std::string folderProblem;
    if (OpenInstanceFolder(folder, true, &folderFd, &folderProblem) != InstanceFolderState::Ready) {
        return fail(folderProblem);
    }
    // Opened relative to the checked folder, and never through a symbolic link.
    InstanceFd fd(
        openat(folderFd.Get(), "telvo.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.IsOpen()) return fail(InstanceLockPath(folder) + ": " + std::strerror(errno));
    struct stat st {};
    // The file may have existed before, so O_CREAT and its mode prove nothing; fstat looks at the
    // very file about to be locked.
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        return fail(InstanceLockPath(folder) + ": not a regular file of ours");
    }
    while (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return Outcome::HeldByAnotherPlayer;
        return fail(InstanceLockPath(folder) + ": " + std::strerror(errno));
    }
    // Closes a descriptor *lock held before.
    lock->m_fd = std::move(fd);
    lock->m_folder = folder;
    return Outcome::Taken;
}
