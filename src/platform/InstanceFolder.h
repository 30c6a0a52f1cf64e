#pragma once
// Where the player's handoff socket and lock file live, and the checks that keep other users out
// of that folder. POSIX; any thread.

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <string>

#include "platform/InstanceFd.h"

// $XDG_RUNTIME_DIR when it is absolute and a private folder of `uid` (a real directory owned by
// `uid` with no group or other permission bits), else "/tmp/telvo-<uid>".
std::string InstanceFolderFor(const char* xdgRuntimeDir, uid_t uid);

// InstanceFolderFor this process's environment and effective uid.
std::string DefaultInstanceFolder();

enum class InstanceFolderState { Ready, Missing, Refused };

// Opens `folder` when it is a private folder of this process's effective uid: an absolute path
// to a real directory (its last component not a symbolic link), owned by the euid, with no group
// or other permission bits. With `create`, a missing last component is made with mode 0700 first.
// On Ready, *fd (when given) holds the open folder; otherwise *why (when given) says what is wrong.
InstanceFolderState OpenInstanceFolder(const std::string& folder, bool create, InstanceFd* fd,
                                       std::string* why);

// "<folder>/telvo.sock" and "<folder>/telvo.lock".
std::string InstanceSocketPath(const std::string& folder);
std::string InstanceLockPath(const std::string& folder);

// Fills *address for a socket at `path`; false when `path` with its NUL does not fit sun_path
// (108 bytes on Linux), which bind() and connect() would otherwise truncate or refuse.
bool MakeInstanceAddress(const std::string& path, sockaddr_un* address);
