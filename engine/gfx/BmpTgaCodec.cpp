// Windows BMP (24 and 32 bits; every kind the system reads on request) and uncompressed
// 32-bit TGA: readers and writers.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gfx/DecodedRows.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/LittleEndian.h"

namespace gfx {

namespace {

// Pitch counts pixels, not bytes, and rows go out top row first with no padding: a row of
// four-byte pixels is already a multiple of four bytes. The pixels are written as they lie in
// memory, so on a little-endian machine 0xAARRGGBB leaves as B, G, R, A, the order both writers'
// headers promise.
bool WriteRows(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        if (std::fwrite(pixels + static_cast<std::ptrdiff_t>(y) * pitch, 1, rowBytes, file) !=
            rowBytes)
            return false;
    }
    // Flushing here brings a failed write of buffered data into the result. The file stays open
    // and belongs to the caller.
    return std::fflush(file) == 0;
}

// One colour channel of a bit-field mask: where it sits and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        // An empty mask keeps max at 0. Going on would shift by 32, which is undefined, and Of()
        // tests the mask first so that it never divides by that zero.
        if (!m) return;
        shift = std::countr_zero(m);
        // The mask moved down to bit 0 is also the channel's largest value: 0x03E0 has five
        // trailing zeros, so shift = 5 and max = 31.
        max = m >> shift;
    }
    // The channel's value scaled to 0..255; `none` when the mask is empty.
    std::uint32_t Of(std::uint32_t pixel, std::uint32_t none) const {
        if (!mask) return none;
        // In 64 bits: a mask wider than 24 bits would overflow the product.
        const std::uint64_t value = (pixel & mask) >> shift;
        // Adding half of max rounds to nearest. With max = 31, a value of 16 gives (4080 + 15) /
        // 31 = 132, and 31 gives exactly 255.
        return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
    }
};

// Run-length coded 8- or 4-bit indices (one per pixel, bottom row first) into `indices`;
// false when the codes run past the data before the end-of-picture mark.
bool ReadRle(const std::uint8_t* p, std::size_t size, bool four, int width, int height,
             std::vector<std::uint8_t>& indices) {
    std::size_t at = 0;
    int x = 0, y = 0;
    // Indices outside the picture are dropped, but x still advances. A run never wraps into the
    // next row; only the end-of-line and move codes change y.
    auto put = [&](std::uint8_t v) {
        if (x < width && y < height) indices[static_cast<std::size_t>(y) * width + x] = v;
        ++x;
    };
    while (at + 2 <= size) {
        const std::uint8_t count = p[at], value = p[at + 1];
        at += 2;
        if (count) {  // a run of one index (two alternating ones for 4 bits)
            // In 4-bit mode the high half of the byte comes first: count 3 with value 0x12 puts 1,
            // 2, 1.
            for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return true;
        } else if (value == 2) {  // move right and up
            if (at + 2 > size) return false;
            // Skipped pixels keep the index the caller filled in beforehand, which is 0.
            x += p[at];
            y += p[at + 1];
            at += 2;
        } else {  // `value` indices as they stand, padded to a whole word
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > size) return false;
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? p[at + i / 2] & 0x0F : p[at + i / 2] >> 4) : p[at + i]);
            // Five 4-bit indices take 3 bytes, and the position moves on by 4.
            at += (bytes + 1) & ~std::size_t{1};
        }
        // Leaving the last row also finishes the picture, so data that closes it with an end of
        // line but lacks the end-of-picture mark is accepted.
        if (y >= height) return true;
    }
    return false;
}

