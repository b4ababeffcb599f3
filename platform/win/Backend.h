// The native side of the window layer. A backend makes and changes native windows and
// reports what the user and the system did as NativeEvents, which the layer turns into
// window messages (Input.cpp). Two backends: SDL2 for the program, a scripted headless
// one for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WindowObject.h"
#include "platform/win/WindowSurface.h"

namespace platform {

struct NativeEvent {
    enum class Type {
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        KeyDown,
        KeyUp,
        Text,     // typed text, UTF-8
        Editing,  // input-method composition text, UTF-8 (empty: composition ended)
        FocusGained,
        FocusLost,
        PointerEnter,
        PointerLeave,
        Close,
        Quit,  // the process was asked to end (signal)
        Moved,
        Resized,
        Minimized,
        Maximized,
        Restored,
        Shown,
        Hidden,
        Exposed,
    };
    Type type = Type::MouseMove;
    HWND window = nullptr;  // the top-level window the event belongs to
    int x = 0, y = 0;       // client coordinates; screen position for Moved; size for Resized
    int globalX = 0, globalY = 0;  // the pointer on the screen
    int button = 0;                // 1 left, 2 right, 3 middle
    int wheel = 0;                 // notches, positive away from the user
    int virtualKey = 0;
    int scanCode = 0;
    bool repeat = false;
    bool extended = false;
    std::string text;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // A hidden native window at window.rect with window.title (CP936).
    virtual bool CreateNative(Window& window) = 0;
    virtual void DestroyNative(Window& window) = 0;
    virtual void SetShowState(Window& window, ShowState state) = 0;
    virtual void SetGeometry(Window& window, const RECT& rect) = 0;
    virtual void SetTitle(Window& window) = 0;
    virtual void Raise(Window& window) = 0;
    // Keeps the window above other programs' windows (or no longer).
    virtual void SetTopmost(Window& window, bool on) = 0;
    // Draws the user's attention to the window (a taskbar or title flash).
    virtual void Flash(Window& window) { (void)window; }

    // Appends what happened since the last call.
    virtual void Poll(std::vector<NativeEvent>& events) = 0;

    enum class WaitResult { Unsupported, TimedOut, Woken };
    // On the backend's thread: blocks for up to timeoutMs (-1: no limit) until native input
    // is waiting or another thread calls WakeNative. Unsupported, at once, when this backend
    // cannot wait; the caller then waits on its own queue and polls the native side after.
    virtual WaitResult WaitNative(int timeoutMs) {
        (void)timeoutMs;
        return WaitResult::Unsupported;
    }
    // Any thread: ends a WaitNative under way, or the next one, at once.
    virtual void WakeNative() {}

    virtual POINT CursorPosition() = 0;
    virtual void WarpCursor(POINT screen) = 0;
    virtual void CaptureMouse(bool on) = 0;
    virtual void ApplyCursor(HCURSOR cursor) = 0;
    virtual RECT ScreenBounds() = 0;
    virtual RECT WorkArea() = 0;

    // Text input for the input method: on while an edit field holds the keyboard; caret is
    // in client coordinates of window.
    virtual void SetTextInput(Window* window, bool on, const RECT& caret) = 0;

    virtual bool LockSurface(Window& window, WindowSurface& surface) = 0;
    virtual void UpdateSurface(Window& window, const RECT* rects, int count) = 0;
};

// The screen (and work area) taken when no backend or display reports one.
inline constexpr RECT kAssumedScreen{0, 0, 1024, 768};

// The backend in use; the SDL2 one unless another was installed.
WindowBackend* ActiveBackend();
// Replaces the backend (the previous one is deleted; no native window may exist). The
// calling thread becomes the one whose pump polls it.
void InstallBackend(std::unique_ptr<WindowBackend> backend);
bool OnBackendThread();

// Turns one native event into window messages (on the thread that pumps).
void HandleNativeEvent(const NativeEvent& event);

}  // namespace platform
