/*
 * Chooses the folder for the socket and lock file and opens it only when it passes the checks.
 * OpenPrivateFolder applies the rules for both uses: InstanceFolderFor tries the XDG folder with
 * it, and OpenInstanceFolder opens the final choice with it. The socket and lock paths are built
 * as text and check nothing themselves.
 */
#include "platform/InstanceFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Needed for O_NOFOLLOW: with a slash after the name, the kernel would follow a symbolic link
// there. "/run/x//" becomes "/run/x", while "/" stays as it is.
std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void Say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// Checks an open folder. The checks run on the open descriptor, so the folder cannot be swapped
// between the check and its use.
bool IsPrivateFolderOf(int fd, uid_t uid, const std::string& folder, std::string* why) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        Say(why, folder + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        Say(why, folder + ": not a folder");
        return false;
    }
    if (st.st_uid != uid) {
        Say(why, folder + ": owned by uid " + std::to_string(st.st_uid) + ", not " +
                     std::to_string(uid));
        return false;
    }
    // 0700 & 077 is 0 and passes; 0750 & 077 is 050 and is refused.
    if ((st.st_mode & 077) != 0) {
        Say(why, folder + ": other users have access (mode must allow the owner only)");
        return false;
    }
    return true;
}

InstanceFolderState OpenPrivateFolder(const std::string& folder, uid_t uid, bool create,
                                      InstanceFd* out, std::string* why) {
    if (folder.empty() || folder[0] != '/') {
        Say(why, "instance folder \"" + folder + "\" is not an absolute path");
        return InstanceFolderState::Refused;
    }
    // An existing entry is no error here, since the checks below judge it like a new one. ENOENT
    // means that the parent is missing, as mkdir makes only the last component.
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Say(why, folder + ": cannot create: " + std::strerror(errno));
        return errno == ENOENT ? InstanceFolderState::Missing : InstanceFolderState::Refused;
    }
    // O_NOFOLLOW: a symbolic link planted in place of the folder is refused, not followed.
    InstanceFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen()) {
        // Kept at once, because building the messages below may change errno.
        const int error = errno;
        if (error == ENOENT) {
            Say(why, folder + ": does not exist");
            return InstanceFolderState::Missing;
        }
        // With these open flags a symbolic link can be reported as either error, so both share one
        // text.
        if (error == ELOOP || error == ENOTDIR) {
            Say(why, folder + ": a symbolic link or not a folder");
        } else {
            Say(why, folder + ": " + std::strerror(error));
        }
        return InstanceFolderState::Refused;
    }
    if (!IsPrivateFolderOf(fd.Get(), uid, folder, why)) return InstanceFolderState::Refused;
    // Without `out` the descriptor closes on return and the caller learns only the state.
    if (out) *out = std::move(fd);
    return InstanceFolderState::Ready;
}

}  // namespace

std::string InstanceFolderFor(const char* xdgRuntimeDir, uid_t uid) {
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/') {
        const std::string xdg = WithoutTrailingSlashes(xdgRuntimeDir);
        if (OpenPrivateFolder(xdg, uid, false, nullptr, nullptr) == InstanceFolderState::Ready) {
            return xdg;
        }
    }
    // Returned without a check, and it may not exist yet: a caller must pass it through
    // OpenInstanceFolder before relying on it.
    return "/tmp/telvo-" + std::to_string(uid);
}

std::string DefaultInstanceFolder() {
    return InstanceFolderFor(std::getenv("XDG_RUNTIME_DIR"), geteuid());
}

InstanceFolderState OpenInstanceFolder(const std::string& folder, bool create, InstanceFd* fd,
                                       std::string* why) {
    return OpenPrivateFolder(WithoutTrailingSlashes(folder), geteuid(), create, fd, why);
}

std::string InstanceSocketPath(const std::string& folder) {
    return WithoutTrailingSlashes(folder) + "/telvo.sock";
}

std::string InstanceLockPath(const std::string& folder) {
    return WithoutTrailingSlashes(folder) + "/telvo.lock";
}

bool MakeInstanceAddress(const std::string& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // The NUL counts too: with 108 bytes, a path of 107 characters fits and one of 108 does not.
    if (path.empty() || path.size() + 1 > sizeof(address->sun_path)) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}