// Every kind the system's bitmap loader reads (see BmpKinds::kSystem).
Texture* DecodeSystemBmp(const std::uint8_t* p, std::size_t size) {
    // 26 bytes are the 14-byte file header and the shortest picture header, enough for the fields
    // of the 12-byte kind read below.
    if (size < 14 + 12 || p[0] != 'B' || p[1] != 'M') return nullptr;
    const std::uint32_t offBits = gfx::Le32(p + 10);
    const std::uint32_t headerSize = gfx::Le32(p + 14);
    const bool core = headerSize == 12;
    // A longer header must lie wholly inside the data, which covers the fixed reads up to offset
    // 54. The sum is made in 64 bits so that a huge headerSize cannot wrap past the test.
    if (!core && (headerSize < 40 || 14 + std::uint64_t{headerSize} > size)) return nullptr;
    const std::int64_t width =
        core ? gfx::Le16(p + 18) : static_cast<std::int32_t>(gfx::Le32(p + 18));
    const std::int64_t rawHeight =
        core ? gfx::Le16(p + 20) : static_cast<std::int32_t>(gfx::Le32(p + 22));
    const int bits = core ? gfx::Le16(p + 24) : gfx::Le16(p + 28);
    const std::uint32_t compression = core ? 0 : gfx::Le32(p + 30);
    // Held in 64 bits, even the most negative 32-bit height can be negated.
    const std::int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (width <= 0 || height == 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels)
        return nullptr;
    const bool rle = compression == 1 || compression == 2;
    // Each compression is tied to its depths: 1 to 8 bits, 2 to 4 bits, 3 (bit fields) to 16 or
    // 32. Run-length pictures must be stored bottom row first.
    if ((compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
        (compression == 3 && bits != 16 && bits != 32) || compression > 3 || (rle && rawHeight < 0))
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;

    // Masks: after a 40-byte header, inside a longer one; 5-5-5 for plain 16 bits.
    std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
    std::size_t tableAt = 14 + headerSize;
    if (compression == 3) {
        // Headers of 52 bytes or more hold the masks at offset 54; after shorter ones they follow
        // the header.
        const std::size_t at = headerSize >= 52 ? 14 + 40 : tableAt;
        if (at + 12 > size) return nullptr;
        for (int i = 0; i < 3; ++i) masks[i] = gfx::Le32(p + at + 4 * i);
        if (headerSize >= 56) masks[3] = gfx::Le32(p + 14 + 52);
        if (headerSize == 40) tableAt += 12;
    }
    const bool bitFields = bits == 16 || compression == 3;

    // Palette: entries of 3 bytes after the old header, else 4; as many as the header says.
    // An index past the entries the file holds is opaque black, like every other such pixel.
    std::uint32_t palette[256];
    std::fill_n(palette, 256, 0xFF000000u);
    if (bits <= 8) {
        const std::size_t entrySize = core ? 3 : 4;
        const std::uint32_t used = core ? 0 : gfx::Le32(p + 46);
        // A count of zero or one too large for the depth means the full table, so the loop stays
        // within the 256 entries: at 4 bits, 0 or 200 gives 16.
        const std::size_t count = used && used < (1u << bits) ? used : std::size_t{1} << bits;
        // Reading stops at the first entry that would cross into the pixel data or past the end of
        // the file; the rest keep the opaque black filled in above.
        for (std::size_t i = 0; i < count && tableAt + (i + 1) * entrySize <= offBits &&
                                tableAt + (i + 1) * entrySize <= size;
             ++i) {
            const std::uint8_t* e = p + tableAt + i * entrySize;
            palette[i] = 0xFF000000u | std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0];
        }
    }
    // Checked before size - offBits is formed below, since that unsigned difference would
    // otherwise wrap.
    if (offBits >= size) return nullptr;

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Held by the unique_ptr so that the failure returns below free it; release() hands it to the
    // caller on success.
    std::unique_ptr<Texture> texture;
    try {
        texture = std::make_unique<Texture>(w, h, 0);
    } catch (...) {
        return nullptr;
    }
    const bool bottomUp = rawHeight > 0;
    auto outRow = [&](int fileRow) { return texture->Row(bottomUp ? h - 1 - fileRow : fileRow); };

    if (rle) {
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * h, 0);
        if (!ReadRle(p + offBits, size - offBits, compression == 2, w, h, indices)) return nullptr;
        for (int y = 0; y < h; ++y) {
            std::uint32_t* out = outRow(y);
            for (int x = 0; x < w; ++x)
                out[x] = palette[indices[static_cast<std::size_t>(y) * w + x]];
        }
        return texture.release();
    }

    // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes, and (120 + 31) / 32 * 4
    // gives 16.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(bits) * width + 31) / 32) * 4;
    // All rows must be present, while bytes after the last one are ignored.
    if (stride * height > size - offBits) return nullptr;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = p + offBits + stride * y;
        std::uint32_t* out = outRow(y);
        for (int x = 0; x < w; ++x) {
            if (bits <= 8) {
                const int bit = x * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 0 shifts by 7.
                const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                out[x] = palette[index];
            } else if (bitFields) {
                const std::uint32_t v =
                    bits == 16 ? gfx::Le16(row + 2 * x) : gfx::Le32(row + 4 * x);
                // Without an alpha mask the pixel becomes opaque, while a missing colour mask
                // gives 0.
                out[x] = alpha.Of(v, 255) << 24 | red.Of(v, 0) << 16 | green.Of(v, 0) << 8 |
                         blue.Of(v, 0);
            } else if (bits == 24) {
                const std::uint8_t* px = row + 3 * x;
                out[x] =
                    0xFF000000u | std::uint32_t{px[2]} << 16 | std::uint32_t{px[1]} << 8 | px[0];
            } else {
                // Plain 32-bit pixels keep their fourth byte as alpha, even when it is 0.
                out[x] = gfx::Le32(row + 4 * x);
            }
        }
    }
    return texture.release();
}

}  // namespace

Texture* DecodeBmp(const void* data, std::size_t size) {
    return ReadBmp(data, size, BmpKinds::kEngine);
}

