/*
 * Checks the state kept for one table: its starting values, the reset between rounds, players
 * entering and leaving, and who owns the start countdown. Records arrive by seat, and EnterPlayer
 * turns the seat into a view relative to the own seat, which then indexes the names and voice
 * flags. Leaving works on views directly. Several tests plant a value in a game field first,
 * because whether it survives shows if a reset took place.
 */
#include "table/TableState.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/table/ViewTable.h"

namespace {

using tabletest::kViews;

// Reads up to the first zero byte, so the name must be terminated.
std::string Str(const Name64& n) {
    return std::string(n.data());
}

TEST(TableState, StartsWithItsInitialValues) {
    const TableState s;
    EXPECT_EQ(s.soundSetting, 1);
    EXPECT_EQ(s.windowTopSetting, 0);
    EXPECT_EQ(s.windowFlashSetting, 1);
    EXPECT_EQ(s.startMaximisedSetting, 0);
    EXPECT_EQ(s.countdownOwner, kNoView);
    EXPECT_EQ(s.lastPlayerView, kNoView);
    EXPECT_EQ(s.partnerSeat, -1);
    EXPECT_EQ(s.phase, GamePhase::Idle);
    EXPECT_EQ(s.bankerSeat, 0);
    EXPECT_EQ(s.turnSeat, 0);
}

TEST(TableState, ResetRoundStateClearsTheGameButKeepsNamesAndScores) {
    TableState s;
    // The fields get values other than their initial ones; otherwise a reset that did nothing
    // would pass.
    s.lastPlayerView = 2;
    s.partnerSeat = 3;
    s.turnSeat = 4;
    s.bankerSeat = 1;
    s.calledCard = 17;
    s.firstOutSeat = 2;
    s.secondOutSeat = 3;
    s.smallCardView = 2;
    s.phase = GamePhase::Playing;
    s.ownAutoPlay = 1;
    s.lastPlayType = 7;
    s.currentPlays[1][26] = 9;
    s.lastTrickPlays[3][0] = 54;
    s.smallCards[13] = 5;
    s.names[2] = {'x'};
    s.totals[1] = -20;
    s.ruleMode = 1;
    s.ResetRoundState();
    // View 0 is a real place on screen, so having no last player is kNoView and not 0.
    EXPECT_EQ(s.lastPlayerView, kNoView);
    EXPECT_EQ(s.partnerSeat, -1);
    EXPECT_EQ(s.turnSeat, 0);
    EXPECT_EQ(s.bankerSeat, 0);
    EXPECT_EQ(s.calledCard, 0);
    EXPECT_EQ(s.firstOutSeat, 0);
    EXPECT_EQ(s.secondOutSeat, 0);
    EXPECT_EQ(s.smallCardView, 0);
    EXPECT_EQ(s.phase, GamePhase::Idle);
    EXPECT_EQ(s.ownAutoPlay, 0);
    EXPECT_EQ(s.lastPlayType, 0);
    EXPECT_EQ(s.currentPlays[1][26], 0);
    EXPECT_EQ(s.lastTrickPlays[3][0], 0);
    EXPECT_EQ(s.smallCards[13], 0);
    EXPECT_EQ(Str(s.names[2]), "x");
    EXPECT_EQ(s.totals[1], -20);
    EXPECT_EQ(s.ruleMode, 1);
}

TEST(TableState, PlayersLandAtTheirViewsFromEveryOwnSeat) {
    for (int own = 0; own < 4; ++own) {
        TableState s;
        for (int seat = 0; seat < 4; ++seat) {
            const std::string name = "p" + std::to_string(seat);
            // For own seats 1 to 3 the own record arrives after others, so names already entered
            // must outlast it.
            EXPECT_EQ(s.EnterPlayer(seat, own, name.c_str(), seat == own, 0, seat & 1),
                      kViews[own][seat]);
        }
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE(testing::Message() << "own " << own << " seat " << seat);
            const int v = kViews[own][seat];
            EXPECT_EQ(Str(s.names[v]), "p" + std::to_string(seat));
            EXPECT_EQ(Str(s.previousNames[v]), "p" + std::to_string(seat));
            // The flag follows the seat's parity, so neighbours differ and a mix-up between
            // adjacent views is noticed.
            EXPECT_EQ(s.sexFlags[v], seat & 1);
        }
    }
}

TEST(TableState, ASeatOutsideTheRangeChangesNoSeat) {
    TableState s;
    s.EnterPlayer(1, 1, "own", true, 0, 1);
    // Planted after the valid own record, so a reset caused by one of the refused records below
    // would wipe it.
    s.lastPlayerView = 2;
    for (int seat : {4, 5, 255, -1}) {
        EXPECT_EQ(s.EnterPlayer(seat, 1, "stray", true, 0, 0), kNoView);
        EXPECT_EQ(s.EnterPlayer(seat, 1, "stray", false, 0, 0), kNoView);
    }
    EXPECT_EQ(Str(s.names[0]), "own");
    EXPECT_EQ(s.sexFlags[0], 1);
    EXPECT_EQ(s.lastPlayerView, 2);  // no reset from a refused own record
    for (int v = 1; v < 4; ++v) EXPECT_EQ(Str(s.names[v]), "");
}

