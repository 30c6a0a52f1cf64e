#include "comments/CommentStringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strings a hash table gets wrong when it compares too little: the empty one, prefixes of each
// other, ones differing only in their last byte or in a byte after a NUL, and a long one.
std::vector<std::string> AwkwardStrings() {
    std::vector<std::string> texts = {"", "a", "ab", "abc", "abd", "184 big", "184 bih"};
    texts.push_back(std::string("x\0y", 3));
    texts.push_back(std::string("x\0z", 3));
    texts.push_back(std::string(300, 'u'));
    texts.push_back(std::string(300, 'u') + "v");
    return texts;
}

TEST(CommentStringPool, EachDistinctStringIsKeptOnceAndNumberedInFirstSeenOrder) {
    std::vector<std::string> texts = AwkwardStrings();
    // Enough user-id-like strings that the table grows several times between first and
    // second sight.
    for (int i = 0; i < 20000; ++i) texts.push_back("user" + std::to_string(i * 7919));

    CommentStringPool pool;
    std::vector<std::string_view> first;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const CommentStringPool::Kept kept = pool.Keep(texts[i]);
        ASSERT_TRUE(kept.added) << i;
        ASSERT_EQ(kept.index, i);
        first.push_back(kept.text);
    }
    ASSERT_EQ(pool.Size(), texts.size());
    for (std::size_t i = texts.size(); i-- > 0;) {
        // A fresh copy, so a match cannot come from comparing addresses.
        const std::string again = texts[i];
        const CommentStringPool::Kept kept = pool.Keep(again);
        EXPECT_FALSE(kept.added) << i;
        EXPECT_EQ(kept.index, i);
        EXPECT_EQ(kept.text.data(), first[i].data()) << i;
        EXPECT_EQ(kept.text, texts[i]);
    }
    EXPECT_EQ(pool.Size(), texts.size());

    // Once the copies are handed over, the pool knows nothing and the copies stay readable
    // for as long as the arena that took them.
    CommentTextArena taken = pool.TakeTexts();
    EXPECT_EQ(pool.Size(), 0u);
    EXPECT_TRUE(pool.Keep("a").added);
    pool.Clear();
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(first[i], texts[i]) << i;
}

}  // namespace
