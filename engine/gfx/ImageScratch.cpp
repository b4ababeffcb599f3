#include "engine/gfx/ImageScratch.h"

#include <mutex>

#include "engine/gfx/ScratchBlocks.h"

namespace {

struct ScratchState {
    std::mutex lock;
    gfx::ScratchBlocks<ImageScratch::kSmallBlock> blocks;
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
    std::uint8_t* block = s.blocks.Get(size);
    if (block) s.lent = true;
    return block;
}

void ImageScratch::Release() {
    ScratchState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.lent = false;
}
