#pragma once
// The viewer's NG lists: user ids and words whose comments are dropped at load.

#include <set>
#include <string>
#include <string_view>

class NgWordList {
  public:
    // Reads a UTF-16LE or UTF-8 file (see DecodeNgWordFileText; CR, LF or CRLF line ends) of lines
    // "0,<user id>" or "1,<word>" and adds the entries to the lists. Other lines are ignored.
    // A missing or unreadable file leaves the lists unchanged and reports nothing; returns
    // whether the file was read.
    bool Load(const std::string& path);

    // Same rules, from the file's bytes already in memory.
    void LoadFromBytes(std::string_view bytes);

    // Exact, case-sensitive equality.
    bool IsNgUser(const std::string& userId) const;
    // True when text contains any NG word (case-sensitive); the empty word matches every text.
    bool HasNgWord(std::string_view text) const;

    const std::set<std::string>& NgUserIds() const { return m_ngUserIds; }
    const std::set<std::string>& NgWords() const { return m_ngWords; }

  private:
    std::set<std::string> m_ngUserIds;
    std::set<std::string> m_ngWords;
};
