// telvo-snapshot run as a user runs it, on the demo media. Its picture must be the video's frame
// at the position reached (checked against ffmpeg's decode of that second) with exactly the
// comments telvo-render draws for that time, at the player's picture size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "E2ePicture.h"
#include "E2eProcess.h"
#include "TelvoPaths.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kRunLimit = 60s;
constexpr double kFrameRate = 30;  // the demo videos'
constexpr int kSeekSlackFrames = 6;
// Two decoders of the same frame differ by colour conversion and, scaled, by filtering; another
// frame of the demo pattern differs by about 15.
constexpr double kSameFrame = 6.0;

std::string BuildFile(const std::string& name) {
    return std::string(TELVO_BINARY_DIR) + "/" + name;
}

std::string DemoMedia(const std::string& name) {
    const std::string path = BuildFile("media/" + name);
    if (!fs::exists(path)) {
        ADD_FAILURE() << "missing demo media " << path << ": run bash tools/make-demo.sh "
                      << TELVO_BINARY_DIR << "/media " << TELVO_BINARY_DIR;
        return {};
    }
    return path;
}

// A folder of the test's own. telvo-snapshot runs from a copy in it: the player's NG word file
// is looked for beside the program, and the build folder's must not count.
class SnapshotFolder {
  public:
    SnapshotFolder() {
        std::string pattern = BuildFile("e2e-sandboxes");
        std::error_code ec;
        fs::create_directories(pattern, ec);
        pattern += "/snapshot-XXXXXX";
        if (mkdtemp(pattern.data())) m_path = pattern;
        const std::string tool = BuildFile("telvo-snapshot");
        if (!m_path.empty() && link(tool.c_str(), Program().c_str()) != 0) {
            fs::copy_file(tool, Program(), ec);
        }
    }
    ~SnapshotFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    std::string Program() const { return m_path + "/telvo-snapshot"; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    bool Ready() const { return !m_path.empty() && access(Program().c_str(), X_OK) == 0; }

  private:
    std::string m_path;
};

ProgramRun RunTool(const std::vector<std::string>& argv) {
    ProgramCommand command;
    command.argv = argv;
    command.environment = {{"TELVO_AUDIO_SINK", "fakesink"}};
    return RunProgram(command, kRunLimit);
}

// ffmpeg's own decode of the video at a time, scaled to the picture size.
RgbPicture FfmpegFrame(const std::string& video, double seconds, int width, int height,
                       const std::string& out) {
    const ProgramRun run =
        RunTool({"/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-ss",
                 std::to_string(seconds), "-i", video, "-frames:v", "1", "-vf",
                 "scale=" + std::to_string(width) + ":" + std::to_string(height), out});
    EXPECT_EQ(run.status, 0) << run.errorOutput;
    return ReadPng(out);
}

// The comments alone at ms over black, as telvo-render draws them.
RgbPicture RenderedComments(const std::string& comments, int width, int height, int ms,
                            double scale, const std::string& out) {
    const ProgramRun run =
        RunTool({BuildFile("telvo-render"), comments, std::to_string(width), std::to_string(height),
                 std::to_string(ms), out, "--scale", std::to_string(scale)});
    EXPECT_EQ(run.status, 0) << run.errorOutput;
    return ReadPng(out);
}

int MaskMismatches(const RgbPicture& a, const RgbPicture& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int mismatches = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        mismatches += IsPureWhite(a.pixels[i]) != IsPureWhite(b.pixels[i]);
    }
    return mismatches;
}

struct SnapshotCase {
    const char* name;
    const char* video;
    const char* seconds;  // as typed
    const char* scale;    // empty: none given
    int width;
    int height;
    int second;  // where the video ends up: the whole second below, as the player seeks
};

void PrintTo(const SnapshotCase& c, std::ostream* out) {
    *out << c.name;
}

class SnapshotTest : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(SnapshotTest, VideoFrameWithTheCommentsDueThen) {
    const SnapshotCase& c = GetParam();
    const std::string video = DemoMedia(c.video);
    ASSERT_FALSE(video.empty());
    SnapshotFolder folder;
    ASSERT_TRUE(folder.Ready());
    std::vector<std::string> argv = {folder.Program(), video, c.seconds, folder.File("snap.png")};
    if (*c.scale) argv.insert(argv.end(), {"--scale", c.scale});
    const ProgramRun run = RunTool(argv);
    ASSERT_EQ(run.status, 0) << run.errorOutput;
    EXPECT_EQ(run.errorOutput, "");

