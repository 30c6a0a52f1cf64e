/*
 * Checks a file's own state before a decoder sees it, and turns GStreamer's text about a missing
 * plugin into a Debian package name. The two functions share no state and do not call each other.
 * The pipeline's bus handler uses the package lookup to fill in a failure.
 */
#include "media/MediaOpenFailure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

MediaOpenFailure CheckMediaFile(const std::string& path) {
    MediaOpenFailure failure;
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        failure.problem =
            errno == EACCES ? MediaOpenProblem::Unreadable : MediaOpenProblem::Missing;
        return failure;
    }
    // Tested before the open, which could have effects on a device. stat follows symbolic links,
    // so a link to a regular file passes.
    if (!S_ISREG(info.st_mode)) {
        failure.problem = MediaOpenProblem::NotAFile;
        return failure;
    }
    // Asked by opening, not by mode bits: root reads anything, and ACLs may say otherwise.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure.problem = MediaOpenProblem::Unreadable;
        return failure;
    }
    close(fd);
    // An empty file that may not be read has already been returned as Unreadable.
    if (info.st_size == 0) failure.problem = MediaOpenProblem::NotMedia;
    return failure;
}

std::string DebianPackageForMissingPlugin(const std::string& installerDetail) {
    // The last field: "<kind>-<caps>", e.g. "decoder-video/x-h265, profile=(string)main".
    const std::size_t bar = installerDetail.rfind('|');
    const std::string what =
        bar == std::string::npos ? installerDetail : installerDetail.substr(bar + 1);
    // With position 0, rfind can match only at the start, so this is a prefix test that ignores
    // trailing caps fields such as the profile.
    const auto is = [&](const char* prefix) { return what.rfind(prefix, 0) == 0; };
    static const std::pair<const char*, const char*> kKnown[] = {
        // Containers the player names by extension.
        {"decoder-video/x-flv", "gstreamer1.0-plugins-good"},
        {"decoder-video/quicktime", "gstreamer1.0-plugins-good"},
        {"decoder-video/x-matroska", "gstreamer1.0-plugins-good"},
        {"decoder-audio/mpeg, mpegversion=(int)1", "gstreamer1.0-plugins-good"},
        {"decoder-video/x-h264", "gstreamer1.0-libav"},
        {"decoder-video/x-h265", "gstreamer1.0-libav"},
        {"decoder-video/x-vp9", "gstreamer1.0-plugins-good"},
        {"decoder-video/x-av1", "gstreamer1.0-libav"},
        {"decoder-audio/x-opus", "gstreamer1.0-plugins-base"},
        {"decoder-audio/x-vorbis", "gstreamer1.0-plugins-base"},
        {"decoder-video/x-theora", "gstreamer1.0-plugins-base"},
    };
    // Runs before the general fallback because several of these formats need another package:
    // "decoder-audio/mpeg, mpegversion=(int)1" finds plugins-good, while the same caps with (int)4
    // match no entry and fall through to libav.
    for (const auto& [prefix, package] : kKnown) {
        if (is(prefix)) return package;
    }
    // FFmpeg's decoders cover nearly every other audio and video codec.
    if (is("decoder-video/") || is("decoder-audio/")) return "gstreamer1.0-libav";
    return std::string();
}
