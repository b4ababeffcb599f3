// Posted and sent messages, the pump's order, the quit message and window timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "tests/platform/win/Recorder.h"

using wintest::Log;
using wintest::Messages;

namespace {

// Fixture that gives a test one unshown popup of the recording class on the headless backend. Its
// queue and the log are emptied before the body starts, so tests can check exact log sizes and
// orders.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::HeadlessBackend::Install();
        hwnd = wintest::MakeWindow(WS_POPUP);
        ASSERT_NE(hwnd, nullptr);
        // Creating the window can itself put messages in the queue and the log, so both are
        // drained here, the pump first because it logs too.
        wintest::Pump();
        Log().clear();
    }
    void TearDown() override {
        // Several tests destroy the window themselves, hence the check.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        // Also removes a quit message a test left pending, which would otherwise end a pump in the
        // next test early.
        wintest::Pump();
        Log().clear();
        // The results live in a static map, so one set here would still answer the same message in
        // later tests.
        wintest::ClearResults();
    }
    HWND hwnd = nullptr;
};

// Three posts to two windows are taken out of order by filters: the other window's first, then
// WM_APP by range, and the oldest last. The wParams 1, 2 and 3 tell them apart.
TEST_F(MessageTest, PostedMessagesArriveInOrderAndHonourFilters) {
    HWND other = wintest::MakeWindow(WS_POPUP);
    wintest::Pump();
    Log().clear();
    ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageA(other, WM_USER + 2, 2, 0));
    ASSERT_TRUE(PostMessageA(hwnd, WM_APP, 3, 0));

    MSG msg;
    // Peeking without removing leaves the message in place.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    // A window filter and a range filter pick later messages first.
    ASSERT_TRUE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // With the other two gone, an unfiltered peek finds the first post, which the earlier
    // PM_NOREMOVE peek left queued.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(other);
}

TEST_F(MessageTest, DispatchCallsTheWindowProcedure) {
    PostMessageA(hwnd, WM_USER + 7, 42, -5);
    wintest::Pump();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].hwnd, hwnd);
    EXPECT_EQ(Log()[0].wParam, 42u);
    // A negative lParam checks that the sign survives the trip through the queue.
    EXPECT_EQ(Log()[0].lParam, -5);
}

TEST_F(MessageTest, MessagesForDeadWindowsFail) {
    PostMessageA(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    // Drops whatever the destruction logged, so that the empty log below speaks for the calls that
    // follow.
    Log().clear();
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
    // Zero is also what the default procedure could answer; the empty log further down is what
    // shows that the procedure did not run.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
    // The message posted before the destruction went with the window.
    EXPECT_EQ(wintest::Pump(), 0);
    EXPECT_TRUE(Log().empty());
    // Handles are not reused.
    HWND next = wintest::MakeWindow();
    EXPECT_NE(next, hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    DestroyWindow(next);
}

TEST_F(MessageTest, SendOnTheOwnThreadCallsAtOnce) {
    // A distinctive result, so that 77 can have come from nowhere but the recording procedure.
    wintest::SetResult(WM_USER + 3, 77);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 3, 0, 0), 77);
    // No pump ran since the set-up, so the entry shows that the send called the procedure
    // directly.
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER + 3});
}

TEST_F(MessageTest, CrossThreadSendWaitsForThePumpAndRunsOnTheWindowThread) {
    wintest::SetResult(WM_NET_PACKET, 5);
    std::atomic<bool> returned{false};
    auto sender = std::async(std::launch::async, [&] {
        const LRESULT r = SendMessageA(hwnd, WM_NET_PACKET, 0x00100003, 1234);
        returned = true;
        return r;
    });
    // Nothing runs until this thread pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The pause gives the sender time to reach its send; it must still be blocked, with nothing
    // run on its own thread.
    EXPECT_FALSE(returned);
    EXPECT_TRUE(Log().empty());
    while (Log().empty()) wintest::Pump();
    // The procedure has run by now, and get() waits for the sender to pick up its result, 5.
    EXPECT_EQ(sender.get(), 5);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].wParam, 0x00100003u);
    EXPECT_EQ(Log()[0].lParam, 1234);
}

