/*
 * Checks a table that keeps seated players and onlookers apart, fed by player records, ready
 * messages and leaves. A record with state 5 makes an onlooker, while the state 0 records here
 * take a seat if the seat lies on the table. Later calls find users by their 64-bit id. Most cases
 * build a fresh table for four players, apply messages in order and compare the returned entry or
 * leave with what the table then holds.
 */
#include "frame/view/SeatTable.h"

#include <gtest/gtest.h>

#include "frame/view/InnerMessages.h"
#include "tests/frame/view/Records.h"

using viewtest::MakePlayer;

namespace {

// The low half has its top bit set, so an id put together with sign extension or cut to 32 bits
// would not match it.
constexpr std::uint64_t kOwnId = (7ull << 32) | 0x80000001ull;

// Uses the same halves as kOwnId, 7 and 0x80000001, so the table takes the record for the user's
// own.
PlayerInfo Own(std::int16_t state, std::int16_t seat) {
    return MakePlayer({7, 0x80000001u, "me", state, seat, 0});
}

// The own seat is view 0 and the others follow in seat order: view = (seat - own + count) % count.
// With own seat 2 of 4, seat 1 gives (1 - 2 + 4) % 4 = 3.
TEST(SeatTable, SeatsAndViewsFromTheOwnSeat) {
    SeatTable table(4, kOwnId);
    table.ApplyPlayerInfo(Own(0, 2));
    ASSERT_EQ(table.ownSeat(), 2);
    const std::uint8_t views[] = {2, 3, 0, 1};
    // With own seat 2 of 4 the mapping is its own inverse, so both arrays are equal. The
    // three-seat case below is the one that tells the two directions apart.
    const std::uint8_t seats[] = {2, 3, 0, 1};
    for (std::uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.SeatToView(i), views[i]) << int(i);
        EXPECT_EQ(table.ViewToSeat(i), seats[i]) << int(i);
        EXPECT_EQ(table.GetSeatRecordByView(i), table.GetSeatRecord(seats[i]));
    }
    // An index past the last seat maps to 0, which is also a valid result, so the return value
    // alone does not show a bad index. GetSeatRecord answers the same index with null.
    EXPECT_EQ(table.SeatToView(4), 0);
    EXPECT_EQ(table.ViewToSeat(4), 0);
    EXPECT_EQ(table.GetSeatRecord(4), nullptr);

    // Three seats: own seat 2 is view 0, seat 0 view 1, seat 1 view 2.
    table.SetSeatCount(3);
    EXPECT_EQ(table.SeatToView(0), 1);
    EXPECT_EQ(table.ViewToSeat(2), 1);
    EXPECT_EQ(table.GetSeatRecord(3), nullptr);
}

// The player count given to the constructor is both the upper limit and the fallback: 0, 5 and 9
// all give 4, while 2 is taken as it is.
TEST(SeatTable, SeatCountOutOfRangeIsThePlayerCount) {
    SeatTable table(4, kOwnId);
    for (int n : {0, 9, 5}) {
        table.SetSeatCount(static_cast<std::uint8_t>(n));
        EXPECT_EQ(table.SeatCount(), 4) << n;
    }
    table.SetSeatCount(2);
    EXPECT_EQ(table.SeatCount(), 2);
}

// An empty seat is one whose userId is 0; its record still exists and still carries its own index.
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
    // For an onlooker the seat in the record is the one being watched, so ownSeat is 2 although
    // seat 2 stays empty.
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
    // Ready returns the seat it found and sets that seat's state to 2, which the second record,
    // sent with state 0, must not undo.
    ASSERT_EQ(table.ApplyReady(9), 1);
    auto second = table.ApplyPlayerInfo(MakePlayer({0, 9, "ann2", 0, 1}));
    EXPECT_EQ(second.kind, SeatTable::Entry::kUpdated);
    EXPECT_EQ(std::string(second.record.nickname), "ann2");
    EXPECT_EQ(second.record.state, 2);  // the seat's state is kept
    // The count goes up with each seat record applied, not with each occupied seat: ann alone,
    // sent twice, counts as 2.
    EXPECT_EQ(table.SeatedPlayers(), 2);
    EXPECT_EQ(table.ownMode(), kOwnModeNone);
}

TEST(SeatTable, SeatOutsideTheTableChangesNoSeat) {
    SeatTable table(4, kOwnId);
    // The seat arrives as a signed 16-bit number, so the values cover one past the end, a negative
    // one and one that does not fit in a byte.
    for (std::int16_t seat : {4, -1, 300}) {
        auto entry = table.ApplyPlayerInfo(MakePlayer({0, 9, "x", 0, seat}));
        EXPECT_EQ(entry.kind, SeatTable::Entry::kNone) << seat;
    }
    EXPECT_EQ(table.FindSeatByUserId(9), -1);
    // The three refused records still count, although none of them filled a seat.
    EXPECT_EQ(table.SeatedPlayers(), 3);
}

