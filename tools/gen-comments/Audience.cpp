/*
 * Builds user ids and short texts by drawing from the SplitMix the caller passes in; nothing else
 * changes between calls. A short reaction is either a fixed string from a table or a laugh made by
 * repeating one piece.
 */
#include "Audience.h"

#include <vector>

namespace {

const std::vector<std::string> kReactions = {
    "きたー",     "キタ━━━━(ﾟ∀ﾟ)━━━━!!",
    "かわいい",   "かわいいいいい",
    "うまい",     "すごい",
    "すげえ",     "神",
    "神回",       "ここすき",
    "鳥肌",       "涙出た",
    "えっ",       "あっ",
    "おおお",     "ファッ！？",
    "!?",         "？？？",
    "最高",       "待ってた",
    "期待",       "うぽつ",
    "初見",       "こんばんは",
    "こんにちは", "おはよう",
    "ただいま",   "おかえり",
    "それな",     "わかる",
    "なるほど",   "←",
    "↑",          "草",
    "草生える",   "wktk",
    "GJ",         "nice",
    "lol",        "omg",
    "yes!",       "no way",
    "cute",       "wow",
    "first",      "here we go",
    "kita!",      "ｷﾀｰ",
    "ﾜﾛﾀ",        "おつ",
    "乙",         "おつかれー",
    "いいね",     "もう一回",
    "リピート",
};

}  // namespace

std::string MakeUserId(SplitMix& random) {
    // 26 + 26 + 10 + 2 = 64 characters, the bound given to Below. Change both together: index 64
    // is the terminating null.
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string id;
    for (int i = 0; i < 27; ++i) id += kAlphabet[random.Below(64)];
    return id;
}

std::string MakeRepeatedLaugh(SplitMix& random) {
    static const std::vector<Weighted<std::string>> kPieces = {
        {40, "ｗ"}, {20, "w"}, {15, "８"}, {10, "8"}, {5, "草"}, {5, "笑"}, {5, "ー"},
    };
    const std::string& piece = PickWeighted(random, kPieces);
    // Mostly short, now and then a long run.
    const int count = random.PerMille(850) ? random.Between(1, 8) : random.Between(9, 30);
    // A long vowel mark needs a kana to lengthen, so one goes in front: count 3 gives "えーーー".
    if (piece == "ー") return "え" + Repeat(piece, count);
    return Repeat(piece, count);
}

std::string MakeShortReaction(SplitMix& random) {
    if (random.PerMille(400)) return MakeRepeatedLaugh(random);
    return random.Pick(kReactions);
}
