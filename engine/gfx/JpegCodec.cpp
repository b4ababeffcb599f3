// JPEG through libjpeg, from memory and to a file. The library reports errors through
// error_exit, which longjmps back to the decoder; nothing with a destructor lives in the
// frames in between, and the scratch block is released by hand.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/gfx/DecodedRows.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/ImageScratch.h"

namespace gfx {

namespace {

// The library sees only the manager, so it has to stay the first member: JpegErrorExit casts the
// pointer back to reach the jump buffer beside it.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Decoders report nothing: warnings and the final error message are dropped.
void JpegSilentMessage(j_common_ptr) {}

// The error manager of a (de)compress object: errors longjmp to error.jump, nothing is shown.
jpeg_error_mgr* SilentErrors(JpegError& error) {
    // jpeg_std_error fills in every hook, so the two replacements have to come after it or they
    // would be overwritten.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegSilentMessage;
    return &error.manager;
}

// The manager comes first here as well, because the callbacks cast info->src back to this type.
// The input block is only pointed at, so it has to outlive the decompress object.
struct MemorySource {
    jpeg_source_mgr manager;
    const JOCTET* data;
    std::size_t size;
    bool started;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr info) {
    reinterpret_cast<MemorySource*>(info->src)->started = false;
}

// The first call hands out the whole block; later ones (a truncated file) give an end of
// image marker after the library's end-of-file warning, as its own file source does.
boolean FillInputBuffer(j_decompress_ptr info) {
    auto* src = reinterpret_cast<MemorySource*>(info->src);
    if (!src->started && src->size > 0) {
        src->manager.next_input_byte = src->data;
        src->manager.bytes_in_buffer = src->size;
        src->started = true;
        return TRUE;
    }
    // A source that has not started by this point has no bytes at all; this leaves through
    // JpegErrorExit and does not return.
    if (!src->started) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    src->manager.next_input_byte = kEndOfImage;
    src->manager.bytes_in_buffer = 2;
    return TRUE;
}

// A skip may run past the buffered bytes, for instance over a marker segment cut short by the end
// of the file. With 4 bytes buffered and a count of 10, the loop uses up the 4, then two 2-byte
// end markers, and takes the last 2 bytes from a third. A count of zero or less moves nothing.
void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = info->src;
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > src->bytes_in_buffer) {
        remaining -= src->bytes_in_buffer;
        FillInputBuffer(info);
    }
    src->next_input_byte += remaining;
    src->bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr) {}

// Decodes into a scratch block that the caller has to give back whenever rows is not null, even if
// the result is false. Writing rows straight to the caller's volatile variable keeps the pointer
// visible there after a longjmp, so an error halfway through the picture does not leave the block
// lent.
bool ReadJpeg(const void* data, std::size_t size, int& width, int& height,
              std::uint32_t* volatile& rows) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = SilentErrors(error);
    // Has to be armed before the first library call that can fail. An error in a later call comes
    // back here with a nonzero value, and destroying the object frees all its pools.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Taken from the object's permanent pool, so jpeg_destroy_decompress frees it on every way
    // out.
    auto* source = static_cast<MemorySource*>((*info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(MemorySource)));
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.next_input_byte = nullptr;
    // Zero bytes in the buffer make the library's first read call FillInputBuffer, which then
    // hands out the real data.
    source->manager.bytes_in_buffer = 0;
    source->data = static_cast<const JOCTET*>(data);
    source->size = size;
    source->started = false;
    info.src = &source->manager;

    jpeg_read_header(&info, TRUE);
    // Only the header has been read here, so an oversized picture is refused before
    // jpeg_start_decompress and the scratch request allocate for it. 8192 x 8192 is exactly the
    // limit and passes.
    if (static_cast<std::uint64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const int components = info.output_components;
    if (width <= 0 || height <= 0 || (components != 1 && components < 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // One line of samples from the image pool, which is freed with the object and so needs no
    // cleanup after a longjmp.
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * components, 1);
    rows = static_cast<std::uint32_t*>(
        ImageScratch::Acquire(static_cast<std::size_t>(width) * height * 4));
    // Null also when this thread's scratch block is already lent; rows then stays null and the
    // caller releases nothing.
    if (!rows) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // Read before jpeg_read_scanlines, which advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, line, 1);
        const JSAMPLE* in = line[0];
        std::uint32_t* out = rows + static_cast<std::ptrdiff_t>(y) * width;
        if (components == 1) {
            // The multiplication copies the grey value into all three colours: 0x80 gives
            // 0xFF808080.
            for (int x = 0; x < width; ++x) out[x] = 0xFF000000u | in[x] * 0x010101u;
        } else {
            for (int x = 0; x < width; ++x, in += 3) {
                out[x] = 0xFF000000u | static_cast<std::uint32_t>(in[0]) << 16 |
                         static_cast<std::uint32_t>(in[1]) << 8 | in[2];
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

Texture* DecodeJpeg(const void* data, std::size_t size) {
    if (!data || size == 0) return nullptr;
    int width = 0, height = 0;
    std::uint32_t* volatile rows = nullptr;
    Texture* result = nullptr;
    if (ReadJpeg(data, size, width, height, rows))
        result = gfx::TextureFromRows(rows, width * 4, width, height, 32, false);
    // Tests rows rather than the result: a failed decode may hold the block, while a refused
    // Acquire must not release one that somebody else has out. The release waits until
    // TextureFromRows has read the rows.
    if (rows) ImageScratch::Release();
    return result;
}

namespace {

// The line buffer belongs to the caller, so a longjmp out of the library skips no destructor here.
// It has to hold width * 3 samples.
bool WriteJpegRows(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height,
                   JSAMPLE* line) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = SilentErrors(error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before this call, and the quality
    // after it, since the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            // The casts keep the low byte, which drops alpha: 0xFF123456 is written as 0x12, 0x34,
            // 0x56.
            line[x * 3] = static_cast<JSAMPLE>(in[x] >> 16);
            line[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            line[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW row = line;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool WriteJPEG(std::FILE* file, const std::uint32_t* pixels, int pitch, int width, int height) {
    if (!file || !pixels || width <= 0 || height <= 0) return false;
    const std::unique_ptr<JSAMPLE[]> line(new (std::nothrow) JSAMPLE[std::size_t(width) * 3]);
    if (!line) return false;
    // The flush makes a write error still waiting in the stdio buffer count as a failure.
    return WriteJpegRows(file, pixels, pitch, width, height, line.get()) && std::fflush(file) == 0;
}

}  // namespace gfx
