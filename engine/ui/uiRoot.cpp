// uiRoot: the window, the engine's window procedure, the message dispatch and the frame
// loop.
#include "engine/ui/uiRoot.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/ui/PainterApi.h"
#include "platform/win/Clock.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;

namespace ui {

namespace {

// The engine's window class.
constexpr char kWindowClass[] = "QELT'S GAME ENGINE";

// Debug builds make the walks that frames leave out all the same, and stop the program when
// one of them changes anything: every test that runs a frame loop checks the rule.
#ifdef NDEBUG
constexpr bool kCheckLeftOutWalks = false;
#else
constexpr bool kCheckLeftOutWalks = true;
#endif

// Whether the painter has a dirty rectangle for its next replay.
bool HasDirt(Painter& painter) {
    RECT dirty;
    painter.GetDirtyRect(&dirty);
    // A rectangle without width or height counts as clean: 0,0,0,0 gives false, while a single
    // pixel such as 10,10,11,11 gives true.
    return dirty.right > dirty.left && dirty.bottom > dirty.top;
}

// A root is listed from the last step of a successful Create until Destroy or its destructor.
// EngineWndProc reaches roots through this map alone, so a window that is not listed gets the
// default handling of its messages.
std::map<HWND, uiRoot*>& RootWindowMap() {
    static std::map<HWND, uiRoot*> map;
    return map;
}

Painter* MakeWindowPainter(HWND hwnd, int width, int height) {
    return NewPainter(hwnd, width, height);
}

constexpr uiRoot::PainterFactory kWindowPainters{MakeWindowPainter, DeletePainter};

// The two clip styles are set whatever the flags, so that drawing in the window leaves out its
// child and sibling windows. Flags 0x031 add WS_POPUP, WS_CAPTION and WS_SYSMENU.
// kFrameworkDoubleClicks has no place here because it is a style of the window class, which Create
// sets.
DWORD StyleFromFlags(DWORD flags) {
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (flags & kFrameworkPopup) style |= WS_POPUP;
    if (flags & kFrameworkChild) style |= WS_CHILD;
    if (flags & kFrameworkBorder) style |= WS_BORDER;
    if (flags & kFrameworkMinimize) style |= WS_MINIMIZE;
    if (flags & kFrameworkCaption) style |= WS_CAPTION;
    if (flags & kFrameworkSysMenu) style |= WS_SYSMENU;
    if (flags & kFrameworkMinimizeBox) style |= WS_MINIMIZEBOX;
    if (flags & kFrameworkMaximizeBox) style |= WS_MAXIMIZEBOX;
    return style;
}

}  // namespace

const RuntimeClass uiRoot::classuiRoot = {"uiRoot", sizeof(uiRoot), &GUI::classGUI};

// The factory is copied, so the caller's PainterFactory need not outlive the call.
uiRoot::uiRoot(uiRootOwner* owner, const PainterFactory* painters)
    : owner_(owner), painters_(painters ? *painters : kWindowPainters) {}

uiRoot::~uiRoot() {
    // The loop's thread uses the painter and the window, so it has to end before either goes; a
    // std::thread destroyed while joinable would also end the program.
    if (thread_.joinable()) thread_.join();
    // A root given up without Destroy (its creation failed half-way) leaves nothing behind
    // that could reach it later.
    auto& map = RootWindowMap();
    // The entry goes only if it names this root, since Windows may have given the same handle
    // value to a later window. After Destroy hwnd_ is null and nothing is found.
    if (auto it = map.find(hwnd_); it != map.end() && it->second == this) map.erase(it);
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (painter_) painters_.destroy(&painter_);
}

const RuntimeClass* uiRoot::GetRuntimeClass() const {
    return &classuiRoot;
}

uiRoot* uiRoot::FromWindow(HWND hwnd) {
    auto& map = RootWindowMap();
    auto it = map.find(hwnd);
    return it == map.end() ? nullptr : it->second;
}

HWND uiRoot::Create(const char* title, int width, int height, DWORD flags, HWND parent) {
    // A handle whose window is already gone does not count, so Create can run again after the
    // window was destroyed.
    if (hwnd_ && IsWindow(hwnd_)) return nullptr;
    if (!title || !*title) title = "Unnamed Window.";

    WindowInfo info;
    // Only a window without a parent is centred: on a screen 1920 wide a width of 800 gives x =
    // 560. A child starts at 0,0 of its parent.
    if (!parent) {
        info.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        info.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    // The owner is asked after the centring, so it can replace the position, and before the
    // defaults below, which fill only the icons and cursor it left null.
    if (owner_) owner_->OnCreateWindow(title, info);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!info.icon) info.icon = LoadIconA(instance, IDI_APPLICATION);
    if (!info.smallIcon) info.smallIcon = LoadIconA(instance, IDI_APPLICATION);
    if (!info.cursor) info.cursor = LoadCursorA(nullptr, IDC_ARROW);

    WNDCLASSEXA wc;
    // The class is registered once for the process, so the first window made decides for all later
    // ones whether double-click messages arrive.
    wc.style = (flags & kFrameworkDoubleClicks) ? UINT{CS_DBLCLKS} : 0u;
    wc.lpfnWndProc = EngineWndProc;
    wc.hInstance = instance;
    wc.hIcon = info.icon;
    wc.hCursor = info.cursor;
    wc.lpszClassName = kWindowClass;
    wc.hIconSm = info.smallIcon;
    RegisterClassExA(&wc);  // a second registration fails; the first one holds

    const DWORD style = StyleFromFlags(flags);
    // The rectangle describes the client area. AdjustWindowRectEx grows it outwards by the frame
    // and caption, so the drawing area really gets width by height; the painter is then made at
    // that same inner size.
    RECT rect{info.x, info.y, info.x + width, info.y + height};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    hwnd_ =
        CreateWindowExA(0, kWindowClass, title, style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent, nullptr, instance, this);
    if (!hwnd_) {
        LogPrintf(0, "Can't create window %s!", title);
        return nullptr;
    }
    ::SetCursor(info.cursor);
    painter_ = painters_.make(hwnd_, width, height);
    if (!painter_) {
        LogPrintf(0, "Can't create painter of window %s!", title);
        return nullptr;
    }
    SetRootOfTree(this);
    Attributes().width = width;
    Attributes().height = height;
    SetName(title);
    // The root holds the focus itself from the start, and SetFocusControl puts it back whenever an
    // element gives the focus up, so this role is not null after Create.
    roles_[kRoleFocus] = this;
    savedCursor_ = ::GetCursor();
    // Listing the root comes last: messages sent while the window was being made went to
    // DefWindowProcA, so none reached a root without its painter or its place in the tree.
    RootWindowMap().emplace(hwnd_, this);
    return hwnd_;
}

LRESULT EngineWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    uiRoot* root = uiRoot::FromWindow(hwnd);
    if (!root) return DefWindowProcA(hwnd, message, wParam, lParam);
    GUI* handler = root->roles_[kRoleMessageHandler];
    // WM_DESTROY is taken before the message handler is asked for anything, so the frame loop
    // stops whatever the handler does; the handler hears of it through OnWindowDestroy instead of
    // WndProc.
    if (message == WM_DESTROY) {
        root->running_ = false;
        if (handler) handler->OnWindowDestroy();
        return 0;
    }
    // A message handler replaces the root's own WndProc completely: its result goes back to
    // Windows, and the root sees the message only if the handler passes it on.
    if (handler) return handler->WndProc(message, wParam, lParam);
    return root->WndProc(message, wParam, lParam);
}

