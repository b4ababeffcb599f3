// Windows with window procedures, in the Win32 shape the client code is written against.
// A top-level window is backed by a native window of the active backend (SDL2, or the
// scripted headless backend of the tests); a WS_CHILD window is a region of its parent
// (the HTML views); a window whose parent is HWND_MESSAGE only receives messages.
// Messages that Windows sends synchronously (size, position, show state, activation) are
// sent here in the same order, from the calls that cause them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/Message.h"
#include "platform/win/WinTypes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window styles.
enum : DWORD {
    WS_OVERLAPPED = 0x00000000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000,
    WS_BORDER = 0x00800000,
    WS_CAPTION = 0x00C00000,
    WS_MAXIMIZE = 0x01000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_DISABLED = 0x08000000,
    WS_VISIBLE = 0x10000000,
    WS_MINIMIZE = 0x20000000,
    WS_CHILD = 0x40000000,
    WS_POPUP = 0x80000000,
};
enum : DWORD { WS_EX_TOPMOST = 0x00000008 };
enum : UINT { CS_DBLCLKS = 0x0008 };

// ShowWindow commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_MAXIMIZE = 3,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};

// SetWindowPos flags.
enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_FRAMECHANGED = 0x0020,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
    SWP_NOCLIENTSIZE = 0x0800,
    SWP_NOCLIENTMOVE = 0x1000,
};
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(-3);

// WM_SIZE types, WM_ACTIVATE states, hit-test codes.
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : WPARAM { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : WPARAM { HTCLIENT = 1, HTCAPTION = 2 };

// Mouse key flags in the wParam of mouse messages.
enum : WPARAM {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};
constexpr int WHEEL_DELTA = 120;

enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };
enum : UINT { SPI_GETWORKAREA = 0x0030 };
enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20, GWLP_USERDATA = -21 };

// Resource ids of the stock cursor and icon.
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);
inline const char* const IDC_HAND = reinterpret_cast<const char*>(32649);
inline const char* const IDI_APPLICATION = reinterpret_cast<const char*>(32512);

struct WNDCLASSEXA {
    UINT cbSize = sizeof(WNDCLASSEXA);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    void* hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

struct CREATESTRUCTA {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

// Window classes. Registering a name twice fails (the first registration holds).
UINT RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// The "static" class exists already (a window procedure that does nothing of its own).
// Sends WM_NCCREATE, WM_CREATE (-1 from it fails the creation), WM_SIZE and WM_MOVE, then
// shows the window when WS_VISIBLE is given. The title is CP936.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Children first, then WM_DESTROY and WM_NCDESTROY; pending sends to the window return 0,
// its posted messages and timers are dropped. FALSE on another thread's window.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
HWND GetParent(HWND hwnd);

// WM_CLOSE destroys the window; WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE;
// WM_NCLBUTTONDOWN with HTCAPTION moves the window with the mouse until the left button
// is released; WM_ERASEBKGND answers 1; everything else 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL ShowWindow(HWND hwnd, int command);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
// invert TRUE flashes the top-level window once; TRUE when it was the active window.
BOOL FlashWindow(HWND hwnd, BOOL invert);
// The windows have no frame of their own: the window rectangle is the client area.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);

// Painting: a window becomes invalid when shown, resized, exposed or invalidated; the pump
// then delivers WM_PAINT (after posted messages, before timers) until BeginPaint validates it.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, void* out, UINT winIni);

// Mouse and keyboard state.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// The top-level window or child region under a screen point, if it is one of ours and the
// pointer is over it.
HWND WindowFromPoint(POINT point);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// High bit set while the key is down (VK_ codes of Keys.h).
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

HINSTANCE GetModuleHandleA(LPCSTR name);

namespace platform {

// What a top-level window of the SDL backend shows: its presented pixels as 0xFFRRGGBB
// rows, read back from the window's surface. Empty (0 x 0) for other windows, child regions
// and under the headless backend.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
WindowImage ReadWindowImage(HWND hwnd);

}  // namespace platform
