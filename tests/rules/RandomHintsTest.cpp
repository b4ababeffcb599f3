// Random deals (fixed seed): every hint must be cards of the hand and must beat the last play by
// the play check, and the consecutive generators must find exactly the runs the hand can lay.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

// Maps a straight index to a card point. The ace has point 1 but stands last, above the king, and
// the two is left out because no run may contain it. For each entry, index plus 103 is its rank
// value: a three is 103, an ace 114.
constexpr std::array<int, 12> kStraightPoints = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};

// Ids run suit by suit, thirteen to a suit, so a bare point from 1 to 13 is also the id of that
// card in the first suit. That is why Rank can be called with either a point or a card id.
int Rank(int id) {
    return CardRules::CardRankValue(static_cast<CardId>(id));
}

// One shuffled double deck, split into the hand and the pool that opposing plays are drawn from.
// Drawing does not remove cards from the pool, so plays made by separate calls may share cards,
// but each can exist beside the hand. The generator is held by reference and must outlive the
// deal; an added or dropped Pick shifts every later round.
class Deal {
public:
    explicit Deal(std::mt19937& rng) : m_rng(rng) {
        std::vector<CardId> deck;
        for (int copy = 0; copy < 2; ++copy) {
            for (int id = 1; id <= 54; ++id) deck.push_back(static_cast<CardId>(id));
        }
        std::shuffle(deck.begin(), deck.end(), m_rng);
        // Mostly full hands, sometimes the end of a game.
        const int size = Pick(0, 3) == 0 ? Pick(1, 26) : 27;
        // A full hand is 27 of the 108 cards, a quarter of the double deck. The size is at least
        // 1, which the lead test relies on when it demands a suggestion for each deal.
        m_hand.assign(deck.begin(), deck.begin() + size);
        m_pool.assign(deck.begin() + size, deck.end());
    }

    const std::vector<CardId>& Hand() const { return m_hand; }

    // A play of the given type from the cards outside the hand, with the play code the play
    // check would give it on that type; none when these cards cannot make one.
    std::optional<std::vector<CardId>> MakePlay(PlayType type) {
        std::vector<CardId> play;
        switch (type) {
            case PlayType::Single:
                play = Take(AnyPoint(), 1, 0);
                break;
            case PlayType::Pair:
                play = Take(AnyPoint(), 2, Pick(0, 1));
                break;
            case PlayType::Triple:
                play = Take(AnyPoint(), 3, Pick(0, 2));
                break;
            case PlayType::Bomb:
                // A point has eight natural cards in two decks, so sizes above eight can only come
                // about with jokers. A draw the pool cannot fill gives no play.
                play = Take(AnyPoint(), Pick(4, 12), Pick(0, 3));
                break;
            case PlayType::SevenOfAKind:
                play = Take(AnyPoint(), 7, 0);
                break;
            case PlayType::EightOfAKind:
                play = Take(AnyPoint(), 8, 0);
                break;
            case PlayType::PairStraight:
                play = Straight(2, Pick(2, 6));
                break;
            case PlayType::TripleStraight:
                play = Straight(3, Pick(2, 4));
                break;
            case PlayType::BombStraight:
                play = BombRun();
                break;
            case PlayType::FiveTenKing: {
                // A draw of 3 matches no index and leaves all three cards natural. With 1, for
                // example, the ten is replaced, provided the pool still has a joker; otherwise
                // Take falls back on a natural ten.
                const int joker = Pick(0, 3);  // one of the three points replaced by a joker
                for (int i = 0; i < 3; ++i) {
                    const int point = std::array{5, 10, 13}[i];
                    auto part = Take(point, 1, i == joker ? 1 : 0);
                    // A point that is missing adds nothing here, and the short play is then left
                    // for the classification below to reject.
                    play.insert(play.end(), part.begin(), part.end());
                }
                break;
            }
            default:
                break;
        }
        if (play.empty()) return std::nullopt;
        CardRecord cards{};
        std::copy(play.begin(), play.end(), cards.begin());
        const PlayInfo info =
            CardRules::Classify(cards.data(), static_cast<int>(play.size()), type);
        // Some draws make another type than the one asked for. Dropping them means a caller can
        // pass the requested type on as the true type of the play.
        if (info.type != type) return std::nullopt;
        return play;
    }

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

private:
    int AnyPoint() { return Pick(1, 13); }

