#include "tests/platform/win/WindowCloser.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <thread>

namespace {

// The viewable top-level window of that name, or None.
Window FindWindowNamed(Display* display, const char* name) {
    Window found = None;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* title = nullptr;
        if (!XFetchName(display, children[i], &title) || !title) continue;
        XWindowAttributes attributes;
        if (std::string(title) == name && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        XFree(title);
    }
    if (children) XFree(children);
    return found;
}

WindowPixels ReadPixels(Display* display, Window window) {
    WindowPixels pixels;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return pixels;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.rgb.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

}  // namespace

bool CloseWindowNamed(const char* name, std::chrono::seconds timeout) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    bool sent = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!sent && std::chrono::steady_clock::now() < deadline) {
        if (const Window window = FindWindowNamed(display, name); window != None) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            sent = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    XCloseDisplay(display);
    return sent;
}

WindowPixels CaptureWindowNamed(const char* name, std::chrono::seconds timeout,
                                const std::function<bool(const WindowPixels&)>& ready) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    WindowPixels pixels;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const Window window = FindWindowNamed(display, name); window != None) {
            pixels = ReadPixels(display, window);
            if (pixels.width > 0 && ready(pixels)) break;
        }
        pixels = {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    return pixels;
}
