/*
 * Pins down the byte layout of the table messages in both directions. On the way out, records are
 * filled in, passed through Encode and compared with byte vectors written by hand; on the way in,
 * byte vectors go through Decode and the fields are compared. Padded builds mostly empty payloads,
 * while Counting builds payloads whose bytes differ by position, with CardsFrom predicting the
 * card arrays inside them. Integers are little-endian and packed without alignment, so many start
 * at odd offsets. The length tests tie the id-based check to the decoders: both must agree on one
 * exact size per message.
 */
#include "table/GameMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// `head` followed by zeros up to `size` bytes.
Bytes Padded(std::initializer_list<int> head, std::size_t size) {
    // The vector starts at its full size, and the loop below writes without a bounds check, so
    // `head` must not hold more values than `size`.
    Bytes b(size, 0);
    std::size_t i = 0;
    // Taking ints lets callers mix numbers, hex and characters in one list; the cast keeps the low
    // eight bits, so 0xFF is stored as 255.
    for (int v : head) b[i++] = static_cast<std::uint8_t>(v);
    return b;
}

template <std::size_t N>
Bytes ToVector(const std::array<std::uint8_t, N>& a) {
    // Turning the fixed array into a vector gives records of different sizes one common type for
    // the case tables, and the comparison then covers the length as well as the content.
    return Bytes(a.begin(), a.end());
}

// ---- What the client sends ----

TEST(GameMessagesOut, APassIsTheOwnSeatAndFortyOneZeros) {
    // Only the seat is set, so this also relies on count, type, cards and jokers defaulting to
    // zero in a fresh MsgPlay.
    MsgPlay pass;
    pass.seat = 2;
    EXPECT_EQ(ToVector(Encode(pass)), Padded({2}, 42));
}

