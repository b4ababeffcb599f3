// PNG through libpng, from memory and to a file. libpng reports errors by longjmp back to
// the setjmp in the calling function, so nothing with a destructor lives in those frames
// between setjmp and the end of the library calls; the scratch block is released by hand.
#include <png.h>

#include <cstring>

#include "engine/gfx/DecodedRows.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/ImageScratch.h"

namespace gfx {

namespace {

// offset never exceeds size, so size - offset in PngMemoryRead cannot wrap.
struct MemoryReader {
    const png_byte* data;
    std::size_t size;
    std::size_t offset;
};

// libpng calls this for its input. A request beyond the remaining bytes does not return: png_error
// jumps to the setjmp in ReadPng, which makes a truncated image fail.
void PngMemoryRead(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) png_error(png, "read past the end of the image");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng requires that an error handler never returns. This one replaces the default, which would
// print the message to stderr.
[[noreturn]] void PngSilentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngSilentWarning(png_structp, png_const_charp) {}

// Reads the rows into the scratch block; false on any failure. The block is handed back
// through `rows` so the caller can release it whatever happened.
bool ReadPng(MemoryReader& reader, png_uint_32& width, png_uint_32& height,
             png_bytep volatile& rows) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngSilentWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // A libpng error in any later call lands here. png and info were set before the setjmp and
    // stay unchanged until they are destroyed, so both are still valid.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, PngMemoryRead);
    png_read_info(png, info);
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // Checked before anything is allocated for the pixels. The product is taken in 64 bits so that
    // it cannot wrap below the limit. Refusing interlaced images lets one pass over the rows
    // complete the picture.
    if (width == 0 || height == 0 || interlace != PNG_INTERLACE_NONE ||
        static_cast<std::uint64_t>(width) * height > kMaxImagePixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // These settings bring each accepted format to four bytes per pixel in the order B, G, R, A.
    // Samples become 8 bits, palette and grey become RGB, and a transparency chunk becomes alpha.
    // The filler adds an opaque alpha byte only where the image has none.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Makes the settings above count in the row size queried below.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Rows are written at this stride, so a different size would overrun or misplace them. A width
    // of 100 must give 400 bytes.
    if (png_get_rowbytes(png, info) != stride) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows = static_cast<png_bytep>(ImageScratch::Acquire(stride * height));
    if (!rows) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + y * stride, nullptr);
    // Reads on to the end of the file, so damage after the pixel data still fails the image.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

// The size test comes first because the signature check reads 8 bytes. The reader still starts at
// offset 0, since libpng reads the signature again itself.
Texture* DecodePng(const void* data, std::size_t size) {
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return nullptr;
    MemoryReader reader{static_cast<const png_byte*>(data), size, 0};
    png_uint_32 width = 0, height = 0;
    // Volatile so that the pointer stored by ReadPng is seen here even when a later row fails and
    // control comes back by longjmp.
    png_bytep volatile rows = nullptr;
    Texture* result = nullptr;
    if (ReadPng(reader, width, height, rows)) {
        result = gfx::TextureFromRows(rows, static_cast<int>(width) * 4, static_cast<int>(width),
                                      static_cast<int>(height), 32, false);
    }
    // Runs after success and failure alike, but only if a block was acquired, and not before
    // TextureFromRows has finished with the rows.
    if (rows) ImageScratch::Release();
    return result;
}

namespace {

// pitch counts pixels, not bytes: with a pitch of 1024, row 3 starts 3072 pixels or 12288 bytes
// in.
bool WritePngRows(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height,
                  bool alpha) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngSilentWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    // On writing, a filler makes libpng drop the fourth byte of each pixel, so 32-bit pixels go
    // out as 3-byte RGB.
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(
                               pixels + static_cast<std::ptrdiff_t>(y) * pitch));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// The flush brings out write errors still hidden in the stream's buffer, so true means that the
// data left it. The file stays open for the caller, and after a failure it may hold part of an
// image.
bool WritePNG(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height,
              bool alpha) {
    if (!file || !pixels || width <= 0 || height <= 0) return false;
    return WritePngRows(file, pixels, pitch, width, height, alpha) && std::fflush(file) == 0;
}

}  // namespace gfx
