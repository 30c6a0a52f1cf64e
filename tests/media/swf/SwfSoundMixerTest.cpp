// The movie's mixer on its own: points, loops and envelopes shape each voice, voices sum and clip,
// stopping one leaves the others, and the mix closes when nothing is left.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/swf/SwfSoundMixer.h"

namespace {

// Left and right both `value(i)` for frame i.
template <typename F>
std::shared_ptr<const SwfPcm> Pcm(std::size_t frames, F value) {
    auto pcm = std::make_shared<SwfPcm>();
    for (std::size_t i = 0; i < frames; ++i) {
        pcm->samples.push_back(static_cast<std::int16_t>(value(i)));
        pcm->samples.push_back(static_cast<std::int16_t>(value(i)));
    }
    return pcm;
}

// Mixes everything there is, in blocks of `block` frames; the left channel, or the right one.
std::vector<int> MixAll(SwfSoundMixer& mixer, bool right = false, std::size_t block = 7) {
    std::vector<int> out;
    std::vector<std::int16_t> buffer(block * 2);
    while (mixer.Mix(buffer.data(), block))
        for (std::size_t i = 0; i < block; ++i) out.push_back(buffer[2 * i + (right ? 1 : 0)]);
    return out;
}

TEST(SwfSoundMixer, PointsAndLoopsPickTheFramesPlayed) {
    const auto ramp = Pcm(100, [](std::size_t i) { return int(i); });
    struct Case {
        const char* name;
        SwfSoundInfo info;
        std::vector<int> firstFrames;  // what the voice plays first
        std::size_t played;            // frames before it ends
    };
    SwfSoundInfo in, out, looped;
    in.hasInPoint = true;
    in.inPoint = 90;
    out.hasOutPoint = true;
    out.outPoint = 3;
    looped.hasInPoint = looped.hasOutPoint = true;
    looped.inPoint = 10;
    looped.outPoint = 13;
    looped.loops = 3;
    for (const Case& c : {Case{"plain", SwfSoundInfo{}, {0, 1, 2}, 100},
                          Case{"in", in, {90, 91}, 10}, Case{"out", out, {0, 1, 2, 0}, 3},
                          Case{"looped", looped, {10, 11, 12, 10, 11, 12, 10, 11, 12, 0}, 9}}) {
        SwfSoundMixer mixer;
        ASSERT_TRUE(mixer.Start(5, ramp, c.info)) << c.name;
        std::vector<int> heard = MixAll(mixer);
        ASSERT_GE(heard.size(), c.firstFrames.size()) << c.name;
        EXPECT_EQ(std::vector<int>(heard.begin(), heard.begin() + c.firstFrames.size()),
                  c.firstFrames)
            << c.name;
        // The last block is padded with silence after the voice's end.
        EXPECT_EQ(heard.size(), (c.played + 6) / 7 * 7) << c.name;
    }
}

TEST(SwfSoundMixer, EnvelopeLevelsAreInterpolatedPerChannel) {
    SwfSoundMixer mixer;
    SwfSoundInfo info;
    // Left fades in over 100 frames after 10 frames of silence; right fades out from full.
    info.envelope = {{10, 0, 32768}, {110, 32768, 0}};
    ASSERT_TRUE(mixer.Start(1, Pcm(200, [](std::size_t) { return 10000; }), info));
    const std::vector<int> left = MixAll(mixer, false);
    mixer.Reset();
    ASSERT_TRUE(mixer.Start(1, Pcm(200, [](std::size_t) { return 10000; }), info));
    const std::vector<int> right = MixAll(mixer, true);
    ASSERT_GE(left.size(), 200u);
    EXPECT_EQ(left[0], 0) << "before the first point its level holds";
    EXPECT_EQ(left[10], 0);
    EXPECT_NEAR(left[60], 5000, 2) << "half way";
    EXPECT_EQ(left[150], 10000) << "after the last point its level holds";
    EXPECT_EQ(right[0], 10000);
    EXPECT_NEAR(right[35], 7500, 2);
    EXPECT_EQ(right[150], 0);
}

TEST(SwfSoundMixer, VoicesSumClipAndStopOnTheirOwn) {
    SwfSoundMixer mixer;
    const auto loud = Pcm(50, [](std::size_t) { return 30000; });
    ASSERT_TRUE(mixer.Start(1, loud, {}));
    ASSERT_TRUE(mixer.Start(2, Pcm(50, [](std::size_t) { return -1000; }), {}));
    std::uint64_t at = 99;
    ASSERT_TRUE(mixer.StartStream(loud, 0, at));
    EXPECT_EQ(at, 0u) << "the stream begins where the mix is";
    std::int16_t buffer[2 * 10];
    ASSERT_TRUE(mixer.Mix(buffer, 10));
    EXPECT_EQ(buffer[0], 32767) << "clipped, not wrapped";
    mixer.Stop(1);
    mixer.StopStream();
    EXPECT_FALSE(mixer.Playing(1));
    EXPECT_TRUE(mixer.Playing(2));
    ASSERT_TRUE(mixer.Mix(buffer, 10));
    EXPECT_EQ(buffer[0], -1000);
    ASSERT_TRUE(mixer.StartStream(loud, 45, at));
    EXPECT_EQ(at, 20u);
    mixer.StopEvents();
    EXPECT_FALSE(mixer.Playing(2));
    ASSERT_TRUE(mixer.Mix(buffer, 10)) << "the stream plays on";
    EXPECT_EQ(buffer[0], 30000);
    EXPECT_EQ(buffer[2 * 5], 0) << "the stream's last 5 frames were all that was left";

    // Nothing left: the mix closes and refuses voices until it is opened again.
    EXPECT_FALSE(mixer.Mix(buffer, 10));
    EXPECT_FALSE(mixer.Start(1, loud, {}));
    EXPECT_FALSE(mixer.StartStream(loud, 0, at));
    mixer.Reset();
    EXPECT_TRUE(mixer.Start(1, loud, {}));
}

}  // namespace
