/*
 * Links the card rules, the hand views and the game's messages, keeping no state of its own
 * between calls: trick, hints and flags belong to the caller. Hands are read as ids, ordered or
 * checked by CardRules, and put back as decoded records. On the own turn PrepareOwnTurn builds the
 * hints that SelectNextHint steps through, and CanPlaySelection yields the check that
 * MakePlayPayload packs. At the end ReadEndGame turns seats into views, with the own seat as view
 * 0, and its result feeds KeepScores and ShowSettlement.
 */
#include "table/GameFlow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "table/HandView.h"
#include "table/SettlePanel.h"

// ---- Card records ----

CardRecord DecodeCard(CardId id) {
    CardRecord r;
    // An id outside the range gives the empty record, with id 0.
    if (id == 0 || id > kFaceDownCard) return r;
    r.id = id;
    if (id <= 52) {
        // Ids run from ace to king, colour after colour: 26 is colour 2 with remainder 0, read as
        // king, and 27 is colour 3, point 1.
        r.colour = static_cast<std::uint8_t>((id - 1) / 13 + 1);
        const int point = id % 13;
        r.point = static_cast<std::uint8_t>(point == 0 ? 13 : point);
    } else if (id == kSmallJoker) {
        r.point = 14;
    } else if (id == kBigJoker) {
        r.point = 15;
    }
    return r;
}

std::uint32_t DecodeCardsReversed(const CardId* cards, std::uint32_t n, CardRecord* out) {
    // The clamped count is returned and also fixes the mirror: three cards land in out[2], out[1],
    // out[0].
    n = std::min<std::uint32_t>(n, kCardSlots);
    for (std::uint32_t i = 0; i < n; ++i) out[n - 1 - i] = DecodeCard(cards[i]);
    return n;
}

// ---- Ordering for display ----

void SortPlayForDisplay(CardId* cards, int n, const JokerSubstitution& substitution) {
    // Sorts by rank with each joker placed where the card it stands for would be: 3, 4, 6 and a
    // joker read as 5 become 3, 4, joker, 6. The order is left alone for short plays and when the
    // jokers held and the jokers named differ in number.
    if (n < 4 || n > kCardSlots) return;
    int named = 0;
    for (const JokerPair& p : substitution.pairs) named += CardRules::IsJoker(p.joker) ? 1 : 0;
    int held = 0;
    for (int i = 0; i < n; ++i) held += CardRules::IsJoker(cards[i]) ? 1 : 0;
    if (named == 0 || held != named) return;

    // Sorting compares the key, while the card is what gets written back.
    struct Keyed {
        CardId card;
        CardId key;
    };
    Keyed pairs[kCardSlots];
    for (int i = 0; i < n; ++i) pairs[i] = {cards[i], cards[i]};
    for (const JokerPair& p : substitution.pairs) {
        // A point outside 1-13 names no card to stand for; the joker keeps its own place.
        if (!CardRules::IsJoker(p.joker) || p.point < 1 || p.point > 13) continue;
        for (int i = 0; i < n; ++i)
            if (pairs[i].key == p.joker) {
                // The point doubles as the id of that card in colour 1. The changed key no longer
                // matches the joker, so a second pair naming the same joker finds the next one.
                pairs[i].key = p.point;
                break;
            }
    }
    for (int p = 0; p + 1 < n; ++p)
        for (int i = p + 1; i < n; ++i) {
            const int rp = CardRules::CardRankValue(pairs[p].key);
            const int ri = CardRules::CardRankValue(pairs[i].key);
            // Equal ranks go by key, so a joker comes before real cards of colours 2 to 4.
            if (rp > ri || (rp == ri && pairs[p].key > pairs[i].key)) std::swap(pairs[p], pairs[i]);
        }
    for (int i = 0; i < n; ++i) cards[i] = pairs[i].card;
}

