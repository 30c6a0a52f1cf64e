#include "app/DisplayLoss.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <unistd.h>

#include <cstdio>

namespace {

#ifdef GDK_WINDOWING_X11
// Xlib calls this once the connection is broken and ends the program if it returns. Any other
// thread may still be running, so nothing is torn down: the line is written and the process ends
// at once, as the toolkit's own handler does.
int EndOnLostDisplay(Display* display) {
    const char* name = display ? DisplayString(display) : nullptr;
    std::fprintf(stderr,
                 "telvo: lost the connection to the display %s (the X server ended or the "
                 "connection broke); closing without saving this run's settings\n",
                 name && *name ? name : "(unknown)");
    std::fflush(stderr);
    _exit(kExitDisplayLost);
}
#endif

}  // namespace

void SayWhenTheDisplayGoesAway() {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(EndOnLostDisplay);
#endif
}
