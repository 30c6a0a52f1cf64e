// Frame scripts, clip events and buttons: the interpreter's values and operations (through
// trace), timeline control across ticks, runaway scripts, clicks on buttons, and going to a
// frame of a scripted movie.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "SwfActionWriter.h"
#include "SwfFixtures.h"
#include "SwfRenderProbe.h"
#include "media/swf/SwfInterpreter.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfStage.h"

namespace {

// Builds small movies in memory, runs them and checks what their scripts did through trace output,
// frame numbers, clip matrices and drawn pixels. ActionWriter assembles the bytecode, SwfTestMovie
// wraps it in tags, and the finished bytes are parsed and run by a ScriptedStage, a SwfPlayer or
// RenderMovie. A ScriptedStage has already run frame 0 when its constructor returns, so checks on
// frame 0 need no Tick(), and n ticks of an unstopped movie lead to frame n. The tests share
// helpers but no state, since each builds its own movies and stages.
constexpr std::uint32_t kEnterFrame = 0x2;

// Takes pixels, while shape bounds, matrices and the stage's mouse calls in these tests use twips,
// 20 to a pixel.
SwfTestMovie::Place PlaceAt(std::uint16_t depth, int character, double xPx, double yPx,
                            const std::string& name = "") {
    return SwfTestMovie::Place::NamedAtPixels(depth, character, xPx, yPx, name);
}

// A 3-frame clip (id 2) of a 10 px green square (id 1).
void DefineBox(SwfTestMovie& m) {
    ShapeBuilder square(1);
    // The bounds are in twips: 200 / 20 = 10 px.
    square.Solid(SwfRgba{0, 200, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, 200, 200);
    m.DefineShape(1, 1, {0, 200, 0, 200}, square);
    // The square is placed in the first frame only and stays on show through the two empty ones.
    // They make the clip three frames long, so its frame after n ticks is n modulo 3 while it
    // plays.
    m.DefineSprite(2, {SwfTestMovie::PlaceObject2Tag(PlaceAt(1, 1, 0, 0)), {}, {}});
}

// Parses a movie and runs it on a stage with an interpreter whose traces are collected.
struct ScriptedStage {
    explicit ScriptedStage(const Bytes& bytes) {
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(ParseSwfMovie(bytes.data(), bytes.size(), movie), SwfParseStatus::Ok);
        // The sink must be set before Reset(), which already runs the scripts of frame 0; set
        // later, their traces would be lost. It captures this, so a ScriptedStage has to stay
        // where it was built and must not be copied or moved.
        interpreter.SetTraceSink([this](const std::string& s) { traces.push_back(s); });
        stage.Reset();
    }
    SwfDisplayObject* Clip(const std::string& path) { return stage.Resolve(path); }

    // The order of the members matters: the stage is built from the movie and the interpreter from
    // the stage. The movie is still empty at that point and is parsed in the constructor body,
    // which is why Reset() follows the parse.
    SwfMovie movie;
    SwfStage stage{movie};
    SwfInterpreter interpreter{stage};
    std::vector<std::string> traces;
};

// Each program is a stack program that leaves one value. The loop below adds a trace to it, runs
// it as the script of frame 0 and compares the last text traced.
TEST(SwfScript, ValuesOperationsAndVariables) {
    using W = ActionWriter;
    // Operands are pushed left to right and an operator takes the top two. In the first case 2 * 3
    // is done first and then 1 + 6 = 7. The unsigned shift turns -1 into 0xFFFFFFFF, which moved
    // right by 28 leaves 15; 5 & 3 = 1, and 1 moved left by 4 is 16.
    struct Case {
        const char* what;
        std::function<void(W&)> program;  // leaves one value to trace
        const char* expect;
    } cases[] = {
        {"number arithmetic", [](W& w) { w.Push(1.0).Push(2.0).Push(3.0).Op(0x0C).Op(0x47); }, "7"},
        {"string + number", [](W& w) { w.Push("a").Push(1.0).Op(0x47); }, "a1"},
        {"modulo", [](W& w) { w.Push(7.0).Push(3.0).Op(0x3F); }, "1"},
        {"loose equality", [](W& w) { w.Push("1").Push(1.0).Op(0x49); }, "true"},
        {"strict equality", [](W& w) { w.Push("1").Push(1.0).Op(0x66); }, "false"},
        {"numeric less", [](W& w) { w.Push(2.0).Push(10.0).Op(0x48); }, "true"},
        {"string less", [](W& w) { w.Push("b").Push("a").Op(0x48); }, "false"},
        {"unsigned shift", [](W& w) { w.PushInt(-1).PushInt(28).Op(0x65); }, "15"},
        {"bit and, shift", [](W& w) { w.PushInt(5).PushInt(3).Op(0x60).PushInt(4).Op(0x63); },
         "16"},
        {"variable", [](W& w) { w.Set("x", 5).Get("x").Push(1.0).Op(0x47); }, "6"},
        {"constant pool",
         [](W& w) {
             // PushConstant takes an index into the pool declared just before it, so the pool has
             // to come first in the script.
             w.ConstantPool({"hello", "world"}).PushConstant(0).PushConstant(1).Op(0x21);
         },
         "helloworld"},
        {"register", [](W& w) { w.Push(42.0).StoreRegister(1).Op(0x17).PushRegister(1); }, "42"},
        {"loop with jumps",
         [](W& w) {
             // Adds up 0 to 9, which gives 45. Label and If/Jump name their targets, so "end" can
             // be used before it is placed.
             w.Set("i", 0).Set("s", 0).Label("top");
             // The comparison is negated because If jumps on true: the loop is left as soon as i <
             // 10 no longer holds.
             w.Get("i").Push(10.0).Op(0x48).Op(0x12).If("end");
             // The variable's name is pushed before its new value, and the store takes both off
             // the stack, so nothing piles up from one pass to the next.
             w.Push("s").Get("s").Get("i").Op(0x47).Op(0x1D);
             w.Push("i").Get("i").Op(0x50).Op(0x1D).Jump("top").Label("end").Get("s");
         },
         "45"},
        {"function call",
         [](W& w) {
             W body;
             body.Get("a").Get("b").Op(0x47).Op(0x3E);
             w.DefineFunction("add", {"a", "b"}, body);
             // A call takes its name from the top of the stack, then the argument count, then the
             // arguments. The first argument is the one pushed last, so this is add(4, 3).
             w.Push(3.0).Push(4.0).PushInt(2).Push("add").Op(0x3D);
         },
         "7"},
        {"function with registers",
         [](W& w) {
             W body;
             body.PushRegister(1).PushRegister(2).Op(0x0C).Op(0x3E);
             // The parameters arrive in registers 1 and 2 rather than in named variables, so the
             // body reads them with PushRegister: 6 * 7 = 42.
             w.DefineFunction2("mul", 3, 0, {{1, "a"}, {2, "b"}}, body);
             w.Push(7.0).Push(6.0).PushInt(2).Push("mul").Op(0x3D);
         },
         "42"},
        {"recursion",
         [](W& w) {
             W body;
             // n < 2 ends the recursion with 1. Without this jump the function would call itself
             // until it was cut off.
             body.Get("n").Push(2.0).Op(0x48).If("base");
             // Leaves fact(n - 1) on the stack, to be multiplied by n on the next line: 5 * 4 * 3
             // * 2 * 1 = 120. Every call needs its own n, or the multiplication would use the
             // value of the innermost call.
             body.Get("n").Push(1.0).Op(0x0B).PushInt(1).Push("fact").Op(0x3D);
             body.Get("n").Op(0x0C).Op(0x3E);
             body.Label("base").Push(1.0).Op(0x3E);
             w.DefineFunction("fact", {"n"}, body);
             w.Push(5.0).PushInt(1).Push("fact").Op(0x3D);
         },
         "120"},
        {"array push and join",
         [](W& w) {
             // The elements are taken from the top of the stack, so pushing 3, 2, 1 makes the
             // array 1, 2, 3. StoreRegister leaves the value on the stack, hence the pop after it.
             w.Push(3.0).Push(2.0).Push(1.0).PushInt(3).Op(0x42).StoreRegister(1).Op(0x17);
             // A method call takes the method's name, the object, the argument count and then the
             // arguments. The result of push is popped, since only the joined text may be left to
             // trace.
             w.Push(4.0).PushInt(1).PushRegister(1).Push("push").Op(0x52).Op(0x17);
             w.Push("-").PushInt(1).PushRegister(1).Push("join").Op(0x52);
         },
         "1-2-3-4"},
        {"object member",
         [](W& w) { w.Push("k").Push(9.0).PushInt(1).Op(0x43).Push("k").Op(0x4E); }, "9"},
        {"Math.max",
         [](W& w) { w.Push(7.0).Push(3.0).PushInt(2).Get("Math").Push("max").Op(0x52); }, "7"},
        {"String method",
         [](W& w) { w.Push(3.0).Push(1.0).PushInt(2).Push("hello").Push("substr").Op(0x52); },
         "ell"},
        {"slash path variable", [](W& w) { w.Set("box.v", 5).Get("/box:v"); }, "5"},
        {"dot path variable", [](W& w) { w.Set("/box:v", 6).Get("_root.box.v"); }, "6"},
        {"tellTarget",
         [](W& w) { w.Set("box.v", 8).SetTarget("box").Get("v").SetTarget("").Op(0x4C).Op(0x17); },
         "8"},
        {"with a clip",
         [](W& w) {
             // The body names v with no path, so it finds 3 only if the clip is searched first
             // inside the with block.
             W body;
             body.Get("v");
             w.Set("box.v", 3).Get("box").With(body);
         },
         "3"},
        {"clip type and path",
         [](W& w) {
             // Builds one text from three parts: the clip's type, a space, and property 11 of the
             // clip, which reads as its slash path.
             w.Get("box").Op(0x44).Push(" ").Op(0x21).Push("box").PushInt(11).Op(0x22).Op(0x21);
         },
         "movieclip /box"},
        {"clip property", [](W& w) { w.Push("box").PushInt(0).Op(0x22); }, "30"},
        {"undefined as text", [](W& w) { w.Get("nothing"); }, "undefined"},
        {"duplicateMovieClip, then removeMovieClip",
         [](W& w) {
             // The arguments go on in reverse, so this is box.duplicateMovieClip("copy", 2) with a
             // further 5 pushed before the name.
             w.Push(5.0).Push("copy").PushInt(2).Get("box").Push("duplicateMovieClip").Op(0x52);
             // The copy's _x is read and left on the stack before the copy is removed. It is 30,
             // as the copy starts where the box stands.
             w.Op(0x17).Get("copy").Push("_x").Op(0x4E).Push("copy").Op(0x25);
             // After the removal the name no longer resolves, so its type is added to the text as
             // "undefined".
             w.Push(" ").Op(0x21).Get("copy").Op(0x44).Op(0x21);
         },
         "30 undefined"},
        {"attachMovie places an exported symbol",
         [](W& w) {
             // Calls box.attachMovie("boxSymbol", "made", 7), again with the arguments pushed last
             // to first.
             w.Push(7.0).Push("made").Push("boxSymbol").PushInt(3).Get("box");
             w.Push("attachMovie").Op(0x52).Op(0x17);
             // Reading the new clip as a member of box shows that it was attached there and not to
             // the root. Its frame count of 3 shows that it is the exported clip.
             w.Get("box").Push("made").Op(0x4E).Push("_totalframes").Op(0x4E);
         },
         "3"},
        {"unknown actions are skipped by their length",
         [](W& w) {
             // Codes from 0x80 up carry a length and a payload, and lower ones are a single byte.
             // The payload starts with 0x96, the code of a push, so an interpreter that ignored
             // the length would run these bytes as an action.
             w.Record(0xF0, {0x96, 0, 0x07}).Op(0x7E).Push("after");
         },
         "after"},
        {"nothing leaves the movie",
         [](W& w) {
             // Three actions that ask for a URL, an outside command and a local file, with the
             // traced push after them showing that the script carries on.
             w.Record(0x83, {'h', 't', 't', 'p', ':', '/', '/', 'x', 0, 0});
             w.Push("FSCommand:quit").Push("").Record(0x9A, {0});
             w.Push("file:///etc/passwd").Push("_level0").Record(0x9A, {0x40});
             w.Push("after");
         },
         "after"},
    };
    // ExportAssets: the box clip as "boxSymbol", for attachMovie.
    const Bytes exportBox = {1, 0, 2, 0, 'b', 'o', 'x', 'S', 'y', 'm', 'b', 'o', 'l', 0};
    for (const auto& c : cases) {
        SwfTestMovie m(160, 120, 12);
        DefineBox(m);
        m.Tag(56, exportBox);
        ActionWriter w;
        c.program(w);
        w.Trace();
        // The box is placed at x = 30 in the same frame as the script, so the programs can use it
        // by name and the cases that read its x expect 30.
        m.PlaceObject(PlaceAt(1, 2, 30, 40, "box"));
        m.Raw(SwfTestMovie::DoActionTag(w.Take())).ShowFrame();
        ScriptedStage run(m.Build());
        // The ASSERT guards the line below: back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(run.traces.empty()) << c.what;
        EXPECT_EQ(run.traces.back(), c.expect) << c.what;
    }
}

// Main frame and the box clip's frame and x after some ticks.
struct TimelineCase {
    const char* what;
    // A function rather than the bytes, so that a movie is built only when its case runs.
    std::function<Bytes()> movie;
    std::uint32_t ticks;
    std::uint32_t mainFrame;
    int boxFrame;  // -1: not checked
    double boxX;   // px; NAN: not checked
};

// Clips are found by their path among siblings whose names share a length, a start, an end or
// differ only in case; of two siblings with one name the lower depth is found.
TEST(SwfScript, PathsFindTheirClipAmongSimilarNames) {
    SwfTestMovie m(160, 120, 12);
    DefineBox(m);
    m.DefineSprite(3, {SwfTestMovie::PlaceObject2Tag(PlaceAt(1, 2, 0, 0, "inner")), {}});
    const char* names[] = {"clip1", "clip10", "clip1", "Clip1", "dlip1", "clip2", "outer"};
    // The depth is i + 1, so "clip1" stands at depths 1 and 3 and a search for it must give 1.
    // Only "outer" uses character 3, the clip that has a child called "inner".
    for (int i = 0; i < 7; ++i)
        m.PlaceObject(
            PlaceAt(static_cast<std::uint16_t>(i + 1), i == 6 ? 3 : 2, i * 10, 0, names[i]));
    m.ShowFrame();
    ScriptedStage s(m.Build());
    // The paths that must find nothing are a shortened name, a lengthened one, one missing its
    // first letter, a child of a clip that has no such child, and paths with an empty part at the
    // end or in the middle.
    const struct {
        const char* path;
        int depth;  // of the clip found; 0: none
    } cases[] = {
        {"_level0.clip1", 1},       {"_level0.clip10", 2}, {"_level0.Clip1", 4},
        {"_level0.dlip1", 5},       {"_level0.clip2", 6},  {"_level0.clip", 0},
        {"_level0.clip100", 0},     {"_level0.lip1", 0},   {"_level0.outer.inner", 1},
        {"_level0.clip1.inner", 0}, {"_level0.outer.", 0}, {"_level0..clip1", 0},
    };
    for (const auto& c : cases) {
        const SwfDisplayObject* clip = s.Clip(c.path);
        EXPECT_EQ(clip ? clip->depth : 0, c.depth) << c.path;
    }
    // The depth alone does not prove this case: inner has depth 1 within outer, and so does the
    // first clip1 on the main timeline. Comparing the pointers tells them apart.
    EXPECT_EQ(s.Clip("_level0.outer.inner"), &s.Clip("_level0.outer")->children.at(0));
}

TEST(SwfScript, TimelineControlAcrossTicks) {
    // Frames count from 0. A frame past the end of frameActions, or with an empty entry, gets no
    // script, and the box placed before the loop stays on show in every frame.
    auto movieWith = [](std::vector<Bytes> frameActions, int frames,
                        std::vector<std::pair<std::uint32_t, Bytes>> clipActions = {},
                        std::vector<std::pair<int, std::string>> labels = {}) {
        SwfTestMovie m(160, 120, 12);
        DefineBox(m);
        SwfTestMovie::Place box = PlaceAt(1, 2, 30, 40, "box");
        box.clipActions = std::move(clipActions);
        m.PlaceObject(box);
        for (int f = 0; f < frames; ++f) {
            // All labels are looked through for each frame, so they may be given in any order and
            // several may fall on one frame.
            for (const auto& [at, label] : labels)
                if (at == f) m.Label(label);
            if (f < static_cast<int>(frameActions.size()) && !frameActions[f].empty())
                m.Raw(SwfTestMovie::DoActionTag(frameActions[f]));
            m.ShowFrame();
        }
        return m.Build();
    };
    // With the box's three frames, 6 ticks bring it back to 0 and 4 ticks leave it on 1, whatever
    // the main timeline does.
    TimelineCase cases[] = {
        {"stop on the first frame", [&] { return movieWith({ActionWriter().Op(0x07).Take()}, 5); },
         6, 0, 0, NAN},
        {"clip plays on while the main timeline is stopped",
         [&] { return movieWith({ActionWriter().Op(0x07).Take()}, 5); }, 4, 0, 1, NAN},
        {"gotoAndPlay a label",
         [&] {
             // The label is written "end" and asked for as "End", so the lookup must ignore case.
             // The jump to frame 5 happens during Reset(), and the single tick then leads to frame
             // 6.
             return movieWith({ActionWriter().GotoLabel("End").Op(0x06).Take()}, 8, {},
                              {{5, "end"}});
         },
         1, 6, -1, NAN},
        {"preloader loop on _framesloaded",
         [&] {
             ActionWriter check;
             // Compares property 12 (frames loaded) with property 5 (total frames) and waits while
             // the first is smaller. The movie is parsed whole before it runs, so the branch to
             // frame 3 is the one taken.
             check.Push("").PushInt(12).Op(0x22).Push("").PushInt(5).Op(0x22).Op(0x48);
             check.If("wait").GotoFrame(3).Op(0x06).Jump("out").Label("wait");
             check.GotoFrame(0).Op(0x06).Label("out");
             return movieWith({{}, check.Take()}, 6);
         },
         2, 4, -1, NAN},  // tick 1 enters frame 1, which jumps to frame 3; tick 2 plays on
        {"tellTarget stops a named clip",
         [&] {
             // The target is set back after the stop. Left on the box, later actions in this
             // script would act on the clip instead of the main timeline, which here has to reach
             // frame 4.
             return movieWith({ActionWriter().SetTarget("box").Op(0x07).SetTarget("").Take()}, 6);
         },
         4, 4, 0, NAN},
        {"onEnterFrame moves a clip",
         [&] {
             ActionWriter body;
             // The object and the member's name for the final store are pushed first and wait on
             // the stack while the new value, this._x + 5, is worked out above them.
             body.Get("this").Push("_x").Get("this").Push("_x").Op(0x4E).Push(5.0).Op(0x47).Op(
                 0x4F);
             ActionWriter w;
             // Frame 0 only installs the function. It first runs on tick 1, so 4 ticks make 4
             // moves: 30 + 4 * 5 = 50 px.
             w.Get("box").Push("onEnterFrame").DefineFunction("", {}, body).Op(0x4F);
             return movieWith({w.Take()}, 1);
         },
         4, 0, -1, 30 + 4 * 5},
        {"onClipEvent(enterFrame) moves its clip",
         [&] {
             ActionWriter handler;
             // Target and property number are pushed twice, once for the store at the end and once
             // for the read in between. Three ticks give 30 + 3 * 2 = 36 px.
             handler.Push("").PushInt(0).Push("").PushInt(0).Op(0x22).Push(2.0).Op(0x47).Op(0x23);
             return movieWith({}, 1, {{kEnterFrame, handler.Take()}});
         },
         3, 0, -1, 30 + 3 * 2},
        {"a runaway loop is cut and the movie goes on",
         [&] {
             ActionWriter loop;
             loop.Label("top").Jump("top");
             // Frames 0 and 1 both hold the loop, so being cut once must not stop the second
             // script from starting or the timeline from reaching frame 3.
             return movieWith({loop.Take(), loop.Take()}, 5);
         },
         3, 3, 0, NAN},
        {"endless recursion is cut",
         [&] {
             ActionWriter body;
             body.PushInt(0).Push("f").Op(0x3D).Op(0x3E);
             ActionWriter w;
             // f calls itself with no arguments and no way out, so the script ends only through
             // the interpreter's own limit. Both timelines must still advance on the two ticks.
             w.DefineFunction("f", {}, body).PushInt(0).Push("f").Op(0x3D);
             return movieWith({w.Take()}, 5);
         },
         2, 2, 2, NAN},
    };
    for (const auto& c : cases) {
        ScriptedStage run(c.movie());
        for (std::uint32_t i = 0; i < c.ticks; ++i) run.stage.Tick();
        EXPECT_EQ(run.stage.Frame(), c.mainFrame) << c.what;
        // Looked up after the ticks, so the pointer is to the box as they left it.
        SwfDisplayObject* box = run.Clip("_level0.box");
        ASSERT_NE(box, nullptr) << c.what;
        // Tested before the cast, because -1 as an unsigned number would be a huge frame.
        if (c.boxFrame >= 0) {
            EXPECT_EQ(box->spriteFrame, static_cast<std::uint32_t>(c.boxFrame)) << c.what;
        }
        // NAN is not equal even to itself, so it has to be found with isnan and not with ==.
        if (!std::isnan(c.boxX)) {
            // The matrix is in twips: 50 px in the table is 1000 here.
            EXPECT_DOUBLE_EQ(box->matrix.x0, c.boxX * 20) << c.what;
        }
    }
}

// A 160x120 movie that stops on frame 0 behind a button (40..80 x 40..80) whose release plays.
// Button states: up red, over green, down blue. Frames 1.. show nothing else.
Bytes PlayButtonMovie() {
    // 10 frames a second, so a tick falls every 100 ms of the test clock.
    SwfTestMovie m(160, 120, 10);
    m.Background(SwfRgba{255, 255, 255, 255});
    const SwfRgba colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int i = 0; i < 3; ++i) {
        ShapeBuilder rect(1);
        // 800 twips are 40 px, which from the position (40, 40) gives a button reaching to (80,
        // 80).
        rect.Solid(colors[i]).Style(-1, 1, -1).Rectangle(0, 0, 800, 800);
        m.DefineShape(static_cast<std::uint16_t>(10 + i), 1, {0, 800, 0, 800}, rect);
    }
    constexpr std::uint16_t kRelease = 0x8;  // over-down to over-up
    // The first record serves two states, 0x1 for up and 0x8 for the area that is hit-tested.
    // Without a record for the latter the button would have nowhere to be clicked.
    m.DefineButton2(
        20, {{0x1 | 0x8, 10, 1, SwfMatrix{}}, {0x2, 11, 1, SwfMatrix{}}, {0x4, 12, 1, SwfMatrix{}}},
        {{kRelease, ActionWriter().Op(0x06).Take()}});
    m.PlaceObject(PlaceAt(1, 20, 40, 40));
    // The stop holds the main timeline on frame 0, so any later frame number must come from the
    // button's play action.
    m.Raw(SwfTestMovie::DoActionTag(ActionWriter().Op(0x07).Take()));
    m.ShowFrame().ShowFrame().ShowFrame().ShowFrame();
    return m.Build();
}

// Draws at the movie's own size, so x and y are stage pixels.
SwfRgba PixelAfterDraw(SwfPlayer& player, int x, int y) {
    RenderedFrame frame(160, 120);
    cairo_t* cr = cairo_create(frame.Surface());
    player.Draw(cr, 160, 120);
    cairo_destroy(cr);
    return frame.At(x, y);
}

TEST(SwfScript, ButtonStatesAndAClickThatPlays) {
    Bytes movie = PlayButtonMovie();
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    player.Play();
    // Five frame times. Had the stop been ignored, the four-frame movie would not be on frame 0
    // now, whether it looped or held its last frame.
    clock.Advance(500);
    EXPECT_EQ(PixelAfterDraw(player, 60, 60), (SwfRgba{255, 0, 0, 255})) << "up";
    EXPECT_EQ(player.CurrentFrame(), 0u) << "stopped behind the button";
    EXPECT_TRUE(player.IsPlaying()) << "the movie waits for the click";

    // The picture is drawn at twice the stage size here: the mouse is mapped back.
    EXPECT_FALSE(player.MouseMove(20, 20, 320, 240));
    EXPECT_FALSE(player.OverButton());
    // (120, 120) in a 320x240 picture is (60, 60) on the stage, inside the button. Unscaled it
    // would lie outside, so this check fails if the mapping is lost. The earlier point maps to
    // (10, 10), off the button.
    EXPECT_TRUE(player.MouseMove(120, 120, 320, 240));
    EXPECT_TRUE(player.OverButton());
    EXPECT_EQ(PixelAfterDraw(player, 60, 60), (SwfRgba{0, 255, 0, 255})) << "over";
    EXPECT_TRUE(player.MouseDown(120, 120, 320, 240));
    EXPECT_EQ(PixelAfterDraw(player, 60, 60), (SwfRgba{0, 0, 255, 255})) << "down";
    EXPECT_EQ(player.CurrentFrame(), 0u) << "a press alone does not play";
    EXPECT_TRUE(player.MouseUp(120, 120, 320, 240));
    clock.Advance(250);
    // The pixel is not used. In this test a draw comes between every clock advance and the reading
    // of the frame, as it would in a window that repaints.
    PixelAfterDraw(player, 0, 0);
    // 250 ms hold two whole frame times of 100 ms, so the movie goes from frame 0 to 2.
    EXPECT_EQ(player.CurrentFrame(), 2u) << "the release played the main timeline";

    // Released outside: no action.
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    // The first part left the player on frame 2, so the zero expected below also shows that
    // loading again starts the movie afresh.
    player.Play();
    // From here the picture has the stage's size, and mouse positions are stage pixels.
    player.MouseMove(60, 60, 160, 120);
    player.MouseDown(60, 60, 160, 120);
    // The button is left while held, so the release is not the over-down to over-up change that
    // the play action waits for.
    player.MouseMove(150, 110, 160, 120);
    player.MouseUp(150, 110, 160, 120);
    clock.Advance(500);
    PixelAfterDraw(player, 0, 0);
    EXPECT_EQ(player.CurrentFrame(), 0u);
    EXPECT_EQ(PixelAfterDraw(player, 60, 60), (SwfRgba{255, 0, 0, 255})) << "back to up";

    // The mouse leaving the picture rolls out of the button; a press that left is no click.
    player.MouseMove(60, 60, 160, 120);
    EXPECT_TRUE(player.OverButton());
    EXPECT_TRUE(player.MouseLeave());
    EXPECT_FALSE(player.OverButton());
    EXPECT_EQ(PixelAfterDraw(player, 60, 60), (SwfRgba{255, 0, 0, 255})) << "up after leaving";
    EXPECT_FALSE(player.MouseLeave()) << "nothing left to roll out of";
    player.MouseMove(60, 60, 160, 120);
    player.MouseDown(60, 60, 160, 120);
    player.MouseLeave();
    // While the mouse is still held, a button that was pressed and then left shows its over
    // picture, green, and not the up one.
    EXPECT_EQ(PixelAfterDraw(player, 60, 60), (SwfRgba{0, 255, 0, 255})) << "held, outside";
    // The release lies outside the 160x120 picture and must be accepted there. It ends the press
    // without counting as a click.
    player.MouseUp(400, 400, 160, 120);
    clock.Advance(500);
    PixelAfterDraw(player, 0, 0);
    EXPECT_EQ(player.CurrentFrame(), 0u);
}

// onClipEvent(unload) runs once its clip has gone, in that clip's place: paths from it still
// reach its parent and the root (its own properties read as undefined by then).
TEST(SwfScript, UnloadHandlersRunWhenTheirClipGoes) {
    constexpr std::uint32_t kUnload = 0x4;
    ActionWriter handler;
    // Sets a root variable by its absolute path, which the test can still read once the clip that
    // ran the handler is gone.
    handler.Push("/:gone").Push(1.0).Op(0x1D);
    handler.Push("unloaded").Trace();
    SwfTestMovie m(160, 120, 12);
    DefineBox(m);
    SwfTestMovie::Place box = PlaceAt(1, 2, 30, 40, "box");
    box.clipActions = {{kUnload, handler.Take()}};
    m.PlaceObject(box).ShowFrame();
    // Frame 1 removes what stands at depth 1, and frame 2 changes nothing, which leaves a tick to
    // show that the handler does not run again.
    m.Raw(SwfTestMovie::RemoveObject2Tag(1)).ShowFrame().ShowFrame();
    ScriptedStage run(m.Build());
    // Only placing the clip has happened so far, and that must not fire the handler.
    EXPECT_TRUE(run.traces.empty());
    run.stage.Tick();
    EXPECT_EQ(run.stage.Frame(), 1u);
    // The same tick removes the clip and runs its handler, so both are checked before the next
    // one.
    EXPECT_EQ(run.Clip("_level0.box"), nullptr);
    EXPECT_EQ(run.traces, std::vector<std::string>{"unloaded"});
    EXPECT_EQ(SwfToNumber(run.interpreter.GetVariable("_level0", "gone"), 10), 1);
    run.stage.Tick();
    EXPECT_EQ(run.traces.size(), 1u) << "once only";
}

// A clip with on(press)/on(release) handlers or onPress/onRelease methods answers the mouse as a
// button does, hit-tested on what it shows; a clip without them lets the mouse through.
TEST(SwfScript, ClipsWithPressAndReleaseHandlersActAsButtons) {
    constexpr std::uint32_t kPress = 0x400, kRelease = 0x800, kRollOut = 0x4000;
    // The clip handlers travel with the placement, while methods are assigned by a frame script.
    // Either may be empty, so one builder serves all the cases.
    auto movie = [](std::vector<std::pair<std::uint32_t, Bytes>> clipActions, Bytes script) {
        SwfTestMovie m(160, 120, 12);
        DefineBox(m);  // a 10 px square: the clip covers 30..40 x 40..50
        SwfTestMovie::Place box = PlaceAt(1, 2, 30, 40, "box");
        box.clipActions = std::move(clipActions);
        m.PlaceObject(box);
        if (!script.empty()) m.Raw(SwfTestMovie::DoActionTag(script));
        m.ShowFrame();
        return m.Build();
    };
    auto say = [](const char* text) { return ActionWriter().Push(text).Trace().Take(); };
    auto method = [](const char* name, const char* text) {
        ActionWriter body;
        body.Push(text).Trace();
        ActionWriter w;
        w.Get("box").Push(name).DefineFunction("", {}, body).Op(0x4F);
        // Body() rather than Take(), as two of these scripts are joined below and an end marker
        // after the first would cut off the second.
        return w.Body();
    };
    Bytes methods = method("onPress", "press method");
    Bytes release = method("onRelease", "release method");
    methods.insert(methods.end(), release.begin(), release.end());
    // The zero byte ends the joined action list.
    methods.push_back(0);
    struct Case {
        const char* what;
        Bytes bytes;
        bool button;
        // The third case expects only the "loaded" that its frame script traces at the start. This
        // shows that traces do arrive, so the lack of any from the mouse means something.
        std::vector<std::string> traces;  // after over, press, release, then out
    } cases[] = {
        {"on(press), on(release), on(rollOut)",
         movie({{kPress, say("press")}, {kRelease, say("release")}, {kRollOut, say("out")}}, {}),
         true,
         {"press", "release", "out"}},
        {"onPress and onRelease methods",
         movie({}, methods),
         true,
         {"press method", "release method"}},
        {"no handlers", movie({}, say("loaded")), false, {"loaded"}},
    };
    for (const auto& c : cases) {
        ScriptedStage run(c.bytes);
        // The stage takes twips, unlike the player, which takes positions in a picture of a given
        // size. (20, 20) px lies outside the clip and (35, 45) px inside it.
        run.stage.MouseMove(20 * 20, 20 * 20);
        EXPECT_FALSE(run.stage.OverActiveButton()) << c.what;
        run.stage.MouseMove(35 * 20, 45 * 20);
        EXPECT_EQ(run.stage.OverActiveButton(), c.button) << c.what;
        run.stage.MouseDown(35 * 20, 45 * 20);
        run.stage.MouseUp(35 * 20, 45 * 20);
        // Leaves the clip after the release, which fires the roll-out handler only in the case
        // that has one.
        run.stage.MouseMove(100 * 20, 100 * 20);
        EXPECT_EQ(run.traces, c.traces) << c.what;
    }
}

// Scripts can turn a button or a button-like clip off (enabled) or keep the arrow over it
// (useHandCursor); a clip with _up, _over and _down frames shows them as the mouse goes.
TEST(SwfScript, ButtonFlagsAndClipStateFrames) {
    constexpr std::uint32_t kRelease = 0x800;
    // Buttons and clips use different bits for the same event: a release is 0x8 in a button's
    // conditions and 0x800 in a clip's events.
    constexpr std::uint16_t kButtonRelease = 0x8;
    auto say = [](const char* text) { return ActionWriter().Push(text).Trace().Take(); };
    auto movie = [&](const std::string& script) {
        SwfTestMovie m(160, 120, 12);
        ShapeBuilder square(1);
        square.Solid(SwfRgba{0, 200, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, 200, 200);
        m.DefineShape(1, 1, {0, 200, 0, 200}, square);
        // A clip stopped on its first frame, labelled _up, then _over and _down frames.
        const Bytes stop = SwfTestMovie::DoActionTag(ActionWriter().Op(0x07).Take());
        // The square is placed in the first frame only and stays in the other two, so the clip can
        // still be hit on _over and _down. The stop keeps the clip from running through its frames
        // by itself.
        m.DefineSprite(2, {Joined({SwfTestMovie::LabelTag("_up"), stop,
                                   SwfTestMovie::PlaceObject2Tag(PlaceAt(1, 1, 0, 0))}),
                           SwfTestMovie::LabelTag("_over"), SwfTestMovie::LabelTag("_down")});
        // One shape serves as both the up picture and the hit area, which is enough here, since
        // only the button's traces are checked.
        m.DefineButton2(3, {{0x1 | 0x8, 1, 1, SwfMatrix{}}},
                        {{kButtonRelease, say("button release")}});
        SwfTestMovie::Place box = PlaceAt(1, 2, 30, 40, "box");
        box.clipActions = {{kRelease, say("clip release")}};
        m.PlaceObject(box);
        m.PlaceObject(PlaceAt(2, 3, 100, 40, "btn"));
        ActionWriter w;
        // Sets the flag through its path, as in box.enabled = false. The first case has no path
        // and leaves both flags at their defaults.
        if (!script.empty()) w.Push(script).PushBool(false).Op(0x1D);
        m.Raw(SwfTestMovie::DoActionTag(w.Take())).ShowFrame();
        return m.Build();
    };
    struct Case {
        const char* script;  // a flag set to false
        // Being active and showing the hand are kept apart: enabled = false takes away both,
        // useHandCursor = false only the hand.
        bool clipActive;     // the clip answers the mouse
        bool hand;
        std::vector<std::string> traces;  // after a click on the clip, then on the button
    } cases[] = {
        {"", true, true, {"clip release", "button release"}},
        {"box.enabled", false, false, {"button release"}},
        {"btn.enabled", true, true, {"clip release"}},
        {"box.useHandCursor", true, false, {"clip release", "button release"}},
    };
    for (const auto& c : cases) {
        ScriptedStage run(movie(c.script));
        SwfDisplayObject* box = run.Clip("_level0.box");
        ASSERT_NE(box, nullptr);
        // No tick runs in this test, so a change of the clip's frame can come only from the mouse
        // event passed in.
        auto frameAfter = [&](auto action) {
            action();
            return box->spriteFrame;
        };
        EXPECT_EQ(frameAfter([&] { run.stage.MouseMove(35 * 20, 45 * 20); }),
                  c.clipActive ? 1u : 0u)
            << c.script << ": _over";
        EXPECT_EQ(run.stage.OverActiveButton(), c.hand) << c.script;
        EXPECT_EQ(frameAfter([&] { run.stage.MouseDown(35 * 20, 45 * 20); }),
                  c.clipActive ? 2u : 0u)
            << c.script << ": _down";
        run.stage.MouseUp(35 * 20, 45 * 20);
        // Rolling off must bring the clip back to frame 0. A disabled clip has never left it, so
        // one expected value fits all the cases.
        EXPECT_EQ(frameAfter([&] { run.stage.MouseMove(5 * 20, 5 * 20); }), 0u)
            << c.script << ": _up";
        // The button stands at 100..110 x 40..50 px, so (105, 45) hits it and is well clear of the
        // clip.
        run.stage.MouseMove(105 * 20, 45 * 20);
        run.stage.MouseDown(105 * 20, 45 * 20);
        run.stage.MouseUp(105 * 20, 45 * 20);
        EXPECT_EQ(run.traces, c.traces) << c.script;
    }
}

// Text fields bound to variables show the variables as scripts change them: numbers, a variable
// the field makes from its own text, paths into and out of a clip, and html.
TEST(SwfScript, TextFieldsShowTheirVariables) {
    const SwfRgba black{0, 0, 0, 255};
    // 2000 x 400 twips are 100 x 20 px.
    const SwfRect box{0, 2000, 0, 400};
    SwfTestMovie m(160, 120, 12);
    m.DefineEditText(30, box, 0, 240, black, "", false, false, "score");
    // No script sets greeting. The field's own text "Hi" has to become its value.
    m.DefineEditText(31, box, 0, 240, black, "Hi", false, false, "greeting");
    // Reaches into a clip by a slash path, while field 34 uses the plain name inside that clip.
    // Both must show the same variable.
    m.DefineEditText(32, box, 0, 240, black, "", false, false, "/holder:count");
    m.DefineEditText(33, box, 0, 240, black, "", true, false, "label");
    // The one field here with html on: the tags are dropped and &amp; becomes &, so "A&B" is
    // shown.
    m.DefineEditText(34, box, 0, 240, black, "", false, false, "count");
    m.DefineEditText(35, box, 0, 240, black, "", false, false, "_root.score");
    // The clip sets its own count and holds two fields, one bound to that variable and one that
    // reaches out to the root's score.
    m.DefineSprite(40, {Joined({SwfTestMovie::DoActionTag(ActionWriter().Set("count", 7).Take()),
                                SwfTestMovie::PlaceObject2Tag(PlaceAt(1, 34, 0, 0, "own")),
                                SwfTestMovie::PlaceObject2Tag(PlaceAt(2, 35, 0, 20, "root"))})});
    ActionWriter first;
    first.Set("score", 5).Push("label").Push("<b>A</b>&amp;B").Op(0x1D);
    m.Tag(12, first.Take());
    m.PlaceObject(PlaceAt(1, 30, 0, 0, "score_f"));
    m.PlaceObject(PlaceAt(2, 31, 0, 20, "greeting_f"));
    // This field is placed before the clip that holds its variable, so the binding must also work
    // when its target turns up later in the frame.
    m.PlaceObject(PlaceAt(3, 32, 0, 40, "count_f"));
    m.PlaceObject(PlaceAt(4, 33, 0, 60, "label_f"));
    m.PlaceObject(PlaceAt(5, 40, 0, 80, "holder")).ShowFrame();
    ActionWriter second;
    // Adds 1 to the score, 5 + 1 = 6, which the two fields bound to it must both show.
    second.Push("score").Get("score").Push(1.0).Op(0x47).Op(0x1D);
    // Replaces the number 7 with a text, so the fields must follow a change of type as well as of
    // value.
    second.Push("holder.count").Push("eight").Op(0x1D).Get("greeting").Trace();
    second.Op(0x07);  // stop
    m.Tag(12, second.Take()).ShowFrame();
    ScriptedStage run(m.Build());

    // A missing or unbound field gives a text in brackets that matches no expected value, so the
    // failure message says which of the two went wrong.
    auto shown = [&](const char* path) {
        const SwfDisplayObject* field = run.Clip(path);
        if (!field) return std::string("(no field at ") + path + ")";
        return field->hasBoundText ? field->boundText : std::string("(not bound)");
    };
    struct Case {
        const char* field;
        const char* frame0;
        const char* frame1;
    } cases[] = {
        {"_level0.score_f", "5", "6"},        {"_level0.greeting_f", "Hi", "Hi"},
        {"_level0.count_f", "7", "eight"},    {"_level0.label_f", "A&B", "A&B"},
        {"_level0.holder.own", "7", "eight"}, {"_level0.holder.root", "5", "6"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.field), c.frame0) << c.field << " on frame 0";
    run.stage.Tick();
    for (const auto& c : cases) EXPECT_EQ(shown(c.field), c.frame1) << c.field << " on frame 1";
    EXPECT_EQ(run.traces, std::vector<std::string>{"Hi"}) << "the field made its variable";
}

// The picture shows a bound field's variable, not the empty text the field was defined with.
TEST(SwfScript, BoundTextFieldDrawsItsVariable) {
    // The two movies differ only in the field's variable name. The unbound one is the control: its
    // script sets word too, and no ink may come of it.
    for (bool bound : {false, true}) {
        SwfTestMovie m(160, 120, 12);
        m.Background(SwfRgba{255, 255, 255, 255});
        m.DefineEditText(30, {0, 2000, 0, 600}, 0, 400, SwfRgba{0, 0, 0, 255}, "", false, false,
                         bound ? "word" : "");
        m.Tag(12, ActionWriter().Push("word").Push("Hello").Op(0x1D).Take());
        m.PlaceObject(PlaceAt(1, 30, 10, 10)).ShowFrame();
        auto frame = RenderMovie(m.Build(), 0, 160, 120);
        // Counts pixels clearly different from the white background. The threshold leaves out
        // faint differences such as pale edges of smoothed glyphs.
        int ink = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                ink += ColorDistance(frame->At(x, y), SwfRgba{255, 255, 255, 255}) > 100;
        if (bound)
            EXPECT_GT(ink, 60) << "\"Hello\" at 20 px leaves ink";
        else
            EXPECT_EQ(ink, 0) << "an unbound empty field draws nothing";
    }
}

// A preloader loops until ifFrameLoaded and _framesloaded say the movie is in, jumps to frame 1
// of the next scene by the scene's name, and that scene loops by a label.
TEST(SwfScript, PreloaderThenSceneJumpThenLabelLoop) {
    ScriptedStage run(PreloaderScenesMovie());
    // Starts with the frame reached by Reset(), so seven ticks give eight entries.
    std::vector<std::uint32_t> frames{run.stage.Frame()};
    for (int i = 0; i < 7; ++i) {
        run.stage.Tick();
        frames.push_back(run.stage.Frame());
    }
    // Numbers run through the whole movie and not per scene. The second scene starts at 2, and its
    // label loop then repeats 2, 3, 4.
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{0, 2, 3, 4, 2, 3, 4, 2}));
    for (const SwfDisplayObject& o : run.stage.List())
        EXPECT_NE(o.characterId, 70) << "the preloader's bar has gone";
    EXPECT_TRUE(run.stage.MainPlaying());
}

