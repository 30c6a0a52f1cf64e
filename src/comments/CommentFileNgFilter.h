#pragma once
// Decides which chats of a comment file the NG lists drop, with the same answers as NgWordList
// for users and words but with the words compiled into one automaton: a text is scanned once,
// byte by byte, however many words there are (a very long list falls back to one search per
// word). When the lists fold case and width, each text is folded once for words and patterns
// alike. Patterns are compiled once here (NgPatternSet). Built once per load and used by one
// thread at a time; a pattern that proves too costly is left out for the rest of that load.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comments/NgPatternSet.h"
#include "comments/NgWordList.h"

class CommentFileNgFilter {
  public:
    // Keeps a reference to lists for the user ids; copies the words (folded when the lists
    // fold) and compiles the patterns. lists must outlive it. report: see NgPatternSet.
    explicit CommentFileNgFilter(const NgWordList& lists, NgPatternSet::Report report = {});

    // NgWordList::IsNgUser(userId) || NgWordList::HasNgWord(text) || a pattern matches.
    bool Drops(const std::string& userId, std::string_view text);
    // NgWordList::HasNgWord(text).
    bool HasNgWord(std::string_view text) const;

  private:
    static constexpr int kAlphabet = 256;
    // Beyond this many states (a kilobyte each) the words are searched one by one instead.
    static constexpr std::size_t kMaxStates = 4096;

    void BuildAutomaton();
    bool HasWordIn(std::string_view comparable) const;

    const NgWordList& m_lists;
    bool m_fold = false;
    std::vector<std::string> m_words;  // as compared: folded when m_fold
    NgPatternSet m_patterns;
    bool m_matchesEverything = false;  // the empty word is an NG word
    bool m_searchWordByWord = false;   // too many words for the automaton
    // Row s holds the next state for each byte from state s; state 0 is the start.
    std::vector<std::int32_t> m_next;
    // Whether reaching a state means some word ends here.
    std::vector<std::uint8_t> m_matches;
};