// Rewrites the hand in place: a full set of four jokers, then groups from eight cards down to one,
// higher ranks first within a size. Ids 1, 3, 13, 16, 26, 29 become 29, 16, 3, 26, 13, 1: three
// threes, two kings, an ace. Fewer than four jokers follow the groups.
void ArrangeByGroups(CardId* cards, int n) {
    if (n <= 1 || n > kCardSlots) return;
    CardId sorted[kCardSlots];
    std::copy(cards, cards + n, sorted);
    CardRules::SortCards(sorted, n);

    // Points in the order of their ranks, lowest first: 3 .. K, A, 2.
    static constexpr int kRankOrder[13] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2};
    std::vector<CardId> groups[13];
    std::vector<CardId> jokers, others;
    for (int i = 0; i < n; ++i) {
        const CardId c = sorted[i];
        if (c >= 1 && c <= 52) {
            const int point = (c - 1) % 13 + 1;
            const int rank =
                static_cast<int>(std::find(kRankOrder, kRankOrder + 13, point) - kRankOrder);
            groups[rank].push_back(c);
        } else if (CardRules::IsJoker(c) && jokers.size() < 4) {
            // A fifth joker fails the size test and goes to the others below.
            jokers.push_back(c);
        } else if (c != 0) {
            others.push_back(c);  // face-down or unknown bytes: kept, after everything else
        }
    }

    std::vector<CardId> out;
    out.reserve(kCardSlots);
    if (jokers.size() == 4) out.insert(out.end(), jokers.begin(), jokers.end());
    for (std::size_t size = 8; size >= 1; --size)
        for (int rank = 12; rank >= 0; --rank) {
            if (groups[rank].size() != size) continue;
            std::vector<CardId> g = groups[rank];
            std::sort(g.begin(), g.end(), [](CardId a, CardId b) { return a > b; });
            out.insert(out.end(), g.begin(), g.end());
        }
    // A rank of more than 8 cards is no group of the arrangement; its cards are not lost.
    for (int rank = 0; rank < 13; ++rank)
        if (groups[rank].size() > 8)
            out.insert(out.end(), groups[rank].begin(), groups[rank].end());
    if (jokers.size() != 4) out.insert(out.end(), jokers.begin(), jokers.end());
    out.insert(out.end(), others.begin(), others.end());
    // Each nonzero byte went into exactly one list, so out holds at most n cards; the zeros fill
    // the places of empty bytes, now at the end.
    std::fill(cards, cards + n, CardId{0});
    std::copy(out.begin(), out.end(), cards);
}

namespace {

// Unused slots are zeroed, so callers may pass the whole array on as a hand.
std::uint32_t HandIds(const HandView& hand, CardId (&ids)[kCardSlots]) {
    std::fill(std::begin(ids), std::end(ids), CardId{0});
    const std::vector<CardRecord> cards = hand.Cards();
    const std::uint32_t n =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(cards.size()), kCardSlots);
    for (std::uint32_t i = 0; i < n; ++i) ids[i] = cards[i].id;
    return n;
}

void ShowIds(HandView& hand, const CardId* ids, std::uint32_t n) {
    CardRecord records[kCardSlots];
    for (std::uint32_t i = 0; i < n; ++i) records[i] = DecodeCard(ids[i]);
    hand.SetCards(records, n, true);
}

}  // namespace

// The records are decoded anew from ids, so cards that were raised come back unselected. The
// reversal shows the cards in the opposite order to SortCards.
void SortSeatHand(HandView& hand) {
    CardId ids[kCardSlots];
    const std::uint32_t n = HandIds(hand, ids);
    if (n == 0) return;
    CardRules::SortCards(ids, static_cast<int>(n));
    CardRecord records[kCardSlots];
    DecodeCardsReversed(ids, n, records);
    hand.SetCards(records, n, true);
}

void ArrangeOwnHand(HandView& hand) {
    CardId ids[kCardSlots];
    const std::uint32_t n = HandIds(hand, ids);
    if (n == 0) return;
    ArrangeByGroups(ids, static_cast<int>(n));
    ShowIds(hand, ids, static_cast<std::uint32_t>(CardRules::CountCards(ids, static_cast<int>(n))));
}

