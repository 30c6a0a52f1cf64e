#pragma once
// The viewer's NG lists: user ids, words and patterns whose comments are dropped at load, and
// how words are compared.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "comments/NgWordFileText.h"

class NgWordList {
  public:
    // Reads a UTF-16LE or UTF-8 file (see DecodeNgWordFileText; CR, LF or CRLF line ends) and
    // adds the entry of each line (NgEntryOfLine): "0,<user id>", "1,<word>", or "re,<pattern>"
    // (see NgPatternSet), a kind of line older readers pass over. Other lines are ignored.
    // A missing or unreadable file leaves the lists unchanged and reports nothing; returns
    // whether the file was read.
    bool Load(const std::string& path);

    // Same rules, from the file's bytes already in memory.
    void LoadFromBytes(std::string_view bytes);

    // Exact, case-sensitive equality.
    bool IsNgUser(const std::string& userId) const;
    // True when text contains any NG word; the empty word matches every text. Case- and
    // width-sensitive unless FoldsCaseAndWidth (then both sides are compared as FoldNgText
    // gives them). Patterns are not looked at here (see CommentFileNgFilter).
    bool HasNgWord(std::string_view text) const;

    const std::set<std::string>& NgUserIds() const { return m_ngUserIds; }
    const std::set<std::string>& NgWords() const { return m_ngWords; }
    // In the order the file gave them, each once.
    const std::vector<std::string>& NgPatterns() const { return m_ngPatterns; }

    // Each adds one entry; false when it was there already.
    bool AddUser(const std::string& userId);
    bool AddWord(const std::string& word);
    bool AddPattern(const std::string& pattern);
    bool Add(const NgEntry& entry);
    // Takes one entry out; false when it was not there.
    bool Remove(const NgEntry& entry);
    // Every entry: user ids, then words (each in byte order), then patterns in their order.
    std::vector<NgEntry> Entries() const;

    // Words compared ignoring case and full/half width (ｗｗｗ = www, ＡＢＣ = abc), and patterns
    // matched against the text so folded, letters in either case. Off by default: the file's
    // words then match exactly as written.
    bool FoldsCaseAndWidth() const { return m_foldCaseAndWidth; }
    void SetFoldsCaseAndWidth(bool on) { m_foldCaseAndWidth = on; }

  private:
    std::set<std::string> m_ngUserIds;
    std::set<std::string> m_ngWords;
    std::vector<std::string> m_ngPatterns;
    bool m_foldCaseAndWidth = false;
};
