// Small image files made by the tests themselves: hand-built BMP and TGA bytes, and PNG and
// JPEG streams written with the libraries into memory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace testimg {

using Bytes = std::vector<std::uint8_t>;

// BMP with the given row bytes (already padded) and header fields.
Bytes Bmp(int width, int height, int bits, const Bytes& rows, std::uint32_t sizeImage);
// The standard size field: the pixel bytes.
Bytes Bmp(int width, int height, int bits, const Bytes& rows);

// TGA type 2 with the given depth and descriptor and raw pixel bytes.
Bytes Tga(int width, int height, int depth, std::uint8_t descriptor, const Bytes& pixels);

struct PngShape {
    PngShape(int w, int h, int type, int bits, bool interlace = false, Bytes rgbPalette = {},
             Bytes paletteAlphas = {})
        : width(w),
          height(h),
          colourType(type),
          depth(bits),
          interlaced(interlace),
          palette(std::move(rgbPalette)),
          trns(std::move(paletteAlphas)) {}
    int width, height;
    int colourType;  // PNG_COLOR_TYPE_*
    int depth;
    bool interlaced;
    Bytes palette;  // RGB triples for colour type 3
    Bytes trns;     // palette alphas
};
// Rows are given packed as the format stores them.
Bytes Png(const PngShape& shape, const std::vector<Bytes>& rows);

// Grey (1 component) or RGB (3 components) JPEG at quality 95.
Bytes Jpeg(int width, int height, int components, const Bytes& samples);

}  // namespace testimg
