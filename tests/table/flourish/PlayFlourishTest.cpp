// The voice and effect chosen for each kind of play, and where the effects move.
#include "table/PlayFlourish.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/res/ReferencedResources.h"

namespace {

using table::PlayEffect;

// Builds a play directly, without classifying cards, so a test can pair a type with a count or
// card that real cards would not give. The deciding card is the one that ranks the play, and the
// colour matters for a 510K.
PlayInfo Play(PlayType type, int count, CardId deciding, std::uint8_t color = 0) {
    return {type, count, MakePlayValue(deciding, color)};
}

TEST(SeatVoice, PrefixBySexAndSeatNumber) {
    // The seat index counts from 0 and the name from 1. The letter is g when the male flag is
    // false and m when it is true.
    EXPECT_EQ(table::SeatVoicePrefix(0, false), "game.snd_g_1_");
    EXPECT_EQ(table::SeatVoicePrefix(3, false), "game.snd_g_4_");
    EXPECT_EQ(table::SeatVoice("pass", 2, true), "game.snd_m_3_pass");
}

// One play, the circumstances it is made in, and the sound expected. The point of a card is (id -
// 1) % 13 + 1, so id 49 is (48 % 13) + 1 = 10 and id 40 is an ace. Jokers and face-down cards fall
// outside that rule and are spoken as a three when they lead.
struct VoiceCase {
    const char* name;
    // For a straight the deciding card is the top one. Pairs 7-8-9 pass id 22, a nine, with a
    // count of 6; pairs 9-10 pass id 10 with a count of 4. Type, count and top card together pick
    // the voice.
    PlayInfo info;
    int seat;
    bool male;
    // Whether the play opens the trick. A seven that leads is named, while a seven that follows is
    // left to the draw.
    bool leads;
    // A multiple of 8, with 0 among them, gives the "ya" voice and other values give the plain
    // sound: 16 speaks, 9 does not.
    int draw;           // what the random source gives, if asked
    // The full resource name. Seat 3, male, with a single five gives "game.snd_m_4_one_5".
    const char* sound;  // "" no sound
    // Asking for a draw uses up a random number, so it is checked apart from the sound. An ace, a
    // leading card and a straight must not ask; a following seven must.
    bool drawTaken;
};

// Ids: colour 1 is 1..13 (ace..king), colour 2 14..26, colour 3 27..39, colour 4 40..52.
const VoiceCase kVoiceCases[] = {
    {"ace single, not leading", Play(PlayType::Single, 1, 1), 0, false, false, 3,
     "game.snd_g_1_one_1", false},
    {"ace single, leading", Play(PlayType::Single, 1, 40), 0, false, true, 3, "game.snd_g_1_one_1",
     false},
    {"two single of colour 2", Play(PlayType::Single, 1, 15), 1, true, false, 1,
     "game.snd_m_2_one_2", false},
    {"seven, not leading, draw 16", Play(PlayType::Single, 1, 7), 0, false, false, 16,
     "game.snd_g_1_ya", true},
    {"seven, not leading, draw 0", Play(PlayType::Single, 1, 20), 0, false, false, 0,
     "game.snd_g_1_ya", true},
    {"seven, not leading, draw 9", Play(PlayType::Single, 1, 7), 0, false, false, 9, "game.snd_out",
     true},
    {"seven, leading", Play(PlayType::Single, 1, 7), 0, false, true, 9, "game.snd_g_1_one_7",
     false},
    {"five single", Play(PlayType::Single, 1, 31), 3, true, false, 1, "game.snd_m_4_one_5", false},
    {"ten single", Play(PlayType::Single, 1, 49), 3, true, false, 1, "game.snd_m_4_one_10", false},
    {"small joker, leading", Play(PlayType::Single, 1, kSmallJoker), 1, false, true, 1,
     "game.snd_g_2_one_3", false},
    {"big joker, not leading", Play(PlayType::Single, 1, kBigJoker), 1, false, false, 24,
     "game.snd_g_2_ya", true},
    {"no card", Play(PlayType::Single, 1, 0), 1, false, true, 0, "", false},
    {"byte past the cards", Play(PlayType::Single, 1, 60), 1, false, true, 0, "", false},
    // A face-down card orders as a three, so it reads as one.
    {"face-down card, leading", Play(PlayType::Single, 1, 55), 1, true, true, 0,
     "game.snd_m_2_one_3", false},
    {"face-down card, not leading", Play(PlayType::Single, 1, 55), 1, true, false, 8,
     "game.snd_m_2_ya", true},
    {"pair of kings", Play(PlayType::Pair, 2, 39), 2, true, false, 1, "game.snd_m_3_two_13", false},
    {"pair of jacks", Play(PlayType::Pair, 2, 24), 2, true, false, 1, "game.snd_m_3_two_11", false},
    {"pair of fours, leading", Play(PlayType::Pair, 2, 4), 2, true, true, 1, "game.snd_m_3_two_4",
     false},
    {"pair of jokers, not leading", Play(PlayType::Pair, 2, kBigJoker), 2, true, false, 5,
     "game.snd_out", true},
    {"triple of queens", Play(PlayType::Triple, 3, 12), 0, true, false, 1, "game.snd_m_1_three_12",
     false},
    {"triple of nines, not leading", Play(PlayType::Triple, 3, 48), 0, true, false, 1,
     "game.snd_out", true},
    {"triple of sixes, leading", Play(PlayType::Triple, 3, 6), 0, true, true, 1,
     "game.snd_m_1_three_6", false},
    {"pairs 6-7-8", Play(PlayType::PairStraight, 6, 8), 0, false, false, 1,
     "game.snd_g_1_twostr_678", false},
    {"pairs 7-8-9", Play(PlayType::PairStraight, 6, 22), 0, false, false, 1,
     "game.snd_g_1_twostr_789", false},
    {"three pairs topped by ten", Play(PlayType::PairStraight, 6, 10), 0, false, false, 1,
     "game.snd_g_1_twostr_normal", false},
    {"pairs 9-10", Play(PlayType::PairStraight, 4, 10), 0, false, false, 1,
     "game.snd_g_1_twostr_910", false},
    {"pairs 10-J", Play(PlayType::PairStraight, 4, 37), 0, false, false, 1,
     "game.snd_g_1_twostr_10j", false},
    {"pairs J-Q", Play(PlayType::PairStraight, 4, 12), 0, false, false, 1,
     "game.snd_g_1_twostr_normal", false},
    {"pairs Q-K", Play(PlayType::PairStraight, 4, 13), 0, false, false, 1, "game.snd_g_1_twostr_qk",
     false},
    {"pairs K-A", Play(PlayType::PairStraight, 4, 27), 0, false, false, 1, "game.snd_g_1_twostr_ka",
     false},
    {"pairs 8-9 of four cards", Play(PlayType::PairStraight, 4, 9), 0, false, false, 1,
     "game.snd_g_1_twostr_normal", false},
    {"four pairs topped by eight", Play(PlayType::PairStraight, 8, 8), 0, false, false, 1,
     "game.snd_g_1_twostr_normal", false},
    {"two triples", Play(PlayType::TripleStraight, 6, 5), 1, true, false, 1,
     "game.snd_m_2_threestr_1", false},
    {"three triples", Play(PlayType::TripleStraight, 9, 5), 1, true, false, 1,
     "game.snd_m_2_threestr_2", false},
    {"510K of diamonds", Play(PlayType::FiveTenKing, 3, 13, 1), 1, true, false, 1,
     "game.snd_m_2_bomb_fangk105", false},
    {"510K of clubs", Play(PlayType::FiveTenKing, 3, 26, 2), 1, true, false, 1,
     "game.snd_m_2_bomb_meik105", false},
    {"510K of hearts", Play(PlayType::FiveTenKing, 3, 39, 3), 1, true, false, 1,
     "game.snd_m_2_bomb_hongk105", false},
    {"510K of spades", Play(PlayType::FiveTenKing, 3, 52, 4), 1, true, false, 1,
     "game.snd_m_2_bomb_heik105", false},
    {"510K of mixed colours", Play(PlayType::FiveTenKing, 3, 13, 0), 1, true, false, 1,
     "game.snd_m_2_bomb_k105", false},
    {"four-card bomb", Play(PlayType::Bomb, 4, 3), 2, false, false, 1, "game.snd_g_3_bomb_normal",
     false},
    {"bomb straight", Play(PlayType::BombStraight, 8, 4), 2, false, false, 1,
     "game.snd_g_3_bomb_str", false},
    {"seven of a kind", Play(PlayType::SevenOfAKind, 7, 4), 2, false, false, 1,
     "game.snd_g_3_bomb_7xi", false},
    {"eight of a kind", Play(PlayType::EightOfAKind, 8, 4), 2, false, false, 1,
     "game.snd_g_3_bomb_8xi", false},
    {"four jokers", Play(PlayType::FourJokers, 4, kBigJoker), 2, false, false, 1,
     "game.snd_g_3_bomb_kingbomb", false},
    {"empty play", Play(PlayType::Empty, 0, 0), 2, false, true, 0, "", false},
    {"invalid play", Play(PlayType::Invalid, 1, 5), 2, false, true, 0, "", false},
    {"code off the list", Play(static_cast<PlayType>(12), 1, 5), 2, false, true, 0, "", false},
};

TEST(PatternVoice, EachKindOfPlay) {
    for (const VoiceCase& c : kVoiceCases) {
        SCOPED_TRACE(c.name);
        bool taken = false;
        // The random source is passed as a callback, so the test both fixes its value and notices
        // whether it was called at all.
        const std::string sound = table::PatternVoiceSound(c.info, c.seat, c.male, c.leads, [&] {
            taken = true;
            return c.draw;
        });
        EXPECT_EQ(sound, c.sound);
        // A draw taken needlessly would leave the sound correct, so the comparison above cannot
        // catch it.
        EXPECT_EQ(taken, c.drawTaken);
    }
}

// Every point as a single (colour 2), a pair (colour 3) and a triple (colour 4) that does
// not lead, with a draw that is no multiple of 8: the points 1, 2, 5 and 10-13 are always
// spoken, the others give the plain sound; leading, every point is spoken.
TEST(PatternVoice, EveryPointLeadingOrNot) {
    // Expected names when the play follows. The leading names are not listed because they can be
    // built from the point alone.
    struct Case {
        int point;
        const char* single;
        const char* pair;
        const char* triple;
    } const cases[] = {
        {1, "game.snd_g_2_one_1", "game.snd_g_2_two_1", "game.snd_g_2_three_1"},
        {2, "game.snd_g_2_one_2", "game.snd_g_2_two_2", "game.snd_g_2_three_2"},
        {3, "game.snd_out", "game.snd_out", "game.snd_out"},
        {4, "game.snd_out", "game.snd_out", "game.snd_out"},
        {5, "game.snd_g_2_one_5", "game.snd_g_2_two_5", "game.snd_g_2_three_5"},
        {6, "game.snd_out", "game.snd_out", "game.snd_out"},
        {7, "game.snd_out", "game.snd_out", "game.snd_out"},
        {8, "game.snd_out", "game.snd_out", "game.snd_out"},
        {9, "game.snd_out", "game.snd_out", "game.snd_out"},
        {10, "game.snd_g_2_one_10", "game.snd_g_2_two_10", "game.snd_g_2_three_10"},
        {11, "game.snd_g_2_one_11", "game.snd_g_2_two_11", "game.snd_g_2_three_11"},
        {12, "game.snd_g_2_one_12", "game.snd_g_2_two_12", "game.snd_g_2_three_12"},
        {13, "game.snd_g_2_one_13", "game.snd_g_2_two_13", "game.snd_g_2_three_13"},
    };
    // 9 is no multiple of 8, so a point left to chance gives the plain sound here and never "ya".
    const auto draw = [] { return 9; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        // Each colour covers 13 consecutive ids: colour 4 and point 10 give 13 * 3 + 10 = 49.
        const auto id = [&](int colour) {
            return static_cast<CardId>(13 * (colour - 1) + c.point);
        };
        // Giving each size of play its own colour shows that the point is found in colours 2, 3
        // and 4 and not just in the lowest ids.
        const PlayInfo single = Play(PlayType::Single, 1, id(2));
        const PlayInfo pair = Play(PlayType::Pair, 2, id(3));
        const PlayInfo triple = Play(PlayType::Triple, 3, id(4));
        // Seat index 1 with a false male flag gives the "g_2" prefix found in the table above.
        EXPECT_EQ(table::PatternVoiceSound(single, 1, false, false, draw), c.single);
        EXPECT_EQ(table::PatternVoiceSound(pair, 1, false, false, draw), c.pair);
        EXPECT_EQ(table::PatternVoiceSound(triple, 1, false, false, draw), c.triple);
        const std::string n = std::to_string(c.point);
        // The same plays now lead, with the other voice. Points such as 3 and 7, which gave the
        // plain sound above, must be named here despite the same draw.
        EXPECT_EQ(table::PatternVoiceSound(single, 1, true, true, draw), "game.snd_m_2_one_" + n);
        EXPECT_EQ(table::PatternVoiceSound(pair, 1, true, true, draw), "game.snd_m_2_two_" + n);
        EXPECT_EQ(table::PatternVoiceSound(triple, 1, true, true, draw), "game.snd_m_2_three_" + n);
    }
}

TEST(PatternVoice, OneDrawInEightSpeaks) {
    // Advances when the callback is called, not with the loop, so it also shows how many draws a
    // play takes.
    int next = 0;
    int spoken = 0;
    for (int i = 0; i < 64; ++i)
        spoken += table::PatternVoiceSound(Play(PlayType::Single, 1, 7), 0, false, false,
                                           [&] { return next++; }) == "game.snd_g_1_ya";
    // With one draw for each play the values run from 0 to 63, and 0, 8, 16 up to 56 are the eight
    // multiples of 8. Two draws for each play, with one of them used, would change the count.
    EXPECT_EQ(spoken, 8);
}

// A play and the moving effect it sets off. Seat, voice and lead are absent because the effect
// depends on the play alone.
struct EffectCase {
    const char* name;
    PlayInfo info;
    PlayEffect effect;
};

// Consecutive pairs show how voice and effect go together: those with a voice of their own, such
// as 6-7-8 or Q-K, have no effect, and those with the "normal" voice get DaoFlash. The count
// decides elsewhere: two triples give Hema and three or more Plane, and a bomb needs five cards
// before it has an effect.
const EffectCase kEffectCases[] = {
    {"three triples", Play(PlayType::TripleStraight, 9, 7), PlayEffect::Plane},
    {"four triples", Play(PlayType::TripleStraight, 12, 7), PlayEffect::Plane},
    {"two triples", Play(PlayType::TripleStraight, 6, 7), PlayEffect::Hema},
    {"pairs 6-7-8", Play(PlayType::PairStraight, 6, 21), PlayEffect::None},
    {"pairs 7-8-9", Play(PlayType::PairStraight, 6, 9), PlayEffect::None},
    {"three pairs topped by ten", Play(PlayType::PairStraight, 6, 10), PlayEffect::DaoFlash},
    {"pairs 9-10", Play(PlayType::PairStraight, 4, 23), PlayEffect::None},
    {"pairs 10-J", Play(PlayType::PairStraight, 4, 11), PlayEffect::None},
    {"pairs J-Q", Play(PlayType::PairStraight, 4, 12), PlayEffect::DaoFlash},
    {"pairs Q-K", Play(PlayType::PairStraight, 4, 52), PlayEffect::None},
    {"pairs K-A", Play(PlayType::PairStraight, 4, 1), PlayEffect::None},
    {"pairs 8-9 of four cards", Play(PlayType::PairStraight, 4, 9), PlayEffect::DaoFlash},
    {"four pairs topped by eight", Play(PlayType::PairStraight, 8, 8), PlayEffect::DaoFlash},
    {"510K", Play(PlayType::FiveTenKing, 3, 13, 2), PlayEffect::FiveTenKing},
    {"four-card bomb", Play(PlayType::Bomb, 4, 5), PlayEffect::None},
    {"five-card bomb", Play(PlayType::Bomb, 5, 5), PlayEffect::Bomb},
    {"bomb straight", Play(PlayType::BombStraight, 8, 5), PlayEffect::Lianzha},
    {"four jokers", Play(PlayType::FourJokers, 4, kBigJoker), PlayEffect::Rocket},
    {"seven of a kind", Play(PlayType::SevenOfAKind, 7, 5), PlayEffect::None},
    {"eight of a kind", Play(PlayType::EightOfAKind, 8, 5), PlayEffect::None},
    {"single", Play(PlayType::Single, 1, 1), PlayEffect::None},
    {"pair", Play(PlayType::Pair, 2, 1), PlayEffect::None},
    {"triple", Play(PlayType::Triple, 3, 1), PlayEffect::None},
};

TEST(PlayEffect, EachKindOfPlay) {
    for (const EffectCase& c : kEffectCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table::PlayEffectOf(c.info), c.effect);
    }
}

