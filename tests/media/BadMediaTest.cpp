// The GStreamer backend on files it cannot play, or only partly: Load answers quickly, leaves
// the backend usable, and repeated loads leak no threads or open files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "MediaTestFiles.h"
#include "media/FlvMediaBackend.h"

namespace {

using std::chrono::milliseconds;

std::int64_t Ms(wxLongLong value) {
    return value.GetValue();
}

// Files the backend must refuse, written into a fresh folder.
struct BadFiles {
    std::string missing, empty, headerCut, text, garbage, folder;

    struct Bad {
        const char* what;
        std::string path;
        MediaOpenProblem why;
    };
    std::vector<Bad> All() const {
        return {{"missing file", missing, MediaOpenProblem::Missing},
                {"empty file", empty, MediaOpenProblem::NotMedia},
                {"MP4 cut inside its header", headerCut, MediaOpenProblem::Corrupt},
                {"text file named .flv", text, MediaOpenProblem::NotMedia},
                {"random bytes named .mp4", garbage, MediaOpenProblem::NotMedia},
                {"folder named .flv", folder, MediaOpenProblem::Unreadable}};
    }
};

BadFiles MakeBadFiles(const std::string& demoMp4) {
    const std::string dir = FreshTempFolder("bad-media");
    BadFiles files;
    files.missing = dir + "/missing.flv";
    files.empty = dir + "/empty.mp4";
    WriteFile(files.empty, "");
    files.headerCut = dir + "/header-cut.mp4";
    WriteFile(files.headerCut, ReadFile(demoMp4).substr(0, 16 * 1024));  // the index is ~33 KB
    files.text = dir + "/text.flv";
    WriteFile(files.text, "これは動画ではありません\nnot a video, just text\n");
    files.garbage = dir + "/garbage.mp4";
    std::mt19937 random(4);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    WriteFile(files.garbage, noise);
    files.folder = dir + "/folder.flv";
    mkdir(files.folder.c_str(), 0700);
    return files;
}

void ExpectUnloaded(wxFLVMediaBackend& backend) {
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    EXPECT_EQ(backend.GetVideoSize(), wxSize(400, 300));
    EXPECT_EQ(Ms(backend.GetPosition()), 0);
    EXPECT_EQ(Ms(backend.GetDuration()), 0);
    EXPECT_FALSE(backend.Play());
    backend.SetDrawSize(64, 36);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 36);
    cairo_t* cr = cairo_create(surface);
    EXPECT_EQ(backend.DrawFrame(cr), 0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

TEST(FlvMediaBackendBadInput, RefusesFilesItCannotPlay) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    const BadFiles files = MakeBadFiles(demo);
    wxFLVMediaBackend backend;
    for (const auto& [what, path, why] : files.All()) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(backend.Load(path));
        EXPECT_EQ(backend.LastOpenFailure().problem, why);
        ExpectUnloaded(backend);
        // A refused file leaves nothing behind: the next good file loads and plays.
        ASSERT_TRUE(backend.Load(demo));
        EXPECT_EQ(backend.LastOpenFailure().problem, MediaOpenProblem::None);
        EXPECT_EQ(backend.GetVideoSize(), wxSize(640, 360));
        EXPECT_FALSE(backend.Load(path));
        ExpectUnloaded(backend);
    }
}