TEST(SwfScript, GoingToAFrameReplaysTheScripts) {
    // onEnterFrame moves the box 5 px a tick; going to a frame must show it where playing does.
    SwfTestMovie m(160, 120, 12);
    DefineBox(m);
    ActionWriter body;
    // Computes this._x = this._x + 1, so the box gains 20 twips a tick.
    body.Get("this").Push("_x").Get("this").Push("_x").Op(0x4E).Push(1.0).Op(0x47).Op(0x4F);
    ActionWriter w;
    w.Get("box").Push("onEnterFrame").DefineFunction("", {}, body).Op(0x4F);
    m.PlaceObject(PlaceAt(1, 2, 0, 40, "box"));
    m.Raw(SwfTestMovie::DoActionTag(w.Take()));
    // Makes frames 0 to 119; 119 in the list below is the last one.
    for (int f = 0; f < 120; ++f) m.ShowFrame();
    Bytes bytes = m.Build();

    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadBytes(bytes.data(), bytes.size()), SwfParseStatus::Ok);
    // The order mixes jumps ahead, jumps back, a single step from 64 to 65 and both ends of the
    // movie, so neither replaying from the start nor going on from the current state can be wrong
    // unnoticed.
    for (std::uint32_t frame : {100u, 7u, 64u, 65u, 33u, 119u, 0u, 90u}) {
        player.GotoFrame(frame);
        ASSERT_EQ(player.CurrentFrame(), frame);
        // The box is the only object on the main timeline, so it is at the front. It is fetched
        // again after each seek, as seeking may rebuild the list.
        const SwfDisplayObject& box = player.Stage()->List().front();
        // The box starts at 0 and moves once a tick, so frame 100 must give 100 * 20 = 2000 twips.
        EXPECT_DOUBLE_EQ(box.matrix.x0, frame * 20.0) << "frame " << frame;
    }
}