    // n cards of a point from the pool, up to `jokers` of them jokers; empty when short.
    std::vector<CardId> Take(int point, int n, int jokers) {
        std::vector<CardId> cards;
        for (CardId id : m_pool) {
            // The joker number is a ceiling, not a demand: Take(5, 3, 2) with one joker in the
            // pool gives that joker and two fives. This loop does not look at n, so jokers must
            // not exceed n.
            if (static_cast<int>(cards.size()) < jokers && CardRules::IsJoker(id))
                cards.push_back(id);
        }
        for (CardId id : m_pool) {
            if (static_cast<int>(cards.size()) >= n) break;
            if (!CardRules::IsJoker(id) && Rank(id) == Rank(point)) cards.push_back(id);
        }
        // A partial set is discarded whole, so callers need only test for empty.
        if (static_cast<int>(cards.size()) != n) return {};
        return cards;
    }

    std::vector<CardId> Straight(int width, int length) {
        // The last index, start + length - 1, is at most 11, the ace. A length of 6 allows starts
        // up to 6, which is 9 to ace.
        const int start = Pick(0, 12 - length);
        std::vector<CardId> play;
        std::vector<CardId> jokers;
        for (CardId id : m_pool) {
            // Each joker in the pool joins by an even chance, which varies how many gaps a run can
            // have.
            if (CardRules::IsJoker(id) && Pick(0, 1)) jokers.push_back(id);
        }
        for (int r = start; r < start + length; ++r) {
            // Now and then leave natural cards out for the jokers to stand in for.
            const int spare = static_cast<int>(std::min<std::size_t>(jokers.size(), width));
            // About half of the ranks ask for full width. Holding back at most spare cards keeps
            // planned gaps fillable: width 3 with two jokers left asks for one to three natural
            // cards.
            const int natural = width - (Pick(0, 1) ? Pick(0, spare) : 0);
            int have = 0;
            for (CardId id : m_pool) {
                if (have < natural && !CardRules::IsJoker(id) &&
                    Rank(id) == Rank(kStraightPoints[r])) {
                    play.push_back(id);
                    ++have;
                }
            }
            // Fills both the planned gaps and those where the pool had too few cards. Only the
            // second kind can run out of jokers, and the whole run is then given up.
            for (; have < width; ++have) {
                if (jokers.empty()) return {};
                play.push_back(jokers.back());
                jokers.pop_back();
            }
        }
        return play;
    }

    std::vector<CardId> BombRun() {
        const int length = Pick(2, 3);
        const int start = Pick(0, 12 - length);
        std::vector<CardId> play;
        for (int r = start; r < start + length; ++r) {
            auto group = Take(kStraightPoints[r], Pick(4, 6), 0);
            // Five or six cards may be more than the pool has of this rank, so four is tried
            // before giving up. The longest run is three groups of six, 18 cards.
            if (group.empty()) group = Take(kStraightPoints[r], 4, 0);
            if (group.empty()) return {};
            play.insert(play.end(), group.begin(), group.end());
        }
        return play;
    }

    std::mt19937& m_rng;
    std::vector<CardId> m_hand;
    std::vector<CardId> m_pool;
};

// Both lists are taken by value because they are sorted here. Repeats count: a part with the same
// id twice needs it twice in the whole, which matters because two decks hold each card twice.
bool IsSubset(std::vector<CardId> part, std::vector<CardId> whole) {
    std::ranges::sort(part);
    std::ranges::sort(whole);
    return std::ranges::includes(whole, part);
}

