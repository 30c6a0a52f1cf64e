// LoadComments under the display choices: the density rules on a burst file, the display
// duration, and the comment size following the picture and its factor. Real files in a
// temporary folder, the real measurer and fonts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../app/TempFolder.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"

namespace {

// The vpos unit is a hundredth of a second: 96 starts in the first second, 250 in the third. Text
// goes in unescaped, so it must not contain XML special characters. An empty mail leaves the
// attribute out.
std::string Chat(const std::string& text, int vpos, const std::string& mail = "") {
    return "<chat vpos=\"" + std::to_string(vpos) + "\"" +
           (mail.empty() ? "" : " mail=\"" + mail + "\"") + ">" + text + "</chat>\n";
}

// A burst: 25 scrolling comments b0..b24 in the first second (posted in that order, started in
// reverse), 3 top comments there too; in the next second "www" three times and one other; one
// more comment in the third second.
std::string BurstFile() {
    // Here b0 is posted first but starts last, at vpos 96, while b24 is posted last and starts at
    // 0. Only so can a test tell dropping the oldest posted from dropping the earliest shown. The
    // file holds 25 + 3 + 4 + 1 = 33 comments.
    std::string chats;
    for (int i = 0; i < 25; ++i) chats += Chat("b" + std::to_string(i), 96 - i * 4);
    for (int i = 0; i < 3; ++i) chats += Chat("top" + std::to_string(i), 10 + i, "ue");
    chats += Chat("www", 100) + Chat("www", 130) + Chat("other", 140) + Chat("www", 160);
    chats += Chat("lone", 250);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<packet>\n" + chats + "</packet>\n";
}

class LoadCommentsChoicesTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(InstallFontAliases()) << "no font alias file";
        // Load names a.flv, which is not written here; the comments are found in the XML file of
        // the same base name beside it.
        WriteTextFile(folder.File("a.xml"), BurstFile());
    }
    bool Load(const CommentChoices& choices, int width = 512, int height = 384,
              double scale = 1.0) {
        // The choices must be set before loading, so that the load works with them.
        engine.SetChoices(choices);
        return engine.LoadComments(width, height, folder.File("a.flv"), scale, messages);
    }
    std::vector<std::string> Texts() const {
        // The texts are copied into strings, since a comment's text is only a view and a later
        // load replaces the engine's comments. Tests keep one list across the next load to compare
        // the two.
        std::vector<std::string> texts;
        for (const auto& entry : engine.Comments()) texts.emplace_back(entry.second.text);
        return texts;
    }
    // Comments shown per second of video (scrolling and fixed alike).
    std::map<int, int> PerSecond() const {
        // Integer division sorts 960 ms into second 0 and 1000 ms into second 1. A second without
        // comments gets no entry, so expected maps leave it out as well.
        std::map<int, int> counts;
        for (const auto& entry : engine.Comments()) ++counts[entry.second.startMs / 1000];
        return counts;
    }

    TempFolder folder;
    CommentEngine engine;
    MessageRecorder messages;
};

// A perSecond of 0 sets no limit, as the case that only merges repeats shows.
CommentChoices Density(int perSecond, bool random, bool merge) {
    CommentChoices choices;
    choices.maxScrollPerSecond = perSecond;
    choices.dropAtRandom = random;
    choices.mergeRepeats = merge;
    return choices;
}

struct BurstCase {
    const char* what;
    CommentChoices choices;
    std::map<int, int> perSecond;
    std::vector<std::string> present;  // texts that must be there
    std::vector<std::string> absent;   // ... and that must not
};

// Gives GoogleTest the case's description for its messages.
void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << c.what;
}

class BurstTest : public LoadCommentsChoicesTest, public testing::WithParamInterface<BurstCase> {};

