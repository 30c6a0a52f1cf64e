// The movie's mixer on its own: points, loops and envelopes shape each voice, voices sum and clip,
// stopping one leaves the others, and the mix closes when nothing is left. Sounds still being
// decoded: the mix waits while every voice waits for frames, a voice that runs out of decoded
// frames while others play waits silently and its stream's clock with it, and closing wakes a
// waiting mix.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfSoundMixer.h"

namespace {

// Left and right both `value(i)` for frame i.
template <typename F>
std::shared_ptr<const SwfPcm> Pcm(std::size_t frames, F value) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(value(i)));
        samples.push_back(static_cast<std::int16_t>(value(i)));
    }
    return std::make_shared<SwfPcm>(std::move(samples));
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

// Appends frames `from`..`to` of a ramp (frame i is i + 1, never silent) to a filling pcm.
void AppendRamp(SwfPcm& pcm, int from, int to) {
    std::vector<std::int16_t> samples;
    for (int i = from; i < to; ++i) samples.insert(samples.end(), 2, std::int16_t(i + 1));
    pcm.Append(samples.data(), samples.size() / 2, 1u << 20);
}

// A movie may start sounds every frame, looped for hours: no more than kSwfMaxEventVoices are
// heard at once, streams do not count against them, and a place that frees lets the next in.
TEST(SwfSoundMixer, EventVoicesAreHeardAtMostAFewDozenAtOnce) {
    const auto one = Pcm(10, [](std::size_t) { return 1; });
    const auto longer = Pcm(20, [](std::size_t) { return 1; });
    SwfSoundMixer mixer;
    std::uint64_t at = 0;
    ASSERT_TRUE(mixer.StartStream(Pcm(100, [](std::size_t) { return 0; }), 0, at));
    const std::uint16_t first = 100;
    for (std::uint16_t id = first; id < first + kSwfMaxEventVoices + 5; ++id)
        ASSERT_TRUE(mixer.Start(id, id == first ? one : longer, SwfSoundInfo{}));
    for (std::uint16_t id = first; id < first + kSwfMaxEventVoices + 5; ++id)
        EXPECT_EQ(mixer.Playing(id), id < first + kSwfMaxEventVoices) << "sound " << id;
    std::vector<std::int16_t> buffer(2 * 12);
    ASSERT_TRUE(mixer.Mix(buffer.data(), 12));
    EXPECT_EQ(buffer[0], kSwfMaxEventVoices) << "each heard voice adds 1";
    EXPECT_EQ(buffer[2 * 11], kSwfMaxEventVoices - 1);
    // The first sound ended after 10 frames: its place goes to the next start.
    ASSERT_TRUE(mixer.Start(7, longer, SwfSoundInfo{}));
    EXPECT_TRUE(mixer.Playing(7));
    ASSERT_TRUE(mixer.Start(8, longer, SwfSoundInfo{}));
    EXPECT_FALSE(mixer.Playing(8));
}

TEST(SwfSoundMixer, ClipStreamsAreHeardAtMostAFewDozenAtOnce) {
    const auto one = Pcm(100, [](std::size_t) { return 1; });
    SwfSoundMixer mixer;
    std::uint64_t at = 0;
    // The main stream and event sounds have places of their own.
    ASSERT_TRUE(mixer.StartStream(Pcm(100, [](std::size_t) { return 100; }), 0, at));
    ASSERT_TRUE(mixer.Start(9, Pcm(100, [](std::size_t) { return 1000; }), SwfSoundInfo{}));
    const std::uint32_t first = kSwfMainStream + 1;
    const std::uint32_t past = first + kSwfMaxClipStreamVoices + 5;
    for (std::uint32_t stream = first; stream < past; ++stream)
        ASSERT_TRUE(mixer.StartStream(one, 0, at, stream, "_level0.clip"));
    SwfSoundMixer::StreamClock clock;
    for (std::uint32_t stream = first; stream < past; ++stream)
        EXPECT_EQ(mixer.Clock(stream, clock), stream < first + kSwfMaxClipStreamVoices)
            << "stream " << stream;
    std::vector<std::int16_t> buffer(2 * 4);
    ASSERT_TRUE(mixer.Mix(buffer.data(), 4));
    EXPECT_EQ(buffer[0], 1100 + int(kSwfMaxClipStreamVoices)) << "each heard clip adds 1";
    // Starting a heard stream again keeps its place; a stopped one gives its place up.
    ASSERT_TRUE(mixer.StartStream(one, 0, at, first, "_level0.clip"));
    EXPECT_TRUE(mixer.Clock(first, clock));
    mixer.StopStream(first + 1);
    ASSERT_TRUE(mixer.StartStream(one, 0, at, past, "_level0.clip"));
    EXPECT_TRUE(mixer.Clock(past, clock));
    ASSERT_TRUE(mixer.StartStream(one, 0, at, past + 1, "_level0.clip"));
    EXPECT_FALSE(mixer.Clock(past + 1, clock));
    // Unheard streams do not hold the mix open: it closes once the heard voices are stopped and
    // the others play out (96 frames left: 14 blocks of 7).
    mixer.StopStream(first);
    for (std::uint32_t stream = first + 2; stream < first + kSwfMaxClipStreamVoices; ++stream)
        mixer.StopStream(stream);
    mixer.StopStream(past);
    int blocks = 0;
    std::vector<std::int16_t> block(2 * 7);
    while (blocks < 100 && mixer.Mix(block.data(), 7)) ++blocks;
    EXPECT_EQ(blocks, 14);
}

