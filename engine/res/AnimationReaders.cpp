// The two animation formats: XML scripts and the engine's packed format.
//
// Script:
//   <animation size="w,h" clip="0|1">
//     <aniframe keyword="k" texture|texresname="ns.tex" bounds|texrange="x,y,w,h" alpha="255"
//               offset="x,y" method="0" sleep|waittime="0" effect="ns.snd"/>
//   </animation>
// Packed (little-endian): a 32-byte header {0x89 "ANI", version, 32-bit field, size field,
// width, height, clip, frame count}, then per frame {record length, keyword length and bytes,
// texture name length and bytes, reserved, x, y, width, height, alpha (1 byte), offsetX,
// offsetY, method, wait, effect name length and bytes}.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/TextNumbers.h"
#include "engine/core/XmlReader.h"
#include "engine/res/ResourceManager.h"
#include "engine/res/ResourceTexts.h"

using namespace core;

namespace res {

using namespace res_texts;

namespace {

// A decimal integer as atol reads it, from at most 31 characters of the field.
std::int32_t ToInt(std::string_view field) {
    char buf[32];
    const size_t n = std::min(field.size(), sizeof buf - 1);
    std::memcpy(buf, field.data(), n);
    buf[n] = 0;
    return ParseInt32(buf);
}

// A comma-separated list of numbers; white space after a comma is skipped, missing fields
// are 0.
void ReadList(std::string_view text, std::int32_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            const size_t comma = text.find(',');
            if (comma == std::string_view::npos) {
                std::fill(out + i, out + count, 0);
                return;
            }
            text.remove_prefix(comma + 1);
            while (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                     text.front() == '\r' || text.front() == '\n'))
                text.remove_prefix(1);
        }
        out[i] = ToInt(text.substr(0, text.find(',')));
    }
}

// Copies a name into a frame field; false when it does not fit.
bool CopyName(char (&field)[kFrameNameSize], std::string_view name) {
    if (name.size() >= kFrameNameSize) return false;
    std::memcpy(field, name.data(), name.size());
    field[name.size()] = 0;
    return true;
}

// Reads little-endian fields from a block, remembering when it ran past the end.
class Reader {
public:
    Reader(const unsigned char* data, size_t size) : p_(data), left_(size) {}
    bool Ok() const { return ok_; }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        if (Take(4))
            for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at_[i]) << (8 * i);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint8_t U8() { return Take(1) ? at_[0] : 0; }
    std::string_view Bytes(std::uint32_t n) {
        if (!Take(n)) return {};
        return {reinterpret_cast<const char*>(at_), n};
    }

private:
    bool Take(size_t n) {
        if (!ok_ || n > left_) {
            ok_ = false;
            return false;
        }
        at_ = p_;
        p_ += n;
        left_ -= n;
        return true;
    }
    const unsigned char* p_;
    const unsigned char* at_ = nullptr;
    size_t left_;
    bool ok_ = true;
};

}  // namespace