// Dropped and merged comments leave the list, but commentCount stays at the 33 in the file
// whatever the rule.
TEST_P(BurstTest, KeepsWhatTheRuleKeeps) {
    const BurstCase& c = GetParam();
    ASSERT_TRUE(Load(c.choices));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(PerSecond(), c.perSecond);
    const std::vector<std::string> texts = Texts();
    for (const std::string& text : c.present) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    for (const std::string& text : c.absent) {
        EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    // Still in start order, the counters those of the whole file.
    EXPECT_TRUE(std::is_sorted(
        engine.Comments().begin(), engine.Comments().end(),
        [](const auto& a, const auto& b) { return a.second.startMs < b.second.startMs; }));
    EXPECT_EQ(engine.Counters().commentCount, 33);
}

// The limit counts scrolling comments only: ten a second keeps b15 to b24 and all 3 top comments,
// 13 in second 0. Merging runs before the limit: the three "www" become one "www ×3", which with
// "other" makes 2, so a limit of two drops neither. In the other order, four comments would have
// met that limit.
INSTANTIATE_TEST_SUITE_P(Table, BurstTest,
                         testing::Values(BurstCase{"the original: everything",
                                                   CommentChoices{},
                                                   {{0, 28}, {1, 4}, {2, 1}},
                                                   {"b0", "b24", "www"},
                                                   {"www \u00D73"}},
                                         BurstCase{"ten a second, the oldest posted dropped",
                                                   Density(10, false, false),
                                                   {{0, 13}, {1, 4}, {2, 1}},
                                                   {"b15", "b24", "top0", "top2"},
                                                   {"b0", "b14"}},
                                         BurstCase{"two a second, repeats merged first",
                                                   Density(2, false, true),
                                                   {{0, 5}, {1, 2}, {2, 1}},
                                                   {"b23", "b24", "www \u00D73", "other", "lone"},
                                                   {"b22", "www"}},
                                         BurstCase{"repeats merged alone",
                                                   Density(0, false, true),
                                                   {{0, 28}, {1, 2}, {2, 1}},
                                                   {"www \u00D73", "b0"},
                                                   {"www"}}));

// The random choice must start from the same state at each load, even on an engine that has loaded
// before; otherwise the same video would show other comments each time. The last load checks that
// the choice is not simply the oldest posted.
TEST_F(LoadCommentsChoicesTest, RandomDropsKeepTheLimitAndAreTheSameEachLoad) {
    ASSERT_TRUE(Load(Density(10, true, false)));
    EXPECT_EQ(PerSecond(), (std::map<int, int>{{0, 13}, {1, 4}, {2, 1}}));
    const std::vector<std::string> first = Texts();
    ASSERT_TRUE(Load(Density(10, true, false)));
    EXPECT_EQ(Texts(), first);
    ASSERT_TRUE(Load(Density(10, false, false)));
    EXPECT_NE(Texts(), first);
}

TEST_F(LoadCommentsChoicesTest, EveryCommentShowsForTheChosenDuration) {
    for (const int durationMs : {1000, 4500, 10000}) {
        CommentChoices choices;
        choices.durationMs = durationMs;
        ASSERT_TRUE(Load(choices));
        for (const auto& entry : engine.Comments()) {
            const Comment& comment = entry.second;
            ASSERT_EQ(comment.endMs - comment.startMs, durationMs);
            if (comment.position == CommentPosition::Scroll) {
                // A scrolling comment crosses the picture and its own width in its duration, so a
                // shorter duration makes it faster: 100 pixels wide and 1000 ms give 612 / 1000 =
                // 0.612 px/ms.
                ASSERT_DOUBLE_EQ(comment.speed, (512.0 + comment.width) / durationMs);
            }
        }
    }
}

// One load at a 16:9 picture of this height, with the point size expected for a medium comment.
struct SizeCase {
    int height;
    double scale;  // the window's size factor
    bool follows;
    int percent;
    int medium;  // point size of a medium comment
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.height << " lines at " << c.scale << (c.follows ? ", following" : "") << ", "
        << c.percent << "%";
}

class SizeTest : public LoadCommentsChoicesTest, public testing::WithParamInterface<SizeCase> {};

// Checks the size twice: as the engine computes it, and as the font a loaded comment really got.
// GetFont is compared by address, so the engine must hand out one font object per point size.
TEST_P(SizeTest, MediumCommentsTakeTheSizeOfThePictureAndFactor) {
    const SizeCase& c = GetParam();
    CommentChoices choices;
    choices.sizeFollowsPicture = c.follows;
    choices.sizePercent = c.percent;
    ASSERT_TRUE(Load(choices, c.height * 16 / 9, c.height, c.scale));
    EXPECT_EQ(engine.ScaledSize(CommentSize::Medium), c.medium);
    const Comment* lone = nullptr;
    for (const auto& entry : engine.Comments()) {
        // Only one comment in the burst file has this text, and it is neither merged nor dropped
        // with these choices.
        if (entry.second.text == "lone") lone = &entry.second;
    }
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->font, &engine.GetFont(c.medium));
}

// Sizes are cut to whole points once, at the end: 18 x 1080 / 384 is 50.625, giving 50, while at
// 200 percent it is 101.25, giving 101 and not twice 50. When following the picture, the scale has
// no effect: 1080 lines give 50 at factor 1.0 and at 2.0.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeTest,
    testing::Values(
        // Off: 18 points at factor 1.0 whatever the picture's height, as always.
        SizeCase{384, 1.0, false, 100, 18}, SizeCase{1080, 1.0, false, 100, 18},
        SizeCase{720, 1.5, false, 100, 27},
        // Following the picture: 18 x height / 384, the window's factor already in the height.
        SizeCase{384, 1.0, true, 100, 18}, SizeCase{1080, 1.0, true, 100, 50},
        SizeCase{720, 1.0, true, 100, 33}, SizeCase{1080, 2.0, true, 100, 50},
        // The comment size factor on top of either.
        SizeCase{1080, 1.0, false, 150, 27}, SizeCase{360, 1.0, false, 50, 9},
        SizeCase{1080, 1.0, true, 200, 101}, SizeCase{768, 1.0, true, 50, 18}));

}  // namespace
