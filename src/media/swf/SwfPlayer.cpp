#include "media/swf/SwfPlayer.h"

#include <algorithm>

#include "media/VolumeCurve.h"
#include "media/swf/SwfContainer.h"
#include "media/swf/SwfInterpreter.h"

namespace {

// Past this many due ticks in one update the run restarts from where it is instead of catching
// up, so a stalled GUI thread never turns into a long freeze.
constexpr std::uint64_t kMaxCatchUpTicks = 20000;

bool HasClipWithFrames(const SwfMovie& movie) {
    for (const auto& [id, versions] : movie.dictionary)
        for (const auto& v : versions)
            if (const auto* sprite = std::get_if<SwfSprite>(v.character.get()))
                if (sprite->timeline.frameCount > 1) return true;
    return false;
}

bool HasClipStreamSound(const SwfMovie& movie) {
    for (const auto& [id, versions] : movie.dictionary)
        for (const auto& v : versions)
            if (const auto* sprite = std::get_if<SwfSprite>(v.character.get()))
                if (sprite->streamSound.present) return true;
    return false;
}

bool HasButton(const SwfMovie& movie) {
    for (const auto& [id, versions] : movie.dictionary)
        for (const auto& v : versions)
            if (std::holds_alternative<SwfButton>(*v.character)) return true;
    return false;
}

}  // namespace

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
    if (!m_linear) {
        if (playing) *playing = running;
        return m_publishedFrame.load();
    }
    if (!running) {
        if (playing) *playing = false;
        return std::min(start, last);
    }
    std::uint32_t elapsedMs = now - static_cast<std::uint32_t>(state);  // wraps like the tick
    std::uint64_t advanced = static_cast<std::uint64_t>(elapsedMs) * m_frameRate88.load() / 256000;
    std::uint64_t frame = start + advanced;
    // Without looping the last frame is shown for one frame's time, then playing ends.
    if (playing) *playing = m_endless || frame <= last;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(frame, last));
}

void SwfPlayer::SetQuality(SwfQuality quality) {
    m_quality = quality;
    if (m_renderer) m_renderer->SetQuality(quality);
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
    m_stage->SetLoop(m_loop);
    if (m_movie->hasScripts) m_interpreter = std::make_unique<SwfInterpreter>(*m_stage);
    m_renderer = std::make_unique<SwfRenderer>(*m_movie);
    m_renderer->SetQuality(m_quality);
    const bool clipStreams = HasClipStreamSound(*m_movie);
    if (m_movie->streamSound.present || !m_movie->sounds.empty() || clipStreams) {
        m_sound = std::make_unique<SwfSoundOutput>(*m_movie, m_sinkFactory);
        m_sound->SetGain(VolumePercentToGain(m_volume.load()));
        m_stage->SetSoundPositions([this](std::uint32_t script, double& seconds) {
            return m_sound->Position(script, seconds);
        });
    }
    if (clipStreams) m_clipStreams = std::make_unique<SwfClipStreams>();
    m_transforms.clear();
    m_frameRate88 = m_movie->frameRate88;
    m_totalFrames = m_movie->timeline.frameCount;
    // With a stream sound the sound's clock paces the frames, so the frame is the stage's.
    m_linear = !m_movie->hasScripts && !m_loop && !m_movie->streamSound.present;
    m_endless = m_loop || m_movie->hasScripts || HasButton(*m_movie) || HasClipWithFrames(*m_movie);
    m_stage->Reset();
    m_runStartTick = 0;
    m_state = Pack(false, 0, 0);
    // The first frame's sounds stay queued: they play when playing starts here.
    m_publishedFrame = m_stage->Frame();
    m_overButton = false;
    return status;
}

void SwfPlayer::Unload() {
    m_state = Pack(false, 0, 0);
    m_totalFrames = 0;
    m_frameRate88 = 0;
    m_publishedFrame = 0;
    m_overButton = false;
    m_clipStreams.reset();
    m_sound.reset();
    m_renderer.reset();
    m_interpreter.reset();
    m_stage.reset();
    m_movie.reset();
}

void SwfPlayer::SetLoop(bool loop) {
    m_loop = loop;
    if (!m_movie) return;
    m_stage->SetLoop(loop);
    m_linear = !m_movie->hasScripts && !loop && !m_movie->streamSound.present;
    m_endless = m_endless || loop;
}

void SwfPlayer::Publish() {
    if (!m_stage) return;
    // Sounds scripts started that have played out: their onSoundComplete handlers run first.
    if (m_sound && (m_state.load() >> 63))
        for (std::uint32_t script : m_sound->TakeCompleted()) m_stage->SoundCompleted(script);
    m_publishedFrame = m_stage->Frame();
    m_overButton = m_stage->OverActiveButton();
    PlaySounds();
}

