// telvo-render: the picture of the comments due at a time, from the command line; a clean
// one-line failure for anything it cannot read or write.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "../app/TempFolder.h"
#include "CommentDrawingTestImages.h"
#include "TelvoPaths.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"

namespace {

// Runs the telvo-render binary through the shell and judges it by its exit status, its stderr and
// the PNG it writes. The fixture writes the comment XML below into a temporary folder, and the
// tests pass its path with quoted arguments to Run. For successful runs the expected pixels come
// from a CommentEngine played in this process or from the background's own colour. Failing runs
// are checked for status, reason and the absence of an output picture.
const char kComments[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<packet>
<thread thread="1" last_res="3"/>
<chat vpos="50" mail="">流れる white</chat>
<chat vpos="80" mail="ue red big">上 red</chat>
<chat vpos="120" mail="shita blue small">下 blue</chat>
</packet>
)";

// The status stays -1 unless the shell that ran the tool exited normally, so it matches neither
// success nor an expected failure.
struct ToolRun {
    int status = -1;
    std::string errors;  // stderr
};

// Makes one shell word of a path. Inside single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Tool() {
    return std::string(TELVO_BINARY_DIR) + "/telvo-render";
}

class RenderToolTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(PathExists(Tool())) << "telvo-render is not built in " << TELVO_BINARY_DIR;
        ASSERT_TRUE(InstallFontAliases());
        WriteTextFile(comments, kComments);
    }

    // The arguments enter the command line as they are, so callers must quote each path. The shell
    // truncates the stderr file at each run, so errors holds this run's output only.
    ToolRun Run(const std::string& arguments) {
        const std::string errorsFile = folder.File("stderr.txt");
        ToolRun run;
        // In a sanitizer build the leak checker would add its summary of suppressed leaks.
        const char* leakOptions = std::getenv("LSAN_OPTIONS");
        // Options already set are kept and the new one is appended after a colon. Extra stderr
        // text would break the tests that expect none or a single line.
        const std::string environment =
            "LSAN_OPTIONS=" +
            Quoted(std::string(leakOptions ? leakOptions : "") + ":print_suppressions=0") + " ";
        const std::string command =
            environment + Quoted(Tool()) + " " + arguments + " 2>" + Quoted(errorsFile);
        const int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.errors = ReadTextFile(errorsFile);
        return run;
    }

    // What the player shows at ms: passes every 16 ms from 0, the last one drawn over black.
    Surface Expected(int width, int height, std::int64_t ms, int limit = 100) {
        CommentEngine engine;
        engine.SetLimit(limit);
        MessageRecorder messages;
        EXPECT_TRUE(engine.LoadComments(width, height, comments, 1.0, messages));
        // Placing with a null context draws nothing but lets comments take their rows at the times
        // playback would. For ms = 1000 the loop ends at 992, and the drawing pass follows at 1000
        // itself.
        for (std::int64_t t = 0; t < ms; t += 16) engine.PlaceVisibleComments(t, nullptr);
        Surface picture = MakeSurface(width, height);
        PaintBlack(picture.get());
        cairo_t* cr = cairo_create(picture.get());
        engine.DrawComments(ms, cr);
        cairo_destroy(cr);
        return picture;
    }

    // Must stay declared before the two paths, whose initialisers call it: members are initialised
    // in declaration order.
    TempFolder folder;
    const std::string comments = folder.File("video.xml");
    const std::string out = folder.File("out.png");
};

struct Picture {
    int width;
    int height;
    std::int64_t ms;
    int limit;
    bool blank;  // nothing visible: all black
};

TEST_F(RenderToolTest, WritesThePictureThePlayerShowsThen) {
    // vpos counts hundredths of a second, so the comments start at 500, 800 and 1200 ms. The
    // picture at 1000 comes after two starts, the one at 2500 after all three.
    const Picture cases[] = {
        {320, 180, 1000, 100, false}, {480, 270, 2500, 100, false},
        {320, 180, 400, 100, true},   // before the first comment starts
        {320, 180, 9000, 100, true},  // after the last one ended
        {320, 180, 1500, 0, true},    // limit 0 hides every comment
    };
    for (const Picture& c : cases) {
        const std::string arguments = Quoted(comments) + " " + std::to_string(c.width) + " " +
                                      std::to_string(c.height) + " " + std::to_string(c.ms) + " " +
                                      Quoted(out) + " --limit " + std::to_string(c.limit);
        const ToolRun run = Run(arguments);
        ASSERT_EQ(run.status, 0) << arguments << "\n" << run.errors;
        EXPECT_EQ(run.errors, "");
        // Cairo returns a surface object even when the PNG can't be read, so the status must be
        // checked before its pixels are used.
        Surface written(cairo_image_surface_create_from_png(out.c_str()));
        ASSERT_EQ(cairo_surface_status(written.get()), CAIRO_STATUS_SUCCESS);
        Surface expected = Expected(c.width, c.height, c.ms, c.limit);
        const ImageDifference diff = CompareImages(written.get(), expected.get(), 0);
        ASSERT_TRUE(diff.sameSize) << arguments;
        EXPECT_EQ(diff.maxChannelDiff, 0) << arguments;
        Surface black = MakeSurface(c.width, c.height);
        PaintBlack(black.get());
        // Checked in both directions: a picture not marked blank must differ from black somewhere,
        // or two equally empty pictures would pass the comparison above.
        EXPECT_EQ(CompareImages(written.get(), black.get(), 0).maxChannelDiff == 0, c.blank)
            << arguments;
    }
}