Texture* ReadBmp(const void* data, std::size_t size, BmpKinds kinds) {
    // The system kinds have a decoder of their own, which does its own size checks; the stricter
    // engine rules follow below.
    if (kinds == BmpKinds::kSystem)
        return data ? DecodeSystemBmp(static_cast<const std::uint8_t*>(data), size) : nullptr;
    constexpr std::size_t kHeaders = 14 + 40;
    if (!data || size < kHeaders) return nullptr;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (p[0] != 'B' || p[1] != 'M') return nullptr;
    const std::uint32_t offBits = gfx::Le32(p + 10);
    const auto width = static_cast<std::int32_t>(gfx::Le32(p + 18));
    const auto rawHeight = static_cast<std::int32_t>(gfx::Le32(p + 22));
    const std::uint16_t bits = gfx::Le16(p + 28);
    const std::uint32_t sizeImage = gfx::Le32(p + 34);
    // The engine kind wants the header's image size to match the bytes after offBits exactly, so
    // trailing data is refused here, unlike in DecodeSystemBmp.
    if (offBits > size || size - offBits != sizeImage) return nullptr;
    if ((bits != 24 && bits != 32) || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return nullptr;
    const std::int64_t height = std::abs(static_cast<std::int64_t>(rawHeight));
    if (static_cast<std::uint64_t>(width) * height > kMaxImagePixels) return nullptr;
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(bits) * width + 31) / 32) * 4;
    if (rowBytes * height > size - offBits) return nullptr;
    return gfx::TextureFromRows(p + offBits, static_cast<int>(rowBytes), width,
                                static_cast<int>(height), bits, rawHeight > 0);
}

Texture* DecodeTga(const void* data, std::size_t size) {
    constexpr std::size_t kHeader = 18;
    if (!data || size < kHeader) return nullptr;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Only type 2, uncompressed true colour, at 32 bits per pixel passes.
    if (p[2] != 2 || p[16] != 32) return nullptr;
    const int width = gfx::Le16(p + 12), height = gfx::Le16(p + 14);
    const bool topDown = (p[17] & 0x20) != 0;
    if (width == 0 || height == 0) return nullptr;
    // The largest 16-bit sizes give about 17 billion bytes, hence 64 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * 4;
    if (bytes > size - kHeader) return nullptr;
    return gfx::TextureFromRows(p + kHeader, width * 4, width, height, 32, !topDown);
}

bool WriteBMP(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height) {
    if (!file || !pixels || width <= 0 || height <= 0) return false;
    std::uint8_t header[54] = {'B', 'M'};
    gfx::PutLe32(header + 2, static_cast<std::uint32_t>(width) * height * 4 + 54);
    gfx::PutLe32(header + 10, 54);
    gfx::PutLe32(header + 14, 40);
    gfx::PutLe32(header + 18, width);
    // A negative height marks the top row as first, matching the order of WriteRows: 10 is stored
    // as 0xFFFFFFF6 and reads back as -10.
    gfx::PutLe32(header + 22, static_cast<std::uint32_t>(-height));
    gfx::PutLe16(header + 26, 1);
    gfx::PutLe16(header + 28, 32);
    gfx::PutLe32(header + 38, 3780);
    gfx::PutLe32(header + 42, 3780);
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
    return WriteRows(file, pixels, pitch, width, height);
}

bool WriteTGA(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height) {
    // The header has 16 bits for each side, so larger pictures are refused rather than cut.
    if (!file || !pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    std::uint8_t header[18] = {0, 0, 2};
    gfx::PutLe16(header + 12, width);
    gfx::PutLe16(header + 14, height);
    header[16] = 32;
    // 0x20 is the top-row-first bit that DecodeTga tests; the 8 states eight alpha bits.
    header[17] = 0x28;
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
    return WriteRows(file, pixels, pitch, width, height);
}

Texture* DecodeImage(const void* data, std::size_t size) {
    // Two bytes suffice for the JPEG and BMP tests; longer signatures check the size themselves.
    if (!data || size < 2) return nullptr;
    const auto* p = static_cast<const std::uint8_t*>(data);
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 4 && p[0] == 0x89 && p[1] == 'Q' && p[2] == 'X' && p[3] == 'H')
        return DecodeQxh(data, size);
    if (size >= 8 && std::memcmp(p, kPng, 8) == 0) return DecodePng(data, size);
    if (p[0] == 0xFF && p[1] == 0xD8) return DecodeJpeg(data, size);
    // This takes the engine rules, so palette and run-length bitmaps yield null here; ReadBmp with
    // kSystem reads them.
    if (p[0] == 'B' && p[1] == 'M') return DecodeBmp(data, size);
    // TGA has no signature, so its usual first header bytes stand in for one, tested after the
    // formats that do. WriteTGA's header begins with these same four bytes.
    if (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 2 && p[3] == 0) return DecodeTga(data, size);
    return nullptr;
}

}  // namespace gfx