TEST_F(MessageTest, SentMessagesRunBeforePostedOnes) {
    std::promise<void> queued;
    auto sender = std::async(std::launch::async, [&] {
        PostMessageA(hwnd, WM_NET_CONNECT, 1, 0);  // posted first ...
        std::thread([&] { queued.set_value(); }).detach();
        return SendMessageA(hwnd, WM_NET_PACKET, 0, 0);  // ... but the send wins
    });
    // The promise says that the post is made, not that the send is queued; the sleep that follows
    // leaves time for that. Both must be waiting before the first pump, or the order checked below
    // would mean nothing.
    queued.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (Log().size() < 2) wintest::Pump();
    sender.get();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NET_PACKET, WM_NET_CONNECT}));
}

// Both ways of ending a wait are tried with three senders blocked on one window, so a release that
// woke just one of them would hang the test at get().
TEST_F(MessageTest, WaitingSendersAreReleasedWithZero) {
    struct Case {
        const char* name;
        void (*release)(HWND);
    };
    const Case cases[] = {
        {"window destroyed", [](HWND h) { DestroyWindow(h); }},
        {"queue shut down", [](HWND) { platform::ShutdownThreadQueue(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND target = wintest::MakeWindow();
        wintest::Pump();
        // If the procedure ran after all, the senders would get 9; zero therefore means they were
        // released unanswered.
        wintest::SetResult(WM_USER, 9);
        std::atomic<int> waiting{0};
        std::vector<std::future<LRESULT>> senders;
        for (int i = 0; i < 3; ++i)
            senders.push_back(std::async(std::launch::async, [&] {
                // Counted just before the send, so the sleep after the loop covers the gap until
                // the senders are really waiting.
                ++waiting;
                return SendMessageA(target, WM_USER, 0, 0);
            }));
        while (waiting < 3) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.release(target);
        for (auto& f : senders) EXPECT_EQ(f.get(), 0);
        // Shutting down the queue leaves the window itself standing, while the other case has
        // already destroyed it.
        if (IsWindow(target)) DestroyWindow(target);
    }
    // After a shutdown the thread's windows refuse posts; new windows get a fresh queue.
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
    HWND fresh = wintest::MakeWindow();
    EXPECT_TRUE(PostMessageA(fresh, WM_USER, 0, 0));
    DestroyWindow(fresh);
}

TEST_F(MessageTest, SendFromAThreadThatEndsLeavesNoWaiter) {
    // A window made on a thread that ends: its queue goes with the thread.
    std::promise<HWND> made;
    std::promise<void> finish;
    // The owner never pumps, so a send to its window can do nothing but wait until the thread
    // ends.
    std::thread owner([&] {
        made.set_value(CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                       nullptr, nullptr));
        // Holds the thread, and with it the window's queue, until the sender has had time to
        // block.
        finish.get_future().wait();
    });
    HWND target = made.get_future().get();
    auto sender =
        std::async(std::launch::async, [&] { return SendMessageA(target, WM_USER, 0, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finish.set_value();
    // Joined before the result is read: the end of the thread is what must release the sender.
    owner.join();
    EXPECT_EQ(sender.get(), 0);
    // Later posts and sends to its window fail at once.
    EXPECT_FALSE(PostMessageA(target, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(target, WM_USER, 0, 0), 0);
}

// A window on a thread of its own whose procedure, while it handles a call from the test's
// thread, calls back into the test's window (the test's thread is waiting for it then).
class CallBackWindow {
public:
    enum : UINT { kCall = WM_USER + 20, kBack = WM_USER + 21, kQuit = WM_USER + 22 };
    CallBackWindow(HWND back, bool sendBack) {
        // Proc gets no object pointer, so the target and the mode are static and shared by all
        // instances; two must not be alive at once. They are set before the thread starts, which
        // lets it read them without a lock.
        s_back = back;
        s_sendBack = sendBack;
        std::promise<HWND> made;
        // Capturing the local promise by reference works because the constructor does not return
        // until the thread has fulfilled it.
        thread_ = std::thread([&] {
            WNDCLASSEXA wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "CallBack";
            RegisterClassExA(&wc);
            HWND own = CreateWindowExA(0, "CallBack", "", WS_POPUP, 0, 0, 1, 1, HWND_MESSAGE,
                                       nullptr, nullptr, nullptr);
            made.set_value(own);
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
            // Destroyed here because a window has to be destroyed by the thread that made it.
            DestroyWindow(own);
        });
        hwnd = made.get_future().get();
    }
    ~CallBackWindow() {
        // PostQuitMessage acts on the calling thread's queue, so the destructor posts kQuit and
        // lets Proc call it on the window's own thread. That ends the loop, and the join can
        // return.
        PostMessageA(hwnd, kQuit, 0, 0);
        thread_.join();
    }
    HWND hwnd = nullptr;

private:
    static LRESULT Proc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
        // Not a return: kQuit differs from kCall, so the next line hands it on to the default
        // procedure.
        if (message == kQuit) PostQuitMessage(0);
        if (message != kCall) return DefWindowProcA(h, message, wParam, lParam);
        // The added 1 shows that the answer passed through here: a result of 40 for kBack makes
        // 41.
        if (s_sendBack) return SendMessageA(s_back, kBack, wParam, 0) + 1;
        LRESULT got = 0;
        // The function fills a local by reference, which holds because the call comes back after
        // it has run or been given up. A wParam of 7 gives 7 * 2 + 1 = 15; a refused call gives
        // -1.
        if (!platform::RunOnWindowThread(s_back, [&] { got = static_cast<LRESULT>(wParam) * 2; }))
            return -1;
        return got + 1;
    }
    static inline HWND s_back = nullptr;
    static inline bool s_sendBack = false;
    std::thread thread_;
};

// Each thread waits for the other here, which would deadlock if a waiting sender did not serve
// calls made to its own windows. Both ways of calling back are tried.
TEST_F(MessageTest, ASendWaitingOnAThreadThatSendsBackRunsTheCallBack) {
    for (const bool sendBack : {true, false}) {
        SCOPED_TRACE(sendBack ? "SendMessageA back" : "RunOnWindowThread back");
        Log().clear();
        wintest::SetResult(CallBackWindow::kBack, 40);
        CallBackWindow other(hwnd, sendBack);
        // Posted before the send, run only by the pump afterwards: a waiting sender runs
        // sent calls alone.
        ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 23, 0, 0));
        const LRESULT viaSend = SendMessageA(other.hwnd, CallBackWindow::kCall, 7, 0);
        // RunOnWindowThread calls the function without going through the window procedure, so that
        // round logs nothing. In neither round may the posted message show up yet.
        EXPECT_EQ(Messages(),
                  sendBack ? std::vector<UINT>{CallBackWindow::kBack} : std::vector<UINT>{});
        EXPECT_EQ(viaSend, sendBack ? 41 : 15);
        // The same through RunOnWindowThread from this side.
        LRESULT viaRun = 0;
        // The function runs on the other thread, where its send is an own-thread call straight
        // into Proc; Proc then calls back to this thread, which waits inside RunOnWindowThread.
        // With 3 as wParam the second round gives 3 * 2 + 1 = 7.
        EXPECT_TRUE(platform::RunOnWindowThread(
            other.hwnd, [&] { viaRun = SendMessageA(other.hwnd, CallBackWindow::kCall, 3, 0); }));
        EXPECT_EQ(viaRun, sendBack ? 41 : 7);
        wintest::Pump();
        // The log is cleared per round, so exactly one entry means the post was held back, then
        // delivered once.
        EXPECT_EQ(Messages({WM_USER + 23}).size(), 1u);
    }
}

TEST_F(MessageTest, APostedQueueHoldsTenThousandMessages) {
    // The wParams number the posts from 0 to 9999, so the checks below can tell which one was
    // taken and which came last.
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessageA(hwnd, WM_USER, i, 0)) << i;
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 10000, 0));
    // A post to the thread instead of a window meets the same full queue.
    EXPECT_FALSE(PostMessageA(nullptr, WM_USER, 10000, 0));
    // Sends are no posts; taking one message makes room for one more.
    wintest::SetResult(WM_USER + 1, 6);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 6);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER, 10001, 0));
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 10002, 0));
    // 9999 of the first posts are left, and number 10001 took the freed place: 10000 in all. The
    // refused 10000 and 10002 leave no trace.
    EXPECT_EQ(wintest::Pump(), 10000);
    EXPECT_EQ(Log().back().wParam, 10001u);
}