TEST(TableState, OnlookerRecords) {
    TableState s;
    s.EnterPlayer(2, 0, "seated", false, 0, 1);
    // This value tells the two onlooker cases apart: it survives another onlooker's record and is
    // cleared by the own one.
    s.currentPlays[0][0] = 5;
    // Another onlooker's record changes neither name nor voice.
    EXPECT_EQ(s.EnterPlayer(2, 0, "watcher", false, kOnlookerState, 0), 2);
    EXPECT_EQ(Str(s.names[2]), "seated");
    EXPECT_EQ(s.sexFlags[2], 1);
    EXPECT_EQ(s.currentPlays[0][0], 5);
    // The own onlooker record names its view and resets the game, but sets no voice.
    EXPECT_EQ(s.EnterPlayer(2, 2, "me", true, kOnlookerState, 0), 0);
    EXPECT_EQ(Str(s.names[0]), "me");
    EXPECT_EQ(s.sexFlags[0], 0);
    EXPECT_EQ(s.currentPlays[0][0], 0);
}

TEST(TableState, LongNicknamesAreCutAndTerminated) {
    TableState s;
    const std::string longName(80, 'n');
    s.EnterPlayer(0, 0, longName.c_str(), true, 0, 0);
    // 80 characters are cut to 63, which leaves the last of 64 places for the terminator.
    EXPECT_EQ(Str(s.names[0]), std::string(63, 'n'));
    // A null name is stored as an empty one, and the player still gets a view.
    EXPECT_EQ(s.EnterPlayer(3, 0, nullptr, false, 0, 0), 3);
    EXPECT_EQ(Str(s.names[3]), "");
}

TEST(TableState, DeparturesKeepThePreviousNamesAndTheScores) {
    TableState s;
    const char* names[] = {"a", "b", "c", "d"};
    // With own seat 0 the seat and the view are the same number, so LeavePlayer below can be given
    // either.
    for (int seat = 0; seat < 4; ++seat) s.EnterPlayer(seat, 0, names[seat], seat == 0, 0, 1);
    s.lastResults[2] = 30;
    s.totals[2] = 50;
    s.LeavePlayer(2);
    EXPECT_EQ(Str(s.names[2]), "");
    EXPECT_EQ(s.sexFlags[2], 0);
    EXPECT_EQ(Str(s.previousNames[2]), "c");
    EXPECT_EQ(s.lastResults[2], 30);
    EXPECT_EQ(s.totals[2], 50);
    // A newcomer sets its own previous name; the next departure copies the current names.
    s.EnterPlayer(2, 0, "e", false, 0, 0);
    EXPECT_EQ(Str(s.previousNames[2]), "e");
    s.LeavePlayer(1);
    EXPECT_EQ(Str(s.previousNames[1]), "b");
    // The departure of view 1 copied the names as they stood, so view 2 keeps "e" and does not
    // fall back to "c".
    EXPECT_EQ(Str(s.previousNames[2]), "e");
    // Having no view to clear, this call must leave the stored names alone.
    s.LeavePlayer(kNoView);
    EXPECT_EQ(Str(s.previousNames[2]), "e");

    s.LeaveAll();
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(Str(s.names[v]), "");
        EXPECT_EQ(s.sexFlags[v], 0);
    }
    EXPECT_EQ(Str(s.previousNames[0]), "a");
    // View 1 was already empty when LeaveAll copied the names, so its earlier "b" is overwritten.
    EXPECT_EQ(Str(s.previousNames[1]), "");
    EXPECT_EQ(Str(s.previousNames[2]), "e");
}

TEST(TableState, StartCountdownHasOneOwner) {
    TableState s;
    EXPECT_TRUE(s.ClaimStartCountdown(0));
    EXPECT_FALSE(s.ClaimStartCountdown(0));  // a second start does not restart it
    // A view that does not hold the countdown cannot release it.
    EXPECT_FALSE(s.ReleaseStartCountdown(1));
    EXPECT_EQ(s.countdownOwner, 0);
    EXPECT_TRUE(s.ReleaseStartCountdown(0));
    EXPECT_EQ(s.countdownOwner, kNoView);
    EXPECT_FALSE(s.ReleaseStartCountdown(0));
    EXPECT_FALSE(s.ClaimStartCountdown(kNoView));
    // kNoView is also the value of a free countdown, so a bare comparison with the owner would
    // wrongly accept it.
    EXPECT_FALSE(s.ReleaseStartCountdown(kNoView));
    EXPECT_EQ(s.countdownOwner, kNoView);
}

}  // namespace
