#pragma once
// Sizing the main window under a window manager. A window manager answers a size or full-screen
// request some time later (with a configure), adds decorations outside the client area and may
// refuse a size; so the frame is sized by its client area (picture + control bar) and measured
// only once the answer has come or a bounded wait is over. GUI thread only.

#include <wx/gdicmn.h>

#include <chrono>
#include <functional>

class wxTopLevelWindow;

// picture scaled down, aspect kept, until it fits inside room; unchanged when it fits already.
// The limiting side takes room's size exactly; the other is truncated. An empty room or picture
// gives 0 x 0.
wxSize FitPictureInside(const wxSize& picture, const wxSize& room);

// The client area as the window system last reported it: the size the window manager has
// really given the window, not the one last asked for. The library's own client size before the
// window exists on screen.
wxSize ShownClientSize(const wxTopLevelWindow& frame);

// What the window manager adds around the client area (title bar, borders), as far as known:
// 0 x 0 before the window is on screen or without a window manager.
wxSize DecorationSize(const wxTopLevelWindow& frame);

// Dispatches only drawing and sizing events (no command can run inside another) until settled()
// holds or limit has passed; returns settled()'s last answer.
bool WaitForWindowManager(const std::function<bool()>& settled,
                          std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

// Waits, bounded, until a window just shown is on screen (a window manager maps it, and adds its
// decorations, some time after the request). True when it is.
bool WaitUntilOnScreen(wxTopLevelWindow& frame);

// Asks for a client area of size and waits, bounded, for the answer; returns the client area the
// window then has (which a window manager may have made different).
wxSize RequestClientSize(wxTopLevelWindow& frame, const wxSize& size);

// Moves the window, when it reaches beyond the work area of its screen, by as little as makes it
// fit (the top-left corner wins for a window larger than the area). A grown window keeps its
// top-left corner where it can, but never leaves its control bar off screen.
void KeepOnWorkArea(wxTopLevelWindow& frame);

// The outer top-left corner (decorations included) as the window system last placed it; the
// library's own position before the window is on screen.
wxPoint ShownOuterPosition(const wxTopLevelWindow& frame);

// Moves the window's outer top-left corner (decorations included) to corner and waits, bounded,
// until the window manager has done it. Before the window is on screen, asks for corner as the
// position it is to come up at.
void MoveWindowTo(wxTopLevelWindow& frame, const wxPoint& corner);

// Centres the window, decorations included, on the work area of its screen; a window larger
// than the area keeps its top-left corner inside it. Nothing before the window is on screen.
void CentreOnWorkArea(wxTopLevelWindow& frame);

// Switches full screen on or off and waits, bounded, until the client area covers the screen
// the window is on exactly (on) or no longer does (off). Returns the client area then.
wxSize RequestFullScreen(wxTopLevelWindow& frame, bool on);

// False where the window system keeps window positions to itself (Wayland): a position read
// there means nothing, and one written is ignored.
bool WindowPositionsAreKnown();

// The screen (its whole geometry) and the work area (without panels and docks) of the display
// the window is on, the first display when it is on none.
wxRect ScreenOf(const wxTopLevelWindow& frame);
wxRect WorkAreaOf(const wxTopLevelWindow& frame);
