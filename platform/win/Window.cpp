/*
 * Implements the Win32 window calls over a registry of Window records, with the active backend
 * supplying native windows for top-level ones. Creation registers a record before it sends the
 * first messages. Later show, move and size requests meet in ApplyWindowPos, whose
 * WM_WINDOWPOSCHANGED is turned into WM_MOVE and WM_SIZE by DefWindowProcA. One mutex guards the
 * registry and is released before a window procedure runs. A procedure may destroy its own window,
 * so code that goes on with a record after sending a message usually looks the handle up again
 * first.
 */
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/win/Backend.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/Termination.h"

namespace platform {
namespace {

// The values a window copies from its class when it is made. Unregistering the class later leaves
// existing windows as they are.
struct WindowClass {
    WNDPROC proc = nullptr;
    UINT style = 0;
    HCURSOR cursor = nullptr;
};

// Guards the containers and the handle counter below, but not the fields of a Window. It is not
// recursive, so FindWindowObject must not be called while it is held. Where a queue's mutex is
// needed too, this one is taken first, as in DestroyWindow.
std::mutex g_registryMutex;
std::unordered_map<HWND, std::unique_ptr<Window>> g_windows;
std::vector<HWND> g_topLevel;  // bottom to top
std::uintptr_t g_nextHandle = 0x10000;
std::map<std::string, WindowClass> g_classes;

LRESULT CALLBACK_Static(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string ClassKey(LPCSTR name) {
    std::string key = name ? name : "";
    // Class names match regardless of ASCII case. tolower needs a value in the unsigned char
    // range, and a plain char from 0x80 up may be negative.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

bool FindClass(LPCSTR name, WindowClass& out) {
    std::lock_guard lock(g_registryMutex);
    const std::string key = ClassKey(name);
    // This class exists without registration, and RegisterClassExA refuses its name, so the lookup
    // cannot be redirected to another procedure.
    if (key == "static") {
        out = WindowClass{CALLBACK_Static, 0, nullptr};
        return true;
    }
    auto it = g_classes.find(key);
    if (it == g_classes.end()) return false;
    out = it->second;
    return true;
}

// A null window counts as foreign, so callers can pass the result of a lookup without testing it
// first.
bool OwnThread(const Window* w) {
    return w && w->thread == std::this_thread::get_id();
}

// A negative size collapses to an empty rectangle instead of putting right before left: (10, 20,
// -5, 30) gives {10, 20, 10, 50}.
RECT MakeRect(int x, int y, int w, int h) {
    return RECT{x, y, x + std::max(0, w), y + std::max(0, h)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The client size reported with WM_SIZE.
LPARAM SizeParam(const Window& w) {
    // The rect keeps its size while the window is minimised, so the zero size has to be reported
    // from the flag.
    if (w.minimized) return 0;
    return MAKELPARAM(w.Width(), w.Height());
}

// Minimised is tested first because both flags can be set: a maximised window that is minimised
// keeps its maximised flag for the way back.
WPARAM SizeType(const Window& w) {
    if (w.minimized) return SIZE_MINIMIZED;
    if (w.maximized) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// The three flags are what the code decides by; the style bits are a copy for readers of
// GWL_STYLE. Call this after changing a flag, or the two disagree.
void SyncStyle(Window& w) {
    w.style &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (w.visible) w.style |= WS_VISIBLE;
    if (w.minimized) w.style |= WS_MINIMIZE;
    if (w.maximized) w.style |= WS_MAXIMIZE;
}

// A hidden window is reported as hidden whatever its other flags say; they take effect once it is
// shown.
ShowState NativeState(const Window& w) {
    if (!w.visible) return ShowState::Hidden;
    if (w.minimized) return ShowState::Minimized;
    if (w.maximized) return ShowState::Maximized;
    return ShowState::Normal;
}

}  // namespace

// The pointer outlives the lock. DestroyWindow works only on the owning thread, so there the
// record stays valid until a message is sent or the window is destroyed.
Window* FindWindowObject(HWND hwnd) {
    std::lock_guard lock(g_registryMutex);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.get();
}

// Returns with the registry lock held by the caller, even when the window is not found. While it
// is held the window cannot be erased, so a message can be queued without slipping in after
// DestroyWindow has called ForgetWindow. The caller must release it before using other functions
// that look windows up.
bool QueueOf(HWND hwnd, std::shared_ptr<ThreadQueue>& queue, std::thread::id& thread,
             std::unique_lock<std::mutex>& registryLock) {
    registryLock = std::unique_lock(g_registryMutex);
    auto it = g_windows.find(hwnd);
    if (it == g_windows.end()) return false;
    queue = it->second->queue;
    thread = it->second->thread;
    return true;
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> out;
    ThreadWindows(out);
    return out;
}

namespace {
// Counts marks, not windows: two marks on one window add two. A changed reading tells that
// something was marked in between. The relaxed order publishes no other data, so the count does
// not make a window's fields readable from another thread.
std::atomic<std::uint64_t> g_paintMarks{0};
}  // namespace

void MarkForPaint(Window& w) {
    w.invalid = true;
    g_paintMarks.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t PaintMarks() {
    return g_paintMarks.load(std::memory_order_relaxed);
}

// Fills the list from bottom to top and reuses the caller's storage. It is a snapshot: the caller
// can send messages that create or destroy windows while walking it, but a handle in it may be
// dead by the time it is reached.
void ThreadWindows(std::vector<HWND>& out) {
    std::lock_guard lock(g_registryMutex);
    out.clear();
    for (HWND h : g_topLevel) {
        auto it = g_windows.find(h);
        if (it != g_windows.end() && it->second->thread == std::this_thread::get_id())
            out.push_back(h);
    }
}

void TopLevelWindows(std::vector<HWND>& out) {
    std::lock_guard lock(g_registryMutex);
    out.assign(g_topLevel.begin(), g_topLevel.end());
}

// The procedure is copied under the lock and called without it, because it will itself call
// functions that take the same mutex and would deadlock. A dead handle gives 0.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(g_registryMutex);
        auto it = g_windows.find(hwnd);
        if (it == g_windows.end()) return 0;
        proc = it->second->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Climbs from a child to the window that holds it. The result is null for null, or when a parent
// on the way no longer exists.
Window* TopLevelOf(Window* window) {
    while (window && window->IsChild()) window = FindWindowObject(window->parent);
    return window;
}

// Moves, sizes, shows or hides a window with the messages the system sends for it.
// stateChanged forces WM_SIZE (a change of minimised or maximised state keeps the rect).
// native = false when the change comes from the native window itself.
void ApplyWindowPos(Window& w, HWND insertAfter, RECT target, UINT flags, bool stateChanged,
                    bool native) {
    // Kept separately because the window may be gone after a message, and the last steps need only
    // the handle.
    const HWND hwnd = w.handle;
    WINDOWPOS pos{hwnd,
                  insertAfter,
                  target.left,
                  target.top,
                  target.right - target.left,
                  target.bottom - target.top,
                  flags};
    // The procedure may edit pos to limit or redirect the change, so position, size and flags are
    // read back from it below and not from the arguments.
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    Window* live = FindWindowObject(hwnd);
    if (!live) return;
    // With this flag the coordinates carry no meaning and the present ones stand in. It is tested
    // after the message, so a procedure can also veto a move by setting it.
    if (pos.flags & SWP_NOMOVE) {
        pos.x = w.rect.left;
        pos.y = w.rect.top;
    }
    if (pos.flags & SWP_NOSIZE) {
        pos.cx = w.Width();
        pos.cy = w.Height();
    }
    const RECT next = MakeRect(pos.x, pos.y, pos.cx, pos.cy);
    // These two flags tell DefWindowProcA which messages to leave out. Moving {0, 0, 100, 50} to x
    // = 10 sets only SWP_NOCLIENTSIZE, so WM_MOVE follows without WM_SIZE.
    if (next.left == w.rect.left && next.top == w.rect.top) pos.flags |= SWP_NOCLIENTMOVE;
    if (next.right - next.left == w.Width() && next.bottom - next.top == w.Height() &&
        !stateChanged)
        pos.flags |= SWP_NOCLIENTSIZE;
    const bool geometryChanged = !SameRect(next, w.rect);
    w.rect = next;
    bool showChanged = false;
    if ((pos.flags & SWP_SHOWWINDOW) && !w.visible) {
        w.visible = true;
        showChanged = true;
    } else if ((pos.flags & SWP_HIDEWINDOW) && w.visible) {
        w.visible = false;
        showChanged = true;
    } else {
        // Showing a visible window or hiding a hidden one changes nothing, so the request is
        // removed before WM_WINDOWPOSCHANGED reports it.
        pos.flags &= ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    }
    SyncStyle(w);
    // A change that began in the native window must not be sent back to it; the record alone is
    // updated then.
    if (native && w.native) {
        WindowBackend* backend = ActiveBackend();
        if (geometryChanged) backend->SetGeometry(w, w.rect);
        if (showChanged || stateChanged) backend->SetShowState(w, NativeState(w));
        if (!(pos.flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOP) backend->Raise(w);
            if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
                backend->SetTopmost(w, insertAfter == HWND_TOPMOST);
        }
    }
    if (!(pos.flags & SWP_NOZORDER) && insertAfter == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
    if (!(pos.flags & SWP_NOZORDER) && insertAfter == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
    // Appearing, a new size and a new show state need a repaint; a plain move does not.
    if ((showChanged && w.visible) || !(pos.flags & SWP_NOCLIENTSIZE)) MarkForPaint(w);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // A hidden window gives up focus and capture after it has been told.
    if (showChanged && !w.visible) ReleaseWindowInput(hwnd);
}

}  // namespace platform

using platform::FindWindowObject;
using platform::Window;

UINT RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    const std::string key = platform::ClassKey(wc->lpszClassName);
    std::lock_guard lock(platform::g_registryMutex);
    // A second registration is refused and leaves the first in force; the class has to be
    // unregistered before its name can be used again.
    if (key == "static" || platform::g_classes.count(key)) return 0;
    platform::g_classes[key] = {wc->lpfnWndProc, wc->style, wc->hCursor};
    // Non-zero as a sign of success; the first class gives 0xC001. Windows find their class by
    // name, not by this number.
    return static_cast<UINT>(platform::g_classes.size()) + 0xC000;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    std::lock_guard lock(platform::g_registryMutex);
    return platform::g_classes.erase(platform::ClassKey(className)) ? TRUE : FALSE;
}

// The record is registered before the first message goes out, so that the handle already works
// inside the procedure. Then follow WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, and last the
// showing. The result is null for an unknown class, an unusable parent, a failed native window, or
// a procedure that refuses or destroys the window.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
    platform::WindowClass cls;
    if (!platform::FindClass(className, cls)) return nullptr;
    auto w = std::make_unique<Window>();
    w->className = className;
    w->proc = cls.proc;
    w->classStyle = cls.style;
    w->classCursor = cls.cursor;
    w->title = title ? title : "";
    // The window starts hidden even when WS_VISIBLE was asked for; ShowWindow at the end then
    // finds a real change to make and sends its messages.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    if (parent == HWND_MESSAGE) {
        // HWND_MESSAGE is a marker and not a window, so no parent is stored. Such a window gets no
        // native window and no place in the top-level order here.
        w->messageOnly = true;
        w->style &= ~WS_CHILD;
    } else if (parent) {
        Window* p = FindWindowObject(parent);
        // The parent's list of children is changed without a lock, and destroying the parent
        // destroys its children, which only their own thread may do. Both need parent and child on
        // one thread.
        if (!p || !platform::OwnThread(p)) return nullptr;
        w->parent = parent;
    } else if (style & WS_CHILD) {
        return nullptr;
    }
    w->rect = platform::MakeRect(x, y, width, height);
    w->restoreRect = w->rect;
    w->minimized = (style & WS_MINIMIZE) != 0;
    // When both styles are given, minimised wins.
    w->maximized = (style & WS_MAXIMIZE) != 0 && !w->minimized;
    w->queue = platform::CurrentQueue();
    w->thread = std::this_thread::get_id();
    platform::SyncStyle(*w);

    Window* raw = w.get();
    HWND hwnd;
    {
        std::lock_guard lock(platform::g_registryMutex);
        // Handles only count upwards, the first being 0x10010, so a stale handle fails its lookup
        // instead of reaching a newer window.
        platform::g_nextHandle += 0x10;
        hwnd = reinterpret_cast<HWND>(platform::g_nextHandle);
        raw->handle = hwnd;
        platform::g_windows.emplace(hwnd, std::move(w));
        if (!raw->IsChild() && !raw->messageOnly) platform::g_topLevel.push_back(hwnd);
    }
    if (raw->IsChild()) {
        FindWindowObject(parent)->children.push_back(hwnd);
    } else if (!raw->messageOnly) {
        platform::WindowBackend* backend = platform::ActiveBackend();
        // Without a backend the window lives as a record only. When native creation fails no
        // message has been sent yet, so the record is dropped without WM_DESTROY.
        if (backend && !backend->CreateNative(*raw)) {
            std::lock_guard lock(platform::g_registryMutex);
            std::erase(platform::g_topLevel, hwnd);
            platform::g_windows.erase(hwnd);
            return nullptr;
        }
    }

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent == HWND_MESSAGE ? nullptr : parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // WM_NCCREATE refuses with 0 and WM_CREATE with -1. The procedure then still receives
    // WM_DESTROY and WM_NCDESTROY, so its cleanup has to cope with a window that was only partly
    // set up.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, csParam) ||
        SendMessageA(hwnd, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure can destroy the window in any of these messages, after which raw dangles;
    // hence a test before each further use.
    if (!IsWindow(hwnd)) return nullptr;
    SendMessageA(hwnd, WM_SIZE, platform::SizeType(*raw), platform::SizeParam(*raw));
    if (!IsWindow(hwnd)) return nullptr;
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(raw->rect.left, raw->rect.top));
    if (IsWindow(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    // Made after the process was asked to end, while no window that closes was up.
    if (IsWindow(hwnd) && !parent && platform::WindowsAskedToClose())
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Takes a window down in a fixed order: hidden, stripped of input, WM_DESTROY, then its children,
// then WM_NCDESTROY, and only then removed from the registry. A parent thus hears WM_DESTROY while
// its children exist and WM_NCDESTROY once they are gone. Another thread's window, or one already
// being destroyed, gives FALSE.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = FindWindowObject(hwnd);
    if (!w || !platform::OwnThread(w) || w->destroying) return FALSE;
    // Set before the hiding below, which already runs the procedure and could lead back here.
    w->destroying = true;
    if (w->visible && !w->IsChild())
        platform::ApplyWindowPos(
            *w, nullptr, w->rect,
            SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE, false, true);
    else
        w->visible = false;
    platform::ReleaseWindowInput(hwnd);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // The window may have gone during WM_DESTROY only through this call, which is refused
    // above; its record is still there.
    const std::vector<HWND> children = w->children;
    // A copy is walked because each child erases itself from the parent's list as it goes. The
    // reverse order takes the topmost child first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyWindow(*it);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);

    // Takes the record out of the registry, so the handle is dead at once, but keeps it alive
    // until the parent's list and the native window are dealt with.
    std::unique_ptr<Window> owned;
    {
        std::lock_guard lock(platform::g_registryMutex);
        auto it = platform::g_windows.find(hwnd);
        owned = std::move(it->second);
        platform::g_windows.erase(it);
        std::erase(platform::g_topLevel, hwnd);
        // Both locks are held here: a thread that reached the queue through QueueOf has either
        // queued its message before this point or no longer finds the window.
        std::lock_guard queueLock(owned->queue->mutex);
        owned->queue->ForgetWindow(hwnd);
    }
    if (owned->parent) {
        if (Window* p = FindWindowObject(owned->parent)) std::erase(p->children, hwnd);
    }
    if (owned->native) platform::ActiveBackend()->DestroyNative(*owned);
    return TRUE;
}

// Stays true during WM_DESTROY and WM_NCDESTROY, since the record is erased after them.
BOOL IsWindow(HWND hwnd) {
    return FindWindowObject(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    // Visible when the window and every parent are.
    for (Window* w = FindWindowObject(hwnd); w; w = FindWindowObject(w->parent)) {
        if (!w->visible) return FALSE;
        // The walk ends at the first window that is not a child; a parent of that one does not
        // affect its visibility.
        if (!w->IsChild()) return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = FindWindowObject(hwnd);
    return w && w->minimized;
}

// A maximised window that is now minimised does not count, although its flag is kept for
// restoring.
BOOL IsZoomed(HWND hwnd) {
    Window* w = FindWindowObject(hwnd);
    return w && w->maximized && !w->minimized;
}

HWND GetParent(HWND hwnd) {
    Window* w = FindWindowObject(hwnd);
    return w ? w->parent : nullptr;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // Zero here would make CreateWindowExA give the window up.
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        // The empty pair clears the invalid mark. Without it the window would stay due for
        // painting.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // After ApplyWindowPos, WM_MOVE and WM_SIZE come from here alone, so a procedure that
        // keeps this message to itself does not get them.
        case WM_WINDOWPOSCHANGED: {
            Window* w = FindWindowObject(hwnd);
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!w || !pos) return 0;
            if (!(pos->flags & SWP_NOCLIENTMOVE))
                SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
            // Looked up again because the handler of WM_MOVE may have destroyed the window.
            if (!(pos->flags & SWP_NOCLIENTSIZE) && (w = FindWindowObject(hwnd)))
                SendMessageA(hwnd, WM_SIZE, platform::SizeType(*w), platform::SizeParam(*w));
            return 0;
        }
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION) platform::BeginWindowMove(hwnd);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 is posted and not sent, so the window closes after the key message has been
            // dealt with. Windows with a parent ignore it.
            if (wParam == VK_F4 && !GetParent(hwnd)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_PARENTNOTIFY:
        default:
            return 0;
    }
}

// Each case announces a change of visibility with WM_SHOWWINDOW, sets the flags, and leaves the
// rest to ApplyWindowPos. The result is whether the window was visible before, not whether the
// call worked.
BOOL platform::ShowWindowState(HWND hwnd, int command, bool native) {
    Window* w = FindWindowObject(hwnd);
    if (!w || !platform::OwnThread(w)) return FALSE;
    const BOOL wasVisible = w->visible;
    const bool activate = !w->IsChild() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                          command != SW_HIDE && command != SW_MINIMIZE;
    constexpr UINT kKeep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    switch (command) {
        case SW_HIDE:
            if (!w->visible) return wasVisible;
            SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if ((w = FindWindowObject(hwnd)))
                platform::ApplyWindowPos(*w, nullptr, w->rect,
                                         kKeep | SWP_HIDEWINDOW | SWP_NOACTIVATE, false, native);
            return wasVisible;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED: {
            if (w->minimized && w->visible) return wasVisible;
            if (!w->visible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = FindWindowObject(hwnd))) return wasVisible;
            // The rect of a maximised window is its enlarged one; saving it would lose the size to
            // return to.
            if (!w->maximized) w->restoreRect = w->rect;
            w->minimized = true;
            platform::ApplyWindowPos(
                *w, nullptr, w->rect,
                SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW, true, native);
            platform::DeactivateWindow(hwnd);
            return wasVisible;
        }
        case SW_MAXIMIZE: {
            if (w->maximized && !w->minimized && w->visible) return wasVisible;
            if (!w->visible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = FindWindowObject(hwnd))) return wasVisible;
            // Saved only from the normal state, for the same reason as when minimising: any other
            // state already has its restoreRect.
            if (!w->maximized && !w->minimized) w->restoreRect = w->rect;
            w->maximized = true;
            w->minimized = false;
            RECT target = w->rect;
            // A top-level window fills the work area; a child keeps its rect and only changes
            // state.
            if (!w->IsChild()) SystemParametersInfoA(SPI_GETWORKAREA, 0, &target, 0);
            platform::ApplyWindowPos(*w, nullptr, target,
                                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW, true,
                                     native);
            break;
        }
        case SW_RESTORE:
        case SW_SHOWNORMAL: {
            if (!w->visible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = FindWindowObject(hwnd))) return wasVisible;
            if (w->minimized) {
                w->minimized = false;
                // Undoes one state at a time. A window of 100 by 50 that was maximised and then
                // minimised comes back maximised on the first restore, with its rect unchanged,
                // and at 100 by 50 on the second.
                const RECT target = w->maximized ? w->rect : w->restoreRect;
                platform::ApplyWindowPos(*w, nullptr, target,
                                         SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW, true,
                                         native);
            } else if (w->maximized) {
                w->maximized = false;
                platform::ApplyWindowPos(*w, nullptr, w->restoreRect,
                                         SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW, true,
                                         native);
            } else if (!w->visible) {
                platform::ApplyWindowPos(*w, nullptr, w->rect, kKeep | SWP_SHOWWINDOW, false,
                                         native);
            }
            break;
        }
        default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
            if (w->visible) break;
            SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = FindWindowObject(hwnd))) return wasVisible;
            platform::ApplyWindowPos(
                *w, nullptr, w->rect,
                kKeep | SWP_SHOWWINDOW | (activate ? 0u : UINT{SWP_NOACTIVATE}), false, native);
            break;
    }
    // Hiding and minimising have returned before this point. The test is needed because the
    // messages above may have destroyed the window.
    if (activate && IsWindow(hwnd)) platform::ActivateWindow(hwnd);
    return wasVisible;
}

BOOL ShowWindow(HWND hwnd, int command) {
    return platform::ShowWindowState(hwnd, command, true);
}

// Changes place, size, order and visibility in one step. Showing a window this way sends no
// WM_SHOWWINDOW, unlike ShowWindow.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindWindowObject(hwnd);
    if (!w || !platform::OwnThread(w)) return FALSE;
    const RECT target = platform::MakeRect(x, y, cx, cy);
    platform::ApplyWindowPos(*w, insertAfter, target, flags, false, true);
    // IsWindow comes first, since w dangles if a handler destroyed the window.
    if (IsWindow(hwnd) && !w->IsChild() && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE))
        platform::ActivateWindow(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT{SWP_NOREDRAW}));
}

