#pragma once
// Why a video did not open, in words the user can act on: the file's own state (missing, not a
// file, unreadable, empty), then what GStreamer found while opening it (not a media file, a codec
// no installed plugin decodes, damaged data). Pure, no GStreamer types; any thread.

#include <cstdint>
#include <string>

enum class MediaOpenProblem {
    None,
    Missing,
    NotAFile,     // a folder, FIFO, device or socket
    Unreadable,   // no permission, or a read error
    NotMedia,     // no known container: a text file, random bytes, an empty file
    Unsupported,  // a stream no installed plugin decodes
    Corrupt,      // a known container whose data is damaged or cut off
    TooLarge,     // a picture far beyond any screen
};

struct MediaOpenFailure {
    MediaOpenProblem problem = MediaOpenProblem::None;
    std::string detail;   // Unsupported: what is missing ("H.265 (Main Profile) decoder")
    std::string package;  // Unsupported: the Debian package that adds it, when known
    int width = 0;        // TooLarge: the picture's size
    int height = 0;
};

// The file's own state, before any decoder sees it: Missing, NotAFile, Unreadable, NotMedia for
// an empty file, or None. Never blocks (a FIFO is not opened).
MediaOpenFailure CheckMediaFile(const std::string& path);

// The Debian package whose plugins handle what GStreamer's installer detail names
// ("gstreamer|1.0|app|H.265 decoder|decoder-video/x-h265, ..."); empty when unknown.
std::string DebianPackageForMissingPlugin(const std::string& installerDetail);