void SwfPlayer::PlaySounds() {
    std::vector<SwfSoundEvent> events = m_stage->TakeSoundEvents();
    if (m_sound && m_stage->State().soundTransforms != m_transforms) {
        m_transforms = m_stage->State().soundTransforms;
        m_sound->SetTransforms(m_transforms);
    }
    // Stopped, the movie is silent: what stopped or seeking replayed is dropped.
    if (!m_sound || !(m_state.load() >> 63)) return;
    for (const SwfSoundEvent& e : events) {
        if (e.stopAll && e.target.empty() && e.soundId == 0)
            m_sound->StopSounds();
        else if (e.stopAll)
            m_sound->StopSounds(e.target, e.soundId);
        else if (e.info)
            m_sound->StartSound(e.soundId, *e.info, {e.target, e.script});
    }
}

void SwfPlayer::Silence() {
    if (m_sound) m_sound->Stop();
    if (m_clipStreams) m_clipStreams->Forget();
    m_soundClock = false;
}

bool SwfPlayer::TickFollowingStream() {
    const std::uint32_t before = m_stage->Frame();
    const bool wasPlaying = m_stage->MainPlaying();
    m_stage->Tick();
    if (m_clipStreams) m_clipStreams->Follow(*m_stage, *m_sound);
    if (!m_sound || !m_movie->streamSound.present) return false;
    const std::uint32_t now = m_stage->Frame();
    if (!m_stage->MainPlaying()) {
        // The main timeline stopped (a script, its end): its sound stops with it.
        if (!m_sound->StreamStarted()) return false;
        m_sound->StopStream();
        m_soundClock = false;
        return true;
    }
    const bool jumped = wasPlaying && now != before + 1 && now != before;
    const bool resumed = !wasPlaying || !m_sound->StreamStarted();
    // A jump (a script's goto, a loop) starts the sound from the new frame's block; playing on
    // again after a stop, or reaching the first block, starts it where this frame has one.
    if (!jumped && !(resumed && m_movie->streamSound.blocks.count(now))) return false;
    std::uint32_t soundFrame = now;
    m_soundClock = m_sound->StartStream(now, &soundFrame);
    m_soundStartTick = m_stage->Ticks() + (soundFrame - now);
    return true;
}

void SwfPlayer::Play() {
    if (!m_movie) return;
    Update();
    if (m_state.load() >> 63) return;
    m_runStartTick = m_stage->Ticks();
    m_state = Pack(true, m_stage->Frame(), m_clock.Now());
    m_runStartFrame = m_stage->Frame();
    std::uint32_t soundFrame = 0;
    m_soundClock = m_sound && m_movie->streamSound.present && m_stage->MainPlaying() &&
                   m_sound->StartStream(m_stage->Frame(), &soundFrame);
    m_soundStartTick = m_runStartTick + (soundFrame - m_runStartFrame);
    if (m_clipStreams) m_clipStreams->Follow(*m_stage, *m_sound);
    PlaySounds();
}

void SwfPlayer::StopPlay() {
    if (!m_movie) return;
    Update();
    m_stage->ReleaseKeys();
    m_state = Pack(false, m_stage->Frame(), 0);
    Silence();
    m_stage->TakeSoundEvents();
}

void SwfPlayer::GotoFrame(std::uint32_t frame) {
    if (!m_movie) return;
    std::uint32_t total = m_totalFrames.load();
    frame = std::min(frame, total ? total - 1 : 0);
    m_stage->Seek(frame);
    // After the seek: the state it restores holds the keys held now, and letting them go first
    // would start the history afresh and lose the frames to seek back to.
    m_stage->ReleaseKeys();
    m_state = Pack(false, m_stage->Frame(), 0);
    Silence();
    Publish();
}

bool SwfPlayer::SoundDueTicks(std::uint64_t& due) {
    double seconds = 0;
    bool ended = false;
    if (!m_soundClock || !m_sound->StreamPosition(seconds, ended)) return false;
    due = m_soundStartTick + static_cast<std::uint64_t>(seconds * m_frameRate88.load() / 256.0);
    // Up to the sound's end, then the wall clock counts on from there.
    if (ended) m_soundClock = false;
    return true;
}

