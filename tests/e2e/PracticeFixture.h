// The practice table as a player starts it: scripts/practice with the table server, the
// launcher and the client, run in a program directory of the test's own; what the server and
// the client log, and the processes they leave.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/frame/app/ClientPlace.h"
#include "tests/platform/crash/ChildProcess.h"
#include "tests/platform/win/WindowCloser.h"

inline constexpr char kCaption[] = "Qanfo";  // the window caption scripts/practice gives
// The server's lines for the client's login message and for the deal of the first game.
inline constexpr char kLoggedIn[] = "message 11100";
inline constexpr char kFirstDeal[] = "game 1 starts";
// The table's line for the cards dealt to the own seat.
inline constexpr char kOwnDeal[] = "send seat: 0, send poker: ";

// How many cards the first own-deal line lists (-1 without one).
int OwnDealCards(const std::string& log);
// Whether the log has these lines (after their time stamps), in this order.
bool LinesInOrder(const std::string& log, const std::vector<std::string>& lines);
// The log's lines that report an error or a crash, but those listed as expected.
std::vector<std::string> ErrorLines(const std::string& log,
                                    const std::vector<std::string>& expected = {});
// How often `text` occurs in `log`.
int Occurrences(const std::string& log, const std::string& text);

class PracticeTable : public testing::Test {
public:
    void SetUp() override;
    // A test that stopped half-way leaves no client, launcher, script or server behind.
    void TearDown() override;

    Child Start(const std::string& serverArgs = "--practice");
    // The client's log, as UTF-8.
    std::string Log() const;
    std::string ServerLog() const;
    // What the script, the server and the client have said so far.
    std::string Diagnosis(const Child& script) const;
    // Waits until the server's log holds `text` at least `count` times.
    bool ServerSaid(const std::string& text, std::chrono::milliseconds timeout,
                    int count = 1) const;
    // The window once the table has taken the first deal and the frame has drawn (the window
    // is not one colour); none when that does not happen in time.
    WindowPixels WindowAfterTheFirstDeal() const;
    // After every run: no crash, no server or client left, the script's own complaints none.
    void ExpectCleanEnd(const ChildResult& run);

    std::string dir_;
    Child script_;
};
