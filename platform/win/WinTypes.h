// The Windows scalar types, geometry records and message numbers that the client code is
// written against. Values are the Win32 ones, so the code keeps its numeric semantics.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using COLORREF = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using LPCSTR = const char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A separate incomplete type for each of these handles lets the compiler refuse an HWND where an
// HDC is expected. The handles declared as void* have no such check between them.
struct WindowObject;  // opaque, owned by the window layer
using HWND = WindowObject*;
using HINSTANCE = void*;
using HMODULE = void*;
using HANDLE = void*;
using HMENU = void*;
struct DeviceContext;  // opaque, a window's paint target
using HDC = DeviceContext*;
struct CursorObject;  // opaque, owned by the window layer
using HCURSOR = CursorObject*;
struct IconObject;  // opaque
using HICON = IconObject*;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// The right and bottom edges lie outside the rectangle, so the width is right - left: {10, 20,
// 110, 70} is 100 wide and 50 high.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// The result is unsigned: a coordinate of -5 packed into the low half reads back as 65531 here, so
// positions go through GET_X_LPARAM instead.
constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
// Bits from 32 up are masked away where the argument is 64 bits wide.
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// The cast to a signed 16-bit value restores negative positions, such as those left of a window's
// client area: 0xFFFB becomes -5.
constexpr std::int16_t GET_X_LPARAM(LPARAM v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}
// For the value 0x0014FFFB this gives 20, while GET_X_LPARAM gives -5.
constexpr std::int16_t GET_Y_LPARAM(LPARAM v) {
    return static_cast<std::int16_t>((v >> 16) & 0xFFFF);
}
// Each half is cut to 16 bits before packing; otherwise the sign bits of a negative low half would
// overwrite the high one. Packing -5 and 20 gives 0x0014FFFB.
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
    return static_cast<WPARAM>((static_cast<DWORD>(hi & 0xFFFF) << 16) |
                               static_cast<DWORD>(lo & 0xFFFF));
}
// The packing is done in an unsigned 32-bit type, so a negative high half does not extend its sign
// into the upper half of a 64-bit LPARAM: 0 and -1 give 0xFFFF0000.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>((static_cast<DWORD>(hi & 0xFFFF) << 16) |
                               static_cast<DWORD>(lo & 0xFFFF));
}

// Window messages (Win32 values).
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_GETMINMAXINFO = 0x0024,
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_NCCREATE = 0x0081,
    WM_NCDESTROY = 0x0082,
    WM_NCHITTEST = 0x0084,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_NCLBUTTONUP = 0x00A2,
    WM_NCLBUTTONDBLCLK = 0x00A3,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
    WM_IME_KEYLAST = 0x010F,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    // The FIRST and LAST names mark ranges for filters. These two share their values with
    // WM_MOUSEMOVE and WM_MOUSEWHEEL, so one switch cannot have a case for both names of a pair.
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSELAST = 0x020A,
    WM_KEYFIRST = 0x0100,
    WM_KEYLAST = 0x0109,
    WM_PARENTNOTIFY = 0x0210,
    WM_SIZING = 0x0214,
    WM_CAPTURECHANGED = 0x0215,
    WM_MOVING = 0x0216,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_IME_SETCONTEXT = 0x0281,
    WM_IME_NOTIFY = 0x0282,
    WM_IME_CONTROL = 0x0283,
    WM_IME_COMPOSITIONFULL = 0x0284,
    WM_IME_SELECT = 0x0285,
    WM_IME_CHAR = 0x0286,
    WM_IME_REQUEST = 0x0288,
    WM_IME_KEYDOWN = 0x0290,
    WM_IME_KEYUP = 0x0291,
    WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

// The connection's messages to the main thread.
enum : UINT {
    // These values lie above WM_USER, in the range left to programs, so they do not collide with
    // the system messages listed above: 1224 is 0x04C8.
    WM_NET_CONNECT = 1224,  // wParam 1 connected, 0 failed
    // A length of 12 with id 5 gives 786437, from which HIWORD takes the 12 and LOWORD the 5. Both
    // have to fit in 16 bits.
    WM_NET_PACKET = 1225,   // wParam = length * 65536 + message id, lParam = deciphered payload
    WM_NET_CLOSE = 1226,
};
