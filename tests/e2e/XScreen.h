#pragma once
// What a person sees on an X display and what a window manager would do to it: the top-level
// windows that are shown with their titles and places, their pixels, moving them and asking
// them to close. On a bare Xvfb top-level windows are the root's children; under a window
// manager they are the clients it lists, each inside a frame of the manager's. One thread.

#include <cstdint>
#include <string>
#include <vector>

#include "E2ePicture.h"

struct ShownWindow {
    unsigned long id = 0;  // the X window
    std::string title;     // _NET_WM_NAME (UTF-8), else WM_NAME
    bool dialog = false;   // _NET_WM_WINDOW_TYPE says dialog: a message box
    int x = 0;             // the client area on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    int frameX = 0;  // the outer corner, decorations included (= x, y without a window
    int frameY = 0;  // manager): what the player saves and restores as its position
};

class XScreen {
  public:
    explicit XScreen(const std::string& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const { return m_display != nullptr; }

    // Top-level windows that are mapped and larger than 1x1 pixel, in stacking order (bottom
    // first). Toolkits keep unmapped helper windows, which are left out.
    std::vector<ShownWindow> ShownWindows();

    // The window's pixels as the screen shows them now; empty when it cannot be read.
    RgbPicture Grab(unsigned long window);
    // One of them (0xRRGGBB), read alone: a whole grab takes long enough to fall in step with a
    // movie's frames and keep missing one. False when outside the window or unreadable.
    bool PixelAt(unsigned long window, int x, int y, std::uint32_t& rgb);

    // What a window manager does when the user drags the window, or presses its close box.
    // x, y: the outer corner.
    void Move(unsigned long window, int x, int y);
    void AskToClose(unsigned long window);

    // Sends a key press and release (an X keysym) to window as a person typing would: the
    // pointer over it and the keyboard focus on it first (without a window manager, a click
    // into its middle gives it the keyboard).
    void PressKey(unsigned long window, unsigned long keysym);

    // Moves the pointer to (x, y) of window's client area, as a person moving the mouse.
    void MovePointer(unsigned long window, int x, int y);
    // Moves the pointer there, then presses and releases the left button.
    void Click(unsigned long window, int x, int y);

    // Puts a plain window over the given one and takes it away again, as another window passing
    // over would; returns once the covered window has been uncovered.
    void CoverAndUncover(unsigned long window);

  private:
    std::vector<unsigned long> TopLevelCandidates();
    std::string Title(unsigned long window);
    bool IsDialog(unsigned long window);

    struct _XDisplay* m_display = nullptr;
};
