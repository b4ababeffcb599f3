// Posted and sent messages, the pump's order, the quit message and window timers.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "tests/platform/win/Recorder.h"

using wintest::Log;
using wintest::Messages;

namespace {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::HeadlessBackend::Install();
        hwnd = wintest::MakeWindow(WS_POPUP);
        ASSERT_NE(hwnd, nullptr);
        wintest::Pump();
        Log().clear();
    }
    void TearDown() override {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        wintest::Pump();
        Log().clear();
        wintest::ClearResults();
    }
    HWND hwnd = nullptr;
};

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
    EXPECT_EQ(Log()[0].lParam, -5);
}

TEST_F(MessageTest, MessagesForDeadWindowsFail) {
    PostMessageA(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    Log().clear();
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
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
    wintest::SetResult(WM_USER + 3, 77);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 3, 0, 0), 77);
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
    EXPECT_FALSE(returned);
    EXPECT_TRUE(Log().empty());
    while (Log().empty()) wintest::Pump();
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
    queued.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (Log().size() < 2) wintest::Pump();
    sender.get();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NET_PACKET, WM_NET_CONNECT}));
}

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
        wintest::SetResult(WM_USER, 9);
        std::atomic<int> waiting{0};
        std::vector<std::future<LRESULT>> senders;
        for (int i = 0; i < 3; ++i)
            senders.push_back(std::async(std::launch::async, [&] {
                ++waiting;
                return SendMessageA(target, WM_USER, 0, 0);
            }));
        while (waiting < 3) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.release(target);
        for (auto& f : senders) EXPECT_EQ(f.get(), 0);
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
    std::thread owner([&] {
        made.set_value(CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                       nullptr, nullptr));
        finish.get_future().wait();
    });
    HWND target = made.get_future().get();
    auto sender =
        std::async(std::launch::async, [&] { return SendMessageA(target, WM_USER, 0, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finish.set_value();
    owner.join();
    EXPECT_EQ(sender.get(), 0);
}

TEST_F(MessageTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitIsNotTakenByAWindowFilter) {
    PostQuitMessage(0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(MessageTest, GetMessageWakesForAPostFromAnotherThread) {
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
    platform::ScopedTimeSource useClock(&clock);
    PostMessageA(hwnd, WM_USER, 0, 0);
    const std::int64_t start = platform::NowMilliseconds();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(platform::NowMilliseconds(), start);
    wintest::Pump();
    // Nothing waiting: the whole time passes.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_EQ(platform::NowMilliseconds(), start + 40);
    // A timer due before the time is up ends the wait when it is due.
    SetTimer(hwnd, 5, 25, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(platform::NowMilliseconds(), start + 65);
    KillTimer(hwnd, 5);
    // A sent message and the quit message count too; handles are not waited on here.
    PostQuitMessage(0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    wintest::Pump();
    HANDLE none = nullptr;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &none, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(MessageTest, TimedWaitWakesForAMessageFromAnotherThread) {
    // The wait would last a minute; a post or a send from another thread ends it.
    for (const bool send : {false, true}) {
        std::thread other = wintest::SendOrPostSoon(hwnd, send, send ? WM_USER + 3 : WM_USER + 4);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_ALLINPUT), WAIT_OBJECT_0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << send;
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
    std::thread other([&] {
        platform::RunOnWindowThread(hwnd, [&] { order.push_back(1); });
        SendMessageA(hwnd, WM_USER + 5, 0, 0);
        platform::RunOnWindowThread(hwnd, [&] { order.push_back(3); });
    });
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
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    DestroyWindow(hwnd);
    late.join();
    EXPECT_FALSE(result.get_future().get());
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

class TimerTest : public MessageTest {
protected:
    platform::ManualClock clock;
    platform::ScopedTimeSource useClock{&clock};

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
    clock.AdvanceMilliseconds(60);
    EXPECT_TRUE(TimersNow().empty());
    clock.AdvanceMilliseconds(40);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{1});
    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 99));
    clock.AdvanceMilliseconds(200);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{2});
    DestroyWindow(hwnd);
    clock.AdvanceMilliseconds(1000);
    EXPECT_TRUE(TimersNow().empty());
    EXPECT_EQ(SetTimer(hwnd, 3, 100, nullptr), 0u);
}

TEST_F(TimerTest, TimersComeAfterPostedMessagesAndTimerProcsAreCalled) {
    static int procCalls = 0;
    procCalls = 0;
    SetTimer(hwnd, 5, 10,
             [](HWND, UINT, UINT_PTR id, DWORD) { procCalls += static_cast<int>(id); });
    clock.AdvanceMilliseconds(10);
    PostMessageA(hwnd, WM_USER, 0, 0);
    Log().clear();
    wintest::Pump();
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER});  // the timer went to its procedure
    EXPECT_EQ(procCalls, 5);
}

TEST_F(TimerTest, GetMessageSleepsUntilTheNextTimer) {
    SetTimer(hwnd, 4, 250, nullptr);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 4u);
}

TEST(ClockTest, ManualClockDrivesTickAndCounter) {
    platform::ManualClock clock;
    platform::ScopedTimeSource use(&clock);
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    const DWORD t0 = GetTickCount();
    Sleep(2000);
    QueryPerformanceCounter(&b);
    EXPECT_EQ((b.QuadPart - a.QuadPart) / (f.QuadPart / 1000), 2000);
    EXPECT_EQ(GetTickCount() - t0, 2000u);
}

}  // namespace
