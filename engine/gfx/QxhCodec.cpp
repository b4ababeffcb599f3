// The engine's own image format: reader and writer.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/HostFile.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/LittleEndian.h"
#include "engine/gfx/Texture.h"

namespace gfx {

namespace {

// Both directions share one layout: 48 header bytes with little-endian numbers, then one pixel
// block. DecodeQxh reads width, height and row bytes at offsets 20, 24 and 28, the compression
// byte at 34 and the block's length at 36; SaveQxh must keep writing them there.
constexpr std::size_t kHeaderSize = 48;
constexpr std::uint8_t kMagic[4] = {0x89, 'Q', 'X', 'H'};
constexpr std::uint32_t kVersion = 0x020004B8;

}  // namespace

// Returns a new texture that the caller owns, or null for input that fails a check or does not
// decompress.
Texture* DecodeQxh(const void* data, std::size_t size) {
    if (!data || size <= kHeaderSize) return nullptr;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (std::memcmp(p, kMagic, 4) != 0 || gfx::Le32(p + 4) != kVersion || gfx::Le32(p + 8) != 1 ||
        gfx::Le32(p + 16) != kHeaderSize)
        return nullptr;
    const std::uint32_t width = gfx::Le32(p + 20), height = gfx::Le32(p + 24);
    const std::uint32_t bytesPerRow = gfx::Le32(p + 28);
    const std::uint8_t compression = p[34];
    const std::uint32_t dataLength = gfx::Le32(p + 36);
    // The subtraction cannot wrap, because a size of 48 or less was turned away above.
    if (width == 0 || height == 0 || bytesPerRow < width || dataLength > size - kHeaderSize)
        return nullptr;
    // The product is taken in 64 bits: 65536 x 65536 would be 0 in 32 bits and pass.
    if (static_cast<std::uint64_t>(width) * height > kMaxImagePixels) return nullptr;

    std::unique_ptr<Texture> texture;
    // The constructor throws an int, so only a catch-all covers it. The zero fill is what remains
    // wherever the block is shorter than the surface.
    try {
        texture = std::make_unique<Texture>(static_cast<int>(width), static_cast<int>(height), 0);
    } catch (...) {
        return nullptr;
    }
    // The room counts whole rows with their spare pixels, as SaveQxh stores them: a width of 5 has
    // a pitch of 12, so 48 bytes a row.
    const std::size_t room = static_cast<std::size_t>(texture->GetPitch()) * 4 * height;
    auto* pixels = reinterpret_cast<Bytef*>(texture->GetPixels());
    if (compression == 1) {
        // `out` goes in as the capacity; zlib reports an error when the data would not fit, and
        // the unique_ptr then frees the texture.
        uLongf out = room;
        if (uncompress(pixels, &out, p + kHeaderSize, dataLength) != Z_OK) return nullptr;
    } else if (compression != 2) {
        std::memcpy(pixels, p + kHeaderSize, std::min<std::size_t>(dataLength, room));
    }
    return texture.release();
}

bool Texture::SaveQxh(std::FILE* file, bool compress) const {
    if (!file) return false;
    const std::size_t size = static_cast<std::size_t>(bytesPerRow_) * height_;
    const auto* raw = reinterpret_cast<const Bytef*>(pixels_);
    std::vector<Bytef> packed;
    const Bytef* block = raw;
    uLongf stored = size;
    if (compress) {
        try {
            packed.resize(compressBound(size));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // `stored` enters as the buffer's capacity and leaves as the packed length, which goes
        // into the header. The :: is needed because the parameter hides zlib's function.
        stored = packed.size();
        if (::compress(packed.data(), &stored, raw, size) != Z_OK) return false;
        block = packed.data();
    }
    std::uint8_t header[kHeaderSize] = {};
    std::memcpy(header, kMagic, 4);
    gfx::PutLe32(header + 4, kVersion);
    gfx::PutLe32(header + 8, 1);
    gfx::PutLe32(header + 16, kHeaderSize);
    gfx::PutLe32(header + 20, width_);
    gfx::PutLe32(header + 24, height_);
    gfx::PutLe32(header + 28, bytesPerRow_);
    header[32] = 4;
    header[33] = 32;
    header[34] = compress ? 1 : 0;
    gfx::PutLe32(header + 36, static_cast<std::uint32_t>(stored));
    if (std::fwrite(header, 1, kHeaderSize, file) != kHeaderSize || std::fflush(file) != 0)
        return false;
    if (std::fwrite(block, 1, stored, file) != stored) return false;
    return std::fflush(file) == 0;
}

bool Texture::SaveQxh(const char* fileName, bool compress) const {
    if (!fileName) return false;
    std::FILE* file = core::OpenHostStream(fileName, "wb");
    if (!file) return false;
    const bool ok = SaveQxh(file, compress);
    // fclose stands first so that the file is closed even after a failed save; an error while
    // closing also makes the result false.
    return std::fclose(file) == 0 && ok;
}

}  // namespace gfx
