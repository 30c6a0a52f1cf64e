/*
 * Generates a comment file of a wanted size and an NG list to go with it. MakeBigComments seeds
 * its own generator, draws the hot spots, then the user pool, then each chat field by field from
 * weighted tables, so adding or moving a draw shifts what is drawn after it. MakeBigNgEntries
 * needs the finished file, because it searches the texts to learn which words occur.
 */
#include "BigComments.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Audience.h"
#include "SplitMix.h"

namespace {

constexpr std::int64_t kThreadId = 1400000007;
constexpr std::int64_t kFirstDate = 1600000000;

// Words that a viewer would put on an NG list and that a few texts contain.
const std::vector<std::string> kListableWords = {"ネタバレ", "spoiler", "荒らし", "宣伝", "転載"};
// Every text here contains a word from kListableWords, and every one of those words has a text. A
// new word needs a text too, or MakeBigNgEntries will not find it and will pass over it.
const std::vector<std::string> kTextsWithListableWords = {
    "ネタバレやめて", "ネタバレ注意", "spoiler alert", "no spoilers please",
    "荒らし乙",       "宣伝乙",       "転載禁止",      "無断転載はやめてね",
};

const std::vector<std::string> kSubjects = {
    "この曲", "今の", "ここの動き", "背景",     "カメラワーク", "このBGM",  "三回目",
    "二番",   "サビ", "ラスト",     "イントロ", "間奏",         "この表情", "衣装",
    "ダンス", "歌詞", "ドラム",     "ベース",   "ギター",       "この声",
};
const std::vector<std::string> kPredicates = {
    "好き",     "最高すぎる", "何回見ても笑う", "が神",     "かっこよすぎ", "鳥肌立った",
    "ずるい",   "良すぎる",   "懐かしい",       "たまらん", "天才か",       "きれい",
    "で泣いた", "やばい",     "うますぎ",       "に惚れた", "がツボ",       "が好きすぎる",
};
const std::vector<std::string> kAsciiSubjects = {
    "this part", "the chorus",    "that jump", "the drums",        "the ending",
    "this song", "the bass line", "the intro", "the second verse", "the outro",
};
const std::vector<std::string> kAsciiPredicates = {
    "is amazing", "never gets old", "gave me chills", "is so good",      "lol",
    "is perfect", "hits different", "again!!",        "is my favourite", "wins",
};
const std::vector<std::string> kAsciiSentences = {
    "first time here",    "who else is watching this at 3am", "greetings from overseas",
    "came back for this", "I can't stop replaying this",      "subtitles please",
    "turn it up",         "best video on the site",           "Q&A when?",
    "<3 <3 <3",           "10/10 would watch again",          "\"legendary\"",
};
const std::vector<std::string> kEndings = {"", "", "！", "!!", "ｗ", "ｗｗｗ", "…", "。", "？"};

std::string MakePhrase(SplitMix& random) {
    return random.Pick(kSubjects) + random.Pick(kPredicates) + random.Pick(kEndings);
}

std::string MakeAsciiText(SplitMix& random) {
    if (random.PerMille(500)) return random.Pick(kAsciiSentences);
    return random.Pick(kAsciiSubjects) + " " + random.Pick(kAsciiPredicates);
}

// Long texts: several phrases in a row, sometimes with a long dash run; many are wider than
// the picture.
std::string MakeLongText(SplitMix& random) {
    std::string text;
    if (random.PerMille(250)) {
        const int sentences = random.Between(3, 5);
        for (int i = 0; i < sentences; ++i) {
            if (i > 0) text += ", ";
            text += MakeAsciiText(random);
        }
        return text;
    }
    const int phrases = random.Between(3, 6);
    for (int i = 0; i < phrases; ++i) {
        if (i > 0) text += "、";
        text += random.Pick(kSubjects) + random.Pick(kPredicates);
    }
    if (random.PerMille(200)) text += "ーーーーーーーーーーーー";
    return text + random.Pick(kEndings);
}

std::string MakeTimestampText(SplitMix& random) {
    // Seconds start at 10 so that they have two digits without padding, as in "5:42". The minutes
    // take no account of the video's length.
    const std::string stamp =
        std::to_string(random.Between(0, 29)) + ":" + std::to_string(random.Between(10, 59));
    static const std::vector<std::string> kTails = {"", "のとこ", "から好き", " here", "←"};
    return stamp + random.Pick(kTails);
}

std::string MakeText(SplitMix& random) {
    enum Kind { Reaction, Laugh, Phrase, PhraseAndLaugh, Long, Ascii, Timestamp, Listable, Empty };
    // The weights add up to 1000, so they read as per mille. Reaction itself becomes a laugh 40%
    // of the time, so bare laughs make up about 330 * 0.4 + 120 = 252 of 1000 texts.
    static const std::vector<Weighted<Kind>> kKinds = {
        {330, Reaction}, {120, Laugh},    {200, Phrase},  {90, PhraseAndLaugh}, {50, Long},
        {150, Ascii},    {40, Timestamp}, {15, Listable}, {5, Empty},
    };
    switch (PickWeighted(random, kKinds)) {
        case Reaction:
            return MakeShortReaction(random);
        case Laugh:
            return MakeRepeatedLaugh(random);
        case Phrase:
            return MakePhrase(random);
        case PhraseAndLaugh:
            return random.Pick(kSubjects) + random.Pick(kPredicates) + MakeRepeatedLaugh(random);
        case Long:
            return MakeLongText(random);
        case Ascii:
            return MakeAsciiText(random);
        case Timestamp:
            return MakeTimestampText(random);
        case Listable:
            return random.Pick(kTextsWithListableWords);
        case Empty:
            return "";
    }
    return "";
}

std::string MakeHexColourMail(SplitMix& random) {
    static const char kHex[] = "0123456789abcdef";
    std::string colour = "#";
    for (int i = 0; i < 6; ++i) colour += kHex[random.Below(16)];
    return colour + " gothic small";
}

// Weights after what saved files hold: anonymous small comments dominate, colours and fixed
// positions are a minority, and newer clients add words the player ignores.
std::string MakeMail(SplitMix& random) {
    static const std::vector<Weighted<std::string>> kMails = {
        {220, "184 small"},
        {80, "small 184"},
        {200, "184"},
        {130, ""},
        {60, "184 white small"},
        {40, "small"},
        {30, "shita"},
        {30, "ue"},
        {20, "shita red"},
        {10, "big ue yellow"},
        {20, "big"},
        {20, "red"},
        {10, "184 pink small"},
        {10, "red2 small"},
        {10, "184 naka small"},
        {10, "cyan shita"},
        {10, "green ue"},
        {5, "blue2 big"},
        {5, "yellow gothic small _live"},
        {5, "black gothic small _live"},
        {5, "purple2 shita small"},
        {10, "184 white naka small"},
        {10, "184 small _live"},
        {5, "orange2"},
        {5, "nobleviolet"},
        {5, "white2 ue"},
        {5, "184 small shita madyellow"},
    };
    // Decided before the table is used, so the table covers the other 988 per mille. Its weights
    // add up to 970 and count relative to each other: 220 is about 22.7% of its picks.
    if (random.PerMille(12)) return MakeHexColourMail(random);
    return PickWeighted(random, kMails);
}

std::string MakeNumericUserId(SplitMix& random) {
    return std::to_string(random.Between(100000, 99999999));
}

// Some users post a lot: half the comments come from a twentieth of the users.
class UserPool {
  public:
    // The pool grows with the file, one id for six comments but at least 20: count 6000 gives 1000
    // ids, count 60 still gives 20.
    UserPool(SplitMix& random, int count) {
        const int size = std::max(20, count / 6);
        for (int i = 0; i < size; ++i) {
            m_ids.push_back(random.PerMille(80) ? MakeNumericUserId(random) : MakeUserId(random));
        }
    }

