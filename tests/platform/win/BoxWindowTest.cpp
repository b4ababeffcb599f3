// Message boxes draw their text with the Chinese face: every character of the texts the
// program shows is a real glyph (not the missing-glyph box the core X fonts gave), on
// screen as painted, and closing the window answers with the box's cancel button.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/BoxWindow.h"
#include "platform/win/DisplayLoss.h"
#include "platform/win/MessageBox.h"
#include "tests/platform/win/WindowCloser.h"

// Last: Xlib defines macros (None, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using platform::BoxFont;
using platform::BoxLayout;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool Ink(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 0x60;
    }
};

Picture Paint(BoxFont& font, const std::string& text, UINT type) {
    const BoxLayout layout = platform::LayOutBox(font, text, type);
    Picture picture{
        layout.width, layout.height,
        std::vector<std::uint32_t>(static_cast<std::size_t>(layout.width) * layout.height)};
    platform::PaintBox(font, layout, type, 0, picture.pixels.data(), layout.width);
    return picture;
}

// The dark pixels of the text lines, as a set of positions.
std::vector<int> TextInk(BoxFont& font, const std::string& text) {
    const BoxLayout layout = platform::LayOutBox(font, text, MB_OK);
    const Picture picture = Paint(font, text, MB_OK);
    std::vector<int> ink;
    const int bottom = layout.textY + static_cast<int>(layout.lines.size()) * font.LineHeight();
    for (int y = layout.textY; y < bottom; ++y)
        for (int x = layout.textX; x < picture.width; ++x)
            if (picture.Ink(x, y)) ink.push_back(y * picture.width + x);
    return ink;
}

TEST(BoxFont, ChineseCharactersAreRealGlyphs) {
    auto font = BoxFont::Open(16);
    ASSERT_TRUE(font) << "no face with Chinese characters (fonts-wqy-zenhei)";
    // U+E000 has no glyph in any face: it draws the missing-glyph box, as every Chinese
    // character did with the core X fonts.
    const std::vector<int> zhong = TextInk(*font, "中"), wen = TextInk(*font, "文"),
                           missing = TextInk(*font, "\xEE\x80\x80");
    EXPECT_GT(zhong.size(), 20u);
    EXPECT_GT(wen.size(), 20u);
    EXPECT_NE(zhong, wen);
    EXPECT_NE(zhong, missing);
    EXPECT_NE(wen, missing);
    EXPECT_EQ(platform::DecodeUtf8("a\xE4\xB8\xAD\xFF"), U"a\u4E2D\uFFFD");
}

// The texts the program shows in boxes: every line carries ink, the lines fit the box, and
// a long text wraps.
TEST(BoxLayout, TextsWrapInsideTheBoxAndEveryLineHasInk) {
    auto font = BoxFont::Open(16);
    ASSERT_TRUE(font);
    const struct {
        const char* text;
        UINT type;
        std::size_t lines;
        int buttons;
    } cases[] = {
        {"程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[0]", MB_ICONERROR, 2, 1},
        {"错误 : 命令行数据不完整!", MB_ICONWARNING, 1, 1},
        {"无法创建日志文件！程序结束！", MB_OK, 1, 1},
        {"first line\nsecond line", MB_OKCANCEL | MB_ICONQUESTION, 2, 2},
        {"Can't begin scene!", MB_YESNO | MB_ICONINFORMATION, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const BoxLayout layout = platform::LayOutBox(*font, c.text, c.type);
        EXPECT_EQ(layout.lines.size(), c.lines);
        EXPECT_EQ(static_cast<int>(layout.buttons.size()), c.buttons);
        const Picture picture = Paint(*font, c.text, c.type);
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const int top = layout.textY + static_cast<int>(i) * font->LineHeight();
            int ink = 0;
            for (int y = top; y < top + font->LineHeight(); ++y)
                for (int x = 0; x < picture.width; ++x) ink += picture.Ink(x, y);
            EXPECT_GT(ink, 30) << "line " << i;
        }
        for (const auto& b : layout.buttons) {
            EXPECT_LE(b.rect.x + b.rect.width, layout.width);
            EXPECT_LE(b.rect.y + b.rect.height, layout.height);
        }
    }
}

