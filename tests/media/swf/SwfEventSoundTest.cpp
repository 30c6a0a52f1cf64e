// Event sounds, button sounds and the stream sound's stops, through the player's one pipeline
// into a counting sink: DefineSound played as StartSound's info says (loops, points, envelope),
// stopped by StopSounds or a stop start, "no multiple" keeping one voice, a button's press
// sound, and sounds coded as ADPCM, Nellymoser and MP3 (ffmpeg-encoded) decoded at their length and
// level. Fixtures are written in the tests; the coded ones come from ffmpeg's FLV output.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SwfActionWriter.h"
#include "SwfSoundFixtures.h"
#include "SwfSoundProbe.h"
#include "SwfTestWriter.h"
#include "media/swf/SwfPlayer.h"

namespace {

namespace fs = std::filesystem;

TEST(SwfEventSound, FrameStartsTheSoundAsItsInfoSays) {
    struct Case {
        const char* name;
        SwfSoundInfo info;
        double seconds, peak;
    };
    SwfSoundInfo looped, cut, enveloped;
    looped.loops = 3;
    cut.hasInPoint = cut.hasOutPoint = true;  // 44.1 kHz samples whatever the sound's rate
    cut.inPoint = 4410;
    cut.outPoint = 15435;
    enveloped.envelope = {{0, 16384, 16384}};
    for (const Case& c : {Case{"plain", {}, kToneSeconds, kToneLevel},
                          Case{"looped 3 times", looped, 1.5, kToneLevel},
                          Case{"in and out points", cut, 0.25, kToneLevel},
                          Case{"envelope at half", enveloped, kToneSeconds, kToneLevel / 2}}) {
        SwfTestMovie m(160, 120, 10);
        m.Raw(ToneSound(1)).Raw(StartSoundTag(1, c.info)).ShowFrame();
        ExpectHeardWhole(m.Build(), c.seconds, c.peak, c.name);
    }
}

TEST(SwfEventSound, LaterFramesStopOrAddVoices) {
    struct Case {
        const char* name;
        Bytes secondFrame;
        bool stops;
        double peak;  // while both frames' sounds would play
    };
    SwfSoundInfo stop, once;
    stop.stop = true;
    once.noMultiple = true;
    SwfSoundInfo long_;
    long_.loops = 40;  // 20 s unless stopped
    for (const Case& c : {
             Case{"StopSounds", SwfTestMovie::DoActionTag(ActionWriter().Op(0x09).Take()), true, 0},
             Case{"a stop start", StartSoundTag(1, stop), true, 0},
             Case{"started again", StartSoundTag(1, long_), false, 2 * kToneLevel},
             Case{"no multiple", StartSoundTag(1, once), false, kToneLevel},
         }) {
        SwfTestMovie m(160, 120, 10);
        m.Raw(ToneSound(1)).Raw(StartSoundTag(1, long_)).ShowFrame();
        m.Raw(c.secondFrame).ShowFrame();
        Played p;
        ASSERT_TRUE(Play(p, m.Build(), true));
        ASSERT_TRUE(p.heard.WaitFor(0.1)) << c.name;
        p.player.RunTicks(1);
        ASSERT_EQ(p.player.CurrentFrame(), 1u);
        // What was heard by the second frame; a voice it starts is heard a buffer or two later.
        const double second = p.heard.Seconds();
        if (c.stops) {
            ASSERT_TRUE(p.heard.WaitForEnd()) << c.name;
            EXPECT_LT(p.heard.seconds, second + 0.3) << c.name << ": the 20 s sound went on";
            continue;
        }
        ASSERT_TRUE(p.heard.WaitFor(second + 0.25)) << c.name;
        EXPECT_NEAR(p.heard.peak, c.peak, 0.01) << c.name;
        p.player.StopPlay();
        EXPECT_FALSE(p.heard.ended) << c.name << ": stopping drops the pipeline, no end is sent";
    }
}

TEST(SwfEventSound, ButtonPressPlaysItsSound) {
    SwfTestMovie m(160, 120, 10);
    ShapeBuilder rect(1);
    rect.Solid(SwfRgba{0, 0, 255, 255}).Style(-1, 1, -1).Rectangle(0, 0, 800, 800);
    m.DefineShape(10, 1, {0, 800, 0, 800}, rect);
    m.Raw(ToneSound(1));
    m.DefineButton2(20, {{0x1 | 0x2 | 0x4 | 0x8, 10, 1, SwfMatrix{}}}, {});
    BitWriter sounds;  // over-up to idle, idle to over-up: none; press: the tone; release: none
    sounds.U16(20);
    sounds.U16(0);
    sounds.U16(0);
    sounds.U16(1);
    sounds.Append(SoundInfoBytes({}));
    sounds.U16(0);
    m.Raw(SwfTestMovie::TagBytes(kDefineButtonSoundTag, sounds.Take()));
    SwfTestMovie::Place place;
    place.depth = 1;
    place.character = 20;
    place.hasMatrix = true;
    place.matrix = Translate(40 * 20, 40 * 20);
    m.PlaceObject(place);
    m.ShowFrame();
    Played p;
    ASSERT_TRUE(Play(p, m.Build(), false));
    p.player.MouseMove(60, 60, 160, 120);
    EXPECT_FALSE(p.player.SoundPlaying()) << "no stream sound in this movie";
    p.player.MouseDown(60, 60, 160, 120);
    ASSERT_TRUE(p.heard.WaitForEnd());
    EXPECT_NEAR(p.heard.seconds, kToneSeconds, 0.03);
    EXPECT_NEAR(p.heard.peak, kToneLevel, 0.01);
}

// The audio packets of an FLV file, with the flags byte of the first.
struct FlvAudio {
    std::vector<Bytes> packets;
    std::uint8_t flags = 0;
};

FlvAudio ReadFlvAudio(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FlvAudio out;
    if (b.size() < 13) return out;
    std::size_t at = (std::size_t(b[5]) << 24 | b[6] << 16 | b[7] << 8 | b[8]) + 4;
    while (at + 11 <= b.size()) {
        const std::uint8_t type = b[at];
        const std::size_t size = std::size_t(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3];
        const std::size_t data = at + 11;
        if (data + size > b.size()) break;
        if (type == 8 && size > 1) {
            if (out.packets.empty()) out.flags = b[data];
            out.packets.emplace_back(b.begin() + data + 1, b.begin() + data + size);
        }
        at = data + size + 4;
    }
    return out;
}

class CodedSound : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("telvo-swf-coded-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // A 440 Hz sine at half of full scale, mono, `seconds` long, coded by `codec` at `rate`.
    static FlvAudio Encode(const std::string& codec, double seconds, int rate = 22050) {
        const fs::path flv = dir / (codec + ".flv");
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=" +
            std::to_string(rate) + " -af volume=4 -t " + std::to_string(seconds) + " -c:a " +
            codec + " -ar " + std::to_string(rate) + " -ac 1 -f flv '" + flv.string() + "'";
        if (std::system(command.c_str()) != 0) return {};
        return ReadFlvAudio(flv);
    }

    static fs::path dir;
};

fs::path CodedSound::dir;

TEST_F(CodedSound, EventSoundsDecodeAtTheirLengthAndLevel) {
    struct Case {
        const char* codec;
        int format;
        bool wholePackets;  // the packets joined make the sound's data
        double seconds, slack;
    };
    // An ADPCM packet holds 4096 samples and starts over with its own header, so one is used.
    // MP3 keeps the encoder's delay and padding (about 0.1 s here) at the ends.
    for (const Case& c :
         {Case{"adpcm_swf", 1, false, 4096 / 22050.0, 0.05}, Case{"nellymoser", 6, true, 1.0, 0.05},
          Case{"libmp3lame", 2, true, 1.0, 0.12}}) {
        FlvAudio coded = Encode(c.codec, 1.0);
        ASSERT_FALSE(coded.packets.empty()) << "ffmpeg could not code " << c.codec;
        Bytes data;
        if (c.format == 2) data = {0, 0};  // MP3: seek samples
        for (const Bytes& packet : coded.packets) {
            data.insert(data.end(), packet.begin(), packet.end());
            if (!c.wholePackets) break;
        }
        SwfTestMovie m(160, 120, 10);
        m.Raw(DefineSoundTag(1, SoundCoding(c.format, 2), std::uint32_t(c.seconds * 22050), data))
            .Raw(StartSoundTag(1, {}))
            .ShowFrame();
        Played p;
        ASSERT_TRUE(Play(p, m.Build(), false));
        ASSERT_TRUE(p.heard.WaitForEnd()) << c.codec;
        EXPECT_NEAR(p.heard.seconds, c.seconds, c.slack) << c.codec;
        EXPECT_NEAR(p.heard.peak, 0.5, 0.08) << c.codec;
    }
}

TEST_F(CodedSound, AdpcmStreamStopsWithTheTimeline) {
    FlvAudio coded = Encode("adpcm_swf", 2.0);
    ASSERT_GE(coded.packets.size(), 10u) << "ffmpeg could not code ADPCM";
    // One 4096-sample block a frame, so 22050 / 4096 frames a second; frame 4 stops the movie.
    SwfTestMovie m(160, 120, 22050 / 4096.0);
    BitWriter head;
    head.U8(SoundCoding(1, 2));
    head.U8(SoundCoding(1, 2));
    head.U16(4096);
    m.Raw(SwfTestMovie::TagBytes(kSoundStreamHeadTag, head.Take()));
    for (int frame = 0; frame < 10; ++frame) {
        m.Raw(SwfTestMovie::TagBytes(kSoundStreamBlockTag, coded.packets[frame]));
        if (frame == 4) m.Raw(SwfTestMovie::DoActionTag(ActionWriter().Op(0x07).Take()));
        m.ShowFrame();
    }
    Played p;
    ASSERT_TRUE(Play(p, m.Build(), true));
    ASSERT_TRUE(p.player.SoundPlaying());
    // Only the sound moves the frames here (the wall clock stands still).
    for (int i = 0; i < 400 && !p.heard.ended; ++i) {
        p.heard.WaitFor(p.heard.Seconds() + 0.02);
        p.player.Update();
    }
    ASSERT_TRUE(p.heard.ended) << "the sound went on after the timeline stopped";
    EXPECT_EQ(p.player.CurrentFrame(), 4u);
    // Four blocks before frame 4 began (0.74 s), not the ten there are (1.86 s); a loaded
    // machine may come late to the update that stops it.
    EXPECT_GT(p.heard.seconds, 4 * 4096 / 22050.0 - 0.05);
    EXPECT_LT(p.heard.seconds, 1.3);
    EXPECT_NEAR(p.heard.peak, 0.5, 0.08);
}

}  // namespace
