/*
 * Works out the player's folders from the executable's location and the environment.
 * InstalledDataFolder decides whether the layout is an installed one, and ProgramFolder and
 * SkinFolders both build on that answer. Nothing is cached, so each call looks at the disk again.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool HoldsPlayerFiles(const fs::path& folder) {
    for (const char* name : {"telvo.ini", "Kelderwick.ini", "NGword.ini"}) {
        if (Exists(folder / name)) return true;
    }
    return false;
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::string UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, since it would name a different folder for each working folder.
    if (xdg && *xdg == '/') return (fs::path(xdg) / "telvo").string();
    const char* home = std::getenv("HOME");
    fs::path base = (home && *home) ? fs::path(home) / ".config" : fs::temp_directory_path();
    return (base / "telvo").string();
}

std::string InstalledDataFolder() {
    const fs::path exeFolder = ExecutableFolder();
    // For example, /usr/bin leads to /usr/share/telvo, which counts only if it holds "skin".
    if (exeFolder.filename() != "bin") return {};
    const fs::path data = exeFolder.parent_path() / "share" / "telvo";
    return Exists(data / "skin") ? data.string() : std::string();
}

std::string ProgramFolder() {
    const fs::path exeFolder = ExecutableFolder();
    const bool portable = InstalledDataFolder().empty();
    // Files are looked for before write access, so a read-only portable copy with its own
    // telvo.ini still uses its own folder.
    if (portable && (HoldsPlayerFiles(exeFolder) || access(exeFolder.c_str(), W_OK) == 0)) {
        return exeFolder.string();
    }
    const fs::path user = UserConfigFolder();
    std::error_code ec;
    fs::create_directories(user, ec);
    return user.string();
}

std::vector<std::string> SkinFolders() {
    const std::string installed = InstalledDataFolder();
    const fs::path defaultSkin =
        installed.empty() ? fs::path(ExecutableFolder()) / "skin" : fs::path(installed) / "skin";
    const fs::path userSkin = fs::path(ProgramFolder()) / "skin";
    std::vector<std::string> folders{defaultSkin.lexically_normal().string()};
    std::error_code ec;
    // Compares the folders on disk, not their spelling. A missing folder makes this false, so the
    // user's skin folder is listed even before it exists.
    if (!fs::equivalent(defaultSkin, userSkin, ec)) {
        folders.push_back(userSkin.lexically_normal().string());
    }
    return folders;
}
