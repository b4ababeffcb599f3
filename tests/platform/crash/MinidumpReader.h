// A minimal minidump reader for the tests, written from the file format alone: header,
// stream directory, bounds-checked little-endian fields and UTF-16 strings.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Loads a whole minidump into memory and indexes its stream directory once, in the constructor;
// later lookups work from that index and the byte buffer, which never change. Callers find a
// stream by type, then read fields at file offsets from its rva. Every read goes through one range
// check that throws, so a damaged dump ends in an exception.
class MinidumpReader {
public:
    struct Stream {
        std::uint32_t size = 0;
        std::uint32_t rva = 0;
    };

    explicit MinidumpReader(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        if (U32(0) != 0x504D444D) throw std::runtime_error("no minidump signature");
        const std::uint32_t count = U32(8);
        const std::uint32_t directory = U32(12);
        // Directory entries are 12 bytes: type, size, rva. Each stream's range is checked here, so
        // a stream returned by Find lies inside the file.
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t at = directory + 12 * i;
            const Stream s{U32(at + 4), U32(at + 8)};
            Check(s.rva, s.size);
            types_.push_back(U32(at));
            streams_.push_back(s);
        }
    }

    std::size_t Size() const { return bytes_.size(); }
    std::uint32_t Version() const { return U32(4); }
    const std::vector<std::uint32_t>& StreamTypes() const { return types_; }

    std::optional<Stream> Find(std::uint32_t type) const {
        // The two vectors are filled in step, so one index serves both. With duplicate types the
        // first entry wins.
        for (std::size_t i = 0; i < types_.size(); ++i)
            if (types_[i] == type) return streams_[i];
        return std::nullopt;
    }

    std::uint16_t U16(std::size_t at) const { return Read<std::uint16_t>(at); }
    std::uint32_t U32(std::size_t at) const { return Read<std::uint32_t>(at); }
    std::uint64_t U64(std::size_t at) const { return Read<std::uint64_t>(at); }

    std::string Bytes(std::size_t at, std::size_t size) const {
        Check(at, size);
        return std::string(bytes_.begin() + at, bytes_.begin() + at + size);
    }

    // A MINIDUMP_STRING as UTF-8 (the tests only need the ASCII range).
    std::string String(std::size_t at) const {
        // The length counts bytes, not characters, and excludes itself: "ab" has length 4, with
        // units at at + 4 and at + 6.
        const std::uint32_t length = U32(at);
        Check(at + 4, length);
        std::string out;
        for (std::uint32_t i = 0; i < length; i += 2) {
            const std::uint16_t unit = U16(at + 4 + i);
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
        return out;
    }

    void Check(std::size_t at, std::size_t size) const {
        // Subtracting instead of adding at + size avoids wraparound; the first test keeps the
        // subtraction from going negative. In a 100-byte file, at 96 with size 8 fails because 8 >
        // 4.
        if (at > bytes_.size() || size > bytes_.size() - at)
            throw std::runtime_error("range outside the file");
    }

private:
    template <class T>
    T Read(std::size_t at) const {
        Check(at, sizeof(T));
        T v;
        // Copying allows offsets that are not aligned for T.
        std::memcpy(&v, bytes_.data() + at, sizeof v);
        return v;
    }

    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> types_;
    std::vector<Stream> streams_;
};
