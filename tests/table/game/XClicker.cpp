/*
 * Finds a window by its title on the default X display and makes the X server produce mouse clicks
 * in it. The constructor's connection serves every later call, and Find must succeed before Click
 * does anything, since Click needs the window it stored.
 */
#include "tests/table/game/XClicker.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <thread>

namespace gametest {

namespace {

// Searches depth first, because a window manager may reparent a titled window into its own frame,
// below the root's direct children. Returns 0 when nothing matches.
Window FindNamed(Display* display, Window parent, const std::string& name) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (name == title) found = children[i];
            XFree(title);
        }
        if (!found) found = FindNamed(display, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

XClicker::XClicker() {
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest the connection is dropped, so a null display_ covers both failures.
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XClicker::~XClicker() {
    if (display_) XCloseDisplay(display_);
}

bool XClicker::Find(const std::string& name, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (display_ && std::chrono::steady_clock::now() < end) {
        window_ = FindNamed(display_, DefaultRootWindow(display_), name);
        if (window_) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void XClicker::Click(int button, int x, int y) {
    if (!display_ || !window_) return;
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest motion takes root coordinates, so the window's position is added here, at each click.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                          &child);
    // X numbers the right button 3 and the middle one 2.
    const unsigned int xButton = button == 2 ? 3 : 1;
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display_, xButton, True, CurrentTime);
    XTestFakeButtonEvent(display_, xButton, False, CurrentTime);
    // Waits until the server has processed the requests, not until the window has handled the
    // click.
    XSync(display_, False);
}

}  // namespace gametest
