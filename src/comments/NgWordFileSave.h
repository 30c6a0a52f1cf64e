#pragma once
// Writing the viewer's changes to the NG lists back to the NG word file, the way the file was
// saved: lines that hold a removed entry go, every other line (comments, unknown kinds, blank
// lines) stays byte for byte in its place, new lines follow in the file's encoding and line
// break.

#include <string>
#include <string_view>
#include <vector>

#include "comments/NgWordFileText.h"

// One line of the file, without its line break: "0,<user id>", "1,<word>" or "re,<pattern>".
// The value must hold no line break; a user id or word must hold no comma either (readers cut
// the line there): such a text goes in as LiteralNgPattern instead.
std::string NgUserLine(std::string_view userId);
std::string NgWordLine(std::string_view word);
std::string NgPatternLine(std::string_view pattern);
std::string NgEntryLine(const NgEntry& entry);

// bytes without each line whose entry (NgEntryOfLine) is one of removed, taken with its line
// break (CRLF, LF or CR), and with added lines (UTF-8) at the end: UTF-16LE when bytes are (see
// DecodeNgWordFileText; an odd last byte is dropped), UTF-8 otherwise, each line ended by the
// file's first line break (CRLF when it has none), after one that ends the last kept line if
// it lacks one. No bytes at all give UTF-16LE with its byte-order mark and CRLF; the mark of a
// file that has one stays.
std::string RewriteNgWordFileLines(std::string_view bytes, const std::vector<NgEntry>& removed,
                                   const std::vector<std::string>& added);
// RewriteNgWordFileLines with nothing removed.
std::string AppendNgWordFileLines(std::string_view bytes, const std::vector<std::string>& lines);

// Reads the file at path as it is now, keeps those bytes as path + ".bak" and replaces the file
// with RewriteNgWordFileLines of them, each file in one step (ReplaceFileContents). A missing
// file is made, with no ".bak". False, with the file unchanged, when a write fails or the file
// cannot be read.
bool RewriteNgWordFile(const std::string& path, const std::vector<NgEntry>& removed,
                       const std::vector<std::string>& added);
// RewriteNgWordFile with nothing removed.
bool AppendToNgWordFile(const std::string& path, const std::vector<std::string>& lines);
