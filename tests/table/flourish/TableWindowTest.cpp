// The main window kept on top and flashed on the own turn, on the headless window backend.
#include "table/TableWindow.h"

#include <gtest/gtest.h>

#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"

namespace {

struct TableWindowFixture : ::testing::Test {
    platform::HeadlessBackend* backend = nullptr;
    HWND main = nullptr;
    HWND other = nullptr;

    void SetUp() override {
        backend = &platform::HeadlessBackend::Install();
        backend->SetScreen(RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 990});
        main = CreateWindowExA(0, "static", "table", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
        other = CreateWindowExA(0, "static", "other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(other, nullptr);
    }
    void TearDown() override {
        DestroyWindow(main);
        DestroyWindow(other);
    }
    bool Topmost() const { return backend->State(main)->topmost; }
    int Flashes() const { return backend->State(main)->flashes; }
};

TEST_F(TableWindowFixture, OnlyOneKeepsTheWindowOnTop) {
    table::SetTopmost(main, 1);
    EXPECT_TRUE(Topmost());
    table::SetTopmost(main, 2);
    EXPECT_FALSE(Topmost());
    table::SetTopmost(main, 1);
    table::SetTopmost(main, 0);
    EXPECT_FALSE(Topmost());
    RECT r{};
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 310);
}

TEST_F(TableWindowFixture, OwnTurnInTheBackgroundFlashesAndTakesTheTopSetting) {
    table::TableSettings s;
    s.windowFlash = 1;
    s.windowTop = 1;
    SetForegroundWindow(main);
    table::AttractOnOwnTurn(main, s);  // in front: nothing to attract
    EXPECT_EQ(Flashes(), 0);
    EXPECT_FALSE(Topmost());

    SetForegroundWindow(other);
    table::AttractOnOwnTurn(main, s);
    EXPECT_EQ(Flashes(), 1);
    EXPECT_TRUE(Topmost());

    s.windowFlash = 0;
    s.windowTop = 0;
    table::AttractOnOwnTurn(main, s);
    EXPECT_EQ(Flashes(), 1);
    EXPECT_FALSE(Topmost());
}

// Each setting pair on the own turn with the window in the background: flashing for any
// window-flash value but 0, on top only for a window-top value of 1.
TEST_F(TableWindowFixture, EachSettingOnTheOwnTurnInTheBackground) {
    struct Case {
        long flash, top;
        int flashes;
        bool topmost;
    } const cases[] = {
        {0, 0, 0, false}, {1, 0, 1, false},   {0, 1, 0, true}, {1, 1, 1, true},
        {2, 2, 1, false}, {-1, -1, 1, false}, {0, 1, 0, true},
    };
    SetForegroundWindow(other);
    int before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flash " << c.flash << " top " << c.top);
        table::SetTopmost(main, c.topmost ? 0 : 1);  // the opposite of what the turn gives
        table::TableSettings s;
        s.windowFlash = c.flash;
        s.windowTop = c.top;
        table::AttractOnOwnTurn(main, s);
        EXPECT_EQ(Flashes() - before, c.flashes);
        EXPECT_EQ(Topmost(), c.topmost);
        before = Flashes();
    }
    table::AttractOnOwnTurn(nullptr, table::TableSettings{});  // no main window: nothing
    EXPECT_EQ(Flashes(), before);
}

}  // namespace
