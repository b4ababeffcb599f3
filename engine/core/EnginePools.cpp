/*
 * Holds the four handle pools of the process, each constructed on first access and given its
 * capacity by InitEnginePools.
 */
#include "engine/core/EnginePools.h"

#include "engine/core/Log.h"

namespace core {

namespace {

bool CreatePool(HandlePool<void>& pool, int capacity, const char* name) {
    // A repeated start keeps a pool of the right capacity, and with it the handles already given
    // out.
    if (pool.IsCreated() && pool.Capacity() == capacity) return true;
    if (pool.Create(capacity)) return true;
    LogPrintf(0, "ERROR: %s.", name);
    return false;
}

}  // namespace

HandlePool<void>& EnginePools::Textures() {
    static HandlePool<void> pool;
    return pool;
}

HandlePool<void>& EnginePools::Scenes() {
    static HandlePool<void> pool;
    return pool;
}

HandlePool<void>& EnginePools::Fonts() {
    static HandlePool<void> pool;
    return pool;
}

HandlePool<void>& EnginePools::Shows() {
    static HandlePool<void> pool;
    return pool;
}

bool InitEnginePools() {
    // The chain stops at the first failure; pools created before it stay, and a retry passes over
    // them.
    return CreatePool(EnginePools::Textures(), EnginePools::kTextureCapacity, "POOL_HTEXTURE") &&
           CreatePool(EnginePools::Scenes(), EnginePools::kSceneCapacity, "POOL_HSCENE") &&
           CreatePool(EnginePools::Fonts(), EnginePools::kFontCapacity, "POOL_HXFONT") &&
           CreatePool(EnginePools::Shows(), EnginePools::kShowCapacity, "POOL_HSHOW");
}

}  // namespace core
