/*
 * Turns the X server's damage events for one window into counts of paints and late paints. Watch()
 * ties a damage object to the window, Poll() drains the queue and filters the events, and Take()
 * polls once more before handing over the totals. Without a usable connection and extension these
 * calls do no X work.
 */
#include "PaintCounter.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

PaintCounter::PaintCounter(const std::string& display, int lateMs) : m_lateMs(lateMs) {
    m_display = XOpenDisplay(display.c_str());
    if (!m_display) return;
    int errorBase = 0;
    if (!XDamageQueryExtension(m_display, &m_damageBase, &errorBase)) m_damageBase = -1;
}

PaintCounter::~PaintCounter() {
    if (!m_display) return;
    Watch(0);
    XCloseDisplay(m_display);
}

void PaintCounter::Watch(unsigned long window) {
    if (!IsReady() || window == m_window) return;
    if (m_damage != 0) XDamageDestroy(m_display, m_damage);
    m_damage = 0;
    m_window = window;
    // A new window has no paint to measure a gap from.
    m_sawPaint = false;
    // Raw rectangles arrive for each drawing operation, with no XDamageSubtract needed to get
    // further events.
    if (window != 0) m_damage = XDamageCreate(m_display, window, XDamageReportRawRectangles);
    XFlush(m_display);
}

void PaintCounter::Poll() {
    if (!IsReady()) return;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != m_damageBase + XDamageNotify) continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        // Events of an earlier window's damage object can still be queued after Watch().
        if (damage.damage != m_damage) continue;
        const long windowArea = long(damage.geometry.width) * damage.geometry.height;
        const long drawnArea = long(damage.area.width) * damage.area.height;
        // In a 1280x720 window a 640x360 rectangle is exactly a quarter and still counts.
        if (windowArea <= 0 || drawnArea * 4 < windowArea) continue;
        if (m_sawPaint && damage.timestamp == m_lastStamp) continue;
        // Server time wraps after 49 days; the unsigned difference survives that.
        if (m_sawPaint && static_cast<std::uint32_t>(damage.timestamp - m_lastStamp) >
                              static_cast<std::uint32_t>(m_lateMs)) {
            ++m_counts.late;
        }
        ++m_counts.paints;
        m_sawPaint = true;
        m_lastStamp = damage.timestamp;
    }
}

PaintCounter::Counts PaintCounter::Take() {
    Poll();
    const Counts counts = m_counts;
    // m_lastStamp stays, so a gap spanning two calls is still noticed.
    m_counts = Counts{};
    return counts;
}
