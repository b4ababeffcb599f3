#include "platform/win/Message.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/win/Backend.h"
#include "platform/win/Clock.h"
#include "platform/win/Keys.h"
#include "platform/win/WindowObject.h"

namespace platform {
namespace {

// Shuts the queue down when its thread ends, so no sender waits on a thread that is gone.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue) return;
        std::lock_guard lock(queue->mutex);
        queue->shut = true;
        queue->ReleaseSends(nullptr);
    }
};

thread_local QueueHolder t_queue;
std::atomic<UINT_PTR> g_nextThreadTimer{0x7FFF0000};

// The most posted messages a queue holds, as on the system: a thread that stops pumping
// makes later posts fail instead of letting its queue grow without limit.
constexpr std::size_t kPostedLimit = 10000;

// Threads waiting for a call they sent to another thread wait here, woken when a call
// completes or when a call is sent to a thread meanwhile: a waiting thread runs the calls
// sent to its own windows, so two threads that send to each other do not wait for ever.
// A call's result and done flag are written under both its queue's lock and this one, and
// read under either. No other lock is taken while this one is held.
std::mutex g_sendWaitMutex;
std::condition_variable g_sendWaitChanged;

void NotifySendWaiters() {
    { std::lock_guard lock(g_sendWaitMutex); }
    g_sendWaitChanged.notify_all();
}

void Complete(SentCall& call, LRESULT result) {
    std::lock_guard lock(g_sendWaitMutex);
    call.result = result;
    call.done = true;
}

bool RangeAccepts(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

bool Accepts(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax) {
    return (!filter || msg.hwnd == filter) && RangeAccepts(msg.message, filterMin, filterMax);
}

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs every call that other threads have sent to this thread's windows.
void RunSentCalls(ThreadQueue& queue) {
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.sent.empty()) return;
            call = queue.sent.front();
            queue.sent.pop_front();
            queue.sentWaiting = !queue.sent.empty();
            ++queue.runningSends;
        }
        LRESULT result = 1;
        if (call->run)
            call->run();
        else
            result = CallWindowProcedure(call->hwnd, call->message, call->wParam, call->lParam);
        bool finished = false;
        {
            std::lock_guard lock(queue.mutex);
            --queue.runningSends;
            queue.lastSentDone = SteadyNanoseconds();
            if (!call->done) {
                Complete(*call, result);
                finished = true;
            }
        }
        // Told once the lock is free, so the sender does not wake only to wait for it; the
        // call stays alive through `call`.
        if (finished) NotifySendWaiters();
    }
}

// Waits until `call`, queued for another thread, is done, running meanwhile the calls that
// other threads send to this thread's windows (the thread it waits on may be one of them).
LRESULT WaitForSentCall(const std::shared_ptr<SentCall>& call) {
    // A thread without a queue has no windows, so nothing can be sent to it.
    const std::shared_ptr<ThreadQueue> own = t_queue.queue;
    for (;;) {
        {
            std::unique_lock lock(g_sendWaitMutex);
            g_sendWaitChanged.wait(lock,
                                   [&] { return call->done || (own && own->sentWaiting.load()); });
            if (call->done) return call->result;
        }
        RunSentCalls(*own);
    }
}

bool TakePosted(ThreadQueue& queue, MSG* msg, HWND filter, UINT filterMin, UINT filterMax,
                bool remove) {
    std::lock_guard lock(queue.mutex);
    auto it = std::find_if(queue.posted.begin(), queue.posted.end(),
                           [&](const MSG& m) { return Accepts(m, filter, filterMin, filterMax); });
    if (it != queue.posted.end()) {
        *msg = *it;
        if (remove) queue.posted.erase(it);
        return true;
    }
    if (queue.quitPending && !filter && RangeAccepts(WM_QUIT, filterMin, filterMax)) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(queue.quitCode);
        msg->time = GetTickCount();
        if (remove) queue.quitPending = false;
        return true;
    }
    return false;
}

