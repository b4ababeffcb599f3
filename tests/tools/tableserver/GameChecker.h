// Follows a game from the server's messages alone and records every fault: a move out of turn,
// a card that is not in the hand, a play that does not beat the trick (checked with the card
// rules), a pass on a free lead, a trick led by anybody but its winner, counts, finish order and
// a settlement that do not match what was played.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tools/tableserver/Messages.h"

namespace tstest {

using namespace tableserver;

// Rebuilds the state of a game from its message stream and notes each contradiction as text in
// faults instead of stopping. On takes the messages in arrival order: turns and deals set the
// expectations, plays are tested against them and then become the trick to beat, and later count,
// finish and end records are compared with the totals kept here. The state covers one game, so a
// new game needs a fresh checker. After a reconnect record the checker takes over the running
// state and skips what it cannot know.
struct GameChecker {
    // Over the wire only the own hand is dealt: the other seats are followed by their counts.
    std::array<std::vector<CardId>, 4> hands;
    // Set by a deal. For a seat without one, plays lower the count but cannot be matched against a
    // hand.
    std::array<bool, 4> known{};
    std::array<int, 4> left{27, 27, 27, 27};
    std::vector<CardId> played;
    // Seats count from 0 here. Turn, new trick and reconnect records count them from 1, while call
    // and play records count from 0, hence the - 1 in some cases and not in others.
    int turn = -1;
    int phase = 0;
    int lastSeat = -1;  // -1: free lead
    // Meaningful only while lastSeat is not -1; a new trick leaves the old cards in place.
    CardBytes lastCards{};
    PlayType lastType = PlayType::Empty;
    // 0 until the seat plays its last card, then 1, 2 and so on from nextPlace.
    std::array<int, 4> places{};
    int nextPlace = 1;
    int plays = 0;
    int passes = 0;
    int tricks = 0;
    bool joined = false;  // the game was joined running: counts are taken, not checked, once
    bool adoptCounts = false;
    bool ended = false;
    EndGameRecord end{};
    std::vector<std::uint16_t> order;  // every message id in arrival order
    std::vector<std::string> faults;

    void Fault(const std::string& what) { faults.push_back(what); }

    // toSeat is the addressee when the caller knows it; the default -1 skips that check. The id is
    // noted before any test, so order also shows messages of a wrong length.
    void On(std::uint16_t id, const Bytes& data, int toSeat = -1) {
        order.push_back(id);
        // Must come before the switch, where bytes are read at fixed offsets and decoder results
        // are used without a test. An id whose RecordLength is 0 is not measured.
        if (RecordLength(id) != 0 && data.size() != RecordLength(id)) {
            Fault("message " + std::to_string(id) + " of " + std::to_string(data.size()));
            return;
        }
        switch (id) {
            case kDeal: {
                const int seat = data[1];
                if (seat > 3 || (toSeat >= 0 && seat != toSeat)) Fault("deal for another seat");
                // The mask keeps the index within the four hands even when the seat was just
                // reported as a fault.
                hands[static_cast<size_t>(seat & 3)].assign(data.begin() + 3,
                                                            data.begin() + 3 + data[2]);
                known[static_cast<size_t>(seat & 3)] = true;
                break;
            }
            case kTurn:
                turn = data[0] - 1;
                phase = data[5];
                if (turn < 0 || turn > 3) Fault("turn for no seat");
                if (phase == 2 && left[static_cast<size_t>(turn & 3)] == 0)
                    Fault("turn for a seat that is out");
                break;
            case kShout:
                if (phase != 1 || data[0] != turn) Fault("call out of turn");
                break;
            case kPlay:
                OnPlay(*DecodePlay(data));
                break;
            case kNewTrick: {
                const int leader = data[0] - 1;
                ++tricks;
                // A winner who still has cards must lead. If the winner has gone out, any seat
                // that still holds cards is accepted as leader.
                if (lastSeat < 0)
                    Fault("a new trick without a play");
                else if (left[static_cast<size_t>(lastSeat)] != 0 && leader != lastSeat)
                    Fault("the trick's winner does not lead");
                else if (leader < 0 || leader > 3 || left[static_cast<size_t>(leader)] == 0)
                    Fault("the new trick is led by a seat that is out");
                lastSeat = -1;
                lastType = PlayType::Empty;
                break;
            }
            case kReconnect:
                OnReconnect(data);
                break;
            case kCardCounts: {
                PayloadParser p(data);
                // The first counts after a reconnect become the starting values; later ones are
                // compared again.
                if (adoptCounts) {
                    for (int& n : left) n = static_cast<int>(p.U32());
                    adoptCounts = false;
                    break;
                }
                for (int s = 0; s < 4; ++s)
                    if (static_cast<int>(p.U32()) != left[static_cast<size_t>(s)])
                        Fault("card count of seat " + std::to_string(s));
                break;
            }
            case kFinishOrder: {
                PayloadParser p(data);
                for (int s = 0; s < 4; ++s)
                    if (static_cast<int>(p.U32()) != places[static_cast<size_t>(s)])
                        Fault("finish order of seat " + std::to_string(s));
                break;
            }
            case kEndGame:
                OnEnd(*DecodeEndGame(data));
                break;
            default:
                break;
        }
    }