// The flag names the layout now on show, and each call switches to the other one.
void ToggleSortArrange(HandView& hand, std::uint8_t& arranged) {
    if (arranged) {
        SortSeatHand(hand);
        arranged = 0;
    } else {
        ArrangeOwnHand(hand);
        arranged = 1;
    }
}

// Two passes keep the order within both parts: with b and d selected, a b c d becomes b d a c. The
// flags are cleared before showing, so no card stays raised.
void MoveSelectionFirst(HandView& hand) {
    const std::vector<CardRecord> cards = hand.Cards();
    std::vector<CardRecord> ordered;
    ordered.reserve(cards.size());
    for (const CardRecord& c : cards)
        if (c.selected) ordered.push_back(c);
    for (const CardRecord& c : cards)
        if (!c.selected) ordered.push_back(c);
    for (CardRecord& c : ordered) c.selected = 0;
    hand.SetCards(ordered.data(), static_cast<std::uint32_t>(ordered.size()), true);
}

// ---- The play check ----

SelectionCheck CanPlaySelection(const HandView& hand, TrickState& trick) {
    SelectionCheck check;
    CardRecord records[kCardSlots];
    CardId ids[kCardSlots] = {};
    // Counted without buffers first, because the arrays below hold only kCardSlots cards.
    const std::uint32_t selected = hand.GetSelectedCards(nullptr, nullptr);
    if (selected > kCardSlots) return check;  // never more than a hand
    check.count = hand.GetSelectedCards(records, ids);
    std::copy(std::begin(ids), std::end(ids), check.ids.begin());

    // CanPlay takes writable arrays, so it works on copies; check.ids keeps the order of the
    // selection and the trick keeps its last play.
    CardId sel[kCardSlots];
    std::copy(std::begin(ids), std::end(ids), sel);
    PlayType type = PlayType::Empty;
    if (trick.IsOpen()) {
        // A free lead has no play to beat, whatever type the trick last held.
        trick.lastPlayType = 0;
        check.ok =
            CardRules::CanPlay(nullptr, sel, PlayType::Empty, type, true, &check.substitution);
    } else {
        CardId last[kCardSlots];
        std::copy(trick.LastPlay(), trick.LastPlay() + kCardSlots, last);
        check.ok = CardRules::CanPlay(last, sel, static_cast<PlayType>(trick.lastPlayType), type,
                                      false, &check.substitution);
    }
    check.type = type;
    // A refused play carries no joker assignment, though its type is still reported.
    if (!check.ok) check.substitution = {};
    return check;
}

// ---- The own turn and hints ----

OwnTurnPlan PrepareOwnTurn(const HandView& hand, CardRules& rules, TrickState& trick,
                           std::vector<HintEntry>& hints) {
    OwnTurnPlan plan;
    CardId ids[kCardSlots];
    const std::uint32_t n = HandIds(hand, ids);
    // With one or two cards left against a larger play, such as 2 against 5, the plan is to pass.
    // It returns before hints is cleared, so the caller's previous list remains.
    if ((n == 1 || n == 2) && !trick.IsOpen() &&
        CardRules::CountCards(trick.LastPlay(), kCardSlots) > static_cast<int>(n)) {
        plan.autoPass = true;
        return plan;
    }

    // LeadHints and BeatHints are given no hand of their own, so the analysis has to come first.
    rules.AnalyseHand(std::span<const CardId, kCardSlots>(ids, kCardSlots));
    CardComboList suggestions;
    if (trick.IsOpen())
        rules.LeadHints(suggestions);
    else
        rules.BeatHints(std::span<const CardId, kCardSlots>(trick.LastPlay(), kCardSlots),
                        static_cast<PlayType>(trick.lastPlayType), suggestions);
    hints.clear();
    for (const CardCombo& s : suggestions) {
        if (s.ids.empty()) continue;
        HintEntry e;
        // A suggestion is cut to the slots a hint entry has.
        e.count = static_cast<std::uint8_t>(std::min<std::size_t>(s.ids.size(), kCardSlots));
        for (std::uint8_t i = 0; i < e.count; ++i) e.cards[i] = DecodeCard(s.ids[i]);
        hints.push_back(e);
    }
    // Passing needs a play to pass on, so a free lead disables it. The play button depends on the
    // cards selected at this moment and must be checked again when the selection changes.
    plan.passEnabled = !trick.IsOpen();
    plan.playEnabled = CanPlaySelection(hand, trick).ok;
    return plan;
}

