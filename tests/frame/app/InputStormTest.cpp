// The running client at the practice table under a storm of real input through the X server:
// a seeded random run of pointer motion anywhere on the screen, presses and releases of
// every button (double clicks and the wheel among them), keys (letters, Enter, Esc, Tab,
// arrows, F-keys, Alt held), Chinese characters, focus taken away and given back, the window
// unmapped and mapped again, resized to tiny and huge sizes, and asked to close. After every
// batch the window must answer a ping, which it does only from its message loop: a crash, a
// sanitizer report or a loop that stops turning fails the run.
//   STORM_SEED    the random seed (default 20261220)
//   STORM_EVENTS  how many events (default 1500)
//   STORM_BATCH   events between two pings (default 50)
//   STORM_LEAST_SIDE  the least width and height the storm gives the window (default 1)
//   STORM_STACKS  set: the client's stacks are printed when it stops answering
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/PracticeFixture.h"
#include "tests/platform/win/WindowCloser.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

class Storm {
public:
    explicit Storm(unsigned long seed) : random_(static_cast<std::mt19937::result_type>(seed)) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        if (!display_) return;
        root_ = DefaultRootWindow(display_);
        screenW_ = DisplayWidth(display_, DefaultScreen(display_));
        screenH_ = DisplayHeight(display_, DefaultScreen(display_));
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        delete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        ping_ = XInternAtom(display_, "_NET_WM_PING", False);
        // The ping's answer is sent to the root window for its substructure listeners.
        XSelectInput(display_, root_, SubstructureNotifyMask);
        MapChineseKeys();
    }
    ~Storm() {
        if (!display_) return;
        ReleaseAll();
        for (KeyCode code : chinese_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display_, code, 1, &none, 1);
        }
        XSync(display_, False);
        XCloseDisplay(display_);
    }
    bool Ready() const { return display_ != nullptr; }

    bool Find(const char* name) {
        window_ = FindTopLevel(name);
        return window_ != 0;
    }

    // One random event; `what` names it for the failure message.
    void Next(std::string& what) {
        const int kind = Pick(0, 99);
        if (kind < 30) {
            Point(what, "move");
        } else if (kind < 44) {
            const unsigned button = static_cast<unsigned>(Pick(1, 3));
            Point(what, "press " + std::to_string(button));
            Button(button, Pick(0, 1) == 0);
        } else if (kind < 50) {
            const unsigned button = static_cast<unsigned>(Pick(1, 3));
            Point(what, "double click " + std::to_string(button));
            for (int i = 0; i < 2; ++i) {
                Button(button, true);
                Button(button, false);
            }
        } else if (kind < 56) {
            Point(what, "wheel");
            const unsigned button = static_cast<unsigned>(Pick(4, 5));
            Button(button, true);
            Button(button, false);
        } else if (kind < 62) {
            // Presses on the window's top rows, where the frame draws its title bar.
            int x = 0, y = 0;
            WindowOrigin(x, y);
            MoveTo(x + Pick(0, std::max(1, width_ - 1)), y + Pick(0, 30));
            what = "title bar press at " + std::to_string(lastX_) + "," + std::to_string(lastY_);
            Button(1, true);
            MoveTo(lastX_ + Pick(-40, 40), lastY_ + Pick(-40, 40));
            Button(1, false);
        } else if (kind < 80) {
            Key(what);
        } else if (kind < 86) {
            const KeyCode code =
                chinese_.empty() ? 0 : chinese_[Pick(0, static_cast<int>(chinese_.size()) - 1)];
            what = "chinese character";
            Tap(code);
        } else if (kind < 89) {
            what = "focus away and back";
            XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
            XSync(display_, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        } else if (kind < 92) {
            what = "unmap and map";
            XUnmapWindow(display_, window_);
            XSync(display_, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            XMapWindow(display_, window_);
        } else if (kind < 97) {
            static const int kSizes[][2] = {{1, 1},       {2, 3},       {17, 9},
                                            {200, 150},   {640, 480},   {1024, 768},
                                            {1280, 1024}, {4000, 3000}, {8000, 60}};
            const int least = static_cast<int>(EnvNumber("STORM_LEAST_SIDE", 1));
            std::vector<const int*> sizes;
            for (const auto& size : kSizes)
                if (size[0] >= least && size[1] >= least) sizes.push_back(size);
            const int* size = sizes[Pick(0, static_cast<int>(sizes.size()) - 1)];
            width_ = size[0];
            what = "resize to " + std::to_string(size[0]) + "x" + std::to_string(size[1]);
            XResizeWindow(display_, window_, static_cast<unsigned>(size[0]),
                          static_cast<unsigned>(size[1]));
        } else {
            what = "close request";
            SendClientMessageTo(display_, window_, protocols_,
                                {static_cast<long>(delete_), CurrentTime});
        }
        XFlush(display_);
    }

    // Asks the window for a ping; true when the answer comes back in time, false at once
    // when the client's process has gone.
    bool Ping(pid_t client, std::chrono::seconds timeout) {
        const long stamp = ++pings_;
        SendClientMessageTo(display_, window_, protocols_,
                            {static_cast<long>(ping_), stamp, static_cast<long>(window_)});
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && kill(client, 0) == 0) {
            while (XPending(display_)) {
                XEvent answer;
                XNextEvent(display_, &answer);
                if (answer.type == ClientMessage && answer.xclient.message_type == protocols_ &&
                    static_cast<Atom>(answer.xclient.data.l[0]) == ping_ &&
                    answer.xclient.data.l[1] == stamp)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Lets go of every button and modifier the storm may hold, and gives the window back a
    // usable size and the focus.
    void ReleaseAll() {
        for (unsigned b = 1; b <= 3; ++b) XTestFakeButtonEvent(display_, b, False, CurrentTime);
        for (KeySym sym : {XK_Alt_L, XK_Shift_L, XK_Control_L})
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), False, CurrentTime);
        XSync(display_, False);
    }
    void Settle() {
        ReleaseAll();
        if (window_) {
            XMapWindow(display_, window_);
            XMoveResizeWindow(display_, window_, 0, 0, 1024, 768);
            XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        }
        XSync(display_, False);
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    Window FindTopLevel(const char* name) {
        Window found = 0;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, root_, &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(display_, children[i], &title) && title) {
                if (std::string(title) == name) found = children[i];
                XFree(title);
            }
        }
        if (children) XFree(children);
        return found;
    }

    void WindowOrigin(int& x, int& y) {
        Window child;
        x = y = 0;
        XTranslateCoordinates(display_, window_, root_, 0, 0, &x, &y, &child);
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, window_, &a)) width_ = a.width;
    }

    void MoveTo(int x, int y) {
        lastX_ = x;
        lastY_ = y;
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    }

    // A random point: mostly inside the window, some outside it or off the screen.
    void Point(std::string& what, const std::string& name) {
        int x = 0, y = 0;
        WindowOrigin(x, y);
        if (Pick(0, 9) < 7)
            MoveTo(x + Pick(-5, width_ + 5), y + Pick(-5, 800));
        else
            MoveTo(Pick(-100, screenW_ + 100), Pick(-100, screenH_ + 100));
        what = name + " at " + std::to_string(lastX_) + "," + std::to_string(lastY_);
    }

    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    }

    void Tap(KeyCode code) {
        if (code == 0) return;
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }

    void Key(std::string& what) {
        static const KeySym kKeys[] = {
            XK_a,      XK_b,     XK_q,    XK_z,         XK_1,        XK_space,  XK_Return,
            XK_Escape, XK_Tab,   XK_Left, XK_Right,     XK_Up,       XK_Down,   XK_Home,
            XK_End,    XK_Prior, XK_Next, XK_BackSpace, XK_Delete,   XK_F1,     XK_F2,
            XK_F4,     XK_F5,    XK_F10,  XK_F12,       XK_KP_Enter, XK_Insert, XK_Menu};
        const KeySym sym = kKeys[Pick(0, static_cast<int>(std::size(kKeys)) - 1)];
        const int held = Pick(0, 9);  // 0-1 Alt, 2 Shift, 3 Control, else none
        const KeySym modifier = held < 2    ? XK_Alt_L
                                : held == 2 ? XK_Shift_L
                                : held == 3 ? XK_Control_L
                                            : NoSymbol;
        what = std::string("key ") + (modifier != NoSymbol ? XKeysymToString(modifier) : "") +
               (modifier != NoSymbol ? "+" : "") + XKeysymToString(sym);
        const KeyCode mod = modifier != NoSymbol ? XKeysymToKeycode(display_, modifier) : 0;
        if (mod) XTestFakeKeyEvent(display_, mod, True, CurrentTime);
        Tap(XKeysymToKeycode(display_, sym));
        if (mod) XTestFakeKeyEvent(display_, mod, False, CurrentTime);
    }

    // Free keys of the keyboard map, each given one Chinese character for the whole run.
    void MapChineseKeys() {
        static const char32_t kCharacters[] = {U'你', U'好', U'中', U'文', U'牌', U'鑫'};
        int low = 0, high = 0;
        XDisplayKeycodes(display_, &low, &high);
        for (int code = high; code >= low && chinese_.size() < std::size(kCharacters); --code) {
            if (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0) != NoSymbol)
                continue;
            KeySym sym = 0x01000000 | kCharacters[chinese_.size()];
            XChangeKeyboardMapping(display_, code, 1, &sym, 1);
            chinese_.push_back(static_cast<KeyCode>(code));
        }
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    std::mt19937 random_;
    Display* display_ = nullptr;
    Window root_ = 0, window_ = 0;
    int screenW_ = 0, screenH_ = 0, width_ = 1280;
    int lastX_ = 0, lastY_ = 0;
    Atom protocols_ = 0, delete_ = 0, ping_ = 0;
    long pings_ = 0;
    std::vector<KeyCode> chinese_;
};

