// Byte-exact records of the server's codec; every expected byte was computed by hand from the
// record layouts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/tableserver/Messages.h"

namespace {

using namespace tableserver;

// Checks the message codec byte by byte, without a server or a game. Expected records are written
// as hex text: Hex turns the text into bytes, and Layout places such runs at their offsets in a
// record filled with zeros, so gaps and padding are compared too. The first test holds encoder
// output against these records, the second overfills fields to see where they are cut, and the
// third decodes fixed records and refuses neighbouring lengths.
Bytes Hex(const std::string& text) {
    Bytes out;
    // The step depends on what is found: one character for a space, two for a byte. "11 00" is
    // read at 0, skipped at 2 and read at 3, giving 0x11 and 0x00. The bound keeps both digits
    // inside the text.
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// A record of `size` bytes, zero except for the given runs.
Bytes Layout(std::size_t size, const std::vector<std::pair<std::size_t, std::string>>& runs) {
    Bytes out(size, 0);
    for (const auto& [offset, hex] : runs) {
        const Bytes run = Hex(hex);
        // at() throws when a run reaches past the record, so a mistyped offset shows up at once.
        // Where runs overlap, the later one wins.
        for (std::size_t i = 0; i < run.size(); ++i) out.at(offset + i) = run[i];
    }
    return out;
}

// One row of the encoder table; the name is printed on a mismatch, as the bytes alone do not tell
// which record differs.
struct Case {
    const char* name;
    Bytes actual;
    Bytes expected;
};

// The numbers are stored with the lowest byte first: idLow 0x80000022 appears as 22 00 00 80. The
// inputs are filled in first, and the table then sets each encoder call beside its expected bytes.
TEST(MessagesTest, EncodersWriteTheExactRecords) {
    // Neighbouring fields get different values, so two that change places alter the bytes.
    PlayerRecord player;
    player.idHigh = 0x11;
    player.idLow = 0x80000022;
    player.nickname = "ab";
    player.sex = 1;
    player.member = 2;
    player.statusA = -1;
    // Eight different bytes, so a wrong byte order or a field cut to four bytes becomes visible.
    // The negative score after it is extended over its full eight bytes: FE, then seven times FF.
    player.wealth = 0x0102030405060708;
    player.score = -2;
    player.statusB = 3;
    player.statusC = 4;
    player.wins = 5;
    player.losses = 6;
    player.draws = 7;
    player.escapes = 8;
    player.state = 5;
    player.seat = 2;

    ReconnectState rc;
    rc.phase = 2;
    rc.bankerNumber = 1;
    rc.secondsLeft = 9;
    rc.turnNumber = 2;
    rc.lastPlayNumber = 3;
    rc.calledCard = 41;
    rc.partnerNumber = 4;
    rc.disconnected = {0, 1, 0, 0};
    rc.autoPlay = {0, 0, 1, 0};
    // The previous trick starts at byte 24 with 27 bytes for each seat, so seat 1 begins at 24 +
    // 27 = 51. The current trick follows after four seats, at 24 + 108 = 132, which puts seat 3 at
    // 132 + 81 = 213.
    rc.previousTrick[1] = ToCardBytes(Bytes{7});
    rc.currentTrick[3] = ToCardBytes(Bytes{8, 9});
    rc.declined = {1, 1, 0, 0};
    // Four bytes each, directly after the four declined flags at 240: 10 is at 244 and -10 at 248,
    // as F6 FF FF FF.
    rc.lastResults = {10, -10, 0, 0};
    rc.totals = {0, 0, 0, 5};
    rc.infoValue = 7;
    rc.lastPlayType = 7;

    EndGameRecord end;
    end.resultClass = 1;
    end.bound = 1;
    end.bald = 1;
    end.fourJokerNumber = 3;
    end.multiple = 8;
    // The remaining hands start at byte 9 with 27 bytes each, so seat 2 begins at 9 + 54 = 63.
    // Card 54 is 0x36.
    end.remaining[2] = ToCardBytes(Bytes{54});
    end.won = {1, 0, 1, 0};
    end.sevens = {0, 1, 0, 0};
    end.eights = {0, 0, 0, 2};
    // A result takes eight bytes, but its value fills only the first four and the other four stay
    // zero: -80 is B0 FF FF FF 00 00 00 00. This differs from the score of the player record,
    // which is sign-extended to eight.
    end.results = {80, -80, 80, -80};

    PlayRecord play;
    play.seat = 1;
    play.count = 3;
    play.type = 2;
    // Cards start at byte 7 and have room for 27, so the substitution follows at 7 + 27 = 34
    // however few cards are played.
    play.cards = ToCardBytes(Bytes{5, 18, 53});
    // Pairs of a joker and what it stands for: here joker 53 counts as 5, written as 35 05.
    play.substitution = {53, 5, 0, 0, 0, 0, 0, 0};

    // Most records have a fixed size and are laid out by offset. The chat line is packed instead:
    // a name follows a one-byte length and the text a two-byte length, with no padding between
    // them.
    const Case cases[] = {
        {"player info", EncodePlayerInfo(player),
         Layout(322, {{0, "11 00 00 00 22 00 00 80 61 62"},
                      {136, "01 02"},
                      {165, "FF FF FF FF"},
                      {183, "08 07 06 05 04 03 02 01 FE FF FF FF FF FF FF FF 03 00 00 00"},
                      {207, "04 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00"},
                      {227, "05 00 02 00"}})},
        {"player leave", EncodePlayerLeave(0x11, 0x22), Layout(72, {{0, "11 00 00 00 22"}})},
        {"player ready", EncodePlayerReady(0x01020304, 0xA0B0C0D0),
         Hex("04 03 02 01 D0 C0 B0 A0 00 00 00 00")},
        {"table data", EncodeTableData(7), Layout(16, {{8, "07 00"}})},
        {"table rules", EncodeTableRules(), Bytes(166, 0)},
        {"table flags", EncodeTableFlags(1, 1), Layout(16, {{8, "01 00 00 00 01"}})},
        {"game start", EncodeGameStart(), Hex("00 00 00 00")},
        {"game end", EncodeGameEnd(), Hex("00 00 00 00")},
        {"server version", EncodeServerVersion(2012060501), Hex("55 9B ED 77")},
        {"system text", EncodeSystemText(0xFF0000FF, "ab", "xyz"),
         Layout(331, {{7, "FF 00 00 FF 61 62"}, {75, "78 79 7A"}})},
        {"web address", EncodeWebUrl(3, "http://x"),
         Layout(260, {{0, "03"}, {4, "68 74 74 70 3A 2F 2F 78"}})},
        {"chat line", EncodeChatLine(2, "ab", "", "hi", 1), Hex("02 02 61 62 00 02 00 68 69 01")},
        {"chat relay", EncodeChatRelay({0, 10001, 1, "hi"}),
         Layout(273, {{4, "11 27 00 00 01"}, {17, "68 69"}})},
        {"game rule", EncodeGameRule({1, 1, 100, "http://p", "123"}),
         Layout(116, {{0, "01 01 00 00 64"}, {20, "68 74 74 70 3A 2F 2F 70"}, {84, "31 32 33"}})},
        {"deal", EncodeDeal(2, 1, Bytes{1, 54, 13}), Layout(30, {{0, "02 01 03 01 36 0D"}})},
        {"watched hand", EncodeWatchedHand(Bytes{5, 6}), Layout(28, {{0, "02 05 06"}})},
        {"small cards", EncodeSmallCards(3, Bytes{7}), Layout(29, {{0, "03 01 07"}})},
        {"timer start", EncodeTimerStart(1, 30), Hex("01 1E 00 00 00")},
        {"start game", EncodeStartGame(2), Hex("00 02")},
        {"turn", EncodeTurn(3, 15, 2), Hex("03 0F 00 00 00 02 00 00 00")},
        {"shout end", EncodeShoutEnd(0, 1, 41), Hex("00 01 29")},
        {"new trick", EncodeNewTrick(4), Hex("04")},
        {"seat scores", EncodeSeatScores({1, 2, 3, 255}), Hex("01 02 03 FF")},
        {"card counts", EncodeCardCounts({27, 0, 1, -1}),
         Hex("1B 00 00 00 00 00 00 00 01 00 00 00 FF FF FF FF")},
        {"info value", EncodeInfoValue(-2), Hex("FE FF FF FF")},
        {"finish order", EncodeFinishOrder({0, 1, 2, 0}),
         Hex("00 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00")},
        {"partner revealed", EncodePartnerRevealed(2, 3), Hex("02 00 03")},
        {"event voice", EncodeEventVoice(4, 1), Hex("04 01")},
        {"video ids", EncodeVideoUserIds({1, 2, 3, 0x100}),
         Hex("01 00 00 00 02 00 00 00 03 00 00 00 00 01 00 00")},
        {"auto-play", EncodeAutoPlay({2, 1}), Hex("02 01")},
        {"shout", EncodeShout({3, 0}), Hex("03 00")},
        {"see cards", EncodeSeeCards({3, 0x22, 0x11, "ab"}),
         Layout(41, {{0, "03 22 00 00 00 11 00 00 00 61 62"}})},
        {"play", EncodePlay(play),
         Layout(42, {{0, "01 03 00 02 00 00 00 05 12 35"}, {34, "35 05"}})},
        {"pass", EncodePlay({2, 0, 0, 0, {}, {}}), Layout(42, {{0, "02"}})},
        {"video id", EncodeVideoUserId({1, 0x12345678, 2}), Hex("01 78 56 34 12 02")},
        {"reconnect", EncodeReconnect(rc),
         Layout(296, {{0, "02 00 00 00 01 09 02 03 00 29 00 04"},
                      {16, "00 01 00 00 00 00 01 00"},
                      {51, "07"},
                      {213, "08 09"},
                      {240, "01 01 00 00 0A 00 00 00 F6 FF FF FF"},
                      {272, "05 00 00 00 07 00 00 00 07"}})},
        {"end game", EncodeEndGame(end),
         Layout(161, {{0, "01 01 00 01 03 08 00 00 00"},
                      {63, "36"},
                      {117, "01 00 01 00 00 01 00 00 00 00 00 02"},
                      {129, "50 00 00 00 00 00 00 00 B0 FF FF FF 00 00 00 00"},
                      {145, "50 00 00 00 00 00 00 00 B0 FF FF FF 00 00 00 00"}})},
    };
    // EXPECT rather than ASSERT, so one wrong record does not hide the others.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(MessagesTest, EncodersCutFieldsToTheirRoom) {
    // Longer than the 64 bytes the nickname has from byte 8: 63 letters are kept and the last byte
    // stays zero. Without it a reader would run on into the next field.
    const std::string longName(80, 'n');
    PlayerRecord p;
    p.nickname = longName;
    const Bytes info = EncodePlayerInfo(p);
    ASSERT_EQ(info.size(), 322u);
    EXPECT_EQ(info[8 + 62], 'n');
    EXPECT_EQ(info[8 + 63], 0) << "the nickname keeps its terminator";
    // The text begins at byte 17, so of 300 letters the last one kept is at 17 + 253.
    const Bytes relay = EncodeChatRelay({0, 10001, 0, std::string(300, 't')});
    ASSERT_EQ(relay.size(), 273u);
    EXPECT_EQ(relay[17 + 253], 't');
    EXPECT_EQ(relay[17 + 254], 0) << "typed text is at most 254 bytes";
    // Expected result: 30 bytes of value 9, of which the first three are overwritten by kind, seat
    // and count. That leaves the 27 nines a hand has room for.
    Bytes deal(30, 9);  // 30 cards offered: 27 are dealt
    deal[0] = 2;
    deal[1] = 0;
    deal[2] = 27;
    EXPECT_EQ(EncodeDeal(2, 0, Bytes(30, 9)), deal);
}

TEST(MessagesTest, DecodersTakeOnlyTheExactLength) {
    // The echo orders its header differently from the deal: seat first, as four bytes, then kind
    // and count. The cards thus start at byte 6, and 6 + 27 gives the length of 33.
    const Bytes echo = Layout(33, {{0, "01 00 00 00 02 03 01 36 0D"}});
    const auto d = DecodeDealEcho(echo);
    // ASSERT, because the lines below dereference the result and must not run without one.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->seat, 1u);
    EXPECT_EQ(d->kind, 2);
    EXPECT_EQ(d->count, 3);
    EXPECT_EQ(d->cards, ToCardBytes(Bytes{1, 54, 13}));

    const Bytes play = Layout(42, {{0, "00 02 00 02 00 00 00 05 12"}, {34, "35 05"}});
    const auto p = DecodePlay(play);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->seat, 0);
    EXPECT_EQ(p->count, 2);
    EXPECT_EQ(p->type, 2);
    // ToCardBytes fills the array to its full size, so the comparison covers the unused places
    // after the two cards as well.
    EXPECT_EQ(p->cards, ToCardBytes(Bytes{5, 18}));
    EXPECT_EQ(p->substitution[0], 53);

    // The seat is the second byte of this record.
    const auto out = DecodeOutOfCards(Hex("00 02"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->seat, 2);
    const auto see = DecodeSeeCards(Layout(41, {{0, "02 22 00 00 00 11 00 00 00 61 62"}}));
    ASSERT_TRUE(see);
    EXPECT_EQ(see->type, 2);
    EXPECT_EQ(see->idLow, 0x22u);
    EXPECT_EQ(see->idHigh, 0x11u);
    EXPECT_EQ(see->nickname, "ab");
    // A round trip through the encoder, whose bytes the first test has already compared with a
    // fixed record.
    const auto relay = DecodeChatRelay(EncodeChatRelay({3, 12, 2, ""}));
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->voiceKind, 3u);
    EXPECT_EQ(relay->code, 12);
    EXPECT_EQ(relay->seat, 2);
    // Only four bytes are set at 129, so -10 comes out only if the decoder takes the result from
    // the first four of its eight bytes.
    const auto endGame = DecodeEndGame(Layout(161, {{0, "02"}, {129, "F6 FF FF FF"}}));
    ASSERT_TRUE(endGame);
    EXPECT_EQ(endGame->resultClass, 2);
    EXPECT_EQ(endGame->results[0], -10);

    // One byte short and one byte long are refused.
    for (int delta : {-1, 1}) {
        // Round brackets make a record of that many zero bytes, here 32 and then 34. The contents
        // are harmless zeros, so the length is the ground for refusal.
        EXPECT_FALSE(DecodeDealEcho(Bytes(static_cast<std::size_t>(33 + delta))));
        EXPECT_FALSE(DecodePlay(Bytes(static_cast<std::size_t>(42 + delta))));
        EXPECT_FALSE(DecodeOutOfCards(Bytes(static_cast<std::size_t>(2 + delta))));
        EXPECT_FALSE(DecodeShout(Bytes(static_cast<std::size_t>(2 + delta))));
        EXPECT_FALSE(DecodeAutoPlay(Bytes(static_cast<std::size_t>(2 + delta))));
        EXPECT_FALSE(DecodeSeeCards(Bytes(static_cast<std::size_t>(41 + delta))));
        EXPECT_FALSE(DecodeChatRelay(Bytes(static_cast<std::size_t>(273 + delta))));
        EXPECT_FALSE(DecodePlayerReady(Bytes(static_cast<std::size_t>(12 + delta))));
        EXPECT_FALSE(DecodeVideoUserId(Bytes(static_cast<std::size_t>(6 + delta))));
        EXPECT_FALSE(DecodeEndGame(Bytes(static_cast<std::size_t>(161 + delta))));
    }
}

}  // namespace
