// Textures by handle (HTEXTURE): creation, loading through LoadFile and the image
// decoders, release and queries. The textures are the graphics layer's Texture objects.
#pragma once

#include <cstdint>

#include "engine/core/EnginePools.h"
#include "platform/win/WinTypes.h"

namespace gfx {

class Texture;

// A width x height texture filled with 0xAARRGGBB; 0 for a zero or negative size, no
// memory or a full pool.
core::HTEXTURE CreateTexture(int width, int height, std::uint32_t argb);
// With size 0, data is a file name read with LoadFile (disk, then packs); otherwise data
// is the image itself. The decoder is chosen by the first bytes. 0 for nothing read, an
// unknown or broken image, or a full pool. Nothing is logged here.
core::HTEXTURE LoadTexture(const void* data, DWORD size);
// The two halves of LoadTexture for an image in memory: decoding, which any thread may do
// (none for an unknown or broken image), and adding the texture to the pool, on the pool's
// thread (takes the texture; 0 and the texture deleted when the pool is full or there is
// none). DeleteDecodedTexture deletes one that is not added.
Texture* DecodeTexture(const void* data, DWORD size);
core::HTEXTURE AddDecodedTexture(Texture* texture);
void DeleteDecodedTexture(Texture* texture);
// Removes a valid handle and deletes its texture; others are ignored.
void FreeTexture(core::HTEXTURE texture);
// visible != 0: the width in pixels; 0: the row pitch in pixels. 0 for an invalid handle.
int GetTextureWidth(core::HTEXTURE texture, int visible);
int GetTextureHeight(core::HTEXTURE texture);
// The top-down 0xAARRGGBB rows (stride GetTextureWidth(texture, 0)), or none.
std::uint32_t* GetTexturePixels(core::HTEXTURE texture);

inline core::PoolView<Texture> TexturePool() {
    return core::PoolView<Texture>(core::EnginePools::Textures());
}

}  // namespace gfx