// The part of a report that starts at `mark` (none without it).
std::string From(const std::string& text, const char* mark) {
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? "" : text.substr(at, 1500);
}

bool Alive(pid_t pid) {
    return pid > 0 && kill(pid, 0) == 0;
}

class InputStorm : public PracticeTable {};

TEST_F(InputStorm, TheClientSurvivesAStormOfRandomInput) {
    const unsigned long seed = EnvNumber("STORM_SEED", 20261220);
    const unsigned long events = EnvNumber("STORM_EVENTS", 1500);
    const unsigned long kBatch = std::max(1ul, EnvNumber("STORM_BATCH", 50));
    const Child script = Start();
    ASSERT_GT(WindowAfterTheFirstDeal().width, 0) << Diagnosis(script);
    const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(5));
    ASSERT_GT(client, 0);

    Storm storm(seed);
    ASSERT_TRUE(storm.Ready()) << "needs the X server's test extension";
    ASSERT_TRUE(storm.Find(kCaption));
    ASSERT_TRUE(storm.Ping(client, std::chrono::seconds(20))) << "no answer before the storm";

    std::vector<std::string> recent;
    unsigned long sent = 0;
    bool answered = true;
    bool ended = false;
    while (sent < events && answered) {
        recent.clear();
        for (unsigned long i = 0; i < kBatch && sent < events; ++i, ++sent) {
            std::string what;
            storm.Next(what);
            recent.push_back(what);
        }
        if (!Alive(client) || waitpid(script.pid, nullptr, WNOHANG) != 0) {
            ended = true;
            break;
        }
        answered = storm.Ping(client, std::chrono::seconds(20));
        ended = !Alive(client);
    }
    std::string last;
    for (const std::string& what : recent) last += what + "\n";
    const std::string where = "seed " + std::to_string(seed) + ", events up to " +
                              std::to_string(sent) + ", the last batch:\n" + last;
    if (!answered && std::getenv("STORM_STACKS"))
        std::system(("gdb -p " + std::to_string(client) +
                     " -batch -ex 'thread apply all bt 30' 2>&1 | grep -v '^\\[New LWP'")
                        .c_str());
    EXPECT_TRUE(answered || ended) << "the window stopped answering; " << where;

    // The client may end by itself when the storm clicked its way out through the exit
    // prompt; it must not have crashed.
    ChildResult run;
    if (!ended && Alive(client)) {
        storm.Settle();
        EXPECT_TRUE(storm.Ping(client, std::chrono::seconds(20)))
            << "no answer after the storm; " << where;
        kill(client, SIGTERM);
        run = WaitChild(script, std::chrono::seconds(60));
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.exitCode, 128 + SIGTERM) << where << run.err;
    } else {
        run = WaitChild(script, std::chrono::seconds(60));
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.exitCode, 0) << "the client ended in the storm; " << where << run.err;
    }
    for (const char* mark : {"ERROR: AddressSanitizer", "runtime error", "X Error"})
        EXPECT_EQ(From(run.err, mark), "") << where;
    std::printf("storm: seed %lu, %lu events sent%s\n", seed, sent,
                ended ? ", the client ended by itself" : "");
    ExpectCleanEnd(run);
}

}  // namespace
