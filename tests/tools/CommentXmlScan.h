#pragma once
// Test helper: reads a comment XML with expat the way the player looks at it (direct children
// of the root only) and keeps what the generator tests check.

#include <map>
#include <string>
#include <vector>

struct ScannedElement {
    std::map<std::string, std::string> attributes;  // entities resolved
    std::string text;                               // character data directly inside, UTF-8
};

struct ScannedCommentFile {
    bool wellFormed = false;
    std::string error;  // expat's message and line when not well-formed
    std::string rootName;
    std::vector<ScannedElement> threads;
    std::vector<ScannedElement> viewCounters;
    std::vector<ScannedElement> chats;  // file order
    int nestedChats = 0;                // chat elements deeper than the root's children
};

ScannedCommentFile ScanCommentXml(const std::string& bytes);

std::string ReadWholeFile(const std::string& path);

// Code points of a UTF-8 string (the generator writes valid UTF-8; bad bytes count as one each).
std::vector<char32_t> CodePoints(const std::string& utf8);

// UTF-16LE bytes (without BOM) to UTF-8; sets ok to false on an odd length or a lone surrogate.
std::string Utf16LeToUtf8(const std::string& bytes, bool& ok);
