// uiRoot: the root element of an engine window. It owns the window and its painter, is the
// root of the element tree drawn into the window, receives every window message through
// the engine's window procedure, runs the frame loop (pump, advance, draw at a fixed rate)
// and routes mouse, keyboard and input-method messages to the elements, keeping the roles
// that elements hold (focus, message handler, modal, pop-up, drop-down, hover listener,
// mouse observer, keyboard element).
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>

#include "engine/ui/GUI.h"
#include "platform/win/Message.h"
#include "platform/win/Sync.h"
#include "platform/win/WinTypes.h"

namespace gfx {
class Painter;
}  // namespace gfx

namespace ui {

class uiRoot;

// The window's position and class icons and cursor, offered to the application before the
// window is made; fields left 0 take the defaults.
struct WindowInfo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
};

// What a root asks of the application that owns it (the engine's BaseApp): the window's
// position, icons and cursor before the window is made, and whether it may close.
class uiRootOwner {
public:
    virtual void OnCreateWindow(const char* caption, WindowInfo& info) = 0;
    // True destroys the window.
    virtual bool OnCloseQuery(uiRoot* root) = 0;

protected:
    ~uiRootOwner() = default;
};

// Style flags of uiRoot::Create.
enum FrameworkStyle : DWORD {
    kFrameworkPopup = 0x001,
    kFrameworkChild = 0x002,
    kFrameworkBorder = 0x004,
    kFrameworkMinimize = 0x008,
    kFrameworkCaption = 0x010,
    kFrameworkSysMenu = 0x020,
    kFrameworkMinimizeBox = 0x040,
    kFrameworkMaximizeBox = 0x080,
    kFrameworkDoubleClicks = 0x100,
};

// The last mouse message routed.
struct RoutedMouse {
    UINT message = 0;
    WPARAM wParam = 0;
    POINT point;
};

class uiRoot : public GUI {
public:
    static const RuntimeClass classuiRoot;

    // How a root makes and ends its painter; tests give painters of their own.
    using PainterMaker = gfx::Painter* (*)(HWND hwnd, int width, int height);
    using PainterDeleter = void (*)(gfx::Painter** painter);
    struct PainterFactory {
        PainterMaker make;
        PainterDeleter destroy;
    };

    // painters: none for the window's own painter.
    explicit uiRoot(uiRootOwner* owner, const PainterFactory* painters = nullptr);
    ~uiRoot() override;

    const RuntimeClass* GetRuntimeClass() const override;
    void OnSize(int width, int height) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Window and frame loop.
    HWND Create(const char* title, int width, int height, DWORD flags, HWND parent);
    bool Run(int mode, DWORD clearColour, DWORD fps, DWORD sleepMs);
    int FrameLoop();
    bool IsRunning() const { return running_; }
    int Destroy();
    BOOL SetWindowRect(int x, int y, int width, int height, bool redraw, bool clientSize);

    // Roles (each setter returns the previous holder).
    GUI* SetFocusControl(GUI* element);
    GUI* SetMessageHandler(GUI* element);
    GUI* SetModalControl(GUI* element);
    GUI* SetPopupControl(GUI* element);
    GUI* SetDropDownControl(GUI* element);
    GUI* SetHoverListener(GUI* element);
    GUI* SetMouseObserver(GUI* element);
    GUI* SetKeyboardControl(GUI* element);
    GUI* SetTrackedHover(GUI* element);
    GUI* SetCursorOwner(GUI* element);
    GUI* SetLButtonTarget(GUI* element);
    GUI* SetRButtonTarget(GUI* element);
    GUI* SetMButtonTarget(GUI* element);
    // The setter that belongs to a role.
    GUI* SetRoleHolder(RootRole role, GUI* element);
    GUI* GetRoleHolder(RootRole role) const;