TEST(GameMessagesOut, ByteTables) {
    // The play layout is seat, count and one voice byte at 0 to 2, the type in four bytes at 3 to
    // 6, and the cards from byte 7. The type value 3 therefore appears as 3, 0, 0, 0 directly
    // before the cards 5, 18, 31.
    MsgPlay triple;
    triple.seat = 3;
    triple.count = 3;
    triple.type = static_cast<std::int32_t>(PlayType::Triple);
    triple.cards = {5, 18, 31};
    Bytes tripleBytes = Padded({3, 3, 0, 3, 0, 0, 0, 5, 18, 31}, 42);

    // The joker pairs follow the 27 card slots, at 7 + 27 = 34, with two bytes each. Pair 0 fills
    // bytes 34 and 35 and pair 3 starts at 34 + 3 * 2 = 40. Pairs 1 and 2 are left empty to show
    // that unused pairs keep their place as zeros.
    MsgPlay withJokers;
    withJokers.seat = 1;
    withJokers.count = 4;
    withJokers.type = static_cast<std::int32_t>(PlayType::PairStraight);
    withJokers.cards = {5, 18, 6, 53};
    withJokers.jokers.pairs[0] = {53, 6};
    withJokers.jokers.pairs[3] = {54, 13};
    Bytes jokerBytes = Padded({1, 4, 0, 4, 0, 0, 0, 5, 18, 6, 53}, 42);
    jokerBytes[34] = 53;
    jokerBytes[35] = 6;
    jokerBytes[40] = 54;
    jokerBytes[41] = 13;

    // In two's complement -1 is four 0xFF bytes, so a type that is negative fills bytes 3 to 6 and
    // nothing around them.
    MsgPlay invalidType;
    invalidType.type = -1;
    Bytes invalidBytes = Padded({0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 42);

    // One type byte, two four-byte halves of the asker and a 32-byte nickname make 41 bytes. The
    // low half goes first, and 0x11223344 is written as 44 33 22 11.
    MsgSeeCards request;
    request.type = 2;
    request.askerLow = 0x11223344;
    request.askerHigh = 5;
    SetNickname(request.nickname, "ab");
    Bytes requestBytes = Padded({2, 0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0, 'a', 'b'}, 41);

    MsgVideoUserId video{1, 0x01020304, 3};
    MsgVideoUserId videoNegative{3, -2, 0};

    // The echo does not reuse the order of the received deal: the seat comes first with three zero
    // bytes behind it, then kind, count and the cards from byte 6. That makes 6 + 27 = 33 bytes,
    // against 30 for the deal itself.
    MsgDeal deal;
    deal.kind = 2;
    deal.seat = 3;
    deal.count = 2;
    deal.cards = {54, 1};
    deal.cards[26] = 9;  // bytes behind the count go out as received

    // Actual and expected bytes are both computed while the table is built, so the loop at the end
    // only compares them and names the case that differs.
    struct Case {
        const char* name;
        Bytes actual;
        Bytes expected;
    } cases[] = {
        {"triple", ToVector(Encode(triple)), tripleBytes},
        {"play with jokers", ToVector(Encode(withJokers)), jokerBytes},
        {"negative type", ToVector(Encode(invalidType)), invalidBytes},
        {"auto-play on", ToVector(Encode(MsgAutoPlay{2, 1})), {2, 1}},
        {"auto-play off", ToVector(Encode(MsgAutoPlay{0, 2})), {0, 2}},
        {"shout", ToVector(Encode(MsgShout{1, 1})), {1, 1}},
        {"no shout", ToVector(Encode(MsgShout{3, 0})), {3, 0}},
        {"see cards", ToVector(Encode(request)), requestBytes},
        {"video id", ToVector(Encode(video)), {1, 4, 3, 2, 1, 3}},
        {"video id negative", ToVector(Encode(videoNegative)), {3, 0xFE, 0xFF, 0xFF, 0xFF, 0}},
        {"deal echo", ToVector(Encode(MakeDealEcho(deal))),
         [] {
             // Card slot 26 lands on byte 6 + 26 = 32, the last one of the echo. It is set
             // separately because the list given to Padded only covers the leading bytes.
             Bytes b = Padded({3, 0, 0, 0, 2, 2, 54, 1}, 33);
             b[32] = 9;
             return b;
         }()},
        {"out of cards", ToVector(Encode(MsgOutOfCards{0, 1})), {0, 1}},
    };
    // EXPECT is used rather than ASSERT so that one wrong case does not hide the results of those
    // after it.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(GameMessagesOut, NicknamesAreCutToThirtyOneBytes) {
    MsgSeeCards m;
    // Filling the field first means that a missing terminator or a leftover byte shows up as a 'z'
    // instead of passing as a zero.
    m.nickname.fill('z');
    // Of the 40 characters 31 are kept, and the last of the 32 bytes must become the terminator,
    // since the next check reads the field as a C string.
    SetNickname(m.nickname, std::string(40, 'q').c_str());
    EXPECT_EQ(std::string(m.nickname.data()), std::string(31, 'q'));
    // A null name clears the whole field, including the 31 characters left by the previous call,
    // not just the first byte.
    SetNickname(m.nickname, nullptr);
    EXPECT_EQ(m.nickname, Nickname32{});
}

// ---- The length rule of every received id ----

TEST(GameMessagesIn, EveryHandledIdOnlyAtItsExactLength) {
    // Each pair is a message id and the one payload length accepted for it. The lengths match the
    // packed layouts tested further down, for example 1 + 4 + 4 = 9 for the id 1035.
    const std::pair<int, int> exact[] = {
        {1026, 116}, {1028, 30}, {1029, 41}, {1031, 28}, {1032, 2}, {1033, 5},
        {1034, 2},   {1035, 9},  {1036, 42}, {1037, 2},  {1038, 3}, {1039, 296},
        {1040, 1},   {1041, 29}, {1042, 4},  {1043, 16}, {1044, 4}, {1045, 16},
        {1046, 161}, {1050, 64}, {1051, 3},  {1052, 2},  {1056, 6}, {1057, 16},
    };
    // The buffer is longer than the greatest length tried, 296 + 1, so the size passed below stays
    // within real memory.
    const Bytes buffer(400, 0);
    for (auto [id, length] : exact) {
        SCOPED_TRACE(id);
        const auto n = static_cast<std::size_t>(length);
        EXPECT_TRUE(IsAcceptedLength(static_cast<std::uint16_t>(id), buffer.data(), n));
        // For the one-byte message this asks about length 0, so an empty payload is refused there
        // too.
        EXPECT_FALSE(IsAcceptedLength(static_cast<std::uint16_t>(id), buffer.data(), n - 1));
        EXPECT_FALSE(IsAcceptedLength(static_cast<std::uint16_t>(id), buffer.data(), n + 1));
        // The right length is not enough by itself: a null pointer with a non-zero length is
        // refused.
        EXPECT_FALSE(IsAcceptedLength(static_cast<std::uint16_t>(id), nullptr, n));
    }
    // These three ids have no length rule, so an empty payload passes as well, even when it comes
    // with a null pointer.
    for (int id : {1049, 1054, 1055}) {
        for (std::size_t n : {0u, 1u, 64u, 300u}) {
            EXPECT_TRUE(IsAcceptedLength(static_cast<std::uint16_t>(id), buffer.data(), n));
        }
        EXPECT_TRUE(IsAcceptedLength(static_cast<std::uint16_t>(id), nullptr, 0));
    }
    // The frame's own id, the unused ids, what only the client sends, and ids out of range.
    for (int id : {1027, 1030, 1047, 1048, 1053, 1058, 1059, 1025, 1060, 0, 65535}) {
        // The lengths include 2 and 33, which are real sizes of outgoing records such as the
        // auto-play message and the deal echo. Such an id must be refused whatever size comes with
        // it.
        for (std::size_t n : {0u, 1u, 2u, 33u, 64u}) {
            EXPECT_FALSE(IsAcceptedLength(static_cast<std::uint16_t>(id), buffer.data(), n)) << id;
        }
    }
}

// Decoding at one byte short or long fails and leaves the output as it was.
template <class Msg>
void ExpectExactDecode() {
    // The helper runs for many message types from the same lines, so the length in the trace tells
    // which instantiation failed.
    SCOPED_TRACE(Msg::kLength);
    // A non-zero pattern makes the reference differ from a default record; otherwise an output
    // wrongly reset by a failed decode would look unchanged.
    const Bytes filled(Msg::kLength + 1, 0x5A);
    Msg reference;
    // ASSERT leaves only this helper, so the caller goes on with the next message type.
    ASSERT_TRUE(Decode(std::span(filled.data(), Msg::kLength), reference));
    Msg out = reference;
    // The extra byte backs the span that is one too long, so that refusal is tested without
    // pointing outside the vector.
    const Bytes zeros(Msg::kLength + 1, 0);
    EXPECT_FALSE(Decode(std::span(zeros.data(), Msg::kLength - 1), out));
    EXPECT_FALSE(Decode(std::span(zeros.data(), Msg::kLength + 1), out));
    EXPECT_FALSE(Decode(std::span<const std::uint8_t>(), out));
    // Compared after all three refusals, so a field written before the length check in any of them
    // would show here.
    EXPECT_EQ(out, reference);
    EXPECT_TRUE(Decode(std::span(zeros.data(), Msg::kLength), out));
    // `out` still holds the 0x5A values before this decode, so equality with a fresh record proves
    // two things: every compared field is overwritten, and the defaults equal an all-zero payload.
    EXPECT_EQ(out, Msg{});
    // Links the decoder's own length to the rule looked up by id, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(IncomingRule(static_cast<std::uint16_t>(Msg::kId)).length, Msg::kLength);
}

// The list is kept by hand: a new message type gets these checks only once it is added here.
TEST(GameMessagesIn, EveryDecoderOnlyAtItsExactLength) {
    ExpectExactDecode<MsgGameRule>();
    ExpectExactDecode<MsgDeal>();
    ExpectExactDecode<MsgSeeCards>();
    ExpectExactDecode<MsgWatchedHand>();
    ExpectExactDecode<MsgAutoPlay>();
    ExpectExactDecode<MsgTimerStart>();
    ExpectExactDecode<MsgStartGame>();
    ExpectExactDecode<MsgTurn>();
    ExpectExactDecode<MsgPlay>();
    ExpectExactDecode<MsgShout>();
    ExpectExactDecode<MsgShoutEnd>();
    ExpectExactDecode<MsgReconnect>();
    ExpectExactDecode<MsgNewTrick>();
    ExpectExactDecode<MsgSmallCards>();
    ExpectExactDecode<MsgSeatScores>();
    ExpectExactDecode<MsgCardCounts>();
    ExpectExactDecode<MsgInfoValue>();
    ExpectExactDecode<MsgFinishOrder>();
    ExpectExactDecode<MsgEndGame>();
    ExpectExactDecode<MsgPartnerRevealed>();
    ExpectExactDecode<MsgEventVoice>();
    ExpectExactDecode<MsgVideoUserId>();
    ExpectExactDecode<MsgVideoUserIds>();
}

// ---- Field layouts of what the server sends ----

TEST(GameMessagesIn, SmallRecordsAtOddOffsets) {
    MsgTurn turn;
    // The two integers start at bytes 1 and 5, so they have to be assembled from bytes or copied,
    // not read as aligned values.
    ASSERT_TRUE(Decode(Bytes{3, 30, 0, 0, 0, 2, 0, 0, 0}, turn));
    EXPECT_EQ(turn, (MsgTurn{3, 30, 2}));
    MsgTimerStart timer;
    // 0x0F + 0x01 * 256 = 271, a value above 255 so that a reader taking only one byte would fail.
    ASSERT_TRUE(Decode(Bytes{1, 0x0F, 0x01, 0, 0}, timer));
    EXPECT_EQ(timer, (MsgTimerStart{1, 271}));
    MsgVideoUserId video;
    ASSERT_TRUE(Decode(Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF, 2}, video));
    EXPECT_EQ(video, (MsgVideoUserId{1, -1, 2}));
    MsgShoutEnd shoutEnd;
    ASSERT_TRUE(Decode(Bytes{0, 4, 40}, shoutEnd));
    EXPECT_EQ(shoutEnd, (MsgShoutEnd{0, 4, 40}));
    MsgPartnerRevealed partner;
    ASSERT_TRUE(Decode(Bytes{2, 9, 3}, partner));
    EXPECT_EQ(partner, (MsgPartnerRevealed{2, 9, 3}));
    MsgCardCounts counts;
    // The last entry is -2, which shows that the counts are signed and that Decode passes a
    // negative one on without rejecting it.
    ASSERT_TRUE(Decode(Bytes{27, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}, counts));
    EXPECT_EQ(counts.counts, (std::array<std::int32_t, 4>{27, 1, 0, -2}));
    MsgSeatScores scores;
    // Scores are single unsigned bytes, so 255 stays 255 and does not turn into -1.
    ASSERT_TRUE(Decode(Bytes{100, 0, 255, 7}, scores));
    EXPECT_EQ(scores.scores, (std::array<std::uint8_t, 4>{100, 0, 255, 7}));
    MsgInfoValue info;
    // 0x10 + 0x27 * 256 = 16 + 9984 = 10000.
    ASSERT_TRUE(Decode(Bytes{0x10, 0x27, 0, 0}, info));
    EXPECT_EQ(info.value, 10000);
    MsgAutoPlay autoPlay;
    ASSERT_TRUE(Decode(Bytes{3, 2}, autoPlay));
    EXPECT_EQ(autoPlay, (MsgAutoPlay{3, 2}));
    MsgStartGame start;
    ASSERT_TRUE(Decode(Bytes{9, 4}, start));
    EXPECT_EQ(start, (MsgStartGame{9, 4}));
    MsgShout shout;
    ASSERT_TRUE(Decode(Bytes{2, 1}, shout));
    EXPECT_EQ(shout, (MsgShout{2, 1}));
    MsgNewTrick trick;
    ASSERT_TRUE(Decode(Bytes{3}, trick));
    EXPECT_EQ(trick.leaderSeatNumber, 3);
    MsgEventVoice voice;
    ASSERT_TRUE(Decode(Bytes{5, 1}, voice));
    EXPECT_EQ(voice, (MsgEventVoice{5, 1}));
    MsgFinishOrder order;
    // The last entry has its 1 in the second byte and gives 256, so a place in the order is
    // neither cut to one byte nor checked for range.
    ASSERT_TRUE(Decode(Bytes{0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, order));
    EXPECT_EQ(order.order, (std::array<std::int32_t, 4>{0, 2, 1, 256}));
    MsgVideoUserIds ids;
    ASSERT_TRUE(Decode(Bytes{7, 0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 9, 0, 0, 0}, ids));
    EXPECT_EQ(ids.ids, (std::array<std::int32_t, 4>{7, 256, 0x7FFFFFFF, 9}));
}

TEST(GameMessagesIn, PlayFromTheServer) {
    // Only the first joker pair is filled in below; the other six joker bytes stay zero and must
    // decode to default pairs.
    Bytes b = Padded({2, 3, 1, 9, 0, 0, 0, 53, 7, 20}, 42);
    b[34] = 53;
    b[35] = 7;
    MsgPlay m;
    ASSERT_TRUE(Decode(b, m));
    EXPECT_EQ(m.seat, 2);
    EXPECT_EQ(m.count, 3);
    EXPECT_EQ(m.noVoice, 1);
    EXPECT_EQ(m.type, 9);
    EXPECT_EQ(m.cards, (CardArray{53, 7, 20}));
    EXPECT_EQ(m.jokers.pairs[0], (JokerPair{53, 7}));
    EXPECT_EQ(m.jokers.pairs[1], (JokerPair{}));
}

TEST(GameMessagesIn, GameRule) {
    // Bytes 2 and 3 are a gap before the first integer. They carry 0xEE so that reading the
    // integers two bytes early would give a wrong base value instead of 100.
    Bytes b = Padded({1, 5, 0xEE, 0xEE, 0x64, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 116);
    // The nine characters are copied without a terminator; the zeros already behind them end the
    // string inside its 64-byte field, which runs from 20 to 83.
    std::memcpy(&b[20], "http://x/", 9);
    std::memset(&b[84], '7', 32);  // no terminator inside the field
    MsgGameRule m;
    ASSERT_TRUE(Decode(b, m));
    EXPECT_EQ(m.ruleKind, 1);
    EXPECT_EQ(m.prizeFeature, 5);
    EXPECT_EQ(m.baseValue, 100);
    EXPECT_EQ(m.value8, 1);
    EXPECT_EQ(m.value12, 2);
    EXPECT_EQ(m.value16, 3);
    EXPECT_EQ(std::string(m.prizeAddress.data()), "http://x/");
    // The length is passed explicitly because all 32 bytes are in use; a string built from the
    // pointer alone would run past the field.
    EXPECT_EQ(std::string(m.telephone.data(), m.telephone.size()), std::string(32, '7'));
}

TEST(GameMessagesIn, Reconnect) {
    // Bytes that belong to no field get recognisable values such as 0xAA, 0xBB and 0xCC, so that a
    // neighbouring field read too wide or at a shifted offset would pick them up.
    Bytes b(296, 0);
    b[0] = 2;
    b[4] = 3;     // banker
    b[5] = 9;     // clock seconds
    b[6] = 4;     // turn
    b[7] = 1;     // last player
    b[8] = 0xAA;  // unused
    b[9] = 42;    // called card
    b[10] = 2;    // shouter
    b[11] = 4;    // partner
    std::memset(&b[12], 0xBB, 4);
    b[17] = 1;                 // seat 1 disconnected
    b[23] = 1;                 // seat 3 on auto-play
    // The previous tricks start at byte 24 with 27 slots per seat, so seat 1 begins at 51; the
    // four of them end at 24 + 4 * 27 = 132, where the current tricks begin.
    b[24 + 27] = 51;           // previous trick of seat 1, first card
    // 132 + 81 + 26 = 239 is the last card byte, directly before the declined flags at 240, so an
    // error of one at that border is visible.
    b[132 + 3 * 27 + 26] = 8;  // current trick of seat 3, last slot
    b[242] = 1;                // seat 2 declined
    // 0xF6 followed by three 0xFF bytes is -10 as a signed 32-bit number.
    const std::uint8_t minusTen[] = {0xF6, 0xFF, 0xFF, 0xFF};
    std::memcpy(&b[244], minusTen, 4);
    // The totals start at 260, after four results of four bytes from 244, so seat 3 is at 260 + 12
    // = 272.
    b[272] = 20;  // total of seat 3
    b[276] = 0x39;
    b[277] = 0x30;  // 12345
    b[280] = 7;
    std::memset(&b[284], 0xCC, 12);
    MsgReconnect m;
    ASSERT_TRUE(Decode(b, m));
    EXPECT_EQ(m.phase, 2);
    EXPECT_EQ(m.bankerSeatNumber, 3);
    EXPECT_EQ(m.clockSeconds, 9);
    EXPECT_EQ(m.turnSeatNumber, 4);
    EXPECT_EQ(m.lastPlayerSeatNumber, 1);
    EXPECT_EQ(m.calledCard, 42);
    EXPECT_EQ(m.shouterSeatNumber, 2);
    EXPECT_EQ(m.partnerSeatNumber, 4);
    EXPECT_EQ(m.disconnected, (std::array<std::uint8_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(m.autoPlay, (std::array<std::uint8_t, 4>{0, 0, 0, 1}));
    EXPECT_EQ(m.lastTrick[1][0], 51);
    EXPECT_EQ(m.lastTrick[0], CardArray{});
    EXPECT_EQ(m.currentTrick[3][26], 8);
    EXPECT_EQ(m.declined, (std::array<std::uint8_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(m.lastResults, (std::array<std::int32_t, 4>{-10, 0, 0, 0}));
    EXPECT_EQ(m.totals, (std::array<std::int32_t, 4>{0, 0, 0, 20}));
    EXPECT_EQ(m.infoValue, 12345);
    EXPECT_EQ(m.lastPlayType, 7);
}

TEST(GameMessagesIn, EndGame) {
    Bytes b(161, 0);
    b[0] = 3;
    b[1] = 1;
    b[3] = 1;
    b[4] = 2;
    b[5] = 8;
    b[6] = 1;                       // multiple 0x108
    // The remaining cards start at byte 9 with 27 slots per seat, which puts seat 2 at 63. They
    // end at 117, where three groups of four one-byte values per seat follow: won, sevens and
    // eights.
    b[9 + 2 * 27] = 54;             // seat 2 keeps a big joker
    b[117] = 1;                     // seat 0 won
    b[119] = 1;                     // seat 2 won
    b[122] = 2;                     // seat 1: two seven-of-a-kind
    b[128] = 1;                     // seat 3: one eight-of-a-kind
    b[129] = 30;                    // seat 0: +30
    // The results are eight bytes apart although only four are used. With filler in the other
    // half, a decoder stepping by four would read 0xDDDDDDDD as the result of seat 1.
    std::memset(&b[133], 0xDD, 4);  // unused half of seat 0's entry
    const std::uint8_t minusThirty[] = {0xE2, 0xFF, 0xFF, 0xFF};
    std::memcpy(&b[129 + 8], minusThirty, 4);
    // Seat 3 is at 129 + 3 * 8 = 153, and its unused half ends at byte 160, the last of the
    // payload.
    b[129 + 24] = 5;
    std::memset(&b[157], 0xDD, 4);
    MsgEndGame m;
    ASSERT_TRUE(Decode(b, m));
    EXPECT_EQ(m.resultClass, 3);
    EXPECT_EQ(m.bound, 1);
    EXPECT_EQ(m.clean, 0);
    EXPECT_EQ(m.bald, 1);
    EXPECT_EQ(m.fourJokersSeatNumber, 2);
    EXPECT_EQ(m.multiple, 0x108);
    EXPECT_EQ(m.remaining[2][0], 54);
    EXPECT_EQ(m.won, (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
    EXPECT_EQ(m.sevens, (std::array<std::uint8_t, 4>{0, 2, 0, 0}));
    EXPECT_EQ(m.eights, (std::array<std::uint8_t, 4>{0, 0, 0, 1}));
    EXPECT_EQ(m.results, (std::array<std::int32_t, 4>{30, -30, 0, 5}));
}

TEST(GameMessagesIn, CardRecords) {
    Bytes deal = Padded({0, 4, 2, 54, 55}, 30);
    MsgDeal d;
    ASSERT_TRUE(Decode(deal, d));
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.seat, 4);
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(d.cards, (CardArray{54, 55}));
    MsgWatchedHand w;
    // The count says 27 while only three slots are filled: Decode copies both as they come and
    // does not compare them.
    ASSERT_TRUE(Decode(Padded({27, 1, 2, 3}, 28), w));
    EXPECT_EQ(w.count, 27);
    EXPECT_EQ(w.cards, (CardArray{1, 2, 3}));
    MsgSmallCards s;
    ASSERT_TRUE(Decode(Padded({3, 1, 13}, 29), s));
    EXPECT_EQ(s.seat, 3);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.cards, (CardArray{13}));
    MsgSeeCards see;
    // The high half of the asker sits in bytes 5 to 8 and the name starts at 9, so the 0x80 must
    // end up in the high half alone.
    Bytes seeBytes = Padded({3, 1, 0, 0, 0, 0x80, 0, 0, 0}, 41);
    std::memcpy(&seeBytes[9], "player", 6);
    ASSERT_TRUE(Decode(seeBytes, see));
    EXPECT_EQ(see.type, 3);
    EXPECT_EQ(see.askerLow, 1u);
    EXPECT_EQ(see.askerHigh, 0x80u);
    EXPECT_EQ(std::string(see.nickname.data()), "player");
}

// ---- Every field at its offset, worked out by hand ----

// A payload whose byte i holds (first + i) mod 256: a field read from a wrong offset, with
// the wrong width, order or signedness shows up as a wrong value.
Bytes Counting(std::size_t size, int first = 0) {
    Bytes b(size);
    // The cast wraps at 256, which matters for the reconnect record: its byte 256 holds 0 again.
    // With `first` 0x80 and size 3 the bytes are 0x80, 0x81, 0x82.
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

// The card array that starts at byte `offset` of a Counting(…, first) payload.
CardArray CardsFrom(int offset, int first = 0) {
    CardArray a{};
    for (int k = 0; k < kCardSlots; ++k) a[k] = static_cast<CardId>(first + offset + k);
    return a;
}

template <class Msg>
Msg Decoded(const Bytes& b) {
    Msg m;
    // EXPECT is used because ASSERT cannot leave a function that returns a value; after a refusal
    // the untouched default record goes on to the comparison.
    EXPECT_TRUE(Decode(b, m));
    return m;
}

TEST(GameMessagesIn, EveryFieldAtItsOffset) {
    // The records have different types, so the table keeps only the result of each comparison; a
    // failure therefore names the message but not the field.
    struct Case {
        const char* name;
        bool equal;
    };
    MsgGameRule rule;
    rule.ruleKind = 0;
    rule.prizeFeature = 1;
    // Bytes 4, 5, 6, 7 in little-endian order give 0x07060504. The missing 2 and 3 are the gap,
    // and the other integers follow the same pattern.
    rule.baseValue = 0x07060504;
    rule.value8 = 0x0B0A0908;
    rule.value12 = 0x0F0E0D0C;
    rule.value16 = 0x13121110;
    for (int k = 0; k < 64; ++k) rule.prizeAddress[k] = static_cast<char>(20 + k);
    for (int k = 0; k < 32; ++k) rule.telephone[k] = static_cast<char>(84 + k);

    MsgSeeCards see;
    see.type = 0;
    see.askerLow = 0x04030201;
    see.askerHigh = 0x08070605;
    for (int k = 0; k < 32; ++k) see.nickname[k] = static_cast<char>(9 + k);

    MsgPlay play;
    play.seat = 0;
    play.count = 1;
    play.noVoice = 2;
    play.type = 0x06050403;
    // The cards take the values 7 to 33, so the joker pairs continue at 34 and finish at 41, the
    // last byte of the record.
    play.cards = CardsFrom(7);
    play.jokers.pairs = {JokerPair{34, 35}, JokerPair{36, 37}, JokerPair{38, 39},
                         JokerPair{40, 41}};

    MsgReconnect re;
    re.phase = 0x03020100;
    re.bankerSeatNumber = 4;
    re.clockSeconds = 5;
    re.turnSeatNumber = 6;
    re.lastPlayerSeatNumber = 7;
    re.calledCard = 9;  // byte 8 is not used
    re.shouterSeatNumber = 10;
    re.partnerSeatNumber = 11;
    re.disconnected = {16, 17, 18, 19};  // bytes 12-15 are not used
    re.autoPlay = {20, 21, 22, 23};
    for (int s = 0; s < 4; ++s) {
        re.lastTrick[s] = CardsFrom(24 + 27 * s);
        re.currentTrick[s] = CardsFrom(132 + 27 * s);
    }
    re.declined = {240, 241, 242, 243};
    // From here the values pass the sign bit and then wrap: bytes 244 to 255 give three negative
    // results, and bytes 256 to 259 hold 0 to 3 again. The casts are needed because a braced list
    // rejects unsigned constants that do not fit a signed integer.
    re.lastResults = {static_cast<std::int32_t>(0xF7F6F5F4u),
                      static_cast<std::int32_t>(0xFBFAF9F8u),
                      static_cast<std::int32_t>(0xFFFEFDFCu), 0x03020100};
    re.totals = {0x07060504, 0x0B0A0908, 0x0F0E0D0C, 0x13121110};
    re.infoValue = 0x17161514;
    re.lastPlayType = 0x1B1A1918;

    MsgEndGame end;
    end.resultClass = 0;
    end.bound = 1;
    end.clean = 2;
    end.bald = 3;
    end.fourJokersSeatNumber = 4;
    end.multiple = 0x08070605;
    for (int s = 0; s < 4; ++s) end.remaining[s] = CardsFrom(9 + 27 * s);
    end.won = {117, 118, 119, 120};
    end.sevens = {121, 122, 123, 124};
    end.eights = {125, 126, 127, 128};
    // Each entry is 8 bytes; only its first four are the result.
    end.results = {static_cast<std::int32_t>(0x84838281u), static_cast<std::int32_t>(0x8C8B8A89u),
                   static_cast<std::int32_t>(0x94939291u), static_cast<std::int32_t>(0x9C9B9A99u)};

    // Three of the records are nothing but four signed integers in a row, so they share one
    // expected array.
    const std::array<std::int32_t, 4> fourInts = {0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C};
    MsgSeatScores scores;
    scores.scores = {0, 1, 2, 3};
    MsgCardCounts counts;
    counts.counts = fourInts;
    MsgFinishOrder order;
    order.order = fourInts;
    MsgVideoUserIds videoIds;
    videoIds.ids = fourInts;

    // The new-trick payload starts counting at 4 because its only byte would otherwise be 0, the
    // same as the default, and the case would pass even if nothing was read.
    const Case cases[] = {
        {"game rule", Decoded<MsgGameRule>(Counting(116)) == rule},
        {"deal", Decoded<MsgDeal>(Counting(30)) == MsgDeal{0, 1, 2, CardsFrom(3)}},
        {"see cards", Decoded<MsgSeeCards>(Counting(41)) == see},
        {"watched hand", Decoded<MsgWatchedHand>(Counting(28)) == MsgWatchedHand{0, CardsFrom(1)}},
        {"auto-play", Decoded<MsgAutoPlay>(Counting(2)) == MsgAutoPlay{0, 1}},
        {"timer start", Decoded<MsgTimerStart>(Counting(5)) == MsgTimerStart{0, 0x04030201}},
        {"start game", Decoded<MsgStartGame>(Counting(2)) == MsgStartGame{0, 1}},
        {"turn", Decoded<MsgTurn>(Counting(9)) == MsgTurn{0, 0x04030201, 0x08070605}},
        {"play", Decoded<MsgPlay>(Counting(42)) == play},
        {"shout", Decoded<MsgShout>(Counting(2)) == MsgShout{0, 1}},
        {"shout end", Decoded<MsgShoutEnd>(Counting(3)) == MsgShoutEnd{0, 1, 2}},
        {"reconnect", Decoded<MsgReconnect>(Counting(296)) == re},
        {"new trick", Decoded<MsgNewTrick>(Counting(1, 4)) == MsgNewTrick{4}},
        {"small cards", Decoded<MsgSmallCards>(Counting(29)) == MsgSmallCards{0, 1, CardsFrom(2)}},
        {"seat scores", Decoded<MsgSeatScores>(Counting(4)) == scores},
        {"card counts", Decoded<MsgCardCounts>(Counting(16)) == counts},
        {"info value", Decoded<MsgInfoValue>(Counting(4)) == MsgInfoValue{0x03020100}},
        {"finish order", Decoded<MsgFinishOrder>(Counting(16)) == order},
        {"end game", Decoded<MsgEndGame>(Counting(161)) == end},
        {"partner", Decoded<MsgPartnerRevealed>(Counting(3)) == MsgPartnerRevealed{0, 1, 2}},
        {"event voice", Decoded<MsgEventVoice>(Counting(2)) == MsgEventVoice{0, 1}},
        {"video id", Decoded<MsgVideoUserId>(Counting(6)) == MsgVideoUserId{0, 0x04030201, 5}},
        {"video ids", Decoded<MsgVideoUserIds>(Counting(16)) == videoIds},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.equal) << c.name;
}

// The same payloads with the top bit set in every byte: i32 fields turn negative, u8 and u32
// fields stay large and positive.
TEST(GameMessagesIn, SignednessOfEveryWidth) {
    constexpr int kHigh = 0x80;
    struct Case {
        const char* name;
        bool equal;
    };
    MsgSeeCards see;
    see.type = 0x80;
    see.askerLow = 0x84838281u;  // 2223211137, not negative
    see.askerHigh = 0x88878685u;
    // Both sides go through a cast to char, so the comparison holds whether char is signed or not
    // on the platform.
    for (int k = 0; k < 32; ++k) see.nickname[k] = static_cast<char>(0x89 + k);

    MsgPlay play;
    play.seat = 0x80;
    play.count = 0x81;
    play.noVoice = 0x82;
    play.type = static_cast<std::int32_t>(0x86858483u);
    // The slots hold 0x87 to 0xA1, and the joker pairs continue at 0x80 + 34 = 0xA2.
    play.cards = CardsFrom(7, kHigh);
    play.jokers.pairs = {JokerPair{0xA2, 0xA3}, JokerPair{0xA4, 0xA5}, JokerPair{0xA6, 0xA7},
                         JokerPair{0xA8, 0xA9}};

    MsgCardCounts counts;
    // 0x83828180 is 2206368128 unsigned; minus 2^32 that is -2088599168. Each further entry is
    // larger by 0x04040404.
    counts.counts = {-2088599168, -2021227132, -1953855096, -1886483060};  // 0x83828180 …

    // The last two cases use other payloads: a lone 0x80 in the top byte gives the lowest 32-bit
    // value, and a count of 255 is kept although there are only 27 card slots, so a count from
    // Decode is not yet a valid loop limit.
    const Case cases[] = {
        {"timer start",
         Decoded<MsgTimerStart>(Counting(5, kHigh)) == MsgTimerStart{0x80, -2071756159}},
        {"turn", Decoded<MsgTurn>(Counting(9, kHigh)) ==
                     MsgTurn{0x80, static_cast<std::int32_t>(0x84838281u),
                             static_cast<std::int32_t>(0x88878685u)}},
        {"see cards", Decoded<MsgSeeCards>(Counting(41, kHigh)) == see},
        {"play", Decoded<MsgPlay>(Counting(42, kHigh)) == play},
        {"card counts", Decoded<MsgCardCounts>(Counting(16, kHigh)) == counts},
        {"video id", Decoded<MsgVideoUserId>(Counting(6, kHigh)) ==
                         MsgVideoUserId{0x80, static_cast<std::int32_t>(0x84838281u), 0x85}},
        {"info value", Decoded<MsgInfoValue>(Bytes{0, 0, 0, 0x80}) ==
                           MsgInfoValue{std::numeric_limits<std::int32_t>::min()}},
        {"deal count above 27 kept as sent",
         Decoded<MsgDeal>(Padded({3, 255, 255, 1}, 30)).count == 255},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.equal) << c.name;
}

TEST(GameMessagesOut, FullRecordsAndExtremeValues) {
    MsgDeal fullDeal;
    fullDeal.kind = 1;
    fullDeal.seat = 3;
    fullDeal.count = 27;
    fullDeal.cards = CardsFrom(28);  // ids 28-54
    // These six bytes are seat, three zeros, kind and count; with the 27 ids added below the
    // expected echo reaches its 33 bytes.
    Bytes fullEcho = {3, 0, 0, 0, 1, 27};
    for (int id = 28; id <= 54; ++id) fullEcho.push_back(static_cast<std::uint8_t>(id));

    MsgDeal seatZero;
    seatZero.kind = 0;
    seatZero.seat = 0;
    seatZero.count = 1;
    seatZero.cards[0] = 55;

    MsgPlay full;
    full.seat = 0;
    full.count = 27;
    // All four bytes of this type differ, so any swap in the byte order would show in 78 56 34 12.
    full.type = 0x12345678;
    full.cards = CardsFrom(1);
    full.jokers.pairs[1] = {54, 1};
    Bytes fullBytes = {0, 27, 0, 0x78, 0x56, 0x34, 0x12};
    for (int id = 1; id <= 27; ++id) fullBytes.push_back(static_cast<std::uint8_t>(id));
    // The eight joker bytes complete 7 + 27 + 8 = 42; only the second pair is set, so 54 and 1
    // land at 36 and 37.
    for (int v : {0, 0, 54, 1, 0, 0, 0, 0}) fullBytes.push_back(static_cast<std::uint8_t>(v));

    MsgSeeCards answer;
    answer.type = 4;
    // Both halves lie above the signed range, which checks that the top bit is written unchanged.
    answer.askerLow = 0xFFFFFFFEu;
    answer.askerHigh = 0x80000001u;
    answer.nickname.fill('n');
    // The longest name that fits: 31 characters and the terminator in the last byte, so the
    // payload ends with a single zero.
    answer.nickname[31] = 0;
    Bytes answerBytes = {4, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0x80};
    for (int k = 0; k < 31; ++k) answerBytes.push_back('n');
    answerBytes.push_back(0);

    // The lowest 32-bit value has only its top bit set and must come out as 0, 0, 0, 0x80 between
    // the two single-byte fields.
    const MsgVideoUserId lowest{2, std::numeric_limits<std::int32_t>::min(), 1};

    struct Case {
        const char* name;
        Bytes actual;
        Bytes expected;
    } cases[] = {
        {"echo of a full deal", ToVector(Encode(MakeDealEcho(fullDeal))), fullEcho},
        {"echo of seat 0", ToVector(Encode(MakeDealEcho(seatZero))),
         Padded({0, 0, 0, 0, 0, 1, 55}, 33)},
        {"play of 27 cards", ToVector(Encode(full)), fullBytes},
        {"see-cards answer", ToVector(Encode(answer)), answerBytes},
        {"lowest video id", ToVector(Encode(lowest)), {2, 0, 0, 0, 0x80, 1}},
        {"out of cards, seat 3", ToVector(Encode(MsgOutOfCards{0, 3})), {0, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
