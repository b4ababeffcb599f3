#include "tests/platform/win/WindowCloser.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The display, with X errors ignored: windows of other processes come and go while a test
// looks at them, and a request on one that has just gone is no reason to end the test
// (Xlib's default handler exits).
Display* OpenDisplay() {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return XOpenDisplay(nullptr);
}

bool HasName(Display* display, Window window, const char* name) {
    bool same = false;
    char* title = nullptr;
    if (XFetchName(display, window, &title) && title) {
        same = std::string(title) == name;
        XFree(title);
    }
    if (same) return true;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                           False, XInternAtom(display, "UTF8_STRING", False), &type, &format,
                           &items, &after, &value) == Success &&
        value) {
        same = std::string(reinterpret_cast<const char*>(value)) == name;
        XFree(value);
    }
    return same;
}

// The viewable top-level window of that name, or None.
Window FindWindowNamed(Display* display, const char* name) {
    Window found = None;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (HasName(display, children[i], name) &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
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

bool WaitForWindowNamed(const char* name, std::chrono::seconds timeout) {
    Display* display = OpenDisplay();
    if (!display) return false;
    bool found = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!(found = FindWindowNamed(display, name) != None) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XCloseDisplay(display);
    return found;
}

bool CloseWindowNamed(const char* name, std::chrono::seconds timeout) {
    Display* display = OpenDisplay();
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
    Display* display = OpenDisplay();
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

bool ClickWindowNamed(const char* name, int x, int y, std::chrono::seconds timeout) {
    Display* display = OpenDisplay();
    if (!display) return false;
    Window window = None;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while ((window = FindWindowNamed(display, name)) == None &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int rootX = 0, rootY = 0;
    Window child;
    const bool found =
        window != None && XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y,
                                                &rootX, &rootY, &child);
    if (found) {
        // The pointer arrives first, so that the window sees the press where it happens.
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return found;
}

bool TypeKeys(std::string_view text) {
    Display* display = OpenDisplay();
    if (!display) return false;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const auto press = [display](KeyCode code, bool down) {
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    };
    bool typed = true;
    for (const char c : text) {
        // Latin-1 keysyms are the characters' own codes.
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode code = c >= 0x20 && c < 0x7F ? XKeysymToKeycode(display, sym) : 0;
        if (code == 0) {
            typed = false;
            break;
        }
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
        if (shifted) press(shift, true);
        press(code, true);
        press(code, false);
        if (shifted) press(shift, false);
    }
    if (typed) {
        const KeyCode enter = XKeysymToKeycode(display, XK_Return);
        press(enter, true);
        press(enter, false);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return typed;
}

bool KillOwnDisplay() {
    const char* server = std::getenv("OWN_DISPLAY_SERVER");
    return server && kill(static_cast<pid_t>(std::atoi(server)), SIGKILL) == 0;
}
