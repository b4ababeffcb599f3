/*
 * Gives out pool handles for textures and turns handles back into sizes and pixels. Textures made
 * from a size, from data or by an earlier decode all enter the pool through AddToPool, and
 * FreeTexture takes them out and deletes them. A handle of 0 means failure, and queries on an
 * unknown handle return 0 or null.
 */
#include "engine/gfx/TextureHandles.h"

#include <new>

#include "engine/core/Files.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"

using namespace core;

namespace gfx {

namespace {

// Takes ownership whatever happens: a texture the pool refuses is deleted here, so callers must
// not touch it after a 0.
HTEXTURE AddToPool(Texture* texture) {
    if (!texture) return 0;
    const int handle = TexturePool().Add(texture);
    if (handle <= 0) {
        delete texture;
        return 0;
    }
    return handle;
}

}  // namespace

HTEXTURE CreateTexture(int width, int height, std::uint32_t argb) {
    if (width <= 0 || height <= 0) return 0;
    Texture* texture = nullptr;
    try {
        texture = new Texture(width, height, argb);
    } catch (...) {
        return 0;
    }
    if (!texture->GetPixels()) {
        delete texture;
        return 0;
    }
    return AddToPool(texture);
}

HTEXTURE LoadTexture(const void* data, DWORD size) {
    if (!data) return 0;
    FileBufferPtr file;
    // `file` lives until the function returns, so a buffer it holds is still there while
    // DecodeImage reads.
    if (!LoadDataOrFile(data, size, file)) return 0;
    return AddToPool(DecodeImage(data, size));
}

Texture* DecodeTexture(const void* data, DWORD size) {
    return data && size ? DecodeImage(data, size) : nullptr;
}

HTEXTURE AddDecodedTexture(Texture* texture) {
    return AddToPool(texture);
}

// Only for a texture that is not in the pool; a pooled one would leave its handle pointing at
// freed memory.
void DeleteDecodedTexture(Texture* texture) {
    delete texture;
}

void FreeTexture(HTEXTURE handle) {
    Texture* texture = TexturePool().Get(handle);
    // Deletes only after the pool has let go of the handle.
    if (!texture || !TexturePool().Remove(handle)) return;
    delete texture;
}

int GetTextureWidth(HTEXTURE handle, int visible) {
    const Texture* texture = TexturePool().Get(handle);
    if (!texture) return 0;
    // The pitch is the step between rows for GetTexturePixels, in pixels.
    return visible ? texture->GetWidth() : texture->GetPitch();
}

int GetTextureHeight(HTEXTURE handle) {
    const Texture* texture = TexturePool().Get(handle);
    return texture ? texture->GetHeight() : 0;
}

std::uint32_t* GetTexturePixels(HTEXTURE handle) {
    Texture* texture = TexturePool().Get(handle);
    return texture ? texture->GetPixels() : nullptr;
}

}  // namespace gfx