void SwfPlayer::Update() {
    if (!m_movie) return;
    std::uint64_t state = m_state.load();
    if (!(state >> 63)) return;
    std::uint64_t due = 0;
    if (SoundDueTicks(due)) {
        // The sound leads: frames that drawing could not keep up with are skipped, never the
        // sound stretched. The wall clock takes over from here when the sound ends.
        due = std::max<std::uint64_t>(due, m_stage->Ticks());
        while (m_stage->Ticks() < due && !TickFollowingStream()) {
        }
        m_runStartTick = m_stage->Ticks();
        m_state = Pack(true, m_stage->Frame(), m_clock.Now());
        Publish();
        return;
    }
    std::uint32_t elapsedMs = m_clock.Now() - static_cast<std::uint32_t>(state);
    due = m_runStartTick + static_cast<std::uint64_t>(elapsedMs) * m_frameRate88.load() / 256000;
    if (!m_linear && !m_endless) {
        // A timeline alone (the sound decides the pace): once on its last frame for a frame's
        // time, playing ends as it does for the clock alone.
        std::uint32_t total = m_totalFrames.load();
        std::uint64_t last = total ? total - 1 : 0;
        std::uint64_t frame = m_stage->Frame() + (due - std::min(due, m_stage->Ticks()));
        if (frame > last) {
            while (m_stage->Frame() < last && m_stage->Ticks() < due && !TickFollowingStream()) {
            }
            m_state = Pack(false, m_stage->Frame(), 0);
            Silence();
            Publish();
            return;
        }
    }
    if (due > m_stage->Ticks() + kMaxCatchUpTicks) {
        // Far behind: take up the run from here.
        m_runStartTick = m_stage->Ticks();
        m_state = Pack(true, m_stage->Frame(), m_clock.Now());
        due = m_runStartTick;
    }
    while (m_stage->Ticks() < due) {
        if (TickFollowingStream() && m_soundClock) {
            // The sound paces from here; until it tells its position the wall clock counts on
            // from now.
            m_runStartTick = m_stage->Ticks();
            m_state = Pack(true, m_stage->Frame(), m_clock.Now());
            break;
        }
    }
    Publish();
}

void SwfPlayer::RunTicks(std::uint32_t count) {
    if (!m_movie) return;
    for (std::uint32_t i = 0; i < count; ++i) m_stage->Tick();
    // The clock's run restarts from here, so the frame it counts from is the stage's.
    bool running = m_state.load() >> 63;
    m_runStartTick = m_stage->Ticks();
    m_state = Pack(running, m_stage->Frame(), running ? m_clock.Now() : 0);
    Publish();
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
    if (m_sound) m_sound->SetGain(VolumePercentToGain(m_volume.load()));
}

void SwfPlayer::ToStage(double x, double y, int width, int height, double& sx, double& sy) const {
    const SwfRect& stage = m_movie->stage;
    double stageW = (static_cast<double>(stage.xMax) - stage.xMin) / 20.0;
    double stageH = (static_cast<double>(stage.yMax) - stage.yMin) / 20.0;
    sx = sy = 0;
    if (stageW <= 0 || stageH <= 0 || width <= 0 || height <= 0) return;
    // The inverse of the renderer's uniform scale and centring.
    double scale = std::min(width / stageW, height / stageH);
    sx = (x - (width - stageW * scale) / 2) / scale * 20.0 + stage.xMin;
    sy = (y - (height - stageH * scale) / 2) / scale * 20.0 + stage.yMin;
}

bool SwfPlayer::MouseMove(double x, double y, int width, int height) {
    if (!m_movie) return false;
    double sx, sy;
    ToStage(x, y, width, height, sx, sy);
    bool changed = m_stage->MouseMove(sx, sy);
    Publish();
    return changed;
}

bool SwfPlayer::MouseDown(double x, double y, int width, int height) {
    if (!m_movie) return false;
    double sx, sy;
    ToStage(x, y, width, height, sx, sy);
    bool changed = m_stage->MouseDown(sx, sy);
    Publish();
    return changed;
}

bool SwfPlayer::MouseUp(double x, double y, int width, int height) {
    if (!m_movie) return false;
    double sx, sy;
    ToStage(x, y, width, height, sx, sy);
    bool changed = m_stage->MouseUp(sx, sy);
    Publish();
    return changed;
}

bool SwfPlayer::MouseLeave() {
    if (!m_movie) return false;
    bool changed = m_stage->MouseLeave();
    Publish();
    return changed;
}

bool SwfPlayer::KeyDown(const SwfKey& key) {
    if (!m_movie) return false;
    m_stage->KeyDown(key);
    Publish();
    return m_stage->UsesKey(key);
}

bool SwfPlayer::KeyUp(const SwfKey& key) {
    if (!m_movie || !m_stage->KeyUp(key)) return false;
    Publish();
    return true;
}

void SwfPlayer::ReleaseKeys() {
    if (m_movie && m_stage->ReleaseKeys()) Publish();
}

bool SwfPlayer::OverButton() const {
    return m_overButton.load();
}

void SwfPlayer::Draw(cairo_t* cr, int width, int height) {
    if (!m_movie) return;
    Update();
    // The movie's _quality and _highquality may lower the quality asked for, never raise it.
    const auto scripted = static_cast<SwfQuality>(std::min<int>(m_stage->State().quality, 2));
    m_renderer->SetQuality(std::min(m_quality, scripted));
    m_renderer->Draw(cr, m_stage->List(), m_stage->Frame(), width, height);
}