TEST_F(RenderToolTest, BackgroundIsScaledToThePicture) {
    const std::string background = folder.File("bg.png");
    Surface small = MakeSurface(32, 18);
    cairo_t* cr = cairo_create(small.get());
    cairo_set_source_rgb(cr, 0, 0.5, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(small.get(), background.c_str()), CAIRO_STATUS_SUCCESS);
    // Read back rather than computed, so the rounding of 0.5 to a channel value can't matter.
    const Rgb colour = PixelAt(small.get(), 0, 0);

    const ToolRun run =
        Run(Quoted(comments) + " 320 180 0 " + Quoted(out) + " --background " + Quoted(background));
    ASSERT_EQ(run.status, 0) << run.errors;
    Surface written(cairo_image_surface_create_from_png(out.c_str()));
    ASSERT_EQ(cairo_image_surface_get_width(written.get()), 320);
    ASSERT_EQ(cairo_image_surface_get_height(written.get()), 180);
    // The four corners and the centre: an unscaled 32 x 18 background would miss four of them.
    // Time 0 lies before the first comment, so no text covers these points.
    const std::pair<int, int> points[] = {{0, 0}, {319, 0}, {0, 179}, {319, 179}, {160, 90}};
    for (const auto& [x, y] : points) {
        EXPECT_EQ(PixelAt(written.get(), x, y), colour) << x << "," << y;
    }
}

struct Failure {
    const char* name;
    std::string arguments;  // after the tool's name
    // In the table below, 1 goes with files that can't be read or written and 2 with arguments
    // refused as such.
    int status;
    std::string reasonPart;
};

TEST_F(RenderToolTest, FailsWithOneLineReason) {
    const std::string broken = folder.File("broken.xml");
    WriteTextFile(broken, "<packet><chat vpos=\"1\">unclosed");
    const std::string missing = folder.File("missing.xml");
    const std::string notPng = folder.File("not-a.png");
    WriteTextFile(notPng, "text");
    const std::string q = Quoted(comments);
    // video.mp4 is never created, yet status 2 is expected and not the 1 of a missing file: the
    // name must be refused before the file is opened.
    const Failure cases[] = {
        {"missing file", Quoted(missing) + " 320 180 0 " + Quoted(out), 1, "cannot read"},
        {"malformed file", Quoted(broken) + " 320 180 0 " + Quoted(out), 1, "XML読み込みエラー"},
        {"unreadable background",
         q + " 320 180 0 " + Quoted(out) + " --background " + Quoted(notPng), 1,
         "cannot read background"},
        {"unwritable output", q + " 320 180 0 " + Quoted(folder.File("no/such/folder.png")), 1,
         "cannot write"},
        {"not an xml name", Quoted(folder.File("video.mp4")) + " 320 180 0 " + Quoted(out), 2,
         ".xml"},
        {"zero width", q + " 0 180 0 " + Quoted(out), 2, "WIDTH"},
        {"negative time", q + " 320 180 -5 " + Quoted(out), 2, "MS"},
        {"bad scale", q + " 320 180 0 " + Quoted(out) + " --scale nan", 2, "--scale"},
        {"missing output", q + " 320 180 0", 2, "expected 5 arguments"},
    };
    for (const Failure& c : cases) {
        const ToolRun run = Run(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_NE(run.errors.find(c.reasonPart), std::string::npos) << c.name << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind("telvo-render: ", 0), 0u) << c.name;
        if (c.status == 1) {
            // The reason alone, on one line.
            EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << c.name << ": " << run.errors;
        }
    }
    EXPECT_FALSE(PathExists(out));
}

}  // namespace
