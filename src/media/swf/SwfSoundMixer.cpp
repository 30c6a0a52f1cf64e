/*
 * Sums the playing sounds into 16-bit stereo buffers, in fixed-point arithmetic with kUnity as
 * full level. Start and StartStream append a Voice; Mix runs MixVoice over the list, drops voices
 * that ended and copies stream voices' clocks to m_clocks, where Clock finds them after the voice
 * is gone. m_position counts the frames mixed and is the time base of those clocks. GainOf, Ready
 * and MixVoice take no lock themselves and rely on Mix holding it.
 */
#include "media/swf/SwfSoundMixer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "media/swf/SwfLimits.h"

namespace {

constexpr std::size_t kMaxCompleted = 256;  // completions kept until taken
constexpr std::int64_t kUnity = 32768;
const std::string kWholeMovie;  // the transform of a Sound object without a target
constexpr std::size_t kToTheEnd = SIZE_MAX;
// How often a Mix waiting for decoded frames looks again.
constexpr auto kDecodedFramesPoll = std::chrono::milliseconds(5);

// A transform's speaker mix with its volume in it, kUnity full.
SwfSoundMixer::Gain TransformGain(const SwfSoundTransform& t) {
    const double volume = std::clamp(t.volume, 0.0, 1000.0) / 100;
    // Volume and shares are percentages, capped at 1000 so that a gain stays within 100 times
    // kUnity. Volume 50 with a share of 100 gives 32768 * 0.5 * 100 / 100 = 16384, half level.
    auto part = [&](double share) {
        return static_cast<std::int64_t>(kUnity * volume * std::clamp(share, 0.0, 1000.0) / 100);
    };
    return {part(t.ll), part(t.lr), part(t.rl), part(t.rr)};
}

// `outer` applied after `inner`.
SwfSoundMixer::Gain Then(const SwfSoundMixer::Gain& inner, const SwfSoundMixer::Gain& outer) {
    // A 2x2 matrix product: the inner left and right outputs are the outer inputs. Both products
    // in a sum are at kUnity squared, hence the one division; two half gains, 16384 * 16384 /
    // 32768, give 8192, a quarter.
    return {(outer.ll * inner.ll + outer.lr * inner.rl) / kUnity,
            (outer.ll * inner.lr + outer.lr * inner.rr) / kUnity,
            (outer.rl * inner.ll + outer.rr * inner.rl) / kUnity,
            (outer.rl * inner.lr + outer.rr * inner.rr) / kUnity};
}

}  // namespace

bool SwfSoundMixer::Start(std::uint16_t id, std::shared_ptr<const SwfPcm> pcm,
                          const SwfSoundInfo& info, const SwfVoiceOwner& owner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    // Nothing to play counts as started: false would tell the caller that the mix is closed and
    // make it build a new pipeline.
    if (!pcm) return true;
    // Like the players these movies were made for, a few dozen event sounds at once and no
    // more: later starts are not heard. A movie starting long looped sounds every frame would
    // otherwise pile up voices that every buffer of the mix walks.
    const auto events = std::count_if(m_voices.begin(), m_voices.end(),
                                      [](const Voice& voice) { return voice.stream == 0; });
    if (static_cast<std::size_t>(events) >= kSwfMaxEventVoices) return true;
    Voice v;
    v.id = id;
    v.owner = owner;
    v.end = info.hasOutPoint ? info.outPoint : kToTheEnd;
    // The in point is held to the out point, so begin cannot pass end; an in point of 500 with an
    // out point of 300 gives an empty voice that ends in its first mix.
    if (info.hasInPoint) v.begin = std::min<std::size_t>(v.end, info.inPoint);
    v.pos = v.begin;
    v.loopsLeft = std::max<std::uint32_t>(1, info.loops);
    v.envelope = info.envelope;
    v.pcm = std::move(pcm);
    m_voices.push_back(std::move(v));
    return true;
}

void SwfSoundMixer::Stop(std::uint16_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [id](const Voice& v) { return v.stream == 0 && v.id == id; }),
                   m_voices.end());
}

void SwfSoundMixer::StopTarget(const std::string& target, std::uint16_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [&](const Voice& v) {
                                      return v.stream == 0 && (id == 0 || v.id == id) &&
                                             (target.empty() || v.owner.target == target);
                                  }),
                   m_voices.end());
}

void SwfSoundMixer::StopEvents() {
    StopTarget({}, 0);
}

bool SwfSoundMixer::Playing(std::uint16_t id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [id](const Voice& v) { return v.stream == 0 && v.id == id; });
}

