/*
 * Builds complete image files in memory, as input for decoder tests. BMP and TGA start from a
 * zeroed header in which only the needed fields are patched, low byte first, and the pixel bytes
 * are appended unchanged. PNG and JPEG are encoded by libpng and libjpeg, whose output is
 * collected in memory and returned as a byte vector. Sizes are not checked against the pixel data,
 * so callers must pass matching rows.
 */
#include "ImageFiles.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace testimg {
namespace {

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A negative value arrives in two's complement, so a BMP height of -2 is stored as FE FF FF FF.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passing null instead would make libpng use its default flush, which treats the io pointer as a
// FILE.
void NoFlush(png_structp) {}

}  // namespace

Bytes Bmp(int width, int height, int bits, const Bytes& rows, std::uint32_t sizeImage) {
    // 14 bytes of file header and 40 of info header. Fields not set below stay 0, among them the
    // compression, which means uncompressed.
    Bytes b(54);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(54 + rows.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(bits));
    // Stored as given, so it may disagree with the row bytes, unlike the file size at offset 2.
    Put32(b, 34, sizeImage);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

Bytes Bmp(int width, int height, int bits, const Bytes& rows) {
    return Bmp(width, height, bits, rows, static_cast<std::uint32_t>(rows.size()));
}

Bytes Tga(int width, int height, int depth, std::uint8_t descriptor, const Bytes& pixels) {
    // The zeros mean no id field and no colour map, so the pixels begin right at byte 18.
    Bytes b(18);
    b[2] = 2;
    Put16(b, 12, static_cast<std::uint32_t>(width));
    Put16(b, 14, static_cast<std::uint32_t>(height));
    b[16] = static_cast<std::uint8_t>(depth);
    b[17] = descriptor;
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes Png(const PngShape& shape, const std::vector<Bytes>& rows) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, since no error handler was passed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::abort();
    }
    png_set_write_fn(png, &out, AppendPng, NoFlush);
    png_set_IHDR(png, info, shape.width, shape.height, shape.depth, shape.colourType,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // An incomplete last triple is dropped: 7 bytes give two entries, just as 6 do.
    for (std::size_t i = 0; i + 2 < shape.palette.size(); i += 3)
        palette.push_back({shape.palette[i], shape.palette[i + 1], shape.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!shape.trns.empty())
        png_set_tRNS(png, info, shape.trns.data(), static_cast<int>(shape.trns.size()), nullptr);
    // Writes the header chunks, so the palette and its alphas must be set before this.
    png_write_info(png, info);
    // Adam7 takes 7 passes. Each pass is given all the full rows, and libpng picks the pixels that
    // belong to it.
    const int passes = shape.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const Bytes& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Jpeg(int width, int height, int components, const Bytes& samples) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // Must precede jpeg_create_compress, which may already report errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // jpeg_set_defaults derives its settings from this, so it has to be set first.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + std::size_t(y) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and size are final only after jpeg_finish_compress. The library allocated the
    // buffer with malloc and leaves it to the caller, hence the free after copying.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace testimg