// The box on a display of the test's own: the window shows exactly what was painted, and
// the window manager's close request answers with the cancel button.
TEST(BoxWindow, ShowsThePaintedTextAndClosesWithTheCancelButton) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    const std::string caption = "Box test";
    const std::string text = "错误 : 初始化动态数据失败!";
    const UINT type = MB_OKCANCEL | MB_ICONWARNING;
    auto answer = std::async(std::launch::async,
                             [&] { return platform::ShowBoxWindow(caption, text, type); });
    ASSERT_TRUE(WaitForWindowNamed(caption.c_str(), std::chrono::seconds(20)));

    auto font = BoxFont::Open(16);
    ASSERT_TRUE(font);
    const Picture painted = Paint(*font, text, type);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    Window root, parent, *children = nullptr, box = 0;
    unsigned count = 0;
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
            a.width == painted.width && a.height == painted.height)
            box = children[i];
    }
    if (children) XFree(children);
    ASSERT_NE(box, 0u);
    int same = 0;
    for (int attempt = 0; attempt < 50 && same != painted.width * painted.height; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XImage* image = XGetImage(x, box, 0, 0, painted.width, painted.height, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        same = 0;
        for (int py = 0; py < painted.height; ++py)
            for (int px = 0; px < painted.width; ++px)
                same +=
                    (XGetPixel(image, px, py) & 0xFFFFFF) ==
                    (painted.pixels[static_cast<std::size_t>(py) * painted.width + px] & 0xFFFFFF);
        XDestroyImage(image);
    }
    EXPECT_EQ(same, painted.width * painted.height);

    SendClientMessageTo(
        x, box, XInternAtom(x, "WM_PROTOCOLS", False),
        {static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False)), CurrentTime});
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(answer.get(), IDCANCEL);
    XCloseDisplay(x);
}

// A box runs a loop of its own on the thread of the program's windows. What the display
// tells about those windows meanwhile (a restore that turns their drawing back on) and a quit
// request wait for the program's own pump, in order; what the user does to them (keys, the
// mouse, a close request) goes, as for a window that a box disables.
TEST(BoxWindow, OtherWindowsStateChangesOutliveTheBoxAndUserActionsOnThemGo) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* main = SDL_CreateWindow("Main window", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(main, nullptr);
    const Uint32 mainId = SDL_GetWindowID(main);
    ASSERT_TRUE(WaitForWindowNamed("Main window", std::chrono::seconds(20)));
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    std::thread display([mainId] {
        if (!WaitForWindowNamed("Box", std::chrono::seconds(20))) return;
        SDL_Event restored{};
        restored.type = SDL_WINDOWEVENT;
        restored.window.windowID = mainId;
        restored.window.event = SDL_WINDOWEVENT_RESTORED;
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = mainId;
        key.key.keysym.sym = SDLK_a;
        SDL_Event release{};
        release.type = SDL_MOUSEBUTTONUP;
        release.button.windowID = mainId;
        release.button.button = SDL_BUTTON_LEFT;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        for (SDL_Event* e : {&restored, &key, &release, &quit}) SDL_PushEvent(e);
        CloseWindowNamed("Main window", std::chrono::seconds(20));  // the user's close request
        CloseWindowNamed("Box", std::chrono::seconds(20));
    });
    const int answer = platform::ShowBoxWindow("Box", "text", MB_OKCANCEL);
    display.join();
    EXPECT_EQ(answer, IDCANCEL);

    std::vector<std::string> seen;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) seen.push_back("quit");
        if (e.type == SDL_KEYDOWN && e.key.windowID == mainId) seen.push_back("key");
        if (e.type == SDL_MOUSEBUTTONUP && e.button.windowID == mainId) seen.push_back("release");
        if (e.type != SDL_WINDOWEVENT || e.window.windowID != mainId) continue;
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) seen.push_back("restored");
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) seen.push_back("close");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"restored", "quit"}));
    SDL_DestroyWindow(main);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The display going away while a box is up ends the process at once with the status of a
// lost display; the box's loop neither spins nor waits on the dead connection.
TEST(BoxWindow, LosingTheDisplayWhileABoxIsUpEndsTheProcess) {
    if (!std::getenv("OWN_DISPLAY_SERVER"))
        GTEST_SKIP() << "needs a display of its own (Xvfb, started by OwnDisplay.sh)";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ShowBoxWindow("Box on a lost display", "text", MB_OK);
        _exit(0);  // the box ended: wrong
    }
    const bool shown = WaitForWindowNamed("Box on a lost display", std::chrono::seconds(20));
    ASSERT_TRUE(KillOwnDisplay());
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 500 && done == 0; ++i) {  // a bound for a hang, not a speed goal
        done = waitpid(child, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(shown);
    ASSERT_EQ(done, child) << "the box outlived its display";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), platform::kDisplayLostStatus);
}

// Every test program turns boxes into lines at once (a real box would wait for a click).
TEST(TestPrograms, BoxesAreLinesThatNeverWait) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "\xB4\xED\xCE\xF3", "Caption", MB_YESNO | MB_ICONWARNING),
              IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "Caption", MB_OKCANCEL), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Caption] 错误\n[Caption] text\n");
}

// Without a screen to show it on, the box is a line on stderr and its first button answers.
TEST(BoxWindow, WithoutAScreenTheBoxIsALine) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(platform::ShowBoxWindow("c", "t", MB_YESNO), -1);
    SetMessageBoxHook({});  // the real box, not the test programs' hook
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "\xB4\xED\xCE\xF3", "Warning", MB_YESNO), IDYES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Warning] 错误\n");
}

}  // namespace
