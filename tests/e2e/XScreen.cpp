/*
 * Finds, reads and drives windows on an X display through one Xlib connection of its own.
 * ShownWindows takes the top-level candidates, drops the unmapped and tiny ones and describes the
 * rest; the id it gives is what the screenshot, pointer, key and close calls take. The picture
 * calls turn server images into 0xRRGGBB pixels, while the input calls inject events through
 * XTEST. Windows belong to another program and can vanish between two requests, so X errors are
 * swallowed and each call goes by its return value. Requests end with XSync, which waits for the
 * server but not for the program owning the window.
 */
#include "XScreen.h"

#include "PrivateXServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>

namespace {

// X errors (a window gone between listing and reading it) must not end the test program.
int IgnoreXError(Display*, XErrorEvent*) {
    // Xlib ignores this value. The request that failed reports it by returning zero or null, which
    // the callers test.
    return 0;
}

}  // namespace

XScreen::XScreen(const std::string& display) {
    // The handler is process-wide and replaces Xlib's default, which prints the error and exits.
    XSetErrorHandler(IgnoreXError);
    // Null when the display can't be opened; the calls below then return empty or do nothing.
    m_display = XOpenDisplay(display.c_str());
}

XScreen::~XScreen() {
    if (m_display) XCloseDisplay(m_display);
}

// Prefers the UTF-8 window manager name and falls back to the older WM_NAME. Needs an open
// display, which ShownWindows checks first.
std::string XScreen::Title(unsigned long window) {
    const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so up to 4096 bytes of title are read. A missing property
    // still returns Success, with type None, hence the test of the type.
    if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && type == utf8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(m_display, window, &name) && name) title = name;
        if (name) XFree(name);
    }
    return title;
}

bool XScreen::IsDialog(unsigned long window) {
    const Atom windowType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool dialog = false;
    if (XGetWindowProperty(m_display, window, windowType, 0, 16, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands out format 32 data as an array of long, even where long has 64 bits, so
        // reading it as Atom is right and as a 32-bit type would not be.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) dialog = dialog || atoms[i] == dialogType;
    }
    if (data) XFree(data);
    return dialog;
}

std::vector<unsigned long> XScreen::TopLevelCandidates() {
    std::vector<unsigned long> windows;
    // A window manager lists its clients, bottom first; the root's children are its frames.
    const Atom stacking = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), stacking, 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* listed = reinterpret_cast<const unsigned long*>(data);
        windows.assign(listed, listed + count);
    }
    if (data) XFree(data);
    // The type tells whether the property exists, not the count: a manager with no clients gives
    // an empty list here, and its frames must not be taken for windows.
    if (type == XA_WINDOW) return windows;

    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children,
                   &childCount)) {
        windows.assign(children, children + childCount);
    }
    if (children) XFree(children);
    return windows;
}

std::vector<ShownWindow> XScreen::ShownWindows() {
    std::vector<ShownWindow> shown;
    if (!m_display) return shown;
    const Window rootWindow = DefaultRootWindow(m_display);
    for (const unsigned long candidate : TopLevelCandidates()) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, candidate, &attributes)) continue;
        // Toolkits keep 1x1 helper windows that no user sees; they would otherwise count as shown
        // windows.
        if (attributes.map_state != IsViewable || attributes.width <= 1 || attributes.height <= 1) {
            continue;
        }
        ShownWindow window;
        window.id = candidate;
        window.title = Title(candidate);
        window.dialog = IsDialog(candidate);
        Window child = 0;
        // The attributes' x and y are relative to the parent, which is the frame under a window
        // manager, so the client area's origin is translated to root coordinates.
        XTranslateCoordinates(m_display, candidate, rootWindow, 0, 0, &window.x, &window.y, &child);
        window.width = attributes.width;
        window.height = attributes.height;
        // The outer corner: the root's child that holds the window (itself without a manager).
        Window outer = candidate;
        // Climbs until the parent is the root. A client inside a frame inside the root ends with
        // outer at the frame; if a query fails midway, the last window reached is used.
        for (;;) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, outer, &root, &parent, &children, &count)) break;
            if (children) XFree(children);
            if (parent == root || parent == 0) break;
            outer = parent;
        }
        XWindowAttributes frame;
        if (XGetWindowAttributes(m_display, outer, &frame)) {
            window.frameX = frame.x;
            window.frameY = frame.y;
        }
        shown.push_back(window);
    }
    return shown;
}