    const RgbPicture snap = ReadPng(folder.File("snap.png"));
    ASSERT_EQ(snap.width, c.width);
    ASSERT_EQ(snap.height, c.height);

    // Comment text: exactly where telvo-render puts it for that second (the demo video has no
    // pure white of its own).
    const double scale = *c.scale ? std::atof(c.scale) : 1.0;
    const RgbPicture comments = RenderedComments(DemoMedia("demo.xml"), c.width, c.height,
                                                 c.second * 1000, scale, folder.File("c.png"));
    ASSERT_FALSE(comments.Empty());
    EXPECT_GT(CountPixels(comments, comments.Whole(), IsPureWhite), 300);
    EXPECT_EQ(MaskMismatches(snap, comments), 0);

    // Elsewhere, the video's frame of that second: near ffmpeg's own decode, and clearly not
    // the frame one second later (the pattern's clock and moving parts differ). The GStreamer
    // seek in FLV files lands up to a few frames before the second, so the nearest of the
    // frames just before it counts.
    const auto noComment = [&](int x, int y) { return comments.At(x, y) == 0; };
    double difference = 255;
    for (int framesBefore = 0; framesBefore <= kSeekSlackFrames; ++framesBefore) {
        const RgbPicture frame = FfmpegFrame(video, c.second - framesBefore / kFrameRate, c.width,
                                             c.height, folder.File("frame.png"));
        difference = std::min(difference, MeanDifference(snap, frame, snap.Whole(), noComment));
    }
    const RgbPicture later =
        FfmpegFrame(video, c.second + 1, c.width, c.height, folder.File("later.png"));
    const double otherDifference = MeanDifference(snap, later, snap.Whole(), noComment);
    EXPECT_LT(difference, kSameFrame);
    EXPECT_GT(otherDifference, difference * 2);
}

INSTANTIATE_TEST_SUITE_P(
    DemoVideos, SnapshotTest,
    ::testing::Values(SnapshotCase{"mp4", "demo.mp4", "10", "", 640, 360, 10},
                      SnapshotCase{"flv_h264_between_seconds", "demo.flv", "7.5", "", 640, 360, 7},
                      SnapshotCase{"flv1", "demo-flv1.flv", "3", "", 640, 360, 3},
                      SnapshotCase{"mp4_at_1_5", "demo.mp4", "4", "1.5", 960, 540, 4}),
    [](const ::testing::TestParamInfo<SnapshotCase>& info) {
        return std::string(info.param.name);
    });

TEST(SnapshotTool, FlashMovieWithComments) {
    SnapshotFolder folder;
    ASSERT_TRUE(folder.Ready());
    // A movie of ffmpeg's SWF writer (MJPEG frames, 10 fps), with the demo's comments beside it.
    const ProgramRun made =
        RunTool({"/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 "testsrc2=size=320x240:rate=10:duration=3", "-c:v", "mjpeg", "-f", "swf",
                 folder.File("movie.swf")});
    ASSERT_EQ(made.status, 0) << made.errorOutput;
    fs::copy_file(DemoMedia("demo.xml"), folder.File("movie.xml"));

    const ProgramRun run = RunTool({folder.Program(), folder.File("movie.swf"), "1.5",
                                    folder.File("snap.png"), "--scale", "2"});
    ASSERT_EQ(run.status, 0) << run.errorOutput;
    const RgbPicture snap = ReadPng(folder.File("snap.png"));
    ASSERT_EQ(snap.width, 640);
    ASSERT_EQ(snap.height, 480);
    // Frame 15 at 10 fps is 1500 ms, where the comments are taken.
    const RgbPicture comments =
        RenderedComments(folder.File("movie.xml"), 640, 480, 1500, 2.0, folder.File("c.png"));
    EXPECT_GT(CountPixels(comments, comments.Whole(), IsPureWhite), 300);
    EXPECT_EQ(MaskMismatches(snap, comments), 0);
    EXPECT_GT(DistinctColours(snap, snap.Whole()), 100) << "no movie picture under the comments";
}