LRESULT uiRoot::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // The new client size is packed into lParam: 0x02580320 means width 800 (0x0320) and
            // height 600 (0x0258).
            return OnSizeMessage(wParam, LOWORD(static_cast<std::uintptr_t>(lParam)),
                                 HIWORD(static_cast<std::uintptr_t>(lParam)));
        case WM_ACTIVATE:
            return 0;
        case WM_SETFOCUS:
            if (painter_) painter_->InvalidateAll();
            return 0;
        case WM_KILLFOCUS:
            return OnKillFocus();
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint and EndPaint run even without a painter, because they validate the
            // window; otherwise Windows would keep sending WM_PAINT. No element is drawn here, as
            // the tree is walked only by DrawFrame and OnSize.
            HDC dc = BeginPaint(hwnd_, &ps);
            if (painter_) painter_->Present(dc, nullptr, nullptr);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_CLOSE:
            // The message does not go on to DefWindowProcA, which would destroy the window by
            // itself, so an owner that answers false keeps it open. Without an owner the window
            // closes at once.
            if (!owner_ || owner_->OnCloseQuery(this)) DestroyWindow(hwnd_);
            return 0;
        case WM_ERASEBKGND:
            // A result of 1 tells Windows that the background is done, so nothing is painted over
            // the last picture before the next one arrives.
            return 1;
        case WM_SETCURSOR:
            // DefWindowProcA would put the class cursor back at every mouse move and undo the
            // cursor that the elements have set.
            return 0;
        case WM_WINDOWPOSCHANGED:
            return OnWindowPosChanged(message, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            // Pressed elements are cancelled first, because DefWindowProcA may now run its own
            // move or size loop until the button is up, and they would miss their release.
            CancelButtonTargets();
            UpdateWindow(hwnd_);
            return DefWindowProcA(hwnd_, message, wParam, lParam);
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYUP:
            return OnKeyMessage(message, wParam, lParam);
        case WM_SYSKEYDOWN:
            // Alt+F4 does not close the window and Alt+Enter does nothing.
            if (wParam == VK_F4 || wParam == VK_RETURN) return 0;
            return OnKeyMessage(message, wParam, lParam);
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
        case WM_IME_CONTROL:
        case WM_IME_COMPOSITIONFULL:
        case WM_IME_SELECT:
        case WM_IME_REQUEST:
        case WM_IME_KEYDOWN:
        case WM_IME_KEYUP:
            // The elements see the message first, then the default handling still runs, which the
            // input method needs for its own windows and for producing characters.
            RouteImeMessage(message, wParam, lParam);
            return DefWindowProcA(hwnd_, message, wParam, lParam);
        case WM_IME_CHAR:
            // This one stops here: DefWindowProcA would turn it into WM_CHAR, and the text would
            // arrive a second time through OnKeyMessage.
            return RouteImeMessage(message, wParam, lParam);
        case WM_PARENTNOTIFY:
            return OnParentNotify(LOWORD(wParam), lParam);
        default:
            if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL)
                return RouteMouse(message, wParam, lParam);
            return DefWindowProcA(hwnd_, message, wParam, lParam);
    }
}

