/*
 * Parses server payloads field by field into plain records. Each reader takes its fields from the
 * stream's current position, so the order of the statements is the wire format and must not be
 * rearranged. All readers but the relay one clear their record first, so fields the payload does
 * not carry stay zero. A reader that throws leaves its record partly filled.
 */
#include "frame/net/PlatformProtocol.h"

#include <cstring>
#include <iterator>

void ReadNoticeRecord(ByteStream& in, NoticeRecord& out) {
    std::memset(&out, 0, sizeof out);
    out.kind = in.ReadU8();
    in.ReadBoundedString(out.title, kNoticeTitleLimit);
    in.ReadBoundedString(out.text, kNoticeTextLimit);
    out.valueA = in.ReadU32();
    out.valueB = in.ReadU8();
    out.valueC = in.ReadU32();
    in.ReadBoundedString(out.extra, kNoticeExtraLimit);
    out.flag = in.ReadU8();
}

void ReadLoginResult(ByteStream& in, LoginResult& out) {
    std::memset(&out, 0, sizeof out);
    out.result = in.ReadU8();
    out.serverVersion = in.ReadU32();
    // For any other result the notice stays zeroed, so its strings are empty.
    if (out.result >= 1 && out.result <= 3) ReadNoticeRecord(in, out.notice);
}

void ReadServerTextRecord(ByteStream& in, ServerTextRecord& out) {
    std::memset(&out, 0, sizeof out);
    out.kind = in.ReadU8();
    out.valueA = in.ReadU32();
    out.valueB = in.ReadU32();
    out.valueC = in.ReadU32();
    in.ReadBoundedString(out.text, kServerTextShortLimit, kServerTextEscapedLimit);
}

namespace {

// A list's count byte; a count beyond the list's room exceeds the field's limit.
std::uint8_t ReadCount(ByteStream& in, std::size_t room) {
    const std::uint8_t count = in.ReadU8();
    // A count equal to the room passes: 10 fills list1, 11 throws. The loops index the arrays by
    // this count alone, so the check has to come before them.
    if (count > room) throw agproexception{2};
    return count;
}

}  // namespace

void ReadServerListsRecord(ByteStream& in, ServerListsRecord& out) {
    std::memset(&out, 0, sizeof out);
    out.kind = in.ReadU8();
    for (auto& v : out.values) v = in.ReadU32();
    out.count1 = ReadCount(in, std::size(out.list1));
    for (int i = 0; i < out.count1; ++i) out.list1[i] = in.ReadU32();
    out.count2 = ReadCount(in, std::size(out.list2));
    for (int i = 0; i < out.count2; ++i) {
        out.list2[i][0] = in.ReadU32();
        out.list2[i][1] = in.ReadU32();
    }
    out.count3 = ReadCount(in, std::size(out.list3));
    for (int i = 0; i < out.count3; ++i) {
        out.list3[i][0] = in.ReadU32();
        out.list3[i][1] = in.ReadU32();
    }
}

// The record is not cleared here: bytes of data beyond length are indeterminate and must not be
// used.
void ReadRelayRecord(ByteStream& in, RelayRecord& out) {
    out.id = in.ReadU16();
    const auto length = static_cast<std::int16_t>(in.ReadU16());
    // As signed 16 bits 0xFFFF is -1 and is refused; 3072 just fits. ReadBytes below relies on
    // this check to stay inside data.
    if (length < 0 || length > RelayRecord::kMaxData) throw agproexception{2};
    out.length = static_cast<std::uint16_t>(length);
    in.ReadBytes(out.data, static_cast<std::size_t>(length));
}