// Each type here needs a case in MakePlay; without one its count stays at zero and the check after
// the rounds fails.
constexpr std::array kBeatenTypes = {
    PlayType::Single,         PlayType::Pair,         PlayType::Triple, PlayType::PairStraight,
    PlayType::TripleStraight, PlayType::FiveTenKing,  PlayType::Bomb,   PlayType::BombStraight,
    PlayType::SevenOfAKind,   PlayType::EightOfAKind,
};

TEST(RandomHintsTest, EveryHintIsInTheHandAndBeatsTheLastPlay) {
    // The seed fixes the generator's raw output, but the standard leaves std::shuffle and the
    // distributions to the library. Deals can therefore differ between standard libraries, so the
    // count limits below need some margin.
    std::mt19937 rng(20081117);
    std::map<PlayType, int> plays;
    std::map<PlayType, int> playsWithJokers;
    int candidates = 0;
    for (int round = 0; round < 6000; ++round) {
        Deal deal(rng);
        CardRules rules;
        // The hand is analysed once, and the hints for all types in the round are drawn from that
        // state. A BeatHints call that disturbed it would show up in the types tried later.
        rules.AnalyseHand(MakeRecord(deal.Hand()));
        for (PlayType type : kBeatenTypes) {
            const auto play = deal.MakePlay(type);
            // The pool may be unable to make this type, so the round goes on without it; the
            // counts at the end guard against this happening too often.
            if (!play) continue;
            ++plays[type];
            if (std::ranges::any_of(*play, CardRules::IsJoker)) ++playsWithJokers[type];
            const CardRecord last = MakeRecord(*play);
            CardComboList hints;
            const bool found = rules.BeatHints(last, type, hints);
            // The returned flag and the list must agree, since a caller may rely on either one.
            ASSERT_EQ(found, !hints.empty());
            for (const CardCombo& hint : hints) {
                ++candidates;
                SCOPED_TRACE("hand " + Describe(deal.Hand()) + " / last " + Describe(*play) +
                             " type " + std::to_string(static_cast<int>(type)) + " / hint " +
                             Describe(hint.ids));
                // These are assertions, not expectations, because the code below copies the ids
                // into a record of kCardSlots places and must not go on with a list that does not
                // fit.
                ASSERT_FALSE(hint.ids.empty());
                ASSERT_LE(hint.ids.size(), std::size_t{kCardSlots});
                EXPECT_EQ(hint.count, hint.ids.size());
                ASSERT_TRUE(IsSubset(hint.ids, deal.Hand())) << "uses cards the hand lacks";
                // CanPlay sorts the records it is given, so each hint is tried against a fresh
                // copy of the last play.
                CardRecord lastCopy = last;
                CardRecord selection = MakeRecord(hint.ids);
                PlayType outType = PlayType::Empty;
                JokerSubstitution subst;
                // The hint search and the play check are separate entry points, and this is where
                // they must agree: a hint that the check refuses would offer the player an illegal
                // play.
                EXPECT_TRUE(CardRules::CanPlay(lastCopy.data(), selection.data(), type, outType,
                                               false, &subst))
                    << "does not beat the last play";
            }
        }
    }
    // The generator must have reached every type often enough to mean something.
    for (PlayType type : kBeatenTypes) EXPECT_GT(plays[type], 200) << static_cast<int>(type);
    // Only types that MakePlay may build with jokers are listed. Singles, bomb straights and seven
    // or eight of a kind are drawn there from natural cards alone.
    for (PlayType type : {PlayType::Pair, PlayType::Triple, PlayType::PairStraight,
                          PlayType::TripleStraight, PlayType::FiveTenKing, PlayType::Bomb}) {
        EXPECT_GT(playsWithJokers[type], 100) << static_cast<int>(type);
    }
    // The loop over hints passes trivially when the lists are empty, so a search that finds next
    // to nothing has to fail here.
    EXPECT_GT(candidates, 50000);
}