LRESULT uiRoot::OnSizeMessage(WPARAM sizeType, int width, int height) {
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) {
        if (painter_ && IsWindowVisible(hwnd_)) painter_->SetRedraw(true);
        GUI::SetSize(width, height);
    } else if (sizeType == SIZE_MINIMIZED) {
        // The size of a minimized window is not applied, so the tree keeps its layout until the
        // window is restored.
        if (painter_) painter_->SetRedraw(false);
    }
    return 0;
}

LRESULT uiRoot::OnWindowPosChanged(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (pos && (pos->flags & SWP_SHOWWINDOW)) {
        if (painter_) painter_->SetRedraw(true);
        return 0;
    }
    if (pos && (pos->flags & SWP_HIDEWINDOW)) {
        if (painter_) painter_->SetRedraw(false);
        return 0;
    }
    // The default handling of this message is what sends WM_SIZE, so ordinary size changes have to
    // reach it. The two cases above end without it.
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void uiRoot::OnSize(int width, int height) {
    GUI::OnSize(width, height);
    if (!painter_) return;
    // DrawFrame takes the same lock, so a loop on its own thread cannot draw while the painter
    // changes its size. FrameLoop also skips drawing while resizing_ is set.
    EnterCriticalSection(&lock_);
    resizing_ = true;
    if (painter_->Resize(width, height)) {
        painter_->BeginScene(0);
        // The tree is drawn at once because a loop on the window's own thread stands still while
        // Windows runs its sizing loop. drawnChanges_ stays as it was, so DrawDue still compares
        // with the last DrawFrame.
        Draw();
        painter_->EndScene(true);
    }
    LeaveCriticalSection(&lock_);
    resizing_ = false;
}

BOOL uiRoot::SetWindowRect(int x, int y, int width, int height, bool redraw, bool clientSize) {
    RECT rect{x, y, x + width, y + height};
    // With clientSize the rectangle means the client area, and the window's present styles decide
    // how much frame is added around it; otherwise it is the outer rectangle.
    if (clientSize)
        AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_EXSTYLE)));
    return SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, SWP_NOZORDER | (redraw ? 0u : UINT{SWP_NOREDRAW}));
}

