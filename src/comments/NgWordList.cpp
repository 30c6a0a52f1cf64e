/*
 * Keeps the NG lists in memory, fills them from the word file and tells whether a user id or a
 * text is hit. Load reads the file whole and passes its bytes to LoadFromBytes, which decodes
 * them, walks the units line by line and gives each entry to Add. Loading does not clear the
 * lists, so a second file merges into the first. Ids and words sit in sets and patterns in a
 * vector that keeps their order; a duplicate is refused in all three.
 */
#include "comments/NgWordList.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "comments/NgTextFold.h"
#include "comments/NgWordFileText.h"

namespace {

bool IsLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

}  // namespace

bool NgWordList::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff length = file.tellg();
    // tellg gives -1 on failure, which has to be caught before the cast makes it a huge size.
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
    const std::vector<char16_t> units = DecodeNgWordFileText(bytes);
    const char16_t* const end = units.data() + units.size();
    const char16_t* line = units.data();
    while (line != end) {
        const char16_t* lineEnd = line;
        while (lineEnd != end && !IsLineBreak(*lineEnd)) ++lineEnd;

        if (const std::optional<NgEntry> entry = NgEntryOfLine(line, lineEnd)) Add(*entry);

        // Skips a whole run of breaks, so CRLF and blank lines need no case of their own.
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
            // The set keeps words as they were added and folds them at each comparison, so
            // switching the setting needs no reload and Entries still gives the original spelling.
            if (folded.find(FoldNgText(word)) != std::string::npos) return true;
        }
        return false;
    }
    for (const std::string& word : m_ngWords) {
        // A byte search is enough: in well-formed UTF-8 a word can match only at character
        // boundaries.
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

bool NgWordList::Add(const NgEntry& entry) {
    switch (entry.kind) {
        case NgEntryKind::User:
            return AddUser(entry.value);
        case NgEntryKind::Word:
            return AddWord(entry.value);
        case NgEntryKind::Pattern:
            return AddPattern(entry.value);
    }
    return false;
}

// Matches the stored value exactly even when folding is on: removing "abc" leaves "ABC" in place.
bool NgWordList::Remove(const NgEntry& entry) {
    switch (entry.kind) {
        case NgEntryKind::User:
            return m_ngUserIds.erase(entry.value) > 0;
        case NgEntryKind::Word:
            return m_ngWords.erase(entry.value) > 0;
        case NgEntryKind::Pattern: {
            const auto found = std::find(m_ngPatterns.begin(), m_ngPatterns.end(), entry.value);
            if (found == m_ngPatterns.end()) return false;
            m_ngPatterns.erase(found);
            return true;
        }
    }
    return false;
}

std::vector<NgEntry> NgWordList::Entries() const {
    std::vector<NgEntry> entries;
    entries.reserve(m_ngUserIds.size() + m_ngWords.size() + m_ngPatterns.size());
    for (const std::string& id : m_ngUserIds) entries.push_back({NgEntryKind::User, id});
    for (const std::string& word : m_ngWords) entries.push_back({NgEntryKind::Word, word});
    for (const std::string& pattern : m_ngPatterns) {
        entries.push_back({NgEntryKind::Pattern, pattern});
    }
    return entries;
}
