// The loaders behind each resource type. The manager calls only these, so the objects it
// holds come from the engine's file, texture and sound layers, or from test doubles.
#pragma once

#include "engine/core/EnginePools.h"
#include "platform/win/WinTypes.h"

namespace gfx {
class Texture;
}  // namespace gfx

namespace res {

struct ResourceLoaders {
    // A whole file (disk, then packs); released with freeFile.
    BYTE* (*loadFile)(const char* name, DWORD* size);
    void (*freeFile)(void* buffer);
    // (file name, 0) or (data, size), as the sound loaders.
    core::HTEXTURE (*loadTexture)(const void* data, DWORD size);
    void (*freeTexture)(core::HTEXTURE texture);
    int (*textureWidth)(core::HTEXTURE texture);
    int (*textureHeight)(core::HTEXTURE texture);
    DWORD (*loadEffect)(const void* data, DWORD size);
    void (*freeEffect)(DWORD sample);
    DWORD (*loadStream)(const void* data, DWORD size);
    void (*freeStream)(DWORD stream);
    // Optional (all three or none): loadTexture of data in memory in two halves, decoding on
    // any thread and adding on the manager's, so pictures loaded in advance are decoded in
    // parallel; a decoded texture not added goes with deleteDecoded.
    gfx::Texture* (*decodeTexture)(const void* data, DWORD size) = nullptr;
    core::HTEXTURE (*addDecodedTexture)(gfx::Texture* texture) = nullptr;
    void (*deleteDecodedTexture)(gfx::Texture* texture) = nullptr;
};

// The engine's own loaders: LoadFile, the texture handles and the sound layer.
const ResourceLoaders& EngineResourceLoaders();

}  // namespace res
