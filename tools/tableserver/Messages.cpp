/*
 * Turns records into the byte layouts of the table protocol and back. An encoder appends its
 * fields in wire order to a builder, clips texts and card lists to their field widths, and adds
 * zeros where the fields end before the record does. A decoder compares the size first, gives
 * nullopt on a mismatch, and only then reads the fields in the same order. Nothing is kept between
 * calls, so the order of the calls inside a function is the layout itself, and an encoder and its
 * decoder have to change together.
 */
#include "tools/tableserver/Messages.h"

#include <algorithm>

namespace tableserver {

namespace {

// Keeps the bit pattern when a signed field goes out as U32: -1 becomes 0xFFFFFFFF, and the cast
// back to int32_t in a decoder gives -1 again.
std::uint32_t U(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}

// Writes the low 32 bits first, then the high ones: 0x100000002 goes out as 2 and then 1. The
// builder is returned so that calls can be nested or chained.
PayloadBuilder& I64(PayloadBuilder& b, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    return b.U32(static_cast<std::uint32_t>(u)).U32(static_cast<std::uint32_t>(u >> 32));
}

PayloadBuilder& Cards(PayloadBuilder& b, const CardBytes& cards) {
    return b.Raw(cards.data(), cards.size());
}

// The decoders that call this have checked the record length already, so all 27 bytes are there.
// The copy writes as many bytes as Raw returns, and the array has room for 27.
CardBytes ReadCards(PayloadParser& p) {
    const Bytes raw = p.Raw(27);
    CardBytes cards{};
    std::copy(raw.begin(), raw.end(), cards.begin());
    return cards;
}

// A record of `size` bytes: the built fields, zeros after them.
Bytes Padded(PayloadBuilder& b, std::size_t size) {
    // resize cuts as well as pads. A field added to an encoder that ends here must still fit into
    // `size`, or the tail of the record is lost silently.
    Bytes data = b.Take();
    data.resize(size, 0);
    return data;
}

}  // namespace

// The lengths are sums of the fields the encoders write and are repeated as literals in the
// decoders' size checks, so a changed layout needs both places updated. For kPlay: 3 single bytes
// + 4 for the type + 27 cards + 8 substitution bytes = 42.
std::size_t RecordLength(std::uint16_t id) {
    switch (id) {
        case kSystemText:
            return 331;
        case kTableData:
            return 16;
        case kPlayerInfo:
            return 322;
        case kPlayerLeave:
            return 72;
        case kPlayerReady:
            return 12;
        case kGameStart:
        case kGameEnd:
        case kServerVersion:
            return 4;
        case kTableRules:
            return 166;
        case kTableFlags:
            return 16;
        case kChatRelay:
            return 273;
        case kGameRule:
            return 116;
        case kWebUrl:
            return 260;
        case kDeal:
            return 30;
        case kSeeCards:
            return 41;
        case kWatchedHand:
            return 28;
        case kAutoPlay:
        case kStartGame:
        case kShout:
        case kEventVoice:
        case kOutOfCards:
            return 2;
        case kTimerStart:
            return 5;
        case kTurn:
            return 9;
        case kPlay:
            return 42;
        case kShoutEnd:
        case kPartnerRevealed:
            return 3;
        case kReconnect:
            return 296;
        case kNewTrick:
            return 1;
        case kSmallCards:
            return 29;
        case kSeatScores:
        case kInfoValue:
            return 4;
        case kCardCounts:
        case kFinishOrder:
        case kVideoUserIds:
            return 16;
        case kEndGame:
            return 161;
        case kVideoUserId:
            return 6;
        case kDealEcho:
            return 33;
        default:
            return 0;
    }
}

CardBytes ToCardBytes(std::span<const std::uint8_t> cards) {
    CardBytes out{};
    std::copy_n(cards.begin(), std::min<std::size_t>(cards.size(), out.size()), out.begin());
    return out;
}

// A full hand has no zero byte; find then returns the end and the count is 27. A zero between
// cards would hide the cards behind it.
int CountOf(const CardBytes& cards) {
    return static_cast<int>(std::find(cards.begin(), cards.end(), 0) - cards.begin());
}

// The fields end at byte 231 and padding fills the other 91. The nickname is cut to 63 bytes so
// that its 64-byte field keeps at least one byte after the text.
Bytes EncodePlayerInfo(const PlayerRecord& p) {
    PayloadBuilder b;
    b.U32(p.idHigh).U32(p.idLow).Fixed(std::string_view(p.nickname).substr(0, 63), 64);
    b.Fixed("", 64).U8(p.sex).U8(p.member).Fixed("", 27).U32(U(p.statusA)).Fixed("", 14);
    // The inner call runs first, so wealth comes before score on the wire.
    I64(I64(b, p.wealth), p.score);
    b.U32(U(p.statusB)).U32(0).U32(U(p.statusC)).U32(U(p.wins)).U32(U(p.losses)).U32(U(p.draws));
    b.U32(U(p.escapes)).U16(static_cast<std::uint16_t>(p.state));
    b.U16(static_cast<std::uint16_t>(p.seat));
    return Padded(b, 322);
}

// Only the two id words carry data; the other 64 bytes are zeros.
Bytes EncodePlayerLeave(std::uint32_t idHigh, std::uint32_t idLow) {
    PayloadBuilder b;
    b.U32(idHigh).U32(idLow);
    return Padded(b, 72);
}

Bytes EncodePlayerReady(std::uint32_t idHigh, std::uint32_t idLow) {
    return PayloadBuilder().U32(idHigh).U32(idLow).U32(0).Take();
}

Bytes EncodeTableData(std::uint16_t tableNumber) {
    PayloadBuilder b;
    b.U32(0).U32(0).U16(tableNumber);
    return Padded(b, 16);
}

// Takes at most 166 bytes of the body. With the default empty body the record is all zeros.
Bytes EncodeTableRules(std::span<const std::uint8_t> body) {
    PayloadBuilder b;
    b.Raw(body.data(), std::min<std::size_t>(body.size(), 166));
    return Padded(b, 166);
}

Bytes EncodeTableFlags(std::int32_t flagsA, std::int32_t flagsB) {
    return PayloadBuilder().U32(0).U32(0).U32(U(flagsA)).U32(U(flagsB)).Take();
}

// The record has no content of its own: the message id alone says that the game starts.
Bytes EncodeGameStart() {
    return Bytes(4, 0);
}

Bytes EncodeGameEnd() {
    return Bytes(4, 0);
}

Bytes EncodeServerVersion(std::uint32_t version) {
    return PayloadBuilder().U32(version).Take();
}

// 7 zero bytes + 4 for the colour + 64 + 256 = 331, so no padding is needed. Both texts are cut
// one byte short of their fields.
Bytes EncodeSystemText(std::uint32_t argb, std::string_view prefix, std::string_view text) {
    PayloadBuilder b;
    b.Fixed("", 7).U32(argb).Fixed(prefix.substr(0, 63), 64).Fixed(text.substr(0, 255), 256);
    return b.Take();
}

Bytes EncodeWebUrl(std::uint32_t kind, std::string_view address) {
    return PayloadBuilder().U32(kind).Fixed(address.substr(0, 255), 256).Take();
}

// The one record here without a fixed length: each text follows its own length prefix, and the
// flag comes after the last text.
Bytes EncodeChatLine(std::uint8_t kind, std::string_view name, std::string_view secondName,
                     std::string_view text, std::uint8_t flag) {
    // The cuts must come before the sizes are narrowed for the prefixes. An uncut name of 256
    // bytes would get the prefix 0 and still put 256 bytes on the wire, shifting everything behind
    // it.
    name = name.substr(0, 255);
    secondName = secondName.substr(0, 255);
    // 0x7FFF is the largest length that stays positive in a signed 16-bit prefix.
    text = text.substr(0, 0x7FFF);
    PayloadBuilder b;
    b.U8(kind).U8(static_cast<std::uint8_t>(name.size())).Raw(name);
    b.U8(static_cast<std::uint8_t>(secondName.size())).Raw(secondName);
    b.U16(static_cast<std::uint16_t>(text.size())).Raw(text).U8(flag);
    return b.Take();
}

Bytes EncodeChatRelay(const ChatRelay& r) {
    PayloadBuilder b;
    b.U32(r.voiceKind).U32(U(r.code)).U8(r.seat).Fixed("", 8);
    b.Fixed(std::string_view(r.text).substr(0, 254), 256);
    return b.Take();
}

// Reads what EncodeChatRelay writes; the 8 filler bytes between seat and text are read only to
// move past them.
std::optional<ChatRelay> DecodeChatRelay(const Bytes& data) {
    if (data.size() != 273) return std::nullopt;
    PayloadParser p(data);
    ChatRelay r;
    r.voiceKind = p.U32();
    r.code = static_cast<std::int32_t>(p.U32());
    r.seat = p.U8();
    p.Raw(8);
    r.text = p.Fixed(256);
    return r;
}

// The third word of the record is left unread; the two id words are all that the caller gets.
std::optional<ReadyRecord> DecodePlayerReady(const Bytes& data) {
    if (data.size() != 12) return std::nullopt;
    PayloadParser p(data);
    ReadyRecord r;
    r.idHigh = p.U32();
    r.idLow = p.U32();
    return r;
}

// The zero U16 brings the base value to offset 4; after it come three zero words, and the texts
// start at offset 20. 20 + 64 + 32 = 116.
Bytes EncodeGameRule(const GameRule& r) {
    PayloadBuilder b;
    b.U8(r.kind).U8(r.prizeFeature).U16(0).U32(U(r.baseValue)).U32(0).U32(0).U32(0);
    b.Fixed(std::string_view(r.prizeAddress).substr(0, 63), 64);
    b.Fixed(std::string_view(r.phone).substr(0, 31), 32);
    return b.Take();
}

// The count is clipped like the cards, so the two agree: a span of 30 gives the count 27 and its
// first 27 cards. It comes from the span's size, not from CountOf, so zero bytes in the span are
// counted too.
Bytes EncodeDeal(std::uint8_t kind, std::uint8_t seat, std::span<const std::uint8_t> cards) {
    const CardBytes c = ToCardBytes(cards);
    PayloadBuilder b;
    b.U8(kind).U8(seat).U8(static_cast<std::uint8_t>(std::min<std::size_t>(cards.size(), 27)));
    return Cards(b, c).Take();
}

Bytes EncodeWatchedHand(std::span<const std::uint8_t> cards) {
    PayloadBuilder b;
    b.U8(static_cast<std::uint8_t>(std::min<std::size_t>(cards.size(), 27)));
    return Cards(b, ToCardBytes(cards)).Take();
}

Bytes EncodeSmallCards(std::uint8_t seat, std::span<const std::uint8_t> cards) {
    PayloadBuilder b;
    b.U8(seat).U8(static_cast<std::uint8_t>(std::min<std::size_t>(cards.size(), 27)));
    return Cards(b, ToCardBytes(cards)).Take();
}

Bytes EncodeTimerStart(std::uint8_t flag, std::int32_t seconds) {
    return PayloadBuilder().U8(flag).U32(U(seconds)).Take();
}

Bytes EncodeStartGame(std::uint8_t bankerNumber) {
    return PayloadBuilder().U8(0).U8(bankerNumber).Take();
}

Bytes EncodeTurn(std::uint8_t seatNumber, std::int32_t seconds, std::int32_t phase) {
    return PayloadBuilder().U8(seatNumber).U32(U(seconds)).U32(U(phase)).Take();
}

Bytes EncodeShoutEnd(std::uint8_t shouterNumber, std::uint8_t bankerNumber, std::uint8_t card) {
    return PayloadBuilder().U8(shouterNumber).U8(bankerNumber).U8(card).Take();
}

Bytes EncodeNewTrick(std::uint8_t leaderNumber) {
    return PayloadBuilder().U8(leaderNumber).Take();
}

Bytes EncodeSeatScores(const std::array<std::uint8_t, 4>& scores) {
    return PayloadBuilder().Raw(scores.data(), 4).Take();
}

namespace {
// Shared layout of the card counts, the finish order and the video ids: four 32-bit words in seat
// order, 16 bytes.
Bytes FourInts(const std::array<std::int32_t, 4>& v) {
    PayloadBuilder b;
    for (std::int32_t x : v) b.U32(U(x));
    return b.Take();
}
}  // namespace

Bytes EncodeCardCounts(const std::array<std::int32_t, 4>& counts) {
    return FourInts(counts);
}

Bytes EncodeInfoValue(std::int32_t value) {
    return PayloadBuilder().U32(U(value)).Take();
}

Bytes EncodeFinishOrder(const std::array<std::int32_t, 4>& places) {
    return FourInts(places);
}

// The middle byte is fixed at zero; the seat is the third byte, not the second.
Bytes EncodePartnerRevealed(std::uint8_t kind, std::uint8_t partnerSeat) {
    return PayloadBuilder().U8(kind).U8(0).U8(partnerSeat).Take();
}

Bytes EncodeEventVoice(std::uint8_t event, std::uint8_t seat) {
    return PayloadBuilder().U8(event).U8(seat).Take();
}

Bytes EncodeVideoUserIds(const std::array<std::int32_t, 4>& ids) {
    return FourInts(ids);
}

Bytes EncodeAutoPlay(const TwoBytes& m) {
    return PayloadBuilder().U8(m.seat).U8(m.value).Take();
}

Bytes EncodeShout(const TwoBytes& m) {
    return PayloadBuilder().U8(m.seat).U8(m.value).Take();
}

std::optional<TwoBytes> DecodeAutoPlay(const Bytes& data) {
    if (data.size() != 2) return std::nullopt;
    return TwoBytes{data[0], data[1]};
}

// Shout and auto-play have the same two-byte layout, so a change to DecodeAutoPlay changes this
// one as well.
std::optional<TwoBytes> DecodeShout(const Bytes& data) {
    return DecodeAutoPlay(data);
}

// The bytes come in the opposite order to the other two-byte records, hence the swapped indexes:
// {0, 3} gives seat 3 and value 0.
std::optional<TwoBytes> DecodeOutOfCards(const Bytes& data) {
    if (data.size() != 2) return std::nullopt;
    return TwoBytes{data[1], data[0]};
}

// The low id word goes first here, while the player records start with the high one. Swapping them
// would name a different player.
Bytes EncodeSeeCards(const SeeCards& m) {
    PayloadBuilder b;
    b.U8(m.type).U32(m.idLow).U32(m.idHigh).Fixed(std::string_view(m.nickname).substr(0, 31), 32);
    return b.Take();
}

std::optional<SeeCards> DecodeSeeCards(const Bytes& data) {
    if (data.size() != 41) return std::nullopt;
    PayloadParser p(data);
    SeeCards m;
    m.type = p.U8();
    m.idLow = p.U32();
    m.idHigh = p.U32();
    m.nickname = p.Fixed(32);
    return m;
}

Bytes EncodePlay(const PlayRecord& m) {
    PayloadBuilder b;
    b.U8(m.seat).U8(m.count).U8(m.noVoice).U32(U(m.type));
    Cards(b, m.cards).Raw(m.substitution.data(), 8);
    return b.Take();
}

// Only the length is checked here. Seat, count, type and cards are handed on as they came, so
// judging the move is left to the caller.
std::optional<PlayRecord> DecodePlay(const Bytes& data) {
    if (data.size() != 42) return std::nullopt;
    PayloadParser p(data);
    PlayRecord m;
    m.seat = p.U8();
    m.count = p.U8();
    m.noVoice = p.U8();
    m.type = static_cast<std::int32_t>(p.U32());
    m.cards = ReadCards(p);
    const Bytes s = p.Raw(8);
    std::copy(s.begin(), s.end(), m.substitution.begin());
    return m;
}

Bytes EncodeVideoUserId(const VideoUserId& m) {
    return PayloadBuilder().U8(m.type).U32(U(m.id)).U8(m.seat).Take();
}

std::optional<VideoUserId> DecodeVideoUserId(const Bytes& data) {
    if (data.size() != 6) return std::nullopt;
    PayloadParser p(data);
    VideoUserId m;
    m.type = p.U8();
    m.id = static_cast<std::int32_t>(p.U32());
    m.seat = p.U8();
    return m;
}

// The seat is a 32-bit word here, not a byte as in the deal that the server sends: 4 + 1 + 1 + 27
// = 33.
std::optional<DealEcho> DecodeDealEcho(const Bytes& data) {
    if (data.size() != 33) return std::nullopt;
    PayloadParser p(data);
    DealEcho m;
    m.seat = p.U32();
    m.kind = p.U8();
    m.count = p.U8();
    m.cards = ReadCards(p);
    return m;
}

// The single fields and flags take 24 bytes, the eight card lists 216, so `declined` starts at
// offset 240. The previous trick stands before the current one.
Bytes EncodeReconnect(const ReconnectState& m) {
    PayloadBuilder b;
    b.U32(U(m.phase)).U8(m.bankerNumber).U8(m.secondsLeft).U8(m.turnNumber);
    b.U8(m.lastPlayNumber).U8(0).U8(m.calledCard).U8(m.shouterNumber).U8(m.partnerNumber);
    b.U32(0).Raw(m.disconnected.data(), 4).Raw(m.autoPlay.data(), 4);
    for (const CardBytes& c : m.previousTrick) Cards(b, c);
    for (const CardBytes& c : m.currentTrick) Cards(b, c);
    b.Raw(m.declined.data(), 4);
    for (std::int32_t v : m.lastResults) b.U32(U(v));
    for (std::int32_t v : m.totals) b.U32(U(v));
    b.U32(U(m.infoValue)).U32(U(m.lastPlayType));
    // The fields end at byte 284; the last 12 bytes are zeros.
    return Padded(b, 296);
}

// 5 flag bytes + 4 for the multiple + 108 cards + 12 per-seat bytes + 32 for the results = 161.
Bytes EncodeEndGame(const EndGameRecord& m) {
    PayloadBuilder b;
    b.U8(m.resultClass).U8(m.bound).U8(m.clean).U8(m.bald).U8(m.fourJokerNumber);
    b.U32(U(m.multiple));
    for (const CardBytes& c : m.remaining) Cards(b, c);
    b.Raw(m.won.data(), 4).Raw(m.sevens.data(), 4).Raw(m.eights.data(), 4);
    // Each result takes 8 bytes: the value, then a zero word. The second word is zero for a loss
    // too, so -30 goes out as 0xFFFFFFE2 and 0, not as one signed 64-bit number.
    for (std::int32_t v : m.results) b.U32(U(v)).U32(0);
    return b.Take();
}

std::optional<EndGameRecord> DecodeEndGame(const Bytes& data) {
    if (data.size() != 161) return std::nullopt;
    PayloadParser p(data);
    EndGameRecord m;
    m.resultClass = p.U8();
    m.bound = p.U8();
    m.clean = p.U8();
    m.bald = p.U8();
    m.fourJokerNumber = p.U8();
    m.multiple = static_cast<std::int32_t>(p.U32());
    for (CardBytes& c : m.remaining) c = ReadCards(p);
    // Reads one byte per seat. The three calls below must keep the encoder's order: won, sevens,
    // eights.
    auto four = [&p](std::array<std::uint8_t, 4>& a) {
        const Bytes raw = p.Raw(4);
        std::copy(raw.begin(), raw.end(), a.begin());
    };
    four(m.won);
    four(m.sevens);
    four(m.eights);
    for (std::int32_t& v : m.results) {
        v = static_cast<std::int32_t>(p.U32());
        // Steps over the zero word behind each value; without this the next seat would read it as
        // its result.
        p.U32();
    }
    return m;
}

}  // namespace tableserver