// The quit is requested before the post yet delivered after it: it waits until no posted message
// is left, then makes GetMessageA return FALSE once.
TEST_F(MessageTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // Taking the quit message used it up, so a later loop on this thread would not end at once.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitIsNotTakenByAWindowFilter) {
    PostQuitMessage(0);
    MSG msg;
    // The quit belongs to the thread and not to a window. The filtered peek must also leave it
    // pending, since the next peek still has to find it.
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(MessageTest, GetMessageWakesForAPostFromAnotherThread) {
    // The delay lets GetMessageA go to sleep first, so that the post has to wake it.
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageA(hwnd, WM_NET_CLOSE, 1, 0);
    });
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_NET_CLOSE);
    poster.join();
}

TEST_F(MessageTest, TimedWaitEndsForWhatComesFirst) {
    // Something already waiting ends the wait at once; a manual clock shows no time passed.
    platform::ManualClock clock;
    // Declared after the clock it points to, so it is destroyed first and the time source never
    // outlives its clock.
    platform::ScopedTimeSource useClock(&clock);
    PostMessageA(hwnd, WM_USER, 0, 0);
    const std::int64_t start = platform::NowMilliseconds();
    // With no handles, WAIT_OBJECT_0 plus a count of 0 stands for "a message is waiting".
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(platform::NowMilliseconds(), start);
    wintest::Pump();
    // Nothing waiting: the whole time passes.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT), WAIT_TIMEOUT);
    // Nobody advances the clock by hand: the wait itself moves the manual time on by its 40 ms.
    EXPECT_EQ(platform::NowMilliseconds(), start + 40);
    // A timer due before the time is up ends the wait when it is due.
    SetTimer(hwnd, 5, 25, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
    // The timer was set at start + 40 with an interval of 25, so it is due at 65, well before the
    // 500 ms are up.
    EXPECT_EQ(platform::NowMilliseconds(), start + 65);
    // Still set and due, it would end the next wait in place of the quit message.
    KillTimer(hwnd, 5);
    // A sent message and the quit message count too; handles are not waited on here.
    PostQuitMessage(0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    wintest::Pump();
    HANDLE none = nullptr;
    // A count other than zero is refused outright, even with a timeout of 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &none, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

// Runs on the real clock, since it is the wake from another thread that counts. Half the timeout
// is a generous bound that still tells a wake from a wait that ran out.
TEST_F(MessageTest, TimedWaitWakesForAMessageFromAnotherThread) {
    // The wait would last a minute; a post or a send from another thread ends it.
    for (const bool send : {false, true}) {
        std::thread other = wintest::SendOrPostSoon(hwnd, send, send ? WM_USER + 3 : WM_USER + 4);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_ALLINPUT), WAIT_OBJECT_0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << send;
        // Must come before the join: in the second round the other thread is blocked in its send
        // until this thread handles it.
        wintest::Pump();
        other.join();
    }
    EXPECT_EQ(Messages({WM_USER + 3}).size(), 1u);
    EXPECT_EQ(Messages({WM_USER + 4}).size(), 1u);
}

TEST_F(MessageTest, RunOnWindowThreadRunsAtOnceOrInThePumpAndIsReleasedByDestruction) {
    int ran = 0;
    EXPECT_TRUE(platform::RunOnWindowThread(hwnd, [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    // From another thread: run during this thread's pump, in the order sent.
    std::vector<int> order;
    // The functions run on this thread, so `order` is used here alone and the loop below can read
    // it without a lock.
    std::thread other([&] {
        platform::RunOnWindowThread(hwnd, [&] { order.push_back(1); });
        SendMessageA(hwnd, WM_USER + 5, 0, 0);
        platform::RunOnWindowThread(hwnd, [&] { order.push_back(3); });
    });
    // A deadline, so that a call that never arrives does not keep the loop running for ever.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (order.size() < 2 && std::chrono::steady_clock::now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        wintest::Pump();
    }
    other.join();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(Messages({WM_USER + 5}).size(), 1u);
    // A window destroyed first releases the waiting caller with false, nothing run.
    std::promise<bool> result;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result.set_value(platform::RunOnWindowThread(hwnd, [&] { ++ran; }));
    });
    // The caller starts at about 20 ms and the window goes at about 60 ms, which leaves it some 40
    // ms to be blocked in its call.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    DestroyWindow(hwnd);
    late.join();
    EXPECT_FALSE(result.get_future().get());
    // Still 1 from the first call of this test: the released function was dropped and not run
    // late.
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(platform::RunOnWindowThread(hwnd, [&] { ++ran; }));
}

TEST_F(MessageTest, TranslateMessagePutsTheCharacterRightAfterItsKey) {
    const struct {
        WPARAM key;
        WPARAM ch;  // 0: no character
    } cases[] = {{0x0D, 13}, {0x08, 8}, {0x09, 9}, {0x1B, 27}, {0x41, 0}, {0x25, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Log().clear();
        // Key down and key up are both queued before the pump translates the first, so a character
        // simply appended would arrive after the key up. For 0x0D the order must be WM_KEYDOWN,
        // WM_CHAR with 13, WM_KEYUP; for 0x41 no WM_CHAR appears.
        PostMessageA(hwnd, WM_KEYDOWN, c.key, 1);
        PostMessageA(hwnd, WM_KEYUP, c.key, 0xC0000001);
        wintest::Pump();
        std::vector<UINT> expected{WM_KEYDOWN, WM_KEYUP};
        if (c.ch) expected.insert(expected.begin() + 1, WM_CHAR);
        EXPECT_EQ(Messages(), expected);
        if (c.ch) {
            EXPECT_EQ(Log()[1].wParam, c.ch);
        }
    }
}

// The same fixture on a manual clock, where time passes by AdvanceMilliseconds or by a wait. The
// clock is a member and so already in place when SetUp makes the window.
class TimerTest : public MessageTest {
protected:
    platform::ManualClock clock;
    // Must stay below `clock`: members are built in this order and destroyed in reverse.
    platform::ScopedTimeSource useClock{&clock};

    // Pumps once at the current manual time and returns the ids of the WM_TIMER messages the
    // window received. It clears the log first. Timers with a procedure of their own do not appear
    // in the result; for them the call serves as a plain pump.
    std::vector<WPARAM> TimersNow() {
        std::vector<WPARAM> ids;
        Log().clear();
        wintest::Pump();
        for (const auto& r : Log())
            if (r.message == WM_TIMER) ids.push_back(r.wParam);
        return ids;
    }
};

TEST_F(TimerTest, FiresAfterItsIntervalOncePerCheck) {
    ASSERT_EQ(SetTimer(hwnd, 10, 1000, nullptr), 10u);
    clock.AdvanceMilliseconds(999);
    EXPECT_TRUE(TimersNow().empty());
    clock.AdvanceMilliseconds(1);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{10});
    // A long stall still gives a single WM_TIMER, then the timer runs on from then.
    clock.AdvanceMilliseconds(3500);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{10});
    // The late firing came at 4500 ms, so the next is due at 5500: nothing at 5499, one at 5500.
    // Counting from the missed multiples would have fired at 5000.
    clock.AdvanceMilliseconds(999);
    EXPECT_TRUE(TimersNow().empty());
    clock.AdvanceMilliseconds(1);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{10});
}

