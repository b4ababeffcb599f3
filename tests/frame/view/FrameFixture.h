// The frame on the headless window backend, with the resource pack the build made, a launch
// record in the shared-data library and a scripted socket.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/app/GameDescriptor.h"
#include "frame/view/GameFrame.h"
#include "frame/view/GameViewBase.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/frame/net/FakeSocket.h"

namespace frametest {

std::string RuntimeDir();
// The game the frame's tests register: a 1024 x 768 window of four players.
GameDescriptor TestDescriptor();

// A table view that records the messages it is given and what the frame tells it of the
// players, one line each ("entered 1 name own=0", "left 2 name own=1", "update", "status",
// "all-leave", "reset-seats", "start-button 1", "web 3 address").
class RecordingView : public GameViewBase {
public:
    bool OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override;
    void OnTimer(int id, int remaining) override { timers.emplace_back(id, remaining); }
    void OnPlayerEntered(SeatRecord record, int isOwn) override;
    void OnPlayerLeft(SeatRecord record, int isOwn) override;
    void OnPlayerUpdate(SeatRecord record) override { Note("update", record); }
    void OnPlayerStatus(SeatRecord record) override { Note("status", record); }
    void OnPlayerAllLeave() override { calls.push_back("all-leave"); }
    void ResetSeats() override { calls.push_back("reset-seats"); }
    void ShowStartButton(int show) override;
    void ShowWebPage(std::string url, int kind) override;
    bool QueryExit() override { return exitAnswer; }
    void Note(const std::string& what, const SeatRecord& record, const std::string& tail = "");
    std::vector<std::string> calls;
    std::vector<SeatRecord> records;      // the record of each player call, in order
    std::vector<SeatRecord> seatsAtLeft;  // the frame's record of the seat as each leave was told
    bool exitAnswer = true;
    struct Packet {
        std::uint16_t id;
        std::vector<std::uint8_t> data;
    };
    std::vector<Packet> packets;
    std::vector<std::pair<int, int>> timers;
};

// What the registered creator makes: a recording view, none, a view whose creation fails, or
// what g_customView makes.
enum class ViewKind { kRecording, kNone, kFailing, kCustom };
extern ViewKind g_viewKind;
extern std::function<GameViewBase*()> g_customView;

// Loads the built pack's description, optionally without the animation of one resource
// ("frame.backfill"), and every pending resource. Once per process: a test that needs a
// description of its own runs in a child process (a death test). StartFrame loads the whole
// description when nothing was loaded.
void LoadResources(const std::string& without = "");
void EnsureResources();

class FrameTest : public uitest::RootTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Builds and attaches the frame; false when its creation failed (it is then deleted).
    // createSocket: the connection's socket entry (the scripted socket unless given).
    bool StartFrame(std::vector<std::string> tokens = {},
                    QVZInterfaceProc createSocket = &nettest::MakeFakeSocket);
    // The log since the fixture opened it (code page 936, as the test's literals).
    std::string Log() const;
    ui::GUI* Part(const char* name) const { return frame->FindPart(name); }
    void RemoveLog();
    // Ends a death test's child with its verdict, leaving no log or launch record behind.
    void ExitChild(int code);

    std::string key;
    nettest::FakeSocket socket;
    GameFrame* frame = nullptr;
    std::vector<std::string> boxes;  // caption: text, code page 936
};

}  // namespace frametest
