#include "frame/view/SeatTable.h"

#include <gtest/gtest.h>

#include "tests/frame/view/Records.h"

using viewtest::MakePlayer;

namespace {

constexpr std::uint64_t kOwnId = (7ull << 32) | 0x80000001ull;

PlayerInfo Own(std::int16_t state, std::int16_t seat) {
    return MakePlayer({7, 0x80000001u, "me", state, seat, 0});
}

TEST(SeatTable, SeatsAndViewsFromTheOwnSeat) {
    SeatTable table(4, kOwnId);
    table.ApplyPlayerInfo(Own(0, 2));
    ASSERT_EQ(table.ownSeat(), 2);
    const std::uint8_t views[] = {2, 3, 0, 1};
    const std::uint8_t seats[] = {2, 3, 0, 1};
    for (std::uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.SeatToView(i), views[i]) << int(i);
        EXPECT_EQ(table.ViewToSeat(i), seats[i]) << int(i);
        EXPECT_EQ(table.GetSeatRecordByView(i), table.GetSeatRecord(seats[i]));
    }
    EXPECT_EQ(table.SeatToView(4), 0);
    EXPECT_EQ(table.ViewToSeat(4), 0);
    EXPECT_EQ(table.GetSeatRecord(4), nullptr);

    // Three seats: own seat 2 is view 0, seat 0 view 1, seat 1 view 2.
    table.SetSeatCount(3);
    EXPECT_EQ(table.SeatToView(0), 1);
    EXPECT_EQ(table.ViewToSeat(2), 1);
    EXPECT_EQ(table.GetSeatRecord(3), nullptr);
}

TEST(SeatTable, SeatCountOutOfRangeIsThePlayerCount) {
    SeatTable table(4, kOwnId);
    for (int n : {0, 9, 5}) {
        table.SetSeatCount(static_cast<std::uint8_t>(n));
        EXPECT_EQ(table.SeatCount(), 4) << n;
    }
    table.SetSeatCount(2);
    EXPECT_EQ(table.SeatCount(), 2);
}

TEST(SeatTable, ResetLeavesEachSeatEmptyWithItsIndex) {
    SeatTable table(4, kOwnId);
    for (std::uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.GetSeatRecord(i)->seat, i);
        EXPECT_EQ(table.GetSeatRecord(i)->userId, 0u);
        EXPECT_EQ(table.GetSeatRecord(i)->nickname[0], 0);
    }
}

TEST(SeatTable, OwnOnlookerRecordFillsNoSeat) {
    SeatTable table(4, kOwnId);
    auto entry = table.ApplyPlayerInfo(Own(5, 2));
    EXPECT_EQ(table.ownMode(), kOwnModeOnlooker);
    EXPECT_EQ(table.ownSeat(), 2);
    EXPECT_EQ(table.ownName(), "me");
    EXPECT_EQ(entry.kind, SeatTable::Entry::kEntered);
    EXPECT_TRUE(entry.isOwn);
    EXPECT_EQ(entry.record.state, 5);
    ASSERT_EQ(table.Onlookers().size(), 1u);
    EXPECT_EQ(table.Onlookers()[0].userId, kOwnId);
    EXPECT_EQ(table.SeatedPlayers(), 0);
    for (std::uint8_t i = 0; i < 4; ++i) EXPECT_EQ(table.GetSeatRecord(i)->userId, 0u);
}

TEST(SeatTable, SecondRecordUpdatesAndStillCounts) {
    SeatTable table(4, kOwnId);
    auto first = table.ApplyPlayerInfo(MakePlayer({0, 9, "ann", 0, 1}));
    EXPECT_EQ(first.kind, SeatTable::Entry::kEntered);
    EXPECT_FALSE(first.isOwn);
    ASSERT_EQ(table.ApplyReady(9), 1);
    auto second = table.ApplyPlayerInfo(MakePlayer({0, 9, "ann2", 0, 1}));
    EXPECT_EQ(second.kind, SeatTable::Entry::kUpdated);
    EXPECT_EQ(std::string(second.record.nickname), "ann2");
    EXPECT_EQ(second.record.state, 2);  // the seat's state is kept
    EXPECT_EQ(table.SeatedPlayers(), 2);
    EXPECT_EQ(table.ownMode(), kOwnModeNone);
}