TEST(PlayEffect, SoundsOfTheEffects) {
    EXPECT_STREQ(table::PlayEffectSound(PlayEffect::Plane), "game.snd_plane");
    EXPECT_STREQ(table::PlayEffectSound(PlayEffect::Hema), "game.snd_hema");
    EXPECT_STREQ(table::PlayEffectSound(PlayEffect::FiveTenKing), "game.snd_510k");
    EXPECT_STREQ(table::PlayEffectSound(PlayEffect::Bomb), "game.snd_bomb1");
    EXPECT_STREQ(table::PlayEffectSound(PlayEffect::Lianzha), "game.snd_lianzha");
    EXPECT_STREQ(table::PlayEffectSound(PlayEffect::Rocket), "game.snd_rocket");
    // An effect without a sound gives a null pointer, not an empty string, so a caller has to test
    // the result before making a string of it.
    EXPECT_EQ(table::PlayEffectSound(PlayEffect::DaoFlash), nullptr);
    EXPECT_EQ(table::PlayEffectSound(PlayEffect::None), nullptr);
}

// Triples carried as consecutive pairs count as pairs for the effect and for the voice.
TEST(PlayEffect, TriplesCarriedAsPairsCountAsPairs) {
    // Six cards topped by an eight can be read as 7-7-7-8-8-8 or as the pairs 6-7-8. The type
    // carried with the play settles which.
    const PlayInfo triples = Play(PlayType::TripleStraight, 6, 8);
    const PlayInfo asPairs = table::PlayForFlourish(triples, PlayType::PairStraight);
    EXPECT_EQ(asPairs.type, PlayType::PairStraight);
    // Count and deciding card pass through unchanged, so the play is now pairs 6-7-8, one of the
    // straights that have no effect.
    EXPECT_EQ(table::PlayEffectOf(asPairs), PlayEffect::None);
    EXPECT_EQ(table::PatternVoiceOf(asPairs).suffix, "twostr_678");
    // Carried as triples, the same cards stay triples and get the effect for two of them.
    const PlayInfo kept = table::PlayForFlourish(triples, PlayType::TripleStraight);
    EXPECT_EQ(table::PlayEffectOf(kept), PlayEffect::Hema);
    // The carried type is not taken blindly: a bomb stays a bomb even when the message calls it
    // pairs.
    EXPECT_EQ(table::PlayForFlourish(Play(PlayType::Bomb, 5, 3), PlayType::PairStraight).type,
              PlayType::Bomb);
}