bool SwfSoundMixer::StartStream(std::shared_ptr<const SwfPcm> pcm, std::size_t from,
                                std::uint64_t& at, std::uint32_t stream,
                                const std::string& target) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    // Removed before the clips are counted, so restarting a stream does not count its own old
    // voice against the limit.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [stream](const Voice& v) { return v.stream == stream; }),
                   m_voices.end());
    at = m_position;
    if (stream != kSwfMainStream) {
        // As for event sounds, a few dozen clips' streams and no more: a movie with thousands of
        // sounding clips would otherwise make every buffer of the mix walk them all.
        const auto clips = std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) {
            return v.stream != 0 && v.stream != kSwfMainStream;
        });
        if (static_cast<std::size_t>(clips) >= kSwfMaxClipStreamVoices) {
            // The replaced voice is gone already, so its hold and clock go too; a hold left behind
            // would keep the mix open with nothing to play.
            m_held.erase(stream);
            m_clocks.erase(stream);
            return true;
        }
        m_held.insert(stream);
    }
    StreamClock& clock = m_clocks[stream];
    clock = StreamClock{};
    clock.startAt = at;
    if (!pcm) {
        clock.ended = true;
        clock.endAt = at;
        return true;
    }
    Voice v;
    v.stream = stream;
    v.owner.target = target;
    v.end = kToTheEnd;
    v.begin = v.pos = from;
    v.clock = clock;
    v.pcm = std::move(pcm);
    m_voices.push_back(std::move(v));
    return true;
}

void SwfSoundMixer::StopStream(std::uint32_t stream) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.erase(stream);
    m_clocks.erase(stream);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [stream](const Voice& v) { return v.stream == stream; }),
                   m_voices.end());
}

void SwfSoundMixer::SetTransforms(const std::map<std::string, SwfSoundTransform>& transforms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transforms = transforms;
}

bool SwfSoundMixer::Position(std::uint32_t script, double& seconds) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Voices are appended, so walking backwards finds the latest one first. Script 0 marks voices
    // without a Sound object and matches nothing.
    for (auto it = m_voices.rbegin(); it != m_voices.rend(); ++it)
        if (it->owner.script == script && script != 0) {
            seconds = double(it->pos) / kSwfMixRate;
            return true;
        }
    return false;
}

std::vector<std::uint32_t> SwfSoundMixer::TakeCompleted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::uint32_t> done;
    done.swap(m_completed);
    return done;
}

void SwfSoundMixer::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.clear();
    m_completed.clear();  // stopped, not completed
    m_held.clear();
    m_clocks.clear();
    // Positions restart together with the pipeline's time stamps; stream clocks are compared with
    // its playing position and would be off otherwise.
    m_position = 0;
    m_closed = false;
}

void SwfSoundMixer::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_closing.notify_all();
}

bool SwfSoundMixer::Clock(std::uint32_t stream, StreamClock& clock) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clocks.find(stream);
    if (it == m_clocks.end()) return false;
    clock = it->second;
    return true;
}

SwfSoundMixer::Gain SwfSoundMixer::GainOf(const Voice& v) const {
    Gain gain{kUnity, 0, 0, kUnity};
    // The clip's own mix first, then the movie's over everything.
    for (const std::string* target : {&v.owner.target, &kWholeMovie}) {
        // A voice without a clip skips the first round; otherwise the movie's transform would be
        // applied twice.
        if (target != &kWholeMovie && target->empty()) continue;
        auto it = m_transforms.find(*target);
        if (it != m_transforms.end()) gain = Then(gain, TransformGain(it->second));
    }
    return gain;
}

bool SwfSoundMixer::Ready(const Voice& v, std::size_t frames) {
    const SwfPcm::Snapshot pcm = v.pcm->Read();
    // v.pos >= v.end is tested before the subtraction, which would wrap. With pos 1000 and 1024
    // frames asked, 2024 decoded frames are needed, or 1500 if the voice ends at 1500.
    return pcm.finished || v.pos >= v.end ||
           pcm.frames >= std::min(v.end, v.pos + std::min(frames, v.end - v.pos));
}

