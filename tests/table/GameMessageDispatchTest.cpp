/*
 * Exercises DispatchGameMessage, which takes a message id, a payload pointer, a length and a
 * handler, decodes the payload and calls the handler method for that id. Two test handlers observe
 * it: one logs the ids it was called with, the other keeps a single decoded field per message. The
 * boolean result is checked together with the log, because a false can come from the dispatcher
 * before any handler runs or from the handler itself. Payloads are built byte by byte, so the
 * expected offsets and byte order are fixed by the tests rather than by the message structs.
 */
#include "table/GameMessageDispatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records which handler ran; refuses when told to.
class Recorder : public GameMessageHandler {
public:
    // Ids in call order, so a test can tell a missing call, a repeated call and a call to the
    // wrong handler apart.
    std::vector<int> calls;
    // Becomes the return value of every handler here. While it is true, a false from the
    // dispatcher must be the dispatcher's own refusal.
    bool accept = true;
    MsgPlay lastPlay;
    MsgTimerStart lastTimer;

    // Each override passes the id it stands for, not one received from the dispatcher, so a
    // message routed to the wrong method leaves the wrong number in the log. The call is logged
    // even when it is then refused.
    bool Took(GameMsgId id) {
        calls.push_back(static_cast<int>(id));
        return accept;
    }
    bool OnMsgGameRule(const MsgGameRule&) override { return Took(GameMsgId::GameRule); }
    bool OnMsgDeal(const MsgDeal&) override { return Took(GameMsgId::Deal); }
    bool OnMsgSeeCards(const MsgSeeCards&) override { return Took(GameMsgId::SeeCards); }
    bool OnMsgWatchedHand(const MsgWatchedHand&) override { return Took(GameMsgId::WatchedHand); }
    bool OnMsgAutoPlay(const MsgAutoPlay&) override { return Took(GameMsgId::AutoPlay); }
    bool OnMsgTimerStart(const MsgTimerStart& m) override {
        lastTimer = m;
        return Took(GameMsgId::TimerStart);
    }
    bool OnMsgStartGame(const MsgStartGame&) override { return Took(GameMsgId::StartGame); }
    bool OnMsgTurn(const MsgTurn&) override { return Took(GameMsgId::Turn); }
    bool OnMsgPlay(const MsgPlay& m) override {
        lastPlay = m;
        return Took(GameMsgId::Play);
    }
    bool OnMsgShout(const MsgShout&) override { return Took(GameMsgId::Shout); }
    bool OnMsgShoutEnd(const MsgShoutEnd&) override { return Took(GameMsgId::ShoutEnd); }
    bool OnMsgReconnect(const MsgReconnect&) override { return Took(GameMsgId::Reconnect); }
    bool OnMsgNewTrick(const MsgNewTrick&) override { return Took(GameMsgId::NewTrick); }
    bool OnMsgSmallCards(const MsgSmallCards&) override { return Took(GameMsgId::SmallCards); }
    bool OnMsgSeatScores(const MsgSeatScores&) override { return Took(GameMsgId::SeatScores); }
    bool OnMsgCardCounts(const MsgCardCounts&) override { return Took(GameMsgId::CardCounts); }
    bool OnMsgInfoValue(const MsgInfoValue&) override { return Took(GameMsgId::InfoValue); }
    bool OnMsgFinishOrder(const MsgFinishOrder&) override { return Took(GameMsgId::FinishOrder); }
    bool OnMsgEndGame(const MsgEndGame&) override { return Took(GameMsgId::EndGame); }
    bool OnMsgPartnerRevealed(const MsgPartnerRevealed&) override {
        return Took(GameMsgId::PartnerRevealed);
    }
    bool OnMsgEventVoice(const MsgEventVoice&) override { return Took(GameMsgId::EventVoice); }
    bool OnMsgVideoUserId(const MsgVideoUserId&) override { return Took(GameMsgId::VideoUserId); }
    bool OnMsgVideoUserIds(const MsgVideoUserIds&) override {
        return Took(GameMsgId::VideoUserIds);
    }
};

// Pairs of message id and exact payload length in bytes, one for each method Recorder overrides. A
// new handled message needs an entry here as well as an override there.
constexpr std::pair<int, int> kHandled[] = {
    {1026, 116}, {1028, 30}, {1029, 41}, {1031, 28}, {1032, 2},  {1033, 5},
    {1034, 2},   {1035, 9},  {1036, 42}, {1037, 2},  {1038, 3},  {1039, 296},
    {1040, 1},   {1041, 29}, {1042, 4},  {1043, 16}, {1044, 4},  {1045, 16},
    {1046, 161}, {1051, 3},  {1052, 2},  {1056, 6},  {1057, 16},
};

