/*
 * Cards written as text become card ids, and CardRules judges them here by two routes. Ladder
 * classifies both plays of each row on their own and hands type, count and value to CanBeat, so it
 * tests the comparison alone. The CanPlay tests pass whole records instead, which adds the
 * caller's type, the free lead flag, the reading of jokers and the sorting of the records. CanPlay
 * writes into its arguments, so the order of calls matters where a test uses a record or result
 * twice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

using enum PlayType;

// An empty text gives a count of 0, and the pointer may then be null, because an empty vector need
// not own storage. Calls that give no hint leave the reading of jokers to Classify.
PlayInfo Of(const char* text, PlayType hint = Empty) {
    std::vector<CardId> cards = Cards(text);
    return CardRules::Classify(cards.data(), static_cast<int>(cards.size()), hint);
}

// The arguments run from the play on the table to the one laid over it, and the answer is about
// next. Swapping them asks a different question.
bool Beats(const PlayInfo& prev, const PlayInfo& next) {
    return CardRules::CanBeat(prev.type, prev.count, prev.value, next.type, next.count, next.value);
}

// The cards stay as text so that a failing row can print itself; an empty prev stands for a free
// lead.
struct BeatCase {
    const char* prev;
    const char* next;
    bool beats;
};

// Many pairs appear in both orders, because a comparison that answers true both ways would pass a
// one-sided table. Equal plays must lose, as "Ad" against "Ac" shows. Among bomb straights with
// equal cards and groups the largest group decides: threes and fours as 6+4 must beat 5+5, though
// both have ten cards.
const BeatCase kBeatCases[] = {
    // Ordinary plays: same type, same count, higher rank.
    {"Ad", "2d", true},
    {"Kd", "Ad", true},
    {"Ad", "Kd", false},
    {"Ad", "Ac", false},
    {"SJ", "3d", false},  // a lone joker is the lowest single
    {"3d", "SJ", false},
    {"3d", "4d", true},
    {"2d", "SJ", false},
    {"5d SJ", "6d 6c", true},
    {"6d 6c", "5d SJ", false},
    {"SJ BJ", "4d 4c", true},
    {"SJ BJ", "3d 3c", false},
    {"3d 3c", "SJ BJ", false},
    {"5d 5c", "5h 5s 5d", false},  // a triple does not beat a pair
    {"3d 3c 4d 4c 5d 5c", "4h 4s 5h 5s", false},
    {"4h 4s 5h 5s", "3d 3c 4d 4c 5d 5c", false},
    {"3d 3c 4d 4c 5d 5c", "4h 4s 5h 5s 6d 6c", true},
    {"3d 3c 3h 4d 4c 4h", "4s 4s 4d 5d 5c 5h", true},
    // Five-ten-king over ordinary plays, and among themselves by colour.
    {"3d 3c 4d 4c 5d 5c", "5d 10c Kd", true},
    {"Ad Ac Ah", "5d 10c Kd", true},
    {"5d 10c Kd", "5s 10h Kc", false},  // mixed never beats
    {"5d 10c Kd", "5d 10d Kd", true},
    {"5h 10h Kh", "5s 10s Ks", true},
    {"5s 10s Ks", "5h 10h Kh", false},
    {"5h 10h Kh", "5h 10h Kh", false},
    {"5d 10d Kd", "Ad Ac", false},
    // Bombs: more cards first, then rank.
    {"5d 10d Kd", "3d 3c 3h 3s", true},
    {"3d 3c 3h 3s", "5s 10s Ks", false},
    {"Ad Ac Ah As", "3d 3c 3h 3s 3d", true},
    {"Kd Kc Kh Ks", "Ad Ac Ah As", true},
    {"Ad Ac Ah As", "Kd Kc Kh Ks", false},
    {"Ad Ac Ah As", "Ad Ac Ah SJ", false},
    {"Ad Ac Ah As", "2d 2c 2h 2s 2d", true},
    {"Kd Kc Kh Ks", "3d 3c 4d 4c", false},
    // Seven of a kind, bomb straights, eight of a kind, four jokers.
    {"5d 5c 5h 5s 5d 5c 5h 5s SJ SJ BJ BJ", "3d 3c 3h 3s 3d 3c 3h", true},
    {"3d 3c 3h 3s 3d 3c 3h", "5d 5c 5h 5s 5d 5c 5h 5s SJ SJ BJ BJ", false},
    {"3d 3c 3h 3s 3d 3c 3h", "4d 4c 4h 4s 4d 4c 4h", true},
    {"4d 4c 4h 4s 4d 4c 4h", "3d 3c 3h 3s 3d 3c 3h", false},
    {"3d 3c 3h 3s 3d 3c 3h", "3d 3c 3h 3s 4d 4c 4h 4s", true},
    {"3d 3c 3h 3s 4d 4c 4h 4s", "Ad Ac Ah As Ad Ac Ah", false},
    {"3d 3c 3h 3s 4d 4c 4h 4s", "Ad Ac Ah As Ad Ac Ah As SJ", false},
    {"3d 3c 3h 3s 3d 4d 4c 4h 4s 4d", "3d 3c 3h 3s 3d 3c 4d 4c 4h 4s", true},
    {"3d 3c 3h 3s 3d 3c 4d 4c 4h 4s", "3d 3c 3h 3s 3d 4d 4c 4h 4s 4d", false},
    {"Qd Qc Qh Qs Kd Kc Kh Ks", "Kd Kc Kh Ks Ad Ac Ah As", true},
    {"Kd Kc Kh Ks Ad Ac Ah As", "Qd Qc Qh Qs Kd Kc Kh Ks", false},
    {"3d 3c 3h 3s 4d 4c 4h 4s", "3d 3c 3h 3s 4d 4c 4h 4s 5d 5c 5h 5s", true},
    {"Kd Kc Kh Ks Ad Ac Ah As", "3d 3c 3h 3s 3d 3c 3h 3s", true},
    {"3d 3c 3h 3s 3d 3c 3h", "3d 3c 3h 3s 3d 3c 3h 3s", true},
    {"4d 4c 4h 4s 4d 4c 4h 4s", "3d 3c 3h 3s 3d 3c 3h 3s", false},
    {"3d 3c 3h 3s 3d 3c 3h 3s", "4d 4c 4h 4s 4d 4c 4h 4s", true},
    {"3d 3c 3h 3s 3d 3c 3h 3s", "SJ SJ BJ BJ", true},
    {"SJ SJ BJ BJ", "SJ SJ BJ BJ", false},
    {"SJ SJ BJ BJ", "3d 3c 3h 3s 3d 3c 3h 3s", false},
    // A free lead takes every valid play; nothing beats an invalid one but the four jokers.
    {"", "3d", true},
    {"", "5d 10c Kd", true},
    {"", "SJ SJ BJ BJ", true},
    {"", "3d 5d", false},
    {"", "", false},
    {"3d 5d", "Ad Ac Ah As", false},
    {"3d 5d", "SJ SJ BJ BJ", true},
    {"3d", "", false},
};

TEST(CanBeat, Ladder) {
    for (const auto& c : kBeatCases) {
        // EXPECT lets the loop run on after a failure, so one run reports every wrong row.
        EXPECT_EQ(Beats(Of(c.prev), Of(c.next)), c.beats) << c.prev << " / " << c.next;
    }
}

TEST(CanBeat, UnlistedPreviousCodeTakesBombsOnly) {
    const PlayInfo single = Of("Ad"), bomb = Of("3d 3c 3h 3s");
    // The previous value is that of an ace, yet a bomb of threes must win: its type decides before
    // any rank is compared.
    EXPECT_TRUE(
        CardRules::CanBeat(PlayType(42), 1, single.value, bomb.type, bomb.count, bomb.value));
    // Here the previous value is lowered to a three. By count and value alone the ace would win,
    // so a false result shows that an unlisted type is not treated as an ordinary play.
    EXPECT_FALSE(
        CardRules::CanBeat(PlayType(42), 1, MakePlayValue(3), single.type, 1, single.value));
    // With the unlisted code on the other side, even a free lead must refuse it.
    EXPECT_FALSE(CardRules::CanBeat(Empty, 0, 0, PlayType(42), 1, single.value));
}

// lastType is what the caller claims the last play to be, which may differ from what its cards are
// when read without a hint. outType is the type CanPlay must report, Empty when it refuses.
struct PlayCase {
    const char* last;
    const char* selected;
    PlayType lastType;
    bool freeLead;
    bool allowed;
    PlayType outType;
};

// The joker rows turn on which run the jokers complete. "Jd Jc Qd Qc SJ BJ" as pairs can be 10-J-Q
// or J-Q-K, so it beats a queen-high run but not a king-high one. Under a triple straight the same
// cards become JJJ QQQ, with one joker in each rank.
const PlayCase kPlayCases[] = {
    {"", "3d", Empty, true, true, Single},
    {"", "SJ", Empty, true, true, Single},
    {"", "3d 5d", Empty, true, false, Empty},
    {"", "", Empty, true, false, Empty},
    {"", "SJ SJ BJ BJ", Empty, true, true, FourJokers},
    {"Kd", "Ad", Single, false, true, Single},
    {"Ad", "Kd", Single, false, false, Empty},
    {"Ad", "3d 3c 3h 3s", Single, false, true, Bomb},
    // The previous play is measured by its classification without hint, under the caller's type.
    {"3d 3c 4d SJ SJ BJ", "3h 3s 4h 4s 5d 5c", PairStraight, false, true, PairStraight},
    {"3d 3c 4d SJ SJ BJ", "3h 3s 3d 4h 4s 4c", TripleStraight, false, false, Empty},
    {"3d 3c 4d 4c 5d 5c", "Jd Jc Qd Qc SJ BJ", PairStraight, false, true, PairStraight},
    {"10d 10c Jd Jc Qd Qc", "Jh Js Qh Qs SJ BJ", PairStraight, false, true, PairStraight},
    {"Jh Jc Qh Qc Kh Kc", "Jd Js Qd Qs SJ BJ", PairStraight, false, false, Empty},
    {"3d 3c 3h 4d 4c 4h", "Jd Jc Qd Qc SJ BJ", TripleStraight, false, true, TripleStraight},
};

TEST(CanPlay, Cases) {
    for (const auto& c : kPlayCases) {
        // Both records are built anew for each row because CanPlay reorders them in place.
        auto last = Record(c.last);
        auto sel = Record(c.selected);
        // No row expects this start value, so a CanPlay that returns without writing the type
        // fails the check below, even when it refuses the play.
        PlayType out = PlayType(77);
        JokerSubstitution subst;
        const bool allowed = CardRules::CanPlay(c.freeLead ? nullptr : last.data(), sel.data(),
                                                c.lastType, out, c.freeLead, &subst);
        EXPECT_EQ(allowed, c.allowed) << c.last << " / " << c.selected;
        EXPECT_EQ(out, c.outType) << c.last << " / " << c.selected;
    }
}

TEST(CanPlay, ReturnsTheReadingForTheHintAndSortsBothRecords) {
    // The last play is ace-high, while the selection reaches king-high at best, so the first call
    // must refuse. Both records are out of order on purpose.
    auto last = Record("Ac Ad Kc Kd Qc Qd");
    auto sel = Record("BJ Qs Jd SJ Js Qh");
    PlayType out = Empty;
    JokerSubstitution subst;
    // The previous queen-high run is beaten only by reading the jokers as kings.
    EXPECT_FALSE(CardRules::CanPlay(last.data(), sel.data(), PairStraight, out, false, &subst));
    EXPECT_EQ(out, Empty);
    // Sorting must happen even when the play is refused: ranks ascend and jokers go last.
    EXPECT_EQ(last, Record("Qd Qc Kd Kc Ad Ac"));
    EXPECT_EQ(sel, Record("Jd Js Qh Qs SJ BJ"));

    auto lower = Record("10d 10c Jd Jc Qd Qc");
    // sel goes in again as the first call left it, already sorted, and must still be readable.
    EXPECT_TRUE(CardRules::CanPlay(lower.data(), sel.data(), PairStraight, out, false, &subst));
    EXPECT_EQ(out, PairStraight);
    // Each entry pairs a joker's id with the point it stands for. Jokers as tens would only equal
    // the queen-high run, so both must become 13; the two places not needed stay zero.
    EXPECT_EQ(subst, (JokerSubstitution{{{{53, 13}, {54, 13}, {0, 0}, {0, 0}}}}));
}

TEST(CanPlay, MalformedRecordsAreJudgedWithoutHarm) {
    std::array<CardId, kCardSlots> junk;
    // Every slot holds an id above 54, the highest in the deck, and no slot is zero, so nothing
    // marks an end to the cards. The same array serves as last play and selection.
    junk.fill(0xFF);
    PlayType out = Single;
    EXPECT_FALSE(CardRules::CanPlay(junk.data(), junk.data(), Single, out, false, nullptr));
    EXPECT_EQ(out, Empty);
    auto faceDown = Record("X X X");
    // Three equal face-down cards count as a triple on a free lead.
    EXPECT_TRUE(CardRules::CanPlay(nullptr, faceDown.data(), Empty, out, true, nullptr));
    EXPECT_EQ(out, Triple);
    EXPECT_FALSE(CardRules::CanPlay(nullptr, nullptr, Empty, out, true, nullptr));
}

}  // namespace
