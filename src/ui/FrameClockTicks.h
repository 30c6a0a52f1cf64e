#pragma once
// Calls a function once per cycle of a window's frame clock (GTK 3's GdkFrameClock: one cycle per
// screen refresh while something asks for it), from the clock's update phase, so that whatever the
// function invalidates is painted later in the same cycle. GUI thread only.

#include <cstdint>
#include <functional>

class wxWindow;

class FrameClockTicks {
  public:
    FrameClockTicks() = default;
    ~FrameClockTicks();
    FrameClockTicks(const FrameClockTicks&) = delete;
    FrameClockTicks& operator=(const FrameClockTicks&) = delete;

    // Starts calling onTick at each cycle of window's frame clock until it returns false or Stop
    // is called. False (and nothing starts) where the window has no frame clock: not realized
    // yet, or a toolkit without one. window must outlive the ticks or Stop must come first.
    bool Start(wxWindow& window, std::function<bool()> onTick);
    void Stop();
    bool Running() const { return m_id != 0; }

    // The number of the clock's cycle under way (or the last one), -1 when not running.
    std::int64_t Cycle() const;
    // Ticks delivered since construction (for tests and benchmarks).
    long Ticks() const { return m_ticks; }

  private:
    struct Callback;

    void* m_widget = nullptr;  // the GtkWidget the callback is on
    unsigned m_id = 0;
    std::function<bool()> m_onTick;
    long m_ticks = 0;
};
