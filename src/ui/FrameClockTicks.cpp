/*
 * Ties a GTK tick callback to an object that holds at most one at a time. Start registers it, Tick
 * runs the function each cycle, and it ends by the function returning false, by Stop or with the
 * widget. Each way leaves m_id at 0, which is what Running, Stop and Cycle go by.
 */
#include "ui/FrameClockTicks.h"

#include <gtk/gtk.h>
#include <wx/window.h>

struct FrameClockTicks::Callback {
    static gboolean Tick(GtkWidget*, GdkFrameClock*, gpointer data) {
        auto* ticks = static_cast<FrameClockTicks*>(data);
        ++ticks->m_ticks;
        if (ticks->m_onTick()) return G_SOURCE_CONTINUE;
        // GTK drops the callback on our return; Stop must not remove it a second time.
        ticks->m_id = 0;
        ticks->m_widget = nullptr;
        return G_SOURCE_REMOVE;
    }
    // The widget went away (or the callback was removed): nothing is left to stop.
    static void Gone(gpointer data) {
        auto* ticks = static_cast<FrameClockTicks*>(data);
        ticks->m_id = 0;
        ticks->m_widget = nullptr;
    }
};

// GTK holds a bare pointer to this object, so the callback must go first.
FrameClockTicks::~FrameClockTicks() {
    Stop();
}

bool FrameClockTicks::Start(wxWindow& window, std::function<bool()> onTick) {
    // A second Start replaces the first, even when it then fails for want of a frame clock.
    Stop();
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget || !gtk_widget_get_frame_clock(widget)) return false;
    m_onTick = std::move(onTick);
    m_widget = widget;
    m_id = gtk_widget_add_tick_callback(widget, &Callback::Tick, this, &Callback::Gone);
    return m_id != 0;
}

void FrameClockTicks::Stop() {
    if (m_id == 0) return;
    const unsigned id = m_id;
    auto* widget = static_cast<GtkWidget*>(m_widget);
    // Cleared before the removal, as that has GTK call Gone on this object; the locals keep what
    // the call needs.
    m_id = 0;
    m_widget = nullptr;
    gtk_widget_remove_tick_callback(widget, id);
}

std::int64_t FrameClockTicks::Cycle() const {
    if (m_id == 0) return -1;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(static_cast<GtkWidget*>(m_widget));
    return clock ? gdk_frame_clock_get_frame_counter(clock) : -1;
}