bool uiRoot::Run(int mode, DWORD clearColour, DWORD fps, DWORD sleepMs) {
    if (!hwnd_ || !IsWindow(hwnd_) || running_) return false;
    running_ = true;
    GUI::SetSize(0, 0);
    UpdateWindow(hwnd_);
    clearColour_ = clearColour;
    sleepMs_ = sleepMs;
    fps_ = fps == 0 ? 30 : (fps > 1000 ? 1000 : fps);
    // Mode 1 runs the loop on a thread of its own and returns at once. Any other mode returns only
    // when the loop has ended. running_ is set beforehand, so a thread that cannot start has to
    // clear it again.
    if (mode == 1) {
        try {
            thread_ = std::thread([this] { FrameLoop(); });
        } catch (const std::system_error&) {
            running_ = false;
            return false;
        }
        return true;
    }
    FrameLoop();
    return true;
}

bool uiRoot::DrawDue() const {
    // The counts are compared for inequality, not order, so a count that wraps round still shows a
    // change.
    if (!walked_ || gfx::DrawChanges() != drawnChanges_) return true;
    // A clear colour makes every replay a full one: such a root draws every frame.
    if (clearColour_ != 0 || !painter_ || platform::NowMilliseconds() >= redrawAt_) return true;
    return HasDirt(*painter_);
}

void uiRoot::DrawFrame(bool leftOut) {
    EnterCriticalSection(&lock_);
    walked_ = true;
    // The count is taken before the walk, so a change that an element makes while it draws differs
    // from it and makes the next frame due. The time requests are reset before Draw for the same
    // reason: those made during the walk must last.
    drawnChanges_ = gfx::DrawChanges();
    if (!leftOut) redrawAt_ = INT64_MAX;  // a checking walk leaves the requests as they are
    painter_->BeginScene(0);
    if (clearColour_) painter_->Clear(clearColour_);
    Draw();
    if (leftOut && (gfx::DrawChanges() != drawnChanges_ || HasDirt(*painter_))) {
        std::fprintf(stderr, "A draw walk that its frame left out changed the drawing.\n");
        std::abort();
    }
    painter_->EndScene(true);
    LeaveCriticalSection(&lock_);
}

