// Why a video does not open, as the file system shows it, and the words the player uses for it.
#include "media/MediaOpenFailure.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <set>
#include <string>

#include "../app/TempFolder.h"
#include "ui/OpenFailureText.h"

namespace {

// The plain file holds only the word "bytes", which is no video, yet it must come out as None.
// That answer therefore speaks for the state of the file and not for its contents, which are left
// to the decoder.
TEST(MediaOpenFailure, TheFilesOwnStateIsToldApartBeforeAnyDecoder) {
    TempFolder folder;
    WriteTextFile(folder.File("video.mp4"), "bytes");
    WriteTextFile(folder.File("empty.mp4"), "");
    mkdir(folder.File("folder.mp4").c_str(), 0700);
    // Asserted because the row below depends on it: without the fifo the path would simply be
    // absent and would read as Missing instead of NotAFile.
    ASSERT_EQ(mkfifo(folder.File("fifo.mp4").c_str(), 0600), 0);
    // The link itself exists but its target is never created, so the expected Missing shows that
    // links are followed. The link to video.mp4 gives None for the same reason.
    symlink(folder.File("nowhere").c_str(), folder.File("dangling.mp4").c_str());
    symlink(folder.File("video.mp4").c_str(), folder.File("link.mp4").c_str());
    struct Case {
        std::string path;
        MediaOpenProblem expected;
    } cases[] = {
        {folder.File("video.mp4"), MediaOpenProblem::None},
        {folder.File("link.mp4"), MediaOpenProblem::None},
        {folder.File("absent.mp4"), MediaOpenProblem::Missing},
        {folder.File("dangling.mp4"), MediaOpenProblem::Missing},
        {"", MediaOpenProblem::Missing},
        {folder.File("empty.mp4"), MediaOpenProblem::NotMedia},
        {folder.File("folder.mp4"), MediaOpenProblem::NotAFile},
        // Would block a plain open for ever, or read without end.
        {folder.File("fifo.mp4"), MediaOpenProblem::NotAFile},
        {"/dev/zero", MediaOpenProblem::NotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckMediaFile(c.path).problem, c.expected);
    }
}

// The last field between the bars decides the package: a decoder request is answered from its
// media type. A decoder for a type nobody knows still gets the libav package, while a request for
// an element, or an empty detail, gets no package at all.
TEST(MediaOpenFailure, MissingPluginsNameTheDebianPackageThatAddsThem) {
    struct Case {
        std::string detail, package;
    } cases[] = {
        {"gstreamer|1.0|telvo|H.265 decoder|decoder-video/x-h265, profile=(string)main",
         "gstreamer1.0-libav"},
        {"gstreamer|1.0|telvo|H.264 decoder|decoder-video/x-h264, stream-format=avc",
         "gstreamer1.0-libav"},
        {"gstreamer|1.0|telvo|Flash demuxer|decoder-video/x-flv", "gstreamer1.0-plugins-good"},
        {"gstreamer|1.0|telvo|Opus decoder|decoder-audio/x-opus", "gstreamer1.0-plugins-base"},
        {"gstreamer|1.0|telvo|some codec|decoder-video/x-unheard-of", "gstreamer1.0-libav"},
        {"gstreamer|1.0|telvo|a sink|element-pulsesink", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(DebianPackageForMissingPlugin(c.detail), c.package);
    }
}

// The limit counts characters, not bytes, and includes the ellipsis. What remains after it is
// halved, with the odd character going to the tail: a limit of 10 keeps 4 + 1 + 5, a limit of 12
// keeps 5 + 1 + 6, and 120 keeps 59 + 1 + 60. A text exactly as long as the limit stays whole.
TEST(OpenFailureText, LongPathsLoseTheirMiddleNeverHalfACharacter) {
    struct Case {
        std::string text;
        std::size_t most;
        std::string expected;
    } cases[] = {
        {"/short/path.mp4", 20, "/short/path.mp4"},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghijk", 10, "abcd…ghijk"},
        {"/動画/とても長いフォルダの名前/clip.mp4", 12, "/動画/と…ip.mp4"},
        {std::string(4096, 'x'), 120, std::string(59, 'x') + "…" + std::string(60, 'x')},
    };
    for (const Case& c : cases) {
        // The trace is cut to 40 bytes because the last row is 4096 long.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(ElideMiddle(c.text, c.most), c.expected);
    }
}

TEST(OpenFailureText, TheMessageSaysWhatIsMissingAndWhereToGetIt) {
    // The two zeros are the width and height, which matter to the TooLarge message checked further
    // down.
    MediaOpenFailure failure{MediaOpenProblem::Unsupported, "H.265 (Main Profile) decoder",
                             "gstreamer1.0-libav", 0, 0};
    const std::string path = "/v/" + std::string(5000, 'a') + ".mp4";
    const std::string message = OpenFailureMessage(failure, path);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the message begins with this text.
    EXPECT_EQ(message.rfind("読み込みに失敗しました: 対応していない形式です\n", 0), 0u) << message;
    EXPECT_NE(message.find("H.265 (Main Profile) decoder"), std::string::npos);
    EXPECT_NE(message.find("gstreamer1.0-libav"), std::string::npos);
    // A 5000-character path would make the box wider than any screen.
    EXPECT_LT(message.size(), 600u);
    EXPECT_NE(message.find("/v/aaaa"), std::string::npos);
    EXPECT_NE(message.find("aaaa…aaaa"), std::string::npos);
    // The last 8 bytes are plain ASCII from the end of the path, so this shows both that the tail
    // with the extension survives and that nothing follows the path.
    EXPECT_EQ(message.substr(message.size() - 8), "aaaa.mp4");
    EXPECT_EQ(OpenFailureStatus(failure),
              "読み込みに失敗しました: 対応していない形式です (H.265 (Main Profile) decoder)");
}

// Every reason has words of its own, translated as a whole line, with the path last in the box.
TEST(OpenFailureText, EachReasonHasItsOwnWordsInTheInterfaceLanguage) {
    // None is left out because it describes no failure. The list is kept by hand, so a reason
    // added to the enum is tested only once it is added here too.
    const MediaOpenProblem problems[] = {MediaOpenProblem::Missing,     MediaOpenProblem::NotAFile,
                                         MediaOpenProblem::Unreadable,  MediaOpenProblem::NotMedia,
                                         MediaOpenProblem::Unsupported, MediaOpenProblem::Corrupt,
                                         MediaOpenProblem::TooLarge};
    // Stands in for the catalogue: marks every text it is asked for (a translation keeps the
    // line break that ends its original).
    const TranslateText marked = [](const char* text) { return std::string("EN:") + text; };
    std::set<std::string> statuses;
    for (const MediaOpenProblem problem : problems) {
        SCOPED_TRACE(static_cast<int>(problem));
        // Each reason gets the same empty detail and the same size, so two statuses can differ
        // only in their wording.
        const MediaOpenFailure failure{problem, {}, {}, 20000, 20000};
        const std::string status = OpenFailureStatus(failure, marked);
        EXPECT_TRUE(statuses.insert(status).second) << "shared with another reason: " << status;
        EXPECT_EQ(status.rfind("EN:", 0), 0u) << status;
        EXPECT_EQ(status.find('\n'), std::string::npos) << status;
        const std::string message = OpenFailureMessage(failure, "/v/clip.mp4", marked);
        // The box opens with the same translated line as the status, but there it keeps its line
        // break.
        EXPECT_EQ(message.rfind(status + "\n", 0), 0u) << message;
        EXPECT_EQ(message.substr(message.size() - 11), "/v/clip.mp4") << message;
    }
    // Unequal sides show that the width comes first, which the equal ones in the loop could not.
    EXPECT_NE(OpenFailureMessage({MediaOpenProblem::TooLarge, {}, {}, 20000, 9000}, "/v", marked)
                  .find("20000x9000"),
              std::string::npos);
}

}  // namespace
