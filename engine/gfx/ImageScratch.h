// ImageScratch: the buffer that decoders lend decoded rows from, one per thread (pictures
// are decoded on worker threads while resources load in advance). It keeps a 524288-byte
// block for small requests and a second, growing block for larger ones; blocks are
// zero-filled when allocated, not when lent again, and go with their thread. One block is
// out at a time: while it is, Acquire gives null, as it does for 0 bytes.
#pragma once

#include <cstddef>

namespace gfx {

class ImageScratch {
public:
    static constexpr std::size_t kSmallBlock = 524288;

    static void* Acquire(std::size_t size);
    static void Release();
};

}  // namespace gfx
