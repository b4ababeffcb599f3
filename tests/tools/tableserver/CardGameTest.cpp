// Whole games between four computer players, run in-process and followed from the messages,
// and the moves that the game refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/tools/tableserver/GameChecker.h"
#include "tools/tableserver/CardGame.h"

namespace {

using namespace tableserver;
using tstest::GameChecker;

// Plays card games inside the test process and judges them by the messages they emit. GameRun
// joins a CardGame to a GameChecker: the sink given to the game counts each message, notes bombs,
// and hands it to the checker, so a test can compare what the game says about itself with what its
// messages showed. The constructor already starts the game, so a new run stands at the first call.
// From there PlayOut lets the computer seats finish, ToFirstLead declines the calls, or a test
// makes single moves and reads the refusals.
struct GameRun {
    // Declared before game and so destroyed after it; the sink stored in the game writes here.
    GameChecker checker;
    std::unique_ptr<CardGame> game;
    int bombsOverTeammate = 0;
    int bombsOverOpponent = 0;
    int sent = 0;

    GameRun(const GameRun&) = delete;  // the sink holds this
    explicit GameRun(GameSetup setup) {
        game = std::make_unique<CardGame>(setup, [this](const GameMessage& m) {
            // Counts before anything is examined, so the refusal tests can show by an unchanged
            // number that a move sent nothing.
            ++sent;
            // A bomb is booked against the seat it beats. This needs the message to arrive while
            // LastPlaySeat still names the earlier player; were it updated first, the two seats
            // would be equal and nothing would be counted. A lead has no earlier seat (below 0)
            // and is left out.
            if (m.id == kPlay && m.data[1] != 0 && game->LastPlaySeat() >= 0 &&
                IsBombType(static_cast<PlayType>(m.data[3])) && m.data[0] != game->LastPlaySeat())
                ++(game->KnownTeammate(m.data[0], game->LastPlaySeat()) ? bombsOverTeammate
                                                                        : bombsOverOpponent);
            checker.On(m.id, m.data, m.toSeat);
        });
        // Start is separate from construction because the sink reads game for a play, and game is
        // not assigned until make_unique has returned.
        game->Start();
    }
    bool PlayOut() {
        // The bound turns a game that gets stuck into a test failure instead of a hang. Two decks
        // give at most 108 plays, and even with three passes after each one that is far below 2000
        // steps.
        for (int step = 0; step < 2000 && game->Phase() != GamePhase::Over; ++step)
            game->ComputerMove();
        return game->Phase() == GamePhase::Over;
    }
};

// Compares the end record with two independent sources: the game's own state (Solo, Banker) and
// the finishing places the checker derived from the plays. An ASSERT here leaves this function but
// not the calling loop, so the label has to tell which seed failed.
void ExpectSettlement(const GameRun& run, const std::string& label) {
    const GameChecker& c = run.checker;
    const EndGameRecord& r = c.end;
    ASSERT_TRUE(c.ended) << label;
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(c.faults.empty()) << label << ": " << c.faults.front();
    EXPECT_EQ(run.bombsOverTeammate, 0) << label;
    // won holds 0 or 1 per seat, so the sum is the number of winners: 2 in a partner game, and in
    // a solo game 1 if the banker won or 3 if the others did.
    const int winners = r.won[0] + r.won[1] + r.won[2] + r.won[3];
    const bool solo = run.game->Solo();
    EXPECT_EQ(r.resultClass, solo ? 2 : 1) << label;
    EXPECT_EQ(winners, solo ? (r.won[static_cast<size_t>(run.game->Banker())] ? 1 : 3) : 2)
        << label;
    // The side that went out first wins; "bound" exactly when it took the first two places.
    std::array<int, 4> place = c.places;
    // Places start at 1, and 0 means that the seat still held cards at the end, so first stays -1
    // if no seat went out.
    int first = -1;
    for (int s = 0; s < 4; ++s)
        if (place[static_cast<size_t>(s)] == 1) first = s;
    ASSERT_GE(first, 0) << label;
    EXPECT_EQ(r.won[static_cast<size_t>(first)], 1) << label;
    // Starts true for a partner game, and one winner outside the first two places clears it.
    // Winners with places 1 and 2 are bound; winners with places 1 and 3 are not.
    bool bound = !solo;
    for (int s = 0; s < 4; ++s)
        if (r.won[static_cast<size_t>(s)] && place[static_cast<size_t>(s)] != 1 &&
            place[static_cast<size_t>(s)] != 2)
            bound = false;
    EXPECT_EQ(r.bound, bound) << label;
    // The factors multiply: a solo game that is also clean gives 4 * 2 = 8, and a partner game
    // that is bound and bald gives 2 * 4 = 8 as well.
    const int multiple = (solo ? 4 : 1) * (r.bound ? 2 : 1) * (r.clean ? 2 : 1) * (r.bald ? 4 : 1);
    EXPECT_EQ(r.multiple, multiple) << label;
    // Without bonuses every winner gains and every loser pays.
    const bool bonuses = r.fourJokerNumber != 0 ||
                         std::any_of(r.sevens.begin(), r.sevens.end(), [](int n) { return n; }) ||
                         std::any_of(r.eights.begin(), r.eights.end(), [](int n) { return n; });
    if (!bonuses) {
        for (int s = 0; s < 4; ++s) {
            // Compares two truth values: a winner must have a result above 0, and a loser must
            // not.
            EXPECT_EQ(r.results[static_cast<size_t>(s)] > 0, r.won[static_cast<size_t>(s)] == 1)
                << label << " seat " << s;
        }
    }
}

// Besides checking each settlement, the test adds up how often the rarer events occurred, so that
// 150 games without a solo, a revealed partner, a bound win or a bomb cannot pass unnoticed.
TEST(CardGameTest, ComputerPlayersFinishGamesWithASettlement) {
    int solos = 0, revealed = 0, bounds = 0, bombs = 0;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        GameSetup setup;
        setup.seed = seed;
        // Moves the banker round the table: seed 1 gives seat 1, seed 4 gives seat 0.
        setup.banker = static_cast<int>(seed % 4);
        setup.shoutBombs = seed % 5 == 0 ? 0 : 4;  // every fifth game the banker shouts
        GameRun run(setup);
        ASSERT_TRUE(run.PlayOut()) << "seed " << seed;
        ExpectSettlement(run, "seed " + std::to_string(seed));
        solos += run.game->Solo();
        bounds += run.checker.end.bound;
        bombs += run.bombsOverOpponent;
        revealed +=
            std::count(run.checker.order.begin(), run.checker.order.end(), kPartnerRevealed);
        EXPECT_GT(run.checker.tricks, 0);
    }
    // Seeds 5, 10 and so on up to 150 are 30 games with shoutBombs 0, which sets the floor; a
    // shout in another game can only raise the sum.
    EXPECT_GE(solos, 30);
    EXPECT_GT(revealed, 0);
    EXPECT_GT(bounds, 0);
    EXPECT_GT(bombs, 0) << "bombs are kept for the opponents' tricks, not never played";
}

