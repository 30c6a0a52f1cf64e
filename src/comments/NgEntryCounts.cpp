/*
 * Collects the user id and text of each chat in a comment file, then counts how many of those
 * comments each NG entry matches. The counting first sorts the entries by kind into lookup
 * structures that remember each entry's index, then goes through the comments once and adds to the
 * count at that index.
 */
#include "comments/NgEntryCounts.h"

#include <unordered_map>
#include <utility>

#include "comments/NgPatternSet.h"
#include "comments/NgTextFold.h"

namespace {

class CountedCommentCollector final : public CommentFileHandler {
  public:
    explicit CountedCommentCollector(std::vector<NgCountedComment>& comments)
        : m_comments(comments) {}
    void OnThread(std::int32_t) override {}
    void OnViewCounter(std::int32_t, std::int32_t) override {}
    void OnChat(CommentFileChat& chat) override {
        // The strings are moved out, so chat is left without its user id and text.
        m_comments.push_back({std::move(chat.userId), std::move(chat.text)});
    }

  private:
    std::vector<NgCountedComment>& m_comments;
};

}  // namespace

CommentFileResult ReadCommentsForNgCounts(const std::string& path,
                                          std::vector<NgCountedComment>& comments) {
    comments.clear();
    CountedCommentCollector collector(comments);
    const CommentFileResult result = ReadCommentFile(path, collector);
    // A read that fails midway may already have delivered chats; a partial list would give counts
    // that are too low.
    if (result != CommentFileResult::Read) comments.clear();
    return result;
}

std::vector<std::size_t> CountNgEntryHits(const NgWordList& lists,
                                          const std::vector<NgEntry>& entries,
                                          const std::vector<NgCountedComment>& comments) {
    const bool fold = lists.FoldsCaseAndWidth();
    // Words as compared, and the patterns compiled once, each with its entry's index.
    std::unordered_multimap<std::string, std::size_t> users;
    std::vector<std::pair<std::size_t, std::string>> words;
    // patternEntries[k] is the entry that patterns[k] came from: for the kinds word, pattern,
    // user, pattern it holds 1 and 3, so a match of pattern 1 counts for entry 3.
    std::vector<std::size_t> patternEntries;
    std::vector<std::string> patterns;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == NgEntryKind::User) {
            users.emplace(entries[i].value, i);
        } else if (entries[i].kind == NgEntryKind::Word) {
            words.emplace_back(i, fold ? FoldNgText(entries[i].value) : entries[i].value);
        } else if (entries[i].kind == NgEntryKind::Pattern) {
            patternEntries.push_back(i);
            patterns.push_back(entries[i].value);
        }
    }
    // The do-nothing report keeps this quiet; an empty one would be replaced by stderr.
    NgPatternSet patternSet(patterns, fold, [](const std::string&) {});

    std::vector<std::size_t> counts(entries.size(), 0);
    for (const NgCountedComment& comment : comments) {
        const auto [first, last] = users.equal_range(comment.userId);
        for (auto user = first; user != last; ++user) ++counts[user->second];
        if (words.empty() && patterns.empty()) continue;
        const std::string text = fold ? FoldNgText(comment.text) : comment.text;
        for (const auto& [entry, word] : words) {
            // One find per comment, so a word that occurs twice in a text still counts once.
            if (text.find(word) != std::string::npos) ++counts[entry];
        }
        for (std::size_t pattern : patternSet.MatchingPatterns(text)) {
            ++counts[patternEntries[pattern]];
        }
    }
    return counts;
}
