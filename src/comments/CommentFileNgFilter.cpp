/*
 * Compiles the word list into a state table at construction, then answers each text by following
 * one table entry per byte. Words and texts must go through the same folding, or they would not
 * meet. The table is complete before the first query and does not change afterwards; a list too
 * long for it is searched word by word instead.
 */
#include "comments/CommentFileNgFilter.h"

#include <cstddef>
#include <queue>
#include <utility>

#include "comments/NgTextFold.h"

CommentFileNgFilter::CommentFileNgFilter(const NgWordList& lists, NgPatternSet::Report report)
    : m_lists(lists),
      m_fold(lists.FoldsCaseAndWidth()),
      m_patterns(lists.NgPatterns(), lists.FoldsCaseAndWidth(), std::move(report)) {
    m_words.reserve(lists.NgWords().size());
    for (const std::string& word : lists.NgWords()) {
        m_words.push_back(m_fold ? FoldNgText(word) : word);
        // The scan tests for a match only after reading a byte, so an empty word needs this flag
        // to match an empty text as well.
        if (m_words.back().empty()) m_matchesEverything = true;
    }
    BuildAutomaton();
}

void CommentFileNgFilter::BuildAutomaton() {
    // A trie of the words first, with -1 for missing edges.
    m_next.assign(kAlphabet, -1);
    m_matches.assign(1, 0);
    std::size_t wordBytes = 0;
    for (const std::string& word : m_words) wordBytes += word.size();
    // Each byte adds at most one state to the start state, so staying below the limit here bounds
    // the table before anything is allocated. After this return m_next holds only -1 entries and
    // must not be walked.
    if (wordBytes >= kMaxStates) {
        m_searchWordByWord = true;
        return;
    }
    for (const std::string& word : m_words) {
        std::size_t state = 0;
        for (unsigned char byte : word) {
            std::int32_t& edge = m_next[state * kAlphabet + byte];
            if (edge < 0) {
                edge = static_cast<std::int32_t>(m_matches.size());
                m_matches.push_back(0);
                m_next.resize(m_next.size() + kAlphabet, -1);
            }
            // Read again by index, because the resize above may have moved the table and left edge
            // dangling.
            state = static_cast<std::size_t>(m_next[state * kAlphabet + byte]);
        }
        m_matches[state] = 1;
    }

    // Then every missing edge goes where the longest suffix that is also a prefix of some word
    // leads, breadth first so that shorter states are complete before longer ones use them.
    std::vector<std::int32_t> fallback(m_matches.size(), 0);
    // Holds states whose fallback is already set; those one byte deep keep fallback 0, the start.
    std::queue<std::int32_t> pending;
    for (int byte = 0; byte < kAlphabet; ++byte) {
        std::int32_t& edge = m_next[byte];
        if (edge < 0) {
            edge = 0;
        } else {
            pending.push(edge);
        }
    }
    while (!pending.empty()) {
        // With the words "abc" and "b", the state for "ab" falls back to the one for "b" and so
        // becomes a match, which lets "abd" be caught.
        const std::int32_t state = pending.front();
        pending.pop();
        // A word that ends inside this state's text ends here too.
        if (m_matches[fallback[state]]) m_matches[state] = 1;
        for (int byte = 0; byte < kAlphabet; ++byte) {
            std::int32_t& edge = m_next[static_cast<std::size_t>(state) * kAlphabet + byte];
            const std::int32_t viaFallback =
                m_next[static_cast<std::size_t>(fallback[state]) * kAlphabet + byte];
            if (edge < 0) {
                edge = viaFallback;
            } else {
                // The child's fallback is where this state's own fallback goes on the same byte.
                // That state is shorter, so its row has no -1 left.
                fallback[edge] = viaFallback;
                pending.push(edge);
            }
        }
    }
}

bool CommentFileNgFilter::HasWordIn(std::string_view comparable) const {
    if (m_matchesEverything) return true;
    if (m_searchWordByWord) {
        for (const std::string& word : m_words) {
            if (comparable.find(word) != std::string_view::npos) return true;
        }
        return false;
    }
    std::size_t state = 0;
    for (unsigned char byte : comparable) {
        // Every entry is a valid state by now, so the scan never steps back in the text.
        state = static_cast<std::size_t>(m_next[state * kAlphabet + byte]);
        if (m_matches[state]) return true;
    }
    return false;
}

bool CommentFileNgFilter::HasNgWord(std::string_view text) const {
    if (m_words.empty()) return false;
    // The folded temporary lives until the whole return expression is done, which covers the
    // search.
    return HasWordIn(m_fold ? std::string_view(FoldNgText(text)) : text);
}

bool CommentFileNgFilter::Drops(const std::string& userId, std::string_view text) {
    if (m_lists.IsNgUser(userId)) return true;
    // Spares the folding when only user ids are listed.
    if (m_words.empty() && m_patterns.Empty()) return false;
    // Folded once, for the words and the patterns.
    const std::string folded = m_fold ? FoldNgText(text) : std::string();
    const std::string_view comparable = m_fold ? std::string_view(folded) : text;
    // The words go first, so the patterns run only on texts that no word has dropped.
    return (!m_words.empty() && HasWordIn(comparable)) || m_patterns.Matches(comparable);
}
