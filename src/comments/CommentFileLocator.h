#pragma once
// Finds the comment file that lies beside a video. Reads the video's folder; any thread.

#include <string>

// The video path with its extension replaced by "xml": the extension is what follows the last
// dot of the file name (a dot that starts the name does not count); a name without one gets
// ".xml" appended.
std::string CommentFileSidecarPath(const std::string& videoPath);

// The sidecar path when a regular file lies there; otherwise, among the entries of the video's
// folder (files, folders and hidden entries alike) whose names are the video's base name followed
// by anything and ".xml", taken literally, the one whose name comes first in byte order, as
// "<folder>/<name>". Empty when nothing matches or the folder cannot be listed.
std::string FindCommentFile(const std::string& videoPath);
