// The frame's routing of queued inner messages into its seats, game state and countdowns,
// on a frame that has no window, parts or table view.
#include <gtest/gtest.h>

#include "frame/view/GameFrame.h"
#include "tests/frame/view/Records.h"

namespace {

using viewtest::MakePlayer;
using viewtest::Put;
using viewtest::Record;

// Googletest builds a new fixture for each test, so seats, table number and game flag start fresh
// and no test depends on another's order.
class GameFrameRouting : public ::testing::Test {
protected:
    // Dispatches right after queuing, so the queue is drained again and the next line can check
    // the effect. The size is narrowed to 16 bits, so a record must stay below 65536 bytes.
    void Queue(std::uint16_t id, const Record& record) {
        frame.QueuePacket(id, record.data(), static_cast<std::uint16_t>(record.size()));
        frame.DispatchQueuedMessage();
    }
    void QueuePlayer(const viewtest::Player& p) {
        const PlayerInfo info = MakePlayer(p);
        Queue(FWXY_PLAYERINFO, Record(info.bytes, info.bytes + PlayerInfo::kSize));
    }
    // The high half of the user id comes first, at offset 0, and the low half at 4; the rest stays
    // zero.
    static Record Id(std::size_t size, std::uint32_t high, std::uint32_t low) {
        Record r(size);
        Put(r, 0, high);
        Put(r, 4, low);
        return r;
    }

    GameFrame frame{{"client"}};
};

TEST_F(GameFrameRouting, PlayersFillSeatsAndLeave) {
    QueuePlayer({0, 11, "ann", 0, 1});
    QueuePlayer({0, 12, "bob", 0, 3});
    // Eve names seat 1, which ann already holds: an onlooker must neither displace the seated
    // player nor raise the count.
    QueuePlayer({0, 13, "eve", 5, 1});  // an onlooker
    EXPECT_EQ(frame.GetPlayerCount(), 2);
    EXPECT_STREQ(frame.GetSeatRecord(1)->nickname, "ann");
    EXPECT_EQ(frame.GetSeatRecord(3)->userId, 12u);
    EXPECT_EQ(frame.Seats().Onlookers().size(), 1u);

    // The message carries a user id and no seat, so the frame has to find seat 3 from id 12.
    Queue(FWXY_PLAYERREADY, Id(12, 0, 12));
    EXPECT_EQ(frame.GetSeatRecord(3)->state, 2);
    Queue(FWXY_PLAYERREADY, Id(11, 0, 11));  // one byte short: ignored
    EXPECT_EQ(frame.GetSeatRecord(1)->state, 0);

    Queue(FWXY_PLAYERLEAVE, Id(72, 0, 11));
    EXPECT_EQ(frame.GetSeatRecord(1)->userId, 0u);
    EXPECT_EQ(frame.GetPlayerCount(), 1);
    // Id 13 sits in no seat, so the leave has to be matched against the onlookers as well.
    Queue(FWXY_PLAYERLEAVE, Id(72, 0, 13));
    EXPECT_TRUE(frame.Seats().Onlookers().empty());
}

TEST_F(GameFrameRouting, GameStartAndEndOnlyAtFourBytes) {
    Queue(FWXY_GAMESTART, Record(4));
    EXPECT_EQ(frame.IsGameRunning(), 1);
    Queue(FWXY_GAMEEND, Record(5));
    EXPECT_EQ(frame.IsGameRunning(), 1);
    Queue(FWXY_GAMEEND, Record(4));
    EXPECT_EQ(frame.IsGameRunning(), 0);
}

TEST_F(GameFrameRouting, TableDataKeepsTheNumber) {
    Record data(16);
    Put<std::uint16_t>(data, 8, 21);
    Queue(FWXY_TABLEDATA, data);
    EXPECT_EQ(frame.GetTableNumber(), 21);
    // One byte too long: its number 5 must not replace the 21 already kept.
    Record wrong(17);
    Put<std::uint16_t>(wrong, 8, 5);
    Queue(FWXY_TABLEDATA, wrong);
    EXPECT_EQ(frame.GetTableNumber(), 21);
}

TEST_F(GameFrameRouting, WebAddressesAreKeptByKind) {
    Record url(260);
    Put<std::uint32_t>(url, 0, 1);
    viewtest::PutText(url, 4, "https://pay.example/");
    Queue(FWXY_WEBURL, url);
    // The buffer still holds the pay address, so a kind 7 wrongly taken as shop or help would fill
    // one of the addresses checked below.
    Put<std::uint32_t>(url, 0, 7);  // a kind without an address of its own
    Queue(FWXY_WEBURL, url);
    EXPECT_EQ(frame.PayAddress(), "https://pay.example/");
    EXPECT_TRUE(frame.ShopAddress().empty());
    EXPECT_TRUE(frame.HelpAddress().empty());
}

TEST_F(GameFrameRouting, EachRecordIsRemovedWhateverItsHandlerDid) {
    // The five records are queued before the first dispatch. Each dispatch must remove exactly
    // one, or the peek after five rounds would still find a record.
    for (std::uint16_t id : {0, 3, 1024, 1026, 2000}) frame.QueuePacket(id, Record(4).data(), 4);
    for (int i = 0; i < 5; ++i) frame.DispatchQueuedMessage();
    std::uint16_t id = 0, length = 0;
    EXPECT_EQ(frame.PeekPacket(&id, &length), nullptr);
}

TEST_F(GameFrameRouting, ServicesWithoutAConnection) {
    EXPECT_FALSE(frame.Send(2000, Record(2040).data(), 2040));  // no socket
    EXPECT_FALSE(frame.Send(2000, Record(2041).data(), 2041));
    EXPECT_EQ(frame.SetTimer(7, 0), 0);
    EXPECT_EQ(frame.SetTimer(1, 3), 1);
    EXPECT_EQ(frame.SetTimer(1, 0), 1);
    EXPECT_EQ(frame.GetFrameButton(0), nullptr);
    EXPECT_EQ(frame.GetFrameButton(12), nullptr);
    // A count of 0 is not taken over; the frame still reports 4 seats.
    frame.SetSeatCount(0);
    EXPECT_EQ(frame.GetSeatCount(), 4);
    EXPECT_FALSE(frame.IsCountdownRunning());
    frame.ExitAfterCountdown(5);  // no socket: the leave message is not sent, the countdown runs
    EXPECT_TRUE(frame.IsCountdownRunning());
    EXPECT_TRUE(frame.QueryClose());
}

}  // namespace
