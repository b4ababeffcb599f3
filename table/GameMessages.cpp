/*
 * Converts between packed little-endian payloads and message structs, and holds the table of
 * lengths accepted per incoming id. Each Decode compares the size with the message's kLength
 * before touching the output, then copies the fields in wire order; a refused payload therefore
 * leaves the output as it was. Encode writes the fields in the same order into a fixed-size
 * buffer. Values pass through without range checks, so the meaning of seats, counts and cards is
 * left to the callers.
 */
#include "table/GameMessages.h"

#include <cstring>

namespace {

// Field cursor over a payload whose length was checked before the first read.
class Reader {
public:
    // The cursor knows no end: its reads stay in bounds only while the reads and skips of a
    // decoder add up to no more than the length that decoder has checked.
    explicit Reader(const std::uint8_t* p) : p_(p) {}
    std::uint8_t U8() { return *p_++; }
    std::uint32_t U32() {
        // Assembled byte by byte, so the result depends neither on the host's byte order nor on
        // alignment, which matters as many fields start at odd offsets. Bytes 01 02 00 00 give 1 +
        // 2 * 256 = 513. The casts come before the shifts so that a high top byte is not shifted
        // into the sign bit of an int.
        const std::uint32_t v = p_[0] | (std::uint32_t{p_[1]} << 8) | (std::uint32_t{p_[2]} << 16) |
                                (std::uint32_t{p_[3]} << 24);
        p_ += 4;
        return v;
    }
    // The bit pattern is kept, so FF FF FF FF reads as -1.
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    template <class T, std::size_t N>
    void Bytes(std::array<T, N>& out) {
        // N counts elements but memcpy takes bytes; the two agree only for one-byte elements.
        // Wider values go through I32s, which also settles their byte order.
        static_assert(sizeof(T) == 1);
        std::memcpy(out.data(), p_, N);
        p_ += N;
    }
    template <std::size_t N>
    void I32s(std::array<std::int32_t, N>& out) {
        for (auto& v : out) v = I32();
    }
    // Steps over payload bytes that no field receives; leaving a skip out would shift every later
    // field.
    void Skip(std::size_t n) { p_ += n; }

private:
    const std::uint8_t* p_;
};

// Counterpart of Reader that fills a buffer sized by the message type. There is no bounds check on
// pos_, so the fields an Encode writes must fit that size.
template <class Msg>
class Writer {
public:
    void U8(std::uint8_t v) { out_[pos_++] = v; }
    void U32(std::uint32_t v) {
        // Lowest byte first, the order Reader::U32 expects: 513 is written as 01 02 00 00.
        for (int i = 0; i < 4; ++i) out_[pos_++] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    template <class T, std::size_t N>
    void Bytes(const std::array<T, N>& in) {
        static_assert(sizeof(T) == 1);
        std::memcpy(out_.data() + pos_, in.data(), N);
        pos_ += N;
    }
    Encoded<Msg> Done() const { return out_; }

private:
    // Starts zeroed, so a byte that no write reaches is sent as 0 and not as leftover memory.
    Encoded<Msg> out_{};
    std::size_t pos_ = 0;
};

// The guard that makes the unchecked reads valid. It is repeated in every Decode although the
// dispatcher has already checked the length, because Decode can also be called directly.
template <class Msg>
bool Exact(std::span<const std::uint8_t> in) {
    return in.data() != nullptr && in.size() == Msg::kLength;
}

// Joker and point alternate on the wire, pair by pair. All pairs are read whether used or not; the
// play's Encode writes them in the same order.
void ReadJokers(Reader& r, JokerSubstitution& j) {
    for (auto& pair : j.pairs) {
        pair.joker = r.U8();
        pair.point = r.U8();
    }
}

}  // namespace

// Lengths come from the kLength constants that the decoders test too, so the early check and the
// decoder cannot disagree about a message's size.
GameMsgAcceptance IncomingRule(std::uint16_t id) {
    switch (static_cast<GameMsgId>(id)) {
        case GameMsgId::GameRule:
            return {GameMsgRule::Exact, MsgGameRule::kLength};
        case GameMsgId::Deal:
            return {GameMsgRule::Exact, MsgDeal::kLength};
        case GameMsgId::SeeCards:
            return {GameMsgRule::Exact, MsgSeeCards::kLength};
        case GameMsgId::WatchedHand:
            return {GameMsgRule::Exact, MsgWatchedHand::kLength};
        case GameMsgId::AutoPlay:
            return {GameMsgRule::Exact, MsgAutoPlay::kLength};
        case GameMsgId::TimerStart:
            return {GameMsgRule::Exact, MsgTimerStart::kLength};
        case GameMsgId::StartGame:
            return {GameMsgRule::Exact, MsgStartGame::kLength};
        case GameMsgId::Turn:
            return {GameMsgRule::Exact, MsgTurn::kLength};
        case GameMsgId::Play:
            return {GameMsgRule::Exact, MsgPlay::kLength};
        case GameMsgId::Shout:
            return {GameMsgRule::Exact, MsgShout::kLength};
        case GameMsgId::ShoutEnd:
            return {GameMsgRule::Exact, MsgShoutEnd::kLength};
        case GameMsgId::Reconnect:
            return {GameMsgRule::Exact, MsgReconnect::kLength};
        case GameMsgId::NewTrick:
            return {GameMsgRule::Exact, MsgNewTrick::kLength};
        case GameMsgId::SmallCards:
            return {GameMsgRule::Exact, MsgSmallCards::kLength};
        case GameMsgId::SeatScores:
            return {GameMsgRule::Exact, MsgSeatScores::kLength};
        case GameMsgId::CardCounts:
            return {GameMsgRule::Exact, MsgCardCounts::kLength};
        case GameMsgId::InfoValue:
            return {GameMsgRule::Exact, MsgInfoValue::kLength};
        case GameMsgId::FinishOrder:
            return {GameMsgRule::Exact, MsgFinishOrder::kLength};
        case GameMsgId::EndGame:
            return {GameMsgRule::Exact, MsgEndGame::kLength};
        // No message struct exists here for this id, hence the literal length.
        case GameMsgId::Ignored1050:
            return {GameMsgRule::Exact, 64};
        case GameMsgId::PartnerRevealed:
            return {GameMsgRule::Exact, MsgPartnerRevealed::kLength};
        case GameMsgId::EventVoice:
            return {GameMsgRule::Exact, MsgEventVoice::kLength};
        case GameMsgId::VideoUserId:
            return {GameMsgRule::Exact, MsgVideoUserId::kLength};
        case GameMsgId::VideoUserIds:
            return {GameMsgRule::Exact, MsgVideoUserIds::kLength};
        case GameMsgId::Ignored1049:
        case GameMsgId::Ignored1054:
        case GameMsgId::Ignored1055:
            // The 0 is only a filler: IsAcceptedLength does not look at the length under this
            // rule.
            return {GameMsgRule::AnyLength, 0};
        default:
            return {};
    }
}

bool IsAcceptedLength(std::uint16_t id, const std::uint8_t* data, std::size_t length) {
    const GameMsgAcceptance a = IncomingRule(id);
    switch (a.rule) {
        case GameMsgRule::AnyLength:
            // Accepted even with null data, so a caller must not read the bytes on the strength of
            // this result alone.
            return true;
        case GameMsgRule::Exact:
            return data != nullptr && length == a.length;
        default:
            return false;
    }
}

// The echo carries the deal's values but not its layout: the deal arrives as kind, seat, count
// with one byte each, while the echo is encoded with a four-byte seat first, then kind and count.
MsgDealEcho MakeDealEcho(const MsgDeal& deal) {
    MsgDealEcho e;
    e.seat = deal.seat;
    e.kind = deal.kind;
    e.count = deal.count;
    e.cards = deal.cards;
    return e;
}

void SetNickname(Nickname32& field, const char* name) {
    // Clearing first removes the tail of a longer earlier name and supplies the terminating zero.
    // A null name leaves the field all zeros.
    field.fill(0);
    if (!name) return;
    // Stops one byte short of the field, so the last byte stays 0: a 40-byte name keeps its first
    // 31 bytes in the 32-byte field.
    const std::size_t n = strnlen(name, field.size() - 1);
    std::memcpy(field.data(), name, n);
}

bool Decode(std::span<const std::uint8_t> in, MsgGameRule& out) {
    if (!Exact<MsgGameRule>(in)) return false;
    Reader r(in.data());
    out.ruleKind = r.U8();
    out.prizeFeature = r.U8();
    // Two bytes of padding bring the cursor to offset 4; baseValue is read there, and value8,
    // value12 and value16 at the offsets in their names.
    r.Skip(2);
    out.baseValue = r.I32();
    out.value8 = r.I32();
    out.value12 = r.I32();
    out.value16 = r.I32();
    r.Bytes(out.prizeAddress);
    r.Bytes(out.telephone);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgDeal& out) {
    if (!Exact<MsgDeal>(in)) return false;
    Reader r(in.data());
    out.kind = r.U8();
    out.seat = r.U8();
    out.count = r.U8();
    // The whole card array is copied whatever count says; count is handed on as received.
    r.Bytes(out.cards);
    return true;
}

// One type byte, two four-byte id halves and the 32-byte nickname make 41 bytes. The nickname is
// copied raw, with no terminator added.
bool Decode(std::span<const std::uint8_t> in, MsgSeeCards& out) {
    if (!Exact<MsgSeeCards>(in)) return false;
    Reader r(in.data());
    out.type = r.U8();
    out.askerLow = r.U32();
    out.askerHigh = r.U32();
    r.Bytes(out.nickname);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgWatchedHand& out) {
    if (!Exact<MsgWatchedHand>(in)) return false;
    Reader r(in.data());
    out.count = r.U8();
    r.Bytes(out.cards);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgAutoPlay& out) {
    if (!Exact<MsgAutoPlay>(in)) return false;
    // Plain indexing is enough for single-byte fields; the length test above keeps it in range.
    out.seat = in[0];
    out.state = in[1];
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgTimerStart& out) {
    if (!Exact<MsgTimerStart>(in)) return false;
    Reader r(in.data());
    out.start = r.U8();
    out.seconds = r.I32();
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgStartGame& out) {
    if (!Exact<MsgStartGame>(in)) return false;
    out.unused = in[0];
    out.bankerSeatNumber = in[1];
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgTurn& out) {
    if (!Exact<MsgTurn>(in)) return false;
    Reader r(in.data());
    out.seatNumber = r.U8();
    out.seconds = r.I32();
    out.phase = r.I32();
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgPlay& out) {
    if (!Exact<MsgPlay>(in)) return false;
    Reader r(in.data());
    out.seat = r.U8();
    out.count = r.U8();
    out.noVoice = r.U8();
    // The type is four bytes wide and starts at offset 3, so the cards begin at offset 7 and the
    // joker pairs follow the full card array, not the last card used.
    out.type = r.I32();
    r.Bytes(out.cards);
    ReadJokers(r, out.jokers);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgShout& out) {
    if (!Exact<MsgShout>(in)) return false;
    out.seat = in[0];
    out.shouts = in[1];
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgShoutEnd& out) {
    if (!Exact<MsgShoutEnd>(in)) return false;
    out.shouterSeatNumber = in[0];
    out.bankerSeatNumber = in[1];
    out.calledCard = in[2];
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgReconnect& out) {
    if (!Exact<MsgReconnect>(in)) return false;
    Reader r(in.data());
    out.phase = r.I32();
    out.bankerSeatNumber = r.U8();
    out.clockSeconds = r.U8();
    out.turnSeatNumber = r.U8();
    out.lastPlayerSeatNumber = r.U8();
    // Offset 8 is skipped here and offsets 12 to 15 below, which puts the disconnected flags at
    // offset 16.
    r.Skip(1);
    out.calledCard = r.U8();
    out.shouterSeatNumber = r.U8();
    out.partnerSeatNumber = r.U8();
    r.Skip(4);
    r.Bytes(out.disconnected);
    r.Bytes(out.autoPlay);
    // All records of the last trick come before those of the current one, each at full size even
    // when no cards were played.
    for (auto& cards : out.lastTrick) r.Bytes(cards);
    for (auto& cards : out.currentTrick) r.Bytes(cards);
    r.Bytes(out.declined);
    r.I32s(out.lastResults);
    r.I32s(out.totals);
    out.infoValue = r.I32();
    out.lastPlayType = r.I32();
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgNewTrick& out) {
    if (!Exact<MsgNewTrick>(in)) return false;
    out.leaderSeatNumber = in[0];
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgSmallCards& out) {
    if (!Exact<MsgSmallCards>(in)) return false;
    Reader r(in.data());
    out.seat = r.U8();
    out.count = r.U8();
    r.Bytes(out.cards);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgSeatScores& out) {
    if (!Exact<MsgSeatScores>(in)) return false;
    Reader(in.data()).Bytes(out.scores);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgCardCounts& out) {
    if (!Exact<MsgCardCounts>(in)) return false;
    Reader(in.data()).I32s(out.counts);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgInfoValue& out) {
    if (!Exact<MsgInfoValue>(in)) return false;
    out.value = Reader(in.data()).I32();
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgFinishOrder& out) {
    if (!Exact<MsgFinishOrder>(in)) return false;
    Reader(in.data()).I32s(out.order);
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgEndGame& out) {
    if (!Exact<MsgEndGame>(in)) return false;
    Reader r(in.data());
    out.resultClass = r.U8();
    out.bound = r.U8();
    out.clean = r.U8();
    out.bald = r.U8();
    out.fourJokersSeatNumber = r.U8();
    out.multiple = r.I32();
    // The five single bytes and the multiple take 9 bytes, so the remaining hands start at offset
    // 9, one full-size record after another.
    for (auto& cards : out.remaining) r.Bytes(cards);
    r.Bytes(out.won);
    r.Bytes(out.sevens);
    r.Bytes(out.eights);
    for (auto& result : out.results) {
        result = r.I32();
        // Each result occupies eight bytes, of which only the first four are used; without the
        // skip the second result would be read from the unused half of the first.
        r.Skip(4);
    }
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgPartnerRevealed& out) {
    if (!Exact<MsgPartnerRevealed>(in)) return false;
    out.kind = in[0];
    out.unused = in[1];
    out.partnerSeat = in[2];
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgEventVoice& out) {
    if (!Exact<MsgEventVoice>(in)) return false;
    out.event = in[0];
    out.seat = in[1];
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgVideoUserId& out) {
    if (!Exact<MsgVideoUserId>(in)) return false;
    Reader r(in.data());
    out.type = r.U8();
    // The id lies at offset 1, between two single bytes, so the struct's own memory layout cannot
    // stand in for the wire format.
    out.videoUserId = r.I32();
    out.seat = r.U8();
    return true;
}

bool Decode(std::span<const std::uint8_t> in, MsgVideoUserIds& out) {
    if (!Exact<MsgVideoUserIds>(in)) return false;
    Reader(in.data()).I32s(out.ids);
    return true;
}

Encoded<MsgSeeCards> Encode(const MsgSeeCards& m) {
    Writer<MsgSeeCards> w;
    w.U8(m.type);
    w.U32(m.askerLow);
    w.U32(m.askerHigh);
    w.Bytes(m.nickname);
    return w.Done();
}

Encoded<MsgAutoPlay> Encode(const MsgAutoPlay& m) {
    // The initializer order is the wire order and must match the indices in the Decode of the same
    // message.
    return {m.seat, m.state};
}

Encoded<MsgPlay> Encode(const MsgPlay& m) {
    Writer<MsgPlay> w;
    w.U8(m.seat);
    w.U8(m.count);
    w.U8(m.noVoice);
    w.I32(m.type);
    w.Bytes(m.cards);
    // Unused pairs are written as well, which keeps the payload at its fixed length.
    for (const auto& pair : m.jokers.pairs) {
        w.U8(pair.joker);
        w.U8(pair.point);
    }
    return w.Done();
}

Encoded<MsgShout> Encode(const MsgShout& m) {
    return {m.seat, m.shouts};
}

Encoded<MsgVideoUserId> Encode(const MsgVideoUserId& m) {
    Writer<MsgVideoUserId> w;
    w.U8(m.type);
    w.I32(m.videoUserId);
    w.U8(m.seat);
    return w.Done();
}

Encoded<MsgDealEcho> Encode(const MsgDealEcho& m) {
    Writer<MsgDealEcho> w;
    // Widened to four bytes here, unlike the one-byte seat of the other messages encoded in this
    // file.
    w.I32(m.seat);
    w.U8(m.kind);
    w.U8(m.count);
    w.Bytes(m.cards);
    return w.Done();
}

Encoded<MsgOutOfCards> Encode(const MsgOutOfCards& m) {
    // The leading byte is taken from the struct, not forced to 0 here; the seat comes second.
    return {m.zero, m.seat};
}
