/*
 * Plays the native side of the window layer in memory. Scripting calls build NativeEvents and
 * queue them in script_, Poll hands the whole queue over, and the overrides record what the layer
 * asked for in a NativeState per window handle. Tests read those records back through State and
 * Pixel. CreateNative makes a window's record and points window.native at it; DestroyNative erases
 * it.
 */
#include "platform/win/HeadlessBackend.h"

#include "platform/win/Text.h"

namespace platform {

HeadlessBackend& HeadlessBackend::Install() {
    auto backend = std::make_unique<HeadlessBackend>();
    // Taken before the move, because afterwards the pointer is empty and the layer owns the
    // object; the reference is good for as long as the layer keeps the backend.
    HeadlessBackend& ref = *backend;
    InstallBackend(std::move(backend));
    return ref;
}

void HeadlessBackend::Push(NativeEvent event) {
    script_.push_back(std::move(event));
}

NativeEvent HeadlessBackend::MouseEvent(NativeEvent::Type type, HWND hwnd, int x, int y) {
    NativeEvent e;
    e.type = type;
    e.window = hwnd;
    e.x = x;
    e.y = y;
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    e.globalX = screen.x;
    e.globalY = screen.y;
    // The cursor moves when the event is scripted, not when it is polled, so after two scripted
    // moves CursorPosition already gives the second.
    cursor_ = screen;
    return e;
}

void HeadlessBackend::MoveMouse(HWND hwnd, int x, int y) {
    Push(MouseEvent(NativeEvent::Type::MouseMove, hwnd, x, y));
}

void HeadlessBackend::Press(HWND hwnd, int button, int x, int y) {
    NativeEvent e = MouseEvent(NativeEvent::Type::ButtonDown, hwnd, x, y);
    e.button = button;
    Push(e);
}

void HeadlessBackend::Release(HWND hwnd, int button, int x, int y) {
    NativeEvent e = MouseEvent(NativeEvent::Type::ButtonUp, hwnd, x, y);
    e.button = button;
    Push(e);
}

void HeadlessBackend::Wheel(HWND hwnd, int notches, int x, int y) {
    NativeEvent e = MouseEvent(NativeEvent::Type::Wheel, hwnd, x, y);
    e.wheel = notches;
    Push(e);
}

void HeadlessBackend::Key(HWND hwnd, int virtualKey, bool down, bool repeat) {
    NativeEvent e;
    e.type = down ? NativeEvent::Type::KeyDown : NativeEvent::Type::KeyUp;
    e.window = hwnd;
    e.virtualKey = virtualKey;
    e.repeat = repeat;
    Push(e);
}

void HeadlessBackend::Type(HWND hwnd, std::string utf8) {
    NativeEvent e;
    e.type = NativeEvent::Type::Text;
    e.window = hwnd;
    e.text = std::move(utf8);
    Push(e);
}

void HeadlessBackend::Compose(HWND hwnd, std::string utf8) {
    NativeEvent e;
    e.type = NativeEvent::Type::Editing;
    e.window = hwnd;
    e.text = std::move(utf8);
    Push(e);
}

void HeadlessBackend::PointerInside(HWND hwnd, bool inside) {
    WindowEvent(hwnd, inside ? NativeEvent::Type::PointerEnter : NativeEvent::Type::PointerLeave);
}

void HeadlessBackend::Focus(HWND hwnd, bool gained) {
    WindowEvent(hwnd, gained ? NativeEvent::Type::FocusGained : NativeEvent::Type::FocusLost);
}

void HeadlessBackend::WindowEvent(HWND hwnd, NativeEvent::Type type, int x, int y) {
    NativeEvent e;
    e.type = type;
    e.window = hwnd;
    e.x = x;
    e.y = y;
    Push(e);
}

void HeadlessBackend::SetScreen(const RECT& screen, const RECT& workArea) {
    screen_ = screen;
    workArea_ = workArea;
}

const HeadlessBackend::NativeState* HeadlessBackend::State(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

std::uint32_t HeadlessBackend::Pixel(HWND hwnd, int x, int y) const {
    const NativeState* s = State(hwnd);
    // A read outside the surface, or of a window without a record, gives 0, the same as an
    // untouched pixel. In a surface 10 wide, x 3 and y 2 read index 23.
    if (!s || x < 0 || y < 0 || x >= s->surfaceWidth || y >= s->surfaceHeight) return 0;
    return s->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->surfaceWidth) +
                     static_cast<std::size_t>(x)];
}

bool HeadlessBackend::CreateNative(Window& window) {
    // The request to fail is used up by one attempt, so the window after it is made normally.
    if (failNextWindow_) {
        failNextWindow_ = false;
        return false;
    }
    // A std::map keeps its nodes in place while others are added or erased, so the pointer stored
    // in window.native stays valid until this record is erased.
    NativeState& s = windows_[window.handle];
    s.rect = window.rect;
    s.title = Cp936ToUtf8(window.title);
    window.native = &s;
    return true;
}

void HeadlessBackend::DestroyNative(Window& window) {
    windows_.erase(window.handle);
    window.native = nullptr;
}

void HeadlessBackend::SetShowState(Window& window, ShowState state) {
    windows_[window.handle].state = state;
}

void HeadlessBackend::SetGeometry(Window& window, const RECT& rect) {
    windows_[window.handle].rect = rect;
}

void HeadlessBackend::SetTitle(Window& window) {
    windows_[window.handle].title = Cp936ToUtf8(window.title);
}

void HeadlessBackend::Raise(Window& window) {
    ++windows_[window.handle].raised;
}

void HeadlessBackend::Poll(std::vector<NativeEvent>& events) {
    // Events pushed while these are handled wait for the next pump.
    std::vector<NativeEvent> batch;
    batch.swap(script_);
    for (NativeEvent& e : batch) events.push_back(std::move(e));
}

void HeadlessBackend::SetTextInput(Window*, bool on, const RECT& caret) {
    if (textInput_ && !on) ++textInputStops_;
    textInput_ = on;
    textRect_ = caret;
}

bool HeadlessBackend::LockSurface(Window& window, WindowSurface& surface) {
    NativeState& s = windows_[window.handle];
    // The pixels are remade when the window's size differs from the surface's; they then start at
    // 0, and pixel pointers from earlier locks are dead. Otherwise a lock returns what was drawn
    // before.
    if (s.surfaceWidth != window.Width() || s.surfaceHeight != window.Height()) {
        s.surfaceWidth = window.Width();
        s.surfaceHeight = window.Height();
        s.pixels.assign(
            static_cast<std::size_t>(s.surfaceWidth) * static_cast<std::size_t>(s.surfaceHeight),
            0);
    }
    // A window of zero width or height has no pixels and cannot be locked.
    if (s.pixels.empty()) return false;
    surface.pixels = s.pixels.data();
    // In bytes: a surface 100 wide has a pitch of 400.
    surface.pitch = s.surfaceWidth * 4;
    surface.width = s.surfaceWidth;
    surface.height = s.surfaceHeight;
    return true;
}

void HeadlessBackend::UpdateSurface(Window& window, const RECT* rects, int count) {
    NativeState& s = windows_[window.handle];
    // Notes the rectangles alone; the pixels stay in the one surface, which Pixel reads whether or
    // not they were updated.
    for (int i = 0; i < count; ++i) s.updates.push_back(rects[i]);
}

}  // namespace platform