TEST(SnapshotTool, PlayerNgWordsHideComments) {
    // Between 17 and 18.5 s the demo has comments of NG users and with NG words.
    SnapshotFolder plain;
    SnapshotFolder withNgFile;
    ASSERT_TRUE(plain.Ready() && withNgFile.Ready());
    fs::copy_file(DemoMedia("NGword.ini"), withNgFile.File("NGword.ini"));
    const RgbPicture comments =
        RenderedComments(DemoMedia("demo.xml"), 640, 360, 18000, 1.0, plain.File("c.png"));

    for (const SnapshotFolder* folder : {&plain, &withNgFile}) {
        const ProgramRun run =
            RunTool({folder->Program(), DemoMedia("demo.mp4"), "18", folder->File("snap.png")});
        ASSERT_EQ(run.status, 0) << run.errorOutput;
    }
    const RgbPicture all = ReadPng(plain.File("snap.png"));
    const RgbPicture filtered = ReadPng(withNgFile.File("snap.png"));
    EXPECT_EQ(MaskMismatches(all, comments), 0);
    EXPECT_LT(CountPixels(filtered, filtered.Whole(), IsPureWhite),
              CountPixels(all, all.Whole(), IsPureWhite) - 100);
}

TEST(SnapshotTool, MalformedCommentFileGivesThePictureWithoutComments) {
    SnapshotFolder folder;
    ASSERT_TRUE(folder.Ready());
    fs::create_symlink(DemoMedia("demo.mp4"), folder.File("clip.mp4"));
    std::ofstream(folder.File("clip.xml")) << "<packet><chat vpos=\"100\">cut off";
    const ProgramRun run =
        RunTool({folder.Program(), folder.File("clip.mp4"), "5", folder.File("snap.png")});
    EXPECT_EQ(run.status, 0) << run.errorOutput;
    // The player's message, passed on.
    EXPECT_NE(run.errorOutput.find("XML読み込みエラー"), std::string::npos) << run.errorOutput;
    const RgbPicture snap = ReadPng(folder.File("snap.png"));
    ASSERT_EQ(snap.width, 640);
    EXPECT_EQ(CountPixels(snap, snap.Whole(), IsPureWhite), 0);
    EXPECT_GT(DistinctColours(snap, snap.Whole()), 300);
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;  // "@demo" is demo.mp4, "@out" the output in the folder,
                                         // "@folder/" a file in it
    int status;
    const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class SnapshotRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SnapshotRefusalTest, OneLineReasonAndNoPicture) {
    SnapshotFolder folder;
    ASSERT_TRUE(folder.Ready());
    std::ofstream(folder.File("garbled.mp4")) << "not a video, just words";
    std::vector<std::string> argv = {folder.Program()};
    for (const std::string& argument : GetParam().arguments) {
        if (argument == "@demo") {
            argv.push_back(DemoMedia("demo.mp4"));
        } else if (argument == "@out") {
            argv.push_back(folder.File("out.png"));
        } else if (argument.rfind("@folder/", 0) == 0) {
            argv.push_back(folder.File(argument.substr(8)));
        } else {
            argv.push_back(argument);
        }
    }
    const ProgramRun run = RunTool(argv);
    EXPECT_EQ(run.status, GetParam().status) << run.errorOutput;
    EXPECT_EQ(run.errorOutput.rfind("telvo-snapshot: ", 0), 0u) << run.errorOutput;
    EXPECT_NE(run.errorOutput.find(GetParam().says), std::string::npos) << run.errorOutput;
    // The reason is one line; usage errors add the usage line.
    const auto lines = std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n');
    EXPECT_EQ(lines, GetParam().status == 2 ? 2 : 1) << run.errorOutput;
    EXPECT_FALSE(fs::exists(folder.File("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    BadRequests, SnapshotRefusalTest,
    ::testing::Values(
        RefusalCase{"missing_video", {"@folder/none.mp4", "1", "@out"}, 1, "no such file"},
        RefusalCase{"folder_as_video", {"@folder/", "1", "@out"}, 1, "no such file"},
        RefusalCase{"not_a_video", {"@folder/garbled.mp4", "1", "@out"}, 1, "cannot load"},
        RefusalCase{"at_the_end", {"@demo", "30", "@out"}, 1, "before the end"},
        RefusalCase{"unwritable_output", {"@demo", "1", "/nonexistent/out.png"}, 1, "cannot write"},
        RefusalCase{"too_few_arguments", {"@demo", "1"}, 2, "expected 3 arguments"},
        RefusalCase{"seconds_not_a_number", {"@demo", "ten", "@out"}, 2, "SECONDS"},
        RefusalCase{"negative_seconds", {"@demo", "-1", "@out"}, 2, "SECONDS"},
        RefusalCase{"zero_scale", {"@demo", "1", "@out", "--scale", "0"}, 2, "--scale"},
        RefusalCase{"scale_without_value", {"@demo", "1", "@out", "--scale"}, 2, "--scale"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
