// The window layer's own records: the window object behind an HWND and the per-thread
// message queue. Only the layer's sources and its backends include this header.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Message.h"
#include "platform/win/Window.h"

// Stock cursors and icons, by their resource ids.
struct CursorObject {
    int id = 0;
};
struct IconObject {
    int id = 0;
};

// A window's device context: the target the painter presents to.
struct DeviceContext {
    HWND hwnd = nullptr;
};

namespace platform {

// A message sent from another thread, waiting to be run by the window's thread.
struct SentCall {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<void()> run;  // set: run this instead of the window procedure
    LRESULT result = 0;
    bool done = false;
    std::condition_variable finished;
};

struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    std::int64_t intervalMs = 0;
    std::int64_t dueMs = 0;
    TIMERPROC proc = nullptr;
};

class WindowBackend;

class ThreadQueue {
public:
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentCall>> sent;
    std::vector<TimerEntry> timers;
    bool quitPending = false;
    int quitCode = 0;
    bool shut = false;
    std::thread::id thread;
    int runningSends = 0;  // nesting depth of sent messages being run
    // The backend the thread is blocked in while it waits for native input, else null.
    WindowBackend* nativeWaiter = nullptr;
    // Steady-clock nanoseconds when a call sent from another thread last finished, and
    // whether one is queued (read without the lock by a waiting thread).
    std::atomic<std::int64_t> lastSentDone{0};
    std::atomic<bool> sentWaiting{false};

    // Wakes the queue's thread wherever it waits for new messages. Lock held.
    void Wake();
    // Completes every waiting call (for hwnd, or all with nullptr) with 0. Lock held.
    void ReleaseSends(HWND hwnd);
    // Drops what is queued for a destroyed window. Lock held.
    void ForgetWindow(HWND hwnd);
};

// The calling thread's queue (made on first use, again after a shutdown).
std::shared_ptr<ThreadQueue> CurrentQueue();

enum class ShowState { Hidden, Normal, Minimized, Maximized };

struct Window {
    HWND handle = nullptr;
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    std::string title;  // CP936
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // the parent of a child, the owner of a popup
    bool messageOnly = false;
    std::vector<HWND> children;  // bottom to top
    RECT rect;                   // screen for top-level windows, parent client for children
    RECT restoreRect;            // the normal rectangle while minimised or maximised
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool invalid = false;
    bool destroying = false;
    LONG_PTR userData = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::thread::id thread;
    void* native = nullptr;  // the backend's window
    bool pointerInside = false;
    DeviceContext dc;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// Registry lookups. The pointer stays valid on the window's own thread until the window
// is destroyed there; other threads use only LockedQueueOf.
Window* FindWindowObject(HWND hwnd);
// For posting and sending: the window's queue and thread under the registry lock.
bool QueueOf(HWND hwnd, std::shared_ptr<ThreadQueue>& queue, std::thread::id& thread,
             std::unique_lock<std::mutex>& registryLock);
// Marks the window for painting. Each mark counts: while PaintMarks() stays the same, a
// search for a window to paint that found none would find none again.
void MarkForPaint(Window& w);
std::uint64_t PaintMarks();
// Top-level windows of the calling thread, bottom to top.
std::vector<HWND> ThreadWindows();
void ThreadWindows(std::vector<HWND>& out);  // the same into `out`, reusing its room
// Calls the window procedure (0 for a handle that is no window).
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the native input of the active backend (on the backend's thread only).
void PumpNativeInput();
// The top-level window that a child region belongs to.
Window* TopLevelOf(Window* window);
// Top-level windows of all threads, bottom to top, into `out` (its room is reused).
void TopLevelWindows(std::vector<HWND>& out);
// Moves, sizes, shows or hides with the messages the system sends for it. stateChanged
// forces WM_SIZE (minimising keeps the rectangle); native = false when the native window
// changed by itself and only the messages remain to be sent.
void ApplyWindowPos(Window& window, HWND insertAfter, RECT target, UINT flags, bool stateChanged,
                    bool native);

}  // namespace platform
