#include "comments/NgWordList.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "comments/NgTextFold.h"
#include "comments/NgWordFileText.h"

namespace {

using Units = std::vector<char16_t>;

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Strings in the core are UTF-8; a lone surrogate has no UTF-8 form and becomes U+FFFD.
std::string ToUtf8(const char16_t* first, const char16_t* last) {
    std::string out;
    out.reserve(static_cast<std::size_t>(last - first));
    while (first != last) {
        const char16_t unit = *first++;
        if (IsHighSurrogate(unit) && first != last && IsLowSurrogate(*first)) {
            const char16_t low = *first++;
            AppendUtf8(out, 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

bool IsLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

// "re," starts a pattern line; the pattern is all that follows, commas included.
bool IsPatternLine(const char16_t* line, const char16_t* lineEnd) {
    return lineEnd - line > 3 && line[0] == u'r' && line[1] == u'e' && line[2] == u',';
}

}  // namespace

bool NgWordList::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff length = file.tellg();
    if (length < 0) return false;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    file.seekg(0);
    file.read(bytes.data(), length);
    // A file that shrank meanwhile gives what could be read.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    LoadFromBytes(bytes);
    return true;
}

void NgWordList::LoadFromBytes(std::string_view bytes) {
    const Units units = DecodeNgWordFileText(bytes);
    const char16_t* const end = units.data() + units.size();
    const char16_t* line = units.data();
    while (line != end) {
        const char16_t* lineEnd = line;
        while (lineEnd != end && !IsLineBreak(*lineEnd)) ++lineEnd;

        // Fields are split at every comma, a comma ending the line adds no field, and the
        // first field must be exactly "0" or "1". Fields after the second are ignored.
        const char16_t* firstComma = line;
        while (firstComma != lineEnd && *firstComma != u',') ++firstComma;
        const bool oneCharFirstField = firstComma - line == 1;
        const bool hasSecondField = firstComma != lineEnd && firstComma + 1 != lineEnd;
        if (IsPatternLine(line, lineEnd)) {
            AddPattern(ToUtf8(line + 3, lineEnd));
        } else if (oneCharFirstField && hasSecondField && (*line == u'0' || *line == u'1')) {
            const char16_t* second = firstComma + 1;
            const char16_t* secondEnd = second;
            while (secondEnd != lineEnd && *secondEnd != u',') ++secondEnd;
            std::set<std::string>& list = *line == u'0' ? m_ngUserIds : m_ngWords;
            list.insert(ToUtf8(second, secondEnd));
        }

        line = lineEnd;
        while (line != end && IsLineBreak(*line)) ++line;
    }
}

bool NgWordList::IsNgUser(const std::string& userId) const {
    return m_ngUserIds.find(userId) != m_ngUserIds.end();
}

bool NgWordList::HasNgWord(std::string_view text) const {
    if (m_foldCaseAndWidth) {
        const std::string folded = FoldNgText(text);
        for (const std::string& word : m_ngWords) {
            if (folded.find(FoldNgText(word)) != std::string::npos) return true;
        }
        return false;
    }
    for (const std::string& word : m_ngWords) {
        if (text.find(word) != std::string_view::npos) return true;
    }
    return false;
}

bool NgWordList::AddUser(const std::string& userId) {
    return m_ngUserIds.insert(userId).second;
}

bool NgWordList::AddWord(const std::string& word) {
    return m_ngWords.insert(word).second;
}

bool NgWordList::AddPattern(const std::string& pattern) {
    if (std::find(m_ngPatterns.begin(), m_ngPatterns.end(), pattern) != m_ngPatterns.end()) {
        return false;
    }
    m_ngPatterns.push_back(pattern);
    return true;
}
