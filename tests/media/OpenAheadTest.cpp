// The file named at start-up, opened on a thread of its own before the window exists: only a
// Load of that same name takes it, it plays as a file the backend opened itself would, and a
// failure reads as the backend's own.
#include "media/OpenAhead.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "MediaTestFiles.h"
#include "media/FlvMediaBackend.h"
#include "media/PlaybinPipeline.h"

namespace {

wxString Name(const std::string& path) {
    return wxString::FromUTF8(path);
}

// The frame the backend paints at the video's size, against frame 0 of the demo's pattern.
double DifferenceFromFirstFrame(wxFLVMediaBackend& backend, int width, int height) {
    backend.SetDrawSize(width, height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    const int painted = backend.DrawFrame(cr);
    cairo_destroy(cr);
    const RawPicture drawn = SurfacePicture(surface, width, height);
    cairo_surface_destroy(surface);
    const std::vector<RawPicture> pattern = PatternFrames(0, 1, width, height);
    if (painted != 1 || pattern.size() != 1) return 255.0;
    return MeanDifference(drawn, pattern[0]);
}

}  // namespace

TEST(OpenAhead, StartsOnlyForGStreamerFilesAndOneAtATime) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    for (const char* name : {"movie.swf", "comments.xml", "no-extension", "video.mp4.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(StartOpeningAhead(Name(name)));
        EXPECT_FALSE(TakeOpenedAhead(name).has_value());
    }
    // The extension counts in any case, as the player's own choice of backend does.
    const std::string upper = FreshTempFolder("open-ahead") + "/DEMO.MP4";
    WriteFile(upper, ReadFile(demo));
    ASSERT_TRUE(StartOpeningAhead(Name(upper)));
    // One at a time: a second start while the first is pending is refused.
    EXPECT_FALSE(StartOpeningAhead(Name(demo)));
    DiscardOpenedAhead();
    EXPECT_FALSE(TakeOpenedAhead(upper).has_value());
    // Once the first was let go, another may start.
    ASSERT_TRUE(StartOpeningAhead(Name(demo)));
    DiscardOpenedAhead();
}

TEST(OpenAhead, HandsWhatItOpenedOnlyToTheSameName) {
    const std::string demo = DemoMedia("demo.mp4");
    const std::string hd = DemoMedia("demo-1080p.mp4");
    ASSERT_FALSE(demo.empty());
    ASSERT_FALSE(hd.empty());
    const std::string missing = FreshTempFolder("open-ahead") + "/missing.mp4";
    struct Case {
        const char* what;
        std::string started;
        std::string taken;
        bool handed;  // the take gets what was opened
        bool opened;  // and that is a prerolled pipeline
        wxSize size;  // of its frames
        MediaOpenProblem problem;
    };
    for (const Case& c : {
             Case{"the same file", demo, demo, true, true, wxSize(640, 360),
                  MediaOpenProblem::None},
             Case{"the same HD file", hd, hd, true, true, wxSize(1920, 1080),
                  MediaOpenProblem::None},
             Case{"another file", demo, hd, false, false, wxSize(), MediaOpenProblem::None},
             Case{"a missing file", missing, missing, true, false, wxSize(),
                  MediaOpenProblem::Missing},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartOpeningAhead(Name(c.started)));
        std::optional<OpenedAhead> taken = TakeOpenedAhead(c.taken);
        ASSERT_EQ(taken.has_value(), c.handed);
        if (c.handed) {
            ASSERT_EQ(taken->pipeline != nullptr, c.opened);
            EXPECT_EQ(taken->failure.problem, c.problem);
            int width = 0;
            int height = 0;
            if (c.opened) {
                ASSERT_TRUE(taken->pipeline->VideoSize(width, height));
                EXPECT_EQ(wxSize(width, height), c.size);
            }
        }
        // Nothing is left for a later load of either name.
        EXPECT_FALSE(TakeOpenedAhead(c.started).has_value());
        EXPECT_FALSE(TakeOpenedAhead(c.taken).has_value());
    }
}

// The backend's Load after an opening ahead: of that file it plays it from its first frame, of
// another file it opens that one, and a failure reads as that of a Load without one.
TEST(OpenAhead, TheBackendLoadsAsWithoutIt) {
    const std::string demo = DemoMedia("demo.mp4");
    const std::string hd = DemoMedia("demo-1080p.mp4");
    ASSERT_FALSE(demo.empty());
    ASSERT_FALSE(hd.empty());
    const std::string missing = FreshTempFolder("open-ahead") + "/missing.flv";
    wxFLVMediaBackend plain;
    ASSERT_FALSE(plain.Load(Name(missing)));
    const MediaOpenProblem missingProblem = plain.LastOpenFailure().problem;
    ASSERT_NE(missingProblem, MediaOpenProblem::None);

    struct Case {
        const char* what;
        std::string started;
        std::string loaded;
        bool loads;
        wxSize size;
    };
    for (const Case& c : {Case{"the same file", demo, demo, true, wxSize(640, 360)},
                          Case{"another file", demo, hd, true, wxSize(1920, 1080)},
                          Case{"a missing file", missing, missing, false, wxSize(400, 300)}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartOpeningAhead(Name(c.started)));
        wxFLVMediaBackend backend;
        ASSERT_EQ(backend.Load(Name(c.loaded)), c.loads);
        EXPECT_EQ(backend.GetVideoSize(), c.size);
        EXPECT_EQ(backend.LastOpenFailure().problem,
                  c.loads ? MediaOpenProblem::None : missingProblem);
        if (!c.loads) continue;
        EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
        EXPECT_EQ(backend.GetVolume(), 100.0);
        // The HD file carries no colour matrix and decodes about 9 off (see the backend's test).
        EXPECT_LT(DifferenceFromFirstFrame(backend, c.size.x, c.size.y), 12.0);
        ASSERT_TRUE(backend.Play());
        EXPECT_EQ(backend.GetState(), wxMEDIASTATE_PLAYING);
        // The file opened ahead and not taken is gone: a Load of it now opens it afresh.
        if (c.started != c.loaded) {
            wxFLVMediaBackend later;
            ASSERT_TRUE(later.Load(Name(c.started)));
            EXPECT_EQ(later.GetVideoSize(), wxSize(640, 360));
        }
    }
}
