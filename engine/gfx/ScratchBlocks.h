// Reusable work buffers: a fixed block of kSmall bytes for small requests and a growing one
// for larger requests. Each is zero-filled when allocated, not when handed out again, and kept
// for the next request. Not locked: the owner serialises the requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace gfx {

template <std::size_t kSmall>
class ScratchBlocks {
public:
    // At least `size` bytes, or null when the block cannot be allocated.
    std::uint8_t* Get(std::size_t size) {
        if (size <= kSmall) {
            if (!small_) small_.reset(new (std::nothrow) std::uint8_t[kSmall]());
            return small_.get();
        }
        if (size > largeSize_) {
            // The old block goes first, so that the two never exist together.
            large_.reset();
            largeSize_ = 0;
            large_.reset(new (std::nothrow) std::uint8_t[size]());
            if (large_) largeSize_ = size;
        }
        return large_.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> small_;
    std::unique_ptr<std::uint8_t[]> large_;
    std::size_t largeSize_ = 0;
};

}  // namespace gfx
