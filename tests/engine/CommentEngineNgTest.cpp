// NG entries applied to the comments already loaded: the comment drawn under a point of the
// picture, and taking out what the lists now drop while the drawing pass goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedSizeMeasurer.h"
#include "engine/CommentEngine.h"

namespace {

class CommentEngineNgTest : public testing::Test {
  protected:
    void SetUp() override {
        engine.Prepare(512, 384, 1.0);
        engine.AllocateRows();
    }

    // A 100 x 20 text.
    Comment& Add(const char* text, const char* userId, std::int32_t startMs,
                 CommentPosition position = CommentPosition::Top) {
        FixedSizeMeasurer measurer({100, 20});
        Comment comment;
        comment.startMs = startMs;
        comment.endMs = startMs + kCommentDurationMs;
        comment.position = position;
        comment.text = text;
        comment.userId = userId;
        Comment& added = engine.AddComment(comment, CommentSize::Medium, measurer);
        engine.Rewind();  // as a load ends
        return added;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& entry : engine.Comments()) texts.emplace_back(entry.second.text);
        return texts;
    }

    std::vector<std::string> Drawn(std::int64_t t) {
        std::vector<std::string> texts;
        engine.PlaceVisibleComments(t, [&](Comment& c) { texts.emplace_back(c.text); });
        return texts;
    }

    CommentEngine engine;
};

TEST_F(CommentEngineNgTest, FindsTheCommentDrawnUnderAPoint) {
    Comment& first = Add("first", "u1", 0);
    Comment& second = Add("second", "u2", 10);
    Add("later", "u3", 5000);
    EXPECT_EQ(engine.CommentDrawnAt(first.x + 1, first.row + 1), nullptr) << "nothing drawn yet";
    ASSERT_EQ(Drawn(1000), (std::vector<std::string>{"first", "second"}));

    // Top comments: centred, one under the other.
    EXPECT_EQ(engine.CommentDrawnAt(first.x, first.row), &first);
    EXPECT_EQ(engine.CommentDrawnAt(first.x + 99, first.row + 19), &first);
    EXPECT_EQ(engine.CommentDrawnAt(second.x + 50, second.row + 10), &second);
    EXPECT_EQ(engine.CommentDrawnAt(first.x - 1, first.row), nullptr);
    EXPECT_EQ(engine.CommentDrawnAt(first.x + 100, first.row), nullptr);
    EXPECT_EQ(engine.CommentDrawnAt(5, 380), nullptr);
}

TEST_F(CommentEngineNgTest, FindsAScrollingCommentWhereTheLastPassPutIt) {
    Comment& moving = Add("moving", "u1", 0, CommentPosition::Scroll);
    Drawn(1500);
    const int x = moving.x;
    EXPECT_EQ(engine.CommentDrawnAt(x + 10, moving.row + 5), &moving);
    Drawn(2500);  // moved left since
    EXPECT_LT(moving.x, x);
    EXPECT_EQ(engine.CommentDrawnAt(moving.x + 10, moving.row + 5), &moving);
    EXPECT_EQ(engine.CommentDrawnAt(moving.x + 100, moving.row + 5), nullptr);
}

TEST_F(CommentEngineNgTest, OnlyCommentsWithinTheLimitAreFound) {
    engine.SetLimit(1);  // a pass draws limit + 1 comments
    Add("a", "u", 0, CommentPosition::Scroll);
    Add("b", "u", 0, CommentPosition::Scroll);
    Comment& hidden = Add("c", "u", 0, CommentPosition::Scroll);
    ASSERT_EQ(Drawn(100), (std::vector<std::string>{"a", "b"}));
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
    Drawn(7000);  // the first three have ended: the cursor has moved on
    const std::string cursorText(engine.Cursor()->second.text);

    engine.NgLists().AddUser("troll");
    EXPECT_EQ(engine.ApplyNgLists(), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"old ｗｗｗ", "kept 1", "later www", "kept 2"}));
    ASSERT_NE(engine.Cursor(), engine.Comments().end());
    EXPECT_EQ(engine.Cursor()->second.text, cursorText);

    // Folding on: the full-width one goes too.
    engine.NgLists().AddWord("WWW");
    EXPECT_EQ(engine.ApplyNgLists(), 0u);
    engine.NgLists().SetFoldsCaseAndWidth(true);
    EXPECT_EQ(engine.ApplyNgLists(), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"kept 1", "kept 2"}));
    EXPECT_EQ(Drawn(9500), std::vector<std::string>{"kept 2"});
}

TEST_F(CommentEngineNgTest, APatternTakesOutTheCommentUnderThePoint) {
    Comment& spam = Add("buy now!!!", "u1", 0);
    Add("nice", "u2", 0);
    Drawn(500);
    const Comment* under = engine.CommentDrawnAt(spam.x + 5, spam.row + 5);
    ASSERT_NE(under, nullptr);
    engine.NgLists().AddPattern("^buy\\b");
    EXPECT_EQ(engine.ApplyNgLists(), 1u);
    EXPECT_EQ(Drawn(500), std::vector<std::string>{"nice"});
    EXPECT_EQ(engine.CommentDrawnAt(spam.x + 5, spam.row + 5), nullptr);
}

}  // namespace