TEST(SeatTable, SeatOutsideTheTableChangesNoSeat) {
    SeatTable table(4, kOwnId);
    for (std::int16_t seat : {4, -1, 300}) {
        auto entry = table.ApplyPlayerInfo(MakePlayer({0, 9, "x", 0, seat}));
        EXPECT_EQ(entry.kind, SeatTable::Entry::kNone) << seat;
    }
    EXPECT_EQ(table.FindSeatByUserId(9), -1);
    EXPECT_EQ(table.SeatedPlayers(), 3);
}

TEST(SeatTable, LeaveAndReadyFindTheSeatByTheWholeId) {
    SeatTable table(4, kOwnId);
    const std::uint64_t id = (1ull << 32) | 0x80000000ull;
    table.ApplyPlayerInfo(MakePlayer({1, 0x80000000u, "top", 0, 3}));
    EXPECT_EQ(table.FindSeatByUserId(0x80000000ull), -1);
    EXPECT_EQ(table.ApplyReady(id), 3);
    EXPECT_EQ(table.GetSeatRecord(3)->state, 2);
    auto leave = table.ApplyLeave(id);
    EXPECT_TRUE(leave.seated);
    EXPECT_FALSE(leave.isOwn);
    EXPECT_FALSE(leave.watchedPlayerLeft);
    EXPECT_EQ(std::string(leave.record.nickname), "top");
    EXPECT_EQ(table.GetSeatRecord(3)->userId, 0u);
    EXPECT_EQ(table.SeatedPlayers(), 0);
}

TEST(SeatTable, IdZeroSitsOnNoEmptySeat) {
    SeatTable table(4, kOwnId);
    EXPECT_EQ(table.ApplyReady(0), -1);
    EXPECT_FALSE(table.ApplyLeave(0).seated);
    EXPECT_EQ(table.SeatedPlayers(), 0);
    EXPECT_EQ(table.GetSeatRecord(0)->state, 0);
}

TEST(SeatTable, OnlookerLeavesAndTheWatchedPlayerLeaves) {
    SeatTable table(4, kOwnId);
    table.ApplyPlayerInfo(Own(5, 1));
    table.ApplyPlayerInfo(MakePlayer({0, 40, "other", 5, 0}));
    table.ApplyPlayerInfo(MakePlayer({0, 41, "watched", 0, 1}));
    table.ApplyPlayerInfo(MakePlayer({0, 42, "across", 0, 3}));
    ASSERT_EQ(table.Onlookers().size(), 2u);
    EXPECT_FALSE(table.ApplyLeave(40).seated);
    EXPECT_EQ(table.FindOnlooker(40), -1);
    EXPECT_EQ(table.Onlookers().size(), 1u);
    EXPECT_FALSE(table.ApplyLeave(42).watchedPlayerLeft);
    EXPECT_TRUE(table.ApplyLeave(41).watchedPlayerLeft);
}

TEST(SeatTable, AnOnlookersNewRecordReplacesTheirsAndTheirLeaveRemovesThem) {
    SeatTable table(4, kOwnId);
    table.ApplyPlayerInfo(MakePlayer({0, 40, "other", 5, 0}));
    table.ApplyPlayerInfo(MakePlayer({0, 43, "second", 5, 0}));
    for (int i = 0; i < 3; ++i) {
        const auto entry = table.ApplyPlayerInfo(MakePlayer({0, 40, "renamed", 5, 0}));
        EXPECT_EQ(entry.kind, SeatTable::Entry::kEntered);  // the view is told each time
    }
    ASSERT_EQ(table.Onlookers().size(), 2u);
    EXPECT_STREQ(table.Onlookers()[0].nickname, "renamed");
    EXPECT_EQ(table.Onlookers()[1].userId, 43u);
    table.ApplyLeave(40);
    EXPECT_EQ(table.FindOnlooker(40), -1);
    ASSERT_EQ(table.Onlookers().size(), 1u);
    EXPECT_EQ(table.SeatedPlayers(), 0);
}

TEST(SeatTable, OwnLeaveEmptiesEverySeat) {
    SeatTable table(4, kOwnId);
    table.ApplyPlayerInfo(Own(0, 0));
    table.ApplyPlayerInfo(MakePlayer({0, 9, "ann", 0, 2}));
    auto leave = table.ApplyLeave(kOwnId);
    EXPECT_TRUE(leave.isOwn);
    EXPECT_TRUE(leave.seated);
    EXPECT_FALSE(leave.watchedPlayerLeft);
    for (std::uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.GetSeatRecord(i)->userId, 0u);
        EXPECT_EQ(table.GetSeatRecord(i)->seat, i);
    }
}

}  // namespace
