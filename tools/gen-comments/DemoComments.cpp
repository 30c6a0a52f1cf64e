/*
 * Builds the demo's comments and the NG list that goes with them. Each Add function covers one
 * area of player behaviour and puts its chats on a shared DemoTimeline; Finish then sorts them and
 * gives out numbers and dates. Many scripted texts say how their mail should make them look, so a
 * wrong result shows on screen. Authors, chatter and bursts draw from one generator, so an extra
 * draw changes those that follow.
 */
#include "DemoComments.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Audience.h"
#include "SplitMix.h"

namespace {

constexpr std::int64_t kThreadId = 1300000001;
constexpr std::int64_t kFirstDate = 1700000000;

// The demo's NG file lists these; some demo comments come from them or contain them.
const char* const kSpamUserId = "spamBot-8Kq2LxVw0rTyZ3nHc5d";
// Both ids have the length and alphabet of MakeUserId's. They are not in the timeline's pool;
// AddNgTargets passes them in by name.
const char* const kTrollUserId = "trollAcct_Jm4Pf7sQe1Wb9Xu6v";
const std::vector<std::string> kNgWords = {"ネタバレ", "spoiler", "荒らし"};

// Collects chats in whatever order they are added and puts them in file order at the end. It keeps
// a reference to the generator, which must outlive it.
class DemoTimeline {
  public:
    explicit DemoTimeline(SplitMix& random) : m_random(random) {
        for (int i = 0; i < 60; ++i) m_userIds.push_back(MakeUserId(random));
    }

    ChatElement& Add(int vpos, const std::string& mail, const std::string& text) {
        return AddBy(vpos, m_random.Pick(m_userIds), mail, text);
    }

    // Returns the stored chat so that the caller can set fields the parameters do not cover. The
    // reference points into m_chats, and the next Add or AddBy may reallocate the vector, so
    // finish with it before then. The number and date stay 0 until Finish.
    ChatElement& AddBy(int vpos, const std::string& userId, const std::string& mail,
                       const std::string& text) {
        ChatElement chat;
        chat.vpos = vpos;
        chat.userId = userId;
        chat.mail = mail;
        chat.text = text;
        if (mail.find("184") != std::string::npos)
            chat.extraAttributes.push_back({"anonymity", "1"});
        if (m_random.PerMille(300)) chat.extraAttributes.push_back({"premium", "1"});
        m_chats.push_back(chat);
        return m_chats.back();
    }

    SplitMix& Random() { return m_random; }

    // File order is time order here (ties keep the order they were added in); numbers and
    // posting dates follow it.
    std::vector<ChatElement> Finish() {
        // Has to be stable: the chats at 1500, for example, say in their texts which of them was
        // added first.
        std::stable_sort(
            m_chats.begin(), m_chats.end(),
            [](const ChatElement& a, const ChatElement& b) { return a.vpos < b.vpos; });
        for (std::size_t i = 0; i < m_chats.size(); ++i) {
            m_chats[i].no = static_cast<int>(i) + 1;
            // Steps of 7 with at most 6 added keep the dates strictly rising: the first chat gets
            // at most 6, the second at least 7. A second call would draw new dates.
            m_chats[i].date =
                kFirstDate + 7 * static_cast<std::int64_t>(i) + m_random.Between(0, 6);
        }
        return m_chats;
    }

