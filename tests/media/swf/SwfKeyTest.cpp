// Keys in a movie: what is held (Key.isDown moving a clip only while its key is down), the last
// key (Key.getCode, Key.getAscii), Key listeners and the clips' keyDown and keyUp events, key
// conditions of buttons and clips, which keys the movie takes before the player, and every held
// key going up when the player stops, goes to a frame or loses the keyboard.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SwfActionWriter.h"
#include "SwfFixtures.h"
#include "media/swf/SwfInterpreter.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfStage.h"

namespace {

constexpr std::uint32_t kEnterFrame = 0x2, kKeyDown = 0x40, kKeyUp = 0x80, kKeyPress = 0x20000;

SwfTestMovie::Place PlaceAt(std::uint16_t depth, int character, double xPx, double yPx,
                            const std::string& name) {
    return SwfTestMovie::Place::NamedAtPixels(depth, character, xPx, yPx, name);
}

// A 10 px square (id 1) and a one-frame clip of it (id 2).
void DefineBox(SwfTestMovie& m) {
    ShapeBuilder square(1);
    square.Solid(SwfRgba{0, 200, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, 200, 200);
    m.DefineShape(1, 1, {0, 200, 0, 200}, square);
    m.DefineSprite(2, {SwfTestMovie::PlaceObject2Tag(SwfTestMovie::Place::At(1, 1, SwfMatrix{}))});
}

Bytes Say(const char* text) {
    return ActionWriter().Push(text).Trace().Take();
}

// Calls Key.<method> with the arguments already pushed (count given); leaves the result.
ActionWriter& CallKey(ActionWriter& w, int arguments, const char* method) {
    return w.PushInt(arguments).Push("Key").Op(0x1C).Push(method).Op(0x52);
}

// Twenty frames at 12 fps. Frame 0 makes `listener`, whose onKeyDown traces "down CODE ASCII"
// and onKeyUp "up CODE", and adds it to Key. The clip "box" at x 30 traces "clip down" and
// "clip up" on its key events, and each frame moves 5 px right while Key.isDown(Key.RIGHT) and
// traces "space held" while Key.isDown(32). The button's on(keyPress "r") removes the listener.
Bytes KeyMovie() {
    SwfTestMovie m(160, 120, 12);
    DefineBox(m);
    ActionWriter onDown;
    onDown.Push("down ");
    CallKey(onDown, 0, "getCode").Op(0x47).Push(" ").Op(0x47);
    CallKey(onDown, 0, "getAscii").Op(0x47).Trace();
    ActionWriter onUp;
    onUp.Push("up ");
    CallKey(onUp, 0, "getCode").Op(0x47).Trace();
    ActionWriter setUp;
    setUp.Push("listener").PushInt(0).Push("Object").Op(0x40).Op(0x1D);
    setUp.Get("listener").Push("onKeyDown").DefineFunction("", {}, onDown).Op(0x4F);
    setUp.Get("listener").Push("onKeyUp").DefineFunction("", {}, onUp).Op(0x4F);
    setUp.Get("listener");
    CallKey(setUp, 1, "addListener").Op(0x17);

    ActionWriter move;
    move.Push("Key").Op(0x1C).Push("RIGHT").Op(0x4E);
    CallKey(move, 1, "isDown").Op(0x12).If("space");
    move.Push("").PushInt(0).Push("").PushInt(0).Op(0x22).Push(5.0).Op(0x47).Op(0x23);
    move.Label("space").PushInt(32);
    CallKey(move, 1, "isDown").Op(0x12).If("end");
    move.Push("space held").Trace().Label("end");

    ActionWriter remove;
    remove.Get("listener");
    CallKey(remove, 1, "removeListener").Trace();
    m.DefineButton2(20, {{0x1 | 0x8, 1, 1, SwfMatrix{}}},
                    {{static_cast<std::uint16_t>('r' << 9), remove.Take()}});

    m.Raw(SwfTestMovie::DoActionTag(setUp.Take()));
    SwfTestMovie::Place box = PlaceAt(1, 2, 30, 40, "box");
    box.clipActions = {
        {kKeyDown, Say("clip down")}, {kKeyUp, Say("clip up")}, {kEnterFrame, move.Take()}};
    m.PlaceObject(box);
    m.PlaceObject(PlaceAt(2, 20, 100, 40, "button"));
    for (int f = 0; f < 20; ++f) m.ShowFrame();
    return m.Build();
}

TEST(SwfKeys, PressHoldReleaseAndTheListenersThatHearThem) {
    const SwfKey right{2, 39, 0}, left{1, 37, 0}, a{'a', 65, 'a'}, r{'r', 82, 'r'},
        space{' ', 32, ' '};
    const Bytes movie = KeyMovie();
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    std::vector<std::string> traces;
    player.Interpreter()->SetTraceSink([&](const std::string& s) { traces.push_back(s); });
    auto tick = [](SwfPlayer& p) {
        p.RunTicks(1);
        return true;
    };
    auto down = [](SwfKey key) { return [key](SwfPlayer& p) { return p.KeyDown(key); }; };
    auto up = [](SwfKey key) { return [key](SwfPlayer& p) { return p.KeyUp(key); }; };
    using Strings = std::vector<std::string>;
    struct Step {
        const char* what;
        std::function<bool(SwfPlayer&)> act;
        bool result;  // KeyDown: the movie uses the key; KeyUp: it was held
        Strings traces;
        double boxX;  // NAN: not checked
    } steps[] = {
        {"space before any isDown asked for it: not the movie's",
         down(space),
         false,
         {"clip down", "down 32 32"},
         30},
        {"space up", up(space), true, {"clip up", "up 32"}, NAN},
        {"a tick with nothing held", tick, true, {}, 30},
        {"space again: a script has asked Key.isDown(32)",
         down(space),
         true,
         {"clip down", "down 32 32"},
         NAN},
        {"held over a tick", tick, true, {"space held"}, 30},
        {"space up again", up(space), true, {"clip up", "up 32"}, NAN},
        {"right: its Key constant is named", down(right), true, {"clip down", "down 39 0"}, 30},
        {"held right moves the box", tick, true, {}, 35},
        {"the keyboard repeats right", down(right), true, {"clip down", "down 39 0"}, 35},
        {"still held once", tick, true, {}, 40},
        {"a: nothing in the movie names it", down(a), false, {"clip down", "down 65 97"}, NAN},
        {"right up", up(right), true, {"clip up", "up 39"}, NAN},
        {"the box rests", tick, true, {}, 40},
        {"right up again: not held", up(right), false, {}, NAN},
        {"stopping lets a go",
         [](SwfPlayer& p) {
             p.StopPlay();
             return true;
         },
         true,
         {"clip up", "up 65"},
         NAN},
        {"r: the button's key condition removes the listener, which hears this press still",
         down(r),
         true,
         {"clip down", "true", "down 82 114"},
         NAN},
        {"r up: the listener is gone", up(r), true, {"clip up"}, NAN},
        {"left is held", down(left), false, {"clip down"}, NAN},
        {"the keyboard goes elsewhere",
         [](SwfPlayer& p) {
             p.ReleaseKeys();
             return true;
         },
         true,
         {"clip up"},
         NAN},
        {"and again: nothing held", up(left), false, {}, NAN},
        {"right held from frame 5", down(right), true, {"clip down"}, 40},
        {"three ticks",
         [](SwfPlayer& p) {
             p.RunTicks(3);
             return true;
         },
         true,
         {},
         55},
        // The replay from frame 5 holds right as playing did; the key goes up after the seek.
        {"going to frame 6 replays with right held, then lets it go",
         [](SwfPlayer& p) {
             p.GotoFrame(6);
             return p.CurrentFrame() == 6;
         },
         true,
         {"clip up"},
         45},
        {"nothing held after the seek", tick, true, {}, 45},
    };
    for (const Step& step : steps) {
        traces.clear();
        EXPECT_EQ(step.act(player), step.result) << step.what;
        EXPECT_EQ(traces, step.traces) << step.what;
        if (!std::isnan(step.boxX)) {
            const SwfValue x = player.Interpreter()->GetVariable("_level0.box", "_x");
            EXPECT_EQ(SwfToNumber(x, 10), step.boxX) << step.what;
        }
    }
}

// Button key conditions and clip on(keyPress) handlers run for the key they name, every clip's
// onClipEvent(keyDown) for any key; keys a condition names are the movie's.
TEST(SwfKeys, KeyConditionsOfButtonsAndClips) {
    SwfTestMovie m(160, 120, 12);
    DefineBox(m);
    ShapeBuilder rect(1);
    rect.Solid(SwfRgba{255, 0, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, 400, 400);
    m.DefineShape(10, 1, {0, 400, 0, 400}, rect);
    m.DefineButton2(20, {{0x1 | 0x8, 10, 1, SwfMatrix{}}},
                    {{static_cast<std::uint16_t>('a' << 9), Say("button a")},
                     {static_cast<std::uint16_t>(13 << 9), Say("button enter")},
                     {0x8, Say("button release")}});
    m.PlaceObject(PlaceAt(1, 20, 10, 10, ""));
    // A key-press handler's record starts with the key it names.
    Bytes onLeft = Say("clip left");
    onLeft.insert(onLeft.begin(), 1);
    ActionWriter code;
    code.Push("code ");
    CallKey(code, 0, "getCode").Op(0x21).Trace();
    SwfTestMovie::Place box = PlaceAt(2, 2, 60, 60, "box");
    box.clipActions = {{kKeyPress, onLeft}, {kKeyDown, code.Take()}};
    m.PlaceObject(box).ShowFrame();
    const Bytes bytes = m.Build();
    SwfMovie movie;
    ASSERT_EQ(ParseSwfMovie(bytes.data(), bytes.size(), movie), SwfParseStatus::Ok);
    SwfStage stage(movie);
    SwfInterpreter interpreter(stage);
    std::vector<std::string> traces;
    interpreter.SetTraceSink([&](const std::string& s) { traces.push_back(s); });
    stage.Reset();

    for (std::uint8_t key : {std::uint8_t{'a'}, std::uint8_t{13}, std::uint8_t{1}})
        EXPECT_TRUE(stage.UsesKey(SwfKey{key, 0, 0})) << int(key);
    for (std::uint8_t key : {std::uint8_t{'b'}, std::uint8_t{'A'}, std::uint8_t{0}})
        EXPECT_FALSE(stage.UsesKey(SwfKey{key, 0, 0})) << int(key);
    struct Case {
        SwfKey key;
        std::vector<std::string> traces;
    } cases[] = {{{'a', 65, 'a'}, {"button a", "code 65"}},
                 {{13, 13, 13}, {"button enter", "code 13"}},
                 {{1, 37, 0}, {"clip left", "code 37"}},
                 {{'b', 66, 'b'}, {"code 66"}},
                 // Shift: no condition can name it, so the release condition is not run.
                 {{0, 16, 0}, {"code 16"}}};
    for (const auto& c : cases) {
        traces.clear();
        EXPECT_TRUE(stage.KeyDown(c.key));
        EXPECT_EQ(traces, c.traces) << int(c.key.code);
    }
}

}  // namespace