bool SelectNextHint(HandView& hand, const std::vector<HintEntry>& hints, std::uint8_t& index) {
    if (hints.empty()) return false;
    const std::size_t n = hints.size();
    // The index may come from an earlier, longer list. With three hints, repeated calls select 0,
    // 1, 2 and then 0 again.
    if (index >= n) index = 0;
    const HintEntry& e = hints[index];
    hand.SelectCards(e.cards, e.count);
    index = static_cast<std::uint8_t>((index + 1) % n);
    return true;
}

// ---- Which actions act ----

bool IsOwnPlayTurn(std::int32_t phase, bool ownTurn, bool onlooker) {
    // Phase 2 is the one in which AutoPlayButtons offers play, pass and hint.
    return phase == 2 && ownTurn && !onlooker;
}

PlayRequestAction DecidePlayRequest(std::int32_t phase, bool ownTurn, bool onlooker,
                                    bool playVisible, bool playEnabled, std::uint8_t lastPlayerView,
                                    bool anySelected) {
    if (!IsOwnPlayTurn(phase, ownTurn, onlooker) || !playVisible) return PlayRequestAction::None;
    // Play is tested first, so a valid selection is not taken for a pass. Selected cards that
    // cannot be played lead to None, not to a pass.
    if (playEnabled) return PlayRequestAction::Play;
    // Nothing selected passes, unless the last play is the own one; on a free lead too: whether
    // such a pass counts is the server's decision.
    if (lastPlayerView != 0 && !anySelected) return PlayRequestAction::Pass;
    return PlayRequestAction::None;
}

bool PassesWithoutHints(bool playVisible, std::uint8_t lastPlayerView) {
    return playVisible && lastPlayerView != 0;
}

// Auto play outranks the phase and leaves only its off switch. The own turn brings up the shout
// buttons in phase 1 and the play buttons in phase 2. Onlookers, and other phases without auto
// play, get the defaults of ActionButtonState.
ActionButtonState AutoPlayButtons(bool onlooker, bool autoPlay, std::int32_t phase, bool ownTurn) {
    ActionButtonState b;
    if (onlooker) return b;
    if (autoPlay) {
        b.autoPlayOn = false;
        b.autoPlayOff = true;
        b.play = b.hint = b.pass = b.shout = b.noShout = false;
    } else if (phase == 1) {
        b.autoPlayOn = true;
        b.autoPlayOff = false;
        b.play = b.pass = b.hint = false;
        b.shout = b.noShout = ownTurn;
    } else if (phase == 2) {
        b.autoPlayOn = true;
        b.autoPlayOff = false;
        b.shout = b.noShout = false;
        b.play = b.pass = b.hint = ownTurn;
    }
    return b;
}

// ---- Prize hints ----

bool DealPrizeHint(std::span<const CardId, kCardSlots> dealt, char (&out)[128]) {
    // Emptied first, so a deal without a prize leaves a valid empty text.
    out[0] = 0;
    const bool jokers = CardRules::HasFourJokers(dealt);
    const bool eight = CardRules::CountEightOfAKind(dealt) > 0;
    const bool seven = CardRules::CountSevenOfAKind(dealt) > 0;
    if (!jokers && !eight && !seven) return false;
    char pattern[64];
    PrizePatternText(jokers, eight, seven, pattern);
    std::snprintf(out, sizeof out, "恭喜你摸到了\n%s\n请在牌局结算后按提示领取\n奖品!", pattern);
    return true;
}

// ---- Tricks ----