int uiRoot::FrameLoop() {
    const double interval = 1000.0 / static_cast<double>(fps_ ? fps_ : 30);
    LARGE_INTEGER frequency, last, now;
    QueryPerformanceFrequency(&frequency);
    // With a counter of 10,000,000 ticks a second this is 10,000; at 30 frames a second the
    // interval of 33.33 ms then becomes 333,333 ticks.
    const std::int64_t ticksPerMs = frequency.QuadPart / 1000;
    QueryPerformanceCounter(&last);
    if (!painter_) {
        running_ = false;  // nothing ran; the root is not left marked as running
        return 0;
    }
    // Destroy waits for this event before it frees what the loop uses. It exists only once a loop
    // has really started, which is how Destroy knows whether to wait.
    frameEndEvent_ = std::make_unique<platform::ManualResetEvent>();
    frameEndEvent_->Reset();
    const HWND parent = ::GetParent(hwnd_);
    // Frames are due at whole intervals from the start, so the rate holds however late the
    // wait ends; after a stall the schedule starts again from the late frame.
    const auto intervalTicks =
        static_cast<std::int64_t>(interval * static_cast<double>(ticksPerMs));
    std::int64_t due = last.QuadPart + intervalTicks;
    while (running_) {
        // The messages of a child window are left to whoever pumps for its parent; such a loop
        // only sleeps between its frames.
        if (!parent) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    running_ = false;
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        QueryPerformanceCounter(&now);
        if (now.QuadPart < due) {
            if (!running_) break;
            // Until the frame is due or a message arrives, whichever comes first.
            const std::int64_t left = due - now.QuadPart;
            // Rounded up to whole milliseconds: 25,000 ticks left at 10,000 per millisecond wait 3
            // ms, and a single tick waits 1. Rounding down would give waits of 0 and a busy loop
            // just before each frame.
            const auto waitMs = static_cast<DWORD>((left + ticksPerMs - 1) / ticksPerMs);
            if (parent)
                Sleep(waitMs);
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
            continue;
        }
        const double elapsed =
            static_cast<double>(now.QuadPart - last.QuadPart) / static_cast<double>(ticksPerMs);
        last = now;
        due += intervalTicks;
        // With an interval of 20 ms, a frame due at 100 that runs at 103 leaves the next one due
        // at 120. If it runs at 130 instead, 120 has passed, and the next is due at 150 rather
        // than several at once.
        if (due <= now.QuadPart) due = now.QuadPart + intervalTicks;
        float dt = static_cast<float>(elapsed * 0.001);
        // A stall, a drag of the window or a breakpoint counts as one normal frame.
        if (dt > 0.2f) dt = static_cast<float>(interval * 0.001);
        // The order matters: elements learn that the mouse has left, then advance, and only then
        // is the drawing judged, so the picture shows the state of this very frame.
        CheckMouseLeave();
        UpdateTree(dt);
        if (resizing_ || !painter_) continue;
        if (DrawDue()) {
            DrawFrame(false);
            continue;
        }
        ++leftOutWalks_;
        if (kCheckLeftOutWalks) DrawFrame(true);
    }
    frameEndEvent_->Set();
    return 0;
}

int uiRoot::Destroy() {
    // The root is still listed here, so WM_DESTROY reaches EngineWndProc and clears running_,
    // which lets the loop end and the wait below return.
    if (running_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (frameEndEvent_) {
        frameEndEvent_->Wait();
        frameEndEvent_.reset();
    }
    if (thread_.joinable()) thread_.join();
    RootWindowMap().erase(hwnd_);
    // A loop ended by the quit message leaves the window; it goes now, without telling
    // the elements that are about to be deleted.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    if (painter_) painters_.destroy(&painter_);
    painter_ = nullptr;
    // The root must have been made with new, and no caller may touch it after this. The members
    // are already cleared, so the destructor finds no window or painter left to free.
    delete this;
    return 1;
}

int uiRoot::DestroyAllWindows() {
    // The roots are copied out first because each Destroy erases its own entry, which would break
    // a walk over the map itself.
    std::vector<uiRoot*> roots;
    for (auto& [hwnd, root] : RootWindowMap()) roots.push_back(root);
    for (uiRoot* root : roots) root->Destroy();
    RootWindowMap().clear();
    return 1;
}

bool uiRoot::CloseFramework(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return false;
    uiRoot* root = FromWindow(hwnd);
    if (!root) return false;
    root->Destroy();
    return true;
}

}  // namespace ui
