#pragma once
// The media backend the player would use for a file, made without a window: "swf" plays on the
// Flash backend, "flv", "mp4" and anything else on the GStreamer one (the control a fresh player
// has active). GUI-library classes, no display needed; one thread.

#include <memory>
#include <string>

class MediaBackendCommonBase;

// The registered class name of the backend for path, chosen by its lower-cased extension.
std::string SnapshotBackendClassFor(const std::string& path);

// A new backend of that class; null when no such backend is registered in the program.
std::unique_ptr<MediaBackendCommonBase> MakeSnapshotBackend(const std::string& className);