std::vector<CardId> ShownCards(std::span<const CardId, kCardSlots> record) {
    // Keeps the record's order but drops empty slots and face-down cards.
    std::vector<CardId> out;
    for (CardId c : record)
        if (c >= 1 && c <= 54) out.push_back(c);
    return out;
}

void StartNewTrick(PlayRecords& currentPlays, PlayRecords& lastTrickPlays) {
    // The copy must come before the reset, or the finished trick would be lost.
    lastTrickPlays = currentPlays;
    currentPlays = {};
}

bool HoldsCard(const HandView& hand, CardId card) {
    // A face-down id is refused because it would match any hidden card and prove nothing.
    if (card < 1 || card > 54) return false;
    for (const CardRecord& c : hand.Cards())
        if (c.id == card) return true;
    return false;
}

// ---- Seat information ----

WarningLight WarningLightFor(std::int32_t count, bool visible) {
    // Only changes are reported: one card left starts a light that is off, none left hides one
    // that is on. A light already running is therefore not started again.
    if (count == 1 && !visible) return WarningLight::Start;
    if (count == 0 && visible) return WarningLight::Hide;
    return WarningLight::Keep;
}

void ApplyFinishOrder(std::span<const std::int32_t, 4> order, std::uint8_t& firstOut,
                      std::uint8_t& secondOut) {
    // The array is indexed by seat and holds places, while the outputs are seats counted from 1:
    // {3, 1, 0, 2} gives firstOut 2 and secondOut 4. An output whose place does not occur keeps
    // its old value.
    for (int i = 0; i < 4; ++i) {
        if (order[i] == 1) firstOut = static_cast<std::uint8_t>(i + 1);
        if (order[i] == 2) secondOut = static_cast<std::uint8_t>(i + 1);
    }
}

bool ReconnectShowsClock(std::int32_t seconds, std::uint8_t turnView, bool gameRunning) {
    return seconds > 0 && turnView != 0 && turnView < kNoView && gameRunning;
}

// ---- Texts ----

namespace {

// The length of text within its field, never more than limit bytes, and never cutting a
// double-byte character in two.
std::size_t FieldText(const char* text, std::size_t field, std::size_t limit) {
    // strnlen stops at the end of the field, so the text need not be terminated.
    const std::size_t len = strnlen(text, field);
    if (len <= limit) return len;
    // The walk starts at the front because a second byte can look like a lead byte. With a limit
    // of 31, sixteen double-byte characters are cut to 30 bytes.
    std::size_t at = 0;
    while (at < limit) {
        const bool lead = static_cast<unsigned char>(text[at]) >= 0x81;
        if (lead && at + 2 > limit) break;
        at += lead ? 2 : 1;
    }
    return at;
}

}  // namespace

void GameRuleTexts(std::span<const char, 64> address, std::span<const char, 32> telephone,
                   char (&addressOut)[64], char (&lineOut)[32]) {
    // At most 63 bytes are taken, which leaves room for the closing zero.
    const std::size_t a = strnlen(address.data(), 63);
    std::memcpy(addressOut, address.data(), a);
    addressOut[a] = 0;
    char line[64];
    std::snprintf(line, sizeof line, "咨询电话：%.*s",
                  static_cast<int>(strnlen(telephone.data(), telephone.size())), telephone.data());
    // The label counts toward the 31 bytes, so a long number loses its end.
    const std::size_t n = FieldText(line, sizeof line, sizeof lineOut - 1);
    std::memcpy(lineOut, line, n);
    lineOut[n] = 0;
}

SeeCardsReply OnlookerSeeCardsReply(std::uint8_t type, std::span<const char, 32> nickname) {
    SeeCardsReply r;
    // Types 0 and 2 are not replies. Type 1 says the request is still pending, so it is accepted
    // but not answered; 3 agrees, and every other value counts as a refusal.
    if (type == 0 || type == 2) return r;
    r.accepted = true;
    if (type == 1) {
        std::snprintf(r.chat, sizeof r.chat, "%s", "对方正在处理申请要求，请稍后申请。");
        return r;
    }
    r.answered = true;
    if (type == 3)
        std::snprintf(r.chat, sizeof r.chat, "%.*s同意了你申请看牌的要求。",
                      static_cast<int>(FieldText(nickname.data(), nickname.size(), 31)),
                      nickname.data());
    else
        std::snprintf(r.chat, sizeof r.chat, "%s", "对方拒绝了你申请看牌的要求。");
    return r;
}

