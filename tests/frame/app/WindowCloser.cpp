/*
 * Looks through the root window's direct children until one has exactly the wanted title, then
 * sends that window a close request over a display connection of its own. The result says only
 * that the request was sent before the deadline, not that the window closed. Without a display it
 * returns false at once.
 */
#include "tests/frame/app/WindowCloser.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <thread>

bool CloseWindowNamed(const char* name, std::chrono::seconds timeout) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    bool sent = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!sent && std::chrono::steady_clock::now() < deadline) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        // Stops at the first match, so of two windows with the same title one gets the request.
        for (unsigned i = 0; i < count && !sent; ++i) {
            char* title = nullptr;
            if (!XFetchName(display, children[i], &title) || !title) continue;
            if (std::string(title) == name) {
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = children[i];
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = static_cast<long>(deleteWindow);
                event.xclient.data.l[1] = CurrentTime;
                // With an empty event mask the X server delivers the event to the client that
                // created the window, whatever events it selected.
                XSendEvent(display, children[i], False, NoEventMask, &event);
                XFlush(display);
                sent = true;
            }
            XFree(title);
        }
        if (children) XFree(children);
        if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    return sent;
}
