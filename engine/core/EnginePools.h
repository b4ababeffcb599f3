// The engine's four handle pools. Their objects belong to the layers above the core
// (textures and fonts to the graphics code, scenes to the painter, shows to the Flash
// host), so the pools store untyped pointers and each owner reads its pool through a
// typed view (TexturePool() in TextureHandles.h, ShowPool() in ShowHandles.h):
//     inline PoolView<GlyphFont> FontPool() { return PoolView<GlyphFont>(EnginePools::Fonts()); }
#pragma once

#include <cstdint>

#include "engine/core/HandlePool.h"

namespace core {

using HTEXTURE = std::int32_t;
using HSCENE = std::int32_t;
using HXFONT = std::int32_t;
using HSHOW = std::int32_t;

struct EnginePools {
    static constexpr int kTextureCapacity = 65536;
    static constexpr int kSceneCapacity = 256;
    static constexpr int kFontCapacity = 256;
    static constexpr int kShowCapacity = 256;

    static HandlePool<void>& Textures();
    static HandlePool<void>& Scenes();
    static HandlePool<void>& Fonts();
    static HandlePool<void>& Shows();
};

// Creates the four pools in the order textures, scenes, fonts, shows (a pool already
// created counts as created); the first failure logs "ERROR: POOL_<handle>." and fails.
bool InitEnginePools();

// A typed view of an untyped pool; cheap to copy.
template <class T>
class PoolView {
public:
    explicit PoolView(HandlePool<void>& pool) : pool_(&pool) {}
    int Add(T* object) const { return pool_->Add(object); }
    bool Remove(int handle) const { return pool_->Remove(handle); }
    T* Get(int handle) const { return static_cast<T*>(pool_->Get(handle)); }
    int Count() const { return pool_->Count(); }
    int Capacity() const { return pool_->Capacity(); }

private:
    HandlePool<void>* pool_;
};

}  // namespace core
