// Cutting a block that is about to be shown to the size of its output, and copying it there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {

// Cuts (x, y, w, h) to an output of width x height, moving `first` (rows `pitch` pixels apart)
// along; false when nothing is left.
inline bool CutToOutput(int width, int height, const std::uint32_t*& first, int pitch, int& x,
                        int& y, int& w, int& h) {
    if (x < 0) {
        first -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        first -= static_cast<std::ptrdiff_t>(y) * pitch;
        h += y;
        y = 0;
    }
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    return w > 0 && h > 0;
}

// Blocks of at least this many bytes (a whole frame, larger than a core's own caches) are
// written with streaming stores: the output is not read back soon, and a store that does not
// first fetch its cache line moves a third less through memory.
inline constexpr std::size_t kStreamedCopy = std::size_t{1} << 19;

// One row with streaming stores; the pixels before the first 16-byte boundary of `out` and
// after the last whole vector by ordinary copies.
inline void StreamRow(std::uint8_t* out, const std::uint32_t* in, int w) {
#if defined(__SSE2__)
    const auto misaligned = static_cast<int>(reinterpret_cast<std::uintptr_t>(out) & 15);
    if (misaligned % 4 != 0) {
        std::memcpy(out, in, static_cast<std::size_t>(w) * 4);
        return;
    }
    const int head = std::min((16 - misaligned) % 16 / 4, w);
    std::memcpy(out, in, static_cast<std::size_t>(head) * 4);
    int i = head;
    for (; i + 4 <= w; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(i) * 4), v);
    }
    std::memcpy(out + static_cast<std::size_t>(i) * 4, in + i, static_cast<std::size_t>(w - i) * 4);
#else
    std::memcpy(out, in, static_cast<std::size_t>(w) * 4);
#endif
}

// Copies the w x h block at `first` (rows `pitch` pixels apart) to `out`, whose rows are
// outPitchBytes apart; no pixel is converted.
inline void CopyRows(void* out, std::ptrdiff_t outPitchBytes, const std::uint32_t* first, int pitch,
                     int w, int h) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    const bool stream =
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >= kStreamedCopy;
    for (int row = 0; row < h; ++row) {
        std::uint8_t* to = bytes + row * outPitchBytes;
        const std::uint32_t* from = first + static_cast<std::ptrdiff_t>(row) * pitch;
        if (stream) {
            StreamRow(to, from, w);
        } else {
            std::memcpy(to, from, static_cast<std::size_t>(w) * 4);
        }
    }
#if defined(__SSE2__)
    // The streaming stores are complete before the output is handed on.
    if (stream) _mm_sfence();
#endif
}

}  // namespace gfx