TEST(SeatTable, LeaveAndReadyFindTheSeatByTheWholeId) {
    SeatTable table(4, kOwnId);
    // The low half alone, 0x80000000, must find nobody; only the id with its high half 1 matches
    // seat 3.
    const std::uint64_t id = (1ull << 32) | 0x80000000ull;
    table.ApplyPlayerInfo(MakePlayer({1, 0x80000000u, "top", 0, 3}));
    EXPECT_EQ(table.FindSeatByUserId(0x80000000ull), -1);
    EXPECT_EQ(table.ApplyReady(id), 3);
    EXPECT_EQ(table.GetSeatRecord(3)->state, 2);
    // The returned record still has the nickname after the seat has been cleared, so a caller can
    // name the user who left.
    auto leave = table.ApplyLeave(id);
    EXPECT_TRUE(leave.seated);
    EXPECT_FALSE(leave.isOwn);
    EXPECT_FALSE(leave.watchedPlayerLeft);
    EXPECT_EQ(std::string(leave.record.nickname), "top");
    EXPECT_EQ(table.GetSeatRecord(3)->userId, 0u);
    EXPECT_EQ(table.SeatedPlayers(), 0);
}

// Empty seats hold userId 0, so a plain comparison would match id 0 with seat 0, mark it ready and
// lower the count on a leave.
TEST(SeatTable, IdZeroSitsOnNoEmptySeat) {
    SeatTable table(4, kOwnId);
    EXPECT_EQ(table.ApplyReady(0), -1);
    EXPECT_FALSE(table.ApplyLeave(0).seated);
    EXPECT_EQ(table.SeatedPlayers(), 0);
    EXPECT_EQ(table.GetSeatRecord(0)->state, 0);
}

TEST(SeatTable, OnlookerLeavesAndTheWatchedPlayerLeaves) {
    SeatTable table(4, kOwnId);
    // The own user watches seat 1. Only the leave of the player on that seat, 41, reports
    // watchedPlayerLeft; 42 on seat 3 does not.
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
    // The new record takes the place of the old one, so the order of the onlookers stays: 40
    // first, then 43.
    EXPECT_STREQ(table.Onlookers()[0].nickname, "renamed");
    EXPECT_EQ(table.Onlookers()[1].userId, 43u);
    table.ApplyLeave(40);
    EXPECT_EQ(table.FindOnlooker(40), -1);
    ASSERT_EQ(table.Onlookers().size(), 1u);
    EXPECT_EQ(table.SeatedPlayers(), 0);
}

// A user who watched and then took a seat (or sat and then watched) leaves through the
// seat: the leave removes the onlooker record as well, so a stream of users that pass
// through both leaves no record behind.
TEST(SeatTable, ALeaveThroughTheSeatAlsoEndsTheOnlookerRecord) {
    SeatTable table(4, kOwnId);
    for (std::uint32_t id = 1; id <= 10000; ++id) {
        // Odd ids watch first and then sit on seat 1 or 3; even ids sit on seat 0 or 2 and then
        // watch. Each user leaves before the next arrives, so the seat is free again.
        const auto seat = static_cast<std::int16_t>(id % 4);
        if (id % 2) {
            table.ApplyPlayerInfo(MakePlayer({0, id, "w", 5, 0}));
            table.ApplyPlayerInfo(MakePlayer({0, id, "w", 0, seat}));
        } else {
            table.ApplyPlayerInfo(MakePlayer({0, id, "w", 0, seat}));
            table.ApplyPlayerInfo(MakePlayer({0, id, "w", 5, 0}));
        }
        const auto leave = table.ApplyLeave(id);
        ASSERT_TRUE(leave.seated) << id;
        ASSERT_EQ(table.FindOnlooker(id), -1) << id;
    }
    EXPECT_TRUE(table.Onlookers().empty());
    for (std::uint8_t i = 0; i < 4; ++i) EXPECT_EQ(table.GetSeatRecord(i)->userId, 0u);
}

// Floods of distinct onlookers, the same ones again, and leaves of ids nobody has: one
// record per user present, none after they have all left.
TEST(SeatTable, OnlookerFloodsKeepOneRecordPerUserPresent) {
    SeatTable table(4, kOwnId);
    for (int round = 0; round < 2; ++round)
        for (std::uint32_t id = 1; id <= 3000; ++id)
            table.ApplyPlayerInfo(MakePlayer({round ? 1u : 0u, id, "o", 5, 0}));
    EXPECT_EQ(table.Onlookers().size(), 6000u);  // high half 0 and 1: distinct users
    for (std::uint32_t id = 1; id <= 3000; ++id)
        table.ApplyPlayerInfo(MakePlayer({0, id, "again", 5, 0}));
    EXPECT_EQ(table.Onlookers().size(), 6000u);
    // These ids have high half 0 and lie above 3000, so they match neither group of onlookers.
    for (std::uint32_t id = 5001; id <= 9000; ++id) table.ApplyLeave(id);  // nobody's ids
    EXPECT_EQ(table.Onlookers().size(), 6000u);
    for (std::uint32_t high = 0; high < 2; ++high)
        for (std::uint32_t id = 1; id <= 3000; ++id) table.ApplyLeave(inner::UserId(high, id));
    EXPECT_TRUE(table.Onlookers().empty());
    // Thousands of leaves by users without a seat must not push the count below zero.
    EXPECT_EQ(table.SeatedPlayers(), 0);
}

// The own leave clears the whole table, ann on seat 2 included, and each cleared record keeps its
// seat index.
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