BOOL SetForegroundWindow(HWND hwnd) {
    Window* w = platform::TopLevelOf(FindWindowObject(hwnd));
    if (!w) return FALSE;
    if (w->native) platform::ActiveBackend()->Raise(*w);
    platform::ActivateWindow(w->handle);
    return TRUE;
}

// The result tells whether the window is the active one; with invert false the call only asks that
// and does not flash.
BOOL FlashWindow(HWND hwnd, BOOL invert) {
    Window* w = platform::TopLevelOf(FindWindowObject(hwnd));
    if (!w) return FALSE;
    if (invert && w->native) platform::ActiveBackend()->Flash(*w);
    return GetActiveWindow() == w->handle;
}

// The end of a list is its top, for children and top-level windows alike. Children have no native
// window to raise, so moving the entry is enough for them.
BOOL BringWindowToTop(HWND hwnd) {
    Window* w = FindWindowObject(hwnd);
    if (!w) return FALSE;
    if (w->IsChild()) {
        if (Window* p = FindWindowObject(w->parent)) {
            std::erase(p->children, hwnd);
            p->children.push_back(hwnd);
        }
        return TRUE;
    }
    {
        std::lock_guard lock(platform::g_registryMutex);
        std::erase(platform::g_topLevel, hwnd);
        platform::g_topLevel.push_back(hwnd);
    }
    if (w->native) platform::ActiveBackend()->Raise(*w);
    return TRUE;
}