// A movie that stops on frame 0 while a clip's onEnterFrame never ends: going to a later frame
// cannot get there by playing, and each tick it tries spends the whole script budget. The seek
// must give up on playing after a few such ticks and jump (a fuzzed file with this shape held
// a seek for minutes).
TEST(SwfScript, GoingToAFrameBehindRunawayScriptsJumpsSoon) {
    SwfTestMovie m(160, 120, 12);
    DefineBox(m);
    ActionWriter body;
    body.Label("top").Jump("top");
    ActionWriter w;
    // The stop comes first, so the timeline stays on frame 0 while the clip's handler is called
    // tick after tick and cut each time.
    w.Op(0x07).Get("box").Push("onEnterFrame").DefineFunction("", {}, body).Op(0x4F);
    m.PlaceObject(PlaceAt(1, 2, 0, 40, "box"));
    m.Raw(SwfTestMovie::DoActionTag(w.Take()));
    for (int f = 0; f < 300; ++f) m.ShowFrame();
    ScriptedStage run(m.Build());
    run.stage.Tick();
    EXPECT_EQ(run.stage.Frame(), 0u) << "the movie stops on its first frame";
    run.stage.Seek(200);
    EXPECT_EQ(run.stage.Frame(), 200u);
    // Playing to frame 200 would take 200 ticks even without the stop, so a count this low shows
    // that the seek jumped.
    EXPECT_LE(run.stage.Ticks(), 40u) << "ticks played looking for the frame";
    ASSERT_NE(run.Clip("_level0.box"), nullptr) << "the clip stays after the jump";
}

