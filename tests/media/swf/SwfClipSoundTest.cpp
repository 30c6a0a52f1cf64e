// Stream sound inside a movie clip, through the player's one pipeline into a counting sink that
// keeps real time: it sounds while the clip's timeline plays (a looping clip starts it again
// at its first block rather than adding a voice), and stops when the clip stops itself or the
// main timeline removes it. The main timeline keeps to the wall clock: a clip's sound never
// paces the ticks.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SwfActionWriter.h"
#include "SwfSoundFixtures.h"
#include "SwfSoundProbe.h"

namespace {

constexpr std::uint16_t kBlock = 4410;  // a tenth of a second: one frame at 10 frames a second

// Runs the player for `seconds` on its clock while the sink plays them in real time.
void RunFor(Played& p, double seconds) {
    for (int ms = 0; ms < seconds * 1000; ms += 20) {
        p.clock.Advance(20);
        p.player.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A 5-frame clip with a block of the tone on each frame, placed on main frame 0 of 20; it stops
// itself on its frame `stopAt` and main frame `removeAt` removes it (-1: neither).
Bytes ClipSoundMovie(int stopAt, int removeAt) {
    std::vector<Bytes> frames;
    for (int f = 0; f < 5; ++f) {
        Bytes tags = ToneStreamBlock(kBlock);
        if (f == 0) tags = Joined({ToneStreamHead(kBlock), tags});
        if (f == stopAt)
            tags = Joined({tags, SwfTestMovie::DoActionTag(ActionWriter().Op(0x07).Take())});
        frames.push_back(tags);
    }
    SwfTestMovie m(160, 120, 10);
    m.DefineSprite(5, frames);
    SwfTestMovie::Place place;
    place.character = 5;
    place.name = "clip";
    m.PlaceObject(place).ShowFrame();
    for (int f = 1; f < 20; ++f) {
        if (f == removeAt) m.Raw(SwfTestMovie::RemoveObject2Tag(1));
        m.ShowFrame();
    }
    return m.Build();
}

TEST(SwfClipSound, SoundsWhileTheClipPlays) {
    struct Case {
        const char* name;
        int stopAt, removeAt;
        double minSeconds, maxSeconds;  // heard, when it ends
    };
    // A voice started now is heard within a buffer or two (23 ms each) and a loaded machine
    // comes late to an update, hence the slack after the stop.
    for (const Case& c : {Case{"the clip stops itself on its frame 3", 3, -1, 0.25, 0.7},
                          Case{"main frame 6 removes the clip", -1, 6, 0.55, 1.0}}) {
        Played p;
        ASSERT_TRUE(Play(p, ClipSoundMovie(c.stopAt, c.removeAt), true)) << c.name;
        EXPECT_FALSE(p.player.SoundPlaying()) << c.name << ": no main-timeline stream sound";
        RunFor(p, 1.5);
        ASSERT_TRUE(p.heard.ended) << c.name << ": the clip's sound went on";
        EXPECT_GT(p.heard.seconds, c.minSeconds) << c.name;
        EXPECT_LT(p.heard.seconds, c.maxSeconds) << c.name;
        EXPECT_NEAR(p.heard.peak, kToneLevel, 0.01) << c.name;
    }
}

TEST(SwfClipSound, LoopingClipStartsItsSoundAgainAndTheWallClockPaces) {
    Played p;
    ASSERT_TRUE(Play(p, ClipSoundMovie(-1, -1), true));
    RunFor(p, 1.2);
    // The clip has looped twice: its 0.5 s of sound was started again each time.
    EXPECT_FALSE(p.heard.ended);
    EXPECT_GT(p.heard.Seconds(), 0.9);
    EXPECT_NEAR(p.heard.peak, kToneLevel, 0.01) << "a loop added a voice instead of restarting";
    EXPECT_NEAR(p.player.CurrentFrame(), 12, 1);
    p.player.StopPlay();
    EXPECT_FALSE(p.heard.ended) << "stopping drops the pipeline, no end is sent";
}

}  // namespace
