#include "engine/gfx/ImageScratch.h"

#include <memory>
#include <mutex>
#include <new>

namespace {

struct ScratchState {
    std::mutex lock;
    std::unique_ptr<unsigned char[]> small;
    std::unique_ptr<unsigned char[]> large;
    std::size_t largeSize = 0;
    bool lent = false;
};

ScratchState& State() {
    static ScratchState state;
    return state;
}

}  // namespace

void* ImageScratch::Acquire(std::size_t size) {
    ScratchState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (size == 0 || s.lent) return nullptr;
    unsigned char* block = nullptr;
    if (size <= kSmallBlock) {
        if (!s.small) s.small.reset(new (std::nothrow) unsigned char[kSmallBlock]());
        block = s.small.get();
    } else {
        if (size > s.largeSize) {
            s.large.reset();
            s.largeSize = 0;
            s.large.reset(new (std::nothrow) unsigned char[size]());
            if (s.large) s.largeSize = size;
        }
        block = s.large.get();
    }
    if (block) s.lent = true;
    return block;
}

void ImageScratch::Release() {
    ScratchState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.lent = false;
}
