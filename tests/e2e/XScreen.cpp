#include "XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

// X errors (a window gone between listing and reading it) must not end the test program.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

XScreen::XScreen(const std::string& display) {
    XSetErrorHandler(IgnoreXError);
    m_display = XOpenDisplay(display.c_str());
}

XScreen::~XScreen() {
    if (m_display) XCloseDisplay(m_display);
}

std::string XScreen::Title(unsigned long window) {
    const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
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
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) dialog = dialog || atoms[i] == dialogType;
    }
    if (data) XFree(data);
    return dialog;
}

std::vector<ShownWindow> XScreen::ShownWindows() {
    std::vector<ShownWindow> shown;
    if (!m_display) return shown;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
        return shown;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable || attributes.width <= 1 || attributes.height <= 1) {
            continue;
        }
        ShownWindow window;
        window.id = children[i];
        window.title = Title(children[i]);
        window.dialog = IsDialog(children[i]);
        window.x = attributes.x;
        window.y = attributes.y;
        window.width = attributes.width;
        window.height = attributes.height;
        shown.push_back(window);
    }
    if (children) XFree(children);
    return shown;
}

RgbPicture XScreen::Grab(unsigned long window) {
    RgbPicture picture;
    XWindowAttributes attributes;
    if (!m_display || !XGetWindowAttributes(m_display, window, &attributes)) return picture;
    XImage* image =
        XGetImage(m_display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = image->width;
    picture.height = image->height;
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Xvfb's 24-bit TrueColor visual: 8 bits a channel at the masks' places.
            const auto channel = [pixel](unsigned long mask) {
                int shift = 0;
                while (mask && !(mask & 1)) {
                    mask >>= 1;
                    ++shift;
                }
                return static_cast<std::uint32_t>((pixel >> shift) & 0xFF);
            };
            picture.pixels.push_back(channel(image->red_mask) << 16 |
                                     channel(image->green_mask) << 8 | channel(image->blue_mask));
        }
    }
    XDestroyImage(image);
    return picture;
}

void XScreen::Move(unsigned long window, int x, int y) {
    if (!m_display) return;
    XMoveWindow(m_display, window, x, y);
    XSync(m_display, False);
}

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