// Window and client area have the same size here, as GetWindowRect and GetClientRect show, so
// there is no frame to add and the rectangle stays as it is.
BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) {
    return rect ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = FindWindowObject(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->minimized ? RECT{} : RECT{0, 0, w->Width(), w->Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = FindWindowObject(hwnd);
    if (!w || !rect) return FALSE;
    POINT origin{0, 0};
    // A child's rect is relative to its parent, so the screen position has to be summed up along
    // the chain.
    ClientToScreen(hwnd, &origin);
    *rect = RECT{origin.x, origin.y, origin.x + w->Width(), origin.y + w->Height()};
    return TRUE;
}

// Adds the offset of each window up to the top-level one. Point (5, 5) in a child at (10, 20) of a
// window at (100, 200) becomes (115, 225).
BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!point) return FALSE;
    for (Window* w = FindWindowObject(hwnd); w; w = FindWindowObject(w->parent)) {
        point->x += w->rect.left;
        point->y += w->rect.top;
        if (!w->IsChild()) return TRUE;
    }
    return IsWindow(hwnd);
}

// Converts the client origin to the screen and subtracts it, which keeps this the exact inverse of
// ClientToScreen.
BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!point || !IsWindow(hwnd)) return FALSE;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    Window* w = FindWindowObject(hwnd);
    if (!w) return FALSE;
    w->title = text ? text : "";
    if (w->native) platform::ActiveBackend()->SetTitle(*w);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
    Window* w = FindWindowObject(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator: the title "Hello" in a buffer of 4 gives "Hel" and the
    // result 3.
    const int n = std::min<int>(size - 1, static_cast<int>(w->title.size()));
    std::memcpy(buffer, w->title.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

// Returns the value it replaces. Zero is no sure sign of failure, since the old value may itself
// have been 0.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowObject(hwnd);
    if (!w) return 0;
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_USERDATA:
            previous = w->userData;
            w->userData = value;
            break;
        case GWL_STYLE:
            previous = static_cast<LONG_PTR>(w->style);
            // Visibility and show state change only through ShowWindow.
            w->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) |
                       (w->style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE));
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            break;
        default:
            break;
    }
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = FindWindowObject(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_USERDATA:
            return w->userData;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        default:
            return 0;
    }
}