    void OnPlay(const PlayRecord& m) {
        const int seat = m.seat;
        if (phase != 2 || seat != turn) Fault("play out of turn by seat " + std::to_string(seat));
        // Leaves before the seat is used as an index.
        if (seat > 3) return;
        // A pass leaves the trick as it is, so lastSeat still names the one to beat.
        if (m.count == 0) {
            ++passes;
            if (lastSeat < 0) Fault("a pass on a free lead");
            return;
        }
        ++plays;
        std::vector<CardId>& hand = hands[static_cast<size_t>(seat)];
        // Each card removes one copy from the hand, so playing both copies of a card requires
        // having held both.
        for (int i = 0; i < m.count; ++i) {
            const CardId card = m.cards[static_cast<size_t>(i)];
            played.push_back(card);
            if (!known[static_cast<size_t>(seat)]) continue;
            const auto it = std::find(hand.begin(), hand.end(), card);
            if (it == hand.end()) {
                Fault("a card that is not in the hand");
                continue;
            }
            hand.erase(it);
        }
        left[static_cast<size_t>(seat)] -= m.count;
        if (left[static_cast<size_t>(seat)] < 0) Fault("more cards played than dealt");
        // Copies are passed on, because the record is const and the stored trick must outlast the
        // check unchanged.
        CardBytes sel = m.cards, last = lastCards;
        PlayType type = PlayType::Invalid;
        JokerSubstitution subst{};
        const bool free = lastSeat < 0;
        if (!CardRules::CanPlay(free ? nullptr : last.data(), sel.data(),
                                free ? PlayType::Empty : lastType, type, free, &subst))
            Fault("an illegal play");
        else if (static_cast<std::int32_t>(type) != m.type)
            Fault("a play sent with another type");
        // Updated even after an illegal play, so the checker keeps step with the sender and later
        // faults are judged against the real trick.
        lastSeat = seat;
        lastCards = m.cards;
        lastType = type;
        if (left[static_cast<size_t>(seat)] == 0) places[static_cast<size_t>(seat)] = nextPlace++;
    }

    void OnReconnect(const Bytes& data) {
        // joined lasts for the rest of the game, while adoptCounts is used up by the next count
        // record.
        joined = adoptCounts = true;
        phase = static_cast<int>(data[0]);
        turn = data[6] - 1;
        lastSeat = data[7] - 1;
        if (lastSeat >= 0) {
            // The current trick starts at byte 132 with 27 bytes for each seat, so for seat 3 it
            // is read from 132 + 81 = 213.
            std::copy_n(data.begin() + 132 + 27 * lastSeat, 27, lastCards.begin());
            lastType = static_cast<PlayType>(data[280]);
        }
    }

    void OnEnd(const EndGameRecord& r) {
        ended = true;
        end = r;
        int sum = 0;
        // Played and remaining cards together must give both decks, which shows a lost or doubled
        // card even in hands that were not dealt to this checker.
        std::vector<CardId> all = played;
        for (int s = 0; s < 4; ++s) {
            const auto i = static_cast<size_t>(s);
            sum += r.results[i];
            const int n = CountOf(r.remaining[i]);
            // The count is compared for every seat, the cards themselves only where the hand is
            // known.
            if (n != left[i] || (known[i] && r.remaining[i] != ToCardBytes(hands[i])))
                Fault("remaining cards of seat " + std::to_string(s));
            all.insert(all.end(), r.remaining[i].begin(), r.remaining[i].begin() + n);
        }
        if (sum != 0) Fault("results do not sum to zero");
        std::sort(all.begin(), all.end());
        std::vector<CardId> decks;
        // Two copies of each of 54 ids make 108 cards, inserted in rising order to match the
        // sorted list. A joined game is exempt, since its earlier plays were not seen.
        for (int id = 1; id <= 54; ++id) decks.insert(decks.end(), 2, static_cast<CardId>(id));
        if (!joined && all != decks) Fault("the cards played and left are not the two decks");
    }
};

}  // namespace tstest
