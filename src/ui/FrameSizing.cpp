#include "ui/FrameSizing.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>
#include <thread>

wxSize FitPictureInside(const wxSize& picture, const wxSize& room) {
    if (picture.x <= 0 || picture.y <= 0 || room.x <= 0 || room.y <= 0) return wxSize(0, 0);
    if (picture.x <= room.x && picture.y <= room.y) return picture;
    // Integer cross-multiplication, so the limiting side is exactly the room's.
    const long long wide = static_cast<long long>(picture.x) * room.y;
    const long long tall = static_cast<long long>(room.x) * picture.y;
    if (wide >= tall) {
        return wxSize(room.x,
                      static_cast<int>(static_cast<long long>(picture.y) * room.x / picture.x));
    }
    return wxSize(static_cast<int>(static_cast<long long>(picture.x) * room.y / picture.y), room.y);
}

namespace {

// The window as the window system shows it: null until it has really been mapped (GDK marks a
// window withdrawn until the map notification arrives, whatever was asked before).
GdkWindow* ShownWindow(const wxTopLevelWindow& frame) {
    GtkWidget* widget = frame.GetHandle();
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window || !gdk_window_is_visible(window)) return nullptr;
    return (gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN) ? nullptr : window;
}

}  // namespace

wxSize ShownClientSize(const wxTopLevelWindow& frame) {
    GdkWindow* window = ShownWindow(frame);
    if (!window) return frame.GetClientSize();
    // Asked of the window system itself: its size changes only when the window manager (or,
    // without one, the server) has answered a request.
    int width = 0;
    int height = 0;
    gdk_window_get_geometry(window, nullptr, nullptr, &width, &height);
    return wxSize(width, height);
}

namespace {

// The decorations' widths as the window manager announces them (_NET_FRAME_EXTENTS: left,
// right, top, bottom, in device pixels); all 0 without one. GDK's own frame extents mix in a
// size it has not yet updated, so the property is read here.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool announced = false;  // the window manager has set the property
};

FrameExtents ExtentsOf(GdkWindow* window) {
    FrameExtents extents;
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    // The length asked is in bytes of the property (four 32-bit values); the answer comes as
    // longs, and its length in bytes of those.
    if (gdk_property_get(window, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                         gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format,
                         &length, &data) &&
        data && format == 32 && length >= static_cast<gint>(4 * sizeof(long))) {
        const auto* values = reinterpret_cast<const long*>(data);
        extents.announced = true;
        const int scale = std::max(1, gdk_window_get_scale_factor(window));
        extents.left = static_cast<int>(values[0]) / scale;
        extents.right = static_cast<int>(values[1]) / scale;
        extents.top = static_cast<int>(values[2]) / scale;
        extents.bottom = static_cast<int>(values[3]) / scale;
    }
    g_free(data);
    return extents;
}

}  // namespace

wxSize DecorationSize(const wxTopLevelWindow& frame) {
    GdkWindow* window = ShownWindow(frame);
    if (!window) return wxSize(0, 0);
    const FrameExtents extents = ExtentsOf(window);
    return wxSize(extents.left + extents.right, extents.top + extents.bottom);
}

bool WaitForWindowManager(const std::function<bool()>& settled, std::chrono::milliseconds limit) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> ownLoop;
    if (!loop) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool done = settled();
    bool yielded = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        yielded = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        done = settled();
    }
    // Events the selective yield held back (a worker's CallAfter) wait for the next idle time,
    // which nothing else may bring while the worker waits for them: ask for it.
    if (yielded) wxWakeUpIdle();
    return done;
}

namespace {

// A window manager that says it announces its decorations' widths. Without one (or on
// Wayland) there is nothing to wait for.
bool DecorationsWillBeAnnounced(GdkWindow* window) {
#ifdef GDK_WINDOWING_X11
    GdkScreen* screen = gdk_window_get_screen(window);
    return GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(screen,
                                               gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"));
#else
    (void)window;
    return false;
#endif
}

}  // namespace

bool WaitUntilOnScreen(wxTopLevelWindow& frame) {
    if (!WaitForWindowManager([&] { return ShownWindow(frame) != nullptr; })) return false;
    // The decorations' widths may come a little after the window: sizes computed before
    // would let the decorated window overhang the screen.
    GdkWindow* window = ShownWindow(frame);
    if (window && DecorationsWillBeAnnounced(window)) {
        WaitForWindowManager([&] { return ExtentsOf(window).announced; },
                             std::chrono::milliseconds(1000));
    }
    return true;
}

wxSize RequestClientSize(wxTopLevelWindow& frame, const wxSize& size) {
    const wxSize before = ShownClientSize(frame);
    if (before != size || frame.GetClientSize() != size) {
        frame.SetClientSize(size);
        // The library skips the request when its own idea of the size (which may be a
        // size it restored itself) already matches; the window system must get it anyway.
        if (ShownWindow(frame)) gtk_window_resize(GTK_WINDOW(frame.GetHandle()), size.x, size.y);
        // The answer is the size the window then has: the one asked for, or the window
        // manager's own choice (a size smaller than the toolkit allows comes back changed).
        WaitForWindowManager([&] {
            const wxSize now = ShownClientSize(frame);
            return now == size || now != before;
        });
        // The library takes the answer from the same configure; let its size event lay out.
        WaitForWindowManager([&] { return frame.GetClientSize() == ShownClientSize(frame); },
                             std::chrono::milliseconds(200));
    }
    frame.SendSizeEvent();
    return ShownClientSize(frame);
}

namespace {

// The outer rectangle, decorations included, from the window system's answers (the library's
// own position is not kept up to date under every window manager).
wxRect OuterRectOf(GdkWindow* window, const wxSize& client) {
    const FrameExtents extents = ExtentsOf(window);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window, &x, &y);
    return wxRect(x - extents.left, y - extents.top, client.x + extents.left + extents.right,
                  client.y + extents.top + extents.bottom);
}

// Moves the outer rectangle's top-left corner to (x, y) and waits, bounded, for the window
// manager to have done it.
void MoveOuterTo(wxTopLevelWindow& frame, GdkWindow* window, int x, int y) {
    const wxSize client = ShownClientSize(frame);
    if (OuterRectOf(window, client).GetPosition() == wxPoint(x, y)) return;
    // GTK's move places the outer corner (the window manager's gravity is the default one).
    gtk_window_move(GTK_WINDOW(frame.GetHandle()), x, y);
    // Bounded by the common limit: on a loaded machine the window manager's answer can take
    // well over half a second, and a move given up on early is a window left where it was.
    WaitForWindowManager(
        [&] { return OuterRectOf(window, client).GetPosition() == wxPoint(x, y); });
}

}  // namespace

