#pragma once
// Decides which chats of a comment file the NG lists drop, with the same answers as NgWordList
// but with the words compiled into one automaton: a text is scanned once, byte by byte, however
// many words there are (a very long list falls back to one search per word). Built once per
// load; read-only afterwards.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comments/NgWordList.h"

class CommentFileNgFilter {
  public:
    // Keeps a reference to lists for the user ids; copies the words. lists must outlive it.
    explicit CommentFileNgFilter(const NgWordList& lists);

    // NgWordList::IsNgUser(userId) || NgWordList::HasNgWord(text).
    bool Drops(const std::string& userId, std::string_view text) const;
    // NgWordList::HasNgWord(text).
    bool HasNgWord(std::string_view text) const;

  private:
    static constexpr int kAlphabet = 256;
    // Beyond this many states (a kilobyte each) the words are searched one by one instead.
    static constexpr std::size_t kMaxStates = 4096;

    const NgWordList& m_lists;
    bool m_matchesEverything = false;  // the empty word is an NG word
    bool m_searchWordByWord = false;   // too many words for the automaton
    // Row s holds the next state for each byte from state s; state 0 is the start.
    std::vector<std::int32_t> m_next;
    // Whether reaching a state means some word ends here.
    std::vector<std::uint8_t> m_matches;
};
