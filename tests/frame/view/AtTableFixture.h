// A fixture for the frame on the headless backend, logged in with the real network library at
// a table server of the test's own: the server's scenes, the window's messages and frames
// run until a condition holds, and what the frame shows (chat lines, player list rows, seats).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/uiListCtrl.h"
#include "engine/ui/uiRichView.h"
#include "frame/net/NetLibrary.h"
#include "frame/net/SharedData.h"
#include "platform/win/Message.h"
#include "tests/frame/net/LaunchRecords.h"
#include "tests/frame/view/FrameFixture.h"
#include "tools/tableserver/Scenes.h"
#include "tools/tableserver/TableServer.h"

namespace frametest {

namespace ts = tableserver;
using namespace std::chrono_literals;

// The own user of the launch record: 2 * 2^32 + 1, account "tester", room "Room 1".
inline constexpr std::uint32_t kOwnHigh = 2, kOwnLow = 1;
inline constexpr std::uint64_t kOwnId = (std::uint64_t{kOwnHigh} << 32) | kOwnLow;

// Chat line markup as the chat view keeps it, by colour.
inline std::string Line(const char* colour, const std::string& text) {
    return std::string("<FONT COLOR=\"#") + colour + "\">" + text + "</FONT><BR>";
}
inline constexpr const char* kPlain = "433d32";   // kinds 0 and 5
inline constexpr const char* kSystem = "966400";  // kind 1
inline constexpr const char* kRed = "ff0000";     // kinds 2 and 6

// The frame logged in at a table server of the test's own, with the real network library.
class AtTableTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (testing::Test::IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(net_.Load((RuntimeDir() + "/Corvane.so").c_str()));
    }
    void TearDown() override {
        FrameTest::TearDown();  // the frame and its connection go first
        if (server) server->Stop();
        server.reset();
        net_.Unload();
    }

    // Starts the server with the scene and the frame logged in to it.
    void Start(ts::Scenario scenario) {
        server = std::make_unique<ts::TableServer>(std::move(scenario));
        const std::uint16_t port = server->Start();
        ASSERT_TRUE(nettest::WriteLaunchRecord(
            RuntimeDir() + "/Mossel.so", key,
            nettest::LoopbackRecord(port, "At the table", kOwnHigh, kOwnLow)));
        ASSERT_TRUE(StartFrame({"client", key}, net_.Interface())) << Log();
        // The login needs the window's messages only; no frame runs before it arrives.
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (server->CountOf(ts::kLogin) == 0 && std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_EQ(server->CountOf(ts::kLogin), 1) << Log();
    }
    void StartScene(ts::Scene scene, std::chrono::milliseconds step = 30ms) {
        ts::Scenario scenario;
        ts::ApplyScene(scene, scenario, step);
        Start(std::move(scenario));
    }

    // The window's messages (noting quit messages), then one frame.
    void Step() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ++quits;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Frame();
    }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            Step();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    void RunFor(std::chrono::milliseconds time) {
        RunUntil([] { return false; }, time);
    }
    std::vector<std::string> Lines() const {
        const auto& lines = frame->TextView()->Lines();
        return {lines.begin(), lines.end()};
    }
    bool HasLine(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The player list's rows from the top, each as its twelve cells joined by '|'.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const ui::uiListCtrl* list = frame->PlayerList()->List();
        for (ui::ListRow* row = list->GetNextRow(nullptr); row; row = list->GetNextRow(row)) {
            std::string text;
            for (int column = 0; column < uiUserList::kColumns; ++column) {
                char cell[260];
                list->GetCellText(row, column, cell);
                text += (column ? "|" : "") + std::string(cell);
            }
            rows.push_back(text);
        }
        return rows;
    }
    std::string SeatName(int seat) const {
        const SeatRecord* r = frame->GetSeatRecord(static_cast<std::uint8_t>(seat));
        return r ? r->nickname : "<none>";
    }

    std::unique_ptr<ts::TableServer> server;
    int quits = 0;

private:
    NetLibrary net_;
};

}  // namespace frametest
