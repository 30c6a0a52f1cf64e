#include "comments/CommentFileLocator.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kCommentExtension = ".xml";

struct VideoPathParts {
    std::string folder;    // without a trailing slash; empty for a bare file name
    bool inRoot = false;   // the folder is "/"
    std::string baseName;  // the file name without its extension
};

// Position of the dot that starts the extension in the file name at nameStart, if any.
std::optional<std::size_t> ExtensionDot(const std::string& path, std::size_t nameStart) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) return std::nullopt;
    return dot;
}

VideoPathParts SplitVideoPath(const std::string& videoPath) {
    VideoPathParts parts;
    const std::size_t slash = videoPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (slash != std::string::npos) {
        parts.folder = videoPath.substr(0, slash);
        parts.inRoot = slash == 0;
    }
    const std::optional<std::size_t> dot = ExtensionDot(videoPath, nameStart);
    parts.baseName = videoPath.substr(nameStart, dot ? *dot - nameStart : std::string::npos);
    return parts;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "<base>*.xml" with every character of base taken as itself.
bool MatchesCommentPattern(std::string_view name, std::string_view base) {
    return name.size() >= base.size() + kCommentExtension.size() &&
           name.substr(0, base.size()) == base &&
           name.substr(name.size() - kCommentExtension.size()) == kCommentExtension;
}

// The folder's listing order is the file system's; the smallest name is the same everywhere.
std::optional<std::string> FirstMatchingEntry(const std::string& folder, const std::string& base) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> first;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!MatchesCommentPattern(name, base)) continue;
        if (!first || name < std::string_view(*first)) first = std::string(name);
    }
    closedir(dir);
    return first;
}

}  // namespace

std::string CommentFileSidecarPath(const std::string& videoPath) {
    const std::size_t slash = videoPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::optional<std::size_t> dot = ExtensionDot(videoPath, nameStart);
    return videoPath.substr(0, dot ? *dot : std::string::npos) + std::string(kCommentExtension);
}

std::string FindCommentFile(const std::string& videoPath) {
    std::string sidecar = CommentFileSidecarPath(videoPath);
    if (IsRegularFile(sidecar)) return sidecar;

    const VideoPathParts parts = SplitVideoPath(videoPath);
    const std::string listed = parts.inRoot ? "/" : parts.folder.empty() ? "." : parts.folder;
    const std::optional<std::string> name = FirstMatchingEntry(listed, parts.baseName);
    if (!name) return {};
    if (parts.inRoot) return "/" + *name;
    return parts.folder.empty() ? *name : parts.folder + "/" + *name;
}
