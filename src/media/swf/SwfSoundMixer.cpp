#include "media/swf/SwfSoundMixer.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxCompleted = 256;  // completions kept until taken
constexpr std::int64_t kUnity = 32768;

// Left and right gains (kUnity full) of a transform.
void TransformGains(const SwfSoundTransform& t, std::int64_t& left, std::int64_t& right) {
    const double volume = std::clamp(t.volume, 0.0, 1000.0) / 100;
    const double pan = std::clamp(t.pan, -100.0, 100.0);
    left = static_cast<std::int64_t>(kUnity * volume * (pan > 0 ? (100 - pan) / 100 : 1));
    right = static_cast<std::int64_t>(kUnity * volume * (pan < 0 ? (100 + pan) / 100 : 1));
}

}  // namespace

bool SwfSoundMixer::Start(std::uint16_t id, std::shared_ptr<const SwfPcm> pcm,
                          const SwfSoundInfo& info, const SwfVoiceOwner& owner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    if (!pcm) return true;
    Voice v;
    v.id = id;
    v.owner = owner;
    v.end = pcm->Frames();
    if (info.hasOutPoint) v.end = std::min<std::size_t>(v.end, info.outPoint);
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
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [stream](const Voice& v) { return v.stream == stream; }),
                   m_voices.end());
    at = m_position;
    if (stream != kSwfMainStream) m_held.insert(stream);
    if (!pcm) return true;
    Voice v;
    v.stream = stream;
    v.owner.target = target;
    v.end = pcm->Frames();
    v.begin = v.pos = std::min(from, v.end);
    v.pcm = std::move(pcm);
    m_voices.push_back(std::move(v));
    return true;
}

void SwfSoundMixer::StopStream(std::uint32_t stream) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.erase(stream);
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
    m_position = 0;
    m_closed = false;
}

void SwfSoundMixer::Gains(const Voice& v, std::int64_t& left, std::int64_t& right) const {
    left = right = kUnity;
    auto apply = [&](const std::string& target) {
        auto it = m_transforms.find(target);
        if (it == m_transforms.end()) return;
        std::int64_t l, r;
        TransformGains(it->second, l, r);
        left = left * l / kUnity;
        right = right * r / kUnity;
    };
    apply(std::string());
    if (!v.owner.target.empty()) apply(v.owner.target);
}

bool SwfSoundMixer::MixVoice(Voice& v, std::int32_t* sum, std::size_t frames, std::int64_t gainL,
                             std::int64_t gainR) {
    const std::int16_t* samples = v.pcm->samples.data();
    const auto& env = v.envelope;
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.pos >= v.end) {
            if (v.loopsLeft <= 1 || v.begin >= v.end) return false;
            --v.loopsLeft;
            v.pos = v.begin;
        }
        std::int64_t levelL = gainL, levelR = gainR;
        if (!env.empty()) {
            // Levels between the points are interpolated; before the first and after the last
            // the nearest point holds.
            while (v.envelopeAt + 1 < env.size() && env[v.envelopeAt + 1].position <= v.played)
                ++v.envelopeAt;
            const auto& a = env[v.envelopeAt];
            std::int64_t envL = a.left, envR = a.right;
            if (v.played > a.position && v.envelopeAt + 1 < env.size()) {
                const auto& b = env[v.envelopeAt + 1];
                const std::int64_t span = std::int64_t(b.position) - a.position;
                const std::int64_t into = std::int64_t(v.played) - a.position;
                if (span > 0) {
                    envL += (std::int64_t(b.left) - a.left) * into / span;
                    envR += (std::int64_t(b.right) - a.right) * into / span;
                }
            }
            levelL = levelL * envL / kUnity;
            levelR = levelR * envR / kUnity;
        }
        sum[2 * i] += static_cast<std::int32_t>(samples[2 * v.pos] * levelL / kUnity);
        sum[2 * i + 1] += static_cast<std::int32_t>(samples[2 * v.pos + 1] * levelR / kUnity);
        ++v.pos;
        ++v.played;
    }
    return true;
}

bool SwfSoundMixer::Mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || (m_voices.empty() && m_held.empty())) {
        m_closed = true;
        return false;
    }
    m_sum.assign(frames * 2, 0);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [&](Voice& v) {
                                      std::int64_t left, right;
                                      Gains(v, left, right);
                                      if (MixVoice(v, m_sum.data(), frames, left, right))
                                          return false;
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