void SeeCardsQuestion(std::span<const char, 32> nickname, char (&out)[128]) {
    // The precision bounds the read, so a nickname that fills all 32 bytes is not overrun.
    std::snprintf(out, sizeof out, "%.*s申请看你的牌，你同意吗？\n同意点确定，拒绝点取消。",
                  static_cast<int>(FieldText(nickname.data(), nickname.size(), 31)),
                  nickname.data());
}

// ---- Payloads ----

namespace {

// Low byte first, whatever the machine's own order: -2 becomes FE FF FF FF.
void PutI32(std::uint8_t* at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetI32(const std::uint8_t* at) {
    // Assembled unsigned, because the top byte may set the sign bit.
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{at[i]} << (8 * i);
    return static_cast<std::int32_t>(u);
}

}  // namespace

// Layout: seat, card count, a zero byte, the type in bytes 3 to 6, the ids from byte 7, and from
// byte 34 four pairs of joker and point. Slots without a card stay zero.
PlayPayload MakePlayPayload(std::uint8_t seat, const SelectionCheck& play) {
    PlayPayload p{};
    const std::uint32_t n = std::min<std::uint32_t>(play.count, kCardSlots);
    p[0] = seat;
    p[1] = static_cast<std::uint8_t>(n);
    p[2] = 0;
    PutI32(&p[3], static_cast<std::int32_t>(play.type));
    std::copy(play.ids.begin(), play.ids.begin() + n, p.begin() + 7);
    for (int m = 0; m < 4; ++m) {
        p[34 + 2 * m] = play.substitution.pairs[m].joker;
        p[35 + 2 * m] = play.substitution.pairs[m].point;
    }
    return p;
}

PlayPayload MakePassPayload(std::uint8_t seat) {
    // A pass is the play message with a card count of 0.
    PlayPayload p{};
    p[0] = seat;
    return p;
}

std::array<std::uint8_t, 2> MakeShoutPayload(std::uint8_t seat, bool shout) {
    return {seat, static_cast<std::uint8_t>(shout ? 1 : 0)};
}

std::array<std::uint8_t, 2> MakeAutoPlayPayload(std::uint8_t seat, bool on) {
    // Off is sent as 2 here, unlike the 0 that MakeShoutPayload uses for no.
    return {seat, static_cast<std::uint8_t>(on ? 1 : 2)};
}

std::array<std::uint8_t, 41> MakeSeeCardsPayload(std::uint8_t type, std::uint32_t askerLow,
                                                 std::uint32_t askerHigh, const char* nickname) {
    std::array<std::uint8_t, 41> p{};
    p[0] = type;
    PutI32(&p[1], static_cast<std::int32_t>(askerLow));
    PutI32(&p[5], static_cast<std::int32_t>(askerHigh));
    if (nickname) {
        // The name takes bytes 9 to 39 at most, so byte 40 stays its closing zero; a null name
        // leaves the field empty.
        const std::size_t len = strnlen(nickname, 31);
        std::memcpy(&p[9], nickname, len);
    }
    return p;
}

// ---- End of game ----

std::optional<EndGameResult> ReadEndGame(std::span<const std::uint8_t> payload,
                                         std::uint8_t ownSeat) {
    // The offsets below are fixed, so the exact length must hold before the first read.
    if (payload.size() != kEndGameLength || ownSeat > 3) return std::nullopt;
    const std::uint8_t* m = payload.data();
    EndGameResult r;  // every per-view count starts at zero
    r.resultClass = m[0];
    r.showSettlement = r.resultClass >= 1 && r.resultClass <= 3;
    // Class 3 also shows the settlement, but with panel class 0 and the previous names.
    r.panelClass = r.resultClass == 1 || r.resultClass == 2 ? r.resultClass : 0;
    r.usePreviousNames = r.resultClass == 3;
    for (int f = 0; f < 3; ++f) r.flags[f] = m[1 + f] ? 1 : 0;
    r.multiple = GetI32(&m[5]);
    // Adding 4 keeps the value from going negative: for own seat 2, the seats 2, 3, 0, 1 become
    // the views 0, 1, 2, 3.
    const auto viewOf = [ownSeat](int seat) { return (seat - ownSeat + 4) % 4; };
    const std::uint8_t jokerSeat = m[4];
    // This seat is counted from 1; any value outside 1 to 4 marks nobody.
    if (jokerSeat >= 1 && jokerSeat <= 4) r.skyBombs[viewOf(jokerSeat - 1)] = 1;
    for (int i = 0; i < 4; ++i) {
        const int v = viewOf(i);
        r.sevens[v] = m[121 + i];
        r.eights[v] = m[125 + i];
        // The eight bytes are kept raw for the panel, and their first four are read again as the
        // seat's result.
        std::memcpy(r.scoreEntries[v], &m[129 + 8 * i], 8);
        r.results[v] = GetI32(&m[129 + 8 * i]);
        if (v == 0) r.ownWon = m[117 + i] == 1;
        CardId left[kCardSlots];
        std::memcpy(left, &m[9 + kCardSlots * i], kCardSlots);
        // Arranging also moves empty slots to the end; bytes that are not face-up cards become
        // empty records below.
        ArrangeByGroups(left, kCardSlots);
        for (int k = 0; k < kCardSlots; ++k)
            r.remaining[v][k] = left[k] >= 1 && left[k] <= 54 ? DecodeCard(left[k]) : CardRecord{};
    }
    // View 0 is filled at a different turn of the loop for each own seat, so this waits until the
    // loop is done.
    r.ownPrize = r.skyBombs[0] != 0 || r.eights[0] != 0 || r.sevens[0] != 0;
    return r;
}

void KeepScores(const EndGameResult& end, std::int32_t (&last)[4], std::int32_t (&totals)[4]) {
    for (int v = 0; v < 4; ++v) {
        // The last result is replaced while the total goes on adding, both by view.
        last[v] = end.results[v];
        // Wrapping addition: a hostile server cannot make the running total overflow.
        totals[v] = static_cast<std::int32_t>(static_cast<std::uint32_t>(totals[v]) +
                                              static_cast<std::uint32_t>(end.results[v]));
    }
}

void PrizePatternText(bool fourJokers, bool eight, bool seven, char (&out)[64]) {
    // A separator is written only when an entry precedes it: four jokers and seven give 四个王、七喜,
    // seven alone gives 七喜.
    std::snprintf(out, sizeof out, "%s%s%s%s%s%s", "【  ", fourJokers ? "四个王" : "",
                  eight ? (fourJokers ? "、" : "") : "", eight ? "八喜" : "",
                  seven ? (fourJokers || eight ? "、" : "") : "", seven ? "七喜" : "");
    // The closing bracket is appended within the space still left.
    std::snprintf(out + std::strlen(out), sizeof out - std::strlen(out), "%s", "  】");
}

void ShowSettlement(SettlePanel& panel, const EndGameResult& end, const char (&names)[4][64],
                    std::int32_t ruleMode) {
    SettleFlags flags;
    std::copy(std::begin(end.flags), std::end(end.flags), flags.bytes);
    SettleEntry scores[4];
    // The raw bytes go over unchanged, still in the view order that ReadEndGame gave them.
    for (int v = 0; v < 4; ++v) std::memcpy(scores[v].bytes, end.scoreEntries[v], 8);
    panel.Show(end.multiple, end.panelClass, flags, end.ownWon ? 1 : 0, names, scores, scores,
               end.sevens, end.eights, end.skyBombs, ruleMode);
}