// No decoder for the video's codec (the installed ones are ranked out, as if the package were
// missing): the reason names what is missing and the package that adds it.
TEST(FlvMediaBackendBadInputDeathTest, AMissingDecoderIsNamedWithItsPackage) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    // Read when GStreamer starts: the death test's child is a fresh run of this program, which
    // starts it again with the variable set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("GST_PLUGIN_FEATURE_RANK", "avdec_h264:NONE,openh264dec:NONE", 1);
    EXPECT_EXIT(
        {
            gst_init(nullptr, nullptr);
            wxFLVMediaBackend backend;
            const bool loaded = backend.Load(demo);
            const MediaOpenFailure why = backend.LastOpenFailure();
            std::fprintf(stderr, "problem=%d detail=%s package=%s\n", static_cast<int>(why.problem),
                         why.detail.c_str(), why.package.c_str());
            _exit(!loaded && why.problem == MediaOpenProblem::Unsupported &&
                          why.detail.find("H.264") != std::string::npos &&
                          why.package == "gstreamer1.0-libav"
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "package=gstreamer1.0-libav");
    unsetenv("GST_PLUGIN_FEATURE_RANK");
}

TEST(FlvMediaBackendBadInput, PlaysAudioWithoutVideoAt400x300) {
    const std::string audio = DemoMedia("audio-only.mp4");
    ASSERT_FALSE(audio.empty());
    wxFLVMediaBackend backend;
    ASSERT_TRUE(backend.Load(audio));
    EXPECT_EQ(backend.GetVideoSize(), wxSize(400, 300));
    EXPECT_NEAR(Ms(backend.GetDuration()), 5000, 100);
    backend.SetDrawSize(400, 300);
    ASSERT_TRUE(backend.Play());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Ms(backend.GetPosition()) <= 200 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_GT(Ms(backend.GetPosition()), 200) << "the sound-only file does not play";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
    cairo_t* cr = cairo_create(surface);
    EXPECT_EQ(backend.DrawFrame(cr), 0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(FlvMediaBackendBadInput, ACutOffDownloadPlaysToItsEnd) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    const std::string cut = FreshTempFolder("cut-media") + "/half.mp4";
    const std::string bytes = ReadFile(demo);
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));  // the index promises 30 s, half is there

    wxFLVMediaBackend backend;
    ASSERT_TRUE(backend.Load(cut));
    EXPECT_EQ(backend.GetVideoSize(), wxSize(640, 360));
    const std::int64_t duration = Ms(backend.GetDuration());
    backend.SetPosition(13000);
    ASSERT_TRUE(backend.Play());
    // Where the data stops the position must reach the duration, or nobody would ever stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Ms(backend.GetPosition()) < duration && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_EQ(Ms(backend.GetPosition()), duration);
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_PLAYING);
}

TEST(FlvMediaBackendBadInput, AStalledFileFailsWhileStillStalled) {
    const std::string demo = DemoMedia("demo.flv");
    ASSERT_FALSE(demo.empty());
    const std::string fifo = FreshTempFolder("stalled-media") + "/stalled.flv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer sends the start of an FLV file and then nothing, until the load has answered
    // or half a minute has passed.
    std::atomic<bool> loadAnswered{false};
    std::atomic<bool> writerGaveUp{false};
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) {
            return;
        }
        const std::string start = ReadFile(demo).substr(0, 13);  // file header, no tags
        EXPECT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!loadAnswered && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(20));
        }
        writerGaveUp = !loadAnswered;
        close(fd);
    });
    wxFLVMediaBackend backend;
    const int threadsBefore = ThreadCount();
    const bool loaded = backend.Load(fifo);
    loadAnswered = true;
    writer.join();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(writerGaveUp) << "Load waited for the stalled file instead of giving up";
    ExpectUnloaded(backend);
    // Once the file ends, the abandoned pipeline finishes stopping and its threads go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ThreadCount() > threadsBefore && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    std::printf("[ counts   ] threads %d -> %d\n", threadsBefore, ThreadCount());
    EXPECT_LE(ThreadCount(), threadsBefore);
}

TEST(FlvMediaBackendBadInput, RepeatedLoadsLeakNoThreadsOrFiles) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    const BadFiles files = MakeBadFiles(demo);
    // Without the cut MP4: GStreamer sometimes neither prerolls nor fails on it, and the wait
    // for it to give up would make this loop take minutes. The stalled-file test covers that
    // way out.
    std::vector<std::pair<const char*, std::string>> bad;
    for (const auto& file : files.All()) {
        if (file.path != files.headerCut) {
            bad.emplace_back(file.what, file.path);
        }
    }
    wxFLVMediaBackend backend;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 360);
    cairo_t* cr = cairo_create(surface);
    const auto round = [&](int i) {
        EXPECT_FALSE(backend.Load(bad[i % bad.size()].second)) << bad[i % bad.size()].first;
        ASSERT_TRUE(backend.Load(demo));
        backend.SetDrawSize(640, 360);
        backend.Play();
        backend.DrawFrame(cr);
        backend.Stop();
    };
    // The first rounds start GStreamer's shared helper threads.
    for (int i = 0; i < 3; ++i) {
        round(i);
    }
    const int threadsBefore = ThreadCount();
    const int filesBefore = OpenFileCount();
    for (int i = 0; i < 50; ++i) {
        round(i);
    }
    ASSERT_TRUE(backend.Load(files.text) == false);  // drops the last pipeline
    std::printf("[ counts   ] threads %d -> %d, files %d -> %d\n", threadsBefore, ThreadCount(),
                filesBefore, OpenFileCount());
    EXPECT_LE(ThreadCount(), threadsBefore);
    EXPECT_LE(OpenFileCount(), filesBefore);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