TEST(GameMessageDispatch, EachIdReachesItsHandlerOnlyAtItsExactLength) {
    // Must stay longer than the largest length in kHandled plus one, since the n + 1 call claims
    // that many bytes: 296 + 1 = 297 fits in 400. All zeros also gives the play message seat 0,
    // which is accepted.
    const std::vector<std::uint8_t> zeros(400, 0);
    for (auto [id, length] : kHandled) {
        SCOPED_TRACE(id);
        const auto n = static_cast<std::size_t>(length);
        const auto u = static_cast<std::uint16_t>(id);
        Recorder r;
        // For id 1040, whose length is 1, this is the empty payload.
        EXPECT_FALSE(DispatchGameMessage(u, zeros.data(), n - 1, r));
        EXPECT_FALSE(DispatchGameMessage(u, zeros.data(), n + 1, r));
        // A null payload is refused even though the length is right.
        EXPECT_FALSE(DispatchGameMessage(u, nullptr, n, r));
        EXPECT_TRUE(r.calls.empty());
        EXPECT_TRUE(DispatchGameMessage(u, zeros.data(), n, r));
        EXPECT_EQ(r.calls, std::vector<int>{id});
        // With a valid payload the handler still runs, so this false shows that the handler's own
        // refusal is passed back to the caller.
        r.accept = false;
        EXPECT_FALSE(DispatchGameMessage(u, zeros.data(), n, r));
    }
}

TEST(GameMessageDispatch, APlayOfNoSeatIsRefused) {
    std::vector<std::uint8_t> play(42, 0);
    Recorder r;
    // 4 is the first value outside seats 0 to 3, and 255 is the largest a byte can hold.
    for (int seat : {4, 5, 255}) {
        play[0] = static_cast<std::uint8_t>(seat);
        EXPECT_FALSE(DispatchGameMessage(1036, play.data(), play.size(), r)) << seat;
    }
    EXPECT_TRUE(r.calls.empty());
    // The highest valid seat. The same buffer is now accepted, so the seat byte was what caused
    // the refusals above.
    play[0] = 3;
    play[1] = 1;
    // The card list of a play starts at offset 7, so this byte must come out as cards[0].
    play[7] = 40;
    EXPECT_TRUE(DispatchGameMessage(1036, play.data(), play.size(), r));
    EXPECT_EQ(r.lastPlay.seat, 3);
    EXPECT_EQ(r.lastPlay.cards[0], 40);
}

TEST(GameMessageDispatch, DecodedFieldsReachTheHandler) {
    // One byte followed by a 32-bit little-endian number: 20, 0, 0, 0 reads as 20, whereas
    // big-endian order would give 0x14000000.
    const std::uint8_t timer[] = {1, 20, 0, 0, 0};
    Recorder r;
    EXPECT_TRUE(DispatchGameMessage(1033, timer, sizeof timer, r));
    EXPECT_EQ(r.lastTimer, (MsgTimerStart{1, 20}));
}

TEST(GameMessageDispatch, IgnoredAndUnknownIds) {
    const std::vector<std::uint8_t> bytes(100, 7);
    Recorder r;
    // These ids are accepted at any length, including zero, without a handler being called.
    for (int id : {1049, 1054, 1055}) {
        for (std::size_t n : {0u, 3u, 100u}) {
            EXPECT_TRUE(DispatchGameMessage(static_cast<std::uint16_t>(id), bytes.data(), n, r));
        }
    }
    // 1050 also reaches no handler, but unlike the ids above it is accepted only at exactly 64
    // bytes.
    EXPECT_TRUE(DispatchGameMessage(1050, bytes.data(), 64, r));
    EXPECT_FALSE(DispatchGameMessage(1050, bytes.data(), 63, r));
    EXPECT_FALSE(DispatchGameMessage(1050, bytes.data(), 65, r));
    // Ids with no meaning to the dispatcher are refused whatever the length. Several lie in gaps
    // between handled ids, so a plain range check on the id would not pass this test.
    for (int id : {1027, 1030, 1047, 1048, 1053, 1058, 1059, 1, 2000}) {
        for (std::size_t n : {0u, 1u, 2u, 33u}) {
            EXPECT_FALSE(DispatchGameMessage(static_cast<std::uint16_t>(id), bytes.data(), n, r));
        }
    }
    // Covers all the loops above: even the accepted messages must not have reached a handler.
    EXPECT_TRUE(r.calls.empty());
}