// Events are numbered 1 to 5. The suffix still needs a seat prefix from SeatVoice, and the extra
// names something to show along with the voice; events 4 and 5 have one.
TEST(EventVoice, EachEvent) {
    EXPECT_STREQ(table::EventVoiceOf(1).suffix, "bomb_king_beep");
    EXPECT_STREQ(table::EventVoiceOf(2).suffix, "bomb_8xi_beep");
    EXPECT_STREQ(table::EventVoiceOf(3).suffix, "bomb_7xi_beep");
    EXPECT_EQ(table::EventVoiceOf(3).extra, table::EventExtra::None);
    EXPECT_STREQ(table::EventVoiceOf(4).suffix, "jiefeng");
    EXPECT_EQ(table::EventVoiceOf(4).extra, table::EventExtra::Jiefeng);
    EXPECT_STREQ(table::EventVoiceOf(5).suffix, "chadi");
    EXPECT_EQ(table::EventVoiceOf(5).extra, table::EventExtra::WarningLight);
    // The numbers just outside the range give a null suffix, which must not be passed on to build
    // a name.
    EXPECT_EQ(table::EventVoiceOf(0).suffix, nullptr);
    EXPECT_EQ(table::EventVoiceOf(6).suffix, nullptr);
}

// A table of 801 x 602 and an element of 101 x 51: (801 - 101) / 2 = 350,
// (602 - 51) / 2 = 275, 2 * 602 / 3 = 401 (not 2 * (602 / 3) = 400), 51 / 2 = 25.
TEST(EffectMotion, StartAndEndPositions) {
    // Takes the start position, the end position, the number of frames and whether the motion
    // speeds up, in that order. Both axes are checked for every effect, including the one that
    // stays fixed.
    const auto expect = [](const table::EffectMotion& m, int fx, int fy, int tx, int ty, int frames,
                           bool accelerated) {
        EXPECT_EQ(m.fromX, fx);
        EXPECT_EQ(m.fromY, fy);
        EXPECT_EQ(m.toX, tx);
        EXPECT_EQ(m.toY, ty);
        EXPECT_EQ(m.frames, frames);
        EXPECT_EQ(m.accelerated, accelerated);
    };
    // Starts with its left edge on the table's right edge and ends 20 pixels beyond the left side:
    // -101 - 20 = -121.
    expect(table::PlaneMotion(801, 602, 101, 51), 801, 275, -121, 275, 50, false);
    // Rises from just below the table, y = 602, until it is 20 pixels past the top: -51 - 20 =
    // -71. The x of 350 keeps it centred.
    expect(table::RocketMotion(801, 602, 101, 51), 350, 602, 350, -71, 50, false);
    // Crosses the other way, from fully hidden on the left to 801 + 20 = 821.
    expect(table::JiefengMotion(801, 602, 101, 51), -101, 275, 821, 275, 50, false);
    // Falls until its lower edge rests on the two-thirds line: 401 - 51 = 350. The x and y end
    // values being equal is chance.
    expect(table::FallingBombMotion(801, 602, 101, 51), 350, -51, 350, 350, 30, true);
    int x = 0, y = 0;
    // The place comes back through the last two arguments. The element is centred on the
    // two-thirds line instead of standing on it: 401 - 25 = 376.
    table::SwingingBombPlace(801, 602, 101, 51, x, y);
    EXPECT_EQ(x, 350);
    EXPECT_EQ(y, 376);
}

