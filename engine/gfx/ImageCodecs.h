// Image decoders, the engine's own image format and the writers the screenshot uses.
//
// Each decoder takes a whole file in memory, never writes to it, and returns a new top-down
// 0xAARRGGBB Texture that the caller owns, or null for anything it cannot read (unknown or
// malformed header, unsupported variant, library error, truncated data, no memory). None of
// them logs.
//
// The engine format: a 48-byte little-endian header (0x89 "QXH", version 0x020004B8, 1, 0,
// header size 48, width, height, bytes per row, 4, 32, compression 0 raw / 1 zlib / 2 no
// pixel block, 0, data length, 0, 0) and rows padded to the Texture pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace gfx {

class Texture;

enum ImageFormat : int {
    kImageQxh = 18,
    kImageBmp = 19,
    kImagePng = 20,
    kImageJpg = 21,
    kImageTga = 22,
};

Texture* DecodeQxh(const void* data, std::size_t size);
Texture* DecodePng(const void* data, std::size_t size);
Texture* DecodeJpeg(const void* data, std::size_t size);
// Which bitmap files ReadBmp reads. kEngine: 24 and 32 bits, uncompressed, with an image
// size field that matches the pixel data (what DecodeImage takes). kSystem: what the
// system's bitmap loader reads besides: 1, 4 and 8 bits with a palette, 16 bits, bit-field
// masks, run-length coding (8 and 4 bits), the old 12-byte header and an image size field
// of 0; 32-bit pixels keep their fourth byte as alpha, the others are opaque.
enum class BmpKinds { kEngine, kSystem };
// The bitmap reader; DecodeBmp is its kEngine form.
Texture* ReadBmp(const void* data, std::size_t size, BmpKinds kinds);
Texture* DecodeBmp(const void* data, std::size_t size);
Texture* DecodeTga(const void* data, std::size_t size);

// Picks the decoder by the block's first bytes (engine format, PNG, JPEG, BMP, TGA, in that
// order); null for any other start.
Texture* DecodeImage(const void* data, std::size_t size);

// Largest image the decoders accept, in pixels; larger claims are refused before anything
// is allocated.
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26;

// Writers: width x height pixels, rows `pitch` pixels apart, top row first. True on success;
// on failure whatever was written stays.
bool WriteBMP(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height);
bool WriteTGA(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height);
bool WriteJPEG(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height);
bool WritePNG(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height,
              bool alpha);

}  // namespace gfx