// random() and getTimer() come from the movie's own state and tick count, so going to a frame
// gives the numbers playing to it gave, whichever way the seek goes.
TEST(SwfScript, RandomAndGetTimerReplayWhenGoingToAFrame) {
    SwfTestMovie m(160, 120, 12);
    DefineBox(m);
    ActionWriter body;  // this._x = random(1000); this._y = getTimer() / 10;
    // The clip's position carries the two results, so they can be compared through its matrix
    // without any traces.
    body.Get("this").Push("_x").Push(1000.0).PushInt(1).Push("random").Op(0x3D).Op(0x4F);
    body.Get("this").Push("_y").PushInt(0).Push("getTimer").Op(0x3D).Push(10.0).Op(0x0D);
    body.Op(0x4F);
    ActionWriter w;
    w.Get("box").Push("onEnterFrame").DefineFunction("", {}, body).Op(0x4F);
    m.PlaceObject(PlaceAt(1, 2, 0, 0, "box"));
    m.Raw(SwfTestMovie::DoActionTag(w.Take()));
    for (int f = 0; f < 40; ++f) m.ShowFrame();
    const Bytes bytes = m.Build();

    ManualTickSource clock;
    SwfPlayer played(clock);
    ASSERT_EQ(played.LoadBytes(bytes.data(), bytes.size()), SwfParseStatus::Ok);
    // Entry 0 is the state after loading, before the handler has run, so that the index equals the
    // frame number.
    std::vector<SwfMatrix> atFrame(1, played.Stage()->List().front().matrix);
    for (int f = 1; f < 40; ++f) {
        // Plays one tick at a time, which records what each frame looks like when it is reached by
        // playing.
        played.RunTicks(1);
        atFrame.push_back(played.Stage()->List().front().matrix);
    }
    std::set<double> xs;
    for (const SwfMatrix& at : atFrame) xs.insert(at.x0);
    // Without this check the comparison below could pass with a random() that returned one fixed
    // number.
    EXPECT_GT(xs.size(), 20u) << "random() gave the same numbers";
    // 24 ticks at 12 a second are 2000 ms; a tenth of that is 200 px, or 4000 twips.
    EXPECT_DOUBLE_EQ(atFrame[24].y0, std::floor(24 * 1000.0 / 12) / 10 * 20) << "getTimer";

    // A second player of the same bytes that only seeks. The clock is never advanced, so nothing
    // but RunTicks and GotoFrame moves either player.
    SwfPlayer seeking(clock);
    ASSERT_EQ(seeking.LoadBytes(bytes.data(), bytes.size()), SwfParseStatus::Ok);
    for (std::uint32_t frame : {30u, 12u, 39u, 3u, 31u}) {
        seeking.GotoFrame(frame);
        const SwfMatrix& box = seeking.Stage()->List().front().matrix;
        EXPECT_DOUBLE_EQ(box.x0, atFrame[frame].x0) << "frame " << frame;
        EXPECT_DOUBLE_EQ(box.y0, atFrame[frame].y0) << "frame " << frame;
    }
}