// Equal seeds must give equal hands and the same sequence of message ids through the whole game,
// so the computer moves have to be repeatable too. Only ids are compared here, not the contents of
// the messages.
TEST(CardGameTest, TheSameSeedDealsTheSameGame) {
    GameSetup setup;
    setup.seed = 77;
    GameRun a(setup), b(setup);
    a.PlayOut();
    b.PlayOut();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(a.game->Dealt(s), b.game->Dealt(s));
    EXPECT_EQ(a.checker.order, b.checker.order);
    // GameRun takes the setup by value, so changing the seed now leaves a and b as they were.
    setup.seed = 78;
    GameRun c(setup);
    EXPECT_NE(a.game->Dealt(0), c.game->Dealt(0));
}

TEST(CardGameTest, AGameStartsWithTheDealAndTheFirstCall) {
    GameSetup setup;
    setup.banker = 2;
    GameRun run(setup);
    // The whole list is compared, so it also shows that nothing follows the first kTurn: the game
    // then waits for the call. In-process the sink gets a kDeal for each of the four seats.
    const std::vector<std::uint16_t> start = {kStartGame,  kDeal,       kDeal,      kDeal, kDeal,
                                              kCardCounts, kSeatScores, kInfoValue, kTurn};
    EXPECT_EQ(run.checker.order, start);
    EXPECT_EQ(run.game->TurnSeat(), 2);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(run.game->Hand(s).size(), 27u);
}

// Declines every call; the banker then leads a free trick.
std::unique_ptr<GameRun> ToFirstLead(std::uint32_t seed) {
    GameSetup setup;
    setup.seed = seed;
    // Held by pointer because GameRun can be neither copied nor moved; the sink keeps the address
    // of the object.
    auto run = std::make_unique<GameRun>(setup);
    // One time-out for each seat's call. A fifth would already play the banker's lead.
    for (int i = 0; i < 4; ++i) run->game->TimeOut();
    return run;
}

TEST(CardGameTest, NobodyShoutsAndTheBankerCallsACardHeldByOnePartner) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        auto owner = ToFirstLead(seed);
        GameRun& run = *owner;
        ASSERT_EQ(run.game->Phase(), GamePhase::Playing);
        const CardId called = run.game->CalledCard();
        const int partner = run.game->Partner();
        ASSERT_NE(partner, run.game->Banker());
        ASSERT_GE(partner, 0);
        for (int s = 0; s < 4; ++s) {
            const auto n = std::count(run.game->Hand(s).begin(), run.game->Hand(s).end(), called);
            // Each card exists twice, so the partner may hold both copies. The banker's own count
            // is left unchecked, while the other two seats must have none.
            if (s == partner) {
                EXPECT_GE(n, 1);
            } else if (s != run.game->Banker()) {
                EXPECT_EQ(n, 0) << "seed " << seed;
            }
        }
        EXPECT_EQ(run.game->TurnSeat(), run.game->Banker());
        EXPECT_TRUE(run.game->FreeLead());
    }
}

