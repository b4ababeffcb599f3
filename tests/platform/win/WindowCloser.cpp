/*
 * Drives windows from outside through Xlib: finds a top-level window by its title, then reads its
 * pixels, clicks in it or asks it to close, and types into whichever window has the focus. The
 * functions that take a title open a connection of their own, poll until the window appears or the
 * time runs out, and close the connection again, while WindowClicker keeps one connection and one
 * found window for many clicks. Xlib buffers requests in the client, so they are flushed or synced
 * wherever a pause has to come after them.
 */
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
    // The handler belongs to the process and not to one connection, so setting it again at each
    // open changes nothing.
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
    // The length counts 32-bit units, so up to 4096 bytes of title are read. A missing property
    // also returns Success but leaves value null, hence the second test. Xlib puts a zero byte
    // after the data, which lets it be read as a C string.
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
    // Only direct children of the root are searched, from the bottom of the stacking order up, so
    // of two viewable windows with the same name the lower one is returned.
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

// Waits for the viewable top-level window of that name; None when it did not appear.
Window WaitForWindow(Display* display, const char* name, std::chrono::seconds timeout) {
    Window window = None;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The search comes before the look at the clock, so even a timeout of zero searches once.
    while ((window = FindWindowNamed(display, name)) == None &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return window;
}

// Moves the pointer to (x, y) of the window and clicks the X button there, `pause` between
// the motion, the press and the release; false when the point cannot be translated.
bool FakeClick(Display* display, Window window, unsigned button, int x, int y,
               std::chrono::milliseconds pause) {
    int rootX = 0, rootY = 0;
    Window child;
    // Callers pass the result of WaitForWindow straight in, so a window that never appeared
    // arrives here as None.
    if (window == None || !XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y,
                                                 &rootX, &rootY, &child))
        return false;
    // Screen -1 stands for the screen the pointer is on; the coordinates are relative to the root,
    // hence the translation above.
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    // Without the flush the motion would wait in Xlib's buffer during the sleep and reach the
    // server together with the press.
    XFlush(display);
    std::this_thread::sleep_for(pause);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(pause);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    return true;
}

WindowPixels ReadPixels(Display* display, Window window) {
    WindowPixels pixels;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return pixels;
    // The server refuses the image when the window is no longer viewable or reaches beyond the
    // screen; with the error ignored that shows as null, and the caller gets width 0.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
    // Rows are the outer loop because WindowPixels::At finds a pixel at y * width + x. The mask
    // clears the top byte, so 0xFF123456 is stored as 0x00123456.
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
    const bool found = WaitForWindow(display, name, timeout) != None;
    XCloseDisplay(display);
    return found;
}

void SendClientMessageTo(Display* display, Window window, Atom type,
                         std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    // The message has room for five longs; further words are dropped.
    for (const long word : data)
        if (i < 5) event.xclient.data.l[i++] = word;
    // With an empty event mask the server hands the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// True means that the request was sent, not that the window has closed: the program may still
// refuse or take its time.
bool CloseWindowNamed(const char* name, std::chrono::seconds timeout) {
    Display* display = OpenDisplay();
    if (!display) return false;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    bool sent = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!sent && std::chrono::steady_clock::now() < deadline) {
        if (const Window window = FindWindowNamed(display, name); window != None) {
            SendClientMessageTo(display, window, protocols,
                                {static_cast<long>(deleteWindow), CurrentTime});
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
        // A rejected picture is dropped, so that running out of time returns width 0 and not the
        // last pixels that ready turned down. The window is looked up anew in each round, so one
        // recreated under the same name is picked up.
        pixels = {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    return pixels;
}

bool ClickWindowNamed(const char* name, int x, int y, std::chrono::seconds timeout) {
    Display* display = OpenDisplay();
    if (!display) return false;
    // The pointer arrives first and the window's process has time to see it, so that the
    // press lands where it happens.
    const bool found = FakeClick(display, WaitForWindow(display, name, timeout), 1, x, y,
                                 std::chrono::milliseconds(40));
    XCloseDisplay(display);
    return found;
}

WindowClicker::WindowClicker() {
    display_ = OpenDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest the connection is given up at once, so a non-null display_ means that both are
    // there, which is what Ready reports.
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

WindowClicker::~WindowClicker() {
    if (display_) XCloseDisplay(display_);
}

bool WindowClicker::Find(const char* name, std::chrono::seconds timeout) {
    // A failed search also forgets the window found before, so later clicks do nothing instead of
    // landing in the old one.
    window_ = display_ ? WaitForWindow(display_, name, timeout) : None;
    return window_ != None;
}

void WindowClicker::Click(int button, int x, int y) {
    // X numbers the middle button 2 and the right one 3, so the caller's 2 becomes 3 and any other
    // value clicks left.
    if (display_) FakeClick(display_, window_, button == 2 ? 3 : 1, x, y, {});
}

// Stops at the first character it cannot type; those before it have been typed by then, but Enter
// is left out.
bool TypeKeys(std::string_view text) {
    Display* display = OpenDisplay();
    if (!display) return false;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const auto press = [display](KeyCode code, bool down) {
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    };
    // A character beyond ASCII goes through a key the keyboard map leaves free, mapped to the
    // character's Unicode keysym for the time of its press.
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    KeyCode spare = 0;
    // A key counts as free when its first level holds no symbol; the search runs down from the
    // highest keycode.
    for (int code = high; code >= low && spare == 0; --code)
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0) == NoSymbol)
            spare = static_cast<KeyCode>(code);
    bool typed = true;
    for (std::size_t i = 0; i < text.size() && typed;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence, and the mask keeps its payload bits. For
        // E4 B8 AD the length is 3 and the mask 0x0F: 4, then 0x138, then 0x4E2D.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        if (point >= 0x20 && point < 0x7F) {
            // Latin-1 keysyms are the characters' own codes.
            const KeySym sym = point;
            const KeyCode code = XKeysymToKeycode(display, sym);
            typed = code != 0;
            if (!typed) break;
            // If the key's first level is another symbol, the character needs shift: on a key that
            // gives "a" unshifted, "A" differs from it and is typed with shift held.
            const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
            if (shifted) press(shift, true);
            press(code, true);
            press(code, false);
            if (shifted) press(shift, false);
        } else {
            // Control characters, tab and line feed among them, end the typing here.
            typed = spare != 0 && point >= 0xA0;
            if (!typed) break;
            KeySym sym = 0x01000000 | point;
            XChangeKeyboardMapping(display, spare, 1, &sym, 1);
            // Clients learn of the new mapping by an event and have to read the map again before
            // the press arrives, or they would see a key without a symbol.
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            press(spare, true);
            press(spare, false);
            // The receiver gets time to translate this key before the next character, or the
            // cleanup below, maps it anew.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The keyboard map belongs to the server and outlives this connection, so the key is freed
    // again even after typing stopped early.
    if (spare != 0) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display, spare, 1, &none, 1);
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
    // The variable holds the server's process id as decimal text. True means the signal was sent;
    // the server's end is not waited for.
    return server && kill(static_cast<pid_t>(std::atoi(server)), SIGKILL) == 0;
}