// The whole window is marked whatever rectangle is given. Nothing is painted here; several calls
// before the next paint merge into one.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    Window* w = FindWindowObject(hwnd);
    if (!w) return FALSE;
    platform::MarkForPaint(*w);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = FindWindowObject(hwnd);
    if (!w) return FALSE;
    // Sent directly and not queued, so the painting is done when this returns. A window that is
    // hidden or has no mark is left alone.
    if (w->invalid && w->visible) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = FindWindowObject(hwnd);
    if (!w || !paint) return nullptr;
    // Cleared before the painting starts, so that an InvalidateRect made during it marks the
    // window again and is not lost.
    w->invalid = false;
    paint->hdc = GetDC(hwnd);
    paint->fErase = FALSE;
    paint->rcPaint = RECT{0, 0, w->Width(), w->Height()};
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

// The context is part of the window's record: each call returns the same one, it ends with the
// window, and ReleaseDC has nothing to free.
HDC GetDC(HWND hwnd) {
    Window* w = FindWindowObject(hwnd);
    if (!w) return nullptr;
    w->dc.hwnd = hwnd;
    return &w->dc;
}

int ReleaseDC(HWND, HDC dc) {
    return dc ? 1 : 0;
}

HWND WindowFromDC(HDC dc) {
    return dc ? dc->hwnd : nullptr;
}

int GetSystemMetrics(int index) {
    platform::WindowBackend* backend = platform::ActiveBackend();
    // Without a backend the sizes come from a fixed assumed screen, so layout code still gets
    // usable numbers.
    const RECT screen = backend ? backend->ScreenBounds() : platform::kAssumedScreen;
    switch (index) {
        case SM_CXSCREEN:
            return screen.right - screen.left;
        case SM_CYSCREEN:
            return screen.bottom - screen.top;
        default:
            return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, void* out, UINT) {
    if (action != SPI_GETWORKAREA || !out) return FALSE;
    platform::WindowBackend* backend = platform::ActiveBackend();
    *static_cast<RECT*>(out) = backend ? backend->WorkArea() : platform::kAssumedScreen;
    return TRUE;
}

HINSTANCE GetModuleHandleA(LPCSTR name) {
    // Only the address matters: it is a unique handle that is not null and stays the same for the
    // whole run. The value is not read.
    static int programInstance;
    return name ? nullptr : &programInstance;
}
