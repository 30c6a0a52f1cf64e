/*
 * Turns a failed open into text for a message box or a status line. Both builders start from one
 * headline per problem, so the two places agree on the cause, and both pass fixed texts through
 * the translator while the failure's detail, package and the path go in as they are. The message
 * adds lines for what is known and ends with the shortened path; the status strips the line break
 * and stays on one line.
 */
#include "ui/OpenFailureText.h"

#include <vector>

namespace {

// A message box this wide in characters still fits a small screen.
constexpr std::size_t kMaxPathCharacters = 120;

// The first line of the message, ending in its line break (the catalogue's ids include it).
const char* Headline(MediaOpenProblem problem) {
    switch (problem) {
        case MediaOpenProblem::None:
        case MediaOpenProblem::Missing:
            return "指定されたファイルは存在しません\n";
        case MediaOpenProblem::NotAFile:
            return "再生できるファイルではありません（フォルダや特殊なファイルです）\n";
        case MediaOpenProblem::Unreadable:
            return "ファイルを読み込めません（読み取りの権限がないか、読み取りに失敗しました）\n";
        case MediaOpenProblem::NotMedia:
            return "読み込みに失敗しました: 動画ファイルではありません\n";
        case MediaOpenProblem::Unsupported:
            return "読み込みに失敗しました: 対応していない形式です\n";
        case MediaOpenProblem::Corrupt:
            return "読み込みに失敗しました: ファイルが壊れているか、途中で切れています\n";
        case MediaOpenProblem::TooLarge:
            return "読み込みに失敗しました: 動画の画面が大きすぎます\n";
    }
    // Reached only by a value outside the cases above, so a headline is returned for it too.
    return "読み込みに失敗しました\n";
}

// Start offsets of the UTF-8 characters of s.
std::vector<std::size_t> CharacterStarts(const std::string& s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; every other byte begins a character, so
        // its offset is a place where the string can be cut.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

std::string Translated(const char* text, TranslateText translate) {
    return translate ? translate(text) : std::string(text);
}

}  // namespace

std::string ElideMiddle(const std::string& utf8, std::size_t maxCharacters) {
    const std::vector<std::size_t> starts = CharacterStarts(utf8);
    // Below 3 there is no room for the ellipsis with a character on each side, so the text comes
    // back whole.
    if (starts.size() <= maxCharacters || maxCharacters < 3) return utf8;
    const std::size_t keep = maxCharacters - 1;  // one for the ellipsis
    // An odd remainder favours the tail: a limit of 120 keeps 119 characters, 59 from the start
    // and 60 from the end.
    const std::size_t head = keep / 2;
    const std::size_t tail = keep - head;
    return utf8.substr(0, starts[head]) + "…" + utf8.substr(starts[starts.size() - tail]);
}

std::string OpenFailureMessage(const MediaOpenFailure& failure, const std::string& utf8Path,
                               TranslateText translate) {
    std::string text = Translated(Headline(failure.problem), translate);
    if (failure.problem == MediaOpenProblem::Unsupported && !failure.detail.empty()) {
        text += Translated("不足しているもの: ", translate) + failure.detail + "\n";
    }
    if (failure.problem == MediaOpenProblem::Unsupported && !failure.package.empty()) {
        text += Translated("入れると再生できるかもしれないパッケージ: ", translate) +
                failure.package + "\n";
    }
    if (failure.problem == MediaOpenProblem::TooLarge) {
        text += std::to_string(failure.width) + "x" + std::to_string(failure.height) + "\n";
    }
    return text + ElideMiddle(utf8Path, kMaxPathCharacters);
}

std::string OpenFailureStatus(const MediaOpenFailure& failure, TranslateText translate) {
    std::string line = Translated(Headline(failure.problem), translate);
    // Removed after translating, because the lookup needs the text with its line break; a
    // translation without one is left alone.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (failure.problem == MediaOpenProblem::Unsupported && !failure.detail.empty()) {
        line += " (" + failure.detail + ")";
    }
    return line;
}