  private:
    SplitMix& m_random;
    std::vector<std::string> m_userIds;
    std::vector<ChatElement> m_chats;
};

void AddIntroAndSizes(DemoTimeline& timeline) {
    timeline.Add(30, "", "telvo デモへようこそ");
    timeline.Add(60, "", "Welcome to the telvo demo!");
    timeline.Add(100, "", "コメントは3秒間表示されます");
    timeline.Add(150, "big", "big: 大きいコメント");
    timeline.Add(170, "small", "small: 小さいコメント");
    timeline.Add(190, "", "medium: ふつうのコメント (指定なし)");
}

// Every colour by its own name and, where it has one, by its alias.
void AddColours(DemoTimeline& timeline) {
    struct Shown {
        const char* mail;
        const char* text;
    };
    const Shown colours[] = {
        {"", "色の指定なし = white"},
        {"white", "white"},
        {"black", "black"},
        {"red", "red"},
        {"pink", "pink"},
        {"orange", "orange"},
        {"yellow", "yellow"},
        {"green", "green"},
        {"cyan", "cyan"},
        {"blue", "blue"},
        {"purple", "purple"},
        {"niconicowhite", "niconicowhite"},
        {"white2", "white2 = niconicowhite"},
        {"truered", "truered"},
        {"red2", "red2 = truered"},
        {"passionorange", "passionorange"},
        {"orange2", "orange2 = passionorange"},
        {"madyellow", "madyellow"},
        {"yellow2", "yellow2 = madyellow"},
        {"elementalgreen", "elementalgreen"},
        {"green2", "green2 = elementalgreen"},
        {"marineblue", "marineblue"},
        {"blue2", "blue2 = marineblue"},
        {"nobleviolet", "nobleviolet"},
        {"purple2", "purple2 = nobleviolet"},
    };
    // The 25 entries run from 200 to 200 + 24 * 15 = 560, where the next section begins; more
    // colours would run into it.
    int vpos = 200;
    for (const Shown& colour : colours) {
        timeline.Add(vpos, colour.mail, std::string("色: ") + colour.text);
        vpos += 15;
    }
}

void AddPositionsAndCombinations(DemoTimeline& timeline) {
    timeline.Add(560, "ue", "ue: 上に固定");
    timeline.Add(575, "shita", "shita: 下に固定");
    timeline.Add(590, "naka", "naka: 流れる (既定)");
    for (int i = 0; i < 3; ++i) timeline.Add(600 + 5 * i, "ue", "上の段 " + std::to_string(i + 1));
    for (int i = 0; i < 2; ++i)
        timeline.Add(620 + 5 * i, "shita", "下の段 " + std::to_string(i + 1));

    timeline.Add(630, "big ue yellow", "big ue yellow: 大きく黄色で上に");
    timeline.Add(640, "shita small red", "shita small red: 小さく赤で下に");
    timeline.Add(650, "184 blue2 big shita", "184 blue2 big shita");
    timeline.Add(660, "ue shita", "ue と shita なら ue が勝つ");
    timeline.Add(670, "blue ue", "blue ue: 青で上");
    // The names marineblue and truered contain the letters "ue", so a plain search for that
    // command would pin these two to the top. Their texts say that this must not happen.
    timeline.Add(680, "marineblue", "marineblue の ue では上にならない");
    timeline.Add(690, "truered", "truered の ue でも上にならない");
    // Going by the texts, the place in the mail does not decide the winner: big wins from second
    // place here, red from first place in the next mail and from second place in the last.
    timeline.Add(700, "small big", "small と big なら big");
    timeline.Add(710, "red blue", "red と blue なら red");
    timeline.Add(720, "black niconicowhite", "black と niconicowhite なら black");
    timeline.Add(730, "nobleviolet red", "nobleviolet と red なら red");
}

// Commands count wherever their letters stand, but only in lower case.
void AddCommandsInsideWords(DemoTimeline& timeline) {
    timeline.Add(1050, "biggest", "biggest は big");
    timeline.Add(1060, "smallish", "smallish は small");
    timeline.Add(1070, "queue", "queue の ue で上に");
    timeline.Add(1080, "redshift", "redshift は red");
    timeline.Add(1090, "bluebird", "bluebird は青で流れる");
    timeline.Add(1100, "shitaku", "shitaku の shita で下に");
    timeline.Add(1110, "BIG RED UE", "大文字の BIG RED UE は何もしない");
    timeline.Add(1120, "184", "184: 匿名コメント");
    timeline.Add(1130, "184 green small", "184 green small");
    // The & also makes the writer escape a mail attribute.
    timeline.Add(1140, "red & big", "mail に & が入っても red big");
}

void AddEntitiesAndEmptyTexts(DemoTimeline& timeline) {
    timeline.Add(1160, "", "Tom & Jerry");
    timeline.Add(1170, "", "a < b > c");
    timeline.Add(1180, "", "\"quoted\" & 'apostrophe'");
    timeline.Add(1190, "", "<b>タグではありません</b>");
    ChatElement& references = timeline.Add(1200, "", "");
    // Set through the reference before the next Add can invalidate it. Without textIsMarkup the
    // writer would escape each &, and the text would no longer hold character references.
    references.text = "&#12354;&#x3044;&#x3046; (文字参照)";
    references.textIsMarkup = true;

    // Three ways to have nothing visible to draw: an empty element pair, a self-closing element
    // and a text of spaces only.
    timeline.Add(1230, "", "");
    timeline.Add(1240, "ue", "").selfClosing = true;
    timeline.Add(1250, "", "   ");
    timeline.Add(1270, "", "一行目\n二行目");
}

// Wider than a 640 px picture at the size they ask for; fixed ones must shrink to fit.
void AddOverWide(DemoTimeline& timeline) {
    timeline.Add(
        1300, "",
        "このコメントは画面の幅よりずっと長いので流れる速さが速くなり右から左へ横切るのにち"
        "ょうど三秒かかります");
    timeline.Add(1330, "",
                 "This comment is much wider than a 640 pixel picture at the medium size, so it "
                 "has to move faster to cross in three seconds.");
    timeline.Add(1360, "big", "大きな文字の長いコメントは画面から大きくはみ出します");
    timeline.Add(1390, "ue", "上に固定された長いコメントは画面に収まるように縮小されるはずです");
    timeline.Add(1420, "shita small",
                 "小さい文字でも十分に長ければ画面の幅を超えてしまうので下に固定されたこのコメント"
                 "も縮小されて画面の中に収まります");
    timeline.Add(1450, "big shita cyan", "大きくて長い下のコメントも縮んで収まります");
}

// Chats with equal vpos stay in the order they are added here, since Finish sorts stably. The last
// pair shares mail and text as well, yet both remain separate chats in the file.
void AddSameVposGroups(DemoTimeline& timeline) {
    timeline.Add(1500, "red", "同時 A (先)");
    timeline.Add(1500, "blue", "同時 B (後)");
    timeline.Add(1550, "ue", "同時に上 1");
    timeline.Add(1550, "ue", "同時に上 2");
    timeline.Add(1550, "ue", "同時に上 3");
    timeline.Add(1600, "shita yellow", "同時に下 1");
    timeline.Add(1600, "shita green", "同時に下 2");
    timeline.Add(1650, "", "まったく同じ");
    timeline.Add(1650, "", "まったく同じ");
}

// The five AddBy texts contain no NG word, so only their user id can filter them. The three after
// them come from pool users, so only the word can. If one of the two rules fails, its own comments
// show up.
void AddNgTargets(DemoTimeline& timeline) {
    timeline.AddBy(1700, kSpamUserId, "big red", "今すぐここをクリック!!");
    timeline.AddBy(1760, kSpamUserId, "", "無料で配布中");
    timeline.AddBy(1820, kSpamUserId, "ue", "宣伝です");
    timeline.AddBy(1730, kTrollUserId, "", "つまらん");
    timeline.AddBy(1790, kTrollUserId, "shita", "見る価値なし");
    timeline.Add(1720, "", "ネタバレ: 最後に時計が止まる");
    timeline.Add(1780, "", "spoiler: the pattern never ends");
    timeline.Add(1840, "184", "荒らしに反応する人も荒らし");
    // NG words match case-sensitively, so these stay.
    timeline.Add(1800, "", "Spoiler (大文字なので表示される)");
    timeline.Add(1850, "", "ネタ バレ (間に空白があるので表示される)");
}

// Random short reactions with a mix of mail commands, spread over [from, from + spread].
void AddChatter(DemoTimeline& timeline, int from, int spread, int count) {
    static const std::vector<Weighted<std::string>> kMails = {
        {30, ""},       {20, "184"},  {10, "184 small"}, {5, "small"},
        {4, "big"},     {4, "ue"},    {4, "shita"},      {3, "red"},
        {3, "yellow"},  {2, "green"}, {2, "cyan"},       {2, "pink"},
        {2, "orange2"}, {2, "blue2"}, {1, "shita red"},  {1, "big ue yellow"},
    };
    SplitMix& random = timeline.Random();
    for (int i = 0; i < count; ++i) {
        timeline.Add(from + random.Between(0, spread), PickWeighted(random, kMails),
                     MakeShortReaction(random));
    }
}

// Many comments inside 2.5 s, so that all of them are on screen together just after the
// last one starts: the layout's row search and the per-pass limit get real work.
void AddBurst(DemoTimeline& timeline, int from, int count, bool crowdedFixedRows) {
    static const std::vector<Weighted<std::string>> kMails = {
        {40, ""},         {15, "184"},  {10, "small"},        {6, "big"},    {5, "red"},
        {5, "yellow"},    {3, "cyan"},  {3, "pink"},          {3, "green2"}, {2, "purple"},
        {2, "madyellow"}, {2, "black"}, {2, "niconicowhite"},
    };
    static const std::vector<Weighted<std::string>> kFixedMails = {
        {4, "ue"}, {4, "shita"}, {2, "big ue red"}, {2, "small shita"}, {1, "ue yellow"},
    };
    SplitMix& random = timeline.Random();
    for (int i = 0; i < count; ++i) {
        // Pins about a quarter of a crowded burst but only 6% of another: roughly 50 of 200 chats
        // against 11 of 180.
        const bool fixed = crowdedFixedRows ? random.PerMille(250) : random.PerMille(60);
        const std::string& mail = PickWeighted(random, fixed ? kFixedMails : kMails);
        // Multiplying before dividing keeps the spacing even. With count 180 the last chat gets
        // 179 * 250 / 180 = 248, just inside the 2.5 s, whereas 250 / 180 alone would round down
        // to a step of 1.
        timeline.Add(from + (i * 250) / count, mail, MakeShortReaction(random));
    }
}

void AddOutro(DemoTimeline& timeline) {
    timeline.Add(2850, "", "おつ");
    timeline.Add(2870, "", "Thanks for watching");
    timeline.Add(2900, "big red", "ありがとうございました");
    timeline.Add(2950, "ue pink", "またね");
}

}  // namespace

