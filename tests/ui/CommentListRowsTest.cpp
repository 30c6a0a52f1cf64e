// The comment list's rows without a window: what the search keeps, the row of a playback time,
// the cells, and rows that stop answering once the comments they were filled from change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CommentListRows.h"

namespace {

struct Chat {
    std::int32_t startMs;
    const char* text;
    const char* user;
    const char* mail;
};

// Inserted in this order; the list keeps start order (negative starts last).
const Chat kChats[] = {
    {500, "Welcome to the demo", "u1", ""},            // 0
    {1200, "red と blue なら red", "u2", "red blue"},  // 1
    {1200, "まったく同じ", "TomCat", "184"},           // 2 (same start: file order)
    {3400, "一行目\n二行目", "u3", "ue"},              // 3
    {61000, "Tom & Jerry", "u4", "shita"},             // 4
    {-100, "before the start", "u5", ""},              // 5 (sorts last)
};

class CommentListRowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const Chat& chat : kChats) {
            Comment comment;
            comment.startMs = chat.startMs;
            comment.text = chat.text;
            comment.userId = chat.user;
            comment.mail = chat.mail;
            m_list.Insert(comment);
        }
    }

    // The texts of the rows, in row order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (std::size_t row = 0; row < m_rows.Size(); ++row) {
            texts.emplace_back(m_rows.At(row)->text);
        }
        return texts;
    }

    CommentList m_list;
    CommentListRows m_rows;
};

TEST_F(CommentListRowsTest, TheSearchKeepsRowsWhoseTextUserOrMailHoldsIt) {
    const struct {
        const char* search;
        std::vector<std::string> texts;
    } cases[] = {
        {"",
         {"Welcome to the demo", "red と blue なら red", "まったく同じ", "一行目\n二行目",
          "Tom & Jerry", "before the start"}},
        {"tom", {"まったく同じ", "Tom & Jerry"}},  // user TomCat, text Tom; case ignored
        {"TOM", {"まったく同じ", "Tom & Jerry"}},
        {"184", {"まったく同じ"}},   // in the mail only
        {"shita", {"Tom & Jerry"}},  // mail
        {"red", {"red と blue なら red"}},
        {"と", {"red と blue なら red"}},             // UTF-8 as it is
        {"ＴＯＭ", {"まったく同じ", "Tom & Jerry"}},  // folded as NG words are
        {"RED と ＢＬＵＥ", {"red と blue なら red"}},
        {"同じ", {"まったく同じ"}},
        {"\n", {"一行目\n二行目"}},
        {"welcome to the demo!", {}},  // longer than every field
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        m_rows.Fill(m_list, c.search);
        EXPECT_EQ(Texts(), c.texts) << "search '" << c.search << "'";
    }
}

TEST_F(CommentListRowsTest, ThePlaybackTimesRowIsTheLastStartedAtOrBeforeIt) {
    const struct {
        const char* search;
        std::int64_t t;
        std::size_t row;
    } cases[] = {
        {"", 0, CommentListRows::kNoRow},  // before the first comment
        {"", 499, CommentListRows::kNoRow},
        {"", 500, 0},
        {"", 1199, 0},
        {"", 1200, 2},  // the later of two equal starts
        {"", 60999, 3},
        {"", 61000, 4},
        {"", 3600000, 4},  // negative starts are not reached by playing on
        {"", -1, CommentListRows::kNoRow},
        {"tom", 1200, 0},
        {"tom", 5000, 0},
        {"tom", 70000, 1},
        {"nothing like it", 70000, CommentListRows::kNoRow},
    };
    for (const auto& c : cases) {
        m_rows.Fill(m_list, c.search);
        EXPECT_EQ(m_rows.RowAt(c.t), c.row) << "search '" << c.search << "' at " << c.t;
    }
}

TEST_F(CommentListRowsTest, CellsShowTimeTextOnOneLineUserAndMail) {
    m_rows.Fill(m_list, "");
    using R = CommentListRows;
    EXPECT_EQ(m_rows.Cell(1, R::kTimeColumn), "00:01");
    EXPECT_EQ(m_rows.Cell(1, R::kTextColumn), "red と blue なら red");
    EXPECT_EQ(m_rows.Cell(1, R::kUserColumn), "u2");
    EXPECT_EQ(m_rows.Cell(1, R::kMailColumn), "red blue");
    EXPECT_EQ(m_rows.Cell(3, R::kTextColumn), "一行目 二行目");
    EXPECT_EQ(m_rows.Cell(4, R::kTimeColumn), "01:01");
    EXPECT_EQ(m_rows.Cell(5, R::kTimeColumn), "00:00");  // a negative start shows as 00:00
    EXPECT_EQ(m_rows.Cell(6, R::kTextColumn), "");       // past the last row
}

TEST_F(CommentListRowsTest, RowsOfAChangedListAnswerNothingUntilFilledAgain) {
    m_rows.Fill(m_list, "tom");
    ASSERT_NE(m_rows.At(0), nullptr);
    Comment added;
    added.startMs = 100;
    added.text = "later ＴＯＭ";
    m_list.Insert(added);
    EXPECT_EQ(m_rows.At(0), nullptr);
    EXPECT_EQ(m_rows.Cell(0, CommentListRows::kTextColumn), "");
    EXPECT_EQ(m_rows.RowAt(1000), CommentListRows::kNoRow);
    // The texts searched are the list's as it is now, not those of the last search.
    m_rows.Fill(m_list, "tom");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"later ＴＯＭ", "まったく同じ", "Tom & Jerry"}));
    m_rows.Fill(m_list, "");
    EXPECT_EQ(m_rows.Size(), m_list.Size());
    EXPECT_EQ(m_rows.At(0)->text, "later ＴＯＭ");

    m_list.Clear();
    EXPECT_EQ(m_rows.At(0), nullptr);
    m_rows.Clear();
    EXPECT_EQ(m_rows.Size(), 0u);
    EXPECT_EQ(m_rows.RowAt(1000), CommentListRows::kNoRow);
}

}  // namespace
