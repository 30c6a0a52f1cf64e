#pragma once
// The movie engine the backend drives: load a movie, play its main timeline at the header's
// frame rate on a clock (no looping: it stops on its last frame), stop, go to a frame, and draw
// the current frame scaled into a rectangle. Loading, commands and Draw run on the GUI thread;
// CurrentFrame, TotalFrames and IsPlaying may be called from any thread: they read one atomic
// clock state and never touch the display list.

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/SwfDisplayList.h"
#include "media/swf/SwfMovie.h"
#include "media/swf/SwfRenderer.h"
#include "platform/TickCount.h"

class SwfPlayer {
  public:
    // `clock` must outlive the player.
    explicit SwfPlayer(const TickSource& clock);
    ~SwfPlayer();

    // Replaces any loaded movie. Ok: a movie is loaded, stopped on frame 0. NotAMovie: nothing
    // loaded (the file has no movie signature). Damaged: nothing loaded.
    SwfParseStatus LoadFile(const std::string& path);
    SwfParseStatus LoadBytes(const std::uint8_t* data, std::size_t size);
    void Unload();
    bool IsLoaded() const { return m_movie != nullptr; }
    const SwfMovie* Movie() const { return m_movie.get(); }

    void Play();
    void StopPlay();
    // Stops there; frames past the end go to the last frame.
    void GotoFrame(std::uint32_t frame);

    std::uint32_t CurrentFrame() const;  // 0-based
    std::uint32_t TotalFrames() const { return m_totalFrames.load(); }
    bool IsPlaying() const;

    // Output volume 0..100 % of full; kept for the movie's sound.
    void SetVolume(double percent);
    double Volume() const { return m_volume.load(); }

    // Brings the display list to the current frame and draws it into (0, 0, width, height).
    void Draw(cairo_t* cr, int width, int height);

  private:
    // Clock state packed into one word so other threads read it consistently:
    // bit 63 playing, bits 32..62 frame the clock started on, bits 0..31 tick it started at.
    static std::uint64_t Pack(bool playing, std::uint32_t frame, std::uint32_t tick);
    std::uint32_t FrameAt(std::uint64_t state, std::uint32_t now, bool* playing) const;

    const TickSource& m_clock;
    std::unique_ptr<SwfMovie> m_movie;
    std::unique_ptr<SwfStage> m_stage;
    std::unique_ptr<SwfRenderer> m_renderer;
    std::atomic<std::uint64_t> m_state{0};
    std::atomic<std::uint32_t> m_totalFrames{0};
    std::atomic<std::uint32_t> m_frameRate88{0};
    std::atomic<double> m_volume{100};
};
