/*
 * Turns native events into window messages and into the input state the program can ask for.
 * PumpNativeInput polls the backend and passes each event to HandleNativeEvent, which posts mouse,
 * key and text messages to a chosen window, while focus, activation and capture changes are sent
 * at once. These share g_input: its key table feeds the message flags and GetKeyState, and its
 * capture, focus and active windows decide who receives what. State is changed before the message
 * that reports it is sent, since a window procedure may call back in here or destroy windows;
 * hence the repeated IsWindow checks.
 */
#include "platform/win/Input.h"

#include <array>
#include <cstdlib>

#include "platform/win/Backend.h"
#include "platform/win/Clock.h"
#include "platform/win/Keys.h"
#include "platform/win/Termination.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

namespace platform {
namespace {

struct InputState {
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    HCURSOR cursor = nullptr;
    // Indexed by virtual key, mouse buttons included; true while held, as far as the events
    // handled so far tell.
    std::array<bool, 256> keys{};
    POINT lastCursor;
    // The last press, for double clicks.
    struct {
        int button = 0;
        std::int64_t timeMs = 0;
        POINT screen;
        HWND hwnd = nullptr;
        // False after a double click or once the pressed window's input is released, so the next
        // press cannot pair with the stored one.
        bool valid = false;
    } lastPress;
    // The title-bar move.
    struct {
        // Not null means a move is running, and HandleMouse then keeps mouse events from the
        // windows.
        HWND hwnd = nullptr;
        POINT startCursor;
        POINT startWindow;
    } move;
    // True between the posted start and end messages of a composition, which keeps the two paired.
    bool composing = false;
    HWND textInput = nullptr;
};

InputState g_input;

// The stock cursors by resource id.
std::array<CursorObject, 8> g_cursors{
    {{32512}, {32513}, {32514}, {32515}, {32646}, {32648}, {32649}, {32650}}};
IconObject g_applicationIcon{32512};

// Climbs the parent links from hwnd and counts root itself as inside. The climb ends at the first
// window that is not a child, so a top-level window's own parent link is not followed. A handle
// without a window object gives false.
bool InTree(HWND hwnd, HWND root) {
    for (Window* w = FindWindowObject(hwnd); w; w = FindWindowObject(w->parent)) {
        if (w->handle == root) return true;
        if (!w->IsChild()) return false;
    }
    return false;
}

// The right and bottom edges lie outside, so regions that touch do not both claim the shared edge.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible child region of window under a point in its client coordinates.
HWND ChildAt(Window* window, POINT& client) {
    for (;;) {
        Window* hit = nullptr;
        // The children run bottom to top, so going backwards finds the topmost one first where
        // siblings overlap.
        for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
            Window* c = FindWindowObject(*it);
            if (c && c->visible && Contains(c->rect, client)) {
                hit = c;
                break;
            }
        }
        if (!hit) return window->handle;
        // The caller's point is rewritten at each level: (50, 40) over a child at (30, 10) becomes
        // (20, 30) in that child, ready for the search among its own children.
        client.x -= hit->rect.left;
        client.y -= hit->rect.top;
        window = hit;
    }
}

// HandleMouse updates the key table before it builds a message, so a press carries its own
// button's flag and a release no longer does.
WPARAM MouseKeys() {
    WPARAM mk = 0;
    if (g_input.keys[VK_LBUTTON]) mk |= MK_LBUTTON;
    if (g_input.keys[VK_RBUTTON]) mk |= MK_RBUTTON;
    if (g_input.keys[VK_MBUTTON]) mk |= MK_MBUTTON;
    if (g_input.keys[VK_SHIFT]) mk |= MK_SHIFT;
    if (g_input.keys[VK_CONTROL]) mk |= MK_CONTROL;
    return mk;
}

int ButtonKey(int button) {
    switch (button) {
        case 1:
            return VK_LBUTTON;
        case 2:
            return VK_RBUTTON;
        case 3:
            return VK_MBUTTON;
        default:
            return 0;
    }
}

UINT ButtonMessage(int button, int kind) {  // kind 0 down, 1 up, 2 double click
    static constexpr UINT base[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    // Relies on the down, up and double-click messages of a button being numbered in a row. The
    // button must be 1 to 3 or the index leaves the table; HandleMouse makes sure of that by
    // turning away buttons without a key.
    return base[button - 1] + static_cast<UINT>(kind);
}

// Records the press as well as judging it, so it has to be called exactly once per press. The two
// presses must share button and window and lie close in time and in screen distance. A window
// class without CS_DBLCLKS gets plain presses.
bool IsDoubleClick(HWND hwnd, int button, POINT screen, std::int64_t now) {
    auto& last = g_input.lastPress;
    Window* w = FindWindowObject(hwnd);
    const bool wanted = w && (w->classStyle & CS_DBLCLKS);
    const bool isDouble = wanted && last.valid && last.button == button && last.hwnd == hwnd &&
                          now - last.timeMs <= kDoubleClickMs &&
                          std::abs(screen.x - last.screen.x) <= kDoubleClickDistance &&
                          std::abs(screen.y - last.screen.y) <= kDoubleClickDistance;
    // A third press starts over, as on the system.
    last.valid = !isDouble;
    last.button = button;
    last.timeMs = now;
    last.screen = screen;
    last.hwnd = hwnd;
    return isDouble;
}

// The window that receives a mouse event and the point in its client coordinates.
HWND MouseTarget(const NativeEvent& e, POINT& client) {
    const POINT screen{e.globalX, e.globalY};
    // Capture wins over whatever lies under the pointer, so the client point may be negative or
    // past the window's size.
    if (g_input.capture && IsWindow(g_input.capture)) {
        client = screen;
        ScreenToClient(g_input.capture, &client);
        return g_input.capture;
    }
    Window* top = FindWindowObject(e.window);
    if (!top) return nullptr;
    client = POINT{e.x, e.y};
    return ChildAt(top, client);
}

// Keys go to the focused window, then to the active one, and last to the window the event named.
// Handles of destroyed windows are passed over, and null means there is nobody to tell.
HWND KeyTarget(HWND fallback) {
    if (g_input.focus && IsWindow(g_input.focus)) return g_input.focus;
    if (g_input.active && IsWindow(g_input.active)) return g_input.active;
    return IsWindow(fallback) ? fallback : nullptr;
}

// Packs the key message's lParam: repeat count 1, scan code from bit 16, extended key at bit 24,
// Alt at 29, previously down at 30 and release at 31. Scan code 0x1E gives 0x001E0001 on the first
// press, 0x401E0001 on a repeat and 0xC01E0001 on release, without Alt.
LPARAM KeyParam(const NativeEvent& e, bool up, bool wasDown) {
    DWORD bits = 1 | (static_cast<DWORD>(e.scanCode & 0xFF) << 16);
    if (e.extended) bits |= 1u << 24;
    if (g_input.keys[VK_MENU]) bits |= 1u << 29;
    if (wasDown || up) bits |= 1u << 30;
    if (up) bits |= 1u << 31;
    return static_cast<LPARAM>(bits);
}

void HandleKey(const NativeEvent& e, bool down) {
    const int vk = e.virtualKey & 0xFF;
    // Read before the table changes; this, not the event's repeat flag, tells a repeat from a
    // first press.
    const bool wasDown = g_input.keys[vk];
    const bool altHeld = g_input.keys[VK_MENU] && vk != VK_MENU;
    if (down) g_input.keys[vk] = true;
    // Built after a press is entered and before a release is cleared, so Alt's own press and
    // release both carry the Alt bit.
    const LPARAM lParam = KeyParam(e, !down, wasDown);
    if (!down) g_input.keys[vk] = false;
    // Alt held, F10 and Alt itself are system keys.
    const bool system = altHeld || vk == VK_F10 || vk == VK_MENU;
    UINT message = down ? WM_KEYDOWN : WM_KEYUP;
    if (system) message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    if (HWND target = KeyTarget(e.window)) PostMessageA(target, message, vk, lParam);
}

// The length of the UTF-8 sequence that starts at text[i]; 0 when no whole sequence starts
// there (a continuation byte, or a lead byte without all its continuation bytes).
std::size_t SequenceAt(const std::string& text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    if (lead < 0x80)
        n = 1;
    else if ((lead & 0xE0) == 0xC0)
        n = 2;
    else if ((lead & 0xF0) == 0xE0)
        n = 3;
    else if ((lead & 0xF8) == 0xF0)
        n = 4;
    // Text that ends in the middle of a character fails here, before the loop below could read
    // past its end.
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

void HandleText(const NativeEvent& e) {
    HWND target = KeyTarget(e.window);
    if (!target) return;
    // Committed text ends the composition, and the end is posted first so that the window has left
    // composition when the characters arrive.
    if (g_input.composing) {
        g_input.composing = false;
        PostMessageA(target, WM_IME_ENDCOMPOSITION, 0, 0);
    }
    const std::string& text = e.text;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) {  // a malformed byte is skipped alone, so what follows it survives
            ++i;
            continue;
        }
        const std::string_view one(text.data() + i, n);
        i += n;
        // Converted one character at a time, so one that code page 936 lacks is dropped
        // without losing the rest.
        const std::optional<std::string> converted = Utf8ToCp936Exact(one);
        if (!converted || converted->empty()) continue;
        const std::string& cp = *converted;
        const auto b0 = static_cast<unsigned char>(cp[0]);
        if (cp.size() == 1) {
            // Control characters below 0x20 are dropped, so text events post no WM_CHAR for them.
            if (b0 >= 0x20) PostMessageA(target, WM_CHAR, b0, 1);
        } else if (cp.size() == 2) {
            const auto b1 = static_cast<unsigned char>(cp[1]);
            // Both bytes travel in one message with the lead byte high: D6 D0 is posted as 0xD6D0.
            PostMessageA(target, WM_IME_CHAR, static_cast<WPARAM>((b0 << 8) | b1), 1);
        }
    }
}

void HandleEditing(const NativeEvent& e) {
    HWND target = KeyTarget(e.window);
    if (!target) return;
    // Empty editing text means the composition is over; without one running there is nothing to
    // end.
    if (e.text.empty()) {
        if (!g_input.composing) return;
        g_input.composing = false;
        PostMessageA(target, WM_IME_ENDCOMPOSITION, 0, 0);
        return;
    }
    if (!g_input.composing) {
        g_input.composing = true;
        PostMessageA(target, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    constexpr LPARAM kCompositionString = 0x0008;
    // Tells the window that the composition string changed; the text itself is neither sent nor
    // kept here.
    PostMessageA(target, WM_IME_COMPOSITION, 0, kCompositionString);
}

void MoveWithMouse(POINT screen) {
    Window* w = FindWindowObject(g_input.move.hwnd);
    // The window may have been destroyed during the move, which then ends without a message.
    if (!w) {
        g_input.move.hwnd = nullptr;
        return;
    }
    // Worked out from where the move began rather than from the last event, so skipped events
    // leave no drift. A window that started at x 100 with the cursor at 250 stands at 120 once the
    // cursor is at 270.
    const int x = g_input.move.startWindow.x + screen.x - g_input.move.startCursor.x;
    const int y = g_input.move.startWindow.y + screen.y - g_input.move.startCursor.y;
    SetWindowPos(w->handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndMove() {
    HWND hwnd = g_input.move.hwnd;
    // Cleared before the message, so its handler finds IsMovingWindow false and may begin another
    // move.
    g_input.move.hwnd = nullptr;
    if (IsWindow(hwnd)) SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

void HandleMouse(const NativeEvent& e) {
    const POINT screen{e.globalX, e.globalY};
    g_input.lastCursor = screen;
    if (e.type == NativeEvent::Type::ButtonDown || e.type == NativeEvent::Type::ButtonUp) {
        const int key = ButtonKey(e.button);
        if (!key) return;  // extra buttons are not reported
        // Entered before any target is looked for, so the key table stays right when a move takes
        // the event or no window does.
        g_input.keys[key] = e.type == NativeEvent::Type::ButtonDown;
    }
    // The move swallows the mouse until the left button comes up.
    if (g_input.move.hwnd) {
        if (e.type == NativeEvent::Type::MouseMove) MoveWithMouse(screen);
        // Tests the table rather than the event type, so the release that ends the move is
        // swallowed along with the rest.
        if (!g_input.keys[VK_LBUTTON]) EndMove();
        return;
    }
    POINT client;
    HWND target = MouseTarget(e, client);
    if (!target) return;
    const LPARAM at = MAKELPARAM(client.x, client.y);
    switch (e.type) {
        case NativeEvent::Type::MouseMove:
            PostMessageA(target, WM_MOUSEMOVE, MouseKeys(), at);
            break;
        case NativeEvent::Type::ButtonDown: {
            const bool dbl = IsDoubleClick(target, e.button, screen, NowMilliseconds());
            const UINT message = ButtonMessage(e.button, dbl ? 2 : 0);
            Window* w = FindWindowObject(target);
            if (w && w->IsChild()) {
                // The parent hears of a press inside its child window.
                Window* top = TopLevelOf(w);
                // Goes to the top-level window alone, ahead of the press itself. It carries the
                // plain down message even for a double click, and the event's own coordinates
                // rather than those of the child.
                if (top)
                    PostMessageA(top->handle, WM_PARENTNOTIFY, ButtonMessage(e.button, 0),
                                 MAKELPARAM(e.x, e.y));
            }
            PostMessageA(target, message, MouseKeys(), at);
            break;
        }
        case NativeEvent::Type::ButtonUp:
            PostMessageA(target, ButtonMessage(e.button, 1), MouseKeys(), at);
            break;
        default:
            break;
    }
}

void HandleWheel(const NativeEvent& e) {
    if (e.wheel == 0) return;
    g_input.lastCursor = POINT{e.globalX, e.globalY};
    const bool captured = g_input.capture && IsWindow(g_input.capture);
    HWND target = captured ? g_input.capture : e.window;
    // Over a child region (an HTML view) the wheel scrolls the region.
    POINT client{e.x, e.y};
    // With capture the search for a child is skipped, and region stays equal to the event's
    // window.
    Window* top = captured ? nullptr : FindWindowObject(e.window);
    const HWND region = top ? ChildAt(top, client) : e.window;
    // A child under the pointer comes first, then the focused window if it lies within the event's
    // window. Otherwise the target chosen above stands.
    if (region != e.window)
        target = region;
    else if (g_input.focus && IsWindow(g_input.focus) && InTree(g_input.focus, e.window))
        target = g_input.focus;
    if (!IsWindow(target)) return;
    // One message per notch (at most ten), with the pointer in screen coordinates.
    const int notches = std::min(std::abs(e.wheel), 10);
    // A wheel value of -3 posts three messages of -120 each, not one of -360; a value of 25 is cut
    // to ten messages.
    const int delta = e.wheel > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
    for (int i = 0; i < notches; ++i)
        PostMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys()), delta),
                     MAKELPARAM(e.globalX, e.globalY));
}

// Takes the focus away, telling its window, when it lies in hwnd's tree.
void DropFocusWithin(HWND hwnd) {
    if (!g_input.focus || !InTree(g_input.focus, hwnd)) return;
    const HWND old = g_input.focus;
    // Cleared first, so GetFocus already returns null while the old window handles WM_KILLFOCUS.
    g_input.focus = nullptr;
    SendMessageA(old, WM_KILLFOCUS, 0, 0);
}

// Brings a window's rectangle in line with what the native side reports. e.x and e.y are a
// position for a move and a size for a resize: with left at 100, a resize to 800 puts right at
// 900. Reports about a minimized window are ignored, so its rectangle keeps the earlier values.
void SyncGeometry(const NativeEvent& e) {
    Window* w = FindWindowObject(e.window);
    if (!w || w->minimized) return;
    RECT target = w->rect;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (e.type == NativeEvent::Type::Moved) {
        // A report that matches the known rectangle changes nothing, so a position the layer
        // already holds is not applied a second time.
        if (e.x == w->rect.left && e.y == w->rect.top) return;
        target = RECT{e.x, e.y, e.x + w->Width(), e.y + w->Height()};
        flags |= SWP_NOSIZE;
    } else {
        if (e.x == w->Width() && e.y == w->Height()) return;
        target.right = target.left + e.x;
        target.bottom = target.top + e.y;
        flags |= SWP_NOMOVE;
    }
    ApplyWindowPos(*w, nullptr, target, flags, false, false);
}

}  // namespace

void HandleNativeEvent(const NativeEvent& e) {
    using T = NativeEvent::Type;
    switch (e.type) {
        case T::MouseMove:
        case T::ButtonDown:
        case T::ButtonUp:
            HandleMouse(e);
            break;
        case T::Wheel:
            HandleWheel(e);
            break;
        case T::KeyDown:
            HandleKey(e, true);
            break;
        case T::KeyUp:
            HandleKey(e, false);
            break;
        case T::Text:
            HandleText(e);
            break;
        case T::Editing:
            HandleEditing(e);
            break;
        case T::FocusGained:
            // Activation sends messages at once, unlike the posted input, so window procedures run
            // inside this call.
            if (IsWindow(e.window)) ActivateWindow(e.window);
            break;
        case T::FocusLost:
            // Buttons and keys held are forgotten: their releases go elsewhere. For the same
            // reason a title-bar move ends here, or the next press would carry it on.
            g_input.keys.fill(false);
            // Follows the clearing of the keys, so a handler of WM_EXITSIZEMOVE already sees the
            // buttons up, and precedes the messages of deactivation.
            if (g_input.move.hwnd) EndMove();
            DeactivateWindow(e.window);
            break;
        case T::PointerEnter:
        case T::PointerLeave:
            // WindowFromPoint reads this flag to tell whether the pointer is really over the
            // window.
            if (Window* w = FindWindowObject(e.window))
                w->pointerInside = e.type == T::PointerEnter;
            break;
        case T::Close:
            PostMessageA(e.window, WM_CLOSE, 0, 0);
            break;
        case T::Quit: {
            // The first request closes the windows the normal way (and those made after it),
            // a second one quits.
            if (WindowsAskedToClose()) {
                PostQuitMessage(0);
                break;
            }
            MarkWindowsAskedToClose();
            // Posted rather than sent, so no window procedure runs, and no window is destroyed,
            // while the list is being walked.
            for (HWND hwnd : ThreadWindows()) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        }
        case T::Moved:
        case T::Resized:
            SyncGeometry(e);
            break;
        case T::Minimized:
            // Acts only on a state the window object does not have yet, so a report of a known
            // state is not applied again.
            if (Window* w = FindWindowObject(e.window); w && !w->minimized)
                ShowWindowState(e.window, SW_MINIMIZE, false);
            break;
        case T::Maximized:
            if (Window* w = FindWindowObject(e.window); w && !w->maximized)
                ShowWindowState(e.window, SW_MAXIMIZE, false);
            break;
        case T::Restored:
            if (Window* w = FindWindowObject(e.window); w && w->minimized)
                ShowWindowState(e.window, SW_RESTORE, false);
            break;
        case T::Shown:
        case T::Hidden:
            break;  // the layer's own show calls report these
        case T::Exposed:
            InvalidateRect(e.window, nullptr, FALSE);
            break;
    }
}

void PumpNativeInput() {
    WindowBackend* backend = ActiveBackend();
    // Other threads return here without polling; the events belong to the thread the backend runs
    // on.
    if (!backend || !OnBackendThread()) return;
    static thread_local std::vector<NativeEvent> events;
    events.clear();
    backend->Poll(events);
    for (const NativeEvent& e : events) HandleNativeEvent(e);
}

// Makes topLevel active and tells both windows, the old one first, each with the other's handle in
// lParam. A repeated call for the same window sends nothing, which lets ActivateWindow and
// SetFocus both go through here.
void SwitchActive(HWND topLevel) {
    if (g_input.active == topLevel) return;
    const HWND previous = IsWindow(g_input.active) ? g_input.active : nullptr;
    // Set between checking the old window and telling it, so GetActiveWindow gives the new one in
    // both handlers.
    g_input.active = topLevel;
    if (previous)
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(topLevel));
    SendMessageA(topLevel, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
}

void ActivateWindow(HWND topLevel) {
    SwitchActive(topLevel);
    // The activation handlers may have destroyed the window, hence the second check. Focus that
    // already lies somewhere in this window's tree is left there; otherwise the top-level window
    // takes it.
    if (IsWindow(topLevel) && (!g_input.focus || !InTree(g_input.focus, topLevel)))
        SetFocus(topLevel);
}

void DeactivateWindow(HWND topLevel) {
    // If another window has become active meanwhile, a late loss report for this one must not undo
    // that.
    if (g_input.active != topLevel) return;
    g_input.active = nullptr;
    SendMessageA(topLevel, WM_ACTIVATE, WA_INACTIVE, 0);
    DropFocusWithin(topLevel);
}

// Makes the input state let go of hwnd and the windows inside it. It must run while their window
// objects can still be found, because InTree climbs through them. A move of hwnd is dropped
// without WM_EXITSIZEMOVE.
void ReleaseWindowInput(HWND hwnd) {
    if (g_input.capture && InTree(g_input.capture, hwnd)) ReleaseCapture();
    if (g_input.move.hwnd == hwnd) g_input.move.hwnd = nullptr;
    if (g_input.lastPress.hwnd && InTree(g_input.lastPress.hwnd, hwnd))
        g_input.lastPress.valid = false;
    if (g_input.textInput && InTree(g_input.textInput, hwnd))
        SetTextInputWindow(hwnd, false, nullptr);
    // DeactivateWindow drops the focus within the window too; the other branch covers a child, or
    // a top-level window that is not active.
    if (g_input.active == hwnd)
        DeactivateWindow(hwnd);
    else
        DropFocusWithin(hwnd);
}

// Starts a title-bar move of the top-level window above hwnd and returns at once; HandleMouse
// carries the move on from later events. A maximized window does not move.
void BeginWindowMove(HWND hwnd) {
    Window* top = TopLevelOf(FindWindowObject(hwnd));
    // The system's move loop ends at once when the button is already up.
    if (!top || !g_input.keys[VK_LBUTTON] || top->maximized) return;
    GetCursorPos(&g_input.move.startCursor);
    g_input.move.startWindow = POINT{top->rect.left, top->rect.top};
    // Set after both start positions, and before the message, so its handler finds the move
    // already running.
    g_input.move.hwnd = top->handle;
    SendMessageA(top->handle, WM_ENTERSIZEMOVE, 0, 0);
}

bool IsMovingWindow() {
    return g_input.move.hwnd != nullptr;
}

void SetTextInputWindow(HWND hwnd, bool on, const RECT* caret) {
    WindowBackend* backend = ActiveBackend();
    Window* top = TopLevelOf(FindWindowObject(hwnd));
    if (!on) {
        // One text input exists at a time, so switching off ignores hwnd, and doing it twice does
        // not reach the backend again.
        if (!g_input.textInput) return;
        g_input.textInput = nullptr;
        g_input.composing = false;
        if (backend) backend->SetTextInput(nullptr, false, RECT{});
        return;
    }
    if (!top) return;
    // The caret comes in hwnd's client coordinates and the backend is given those of the top-level
    // window. For a child that starts 30 to the right, a caret at 5 becomes 35.
    RECT r = caret ? *caret : RECT{};
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    ScreenToClient(top->handle, &origin);
    r.left += origin.x;
    r.right += origin.x;
    r.top += origin.y;
    r.bottom += origin.y;
    g_input.textInput = hwnd;
    if (backend) backend->SetTextInput(top, true, r);
}

}  // namespace platform

using platform::g_input;

HWND SetCapture(HWND hwnd) {
    const HWND previous = g_input.capture;
    // A bad handle leaves the capture as it was; ReleaseCapture is the way to give it up.
    if (!IsWindow(hwnd)) return previous;
    g_input.capture = hwnd;
    if (platform::WindowBackend* backend = platform::ActiveBackend()) backend->CaptureMouse(true);
    // Sent after the switch, so the old window sees the new owner in GetCapture. Capturing the
    // same window again sends nothing.
    if (previous && previous != hwnd && IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture() {
    const HWND previous = g_input.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
    // release and the calls do not nest further.
    g_input.capture = nullptr;
    if (!previous) return TRUE;
    if (platform::WindowBackend* backend = platform::ActiveBackend()) backend->CaptureMouse(false);
    if (IsWindow(previous)) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return IsWindow(g_input.capture) ? g_input.capture : nullptr;
}

HWND SetFocus(HWND hwnd) {
    const HWND previous = IsWindow(g_input.focus) ? g_input.focus : nullptr;
    if (hwnd && !IsWindow(hwnd)) return previous;
    if (previous == hwnd) return previous;
    // Focusing a window activates its top-level window first.
    if (hwnd)
        if (platform::Window* top = platform::TopLevelOf(platform::FindWindowObject(hwnd)))
            platform::SwitchActive(top->handle);
    // Read a second time because the activation handlers may have moved the focus. The messages go
    // by this value, while the caller still gets the one from before the call.
    const HWND old = IsWindow(g_input.focus) ? g_input.focus : nullptr;
    g_input.focus = hwnd;
    if (old && old != hwnd) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The handler of WM_KILLFOCUS may have destroyed hwnd, so it is checked again. A null hwnd
    // just takes the focus away.
    if (hwnd && IsWindow(hwnd) && old != hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return previous;
}

HWND GetFocus() {
    return IsWindow(g_input.focus) ? g_input.focus : nullptr;
}

HWND GetActiveWindow() {
    return IsWindow(g_input.active) ? g_input.active : nullptr;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    // The backend knows the position between events too; the last event's position serves when no
    // backend is installed.
    platform::WindowBackend* backend = platform::ActiveBackend();
    *point = backend ? backend->CursorPosition() : g_input.lastCursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    g_input.lastCursor = POINT{x, y};
    if (platform::WindowBackend* backend = platform::ActiveBackend())
        backend->WarpCursor(POINT{x, y});
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    // Asked every frame (the mouse-leave check): the list's room is kept.
    thread_local std::vector<HWND> windows;
    platform::TopLevelWindows(windows);
    // Walked from the back, so where windows overlap the later one in the list is found.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        platform::Window* w = platform::FindWindowObject(*it);
        if (!w || !w->visible || w->minimized || !platform::Contains(w->rect, point)) continue;
        // The pointer over another program's window counts as outside ours: only the
        // native window knows whether the pointer is over it (or held there by a press).
        const bool held =
            g_input.keys[VK_LBUTTON] || g_input.keys[VK_RBUTTON] || g_input.keys[VK_MBUTTON];
        if (!w->pointerInside && !held) continue;
        POINT client{point.x - w->rect.left, point.y - w->rect.top};
        return platform::ChildAt(w, client);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = g_input.cursor;
    g_input.cursor = cursor;
    // The backend hears of changes alone, so setting the same cursor again costs nothing there.
    if (cursor != previous)
        if (platform::WindowBackend* backend = platform::ActiveBackend())
            backend->ApplyCursor(cursor);
    return previous;
}

HCURSOR GetCursor() {
    // With no cursor set, or after a null one was set, the first stock cursor stands in, so the
    // result is not null.
    if (!g_input.cursor) g_input.cursor = &platform::g_cursors[0];
    return g_input.cursor;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    // The name is taken as a resource id carried in a pointer and is not read as a string; an id
    // outside the table gives null.
    const auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    for (CursorObject& c : platform::g_cursors)
        if (c.id == id) return &c;
    return nullptr;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    const auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    return id == platform::g_applicationIcon.id ? &platform::g_applicationIcon : nullptr;
}

short GetKeyState(int virtualKey) {
    // The high bit makes the short negative (-32768), so both a test for below zero and a mask
    // with 0x8000 work. The low toggle bit stays 0.
    return g_input.keys[virtualKey & 0xFF] ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int virtualKey) {
    // Reads the same table, so a key change shows here once its event has been pumped, not at the
    // moment it happens.
    return GetKeyState(virtualKey);
}