    // Input routing.
    void CheckMouseLeave();
    LRESULT RouteMouse(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The input-method messages (named apart from the elements' GUI::OnImeMessage).
    LRESULT RouteImeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnParentNotify(UINT event, LPARAM lParam);
    LRESULT OnKillFocus();
    void OnControlRemoved(GUI* element);

    bool IsMouseOutside() const { return mouseOutside_; }
    bool IsSoundMuted() const { return soundMuted_; }
    bool EnableSound(bool on);

    // State for elements and tests.
    HWND GetWindow() const { return hwnd_; }
    gfx::Painter* GetRootPainter() const { return painter_; }
    GUI* CursorOwner() const { return cursorOwner_; }
    GUI* LButtonTarget() const { return lButtonTarget_; }
    GUI* RButtonTarget() const { return rButtonTarget_; }
    GUI* MButtonTarget() const { return mButtonTarget_; }
    GUI* TrackedHover() const { return trackedHover_; }
    const RoutedMouse& LastMouse() const { return lastMouse_; }
    HCURSOR SavedCursor() const { return savedCursor_; }
    bool IsResizing() const { return resizing_; }
    DWORD GetFps() const { return fps_; }

    // A frame's draw walk is left out when no element changed since the last walk began
    // (gfx::DrawChanges) and the painter has nothing dirty. Drawing that follows the clock,
    // such as a caret's blinking, asks for the walk it needs by time (milliseconds of the
    // platform's clock; 0 for the next frame); each walk takes the requests anew.
    void RedrawAt(std::int64_t ms) { redrawAt_ = std::min(redrawAt_, ms); }
    // Whether the next frame walks the tree.
    bool DrawDue() const;
    // Frames that left their walk out (debug builds make those walks all the same, to check
    // that they change nothing).
    std::uint64_t LeftOutWalks() const { return leftOutWalks_; }
    CRITICAL_SECTION& Lock() { return lock_; }

    // The root of a window (RootWindowMap), or none.
    static uiRoot* FromWindow(HWND hwnd);
    // uiRoot::Destroy for every root, then the map is empty.
    static int DestroyAllWindows();
    // False for a handle that is no window or none of a root; otherwise Destroy of its root.
    static bool CloseFramework(HWND hwnd);

private:
    friend class GUI;
    friend LRESULT EngineWndProc(HWND, UINT, WPARAM, LPARAM);

    LRESULT OnSizeMessage(WPARAM sizeType, int width, int height);
    LRESULT OnWindowPosChanged(UINT message, WPARAM wParam, LPARAM lParam);
    GUI* SetRoleWithNotices(RootRole role, GUI* element);
    // Clears a button target, cancelling the element that held it.
    void CancelButtonTarget(GUI*& target, bool dragStep);
    // All three targets go, as on focus loss: the focus moves to the root with the left one.
    void CancelButtonTargets();
    // The left-button target takes part in the update pass (its drag step).
    void MoveLButtonTarget(GUI* element);
    // The left release or right/middle release handling of RouteMouse.
    bool ReleaseButton(GUI*& target, GUI* otherA, GUI* otherB, bool dragStep);
    void DispatchTo(GUI* element);
    // leftOut: a walk the frame would leave out, made to check that it changes nothing.
    void DrawFrame(bool leftOut);

    uiRootOwner* owner_ = nullptr;
    PainterFactory painters_;
    gfx::Painter* painter_ = nullptr;
    HWND hwnd_ = nullptr;
    GUI* trackedHover_ = nullptr;
    GUI* roles_[kRootRoleCount] = {};
    GUI* cursorOwner_ = nullptr;
    GUI* lButtonTarget_ = nullptr;
    GUI* rButtonTarget_ = nullptr;
    GUI* mButtonTarget_ = nullptr;
    bool mouseOutside_ = false;
    bool soundMuted_ = false;
    HCURSOR savedCursor_ = nullptr;
    RoutedMouse lastMouse_;
    DWORD clearColour_ = 0;
    DWORD fps_ = 0;
    DWORD sleepMs_ = 0;
    std::unique_ptr<platform::ManualResetEvent> frameEndEvent_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    bool resizing_ = false;
    std::uint32_t drawnChanges_ = 0;  // the change count when the last walk began
    bool walked_ = false;             // whether a walk has been made
    std::int64_t redrawAt_ = INT64_MAX;
    std::uint64_t leftOutWalks_ = 0;
    CRITICAL_SECTION lock_;
};

// The window procedure of the engine's window class.
LRESULT EngineWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ui
