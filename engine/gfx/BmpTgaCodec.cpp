// Windows BMP (24 and 32 bits) and uncompressed 32-bit TGA: readers and writers.
#include <cstdlib>
#include <cstring>

#include "engine/gfx/DecodedRows.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/LittleEndian.h"

namespace {

bool WriteRows(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        if (std::fwrite(pixels + static_cast<std::ptrdiff_t>(y) * pitch, 1, rowBytes, file) !=
            rowBytes)
            return false;
    }
    return std::fflush(file) == 0;
}

}  // namespace

Texture* DecodeBmp(const void* data, std::size_t size) {
    constexpr std::size_t kHeaders = 14 + 40;
    if (!data || size < kHeaders) return nullptr;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (p[0] != 'B' || p[1] != 'M') return nullptr;
    const std::uint32_t offBits = gfx::Le32(p + 10);
    const auto width = static_cast<std::int32_t>(gfx::Le32(p + 18));
    const auto rawHeight = static_cast<std::int32_t>(gfx::Le32(p + 22));
    const std::uint16_t bits = gfx::Le16(p + 28);
    const std::uint32_t sizeImage = gfx::Le32(p + 34);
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
    if (p[2] != 2 || p[16] != 32) return nullptr;
    const int width = gfx::Le16(p + 12), height = gfx::Le16(p + 14);
    const bool topDown = (p[17] & 0x20) != 0;
    if (width == 0 || height == 0) return nullptr;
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
    gfx::PutLe32(header + 22, static_cast<std::uint32_t>(-height));
    gfx::PutLe16(header + 26, 1);
    gfx::PutLe16(header + 28, 32);
    gfx::PutLe32(header + 38, 3780);
    gfx::PutLe32(header + 42, 3780);
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
    return WriteRows(file, pixels, pitch, width, height);
}

bool WriteTGA(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height) {
    if (!file || !pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    std::uint8_t header[18] = {0, 0, 2};
    gfx::PutLe16(header + 12, width);
    gfx::PutLe16(header + 14, height);
    header[16] = 32;
    header[17] = 0x28;
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
    return WriteRows(file, pixels, pitch, width, height);
}

Texture* DecodeImage(const void* data, std::size_t size) {
    if (!data || size < 2) return nullptr;
    const auto* p = static_cast<const std::uint8_t*>(data);
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 4 && p[0] == 0x89 && p[1] == 'Q' && p[2] == 'X' && p[3] == 'H')
        return DecodeQxh(data, size);
    if (size >= 8 && std::memcmp(p, kPng, 8) == 0) return DecodePng(data, size);
    if (p[0] == 0xFF && p[1] == 0xD8) return DecodeJpeg(data, size);
    if (p[0] == 'B' && p[1] == 'M') return DecodeBmp(data, size);
    if (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 2 && p[3] == 0) return DecodeTga(data, size);
    return nullptr;
}
