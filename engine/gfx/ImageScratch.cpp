/*
 * Lends one block at a time to each thread: Acquire marks the state as lent only after Get
 * succeeds, so a failed request leaves it free, and Release just clears that mark.
 */
#include "engine/gfx/ImageScratch.h"

#include "engine/gfx/ScratchBlocks.h"

namespace gfx {

namespace {

struct ScratchState {
    gfx::ScratchBlocks<ImageScratch::kSmallBlock> blocks;
    bool lent = false;
};

ScratchState& State() {
    thread_local ScratchState state;
    return state;
}

}  // namespace

void* ImageScratch::Acquire(std::size_t size) {
    ScratchState& s = State();
    if (size == 0 || s.lent) return nullptr;
    std::uint8_t* block = s.blocks.Get(size);
    if (block) s.lent = true;
    return block;
}

void ImageScratch::Release() {
    ScratchState& s = State();
    s.lent = false;
}

}  // namespace gfx
