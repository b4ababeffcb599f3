// The last step every decoder shares: the decoded rows copied into a new Texture.
#pragma once

#include <memory>

#include "engine/gfx/Texture.h"

namespace gfx {

// A new width x height Texture holding the rows (24 or 32 bits, `stride` bytes apart, taken
// bottom row first with flip; see Texture::ImportPixels), or null when it cannot be made.
inline Texture* TextureFromRows(const void* rows, int stride, int width, int height, int bits,
                                bool flip) {
    try {
        auto texture = std::make_unique<Texture>(width, height, 0);
        if (!texture->ImportPixels(rows, stride, width, height, bits, flip)) return nullptr;
        return texture.release();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace gfx