AnimationData* ResourceManager::ParseAnimationScript(const char* name, const void* dataOrPath,
                                                     DWORD length) {
    if (!name) name = "";
    if (!reader_) {
        LogPrintf(0, kTextNoReader, name);
        return nullptr;
    }
    if (!dataOrPath) {
        LogPrintf(0, kTextScriptMissing, name);
        return nullptr;
    }
    XmlReader& xml = *reader_;
    XmlHandle root = nullptr;
    if (length > 0) {
        if (length > INT_MAX || !(root = xml.LoadMemory(static_cast<const char*>(dataOrPath),
                                                        static_cast<int>(length), 0))) {
            LogPrintf(0, kTextParseMemory, name);
            return nullptr;
        }
    } else if (!(root = xml.LoadFile(static_cast<const char*>(dataOrPath), 0))) {
        LogPrintf(0, kTextParseScript, name, static_cast<const char*>(dataOrPath));
        return nullptr;
    }
    if (!EqualsNoCaseAscii(xml.GetName(root, ""), "animation")) {
        LogPrintf(0, kTextNoAnimation, name);
        return nullptr;
    }
    std::int32_t size[2];
    ReadList(xml.GetAttributeNoCase(root, "size", ""), size, 2);
    const std::int32_t clip = ToInt(xml.GetAttributeNoCase(root, "clip", "")) != 0 ? 1 : 0;
    XmlHandle frame = xml.FirstChildNoCase(root, "aniframe");
    if (!frame) {
        LogPrintf(0, kTextNoFrames, name, size[0], size[1]);
        return nullptr;
    }
    std::unique_ptr<AnimationData> data(new (std::nothrow) AnimationData(size[0], size[1], clip));
    if (!data) {
        LogPrintf(0, kTextNoData, name);
        return nullptr;
    }
    auto attr = [&](const char* key) -> std::string_view {
        const char* v = xml.GetAttributeNoCase(frame, key, "");
        return v ? v : "";
    };
    for (int index = 0; frame; frame = xml.NextSiblingNoCase(frame, "aniframe"), ++index) {
        AnimationFrameRecord r;
        const std::string_view keyword = attr("keyword");
        if (IsValidResourceName(keyword)) CopyName(r.keyword, keyword);  // too long: none
        std::string_view texture = attr("texture");
        if (texture.empty()) texture = attr("texresname");
        if (texture.empty()) {
            LogPrintf(0, kTextFrameTexture, name, index);
            return nullptr;
        }
        std::string_view bounds = attr("bounds");
        if (bounds.empty()) bounds = attr("texrange");
        std::int32_t rect[4];
        ReadList(bounds, rect, 4);
        r.x = rect[0], r.y = rect[1], r.width = rect[2], r.height = rect[3];
        r.alpha = static_cast<std::uint8_t>(ToInt(attr("alpha")) & 0xFF);
        std::int32_t offset[2];
        ReadList(attr("offset"), offset, 2);
        r.offsetX = offset[0], r.offsetY = offset[1];
        r.method = ToInt(attr("method"));
        const char* sleep = xml.GetAttributeNoCase(frame, "sleep", nullptr);
        r.wait = ToInt(sleep ? std::string_view(sleep) : attr("waittime"));
        const std::string_view effect = attr("effect");
        if (!CopyName(r.texture, QualifyResourceName(texture)) ||
            (!effect.empty() && !CopyName(r.effect, QualifyResourceName(effect)))) {
            LogPrintf(0, kTextNoAnimation, name);
            return nullptr;
        }
        data->AddFrame(r);
        data->SetFrameCount(static_cast<std::uint32_t>(data->Frames().size()));
    }
    return data.release();
}

AnimationData* ResourceManager::ParseAnimationBinary(const char* name, const void* data,
                                                     DWORD length) {
    if (!name) name = "";
    if (!data || length == 0) {
        LogPrintf(0, kTextBadData, name);
        return nullptr;
    }
    Reader in(static_cast<const unsigned char*>(data), length);
    if (in.U32() != 0x494E4189u) return nullptr;
    in.U32();  // version
    in.U32();
    in.U32();  // size field
    const std::int32_t width = in.I32();
    const std::int32_t height = in.I32();
    const std::int32_t clip = in.I32();
    const std::uint32_t count = in.U32();
    if (!in.Ok()) {
        LogPrintf(0, kTextBadData, name);
        return nullptr;
    }
    std::unique_ptr<AnimationData> result(new (std::nothrow) AnimationData(width, height, clip));
    if (!result) {
        LogPrintf(0, kTextNoData, name);
        return nullptr;
    }
    if (count == 0) {
        LogPrintf(0, kTextNoFrames, name, width, height);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        AnimationFrameRecord r;
        in.U32();  // record length
        const std::string_view keyword = in.Bytes(in.U32());
        const std::string_view texture = in.Bytes(in.U32());
        r.reserved = in.I32();
        r.x = in.I32(), r.y = in.I32(), r.width = in.I32(), r.height = in.I32();
        r.alpha = in.U8();
        r.offsetX = in.I32(), r.offsetY = in.I32(), r.method = in.I32(), r.wait = in.I32();
        const std::string_view effect = in.Bytes(in.U32());
        // A frame that runs past the data or names that the record cannot hold spoil it all.
        if (!in.Ok() || !CopyName(r.keyword, keyword) ||
            !CopyName(r.texture, QualifyResourceName(texture)) ||
            (!effect.empty() && !CopyName(r.effect, QualifyResourceName(effect)))) {
            LogPrintf(0, kTextBadData, name);
            return nullptr;
        }
        result->AddFrame(r);
    }
    result->SetFrameCount(count);
    return result.release();
}

}  // namespace res