TEST_F(TimerTest, RestartKillAndDestruction) {
    SetTimer(hwnd, 1, 100, nullptr);
    SetTimer(hwnd, 2, 300, nullptr);
    clock.AdvanceMilliseconds(50);
    SetTimer(hwnd, 1, 100, nullptr);  // restarted: due at 150
    // Now at 110 ms: the first setting would have been due at 100, so silence shows that the
    // restart replaced it.
    clock.AdvanceMilliseconds(60);
    EXPECT_TRUE(TimersNow().empty());
    clock.AdvanceMilliseconds(40);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{1});
    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 99));
    // Now at 350 ms, past the 300 of timer 2; timer 1, killed, would have been due again at 250.
    clock.AdvanceMilliseconds(200);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{2});
    DestroyWindow(hwnd);
    // Timer 2 was never killed by hand, so its silence shows that it went with the window.
    clock.AdvanceMilliseconds(1000);
    EXPECT_TRUE(TimersNow().empty());
    EXPECT_EQ(SetTimer(hwnd, 3, 100, nullptr), 0u);
}

TEST_F(TimerTest, TimersComeAfterPostedMessagesAndTimerProcsAreCalled) {
    static int procCalls = 0;
    // The procedure captures nothing and so can reach only statics; they outlast the test and are
    // reset for a repeated run.
    procCalls = 0;
    SetTimer(hwnd, 5, 10,
             [](HWND, UINT, UINT_PTR id, DWORD) { procCalls += static_cast<int>(id); });
    clock.AdvanceMilliseconds(10);
    PostMessageA(hwnd, WM_USER, 0, 0);
    Log().clear();
    wintest::Pump();
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER});  // the timer went to its procedure
    // The procedure adds its timer's id, so 5 stands for one call with the right id.
    EXPECT_EQ(procCalls, 5);
}

