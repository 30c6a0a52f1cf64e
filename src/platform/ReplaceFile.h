#pragma once
// Replacing a small file (the settings file) so that a crash, a full disk or a failed write never
// leaves a half-written or empty file: readers see either the old contents or the new ones.

#include <string>

// Writes bytes to "<path>.new" beside the file, flushes it to disk and renames it over path,
// keeping the old file's permission bits. A symlink at path is followed, so the file it points
// to is the one replaced. Returns false, with the old file untouched and no temporary file left
// behind, when any step fails (read-only folder, no space, a directory in the way...).
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

// Name of the temporary file ReplaceFileContents writes first.
std::string ReplacementFileName(const std::string& path);