namespace {

// A pixel of Xvfb's 24-bit TrueColor visual as 0xRRGGBB: 8 bits a channel at the masks' places.
std::uint32_t Rgb(const XImage& image, unsigned long pixel) {
    // Shifts the mask down to its lowest set bit: a green mask of 0xFF00 gives shift 8, so pixel
    // 0x12AB34 yields 0xAB. The test for zero keeps an empty mask from looping forever.
    const auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint32_t>((pixel >> shift) & 0xFF);
    };
    return channel(image.red_mask) << 16 | channel(image.green_mask) << 8 |
           channel(image.blue_mask);
}

}  // namespace

RgbPicture XScreen::Grab(unsigned long window) {
    RgbPicture picture;
    XWindowAttributes attributes;
    if (!m_display || !XGetWindowAttributes(m_display, window, &attributes)) return picture;
    // The server refuses a window that is unmapped or reaches off the screen; the ignored error
    // then gives a null image and the caller an empty picture.
    XImage* image =
        XGetImage(m_display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = image->width;
    picture.height = image->height;
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            picture.pixels.push_back(Rgb(*image, XGetPixel(image, x, y)));
    XDestroyImage(image);
    return picture;
}

bool XScreen::PixelAt(unsigned long window, int x, int y, std::uint32_t& rgb) {
    XWindowAttributes attributes;
    if (!m_display || !XGetWindowAttributes(m_display, window, &attributes)) return false;
    // Checked here since a pixel outside the window would be an X error. On false, rgb is left
    // untouched.
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) return false;
    XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    rgb = Rgb(*image, XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return true;
}

void XScreen::Move(unsigned long window, int x, int y) {
    if (!m_display) return;
    XMoveWindow(m_display, window, x, y);
    XSync(m_display, False);
}

void XScreen::PressKey(unsigned long window, unsigned long keysym) {
    if (!m_display) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return;
    // The middle of the window, where the click below lands when no manager runs.
    XWarpPointer(m_display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    const bool managed = WindowManagerIsRunning(m_display);
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    if (!managed) {
        // Without a window manager nothing activates the window: no widget of it has the
        // keyboard until the user clicks into it, as a user would.
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    }
    // Focus and click are processed by the server before the key is sent. Only the key itself is
    // pressed, with no modifiers.
    XSync(m_display, False);
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XSync(m_display, False);
}

// Makes the server expose the window again, so its program has to repaint.
void XScreen::CoverAndUncover(unsigned long window) {
    if (!m_display) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    // Override-redirect: placed exactly over it, whatever a window manager would do.
    XSetWindowAttributes settings;
    settings.override_redirect = True;
    settings.background_pixel = WhitePixel(m_display, DefaultScreen(m_display));
    const Window cover = XCreateWindow(
        m_display, DefaultRootWindow(m_display), x, y, attributes.width, attributes.height, 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &settings);
    // Must come before mapping: an expose sent earlier would be lost and the wait below would
    // never end.
    XSelectInput(m_display, cover, ExposureMask);
    XMapRaised(m_display, cover);
    // Shown once its first expose comes.
    XEvent event;
    XWindowEvent(m_display, cover, ExposureMask, &event);
    XDestroyWindow(m_display, cover);
    XSync(m_display, False);
}

// Sends the message a window manager sends for its close box. The program decides what to do, so
// the window may still be there on return.
void XScreen::AskToClose(unsigned long window) {
    if (!m_display) return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
}

void XScreen::MovePointer(unsigned long window, int x, int y) {
    if (!m_display) return;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX,
                               &rootY, &child))
        return;
    // Through XTEST, so the server makes the crossing and motion events a real mouse makes.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
    XSync(m_display, False);
}

// Button events carry no position and land where the pointer is, so the move comes first.
void XScreen::Click(unsigned long window, int x, int y) {
    if (!m_display) return;
    MovePointer(window, x, y);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
}