bool SwfSoundMixer::MixVoice(Voice& v, std::int32_t* sum, std::size_t frames, std::uint64_t at,
                             const Gain& gain) {
    // One snapshot serves the whole buffer: pos stays below its frame count when samples are read,
    // and frames decoded meanwhile are picked up by the next call.
    const SwfPcm::Snapshot pcm = v.pcm->Read();
    const std::int16_t* samples = pcm.samples;
    // Where the voice stops for now: its end, or the last frame decoded so far.
    const std::size_t end = std::min(v.end, pcm.frames);
    const auto& env = v.envelope;
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.pos >= end) {
            if (v.pos < v.end && !pcm.finished) {
                // Not decoded yet: silence here, and the sound goes on from this frame later.
                ++v.clock.startAt;
                // pos and played stand still, so neither the sound nor its envelope loses anything
                // to the wait.
                continue;
            }
            // Out of loops, or a loop that would restart at or past the end and read beyond the
            // samples. With i = 300 in a buffer at position 2048, endAt is 2348, the position
            // after the voice's last frame.
            if (v.loopsLeft <= 1 || v.begin >= end) {
                v.clock.ended = true;
                v.clock.endAt = at + i;
                return false;
            }
            --v.loopsLeft;
            // played is not reset: the envelope runs on across the loops and does not start over
            // with them.
            v.pos = v.begin;
        }
        v.clock.begun = true;
        const std::int64_t inL = samples[2 * v.pos], inR = samples[2 * v.pos + 1];
        std::int64_t outL = (inL * gain.ll + inR * gain.lr) / kUnity;
        std::int64_t outR = (inL * gain.rl + inR * gain.rr) / kUnity;
        if (!env.empty()) {
            // Levels between the points are interpolated; before the first and after the last
            // the nearest point holds.
            while (v.envelopeAt + 1 < env.size() && env[v.envelopeAt + 1].position <= v.played)
                ++v.envelopeAt;
            const auto& a = env[v.envelopeAt];
            std::int64_t envL = a.left, envR = a.right;
            if (v.played > a.position && v.envelopeAt + 1 < env.size()) {
                const auto& b = env[v.envelopeAt + 1];
                // For points at 1000 with level 0 and at 2000 with level 32768, played = 1250
                // gives into = 250, span = 1000 and a level of 8192.
                const std::int64_t span = std::int64_t(b.position) - a.position;
                const std::int64_t into = std::int64_t(v.played) - a.position;
                if (span > 0) {
                    envL += (std::int64_t(b.left) - a.left) * into / span;
                    envR += (std::int64_t(b.right) - a.right) * into / span;
                }
            }
            outL = outL * envL / kUnity;
            outR = outR * envR / kUnity;
        }
        // Held to 2^24 per voice, so 127 voices at that limit still fit the 32-bit sum. The cut to
        // 16 bits waits until all are added, so loud voices can still cancel out.
        sum[2 * i] +=
            static_cast<std::int32_t>(std::clamp<std::int64_t>(outL, -(1 << 24), 1 << 24));
        sum[2 * i + 1] +=
            static_cast<std::int32_t>(std::clamp<std::int64_t>(outR, -(1 << 24), 1 << 24));
        ++v.pos;
        ++v.played;
    }
    return true;
}

bool SwfSoundMixer::Mix(std::int16_t* out, std::size_t frames) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The voices are started and stopped meanwhile: looked at afresh after each wait.
    while (!m_closed && !m_voices.empty() &&
           std::none_of(m_voices.begin(), m_voices.end(),
                        [frames](const Voice& v) { return Ready(v, frames); }))
        m_closing.wait_for(lock, kDecodedFramesPoll);
    // Clips' streams in m_held keep the mix going without voices; the buffer is then silent.
    // Closing in the same locked step as finding nothing left means a voice started right after is
    // refused, not lost.
    if (m_closed || (m_voices.empty() && m_held.empty())) {
        m_closed = true;
        return false;
    }
    m_sum.assign(frames * 2, 0);
    // remove_if calls the predicate once per voice, so mixing inside it advances a voice once per
    // buffer. All get the same m_position, which moves on after the pass.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [&](Voice& v) {
                                      const bool playing =
                                          MixVoice(v, m_sum.data(), frames, m_position, GainOf(v));
                                      // Copied back for a voice that just ended too, so Clock can
                                      // still tell its end.
                                      if (v.stream) {
                                          auto clock = m_clocks.find(v.stream);
                                          if (clock != m_clocks.end()) clock->second = v.clock;
                                      }
                                      if (playing) return false;
                                      if (v.owner.script && m_completed.size() < kMaxCompleted)
                                          m_completed.push_back(v.owner.script);
                                      return true;
                                  }),
                   m_voices.end());
    for (std::size_t i = 0; i < frames * 2; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(m_sum[i], -32768, 32767));
    m_position += frames;
    return true;
}
