#include "media/swf/SwfPlayer.h"

#include <algorithm>

#include "media/swf/SwfContainer.h"

SwfPlayer::SwfPlayer(const TickSource& clock) : m_clock(clock) {}

SwfPlayer::~SwfPlayer() = default;

std::uint64_t SwfPlayer::Pack(bool playing, std::uint32_t frame, std::uint32_t tick) {
    return (static_cast<std::uint64_t>(playing) << 63) |
           (static_cast<std::uint64_t>(frame & 0x7FFFFFFF) << 32) | tick;
}

std::uint32_t SwfPlayer::FrameAt(std::uint64_t state, std::uint32_t now, bool* playing) const {
    bool running = state >> 63;
    std::uint32_t start = static_cast<std::uint32_t>((state >> 32) & 0x7FFFFFFF);
    std::uint32_t total = m_totalFrames.load();
    std::uint32_t last = total ? total - 1 : 0;
    if (!running) {
        if (playing) *playing = false;
        return std::min(start, last);
    }
    std::uint32_t elapsedMs = now - static_cast<std::uint32_t>(state);  // wraps like the tick
    std::uint64_t advanced = static_cast<std::uint64_t>(elapsedMs) * m_frameRate88.load() / 256000;
    std::uint64_t frame = start + advanced;
    // Without looping the last frame is shown for one frame's time, then playing ends.
    if (playing) *playing = frame <= last;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(frame, last));
}

SwfParseStatus SwfPlayer::LoadFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSwfFile(path, bytes)) {
        Unload();
        return SwfParseStatus::Damaged;
    }
    return LoadBytes(bytes.data(), bytes.size());
}

SwfParseStatus SwfPlayer::LoadBytes(const std::uint8_t* data, std::size_t size) {
    Unload();
    auto movie = std::make_unique<SwfMovie>();
    SwfParseStatus status = ParseSwfMovie(data, size, *movie);
    if (status != SwfParseStatus::Ok) return status;
    m_movie = std::move(movie);
    m_stage = std::make_unique<SwfStage>(*m_movie);
    m_renderer = std::make_unique<SwfRenderer>(*m_movie);
    m_frameRate88 = m_movie->frameRate88;
    m_totalFrames = m_movie->timeline.frameCount;
    m_state = Pack(false, 0, 0);
    return status;
}

void SwfPlayer::Unload() {
    m_state = Pack(false, 0, 0);
    m_totalFrames = 0;
    m_frameRate88 = 0;
    m_renderer.reset();
    m_stage.reset();
    m_movie.reset();
}

void SwfPlayer::Play() {
    if (!m_movie) return;
    m_state = Pack(true, CurrentFrame(), m_clock.Now());
}

void SwfPlayer::StopPlay() {
    if (!m_movie) return;
    m_state = Pack(false, CurrentFrame(), 0);
}

void SwfPlayer::GotoFrame(std::uint32_t frame) {
    if (!m_movie) return;
    std::uint32_t total = m_totalFrames.load();
    m_state = Pack(false, std::min(frame, total ? total - 1 : 0), 0);
}

std::uint32_t SwfPlayer::CurrentFrame() const {
    return FrameAt(m_state.load(), m_clock.Now(), nullptr);
}

bool SwfPlayer::IsPlaying() const {
    bool playing = false;
    FrameAt(m_state.load(), m_clock.Now(), &playing);
    return playing;
}

void SwfPlayer::SetVolume(double percent) {
    m_volume = std::clamp(percent, 0.0, 100.0);
}

void SwfPlayer::Draw(cairo_t* cr, int width, int height) {
    if (!m_movie) return;
    m_stage->Seek(CurrentFrame());
    m_renderer->Draw(cr, m_stage->List(), m_stage->Frame(), width, height);
}