bool TakePaint(MSG* msg, HWND filter, UINT filterMin, UINT filterMax) {
    if (!RangeAccepts(WM_PAINT, filterMin, filterMax)) return false;
    // Every pump and wait looks: a search that found nothing is not made again until some
    // window has been marked for painting since.
    thread_local std::uint64_t cleanAt = ~std::uint64_t{0};
    const std::uint64_t marks = PaintMarks();
    if (marks == cleanAt) return false;
    // Children are painted after their top-level window, like the system's paint order.
    // The list is kept per thread, so no allocation each time.
    thread_local std::vector<HWND> pending;
    ThreadWindows(pending);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Window* w = FindWindowObject(pending[i]);
        if (!w) continue;
        for (HWND child : w->children) pending.push_back(child);
        if (!w->invalid || !w->visible || (filter && w->handle != filter)) continue;
        *msg = MSG{};
        msg->hwnd = w->handle;
        msg->message = WM_PAINT;
        msg->time = GetTickCount();
        return true;
    }
    if (!filter) cleanAt = marks;
    return false;
}

bool TakeTimer(ThreadQueue& queue, MSG* msg, HWND filter, UINT filterMin, UINT filterMax,
               bool remove) {
    if (!RangeAccepts(WM_TIMER, filterMin, filterMax)) return false;
    const std::int64_t now = NowMilliseconds();
    std::lock_guard lock(queue.mutex);
    for (TimerEntry& timer : queue.timers) {
        if (timer.dueMs > now || (filter && timer.hwnd != filter)) continue;
        *msg = MSG{};
        msg->hwnd = timer.hwnd;
        msg->message = WM_TIMER;
        msg->wParam = timer.id;
        msg->lParam = reinterpret_cast<LPARAM>(timer.proc);
        msg->time = static_cast<DWORD>(now);
        if (remove) timer.dueMs = now + timer.intervalMs;
        return true;
    }
    return false;
}

// Milliseconds until the next timer is due (-1: no timer).
std::int64_t NextTimerIn(ThreadQueue& queue) {
    const std::int64_t now = NowMilliseconds();
    std::lock_guard lock(queue.mutex);
    std::int64_t best = -1;
    for (const TimerEntry& timer : queue.timers) {
        const std::int64_t left = std::max<std::int64_t>(0, timer.dueMs - now);
        if (best < 0 || left < best) best = left;
    }
    return best;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Something the pump would take right now. Lock held.
bool QueuedInput(const ThreadQueue& queue, std::int64_t now) {
    if (!queue.posted.empty() || !queue.sent.empty() || queue.quitPending) return true;
    return std::any_of(queue.timers.begin(), queue.timers.end(),
                       [now](const TimerEntry& t) { return t.dueMs <= now; });
}

bool HasInput(ThreadQueue& queue) {
    {
        std::lock_guard lock(queue.mutex);
        if (QueuedInput(queue, NowMilliseconds())) return true;
    }
    MSG paint;
    return TakePaint(&paint, nullptr, 0, 0);
}

// Blocks for up to waitMs (-1: no limit) until the queue is woken or, on the backend's
// thread, native input arrives. Returns early when something is queued already; true when
// the native side may have input (the caller's pump takes it).
bool BlockForInput(ThreadQueue& queue, std::int64_t waitMs) {
    // Right after a call sent from another thread, the next one usually follows within
    // microseconds (a server's answer to our answer): look for it a little while before
    // sleeping, which saves the wake-up on both sides. An idle thread never spins.
    constexpr std::int64_t kSpinAfterSendNs = 2'000'000;
    constexpr std::int64_t kSpinNs = 100'000;
    const std::int64_t spinFrom = SteadyNanoseconds();
    if (spinFrom - queue.lastSentDone.load() < kSpinAfterSendNs) {
        const std::int64_t spin =
            waitMs < 0 ? kSpinNs : std::min<std::int64_t>(kSpinNs, waitMs * 1'000'000);
        const std::int64_t until = spinFrom + spin;
        while (!queue.sentWaiting.load(std::memory_order_acquire) && SteadyNanoseconds() < until)
            CpuRelax();
        if (queue.sentWaiting.load()) return false;
    }
    const int limit = static_cast<int>(std::min<std::int64_t>(waitMs, 0x7FFFFFFF));
    WindowBackend* backend = OnBackendThread() ? ActiveBackend() : nullptr;
    if (backend) {
        {
            std::lock_guard lock(queue.mutex);
            if (QueuedInput(queue, NowMilliseconds())) return false;
            queue.nativeWaiter = backend;
        }
        const auto result = backend->WaitNative(limit);
        std::lock_guard lock(queue.mutex);
        queue.nativeWaiter = nullptr;
        if (result != WindowBackend::WaitResult::Unsupported)
            return result == WindowBackend::WaitResult::Woken;
    }
    std::unique_lock lock(queue.mutex);
    if (QueuedInput(queue, NowMilliseconds())) return false;
    if (waitMs < 0)
        queue.wake.wait(lock);
    else
        queue.wake.wait_for(lock, std::chrono::milliseconds(waitMs));
    return false;
}

}  // namespace

