/*
 * Builds synthetic comments for the benches, each stored beside the strings that it views. One
 * seeded generator feeds every draw in a fixed order, so adding or moving a draw changes all the
 * comments after it. The mail text goes through InterpretMail: position is stored in the comment,
 * while size stays beside it for AddComment. Colour isn't set here, so a caller that needs it must
 * interpret the mail again.
 */
#pragma once
// A reproducible stream of comments shaped like a busy comment file: short texts repeated a
// lot (a skewed pick from common phrases), a share of one-off texts, a realistic mail mix.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "comments/Comment.h"
#include "comments/MailCommands.h"

// comment's views point at text, userId and mail: keep each element where it is made.
struct StreamedComment {
    Comment comment;
    CommentSize size;
    std::string text;
    std::string userId;
    std::string mail;
};

// Elements come in the order drawn, not sorted by start time. spanMs must not be negative, and a
// count of 0 gives an empty stream.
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
    // Three of the 20 entries are empty, so about 15% of comments carry no mail.
    static const char* const kMails[] = {
        "",      "",           "",        "184",        "big",        "small",      "ue",
        "shita", "red",        "ue red",  "shita blue", "big yellow", "green",      "pink",
        "cyan",  "184 white2", "purple2", "marineblue", "big ue",     "small shita"};
    static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け",
                                        "こ", "さ", "し", "す", "せ", "そ", "ア", "イ", "ウ",
                                        "w",  "8",  "!",  "?",  "a",  "b",  "c"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> start(0, spanMs);
    // Earlier phrases are likelier: the first gets about 15%, the second 12.75%, the third 10.8%.
    std::geometric_distribution<int> phrase(0.15);
    std::uniform_int_distribution<int> mail(0, static_cast<int>(std::size(kMails)) - 1);
    std::uniform_int_distribution<int> kana(0, static_cast<int>(std::size(kKana)) - 1);
    std::uniform_int_distribution<int> length(3, 40);
    std::uniform_int_distribution<int> percent(0, 99);

    // Reserved once: the elements never move.
    std::vector<StreamedComment> stream(count);
    for (StreamedComment& item : stream) {
        Comment& comment = item.comment;
        // Integer division rounds down to tens: 1237 becomes 1230.
        comment.startMs = start(random) / 10 * 10;
        comment.endMs = comment.startMs + kCommentDurationMs;
        if (percent(random) < 30) {
            for (int n = length(random); n > 0; --n) item.text += kKana[kana(random)];
        } else {
            // The draw has no upper bound, so the remainder wraps it: 30 picks the first of the 30
            // phrases again.
            item.text = kPhrases[phrase(random) % std::size(kPhrases)];
        }
        item.mail = kMails[mail(random)];
        item.userId = "user" + std::to_string(random() % 5000);
        // The views are set once the strings are final, since changing a string later could leave
        // its view dangling.
        comment.text = item.text;
        comment.mail = item.mail;
        comment.userId = item.userId;
        const MailCommands commands = InterpretMail(comment.mail);
        comment.position = commands.position;
        item.size = commands.size;
    }
    // Returning the local vector hands over its storage, so the elements stay in place and their
    // views hold.
    return stream;
}
