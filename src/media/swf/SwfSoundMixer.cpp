#include "media/swf/SwfSoundMixer.h"

#include <algorithm>

bool SwfSoundMixer::Start(std::uint16_t id, std::shared_ptr<const SwfPcm> pcm,
                          const SwfSoundInfo& info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    if (!pcm) return true;
    Voice v;
    v.id = id;
    v.end = pcm->Frames();
    if (info.hasOutPoint) v.end = std::min<std::size_t>(v.end, info.outPoint);
    if (info.hasInPoint) v.begin = std::min<std::size_t>(v.end, info.inPoint);
    v.pos = v.begin;
    v.loopsLeft = std::max<std::uint32_t>(1, info.loops);
    if (!info.envelope.empty()) v.envelope = &info.envelope;
    v.pcm = std::move(pcm);
    m_voices.push_back(std::move(v));
    return true;
}

void SwfSoundMixer::Stop(std::uint16_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [id](const Voice& v) { return v.id == id && id != 0; }),
                   m_voices.end());
}

void SwfSoundMixer::StopEvents() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.erase(
        std::remove_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.id != 0; }),
        m_voices.end());
}

bool SwfSoundMixer::Playing(std::uint16_t id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [id](const Voice& v) { return v.id == id; });
}

bool SwfSoundMixer::StartStream(std::shared_ptr<const SwfPcm> pcm, std::size_t from,
                                std::uint64_t& at) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    m_voices.erase(
        std::remove_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.id == 0; }),
        m_voices.end());
    at = m_position;
    if (!pcm) return true;
    Voice v;
    v.end = pcm->Frames();
    v.begin = v.pos = std::min(from, v.end);
    v.pcm = std::move(pcm);
    m_voices.push_back(std::move(v));
    return true;
}

void SwfSoundMixer::StopStream() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.erase(
        std::remove_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.id == 0; }),
        m_voices.end());
}

void SwfSoundMixer::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.clear();
    m_position = 0;
    m_closed = false;
}

bool SwfSoundMixer::MixVoice(Voice& v, std::int32_t* sum, std::size_t frames) {
    const std::int16_t* samples = v.pcm->samples.data();
    const auto* env = v.envelope;
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.pos >= v.end) {
            if (v.loopsLeft <= 1 || v.begin >= v.end) return false;
            --v.loopsLeft;
            v.pos = v.begin;
        }
        std::int32_t left = samples[2 * v.pos], right = samples[2 * v.pos + 1];
        if (env) {
            // Levels between the points are interpolated; before the first and after the last
            // the nearest point holds.
            while (v.envelopeAt + 1 < env->size() && (*env)[v.envelopeAt + 1].position <= v.played)
                ++v.envelopeAt;
            const auto& a = (*env)[v.envelopeAt];
            std::int64_t levelL = a.left, levelR = a.right;
            if (v.played > a.position && v.envelopeAt + 1 < env->size()) {
                const auto& b = (*env)[v.envelopeAt + 1];
                const std::int64_t span = std::int64_t(b.position) - a.position;
                const std::int64_t into = std::int64_t(v.played) - a.position;
                if (span > 0) {
                    levelL += (std::int64_t(b.left) - a.left) * into / span;
                    levelR += (std::int64_t(b.right) - a.right) * into / span;
                }
            }
            left = static_cast<std::int32_t>(left * levelL / 32768);
            right = static_cast<std::int32_t>(right * levelR / 32768);
        }
        sum[2 * i] += left;
        sum[2 * i + 1] += right;
        ++v.pos;
        ++v.played;
    }
    return true;
}

bool SwfSoundMixer::Mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_voices.empty()) {
        m_closed = true;
        return false;
    }
    m_sum.assign(frames * 2, 0);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [&](Voice& v) { return !MixVoice(v, m_sum.data(), frames); }),
                   m_voices.end());
    for (std::size_t i = 0; i < frames * 2; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(m_sum[i], -32768, 32767));
    m_position += frames;
    return true;
}
