#pragma once
// Writes generated files so that a failed run never leaves a half-written file behind.

#include <string>

// Writes bytes to a temporary file beside path and renames it over path. On failure returns
// false and sets error to a one-line reason.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