// A script that makes an object holding itself, 200 times a run, on a looping timeline: the
// ones it dropped are freed while the movie plays, the one a variable holds stays whole, and
// that one goes with the stage.
TEST(SwfScript, ObjectsHoldingThemselvesAreFreedOnceDropped) {
    ActionWriter w;
    // Counts i from 0 to 199, making one object on each pass.
    w.Set("i", 0).Label("top").Get("i").Push(200.0).Op(0x48).Op(0x12).If("end");
    w.PushInt(0).Op(0x43).StoreRegister(1).Op(0x17);          // r1 = {}
    // The object now holds a strong reference to itself, so its reference count cannot fall to
    // zero when the variable lets go. Freeing it takes something that finds such cycles.
    w.PushRegister(1).Push("self").PushRegister(1).Op(0x4F);  // r1.self = r1
    // Overwrites the object of the pass before, so after a run only the last of the 200 can still
    // be reached.
    w.Push("o").PushRegister(1).Op(0x1D);                     // o = r1
    w.Push("i").Get("i").Op(0x50).Op(0x1D).Jump("top").Label("end");
    // Two frames with the script on the first, so when looping every second tick runs it again:
    // 100 ticks make 50 more runs, or 10,000 objects.
    SwfTestMovie m(160, 120, 12);
    m.Raw(SwfTestMovie::DoActionTag(w.Take())).ShowFrame().ShowFrame();

    // Weak pointers, so that watching the objects does not keep them alive. They are declared
    // outside the block to outlast the stage.
    std::weak_ptr<SwfScriptObject> first, last;
    {
        ScriptedStage run(m.Build());
        run.stage.SetLoop(true);
        // The object left in o by the run during Reset(). The temporary value that held it is gone
        // at the end of this statement, so only the movie keeps it alive.
        first = run.interpreter.GetVariable("_level0", "o").object;
        ASSERT_FALSE(first.expired());
        for (int t = 0; t < 100; ++t) run.stage.Tick();
        EXPECT_TRUE(first.expired()) << "dropped while playing";
        // This one is still in use and must not be freed with the dropped ones. The local value is
        // declared after run, so it is released before the stage is destroyed.
        SwfValue o = run.interpreter.GetVariable("_level0", "o");
        ASSERT_TRUE(o.object);
        const SwfValue* self = o.object->Find("self");
        ASSERT_TRUE(self);
        // Compares identity: the member must be the very same object, so the cycle is intact.
        EXPECT_EQ(self->object, o.object);
        last = o.object;
    }
    // Here the cycle has to be broken when the stage and interpreter are destroyed, as the
    // object's own reference would otherwise keep it alive.
    EXPECT_TRUE(last.expired()) << "gone with the stage";
}

}  // namespace