// Keeps the one field of each message that sits furthest into its payload, so a handler
// that is handed a shifted or cut payload shows a wrong value.
class LastFields : public GameMessageHandler {
public:
    // Starts at a value no case expects, so a handler that never ran shows up as a mismatch. The
    // wide type holds byte, signed and unsigned 32-bit fields without changing their value.
    long long seen = -1;
    bool OnMsgDeal(const MsgDeal& m) override { return Keep(m.cards[26]); }
    bool OnMsgSeeCards(const MsgSeeCards& m) override { return Keep(m.nickname[31]); }
    bool OnMsgWatchedHand(const MsgWatchedHand& m) override { return Keep(m.cards[26]); }
    bool OnMsgTurn(const MsgTurn& m) override { return Keep(m.phase); }
    bool OnMsgPlay(const MsgPlay& m) override { return Keep(m.jokers.pairs[3].point); }
    bool OnMsgReconnect(const MsgReconnect& m) override { return Keep(m.lastPlayType); }
    bool OnMsgSmallCards(const MsgSmallCards& m) override { return Keep(m.cards[26]); }
    bool OnMsgEndGame(const MsgEndGame& m) override { return Keep(m.results[3]); }
    bool OnMsgVideoUserId(const MsgVideoUserId& m) override { return Keep(m.seat); }
    bool OnMsgVideoUserIds(const MsgVideoUserIds& m) override { return Keep(m.ids[3]); }

private:
    bool Keep(long long v) {
        seen = v;
        return true;
    }
};

TEST(GameMessageDispatch, TheWholePayloadReachesTheHandler) {
    // Byte i of each payload is i mod 256; the expected value is read off the message's
    // layout by hand.
    const struct {
        // Multi-byte fields are little-endian, so the byte at the lowest offset is the lowest
        // digit pair. For 1039, offset 280 holds 280 - 256 = 24 = 0x18, and the next three bytes
        // are 0x19, 0x1A and 0x1B, giving 0x1B1A1918. For 1046 the top byte is 0x9C, so the result
        // is negative as a signed 32-bit number, hence the cast.
        std::uint16_t id;
        std::size_t length;
        long long expected;
    } cases[] = {
        {1028, 30, 29},                                       // last card byte
        {1029, 41, 40},                                       // last nickname byte
        {1031, 28, 27},                                       // last card byte
        {1035, 9, 0x08070605},                                // phase at 5
        {1036, 42, 41},                                       // point of the fourth joker pair
        {1039, 296, 0x1B1A1918},                              // last play type at 280
        {1041, 29, 28},                                       // last card byte
        {1046, 161, static_cast<std::int32_t>(0x9C9B9A99u)},  // seat 3's result at 153
        {1056, 6, 5},                                         // seat at 5
        {1057, 16, 0x0F0E0D0C},                               // seat 3's id at 12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::uint8_t> bytes(c.length);
        for (std::size_t i = 0; i < c.length; ++i) bytes[i] = static_cast<std::uint8_t>(i);
        if (c.id == 1036) bytes[0] = 3;  // a play must name a seat
        // A fresh handler for each case keeps an earlier value from standing in for a call that
        // did not happen.
        LastFields h;
        EXPECT_TRUE(DispatchGameMessage(c.id, bytes.data(), bytes.size(), h));
        EXPECT_EQ(h.seen, c.expected);
    }
}

// Varies seat and card count independently: seat 3 passes with 0 or 27 cards, and seat 4 fails
// with 0 or 3. Seats 128 and 255 would turn negative if the byte were read as signed, and so could
// slip past a check that only looks for values above 3.
TEST(GameMessageDispatch, OnlyThePlaysSeatDecidesItsRefusal) {
    const struct {
        int seat;
        int count;
        bool accepted;
    } cases[] = {
        {0, 0, true},  {3, 0, true},    {3, 27, true},   {4, 0, false},
        {4, 3, false}, {127, 1, false}, {128, 1, false}, {255, 27, false},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> play(42, 0);
        play[0] = static_cast<std::uint8_t>(c.seat);
        play[1] = static_cast<std::uint8_t>(c.count);
        play[3] = 1;  // a single
        play[7] = 13;
        Recorder r;
        EXPECT_EQ(DispatchGameMessage(1036, play.data(), play.size(), r), c.accepted)
            << c.seat << "/" << c.count;
        // Refusal has to happen before the handler is called, so a refused play leaves the log
        // empty.
        EXPECT_EQ(r.calls.size(), c.accepted ? 1u : 0u) << c.seat;
    }
    // Seat bytes of 4 and above are no reason to refuse the other messages that carry one.
    Recorder r;
    // Ids 1032, 1037 and 1052 all take two bytes, so one payload serves the three of them.
    const std::uint8_t seatFour[] = {4, 1};
    EXPECT_TRUE(DispatchGameMessage(1032, seatFour, sizeof seatFour, r));
    EXPECT_TRUE(DispatchGameMessage(1037, seatFour, sizeof seatFour, r));
    EXPECT_TRUE(DispatchGameMessage(1052, seatFour, sizeof seatFour, r));
    EXPECT_EQ(r.calls, (std::vector<int>{1032, 1037, 1052}));
}

}  // namespace
