#pragma once
// The movie engine the backend drives: load a movie, run it in ticks at the header's exact
// (8.8 fixed-point) frame rate while playing, stop, go to a main-timeline frame, forward the
// mouse, and draw the current picture scaled into a rectangle.
//
// Which ticks are due comes from the clock given at construction: tick n of a run that started
// at time t0 on tick k0 happens at t0 + (n - k0) * 256000 / rate ms. Another clock (the movie's
// sound, later) can drive the same ticks through RunTicks.
//
// Playing ends by itself only for a movie that cannot change any more once its main timeline
// stops on its last frame (no scripts, no buttons, no clip with frames of its own, no loop);
// anything else keeps running until stopped, as its clips and buttons stay alive.
//
// Loading, commands, Update, the mouse and Draw run on the GUI thread; CurrentFrame,
// TotalFrames and IsPlaying may be called from any thread: they read atomics only.

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/SwfClipStreams.h"
#include "media/swf/SwfMovie.h"
#include "media/swf/SwfRenderer.h"
#include "media/swf/SwfScriptCycles.h"
#include "media/swf/SwfSoundOutput.h"
#include "media/swf/SwfStage.h"
#include "platform/TickCount.h"

class SwfInterpreter;

class SwfPlayer {
  public:
    // `clock` must outlive the player.
    explicit SwfPlayer(const TickSource& clock);
    ~SwfPlayer();

    // Replaces any loaded movie. Ok: a movie is loaded, stopped on frame 0 (its first frame's
    // scripts have run). NotAMovie: nothing loaded (the file has no movie signature).
    // Damaged: nothing loaded.
    SwfParseStatus LoadFile(const std::string& path);
    SwfParseStatus LoadBytes(const std::uint8_t* data, std::size_t size);
    void Unload();
    bool IsLoaded() const { return m_movie != nullptr; }
    const SwfMovie* Movie() const { return m_movie.get(); }
    const SwfStage* Stage() const { return m_stage.get(); }
    SwfInterpreter* Interpreter() { return m_interpreter.get(); }

    // With loop the main timeline starts again after its last frame. Default off.
    void SetLoop(bool loop);

    void Play();
    void StopPlay();
    // Stops there, showing what playing to that frame shows; frames past the end go to the last.
    void GotoFrame(std::uint32_t frame);
    // Runs the ticks the clock has made due while playing.
    void Update();
    // Runs `count` ticks now, whatever the clock says (tools; a sound clock later).
    void RunTicks(std::uint32_t count);

    std::uint32_t CurrentFrame() const;  // main timeline, 0-based
    std::uint32_t TotalFrames() const { return m_totalFrames.load(); }
    bool IsPlaying() const;
    // Playing never ends by itself (see above): the movie stays alive on its last frame.
    bool Endless() const { return m_endless; }

    // Where the movie's sound goes, for movies loaded afterwards; unset: see SwfAudioSinkFactory.
    // Frames, buttons and scripts start event sounds while playing; stopping silences all.
    void SetAudioSinkFactory(SwfAudioSinkFactory factory) { m_sinkFactory = std::move(factory); }
    // The stream sound was started with the main timeline (it may have played out).
    bool SoundPlaying() const { return m_sound && m_sound->StreamStarted(); }

    // Output volume 0..100 % of full, on the same curve as the other backends.
    void SetVolume(double percent);
    double Volume() const { return m_volume.load(); }

    // Drawing quality (high until set); kept across loads. The movie's scripts (_quality,
    // _highquality) may draw it lower, never higher.
    void SetQuality(SwfQuality quality);
    SwfQuality Quality() const { return m_quality; }

    // The mouse over a picture of width x height drawn by Draw (the same scaling and centring).
    // True when the picture may have changed.
    bool MouseMove(double x, double y, int width, int height);
    bool MouseDown(double x, double y, int width, int height);
    bool MouseUp(double x, double y, int width, int height);
    // The mouse has left the picture.
    bool MouseLeave();
    // Keys for the movie (SwfStage::KeyDown, KeyUp). KeyDown: true when the movie uses the key
    // (SwfStage::UsesKey), so the caller keeps it from its own uses. KeyUp: true when the movie
    // held it. Stopping and going to a frame let every held key go up.
    bool KeyDown(const SwfKey& key);
    bool KeyUp(const SwfKey& key);
    // The keyboard went elsewhere: every held key goes up.
    void ReleaseKeys();
    // The mouse is over a button that would react to a click.
    bool OverButton() const;

    // Brings the movie up to the clock and draws it into (0, 0, width, height).
    void Draw(cairo_t* cr, int width, int height);

  private:
    // Clock state packed into one word so other threads read it consistently:
    // bit 63 playing, bits 32..62 frame the clock started on, bits 0..31 tick it started at.
    static std::uint64_t Pack(bool playing, std::uint32_t frame, std::uint32_t tick);
    std::uint32_t FrameAt(std::uint64_t state, std::uint32_t now, bool* playing) const;
    // Stage twips for a point of the picture.
    void ToStage(double x, double y, int width, int height, double& sx, double& sy) const;
    // Publishes the frame and the button under the mouse, and plays the sounds the stage
    // started (drops them while stopped).
    void Publish();
    void PlaySounds();
    // Stops every sound; clips' stream sounds start again on their next block.
    void Silence();
    // One tick, keeping the stream sound with the main timeline: stopped when it stops, started
    // from the right block when it jumps or plays on again. True when the sound changed (the
    // sound clock, if any, starts over).
    bool TickFollowingStream();

    SwfScriptCycleSweep m_sweep;  // first: frees the cycles the interpreter and stage leave
    const TickSource& m_clock;
    std::unique_ptr<SwfMovie> m_movie;
    std::unique_ptr<SwfStage> m_stage;
    std::unique_ptr<SwfInterpreter> m_interpreter;
    std::unique_ptr<SwfRenderer> m_renderer;
    SwfAudioSinkFactory m_sinkFactory;
    std::unique_ptr<SwfSoundOutput> m_sound;                // movies with any sound
    std::unique_ptr<SwfClipStreams> m_clipStreams;          // movies with clips' stream sounds
    std::map<std::string, SwfSoundTransform> m_transforms;  // what the mixer was given last
    bool m_soundClock = false;                              // the sound's position paces the ticks
    std::uint64_t m_soundStartTick = 0;                     // the tick sound time 0 belongs to
    std::uint32_t m_runStartFrame = 0;  // main frame when the clock last started
    // Ticks due by the sound's clock; false when it does not run (not begun, none, or its end
    // already reported: the ticks to its end are given once, then the wall clock goes on).
    bool SoundDueTicks(std::uint64_t& due);
    std::uint64_t m_runStartTick = 0;  // stage tick when the clock last started
    bool m_loop = false;
    bool m_linear = false;   // the main frame follows the clock alone (no scripts, no loop)
    bool m_endless = false;  // never ends by itself (see above)
    std::atomic<std::uint64_t> m_state{0};
    std::atomic<std::uint32_t> m_totalFrames{0};
    std::atomic<std::uint32_t> m_frameRate88{0};
    std::atomic<std::uint32_t> m_publishedFrame{0};
    std::atomic<bool> m_overButton{false};
    std::atomic<double> m_volume{100};
    SwfQuality m_quality = SwfQuality::High;
};