CommentFile MakeDemoComments() {
    SplitMix random(20240613);
    DemoTimeline timeline(random);
    // Sections may overlap or come out of time order, as the chatter from 1300 does, because
    // Finish sorts by vpos. Their order here still settles ties and which random values each
    // section gets.
    AddIntroAndSizes(timeline);
    AddColours(timeline);
    AddPositionsAndCombinations(timeline);
    AddBurst(timeline, 760, 180, false);
    AddCommandsInsideWords(timeline);
    AddEntitiesAndEmptyTexts(timeline);
    AddOverWide(timeline);
    AddSameVposGroups(timeline);
    AddNgTargets(timeline);
    AddChatter(timeline, 1300, 650, 40);
    AddBurst(timeline, 2000, 200, true);
    AddChatter(timeline, 2300, 550, 35);
    AddOutro(timeline);

    CommentFile file;
    file.threadId = kThreadId;
    // Has to come before the thread element, whose counter is based on the size of file.chats: 553
    // chats give 690.
    file.chats = timeline.Finish();
    // The service's thread counter also counts comments deleted since; it is larger than the
    // number of chats in the file, and the player shows the larger one.
    file.thread = ThreadElement{static_cast<int>(file.chats.size()) + 137, kFirstDate + 86400};
    file.viewCounter = ViewCounterElement{123456, 789, "sm0001"};
    return file;
}

// The user ids are the constants AddNgTargets posts under. The words are spelled out again inside
// its texts, so a change to kNgWords needs a matching change there.
NgEntries MakeDemoNgEntries() {
    NgEntries entries;
    entries.userIds = {kSpamUserId, kTrollUserId};
    entries.words = kNgWords;
    return entries;
}
