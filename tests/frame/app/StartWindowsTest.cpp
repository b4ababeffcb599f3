// The real client's windows on the display while it starts: the loading dialog, 136 x 130,
// shown in the middle of the screen while the resources load and hidden before the main
// window, 1024 x 768, is shown; the picture beside the program with the loading line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "frame/app/WinMain.h"
#include "tests/frame/app/ClientPlace.h"
#include "tests/platform/crash/ChildProcess.h"
#include "tests/platform/win/WindowCloser.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

// A square 24-bit bitmap of one grey.
std::string GreyBmp(int kSide, char grey) {
    const int kRow = (kSide * 3 + 3) & ~3;
    std::string file(54 + kRow * kSide, grey);
    auto put = [&](int at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kSide, 4);
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    put(34, kRow * kSide, 4);
    for (int at = 38; at < 54; ++at) file[at] = 0;
    return file;
}

struct Seen {
    int x = 0, y = 0, width = 0, height = 0;
    bool everViewable = false;
    bool viewableNow = false;
    std::string name;
    // From the last look at a shown 136 x 130 window: its colour at (60, 60) and the white
    // pixels in its foot.
    unsigned long middle = 0;
    int footWhites = -1;
};

// Top-level windows of one process, by their _NET_WM_PID.
class WindowWatch {
public:
    WindowWatch() : display_(XOpenDisplay(nullptr)) {
        if (display_) pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
        // A window can be hidden or destroyed between two requests about it.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~WindowWatch() {
        if (display_) XCloseDisplay(display_);
    }
    bool Ok() const { return display_ != nullptr; }
    int ScreenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
    int ScreenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }

    void Poll(pid_t pid) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return;
        for (auto& [w, s] : seen_) s.viewableNow = false;  // gone windows are not shown
        for (unsigned i = 0; i < count; ++i) {
            if (PidOf(children[i]) != pid) continue;
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a)) continue;
            Seen& s = seen_[children[i]];
            s.x = a.x;
            s.y = a.y;
            s.width = a.width;
            s.height = a.height;
            s.viewableNow = a.map_state == IsViewable;
            s.everViewable = s.everViewable || s.viewableNow;
            if (s.viewableNow && a.width == 136 && a.height == 130) Look(children[i], s);
            char* title = nullptr;
            if (XFetchName(display_, children[i], &title) && title) {
                s.name = title;
                XFree(title);
            }
        }
        if (children) XFree(children);
    }
    const std::map<Window, Seen>& Windows() const { return seen_; }

private:
    void Look(Window w, Seen& s) {
        XImage* image = XGetImage(display_, w, 0, 0, 136, 130, AllPlanes, ZPixmap);
        if (!image) return;
        s.middle = XGetPixel(image, 60, 60) & 0xFFFFFF;
        int whites = 0;
        for (int y = 106; y < 130; ++y)
            for (int x = 0; x < 136; ++x) whites += (XGetPixel(image, x, y) & 0xFFFFFF) == 0xFFFFFF;
        s.footWhites = whites;
        XDestroyImage(image);
    }

    long PidOf(Window w) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return pid;
    }

    Display* display_;
    Atom pidAtom_ = None;
    std::map<Window, Seen> seen_;
};

// A program directory whose start keeps the loading dialog up for a while: the built pack,
// the normal window size, the dialog's grey picture and a description beside the program
// that lists the pack's pictures and then thousands of pictures on disk.
void ArrangeSlowLoading(const std::string& dir) {
    // The frame's pictures are read from the built pack.
    fs::copy_file(RuntimeDir() + "resource.dat", dir + "resource.dat");
    // The window last left in its normal size: the frame starts at 1024x768.
    WriteNormalSizeSettings(dir);
    // Enough pictures on disk that loading them keeps the dialog up for a while.
    std::ofstream(dir + "p.bmp", std::ios::binary) << GreyBmp(64, '\x40');
    std::ofstream(dir + "dlg_loading.bmp", std::ios::binary) << GreyBmp(136, '\x80');
    {
        // The pack's own description (the frame's pictures, read from the pack) comes first.
        std::ifstream packed(RuntimeDir() + "../assets/resource.xml", std::ios::binary);
        ASSERT_TRUE(packed);
        std::ofstream xml(dir + "resource.xml");
        xml << packed.rdbuf();
        xml << "<resources name=\"load\">";
        for (int i = 0; i < 6000; ++i)
            xml << "<texture resname=\"p" << i << "\" filename=\"p.bmp\"/>";
        xml << "</resources>";
    }
}