    const std::string& Pick(SplitMix& random) const {
        // The heavy posters are the first twentieth of the pool, 50 of 1000 ids. Half the picks go
        // straight to them and the other half draws from all ids, them included, so they write
        // about 52.5% of the comments.
        const std::size_t heavy = std::max<std::size_t>(1, m_ids.size() / 20);
        return random.PerMille(500) ? m_ids[random.Below(heavy)]
                                    : m_ids[random.Below(m_ids.size())];
    }

  private:
    std::vector<std::string> m_ids;
};

// A third of the comments crowd around a few exciting moments; the rest spread evenly.
int MakeVpos(SplitMix& random, const std::vector<int>& hotSpots, int span) {
    if (!random.PerMille(350)) return static_cast<int>(random.Below(span));
    int vpos = random.Pick(hotSpots);
    // Three shifts of up to 300 add up, so a comment can land 900 (9 seconds) from its hot spot,
    // though most sums stay nearer. The clamp below catches sums outside the video and needs a
    // span of at least 1.
    for (int i = 0; i < 3; ++i) vpos += random.Between(-300, 300);
    return std::clamp(vpos, 0, span - 1);
}

bool OccursInAny(const std::string& joinedTexts, const std::string& word) {
    return joinedTexts.find(word) != std::string::npos;
}

// Returns only a candidate: four kana, or "zq" and five letters. Whether it is absent from the
// texts and new to the list is for MakeBigNgEntries to check.
std::string MakeInventedWord(SplitMix& random) {
    static const std::vector<std::string> kKana = {
        "ゾ", "ビ", "ラ", "ケ", "ヌ", "ポ", "ミ", "ザ", "ヘ", "ゴ", "ネ", "ソ", "ダ", "ベ", "ム",
    };
    std::string word;
    if (random.PerMille(500)) {
        for (int i = 0; i < 4; ++i) word += random.Pick(kKana);
    } else {
        word = "zq";
        for (int i = 0; i < 5; ++i) word += static_cast<char>('a' + random.Below(26));
    }
    return word;
}

}  // namespace