TEST(RandomHintsTest, LeadSuggestionIsAValidLead) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        Deal deal(rng);
        CardRules rules;
        rules.AnalyseHand(MakeRecord(deal.Hand()));
        CardComboList lead;
        // A hand with at least one card can always lead something, if only a single, so failure is
        // not an accepted answer even for the shortest hands.
        ASSERT_TRUE(rules.LeadHints(lead));
        ASSERT_EQ(lead.size(), 1u);
        ASSERT_TRUE(IsSubset(lead[0].ids, deal.Hand()));
        CardRecord selection = MakeRecord(lead[0].ids);
        PlayType outType = PlayType::Empty;
        // A free lead has no last play, hence the null pointer and the Empty type; only the
        // validity of the suggestion itself is tested.
        EXPECT_TRUE(
            CardRules::CanPlay(nullptr, selection.data(), PlayType::Empty, outType, true, nullptr))
            << Describe(lead[0].ids);
    }
}

// Cards per straight rank index (0 = three .. 11 = ace) and the hand's jokers.
struct HandCounts {
    std::array<int, 12> natural{};
    int jokers = 0;
};

HandCounts Count(const std::vector<CardId>& hand) {
    HandCounts counts;
    for (CardId id : hand) {
        if (CardRules::IsJoker(id)) ++counts.jokers;
        const int rank = Rank(id);
        // The index is the rank minus 103, so a ten at 110 goes to 7. Twos are not counted at all,
        // since they cannot be part of a run.
        if (!CardRules::IsJoker(id) && rank >= 103 && rank <= 114) ++counts.natural[rank - 103];
    }
    return counts;
}

// Every stretch of w straight ranks whose missing cards the jokers can fill gives exactly one
// candidate, topped by the stretch's highest rank, with the first natural cards of each rank.
TEST(RandomHintsTest, ConsecutiveRunsAreExactlyTheLayableOnes) {
    std::mt19937 rng(99);
    for (int round = 0; round < 4000; ++round) {
        Deal deal(rng);
        CardRules rules;
        rules.AnalyseHand(MakeRecord(deal.Hand()));
        const HandCounts counts = Count(deal.Hand());
        for (int width : {2, 3}) {
            // Both ranges end at twelve cards: six pairs or four triples.
            const int w = deal.Pick(2, width == 2 ? 6 : 4);
            const int aboveIndex = deal.Pick(0, 11);
            const CardId above = static_cast<CardId>(kStraightPoints[aboveIndex]);
            CardComboList out;
            if (width == 2) {
                // The second argument is the number of cards, not of ranks: three pairs are asked
                // for as 6.
                rules.FindConsecutivePairs(above, w * width, out);
            } else {
                rules.FindConsecutiveTriples(above, w * width, out);
            }

            std::set<int> expectedTops;
            for (int start = 0; start + w <= 12; ++start) {
                int needed = 0;
                for (int r = start; r < start + w; ++r) {
                    // A surplus in one rank cannot make up for a lack in another, hence the floor
                    // at zero. For pairs, two fours, one five and no six need 0 + 1 + 2 = 3
                    // jokers. A stretch without natural cards counts too if the jokers can fill
                    // it.
                    needed += std::max(0, width - counts.natural[r]);
                }
                // The top must be strictly higher than the given card. With an ace as the limit no
                // stretch qualifies, and the search must return nothing.
                if (needed <= counts.jokers && start + w - 1 > aboveIndex) {
                    expectedTops.insert(start + w - 1);
                }
            }
            std::set<int> tops;
            for (const CardCombo& c : out) {
                SCOPED_TRACE(Describe(deal.Hand()) + " / " + Describe(c.ids));
                // main has to carry the top rank of the stretch even where jokers fill that rank.
                const int top = Rank(c.main) - 103;
                EXPECT_TRUE(tops.insert(top).second) << "one candidate per stretch";
                ASSERT_TRUE(IsSubset(c.ids, deal.Hand()));
                std::array<int, 12> natural{};
                for (CardId id : c.ids) {
                    if (!CardRules::IsJoker(id)) ++natural[Rank(id) - 103];
                }
                for (int r = 0; r < 12; ++r) {
                    const bool inside = r > top - w && r <= top;
                    // Jokers may fill gaps but not replace cards the hand has. With two natural
                    // cards in a rank of a triple run, both must be used beside one joker; ranks
                    // outside the stretch must contribute none.
                    EXPECT_EQ(natural[r], inside ? std::min(width, counts.natural[r]) : 0);
                }
            }
            // Comparing the sets catches runs that were missed as well as runs that should not be
            // there.
            EXPECT_EQ(tops, expectedTops) << Describe(deal.Hand()) << " w " << w;
        }
    }
}

}  // namespace