// Real plays classified as the table classifies a received play (no hint), then read as
// the table reads them: the message's play type, the seat, whether the trick was open and
// a draw of 9 (no multiple of 8) when one is asked for.
// Ids: colour 1 is 1..13 (ace..king), colour 2 14..26, colour 3 27..39, colour 4 40..52.
TEST(PlayFlourish, ClassifiedPlaysFromCardToSoundAndEffect) {
    // One received play from its raw card bytes to the sound and effect. Unlike the tables above,
    // type and deciding card are worked out by the classifier, so a change in how it sorts or
    // ranks cards shows up here too.
    struct Case {
        const char* name;
        // Card ids separated by spaces, in the order received. An id may appear twice, as in the
        // five sixes, and values that are no cards are allowed.
        const char* cards;  // ids
        // The type stated by the message. It makes a difference for triples that were sent as
        // pairs; for the other plays it goes along with the cards.
        PlayType carried;
        int seat;
        bool male;
        bool leads;
        const char* sound;
        PlayEffect effect;
    } const cases[] = {
        {"K K A A", "13 26 1 14", PlayType::PairStraight, 0, false, false, "game.snd_g_1_twostr_ka",
         PlayEffect::None},
        {"J J Q Q", "11 24 12 25", PlayType::PairStraight, 0, false, false,
         "game.snd_g_1_twostr_normal", PlayEffect::DaoFlash},
        {"9 9 10 10", "9 22 10 23", PlayType::PairStraight, 3, true, false,
         "game.snd_m_4_twostr_910", PlayEffect::None},
        {"10 10 J J", "10 23 11 24", PlayType::PairStraight, 3, true, false,
         "game.snd_m_4_twostr_10j", PlayEffect::None},
        {"Q Q K K", "12 25 13 26", PlayType::PairStraight, 3, true, false, "game.snd_m_4_twostr_qk",
         PlayEffect::None},
        {"6 6 7 7 8 8", "6 19 7 20 8 21", PlayType::PairStraight, 1, true, false,
         "game.snd_m_2_twostr_678", PlayEffect::None},
        {"7 7 8 8 9 9", "7 20 8 21 9 22", PlayType::PairStraight, 1, false, false,
         "game.snd_g_2_twostr_789", PlayEffect::None},
        {"8 8 9 9 10 10", "8 21 9 22 10 23", PlayType::PairStraight, 1, false, false,
         "game.snd_g_2_twostr_normal", PlayEffect::DaoFlash},
        {"5 10 K of colour 3", "31 36 39", PlayType::FiveTenKing, 2, false, false,
         "game.snd_g_3_bomb_hongk105", PlayEffect::FiveTenKing},
        {"5 10 K of colour 4", "44 49 52", PlayType::FiveTenKing, 2, true, false,
         "game.snd_m_3_bomb_heik105", PlayEffect::FiveTenKing},
        {"5 10 K of colour 1", "5 10 13", PlayType::FiveTenKing, 2, true, false,
         "game.snd_m_3_bomb_fangk105", PlayEffect::FiveTenKing},
        {"5 10 K of mixed colours", "5 36 52", PlayType::FiveTenKing, 2, true, false,
         "game.snd_m_3_bomb_k105", PlayEffect::FiveTenKing},
        {"four sixes", "6 19 32 45", PlayType::Bomb, 0, true, false, "game.snd_m_1_bomb_normal",
         PlayEffect::None},
        {"five sixes", "6 19 32 45 6", PlayType::Bomb, 0, true, false, "game.snd_m_1_bomb_normal",
         PlayEffect::Bomb},
        {"four jokers", "53 53 54 54", PlayType::FourJokers, 0, false, false,
         "game.snd_g_1_bomb_kingbomb", PlayEffect::Rocket},
        {"7 7 7 8 8 8", "7 20 33 8 21 34", PlayType::TripleStraight, 1, true, false,
         "game.snd_m_2_threestr_1", PlayEffect::Hema},
        {"7 7 7 8 8 8 9 9 9", "7 20 33 8 21 34 9 22 35", PlayType::TripleStraight, 1, true, false,
         "game.snd_m_2_threestr_2", PlayEffect::Plane},
        // Carried as consecutive pairs: 77 78 88 topped by an eight, 99 910 1010 by a ten.
        {"7 7 7 8 8 8 as pairs", "7 20 33 8 21 34", PlayType::PairStraight, 1, true, false,
         "game.snd_m_2_twostr_678", PlayEffect::None},
        {"9 9 9 10 10 10 as pairs", "9 22 35 10 23 36", PlayType::PairStraight, 1, true, false,
         "game.snd_m_2_twostr_normal", PlayEffect::DaoFlash},
        {"single ace of colour 4, following", "40", PlayType::Single, 0, false, false,
         "game.snd_g_1_one_1", PlayEffect::None},
        {"single seven, following", "7", PlayType::Single, 0, false, false, "game.snd_out",
         PlayEffect::None},
        {"single seven, leading", "46", PlayType::Single, 0, false, true, "game.snd_g_1_one_7",
         PlayEffect::None},
        {"pair of twos", "2 28", PlayType::Pair, 2, true, false, "game.snd_m_3_two_2",
         PlayEffect::None},
        {"triple of eights, following", "8 21 47", PlayType::Triple, 2, true, false, "game.snd_out",
         PlayEffect::None},
        {"triple of tens, following", "10 23 49", PlayType::Triple, 2, true, false,
         "game.snd_m_3_three_10", PlayEffect::None},
        // Records with bytes that are no cards inside the count: a 0 byte keeps its place in
        // the sort and a byte above 55 sorts last, so the deciding card (the last byte) is
        // one of them when it stands last, and such a play speaks nothing.
        {"five then a 0 byte", "5 0", PlayType::Single, 0, false, true, "", PlayEffect::None},
        {"0 byte then a five, following", "0 5", PlayType::Single, 0, false, false,
         "game.snd_g_1_one_5", PlayEffect::None},
        {"five and a byte past the cards", "60 5", PlayType::Single, 0, false, true, "",
         PlayEffect::None},
        {"only a byte past the cards", "60", PlayType::Single, 0, false, true, "",
         PlayEffect::None},
        {"joker then a 0 byte, following", "53 0", PlayType::Single, 0, false, false,
         "game.snd_out", PlayEffect::None},
        {"pair of fives then a 0 byte", "5 18 0", PlayType::Pair, 0, false, true, "",
         PlayEffect::None},
        {"0 byte then a pair of fives", "0 5 18", PlayType::Pair, 0, false, false,
         "game.snd_g_1_two_5", PlayEffect::None},
        {"four sixes and a 0 byte", "6 19 32 45 0", PlayType::Bomb, 0, false, false, "",
         PlayEffect::None},
        {"five sixes and a byte past the cards", "6 19 32 45 6 200", PlayType::Bomb, 0, false,
         false, "", PlayEffect::None},
        {"5 10 K of colour 1 and a 0 byte", "5 10 13 0", PlayType::FiveTenKing, 0, false, false, "",
         PlayEffect::None},
        {"pairs 9-10 and two 0 bytes", "9 22 10 23 0 0", PlayType::PairStraight, 0, false, false,
         "", PlayEffect::None},
        {"two face-down cards, leading", "55 55", PlayType::Pair, 0, true, true,
         "game.snd_m_1_two_3", PlayEffect::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CardId> cards;
        std::istringstream ids(c.cards);
        // Reading through an int makes the stream parse whole numbers. A byte-sized character type
        // would be read one digit at a time.
        for (int id = 0; ids >> id;) cards.push_back(static_cast<CardId>(id));
        // The count passed is the number of bytes, including those that are no cards, just as a
        // message would state it.
        const PlayInfo classified =
            CardRules::Classify(cards.data(), static_cast<int>(cards.size()));
        // The carried type is applied once, before both checks, so effect and voice agree on the
        // reading. For 7 7 7 8 8 8 sent as pairs, the triples become pairs 6-7-8: the voice
        // changes from "threestr_1" to "twostr_678" and the Hema effect goes.
        const PlayInfo info = table::PlayForFlourish(classified, c.carried);
        EXPECT_EQ(table::PlayEffectOf(info), c.effect);
        // The fixed draw of 9 keeps the result repeatable: a following seven gives the plain sound
        // here.
        EXPECT_EQ(table::PatternVoiceSound(info, c.seat, c.male, c.leads, [] { return 9; }),
                  c.sound);
    }
}

// Every sound the table names for a play, an event or the turn clock is a resource of the
// pack; a name the pack lacks would play nothing.
TEST(PlayFlourish, EveryNamedSoundIsAResource) {
    // The names the resource list declares. Seat voices are stored there as prefixes and suffixes,
    // so they are joined into full names before comparing.
    std::set<std::string> known;
    for (const char* prefix : res::kSeatVoicePrefixes)
        for (const char* suffix : res::kSeatVoiceSuffixes)
            known.insert(std::string(prefix) + suffix);
    for (const char* name : {res::res_names::kGameSoundOut, res::res_names::kGameSoundHema,
                             res::res_names::kGameSoundPlane, res::res_names::kGameSoundRocket,
                             res::res_names::kGameSoundJiefeng, res::res_names::kGameSoundLianzha,
                             res::res_names::kGameSoundChick, res::res_names::kGameSound510K,
                             res::res_names::kGameSoundBomb1})
        known.insert(name);
    // The names the table's functions produce. Being a set, it counts a sound once however many
    // plays lead to it, which the size check at the end relies on.
    std::set<std::string> named;
    for (int seat = 0; seat < 4; ++seat) {
        for (bool male : {false, true}) {
            // Runs through the type codes by number, so some combinations of type, count, card and
            // colour are no real plays. They do no harm: whatever name comes back must still
            // exist.
            for (int t = 0; t <= 11; ++t) {
                for (int count : {1, 2, 3, 4, 5, 6, 8, 9}) {
                    // Covers the 52 suit cards, the two jokers and the face-down card, 55.
                    for (int id = 1; id <= 55; ++id) {
                        // The colour picks among the 510K voices: 1 to 4 for a single suit and 0
                        // for a mixed one.
                        for (std::uint8_t color = 0; color <= 4; ++color) {
                            const PlayInfo info = Play(static_cast<PlayType>(t), count,
                                                       static_cast<CardId>(id), color);
                            // One draw for each outcome: 8 is a multiple of 8 and gives "ya", 9
                            // gives the plain sound.
                            for (int draw : {8, 9}) {
                                const std::string s = table::PatternVoiceSound(
                                    info, seat, male, false, [draw] { return draw; });
                                if (!s.empty()) named.insert(s);
                            }
                            // Leading adds names such as "one_7" that a following play never
                            // speaks. The result goes in without a test for empty, so the empty
                            // name has to be erased after the loops.
                            named.insert(
                                table::PatternVoiceSound(info, seat, male, true, [] { return 9; }));
                        }
                    }
                }
            }
            for (const char* suffix : {"pass", "hou", "nohou", "win"})
                named.insert(table::SeatVoice(suffix, seat, male));
            // Events 1 to 5 have a suffix. Going on to 6 would hand over a null pointer.
            for (int event = 1; event <= 5; ++event)
                named.insert(table::SeatVoice(table::EventVoiceOf(event).suffix, seat, male));
        }
    }
    named.erase("");
    // None and DaoFlash are left out because their sound is a null pointer, from which no string
    // can be made.
    for (PlayEffect e : {PlayEffect::Plane, PlayEffect::Hema, PlayEffect::FiveTenKing,
                         PlayEffect::Bomb, PlayEffect::Lianzha, PlayEffect::Rocket})
        named.insert(table::PlayEffectSound(e));
    for (const std::string& name : named) EXPECT_TRUE(known.count(name)) << name;
    // 4 seats x 2 voices x 68 suffixes, and the plain sound and the six effects' sounds.
    EXPECT_EQ(named.size(), 4u * 2u * 68u + 1u + 6u);
}

}  // namespace
