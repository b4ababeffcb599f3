// Window messages: posting (any thread), sending (blocks a sender on another thread until
// the window's thread has handled the message), the PeekMessage/GetMessage pump, the quit
// message and window timers. Each thread that creates windows owns one queue; its windows'
// posted messages, sent messages and timers are delivered while that thread pumps.
#pragma once

#include <functional>

#include "platform/win/WinTypes.h"

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001 };
enum : DWORD { QS_ALLINPUT = 0x04FF };
enum : DWORD { WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFF };
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// Queues the message for the window's thread. FALSE for a handle that is not a window,
// whose thread has shut its queue down or whose queue holds 10000 posted messages already.
// A null handle posts to the calling thread.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// On the window's own thread: calls the window procedure directly. From another thread:
// queues the call and waits until the window's thread has run it during its pump; the
// wait ends with 0 when the window is destroyed or its thread's queue shut down first.
// 0 for a handle that is not a window. A thread waiting here runs the messages that other
// threads send to its own windows meanwhile (but no posted ones), so two threads may send
// to each other's windows.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// True while the calling thread runs a message sent from another thread.
BOOL InSendMessage();

// Runs the calling thread's pending sent messages, then looks for, in this order, a posted
// message (input included), the quit message, a paint request and a due timer.
// hwnd filters by window (null: all of the thread's messages); min/max filter by number
// (both 0: all).
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until the calling thread has something to pump (a posted message or input, a
// message sent from another thread, the quit message, a paint request, a due timer) or the
// time is up: WAIT_OBJECT_0 or WAIT_TIMEOUT. Returns at once when something is waiting
// already. This layer waits on the thread's messages alone: count must be 0 and handles is
// ignored (WAIT_FAILED otherwise).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask);
// Waits for a message; 0 when it is WM_QUIT, -1 for a null msg.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Keys that make characters without text input (Backspace, Tab, Enter, Escape) post a
// WM_CHAR after their WM_KEYDOWN. TRUE when a character was posted.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure (or, for WM_TIMER with a timer function, the function).
LRESULT DispatchMessageA(const MSG* msg);

void PostQuitMessage(int exitCode);

// Window timers are checked while the window's thread pumps; one WM_TIMER at most is
// pending per timer. Setting an existing (window, id) restarts it. With a null window an
// id of one of the thread's timers restarts that timer; any other id makes a new one,
// whose id is returned.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace platform {

// Shuts the calling thread's queue: every sender waiting on it is released with 0, later
// posts and sends to its windows fail at once. A later pump starts a fresh queue.
void ShutdownThreadQueue();

// Wakes a thread blocked in GetMessageA (used by backends when native input arrives).
void WakeThreadQueue(HWND hwnd);

// Runs `call` on the window's thread the way SendMessageA runs a window procedure: at once
// on that thread, otherwise during its pump while the caller waits. False, with nothing run,
// when the handle is no window or the window or its thread's queue goes first.
bool RunOnWindowThread(HWND hwnd, std::function<void()> call);

}  // namespace platform