// Hands of random bomb groups: the candidates are every stretch of two or more consecutive
// groups (ranks 3 to A), each once, with its number of groups, cards, largest size and top.
TEST(RandomHintsTest, ConsecutiveBombsAreEveryStretchOfGroups) {
    std::mt19937 rng(5);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        std::array<int, 13> sizes{};  // by straight index 0-11, and the twos at 12
        std::vector<CardId> hand;
        for (int r = 0; r < 13 && hand.size() < 20; ++r) {
            // Leaving out about a third of the ranks makes the gaps that separate one chain of
            // groups from the next.
            if (pick(0, 2) == 0) continue;
            const int size = std::min<int>(pick(4, 8), kCardSlots - static_cast<int>(hand.size()));
            // With fewer than four slots left no further bomb fits, so the hand ends here.
            if (size < 4) break;
            const int point = r < 12 ? kStraightPoints[r] : 2;
            // The suits repeat after four cards, so a group of fives is 5, 18, 31, 44 and then the
            // same ids again from the second deck. Eight is therefore the largest natural group.
            for (int i = 0; i < size; ++i) hand.push_back(static_cast<CardId>(i % 4 * 13 + point));
            sizes[r] = size;
        }
        std::shuffle(hand.begin(), hand.end(), rng);
        CardRules rules;
        rules.AnalyseHand(MakeRecord(hand));
        CardComboList out;
        rules.FindConsecutiveBombs(out);

        // {lowest index, groups} -> "groups/largest/cards/top"
        std::map<std::pair<int, int>, std::string> expected;
        // The twos at index 12 are never visited, so a group of twos in the hand must not extend a
        // run. Groups of 4, 6 and 5 in threes, fours and fives give "2/6/10/4" and "3/6/15/4" from
        // the three, and "2/6/11/4" from the four.
        for (int start = 0; start < 12; ++start) {
            int largest = 0, cards = 0, top = 0;
            for (int end = start; end < 12 && sizes[end] > 0; ++end) {
                cards += sizes[end];
                // On equal sizes the later, higher rank becomes the top: five threes and five
                // fours are topped by the four, but six threes and four fours by the three.
                if (sizes[end] >= largest) {
                    largest = sizes[end];
                    top = kStraightPoints[end];
                }
                const int groups = end - start + 1;
                // A lone group is no run, but its size and cards are already counted for the
                // longer stretches that follow.
                if (groups < 2) continue;
                expected[{start, groups}] = std::to_string(groups) + "/" + std::to_string(largest) +
                                            "/" + std::to_string(cards) + "/" + std::to_string(top);
            }
        }
        std::map<std::pair<int, int>, std::string> actual;
        for (const CardCombo& c : out) {
            ASSERT_FALSE(c.ids.empty());
            ASSERT_TRUE(IsSubset(c.ids, hand));
            ASSERT_EQ(c.ids.size(), c.count);
            // This relies on the ids starting with the lowest group, so that the first card tells
            // where the stretch begins.
            const int lowest = Rank(c.ids.front()) - 103;
            // In these candidates main holds the number of groups and spare the top point, unlike
            // in the pair and triple runs, where main is the top card. A stretch listed twice has
            // the same key, so the insertion fails and reveals it.
            const bool fresh =
                actual
                    .emplace(std::pair{lowest, int{c.main}},
                             std::to_string(c.main) + "/" + std::to_string(c.color) + "/" +
                                 std::to_string(c.count) + "/" + std::to_string(c.spare))
                    .second;
            EXPECT_TRUE(fresh) << "listed twice: " << Describe(c.ids);
        }
        EXPECT_EQ(actual, expected) << Describe(hand);
    }
}
