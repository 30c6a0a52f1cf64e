// NG entries applied to the comments already loaded: the comment drawn under a point of the
// picture, and taking out what the lists now drop while the drawing pass goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedSizeEngineTest.h"

namespace {

// Loads comments of a fixed size, runs drawing passes at chosen times, and checks which comment
// lies under a point and what the NG lists take out. Add stores a comment and rewinds; Visit runs
// a pass and gives the texts it drew, leaving each drawn comment's place in x and row.
// CommentDrawnAt answers from those places, so it needs a pass first. A change to the lists is
// carried over to the loaded comments by ApplyNgLists.
class CommentEngineNgTest : public FixedSizeEngineTest {
  protected:
    Comment& Add(const char* text, const char* userId, std::int32_t startMs,
                 CommentPosition position = CommentPosition::Top) {
        Comment& added = AddSized(startMs, text, position, userId);
        engine.Rewind();  // as a load ends
        return added;
    }

    // Lists what is loaded, in stored order, whether drawn or not, so removal can be checked apart
    // from drawing.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& entry : engine.Comments()) texts.emplace_back(entry.second.text);
        return texts;
    }
};

TEST_F(CommentEngineNgTest, FindsTheCommentDrawnUnderAPoint) {
    Comment& first = Add("first", "u1", 0);
    Comment& second = Add("second", "u2", 10);
    Add("later", "u3", 5000);
    EXPECT_EQ(engine.CommentDrawnAt(first.x + 1, first.row + 1), nullptr) << "nothing drawn yet";
    // ASSERT, because the points below mean nothing unless both comments were placed by this pass.
    ASSERT_EQ(Visit(1000), (std::vector<std::string>{"first", "second"}));

    // Top comments: centred, one under the other.
    EXPECT_EQ(engine.CommentDrawnAt(first.x, first.row), &first);
    // A comment covers 100 x 20 pixels with its right edge left out: x + 99 is a hit, x + 100 is a
    // miss.
    EXPECT_EQ(engine.CommentDrawnAt(first.x + 99, first.row + 19), &first);
    EXPECT_EQ(engine.CommentDrawnAt(second.x + 50, second.row + 10), &second);
    EXPECT_EQ(engine.CommentDrawnAt(first.x - 1, first.row), nullptr);
    EXPECT_EQ(engine.CommentDrawnAt(first.x + 100, first.row), nullptr);
    EXPECT_EQ(engine.CommentDrawnAt(5, 380), nullptr);
}

TEST_F(CommentEngineNgTest, FindsAScrollingCommentWhereTheLastPassPutIt) {
    Comment& moving = Add("moving", "u1", 0, CommentPosition::Scroll);
    Visit(1500);
    // Copied, because the next pass overwrites moving.x.
    const int x = moving.x;
    EXPECT_EQ(engine.CommentDrawnAt(x + 10, moving.row + 5), &moving);
    Visit(2500);  // moved left since
    EXPECT_LT(moving.x, x);
    EXPECT_EQ(engine.CommentDrawnAt(moving.x + 10, moving.row + 5), &moving);
    EXPECT_EQ(engine.CommentDrawnAt(moving.x + 100, moving.row + 5), nullptr);
}

TEST_F(CommentEngineNgTest, OnlyCommentsWithinTheLimitAreFound) {
    engine.SetLimit(1);  // a pass draws limit + 1 comments
    Add("a", "u", 0, CommentPosition::Scroll);
    Add("b", "u", 0, CommentPosition::Scroll);
    Comment& hidden = Add("c", "u", 0, CommentPosition::Scroll);
    ASSERT_EQ(Visit(100), (std::vector<std::string>{"a", "b"}));
    // The pass stopped at limit + 1 = 2 comments, so the third never got a row.
    ASSERT_EQ(hidden.row, -1);
    engine.SetLimit(0);
    EXPECT_EQ(engine.CommentDrawnAt(hidden.x + 1, 1), nullptr);
}

TEST_F(CommentEngineNgTest, TakesOutWhatTheListsNowDropAndKeepsTheCursorOnTheSameComment) {
    Add("old ｗｗｗ", "u1", 0);
    Add("by troll", "troll", 100);
    Add("kept 1", "u2", 200);
    Add("later www", "u3", 9000);
    Add("troll again", "troll", 9100);
    Add("kept 2", "u4", 9200);
    Visit(7000);  // the first three have ended: the cursor has moved on
    // A copy of the text, to compare with after entries have been taken out.
    const std::string cursorText(engine.Cursor()->second.text);

    // One comment of this user lies before the cursor and one after it, so removal on either side
    // must leave the cursor where it is.
    engine.NgLists().AddUser("troll");
    EXPECT_EQ(engine.ApplyNgLists(), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"old ｗｗｗ", "kept 1", "later www", "kept 2"}));
    ASSERT_NE(engine.Cursor(), engine.Comments().end());
    EXPECT_EQ(engine.Cursor()->second.text, cursorText);

    // Folding on: the full-width one goes too.
    engine.NgLists().AddWord("WWW");
    // Without folding, WWW matches neither the lower-case nor the full-width text.
    EXPECT_EQ(engine.ApplyNgLists(), 0u);
    // Folding also applies to the word added before it was switched on.
    engine.NgLists().SetFoldsCaseAndWidth(true);
    EXPECT_EQ(engine.ApplyNgLists(), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"kept 1", "kept 2"}));
    // The comment the cursor stood on is now gone, so the pass has to carry on from the next one
    // left.
    EXPECT_EQ(Visit(9500), std::vector<std::string>{"kept 2"});
}

TEST_F(CommentEngineNgTest, APatternTakesOutTheCommentUnderThePoint) {
    Comment& spam = Add("buy now!!!", "u1", 0);
    Add("nice", "u2", 0);
    Visit(500);
    const Comment* under = engine.CommentDrawnAt(spam.x + 5, spam.row + 5);
    ASSERT_NE(under, nullptr);
    // The pattern is a regular expression: it needs "buy" as a whole word at the start, so "buy
    // now!!!" matches and "nice" does not.
    engine.NgLists().AddPattern("^buy\\b");
    EXPECT_EQ(engine.ApplyNgLists(), 1u);
    EXPECT_EQ(Visit(500), std::vector<std::string>{"nice"});
    EXPECT_EQ(engine.CommentDrawnAt(spam.x + 5, spam.row + 5), nullptr);
}

}  // namespace
