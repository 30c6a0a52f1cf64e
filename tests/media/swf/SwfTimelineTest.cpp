// The player's clock and timeline: frames advance at the header's rate, stop on the last frame
// (no loop), stop/play/goto, and going back rebuilds the same picture as playing forward.

#include <gtest/gtest.h>

#include "SwfFixtures.h"
#include "SwfRenderProbe.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfStage.h"

namespace {

Bytes EmptyFrames(double fps, int frames) {
    SwfTestMovie m(100, 100, fps);
    for (int i = 0; i < frames; ++i) m.ShowFrame();
    return m.Build();
}

class PlayerClock : public ::testing::Test {
  protected:
    // ASSERT_EQ returns only from this helper when it fails; the test that called Load carries on.
    void Load(const Bytes& movie) {
        ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    }
    // Declared before the player because members are built in this order and the player takes the
    // clock in its constructor. The non-zero start makes frames depend on time elapsed, not on the
    // clock's absolute value.
    ManualTickSource clock{1000};
    SwfPlayer player{clock};
};

TEST_F(PlayerClock, FramesAdvanceAtTheHeaderRate) {
    // A frame is shown once its whole time has passed. At 12 fps a frame lasts 83.33 ms, so 83 ms
    // is still frame 0 and 84 ms is frame 1. At 30 fps, 3333 ms is 99.99 frames and gives 99. At 8
    // fps, 125 ms is exactly one frame and already counts. 24.5 fps checks that the fraction is
    // kept: 49 frames in 2 s, not 48.
    struct Case {
        double fps;
        std::uint32_t elapsedMs;
        std::uint32_t expectFrame;
    } cases[] = {{12, 0, 0},       {12, 83, 0},      {12, 84, 1},    {12, 1000, 12},
                 {24.5, 1000, 24}, {24.5, 2000, 49}, {30, 3333, 99}, {8, 125, 1}};
    for (const auto& c : cases) {
        // One player serves every case and the clock is never set back, so loading has to restart
        // the count at frame 0. 200 frames keep even the largest result, 99, away from the last
        // frame, where playing would end.
        Load(EmptyFrames(c.fps, 200));
        player.Play();
        clock.Advance(c.elapsedMs);
        EXPECT_EQ(player.CurrentFrame(), c.expectFrame) << c.fps << " fps after " << c.elapsedMs;
        EXPECT_TRUE(player.IsPlaying());
    }
}

TEST_F(PlayerClock, StopsOnTheLastFrameWithoutLooping) {
    Load(EmptyFrames(10, 5));
    EXPECT_EQ(player.TotalFrames(), 5u);
    player.Play();
    // At 10 fps a frame lasts 100 ms, so frame 4 is on show from 400 to 500 ms. Reaching the last
    // frame does not end playing; the end of its time does, which the next step passes at 550 ms.
    clock.Advance(450);  // frame 4, the last, shown
    EXPECT_EQ(player.CurrentFrame(), 4u);
    EXPECT_TRUE(player.IsPlaying());
    clock.Advance(100);  // its frame time is over
    EXPECT_EQ(player.CurrentFrame(), 4u);
    EXPECT_FALSE(player.IsPlaying());
    clock.Advance(60000);
    EXPECT_EQ(player.CurrentFrame(), 4u);
}

TEST_F(PlayerClock, StopPlayGotoAndPlayAgain) {
    Load(EmptyFrames(10, 100));
    player.Play();
    clock.Advance(1000);
    player.StopPlay();
    EXPECT_FALSE(player.IsPlaying());
    clock.Advance(5000);
    EXPECT_EQ(player.CurrentFrame(), 10u) << "stopped means the frame stays";
    player.Play();
    // Time spent stopped must not count: 1000 ms and 200 ms of playing give frame 12, while
    // including the 5000 ms pause would give 62.
    clock.Advance(200);
    EXPECT_EQ(player.CurrentFrame(), 12u) << "plays on from where it stopped";
    player.GotoFrame(50);
    EXPECT_FALSE(player.IsPlaying()) << "going to a frame stops";
    EXPECT_EQ(player.CurrentFrame(), 50u);
    player.GotoFrame(1000);
    EXPECT_EQ(player.CurrentFrame(), 99u) << "past the end clamps to the last frame";
}

TEST_F(PlayerClock, ClockWrapAroundKeepsCounting) {
    // Set before Play so that playing begins 256 ms short of the 32-bit limit. The advance of 512
    // ms leaves the clock at 256, less than where it began; only a difference taken modulo 2^32
    // still gives 512 ms, which is 5 whole frames at 10 fps.
    clock.Set(0xFFFFFF00u);
    Load(EmptyFrames(10, 100));
    player.Play();
    clock.Advance(0x200);  // wraps past zero
    EXPECT_EQ(player.CurrentFrame(), 5u);
}

TEST_F(PlayerClock, ZeroFrameRateNeverAdvances) {
    // A rate of zero gives no finite frame time, so even 100 seconds must leave the player on
    // frame 0.
    Load(EmptyFrames(0, 10));
    player.Play();
    clock.Advance(100000);
    EXPECT_EQ(player.CurrentFrame(), 0u);
}

TEST_F(PlayerClock, NothingLoadedIsInert) {
    player.Play();
    // With no frames there is no last frame to clamp to, so the position has to stay at 0.
    player.GotoFrame(3);
    EXPECT_EQ(player.CurrentFrame(), 0u);
    EXPECT_EQ(player.TotalFrames(), 0u);
    EXPECT_FALSE(player.IsPlaying());
    // Begins with the same letter as the compressed SWF signature "CWS" and is as long as the
    // fixed 8-byte header, but the next two letters do not match.
    Bytes notAMovie = {'C', 'x', 'y', 0, 0, 0, 0, 0};
    EXPECT_EQ(player.LoadBytes(notAMovie.data(), notAMovie.size()), SwfParseStatus::NotAMovie);
    EXPECT_FALSE(player.IsLoaded());
}

// 120 frames: an object walks one pixel per frame, another appears every 10 frames and goes
// 5 frames later, and a looping sprite runs throughout.
Bytes BusyMovie() {
    SwfTestMovie m(160, 120, 30);
    m.Background(SwfRgba{255, 255, 255, 255});
    ShapeBuilder square(1), bar(1);
    // Shape and matrix values are in twips, 20 to a pixel: the square is 10 px wide and the bar 30
    // by 5 px.
    square.Solid(SwfRgba{255, 0, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, 200, 200);
    bar.Solid(SwfRgba{0, 0, 255, 255}).Style(-1, 1, -1).Rectangle(0, 0, 600, 100);
    m.DefineShape(1, 1, {0, 200, 0, 200}, square);
    m.DefineShape(2, 1, {0, 600, 0, 100}, bar);
    SwfTestMovie::Place s;
    s.depth = 3;
    s.character = 2;
    s.hasMatrix = true;
    std::vector<Bytes> spriteFrames;
    // The first sprite frame places the bar; the changes at the end of the loop body turn all
    // later ones into moves of that same object, 10 px further down each time. Seven frames do not
    // divide the main timeline's 10-frame pattern, so the two drift against each other and only
    // line up again after 70 frames.
    for (int i = 0; i < 7; ++i) {
        s.matrix = Translate(0, i * 200);
        spriteFrames.push_back(SwfTestMovie::PlaceObject2Tag(s));
        s.character = -1;
        s.move = true;
    }
    m.DefineSprite(3, spriteFrames);
    SwfTestMovie::Place sprite;
    sprite.depth = 5;
    sprite.character = 3;
    sprite.hasMatrix = true;
    sprite.matrix = Translate(2000, 0);
    // Placed before the first ShowFrame, so it belongs to frame 0, and nothing removes it. Its
    // depth is the highest on the main list.
    m.PlaceObject(sprite);
    for (int f = 0; f < 120; ++f) {
        SwfTestMovie::Place walker;
        walker.depth = 1;
        walker.hasMatrix = true;
        walker.matrix = Translate(f * 20, 1000);
        if (f == 0)
            walker.character = 1;
        else
            walker.move = true;
        m.PlaceObject(walker);
        // The tags come before ShowFrame, so they take effect in frame f itself: the extra square
        // is there in frames 0 to 4 and already gone in 5 to 9, then again from 10.
        if (f % 10 == 0) {
            SwfTestMovie::Place extra;
            extra.depth = 2;
            extra.character = 1;
            extra.hasMatrix = true;
            extra.matrix = Translate(f * 20, 1500);
            m.PlaceObject(extra);
        } else if (f % 10 == 5) {
            m.Raw(SwfTestMovie::RemoveObject2Tag(2));
        }
        m.ShowFrame();
    }
    return m.Build();
}

TEST(SwfStage, GoingBackRebuildsWhatPlayingForwardShows) {
    Bytes movie = BusyMovie();
    // 64 and 65 lie on either side of a removal, 7 is where the sprite starts over, and 0 and 119
    // are the two ends.
    const std::uint32_t targets[] = {0, 7, 33, 64, 65, 99, 119};
    for (std::uint32_t target : targets) {
        auto fresh = RenderMovie(movie, target, 160, 120);
        // The same player visiting later frames first, then coming back.
        ManualTickSource clock;
        SwfPlayer player(clock);
        ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
        // Later frames are drawn on a surface of their own, so any difference in the compared
        // picture comes from the player's state and not from leftover pixels.
        RenderedFrame scratch(160, 120), back(160, 120);
        cairo_t* cr = cairo_create(scratch.Surface());
        // Only frames after the target are visited, which makes the final GotoFrame a step back.
        // Target 33 goes through 119, 90 and 40; target 119 visits none and is reached directly.
        for (std::uint32_t f : {119u, 90u, 40u})
            if (f > target) {
                player.GotoFrame(f);
                player.Draw(cr, 160, 120);
            }
        cairo_destroy(cr);
        player.GotoFrame(target);
        cr = cairo_create(back.Surface());
        player.Draw(cr, 160, 120);
        cairo_destroy(cr);
        ImageDifference d = CompareImages(*fresh, back, 0);
        EXPECT_EQ(d.differingPixels, 0)
            << "frame " << target << " first at " << d.firstX << "," << d.firstY;
    }
}

TEST(SwfStage, DisplayListFollowsCommandsAndSpriteLoops) {
    Bytes bytes = BusyMovie();
    SwfMovie movie;
    ASSERT_EQ(ParseSwfMovie(bytes.data(), bytes.size(), movie), SwfParseStatus::Ok);
    SwfStage stage(movie);
    // Frame 13 traced: 13 % 10 is 3, so the extra square makes three objects; the walker is at 13
    // * 20 = 260 twips; the sprite is on 13 % 7 = 6. The final case seeks back from 13 to 6, with
    // the same sprite frame but no extra square.
    struct Case {
        std::uint32_t frame;
        std::size_t objects;  // on the main list
        double walkerX;       // twips
        std::uint32_t spriteFrame;
    } cases[] = {{0, 3, 0, 0},   {4, 3, 80, 4},   {5, 2, 100, 5},
                 {7, 2, 140, 0}, {13, 3, 260, 6}, {6, 2, 120, 6}};
    for (const auto& c : cases) {
        stage.Seek(c.frame);
        const SwfDisplayList& list = stage.List();
        EXPECT_EQ(list.size(), c.objects) << "frame " << c.frame;
        ASSERT_FALSE(list.empty());
        // The list runs in depth order, so the walker at depth 1 is first and the sprite at depth
        // 5 last, whether or not the extra square is between them.
        EXPECT_EQ(list.front().depth, 1);
        EXPECT_DOUBLE_EQ(list.front().matrix.x0, c.walkerX) << "frame " << c.frame;
        EXPECT_EQ(list.back().spriteFrame, c.spriteFrame) << "frame " << c.frame;
        // Still one child after six moves or a restart: a move changes the bar in place, and
        // looping does not add a second one.
        ASSERT_EQ(list.back().children.size(), 1u);
        EXPECT_DOUBLE_EQ(list.back().children[0].matrix.y0, c.spriteFrame * 200.0);
    }
}

}  // namespace

namespace {

// Left edge (stage px) of the first green pixel on row `y`, or -1.
int GreenLeftEdge(const RenderedFrame& frame, int y) {
    for (int x = 0; x < frame.Width(); ++x) {
        SwfRgba p = frame.At(x, y);
        // White has full red and blue and so fails; the margins let slightly blended green pixels
        // pass.
        if (p.g > 200 && p.r < 60 && p.b < 60) return x;
    }
    return -1;
}

TEST(SwfTicks, ClipsPlayOnWhileTheMainTimelineRestsOnItsOnlyFrame) {
    Bytes movie = OneFrameClipMovie();
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    player.Play();
    for (int tick = 0; tick < 8; ++tick) {
        // 84 ms is just over the 83.33 ms frame time. The surplus adds up to under 5 ms over seven
        // steps, so each step gives exactly one tick and the edge goes 20, 40, 60, 20 and so on.
        if (tick > 0) clock.Advance(84);  // one tick at 12 fps
        RenderedFrame frame(160, 120);
        cairo_t* cr = cairo_create(frame.Surface());
        player.Draw(cr, 160, 120);
        cairo_destroy(cr);
        EXPECT_EQ(player.CurrentFrame(), 0u);
        EXPECT_TRUE(player.IsPlaying()) << "a live clip keeps the movie playing";
        EXPECT_EQ(GreenLeftEdge(frame, 60), 20 + 20 * (tick % 3)) << "tick " << tick;
    }
    player.StopPlay();
    clock.Advance(1000);
    RenderedFrame frame(160, 120);
    cairo_t* cr = cairo_create(frame.Surface());
    player.Draw(cr, 160, 120);
    cairo_destroy(cr);
    EXPECT_EQ(GreenLeftEdge(frame, 60), 20 + 20 * (7 % 3)) << "stopped: the clip rests too";
}

TEST(SwfTicks, MainTimelineStopsOrLoopsAtItsEnd) {
    // With five frames, tick 4 reaches frame 4 still playing, and tick 5 either stops there or
    // wraps to 0. When looping, 7 ticks end on 7 % 5 = 2.
    struct Case {
        bool loop;
        std::uint32_t ticks;
        std::uint32_t frame;
        bool mainPlaying;
    } cases[] = {{false, 3, 3, true},   {false, 4, 4, true}, {false, 5, 4, false},
                 {false, 50, 4, false}, {true, 5, 0, true},  {true, 7, 2, true}};
    for (const auto& c : cases) {
        ManualTickSource clock;
        SwfPlayer player(clock);
        // Set before loading, so the choice has to survive LoadBytes.
        player.SetLoop(c.loop);
        Bytes movie = EmptyFrames(10, 5);
        ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
        // Steps the timeline directly: the clock does not move and Play is not called.
        player.RunTicks(c.ticks);
        EXPECT_EQ(player.CurrentFrame(), c.frame) << "loop " << c.loop << " ticks " << c.ticks;
        // Asks for the main timeline's own state, since IsPlaying also stays true while a clip is
        // live.
        EXPECT_EQ(player.Stage()->MainPlaying(), c.mainPlaying)
            << "loop " << c.loop << " ticks " << c.ticks;
    }
}

TEST(SwfTicks, ClipStateGoesWithTheRemovedInstance) {
    // Frame 0 places the 3-frame clip, frame 3 removes it, frame 4 places it again: the new
    // instance starts on its own first frame, not where the old one was.
    SwfTestMovie m(160, 120, 12);
    ShapeBuilder square(1);
    square.Solid(SwfRgba{0, 255, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, 400, 400);
    m.DefineShape(40, 1, {0, 400, 0, 400}, square);
    SwfTestMovie::Place inner;
    inner.character = 40;
    // Only the first sprite frame holds a tag. The other two are empty, so the clip's frame number
    // changes while its content stays the same.
    std::vector<Bytes> frames(3, Bytes{});
    frames[0] = SwfTestMovie::PlaceObject2Tag(inner);
    m.DefineSprite(41, frames);
    SwfTestMovie::Place clip;
    clip.character = 41;
    m.PlaceObject(clip).ShowFrame().ShowFrame().ShowFrame();
    // The removal names depth 1, which has to be the depth a Place has by default, as the clip
    // sets none.
    m.Raw(SwfTestMovie::RemoveObject2Tag(1)).ShowFrame();
    m.PlaceObject(clip).ShowFrame().ShowFrame();
    Bytes bytes = m.Build();
    SwfMovie movie;
    ASSERT_EQ(ParseSwfMovie(bytes.data(), bytes.size(), movie), SwfParseStatus::Ok);
    SwfStage stage(movie);
    // A count carried on from the first instance would give 4 % 3 = 1 at frame 4 and 2 at frame 5,
    // instead of 0 and 1.
    struct Case {
        std::uint32_t frame;
        int clipFrame;  // -1: no clip on the list
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {4, 0}, {5, 1}};
    for (const auto& c : cases) {
        stage.Seek(c.frame);
        if (c.clipFrame < 0) {
            EXPECT_TRUE(stage.List().empty()) << "frame " << c.frame;
            continue;
        }
        ASSERT_EQ(stage.List().size(), 1u) << "frame " << c.frame;
        EXPECT_EQ(stage.List()[0].spriteFrame, static_cast<std::uint32_t>(c.clipFrame))
            << "frame " << c.frame;
    }
}

}  // namespace
