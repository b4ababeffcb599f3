/*
 * Binds the ResourceLoaders table to the engine's file, texture and sound functions, building it
 * once on the first call.
 */
#include "engine/res/ResourceLoaders.h"

#include "engine/core/Files.h"
#include "engine/gfx/TextureHandles.h"
#include "engine/media/Sound.h"

using namespace core;
using namespace gfx;
using namespace media;

namespace res {

namespace {

// GetTextureWidth takes a second argument, so this gives it the signature the table needs.
int TextureWidth(HTEXTURE texture) {
    return GetTextureWidth(texture, 1);
}

}  // namespace

const ResourceLoaders& EngineResourceLoaders() {
    // Filled by position, so the order must follow the fields of ResourceLoaders.
    static const ResourceLoaders loaders{
        LoadFile,         FreeFileBuffer,    LoadTexture,          FreeTexture,     TextureWidth,
        GetTextureHeight, LoadSoundEffect,   FreeSoundEffect,      LoadSoundStream, FreeSoundStream,
        DecodeTexture,    AddDecodedTexture, DeleteDecodedTexture,
    };
    return loaders;
}

}  // namespace res