TEST(SwfSoundMixer, AVoiceAloneIsMixedWithoutGapsWhileItDecodes) {
    SwfSoundMixer mixer;
    auto pcm = std::make_shared<SwfPcm>();
    std::uint64_t at = 0;
    ASSERT_TRUE(mixer.StartStream(pcm, 0, at));
    // The decoder, on a thread of its own, is slower than the mix: late with its first frames,
    // and again after 13.
    std::thread decoder([pcm] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        AppendRamp(*pcm, 0, 13);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        AppendRamp(*pcm, 13, 25);
        pcm->Finish();
    });
    const std::vector<int> heard = MixAll(mixer, false, 10);
    decoder.join();
    ASSERT_EQ(heard.size(), 30u);
    std::vector<int> whole;
    for (int i = 1; i <= 25; ++i) whole.push_back(i);
    whole.resize(30, 0);  // the last block's padding
    EXPECT_EQ(heard, whole) << "no silence before the sound or inside it";
    SwfSoundMixer::StreamClock clock;
    ASSERT_TRUE(mixer.Clock(kSwfMainStream, clock));
    EXPECT_TRUE(clock.begun);
    EXPECT_TRUE(clock.ended);
    EXPECT_EQ(clock.startAt, 0u);
    EXPECT_EQ(clock.endAt, 25u);
}

TEST(SwfSoundMixer, AVoiceOutOfDecodedFramesWaitsAndItsClockWithIt) {
    SwfSoundMixer mixer;
    auto pcm = std::make_shared<SwfPcm>();
    AppendRamp(*pcm, 0, 15);
    std::uint64_t at = 0;
    ASSERT_TRUE(mixer.StartStream(pcm, 0, at));
    ASSERT_TRUE(mixer.Start(7, Pcm(100, [](std::size_t) { return 1000; }), {}));
    std::int16_t buffer[2 * 10];
    ASSERT_TRUE(mixer.Mix(buffer, 10));
    EXPECT_EQ(buffer[2 * 9], 1010);
    ASSERT_TRUE(mixer.Mix(buffer, 10)) << "waiting does not hold the other voices";
    EXPECT_EQ(buffer[2 * 4], 1015) << "the last decoded frame";
    EXPECT_EQ(buffer[2 * 5], 1000) << "then the stream is silent";
    SwfSoundMixer::StreamClock clock;
    ASSERT_TRUE(mixer.Clock(kSwfMainStream, clock));
    EXPECT_TRUE(clock.begun);
    EXPECT_FALSE(clock.ended);
    EXPECT_EQ(clock.startAt, 5u) << "five frames waited: the stream sounds five frames later";

    AppendRamp(*pcm, 15, 22);
    pcm->Finish();
    ASSERT_TRUE(mixer.Mix(buffer, 10));
    EXPECT_EQ(buffer[0], 1016) << "on from the frame it waited at";
    EXPECT_EQ(buffer[2 * 6], 1022);
    EXPECT_EQ(buffer[2 * 7], 1000) << "its end";
    ASSERT_TRUE(mixer.Clock(kSwfMainStream, clock));
    EXPECT_TRUE(clock.ended);
    EXPECT_EQ(clock.endAt, 27u) << "22 frames from position 5";
}

TEST(SwfSoundMixer, VoicesPastWhereTheirSoundEndedEndUnheard) {
    struct Case {
        const char* name;
        bool stream;
    };
    for (const Case& c : {Case{"stream from frame 40", true}, Case{"event in point 40", false}}) {
        SwfSoundMixer mixer;
        auto pcm = std::make_shared<SwfPcm>();
        std::uint64_t at = 0;
        SwfSoundInfo info;
        info.hasInPoint = true;
        info.inPoint = 40;
        info.loops = 3;
        ASSERT_TRUE(c.stream ? mixer.StartStream(pcm, 40, at) : mixer.Start(3, pcm, info))
            << c.name;
        auto mixed = std::async(std::launch::async, [&] { return MixAll(mixer, false, 10); });
        // Decoded whole at 30 frames, short of where the voice starts.
        AppendRamp(*pcm, 0, 30);
        pcm->Finish();
        ASSERT_EQ(mixed.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.name;
        const std::vector<int> heard = mixed.get();
        EXPECT_EQ(heard, std::vector<int>(10, 0)) << c.name << ": one silent block, then closed";
        SwfSoundMixer::StreamClock clock;
        if (!c.stream) continue;
        ASSERT_TRUE(mixer.Clock(kSwfMainStream, clock));
        EXPECT_FALSE(clock.begun);
        EXPECT_TRUE(clock.ended);
    }
}

TEST(SwfSoundMixer, ClosingWakesAMixWaitingForItsFirstFrames) {
    SwfSoundMixer mixer;
    auto pcm = std::make_shared<SwfPcm>();  // never gets a frame
    ASSERT_TRUE(mixer.Start(1, pcm, {}));
    std::int16_t buffer[2 * 10];
    auto mixed = std::async(std::launch::async, [&] { return mixer.Mix(buffer, 10); });
    EXPECT_EQ(mixed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "nothing decoded yet: the mix waits";
    mixer.Close();
    ASSERT_EQ(mixed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(mixed.get()) << "closed";
}

}  // namespace