void ThreadQueue::Wake() {
    wake.notify_all();
    if (nativeWaiter) {
        nativeWaiter->WakeNative();
        nativeWaiter = nullptr;
    }
}

void ThreadQueue::ReleaseSends(HWND hwnd) {
    bool released = false;
    for (auto it = sent.begin(); it != sent.end();) {
        if (hwnd && (*it)->hwnd != hwnd) {
            ++it;
            continue;
        }
        Complete(**it, 0);
        released = true;
        it = sent.erase(it);
    }
    sentWaiting = !sent.empty();
    if (released) NotifySendWaiters();
}

void ThreadQueue::ForgetWindow(HWND hwnd) {
    ReleaseSends(hwnd);
    std::erase_if(posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(timers, [hwnd](const TimerEntry& t) { return t.hwnd == hwnd; });
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!t_queue.queue || t_queue.queue->shut) {
        t_queue.queue = std::make_shared<ThreadQueue>();
        t_queue.queue->thread = std::this_thread::get_id();
    }
    return t_queue.queue;
}

void ShutdownThreadQueue() {
    if (!t_queue.queue) return;
    std::lock_guard lock(t_queue.queue->mutex);
    t_queue.queue->shut = true;
    t_queue.queue->ReleaseSends(nullptr);
    t_queue.queue->posted.clear();
    t_queue.queue->timers.clear();
    t_queue.queue->quitPending = false;
}

void WakeThreadQueue(HWND hwnd) {
    std::shared_ptr<ThreadQueue> queue;
    std::thread::id thread;
    std::unique_lock<std::mutex> registry;
    if (!QueueOf(hwnd, queue, thread, registry)) return;
    registry.unlock();
    std::lock_guard lock(queue->mutex);
    queue->Wake();
}

bool RunOnWindowThread(HWND hwnd, std::function<void()> call) {
    std::shared_ptr<ThreadQueue> queue;
    std::thread::id thread;
    std::unique_lock<std::mutex> registry;
    if (!call || !QueueOf(hwnd, queue, thread, registry)) return false;
    if (thread == std::this_thread::get_id()) {
        registry.unlock();
        call();
        return true;
    }
    auto sent = std::make_shared<SentCall>();
    {
        std::lock_guard lock(queue->mutex);
        if (queue->shut) return false;
        sent->hwnd = hwnd;
        sent->run = std::move(call);
        queue->sent.push_back(sent);
        queue->sentWaiting = true;
        queue->Wake();
        registry.unlock();
    }
    NotifySendWaiters();
    return WaitForSentCall(sent) != 0;
}

}  // namespace platform

using platform::ThreadQueue;

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> queue;
    std::unique_lock<std::mutex> registry;
    if (hwnd) {
        std::thread::id thread;
        if (!platform::QueueOf(hwnd, queue, thread, registry)) return FALSE;
    } else {
        queue = platform::CurrentQueue();
    }
    std::lock_guard lock(queue->mutex);
    if (queue->shut || queue->posted.size() >= platform::kPostedLimit) return FALSE;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    queue->posted.push_back(msg);
    queue->Wake();
    return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> queue;
    std::thread::id thread;
    std::unique_lock<std::mutex> registry;
    if (!platform::QueueOf(hwnd, queue, thread, registry)) return 0;
    if (thread == std::this_thread::get_id()) {
        registry.unlock();
        return platform::CallWindowProcedure(hwnd, message, wParam, lParam);
    }
    // The call is queued while the registry is still locked, so a destruction of the
    // window either happens before (the handle is gone) or finds the call and releases it.
    auto call = std::make_shared<platform::SentCall>();
    {
        std::lock_guard lock(queue->mutex);
        if (queue->shut) return 0;
        call->hwnd = hwnd;
        call->message = message;
        call->wParam = wParam;
        call->lParam = lParam;
        queue->sent.push_back(call);
        queue->sentWaiting = true;
        queue->Wake();
        registry.unlock();
    }
    platform::NotifySendWaiters();
    return platform::WaitForSentCall(call);
}

