// A window backend without a display, for tests: native windows are records, the screen is
// a fixed rectangle, each window has a pixel surface, and input is a script of native
// events that the next pump turns into messages.
#pragma once

#include <map>
#include <vector>

#include "platform/win/Backend.h"

namespace platform {

class HeadlessBackend : public WindowBackend {
public:
    struct NativeState {
        ShowState state = ShowState::Hidden;
        RECT rect;
        std::string title;  // UTF-8
        std::vector<std::uint32_t> pixels;
        int surfaceWidth = 0;
        int surfaceHeight = 0;
        std::vector<RECT> updates;  // rectangles copied to the screen, in order
        int raised = 0;
        bool topmost = false;
        int flashes = 0;
    };

    // Installs a fresh headless backend and returns it (owned by the layer).
    static HeadlessBackend& Install();

    // Script. Positions are client coordinates of the top-level window hwnd; the screen
    // position follows from the window's rectangle.
    void Push(NativeEvent event);
    void MoveMouse(HWND hwnd, int x, int y);
    void Press(HWND hwnd, int button, int x, int y);
    void Release(HWND hwnd, int button, int x, int y);
    void Wheel(HWND hwnd, int notches, int x, int y);
    void Key(HWND hwnd, int virtualKey, bool down, bool repeat = false);
    void Type(HWND hwnd, std::string utf8);
    void Compose(HWND hwnd, std::string utf8);
    void PointerInside(HWND hwnd, bool inside);
    void Focus(HWND hwnd, bool gained);
    void WindowEvent(HWND hwnd, NativeEvent::Type type, int x = 0, int y = 0);

    void SetScreen(const RECT& screen, const RECT& workArea);
    // The next top-level window cannot be made, as when the display refuses it.
    void FailNextWindow() { failNextWindow_ = true; }
    void SetCursorPosition(POINT screen) { cursor_ = screen; }

    // What the layer asked of the native side.
    const NativeState* State(HWND hwnd) const;
    bool Captured() const { return captured_; }
    HCURSOR AppliedCursor() const { return cursor_shape_; }
    bool TextInputOn() const { return textInput_; }
    RECT TextInputRect() const { return textRect_; }
    // How often text input was switched off while it was on.
    int TextInputStops() const { return textInputStops_; }
    std::uint32_t Pixel(HWND hwnd, int x, int y) const;

    // WindowBackend
    bool CreateNative(Window& window) override;
    void DestroyNative(Window& window) override;
    void SetShowState(Window& window, ShowState state) override;
    void SetGeometry(Window& window, const RECT& rect) override;
    void SetTitle(Window& window) override;
    void Raise(Window& window) override;
    void SetTopmost(Window& window, bool on) override { windows_[window.handle].topmost = on; }
    void Flash(Window& window) override { ++windows_[window.handle].flashes; }
    void Poll(std::vector<NativeEvent>& events) override;
    POINT CursorPosition() override { return cursor_; }
    void WarpCursor(POINT screen) override { cursor_ = screen; }
    void CaptureMouse(bool on) override { captured_ = on; }
    void ApplyCursor(HCURSOR cursor) override { cursor_shape_ = cursor; }
    RECT ScreenBounds() override { return screen_; }
    RECT WorkArea() override { return workArea_; }
    void SetTextInput(Window* window, bool on, const RECT& caret) override;
    bool LockSurface(Window& window, WindowSurface& surface) override;
    void UpdateSurface(Window& window, const RECT* rects, int count) override;

private:
    NativeEvent MouseEvent(NativeEvent::Type type, HWND hwnd, int x, int y);

    std::vector<NativeEvent> script_;
    std::map<HWND, NativeState> windows_;
    RECT screen_{0, 0, 1280, 1024};
    RECT workArea_{0, 0, 1280, 984};
    POINT cursor_;
    bool captured_ = false;
    HCURSOR cursor_shape_ = nullptr;
    bool textInput_ = false;
    RECT textRect_;
    int textInputStops_ = 0;
    bool failNextWindow_ = false;
};

}  // namespace platform
