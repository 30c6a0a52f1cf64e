#pragma once
// The one-player-per-user lock: an flock on "telvo.lock" in the instance folder, held for the
// player's lifetime. The kernel drops it when the holder dies, so a crashed player never blocks
// the next start, and two starts at the same moment cannot both take it. The lock file itself
// stays in place (unlinking it would let two players lock two different files).
// POSIX; one thread at a time per object.

#include <string>

#include "platform/InstanceFd.h"

class InstanceLock {
  public:
    enum class Outcome { Taken, HeldByAnotherPlayer, Failed };

    // Creates the folder when missing (mode 0700), refuses it unless OpenInstanceFolder accepts
    // it, and tries the lock once without waiting. On Taken, *lock holds it; on Failed, *why
    // (when given) says why. The lock conflicts with every other open of the lock file, in this
    // process too.
    static Outcome Take(const std::string& folder, InstanceLock* lock, std::string* why = nullptr);

    bool IsHeld() const { return m_fd.IsOpen(); }
    const std::string& Folder() const { return m_folder; }
    void Release() { m_fd.Reset(); }

  private:
    InstanceFd m_fd;
    std::string m_folder;
};