// Nothing here advances the clock, so GetMessageA has to carry the manual time to the 250 ms
// itself; otherwise it would never return.
TEST_F(TimerTest, GetMessageSleepsUntilTheNextTimer) {
    SetTimer(hwnd, 4, 250, nullptr);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(TimerTest, ZeroIntervalAndThreadTimers) {
    // 0 ms runs at the system's minimum of 10 ms.
    ASSERT_EQ(SetTimer(hwnd, 7, 0, nullptr), 7u);
    clock.AdvanceMilliseconds(9);
    EXPECT_TRUE(TimersNow().empty());
    clock.AdvanceMilliseconds(1);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{7});
    KillTimer(hwnd, 7);
    // A thread timer set again by its id is restarted, not doubled; an unknown id or 0
    // makes a new one.
    static std::vector<UINT_PTR> fired;
    fired.clear();
    const TIMERPROC proc = [](HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); };
    // Without a window the id passed in is no name for the timer: the system picks one and returns
    // it, which is the id to restart or kill it by.
    const UINT_PTR a = SetTimer(nullptr, 0, 100, proc);
    ASSERT_NE(a, 0u);
    clock.AdvanceMilliseconds(50);
    EXPECT_EQ(SetTimer(nullptr, a, 100, proc), a);  // due at 150
    // Set at 50 ms, so due at 350, beyond the checks at 149 and 150 below; it cannot be mistaken
    // for the first timer.
    const UINT_PTR b = SetTimer(nullptr, 12345, 300, proc);
    EXPECT_NE(b, 12345u);
    EXPECT_NE(b, a);
    clock.AdvanceMilliseconds(99);
    TimersNow();
    EXPECT_TRUE(fired.empty());
    clock.AdvanceMilliseconds(1);
    TimersNow();
    EXPECT_EQ(fired, std::vector<UINT_PTR>{a});
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_FALSE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
    // Long past both due times: the count stays at 1 only if both kills took effect.
    clock.AdvanceMilliseconds(1000);
    TimersNow();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, KilledFromItsOwnTimerMessageItFiresNoMore) {
    static int calls = 0;
    calls = 0;
    SetTimer(hwnd, 3, 20, [](HWND h, UINT, UINT_PTR id, DWORD) {
        ++calls;
        KillTimer(h, id);
    });
    // The first round fires and kills the timer; the rounds at 40 and 60 ms must add nothing.
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMilliseconds(20);
        TimersNow();
    }
    EXPECT_EQ(calls, 1);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(TimerTest, PaintAndTimersWaitForPostedMessagesUnlessFiltered) {
    // Shown and pumped first, so that the window can be painted and the paint due from showing it
    // is out of the way.
    ShowWindow(hwnd, SW_SHOW);
    wintest::Pump();
    SetTimer(hwnd, 9, 10, nullptr);
    clock.AdvanceMilliseconds(10);
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessageA(hwnd, WM_USER, 0, 0);
    MSG msg;
    // Left in place, a due timer stays due; a filter on WM_TIMER passes the others by.
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 9u);
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    // A filter without WM_TIMER and WM_PAINT sees neither.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    Log().clear();
    wintest::Pump();
    // The calls above made them due in the order timer, paint, post; the pump delivers them in
    // reverse, as posted messages go first and timers last.
    EXPECT_EQ(Messages({WM_USER, WM_PAINT, WM_TIMER}),
              (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
}

TEST_F(TimerTest, ManyDueTimersFireOnceEachPerPump) {
    // Intervals run from 10 to 16 ms. Without the restart at 10 below, just the ids divisible by 7
    // would be due after 10 ms.
    for (UINT_PTR id = 1; id <= 500; ++id) ASSERT_EQ(SetTimer(hwnd, id, 10 + id % 7, nullptr), id);
    // The same ids set again restart their timers: still 500.
    for (UINT_PTR id = 1; id <= 500; ++id) SetTimer(hwnd, id, 10, nullptr);
    clock.AdvanceMilliseconds(10);
    std::vector<WPARAM> ids = TimersNow();
    // Sorted because the test leaves the order among timers due together open; it checks that each
    // id comes exactly once.
    std::sort(ids.begin(), ids.end());
    std::vector<WPARAM> expected(500);
    std::iota(expected.begin(), expected.end(), WPARAM{1});
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(TimersNow().empty());
}

TEST(ClockTest, ManualClockDrivesTickAndCounter) {
    platform::ManualClock clock;
    platform::ScopedTimeSource use(&clock);
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    const DWORD t0 = GetTickCount();
    // Returns without real waiting, but moves the tick count and the performance counter on by the
    // same 2000 ms.
    Sleep(2000);
    QueryPerformanceCounter(&b);
    // Frequency / 1000 is the number of counts in a millisecond, so the quotient is in
    // milliseconds whatever the frequency.
    EXPECT_EQ((b.QuadPart - a.QuadPart) / (f.QuadPart / 1000), 2000);
    EXPECT_EQ(GetTickCount() - t0, 2000u);
}

}  // namespace