TEST(StartWindows, DialogShowsCentredWhileLoadingAndHidesBeforeTheMainWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    WindowWatch watch;
    ASSERT_TRUE(watch.Ok());

    std::string error;
    const std::string dir = MakeProgramPlace("app-review-windows", error);
    ASSERT_FALSE(dir.empty()) << error;
    ASSERT_NO_FATAL_FAILURE(ArrangeSlowLoading(dir));
    const std::string caption = "StartWindows review";
    const Child launch = StartChild(
        {RuntimeDir() + "launch", "--server", "127.0.0.1:" + std::to_string(ClosedPort()),
         "--user-id", "4294967301", "--account", "reviewer", "--room", "Room 3", "--caption",
         caption, "--library", dir + "Mossel.so", "--", dir + "client"},
        {"SDL_AUDIODRIVER=dummy"});
    const pid_t client = FindProcess(dir + "client", std::chrono::seconds(30));
    ASSERT_GT(client, 0);

    bool mainShown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!mainShown && std::chrono::steady_clock::now() < deadline && kill(client, 0) == 0) {
        watch.Poll(client);
        for (const auto& [w, s] : watch.Windows()) mainShown |= s.width == 1024 && s.viewableNow;
    }
    // One pass after the main window was seen: the dialog was hidden before it was shown.
    watch.Poll(client);
    bool dialogHiddenWhenMainShown = true;
    for (const auto& [w, s] : watch.Windows())
        if (s.width == 136 && s.viewableNow) dialogHiddenWhenMainShown = false;
    // The test ends the run as a user does, by closing the main window.
    EXPECT_TRUE(CloseWindowNamed(caption.c_str(), std::chrono::seconds(30)));
    const ChildResult run = WaitChild(launch);
    EXPECT_EQ(run.exitCode, kStartupOk) << run.err;
    fs::remove_all(dir);

    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(dialogHiddenWhenMainShown);
    int dialogs = 0;
    for (const auto& [w, s] : watch.Windows()) {
        if (s.width == 1024) {
            EXPECT_EQ(s.height, 768);
        } else if (s.width == 136 && s.height == 130) {
            ++dialogs;
            EXPECT_TRUE(s.everViewable);
            EXPECT_EQ(s.x, (watch.ScreenWidth() - 136) / 2);
            EXPECT_EQ(s.y, (watch.ScreenHeight() - 130) / 2);
            // The picture beside the program, with the loading line drawn at its foot.
            EXPECT_EQ(s.middle, 0x808080u);
            EXPECT_GT(s.footWhites, 50);
        }
    }
    EXPECT_EQ(dialogs, 1);
}

class StartWindowsStopped : public testing::TestWithParam<int> {};

// SIGTERM or SIGINT while the loading dialog is up (a dialog does not close): the main window,
// made after the request, is asked to close in its place, and the program shuts down in order
// well before the forced end, without a dump, leaving no process behind.
TEST_P(StartWindowsStopped, WhileTheDialogIsUpEndsInOrder) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    WindowWatch watch;
    ASSERT_TRUE(watch.Ok());
    std::string error;
    const std::string dir = MakeProgramPlace("app-review-stopped", error);
    ASSERT_FALSE(dir.empty()) << error;
    ASSERT_NO_FATAL_FAILURE(ArrangeSlowLoading(dir));
    const Child launch = StartChild(
        {RuntimeDir() + "launch", "--server", "127.0.0.1:" + std::to_string(ClosedPort()),
         "--user-id", "4294967301", "--account", "reviewer", "--room", "Room 3", "--caption",
         "StartWindows stopped", "--library", dir + "Mossel.so", "--", dir + "client"},
        {"SDL_AUDIODRIVER=dummy"});
    const pid_t client = FindProcess(dir + "client", std::chrono::seconds(30));
    ASSERT_GT(client, 0);
    bool dialogUp = false, mainShown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!dialogUp && std::chrono::steady_clock::now() < deadline && kill(client, 0) == 0) {
        watch.Poll(client);
        for (const auto& [w, s] : watch.Windows()) {
            dialogUp |= s.width == 136 && s.viewableNow;
            mainShown |= s.width == 1024 && s.viewableNow;
        }
    }
    ASSERT_TRUE(dialogUp);
    ASSERT_FALSE(mainShown);
    kill(client, GetParam());
    const ChildResult run = WaitChild(launch, std::chrono::seconds(30));
    const std::string log = ReadWholeFile(dir + "client~0.log");
    const bool dump = fs::exists(dir + "_crash.dmp");
    const bool gone = ProcessGone(dir + "client", std::chrono::seconds(5));
    fs::remove_all(dir);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, kStartupOk) << run.err << log;
    const std::string release = "] Successful release.\r\n\r";
    ASSERT_GE(log.size(), release.size());
    EXPECT_EQ(log.substr(log.size() - release.size()), release) << log;
    EXPECT_FALSE(dump);
    EXPECT_TRUE(gone);
}

INSTANTIATE_TEST_SUITE_P(Review, StartWindowsStopped, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