BOOL InSendMessage() {
    auto queue = platform::CurrentQueue();
    std::lock_guard lock(queue->mutex);
    return queue->runningSends > 0;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    auto queue = platform::CurrentQueue();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    platform::RunSentCalls(*queue);
    platform::PumpNativeInput();
    platform::RunSentCalls(*queue);
    if (platform::TakePosted(*queue, msg, hwnd, filterMin, filterMax, remove)) return TRUE;
    if (platform::TakePaint(msg, hwnd, filterMin, filterMax)) return TRUE;
    return platform::TakeTimer(*queue, msg, hwnd, filterMin, filterMax, remove) ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
    (void)handles;
    (void)waitAll;
    (void)wakeMask;
    if (count != 0) return WAIT_FAILED;
    auto queue = platform::CurrentQueue();
    const bool forever = milliseconds == INFINITE;
    const std::int64_t deadline = platform::NowMilliseconds() + milliseconds;
    for (bool first = true;; first = false) {
        std::int64_t waitMs = forever ? -1 : deadline - platform::NowMilliseconds();
        // What waits already counts first; once the time is up, it is up.
        if ((first || forever || waitMs > 0) && platform::HasInput(*queue)) return WAIT_OBJECT_0;
        if (!forever && waitMs <= 0) return WAIT_TIMEOUT;
        const std::int64_t timerIn = platform::NextTimerIn(*queue);
        if (timerIn >= 0) waitMs = waitMs < 0 ? timerIn : std::min(waitMs, timerIn);
        if (platform::TimeSourceIsManual() && waitMs >= 0) {
            // A manual clock only moves when slept on: sleep to the deadline or the timer.
            Sleep(static_cast<DWORD>(std::max<std::int64_t>(1, waitMs)));
            continue;
        }
        if (platform::BlockForInput(*queue, waitMs)) return WAIT_OBJECT_0;
    }
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    WPARAM ch = 0;
    switch (msg->wParam) {
        case VK_BACK:
            ch = 8;
            break;
        case VK_TAB:
            ch = 9;
            break;
        case VK_RETURN:
            ch = 13;
            break;
        case VK_ESCAPE:
            ch = 27;
            break;
        default:
            return FALSE;
    }
    // The character comes right after its key, ahead of anything queued later.
    std::shared_ptr<ThreadQueue> queue;
    std::thread::id thread;
    std::unique_lock<std::mutex> registry;
    if (!platform::QueueOf(msg->hwnd, queue, thread, registry)) return FALSE;
    std::lock_guard lock(queue->mutex);
    MSG charMsg = *msg;
    charMsg.message = WM_CHAR;
    charMsg.wParam = ch;
    queue->posted.push_front(charMsg);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return platform::CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    auto queue = platform::CurrentQueue();
    std::lock_guard lock(queue->mutex);
    queue->quitPending = true;
    queue->quitCode = exitCode;
    queue->Wake();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> queue;
    if (hwnd) {
        std::thread::id thread;
        std::unique_lock<std::mutex> registry;
        if (!platform::QueueOf(hwnd, queue, thread, registry)) return 0;
        if (thread != std::this_thread::get_id()) return 0;
    } else {
        queue = platform::CurrentQueue();
    }
    // The system's minimum timer interval.
    const std::int64_t interval = std::max<UINT>(elapseMs, 10);
    std::lock_guard lock(queue->mutex);
    // A thread timer is restarted by its own id; any other id makes a new one.
    if (!hwnd && std::none_of(queue->timers.begin(), queue->timers.end(),
                              [&](const platform::TimerEntry& t) { return !t.hwnd && t.id == id; }))
        id = ++platform::g_nextThreadTimer;
    auto it =
        std::find_if(queue->timers.begin(), queue->timers.end(),
                     [&](const platform::TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == queue->timers.end()) {
        queue->timers.emplace_back();
        it = std::prev(queue->timers.end());
    }
    it->hwnd = hwnd;
    it->id = id;
    it->intervalMs = interval;
    it->dueMs = platform::NowMilliseconds() + interval;
    it->proc = proc;
    queue->Wake();
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> queue;
    if (hwnd) {
        std::thread::id thread;
        std::unique_lock<std::mutex> registry;
        if (!platform::QueueOf(hwnd, queue, thread, registry)) return FALSE;
    } else {
        queue = platform::CurrentQueue();
    }
    std::lock_guard lock(queue->mutex);
    const auto removed = std::erase_if(
        queue->timers, [&](const platform::TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    // A WM_TIMER already taken from the queue is not withdrawn, as on the system.
    return removed ? TRUE : FALSE;
}
