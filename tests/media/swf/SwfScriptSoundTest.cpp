// Scripts' Sound objects, through the player's one pipeline into a counting sink: a sound
// attached by its linkage name and started with an offset and loops, stopped all or by name,
// at the volume set for its target and for the whole movie; the speaker mix setTransform sets;
// what getVolume, getPan, getTransform and duration read; position while it plays; onSoundComplete
// starting it again.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "SwfActionWriter.h"
#include "SwfSoundFixtures.h"
#include "SwfSoundProbe.h"
#include "media/swf/SwfInterpreter.h"

namespace {

using W = ActionWriter;

// var = new Sound(target...)
W& NewSound(W& w, const std::string& var, const std::vector<std::string>& target = {}) {
    w.Push(var);
    for (const auto& t : target) w.Push(t);
    return w.PushInt(int(target.size())).Push("Sound").Op(0x40).Op(0x1D);
}

// object.method(args), result dropped; args are pushed by `push` last first.
W& Call(W& w, const std::string& object, const std::string& method, int argCount = 0,
        const std::function<void(W&)>& push = {}) {
    if (push) push(w);
    return w.PushInt(argCount).Get(object).Push(method).Op(0x52).Op(0x17);
}

// var = object.method()
W& Read(W& w, const std::string& var, const std::string& object, const std::string& method) {
    return w.Push(var).PushInt(0).Get(object).Push(method).Op(0x52).Op(0x1D);
}

// var = object.property
W& ReadMember(W& w, const std::string& var, const std::string& object, const std::string& name) {
    return w.Push(var).Get(object).Push(name).Op(0x4E).Op(0x1D);
}

// The tone exported as "tone", a frame-0 script, then frames with the scripts given.
Bytes ScriptedTone(const W& first, const std::vector<W>& later = {}) {
    SwfTestMovie m(160, 120, 10);
    m.Raw(ToneSound(1)).Raw(ExportTag(1, "tone"));
    m.Raw(SwfTestMovie::DoActionTag(first.Take())).ShowFrame();
    for (const W& w : later) m.Raw(SwfTestMovie::DoActionTag(w.Take())).ShowFrame();
    return m.Build();
}

double Variable(Played& p, const std::string& name) {
    return SwfToNumber(p.player.Interpreter()->GetVariable("_level0", name), 10);
}

TEST(SwfScriptSound, StartPlaysTheAttachedSoundAsAsked) {
    struct Case {
        const char* name;
        std::function<void(W&)> script;  // after s = new Sound(); s.attachSound("tone")
        double seconds, peak;
    };
    auto start = [](double offset, int loops) {
        return
            [=](W& w) { Call(w, "s", "start", 2, [&](W& a) { a.PushInt(loops).Push(offset); }); };
    };
    for (const Case& c : {
             Case{"start()", [](W& w) { Call(w, "s", "start"); }, kToneSeconds, kToneLevel},
             Case{"offset and loops", start(0.25, 3), 0.75, kToneLevel},
             Case{"its target's volume",
                  [](W& w) {
                      Call(w, "s", "setVolume", 1, [](W& a) { a.PushInt(50); });
                      Call(w, "s", "start");
                  },
                  kToneSeconds, kToneLevel / 2},
             Case{"the movie's volume and its target's",
                  [](W& w) {
                      NewSound(w, "g");
                      Call(w, "g", "setVolume", 1, [](W& a) { a.PushInt(50); });
                      Call(w, "s", "setVolume", 1, [](W& a) { a.PushInt(50); });
                      Call(w, "s", "start");
                  },
                  kToneSeconds, kToneLevel / 4},
             Case{"another target's volume does not apply",
                  [](W& w) {
                      NewSound(w, "o", {"_level0.elsewhere"});
                      Call(w, "o", "setVolume", 1, [](W& a) { a.PushInt(10); });
                      Call(w, "s", "start");
                  },
                  kToneSeconds, kToneLevel},
         }) {
        W w;
        NewSound(w, "s", {"_level0"});
        Call(w, "s", "attachSound", 1, [](W& a) { a.Push("tone"); });
        c.script(w);
        ExpectHeardWhole(ScriptedTone(w), c.seconds, c.peak, c.name);
    }
}

TEST(SwfScriptSound, StopEndsTheSoundsItNames) {
    struct Case {
        const char* name;
        std::function<void(W&)> stop;
        bool stops;
    };
    for (const Case& c : {
             Case{"stop()", [](W& w) { Call(w, "s", "stop"); }, true},
             Case{"stop(its name)",
                  [](W& w) { Call(w, "s", "stop", 1, [](W& a) { a.Push("tone"); }); }, true},
             Case{"stop(another name)",
                  [](W& w) { Call(w, "s", "stop", 1, [](W& a) { a.Push("other"); }); }, false},
             Case{"another target's stop()",
                  [](W& w) {
                      NewSound(w, "o", {"_level0.elsewhere"});
                      Call(w, "o", "stop");
                  },
                  false},
         }) {
        W first, second;
        NewSound(first, "s", {"_level0"});
        Call(first, "s", "attachSound", 1, [](W& a) { a.Push("tone"); });
        Call(first, "s", "start", 2, [](W& a) { a.PushInt(40).PushInt(0); });  // 20 s
        c.stop(second);
        Played p;
        ASSERT_TRUE(Play(p, ScriptedTone(first, {second}), true)) << c.name;
        ASSERT_TRUE(p.heard.WaitFor(0.1)) << c.name;
        p.player.RunTicks(1);
        const double second_ = p.heard.Seconds();
        if (c.stops) {
            ASSERT_TRUE(p.heard.WaitForEnd()) << c.name;
            EXPECT_LT(p.heard.seconds, second_ + 0.3) << c.name << ": the 20 s sound went on";
        } else {
            EXPECT_TRUE(p.heard.WaitFor(second_ + 0.3) && !p.heard.ended) << c.name;
        }
        p.player.StopPlay();
    }
}

TEST(SwfScriptSound, ReadsWhatWasSetAndTheSoundsLength) {
    W w;
    NewSound(w, "s", {"_level0"});
    NewSound(w, "o", {"_level0.elsewhere"});
    Call(w, "s", "attachSound", 1, [](W& a) { a.Push("tone"); });
    Call(w, "s", "setVolume", 1, [](W& a) { a.PushInt(30); });
    Call(w, "s", "setPan", 1, [](W& a) { a.PushInt(-40); });
    Read(w, "volume", "s", "getVolume");
    Read(w, "pan", "s", "getPan");
    Read(w, "otherVolume", "o", "getVolume");
    ReadMember(w, "duration", "s", "duration");
    ReadMember(w, "position", "s", "position");
    Call(w, "s", "loadSound", 1, [](W& a) { a.Push("http://example.com/x.mp3"); });
    Played p;
    ASSERT_TRUE(Play(p, ScriptedTone(w), false));
    EXPECT_EQ(Variable(p, "volume"), 30);
    EXPECT_EQ(Variable(p, "pan"), -40);
    EXPECT_EQ(Variable(p, "otherVolume"), 100);
    EXPECT_EQ(Variable(p, "duration"), 500);
    EXPECT_EQ(Variable(p, "position"), 0) << "nothing started yet";
}

// obj = {ll: .., lr: .., rl: .., rr: ..} with the shares given (a negative one left out).
W& TransformObject(W& w, const std::string& var, double ll, double lr, double rl, double rr) {
    w.Push(var);
    int count = 0;
    for (auto [name, share] : {std::pair{"ll", ll}, {"lr", lr}, {"rl", rl}, {"rr", rr}})
        if (share >= 0) {
            w.Push(name).Push(share);
            ++count;
        }
    return w.PushInt(count).Op(0x43).Op(0x1D);
}

// The tone is mono, so both speakers get the same input: what reaches each speaker shows the
// whole mix, crossing over included, and getTransform and getPan read it back.
TEST(SwfScriptSound, SetTransformMixesTheChannelsIntoTheSpeakers) {
    struct Case {
        const char* name;
        std::function<void(W&)> script;  // before s.start()
        double left, right;              // peaks heard, in tone levels
        double ll, lr, rl, rr, pan;      // read back
    };
    auto transform = [](double ll, double lr, double rl, double rr) {
        return [=](W& w) {
            TransformObject(w, "t", ll, lr, rl, rr);
            Call(w, "s", "setTransform", 1, [](W& a) { a.Get("t"); });
        };
    };
    for (const Case& c : {
             Case{"untouched", [](W&) {}, 1, 1, 100, 0, 0, 100, 0},
             Case{"left turned down", transform(50, 0, 0, 100), 0.5, 1, 50, 0, 0, 100, 50},
             Case{"both into the right", transform(0, 0, 100, 100), 0, 2, 0, 0, 100, 100, 100},
             Case{"right into the left too", transform(100, 50, 0, 25), 1.5, 0.25, 100, 50, 0, 25,
                  -75},
             Case{"shares left out stay", transform(-1, -1, -1, 30), 1, 0.3, 100, 0, 0, 30, -70},
             Case{"a pan is a transform",
                  [](W& w) { Call(w, "s", "setPan", 1, [](W& a) { a.PushInt(-40); }); }, 1, 0.6,
                  100, 0, 0, 60, -40},
             Case{"the movie's mix after the clip's",
                  [](W& w) {
                      NewSound(w, "g");
                      TransformObject(w, "m", 0, 100, 0, 100);  // the left speaker takes the right
                      Call(w, "g", "setTransform", 1, [](W& a) { a.Get("m"); });
                      TransformObject(w, "t", 100, 0, 0, 50);
                      Call(w, "s", "setTransform", 1, [](W& a) { a.Get("t"); });
                  },
                  0.5, 0.5, 100, 0, 0, 50, -50},
         }) {
        W w;
        NewSound(w, "s", {"_level0"});
        Call(w, "s", "attachSound", 1, [](W& a) { a.Push("tone"); });
        c.script(w);
        Read(w, "got", "s", "getTransform");
        for (const char* share : {"ll", "lr", "rl", "rr"}) ReadMember(w, share, "got", share);
        Read(w, "pan", "s", "getPan");
        Call(w, "s", "start");
        Played p;
        ASSERT_TRUE(Play(p, ScriptedTone(w), false)) << c.name;
        ASSERT_TRUE(p.heard.WaitForEnd()) << c.name;
        EXPECT_NEAR(p.heard.channelPeak[0], c.left * kToneLevel, 0.01) << c.name << ": left";
        EXPECT_NEAR(p.heard.channelPeak[1], c.right * kToneLevel, 0.01) << c.name << ": right";
        EXPECT_EQ(Variable(p, "ll"), c.ll) << c.name;
        EXPECT_EQ(Variable(p, "lr"), c.lr) << c.name;
        EXPECT_EQ(Variable(p, "rl"), c.rl) << c.name;
        EXPECT_EQ(Variable(p, "rr"), c.rr) << c.name;
        EXPECT_EQ(Variable(p, "pan"), c.pan) << c.name;
    }
}

TEST(SwfScriptSound, PositionFollowsThePlayingSound) {
    W first, second;
    NewSound(first, "s", {"_level0"});
    Call(first, "s", "attachSound", 1, [](W& a) { a.Push("tone"); });
    Call(first, "s", "start", 2, [](W& a) { a.PushInt(40).PushInt(0); });
    ReadMember(second, "position", "s", "position");
    Played p;
    ASSERT_TRUE(Play(p, ScriptedTone(first, {second}), true));
    ASSERT_TRUE(p.heard.WaitFor(0.3));
    p.player.RunTicks(1);
    // Mixed a buffer or two ahead of what was heard; within the 0.5 s sound as it loops.
    const double heardMs = std::fmod(p.heard.Seconds(), kToneSeconds) * 1000;
    const double position = Variable(p, "position");
    EXPECT_GE(position, 0);
    EXPECT_LT(position, 500);
    // How far ahead, taken round the loop the short way: a position just behind what was
    // heard is -0.3 ms, not 499.7.
    const double ahead = std::fmod(position - heardMs + 750, 500) - 250;
    EXPECT_NEAR(ahead, 50, 100);
    p.player.StopPlay();
}

TEST(SwfScriptSound, OnSoundCompleteRunsWhenItEnds) {
    // n = 0; s.onSoundComplete = function () { n = n + 1; if (n < 3) s.start(); }; s.start();
    W body;
    body.Push("n").Get("n").PushInt(1).Op(0x47).Op(0x1D);
    body.Get("n").PushInt(3).Op(0x48).Op(0x12).If("end");
    Call(body, "s", "start");
    body.Label("end");
    W w;
    w.Set("n", 0);
    NewSound(w, "s", {"_level0"});
    Call(w, "s", "attachSound", 1, [](W& a) { a.Push("tone"); });
    w.Get("s").Push("onSoundComplete").DefineFunction("", {}, body).Op(0x4F);
    Call(w, "s", "start");
    Played p;
    ASSERT_TRUE(Play(p, ScriptedTone(w), false));
    for (int i = 0; i < 250 && Variable(p, "n") < 3; ++i) {
        p.clock.Advance(20);
        p.player.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(Variable(p, "n"), 3);
    // Three plays of the sound, each to its end.
    EXPECT_NEAR(p.heard.Seconds(), 3 * kToneSeconds, 0.1);
}

}  // namespace