void KeepOnWorkArea(wxTopLevelWindow& frame) {
    GdkWindow* window = ShownWindow(frame);
    if (!window) return;
    const wxRect rect = OuterRectOf(window, ShownClientSize(frame));
    const wxRect area = WorkAreaOf(frame);
    if (area.Contains(rect)) return;
    const auto place = [](int at, int length, int start, int room) {
        return std::max(start, std::min(at, start + room - length));
    };
    MoveOuterTo(frame, window, place(rect.x, rect.width, area.x, area.width),
                place(rect.y, rect.height, area.y, area.height));
}

wxPoint ShownOuterPosition(const wxTopLevelWindow& frame) {
    GdkWindow* window = ShownWindow(frame);
    if (!window) return frame.GetPosition();
    return OuterRectOf(window, ShownClientSize(frame)).GetPosition();
}

void MoveWindowTo(wxTopLevelWindow& frame, const wxPoint& corner) {
    if (GdkWindow* window = ShownWindow(frame)) {
        MoveOuterTo(frame, window, corner.x, corner.y);
        return;
    }
    frame.Move(corner);
    // Asked of GTK itself before the map, the position reaches the window manager as one the
    // user chose, which window managers keep; without it the window is announced at 0,0 as
    // the program's own choice, placed there, and only moved once on screen.
    if (GtkWidget* widget = frame.GetHandle()) {
        gtk_window_move(GTK_WINDOW(widget), corner.x, corner.y);
    }
}

void CentreOnWorkArea(wxTopLevelWindow& frame) {
    GdkWindow* window = ShownWindow(frame);
    if (!window) return;
    const wxRect rect = OuterRectOf(window, ShownClientSize(frame));
    const wxRect area = WorkAreaOf(frame);
    MoveOuterTo(frame, window, area.x + std::max(0, (area.width - rect.width) / 2),
                area.y + std::max(0, (area.height - rect.height) / 2));
}

wxSize RequestFullScreen(wxTopLevelWindow& frame, bool on) {
    const wxSize screen = ScreenOf(frame).GetSize();
    // A window that cannot be resized tells the window manager its only size (minimum equals
    // maximum), and window managers keep to that even in full screen: it is resizable while
    // full screen, as only the window manager sizes it then.
    auto* window = GTK_WINDOW(frame.GetHandle());
    const bool resizable = gtk_window_get_resizable(window);
    if (on && !resizable) {
        gtk_window_set_resizable(window, TRUE);
        g_object_set_data(G_OBJECT(window), "telvo-full-screen-made-resizable", window);
    }
    frame.ShowFullScreen(on, wxFULLSCREEN_ALL);
    const auto covers = [&] {
        const wxSize shown = ShownClientSize(frame);
        return shown.x >= screen.x && shown.y >= screen.y;
    };
    WaitForWindowManager([&] {
        if (on) return covers();
        // Leaving, the window manager may give back the size from before or keep the screen's
        // for now; its answer is the state without full screen.
        GdkWindow* shown = gtk_widget_get_window(frame.GetHandle());
        const bool stillFull =
            shown && (gdk_window_get_state(shown) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        return !stillFull || ShownClientSize(frame) != screen;
    });
    // Without a window manager the library sizes the window itself, one pixel beyond the
    // screen each way; full screen means the screen, exactly.
    if (on && covers() && ShownClientSize(frame) != screen) {
        const wxRect area = ScreenOf(frame);
        gtk_window_move(window, area.x, area.y);
        gtk_window_resize(window, screen.x, screen.y);
        WaitForWindowManager([&] { return ShownClientSize(frame) == screen; });
    }
    WaitForWindowManager([&] { return frame.GetClientSize() == ShownClientSize(frame); },
                         std::chrono::milliseconds(200));
    if (!on && g_object_get_data(G_OBJECT(window), "telvo-full-screen-made-resizable")) {
        g_object_set_data(G_OBJECT(window), "telvo-full-screen-made-resizable", nullptr);
        gtk_window_set_resizable(window, FALSE);
    }
    frame.SendSizeEvent();
    return ShownClientSize(frame);
}

namespace {

wxDisplay DisplayOf(const wxTopLevelWindow& frame) {
    const int index = wxDisplay::GetFromWindow(&frame);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
}

}  // namespace

bool WindowPositionsAreKnown() {
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(gdk_display_get_default());
#else
    return false;
#endif
}

wxRect ScreenOf(const wxTopLevelWindow& frame) {
    return DisplayOf(frame).GetGeometry();
}

wxRect WorkAreaOf(const wxTopLevelWindow& frame) {
    return DisplayOf(frame).GetClientArea();
}