TEST(CardGameTest, RefusedMovesSendNothing) {
    auto owner = ToFirstLead(5);
    GameRun& run = *owner;
    CardGame& g = *run.game;
    const int leader = g.TurnSeat();
    const int other = (leader + 1) % 4;
    // A sorted copy, lowest rank first, so front() and back() serve below as the lowest and the
    // highest card.
    std::vector<CardId> hand = g.Hand(leader);
    CardRules::SortCards(hand.data(), static_cast<int>(hand.size()));
    CardId missing = 0;
    // A hand of 27 cards covers at most 27 of the 54 ids, so the search is bound to find one.
    for (int id = 1; id <= 54 && !missing; ++id)
        if (std::find(hand.begin(), hand.end(), id) == hand.end())
            missing = static_cast<CardId>(id);
    ASSERT_NE(missing, 0);
    // Two natural cards of different ranks are no combination (a joker would be wild).
    const auto second = std::find_if(hand.begin(), hand.end(), [&](CardId c) {
        return !CardRules::IsJoker(c) &&
               CardRules::CardRankValue(c) != CardRules::CardRankValue(hand.front());
    });
    ASSERT_NE(second, hand.end());
    ASSERT_FALSE(CardRules::IsJoker(hand.front()));
    const std::vector<CardId> mixed = {hand.front(), *second};

    const int before = run.sent;
    // Each refusal is matched by its reason, so a move turned down on other grounds fails the
    // test.
    EXPECT_EQ(g.Pass(leader), "a pass on a free lead");
    EXPECT_EQ(g.Play(other, std::vector<CardId>{g.Hand(other).front()}), "not this seat's turn");
    EXPECT_EQ(g.Pass(other), "not this seat's turn");
    EXPECT_EQ(g.Play(leader, std::vector<CardId>{missing}), "cards that are not in the hand");
    EXPECT_EQ(run.sent, before);
    EXPECT_EQ(g.Play(leader, mixed), "not a valid play");
    EXPECT_EQ(g.Play(leader, std::vector<CardId>{}), "a play of 0 cards");
    EXPECT_EQ(g.Shout(leader, true), "not the calling phase");
    EXPECT_EQ(run.sent, before);
    EXPECT_EQ(g.Hand(leader).size(), 27u);

    // The highest single leads; a lower single cannot beat it.
    ASSERT_EQ(g.Play(leader, std::vector<CardId>{hand.back()}), "");
    std::vector<CardId> next = g.Hand(other);
    CardRules::SortCards(next.data(), static_cast<int>(next.size()));
    // The next seat's lowest card may equal or exceed the lead, so the refusal is tested only when
    // it ranks strictly lower.
    if (CardRules::CardRankValue(next.front()) < CardRules::CardRankValue(hand.back())) {
        const int sent = run.sent;
        EXPECT_EQ(g.Play(other, std::vector<CardId>{next.front()}), "does not beat the trick");
        EXPECT_EQ(run.sent, sent);
    }
    EXPECT_EQ(g.Pass(other), "");
    EXPECT_TRUE(run.checker.faults.empty());
}

TEST(CardGameTest, TimeOutsDeclinePassOrLeadTheSuggestion) {
    GameSetup setup;
    setup.seed = 9;
    GameRun run(setup);
    run.game->TimeOut();
    // After a declined call the shout goes out first and then the turn of the next caller.
    ASSERT_EQ(run.checker.order.back(), kTurn);
    EXPECT_EQ(run.checker.order[run.checker.order.size() - 2], kShout);
    for (int i = 0; i < 3; ++i) run.game->TimeOut();
    ASSERT_TRUE(run.game->FreeLead());
    const int leader = run.game->TurnSeat();
    run.game->TimeOut();  // a free lead: the lead suggestion is played
    EXPECT_EQ(run.checker.plays, 1);
    // The suggestion may hold more than one card, so the test asks only for a smaller hand.
    EXPECT_EQ(run.game->Hand(leader).size() < 27u, true);
    EXPECT_EQ(run.game->LastPlaySeat(), leader);
    run.game->TimeOut();  // not free: a pass
    EXPECT_EQ(run.checker.passes, 1);
    EXPECT_TRUE(run.checker.faults.empty());
}

TEST(CardGameTest, AWonTrickOpensANewTrickBeforeTheWinnersTurn) {
    auto owner = ToFirstLead(11);
    GameRun& run = *owner;
    const int leader = run.game->TurnSeat();
    run.game->TimeOut();
    // Three passes in a row return the trick to the leader, who is the last to have played.
    for (int i = 0; i < 3; ++i) run.game->TimeOut();  // everybody else passes
    const auto& o = run.checker.order;
    ASSERT_GE(o.size(), 2u);
    EXPECT_EQ(o[o.size() - 2], kNewTrick);
    EXPECT_EQ(o.back(), kTurn);
    EXPECT_EQ(run.game->TurnSeat(), leader);
    EXPECT_TRUE(run.game->FreeLead());
    EXPECT_TRUE(run.checker.faults.empty());
}

}  // namespace
