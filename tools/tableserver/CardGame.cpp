/*
 * Runs one four-seat deal of a two-deck card game from the shuffle to the settlement. Start deals
 * and opens the calling phase, Shout settles who plays against whom, and Play and Pass then move
 * the tricks on through AfterMove until CheckOver hands over to Settle. Shout, Play and Pass
 * return an empty string on success and otherwise the reason for the refusal, with the state
 * untouched. Computer seats and time-outs go through the same three calls, and each change is
 * announced through the sink.
 */
#include "tools/tableserver/CardGame.h"

#include <algorithm>
#include <random>

namespace tableserver {

namespace {

// Seats are 0 to 3 inside the class, while many messages count them from 1 so that 0 can mean
// nobody. Other messages, such as the deal and the shout, carry the plain seat, so check which one
// a message takes.
std::uint8_t Number(int seat) {
    return static_cast<std::uint8_t>(seat + 1);
}

CardBytes HandBytes(const std::vector<CardId>& hand) {
    return ToCardBytes(hand);
}

// Removes `cards` from `hand`; false (hand unchanged) when one of them is not there.
bool TakeFrom(std::vector<CardId>& hand, std::span<const CardId> cards) {
    std::vector<CardId> rest = hand;
    for (CardId c : cards) {
        const auto it = std::find(rest.begin(), rest.end(), c);
        if (it == rest.end()) return false;
        // Erasing one copy per requested card makes duplicates count: asking for the same id twice
        // fails when the hand holds it once.
        rest.erase(it);
    }
    hand = std::move(rest);
    return true;
}

}  // namespace

// ChoosePlay uses this to keep bombs back while a plain play is still possible.
bool IsBombType(PlayType type) {
    switch (type) {
        case PlayType::FiveTenKing:
        case PlayType::Bomb:
        case PlayType::BombStraight:
        case PlayType::SevenOfAKind:
        case PlayType::EightOfAKind:
        case PlayType::FourJokers:
            return true;
        default:
            return false;
    }
}

// The mask keeps the banker within the four-seat arrays; a setup value of 5 becomes seat 1.
CardGame::CardGame(const GameSetup& setup, Sink sink)
    : setup_(setup), sink_(std::move(sink)), banker_(setup.banker & 3) {}

void CardGame::Send(std::uint16_t id, Bytes data, int toSeat) {
    if (sink_) sink_({id, std::move(data), toSeat});
}

void CardGame::Start() {
    std::vector<CardId> deck;
    // Two copies of ids 1 to 54 give 108 cards, exactly four hands of 27. Equal ids are therefore
    // normal everywhere below.
    for (int copy = 0; copy < 2; ++copy)
        for (int id = 1; id <= 54; ++id) deck.push_back(static_cast<CardId>(id));
    std::mt19937 rng(setup_.seed);
    // Fisher-Yates shuffle from the top down, driven by the setup's seed. Stopping at 1 matters
    // because the unsigned index would wrap below 0.
    for (std::size_t i = deck.size() - 1; i > 0; --i) {
        std::uniform_int_distribution<std::size_t> pick(0, i);
        std::swap(deck[i], deck[pick(rng)]);
    }
    for (int seat = 0; seat < 4; ++seat) {
        auto& hand = hands_[static_cast<size_t>(seat)];
        hand.assign(deck.begin() + seat * 27, deck.begin() + (seat + 1) * 27);
        CardRules::SortCards(hand.data(), static_cast<int>(hand.size()));
        // The full hand is kept apart because hands_ shrinks during play, while Settle pays
        // bonuses for what was dealt.
        dealt_[static_cast<size_t>(seat)] = hand;
    }
    Send(kStartGame, EncodeStartGame(Number(banker_)));
    for (int seat = 0; seat < 4; ++seat)
        Send(kDeal, EncodeDeal(2, static_cast<std::uint8_t>(seat), Hand(seat)), seat);
    SendCounts();
    Send(kSeatScores, EncodeSeatScores(setup_.seatScores));
    Send(kInfoValue, EncodeInfoValue(setup_.baseValue));
    // Phase and turn must be set before SendTurn, which reads both to choose the time limit and
    // the kind of turn.
    phase_ = GamePhase::Calling;
    turn_ = banker_;
    SendTurn();
}

void CardGame::SendTurn() {
    const bool calling = phase_ == GamePhase::Calling;
    Send(kTurn, EncodeTurn(Number(turn_), calling ? setup_.callSeconds : setup_.turnSeconds,
                           calling ? 1 : 2));
}

void CardGame::SendCounts() {
    std::array<std::int32_t, 4> counts{};
    for (int s = 0; s < 4; ++s) counts[static_cast<size_t>(s)] = static_cast<int>(Hand(s).size());
    Send(kCardCounts, EncodeCardCounts(counts));
}

std::string CardGame::Shout(int seat, bool shout) {
    if (phase_ != GamePhase::Calling) return "not the calling phase";
    if (seat != turn_) return "not this seat's turn";
    Send(kShout, EncodeShout({static_cast<std::uint8_t>(seat), static_cast<std::uint8_t>(shout)}));
    // The first shout ends the calling: the shouter becomes banker, plays alone against three and
    // leads the first trick.
    if (shout) {
        solo_ = true;
        banker_ = seat;
        Send(kShoutEnd, EncodeShoutEnd(Number(seat), Number(seat), 0));
        BeginPlay();
        return "";
    }
    declinedBy_[static_cast<size_t>(seat)] = 1;
    // The fourth refusal means that all seats declined, so the banker stays and gets a hidden
    // partner through the called card. The turn is not advanced here because BeginPlay sets it.
    if (++declined_ == 4) {
        ChooseCalledCard();
        Send(kShoutEnd, EncodeShoutEnd(0, Number(banker_), called_));
        BeginPlay();
    } else {
        turn_ = (turn_ + 1) % 4;
        SendTurn();
    }
    return "";
}

// Finds a card that exactly one other seat holds, which makes that seat the partner. The first
// pass tries cards the banker lacks, so both copies must lie in one hand; the second takes a card
// the banker holds once, whose twin is necessarily with a single seat.
void CardGame::ChooseCalledCard() {
    std::vector<CardId> ids;
    for (int id = 1; id <= 54; ++id) ids.push_back(static_cast<CardId>(id));
    std::sort(ids.begin(), ids.end(), [](CardId a, CardId b) {
        const int ra = CardRules::CardRankValue(a), rb = CardRules::CardRankValue(b);
        // Highest rank first, with the id breaking ties so that the choice does not depend on how
        // the sort treats equals.
        return ra != rb ? ra > rb : a > b;
    });
    for (int bankerCopies = 0; bankerCopies <= 1; ++bankerCopies) {
        for (CardId id : ids) {
            if (std::count(Hand(banker_).begin(), Hand(banker_).end(), id) != bankerCopies)
                continue;
            int holder = -1;
            bool oneHolder = true;
            for (int s = 0; s < 4; ++s) {
                if (s == banker_ || std::count(Hand(s).begin(), Hand(s).end(), id) == 0) continue;
                if (holder >= 0) oneHolder = false;
                holder = s;
            }
            if (holder >= 0 && oneHolder) {
                called_ = id;
                partner_ = holder;
                return;
            }
        }
    }
    // Unreachable with 27 cards from two decks: the banker holds some card only once.
    partner_ = (banker_ + 2) % 4;
}

void CardGame::BeginPlay() {
    phase_ = GamePhase::Playing;
    turn_ = banker_;
    lastSeat_ = -1;
    SendTurn();
}

// Gives the true sides, even while the partner is still hidden: with banker 1 and partner 3, seats
// 1 and 3 are side 0. Decisions a seat makes from its own knowledge go through KnownTeammate
// instead.
int CardGame::Side(int seat) const {
    if (solo_) return seat == banker_ ? 0 : 1;
    return seat == banker_ || seat == partner_ ? 0 : 1;
}

bool CardGame::KnownTeammate(int seat, int other) const {
    if (seat == other || other < 0) return false;
    if (solo_) return seat != banker_ && other != banker_;
    if (revealed_) return Side(seat) == Side(other);
    // Before the reveal the partner knows the banker, because it holds the called card, but the
    // banker does not yet know the partner.
    return seat == partner_ && other == banker_;
}

int CardGame::NextActive(int seat) const {
    // Counting to 4 comes back to the seat itself, so a player who alone still has cards is found
    // too.
    for (int k = 1; k <= 4; ++k) {
        const int s = (seat + k) % 4;
        if (!Hand(s).empty()) return s;
    }
    return seat;
}

bool CardGame::Legal(std::span<const CardId> cards, PlayType& type,
                     JokerSubstitution& subst) const {
    CardBytes sel = ToCardBytes(cards);
    CardBytes last = lastPlay_;
    const bool free = FreeLead();
    subst = {};
    // On a free lead there is nothing to beat, so the earlier play is passed as null with type
    // Empty. The type and the joker substitutions come back through the reference parameters.
    return CardRules::CanPlay(free ? nullptr : last.data(), sel.data(),
                              free ? PlayType::Empty : lastType_, type, free, &subst);
}

std::string CardGame::Play(int seat, std::span<const CardId> cards) {
    if (phase_ != GamePhase::Playing) return "not the playing phase";
    if (seat != turn_) return "not this seat's turn";
    if (cards.empty() || cards.size() > 27)
        return "a play of " + std::to_string(cards.size()) + " cards";
    // The cards are taken from a copy, which replaces the hand only after Legal accepts the play,
    // so a refusal costs nothing.
    std::vector<CardId> rest = hands_[static_cast<size_t>(seat)];
    if (!TakeFrom(rest, cards)) return "cards that are not in the hand";
    PlayType type = PlayType::Invalid;
    JokerSubstitution subst{};
    if (!Legal(cards, type, subst))
        return FreeLead() ? "not a valid play" : "does not beat the trick";
    hands_[static_cast<size_t>(seat)] = std::move(rest);
    PlayRecord echo;
    echo.seat = static_cast<std::uint8_t>(seat);
    echo.count = static_cast<std::uint8_t>(cards.size());
    echo.type = static_cast<std::int32_t>(type);
    echo.cards = ToCardBytes(cards);
    for (std::size_t i = 0; i < 4; ++i) {
        // Flattens the four pairs into eight slots: pair 1 fills slots 2 and 3.
        echo.substitution[2 * i] = subst.pairs[i].joker;
        echo.substitution[2 * i + 1] = subst.pairs[i].point;
    }
    Send(kPlay, EncodePlay(echo));
    lastSeat_ = seat;
    lastPlay_ = echo.cards;
    trick_[static_cast<size_t>(seat)] = echo.cards;
    lastType_ = type;
    // A new play has to be passed by the others afresh, so earlier passes no longer count.
    passes_ = 0;
    SendCounts();
    // The seat is checked as well as the card, because the banker may hold the other copy of the
    // called card and playing that reveals nobody.
    if (!solo_ && !revealed_ && seat == partner_ &&
        std::find(cards.begin(), cards.end(), called_) != cards.end()) {
        revealed_ = true;
        Send(kPartnerRevealed, EncodePartnerRevealed(2, static_cast<std::uint8_t>(partner_)));
    }
    if (Hand(seat).empty()) {
        places_[static_cast<size_t>(seat)] = nextPlace_++;
        Send(kFinishOrder, EncodeFinishOrder(places_));
    }
    // The end is tested first, so that no further turn is announced after the settlement.
    if (!CheckOver()) AfterMove();
    return "";
}

std::string CardGame::Pass(int seat) {
    if (phase_ != GamePhase::Playing) return "not the playing phase";
    if (seat != turn_) return "not this seat's turn";
    // The leader must open the trick; a pass here would leave nothing for the others to answer.
    if (FreeLead()) return "a pass on a free lead";
    PlayRecord pass;
    pass.seat = static_cast<std::uint8_t>(seat);
    Send(kPlay, EncodePlay(pass));
    ++passes_;
    AfterMove();
    return "";
}

void CardGame::AfterMove() {
    int others = 0;
    // Counts the seats that still have cards, apart from the one that played last. With all four
    // in play three passes end the trick; with one of the others out, two do. If the last player
    // has just gone out, each remaining seat still gets its chance.
    for (int s = 0; s < 4; ++s) others += s != lastSeat_ && !Hand(s).empty();
    if (passes_ >= others) {
        NewTrick();
        return;
    }
    turn_ = NextActive(turn_);
    SendTurn();
}

void CardGame::NewTrick() {
    const int winner = lastSeat_;
    int leader = winner;
    // A winner without cards cannot lead, so the lead goes to a teammate who still has some: if
    // seat 1 went out and its partner is seat 3, seat 3 leads although seat 2 sits nearer.
    if (Hand(winner).empty()) {
        leader = NextActive(winner);
        for (int k = 1; k < 4; ++k) {
            const int s = (winner + k) % 4;
            if (!Hand(s).empty() && Side(s) == Side(winner)) {
                leader = s;
                break;
            }
        }
        if (Side(leader) == Side(winner))
            Send(kEventVoice, EncodeEventVoice(4, static_cast<std::uint8_t>(leader)));
    }
    lastSeat_ = -1;
    lastPlay_ = {};
    lastType_ = PlayType::Empty;
    passes_ = 0;
    // The finished trick is saved before it is cleared, since Snapshot reports both the previous
    // and the current one.
    lastTrick_ = trick_;
    trick_ = {};
    turn_ = leader;
    Send(kNewTrick, EncodeNewTrick(Number(leader)));
    SendTurn();
}

bool CardGame::CheckOver() {
    bool over = false;
    if (solo_) {
        // A solo deal ends as soon as anyone is out; a partner deal ends when both seats of one
        // side are.
        over = nextPlace_ > 1;
    } else {
        for (int side = 0; side < 2 && !over; ++side) {
            bool allOut = true;
            for (int s = 0; s < 4; ++s)
                if (Side(s) == side && !Hand(s).empty()) allOut = false;
            over = allOut;
        }
    }
    if (over) Settle();
    return over;
}

void CardGame::Settle() {
    phase_ = GamePhase::Over;
    EndGameRecord& r = result_;
    r = {};
    int winSide = 0;
    if (solo_) {
        winSide = places_[static_cast<size_t>(banker_)] == 1 ? 0 : 1;
    } else {
        // The side of the first finisher wins, even when the other side emptied both hands sooner.
        // If seats 0, 1 and 3 go out in that order and 0 and 2 are partners, side 1 and 3 ends the
        // deal but loses it.
        for (int s = 0; s < 4; ++s)
            if (places_[static_cast<size_t>(s)] == 1) winSide = Side(s);
    }
    r.resultClass = solo_ ? 2 : 1;
    int multiple = solo_ ? 4 : 1;
    // In a partner deal bound needs the winners in places 1 and 2. Clean needs at least 14 cards
    // left with every loser, and bald needs one loser who has not played a card.
    bool bound = !solo_, clean = true, bald = false;
    for (int s = 0; s < 4; ++s) {
        const int place = places_[static_cast<size_t>(s)];
        const int left = static_cast<int>(Hand(s).size());
        if (Side(s) == winSide) {
            if (place != 1 && place != 2) bound = false;
        } else {
            if (left < 14) clean = false;
            if (left == 27) bald = true;
        }
    }
    r.bound = bound;
    r.clean = clean;
    r.bald = bald;
    // The factors multiply: partners finishing first and second against losers with 27 and 14
    // cards left give 2 * 2 * 4 = 16.
    multiple *= (bound ? 2 : 1) * (clean ? 2 : 1) * (bald ? 4 : 1);
    r.multiple = multiple;
    const std::int32_t unit = setup_.baseValue * multiple;
    for (int s = 0; s < 4; ++s) {
        const auto i = static_cast<size_t>(s);
        const int sign = Side(s) == winSide ? 1 : -1;
        // The solo banker settles with three opponents, which keeps the sum at zero: with base 2
        // and multiple 4, a winning banker gets 24 and the others lose 8 each.
        const int weight = solo_ && s == banker_ ? 3 : 1;
        r.results[i] = sign * weight * unit;
        r.won[i] = Side(s) == winSide;
        r.remaining[i] = HandBytes(Hand(s));
        const CardBytes dealt = HandBytes(Dealt(s));
        r.sevens[i] = static_cast<std::uint8_t>(CardRules::CountSevenOfAKind(dealt));
        r.eights[i] = static_cast<std::uint8_t>(CardRules::CountEightOfAKind(dealt));
        if (CardRules::HasFourJokers(dealt)) r.fourJokerNumber = Number(s);
    }
    for (int s = 0; s < 4; ++s) {
        const auto i = static_cast<size_t>(s);
        // Bonuses are paid by every other seat, teammates included, whoever won. With base 5, one
        // eight is worth 10: its holder gains 30 and the other three lose 10 each. This needs its
        // own loop because it adds to results set above.
        const std::int32_t bonus = setup_.baseValue * (r.sevens[i] + 2 * r.eights[i] +
                                                       (r.fourJokerNumber == s + 1 ? 2 : 0));
        for (int o = 0; o < 4; ++o)
            r.results[static_cast<size_t>(o)] += o == s ? 3 * bonus : -bonus;
    }
    Send(kEndGame, EncodeEndGame(r));
}

ReconnectState CardGame::Snapshot() const {
    ReconnectState r;
    r.phase = phase_ == GamePhase::Over ? 0 : static_cast<std::int32_t>(phase_);
    r.bankerNumber = Number(banker_);
    r.turnNumber = phase_ == GamePhase::Over ? 0 : Number(turn_);
    r.lastPlayNumber = lastSeat_ < 0 ? 0 : Number(lastSeat_);
    r.calledCard = called_;
    r.shouterNumber = solo_ ? Number(banker_) : 0;
    // The partner is reported as 0 until the called card has been played, so reconnecting gives
    // nothing away.
    r.partnerNumber = revealed_ ? Number(partner_) : 0;
    r.previousTrick = lastTrick_;
    r.currentTrick = trick_;
    r.declined = declinedBy_;
    r.lastPlayType = static_cast<std::int32_t>(lastType_);
    return r;
}

// Meant for a free lead and a hand that is not empty: Legal judges the hint against the current
// trick, and the fallback reads the first card.
std::vector<CardId> CardGame::LeadSuggestion(int seat) const {
    CardRules rules;
    const CardBytes hand = HandBytes(Hand(seat));
    rules.AnalyseHand(hand);
    CardComboList out;
    PlayType type;
    JokerSubstitution subst;
    if (rules.LeadHints(out) && !out.empty() && !out.front().ids.empty() &&
        Legal(out.front().ids, type, subst))
        return out.front().ids;
    std::vector<CardId> sorted = Hand(seat);
    CardRules::SortCards(sorted.data(), static_cast<int>(sorted.size()));
    return {sorted.front()};  // a single always leads
}

// An empty result means pass. The hand is not changed; the caller still has to submit the cards
// through Play.
std::vector<CardId> CardGame::ChoosePlay(int seat) const {
    if (Hand(seat).empty()) return {};
    if (FreeLead()) return LeadSuggestion(seat);
    CardRules rules;
    rules.AnalyseHand(HandBytes(Hand(seat)));
    CardComboList out;
    if (!rules.BeatHints(lastPlay_, lastType_, out)) return {};
    const std::vector<CardId>* plain = nullptr;
    const std::vector<CardId>* bomb = nullptr;
    for (const CardCombo& c : out) {
        PlayType type;
        JokerSubstitution subst;
        if (c.ids.empty() || !Legal(c.ids, type, subst)) continue;
        // The reference picks which pointer to fill, so the first legal hint of each sort is kept.
        // Both point into the hint list, which must outlive them.
        const std::vector<CardId>*& slot = IsBombType(type) ? bomb : plain;
        if (!slot) slot = &c.ids;
    }
    if (KnownTeammate(seat, lastSeat_)) {
        // The partner wins the trick: stay out of the way unless the play ends the hand.
        if (plain && plain->size() == Hand(seat).size()) return *plain;
        return {};
    }
    // A bomb is spent only when no plain play beats the trick.
    if (plain) return *plain;
    if (bomb) return *bomb;
    return {};
}

void CardGame::ComputerMove() {
    if (phase_ == GamePhase::Calling) {
        CardRules rules;
        rules.AnalyseHand(HandBytes(Hand(turn_)));
        int bombs = 0;
        // Each group of four to eight counts as one bomb, and four jokers as one more: groups of 4
        // and 6 plus the jokers make 3, compared with the setup's threshold.
        for (int size = 4; size <= 8; ++size)
            bombs += static_cast<int>(rules.GroupsOfSize(size).size());
        if (rules.JokerCards().size() == 4) ++bombs;
        Shout(turn_, bombs >= setup_.shoutBombs);
        return;
    }
    if (phase_ != GamePhase::Playing) return;
    const std::vector<CardId> play = ChoosePlay(turn_);
    // A play that is missing or refused becomes a pass, and if the pass is refused too, as on a
    // free lead, the suggested lead is played.
    if (play.empty() || !Play(turn_, play).empty()) {
        if (!Pass(turn_).empty()) Play(turn_, LeadSuggestion(turn_));
    }
}

void CardGame::TimeOut() {
    if (phase_ == GamePhase::Calling) {
        Shout(turn_, false);
    } else if (phase_ == GamePhase::Playing) {
        // A free lead cannot be passed, so the seat's suggested lead is played for it. During
        // calling a time-out counts as declining, and after the end it does nothing.
        if (FreeLead()) {
            Play(turn_, LeadSuggestion(turn_));
        } else {
            Pass(turn_);
        }
    }
}

}  // namespace tableserver
