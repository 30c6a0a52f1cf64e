#pragma once
// A reproducible stream of comments shaped like a busy comment file: short texts repeated a
// lot (a skewed pick from common phrases), a share of one-off texts, a realistic mail mix.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "comments/Comment.h"
#include "comments/MailCommands.h"

struct StreamedComment {
    Comment comment;
    CommentSize size;
};

inline std::vector<StreamedComment> MakeCommentStream(std::size_t count, std::int32_t spanMs,
                                                      std::uint32_t seed = 1) {
    static const char* const kPhrases[] = {
        "草",         "ｗｗｗ",
        "www",        "8888888",
        "うぽつ",     "かわいい",
        "きたー",     "ｷﾀ━━━(ﾟ∀ﾟ)━━━!!",
        "ここすき",   "弾幕薄いよ！何やってんの！",
        "lol",        "nice",
        "GG",         "おつ",
        "神回",       "初見です",
        "ありがとう", "すごい",
        "えっ",       "？？？",
        "wktk",       "かっこいい",
        "泣いた",     "ここ好き",
        "待ってた",   "最高",
        "やったー",   "これは良い",
        "つよい",     "はやい",
    };
    static const char* const kMails[] = {
        "",      "",           "",        "184",        "big",        "small",      "ue",
        "shita", "red",        "ue red",  "shita blue", "big yellow", "green",      "pink",
        "cyan",  "184 white2", "purple2", "marineblue", "big ue",     "small shita"};
    static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け",
                                        "こ", "さ", "し", "す", "せ", "そ", "ア", "イ", "ウ",
                                        "w",  "8",  "!",  "?",  "a",  "b",  "c"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> start(0, spanMs);
    std::geometric_distribution<int> phrase(0.15);
    std::uniform_int_distribution<int> mail(0, static_cast<int>(std::size(kMails)) - 1);
    std::uniform_int_distribution<int> kana(0, static_cast<int>(std::size(kKana)) - 1);
    std::uniform_int_distribution<int> length(3, 40);
    std::uniform_int_distribution<int> percent(0, 99);

    std::vector<StreamedComment> stream;
    stream.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Comment comment;
        comment.startMs = start(random) / 10 * 10;
        comment.endMs = comment.startMs + kCommentDurationMs;
        if (percent(random) < 30) {
            for (int n = length(random); n > 0; --n) comment.text += kKana[kana(random)];
        } else {
            comment.text = kPhrases[phrase(random) % std::size(kPhrases)];
        }
        comment.mail = kMails[mail(random)];
        comment.userId = "user" + std::to_string(random() % 5000);
        const MailCommands commands = InterpretMail(comment.mail);
        comment.position = commands.position;
        stream.push_back({std::move(comment), commands.size});
    }
    return stream;
}