CommentFile MakeBigComments(int count, int minutes) {
    // The seed depends on minutes alone and the hot spots are drawn first, so files of equal
    // length share their hot spots whatever count is.
    SplitMix random(0x5EED0000u + static_cast<std::uint64_t>(minutes));
    const int span = minutes * 6000;
    std::vector<int> hotSpots;
    for (int i = 0; i < std::max(3, minutes); ++i)
        hotSpots.push_back(static_cast<int>(random.Below(span)));
    const UserPool users(random, count);

    CommentFile file;
    file.threadId = kThreadId;
    // Dates below advance by at most 2 seconds a comment, so the server time is never before the
    // last of them. The last number runs ahead of the chats by a twenty-fifth: 1000 chats give
    // 1040.
    file.thread =
        ThreadElement{count + count / 25, kFirstDate + 2 * static_cast<std::int64_t>(count)};
    file.viewCounter = ViewCounterElement{count * 37 + 1000, count / 9, "sm0002"};
    file.chats.reserve(count);
    std::int64_t date = kFirstDate;
    for (int i = 0; i < count; ++i) {
        ChatElement chat;
        chat.no = i + 1;
        date += random.Between(0, 2);
        chat.date = date;
        chat.vpos = MakeVpos(random, hotSpots, span);
        chat.userId = users.Pick(random);
        chat.mail = MakeMail(random);
        chat.text = MakeText(random);
        // Derived from the mail so that the two agree; premium and score are drawn independently
        // of it.
        if (chat.mail.find("184") != std::string::npos)
            chat.extraAttributes.push_back({"anonymity", "1"});
        if (random.PerMille(350)) chat.extraAttributes.push_back({"premium", "1"});
        if (random.PerMille(80)) {
            chat.extraAttributes.push_back(
                {"score", "-" + std::to_string(random.Between(1, 5000))});
        }
        file.chats.push_back(std::move(chat));
    }
    return file;
}

NgEntries MakeBigNgEntries(const CommentFile& file, int wordCount) {
    std::string joinedTexts;
    for (const ChatElement& chat : file.chats) {
        joinedTexts += chat.text;
        // A separator that the generated texts do not contain. Without it a word could match
        // across the end of one text and the start of the next.
        joinedTexts += '\x01';
    }

    NgEntries entries;
    std::set<std::string> taken;
    // At most half the list, rounded up, comes from the listable words: wordCount 3 allows 2,
    // wordCount 20 allows all 5. Listable words missing from this file are skipped, and invented
    // ones fill the places left.
    const int occurring = std::min<int>(kListableWords.size(), (wordCount + 1) / 2);
    for (const std::string& word : kListableWords) {
        if (static_cast<int>(entries.words.size()) >= occurring) break;
        if (OccursInAny(joinedTexts, word) && taken.insert(word).second)
            entries.words.push_back(word);
    }
    SplitMix random(0x4E47u + static_cast<std::uint64_t>(wordCount));
    while (static_cast<int>(entries.words.size()) < wordCount) {
        const std::string word = MakeInventedWord(random);
        // A candidate that occurs in a text or is already listed adds nothing, so the loop goes on
        // until the list holds wordCount entries.
        if (!OccursInAny(joinedTexts, word) && taken.insert(word).second)
            entries.words.push_back(word);
    }
    return entries;
}
