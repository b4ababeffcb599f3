// Building Animation instances from animation resources and from texture rectangles.
#include "engine/core/Log.h"
#include "engine/res/Animation.h"
#include "engine/res/ResourceManager.h"
#include "engine/res/ResourceTexts.h"

using namespace core;
using namespace gfx;

namespace res {

using namespace res_texts;

// Resolves each record's texture and effect names to handles while copying frames first to first +
// count - 1. A bad name or range fails before Reset and leaves animation as it was; a missing
// texture fails later, with the frames appended so far still in it.
bool ResourceManager::BuildAnimation(Animation& animation, const char* name, int first, int count) {
    ResourceSource* source = Find(kResourceAnimation, name);
    if (!source || !source->object) return false;
    const auto& data = *reinterpret_cast<const AnimationData*>(source->object);
    const int n = static_cast<int>(std::min<std::uint32_t>(data.GetFrameCount(), 0x7FFFFFFF));
    if (first < 0 || first >= n) return false;
    // A count that is not positive or exceeds n becomes n, which passes the next check only from
    // first = 0: with 4 frames, first 1 and count 0 give 1 + 4 - 1 = 4 and fail.
    if (count <= 0 || count > n) count = n;
    if (first + count - 1 >= n) return false;
    animation.Reset();
    for (int i = 0; i < count; ++i) {
        const AnimationFrameRecord* r = data.GetFrame(first + i);
        ResourceSource* texture = r ? Find(kResourceTexture, r->texture) : nullptr;
        if (!texture) {
            LogPrintf(0, kTextBuildTexture, name, i + 1, r ? r->texture : "");
            return false;
        }
        // Taken only after the texture is found, so the return above leaves no pool frame without
        // an owner.
        FrameInstance* f = FrameInstancePool::Take();
        f->quad.texture = static_cast<HTEXTURE>(texture->object);
        f->quad.x = r->x;
        f->quad.y = r->y;
        f->quad.width = r->width;
        f->quad.height = r->height;
        f->quad.alpha = r->alpha;
        f->offsetX = r->offsetX;
        f->offsetY = r->offsetY;
        f->method = r->method;
        f->wait = r->wait;
        // Unlike a texture, an effect that is not found does not stop the build.
        if (r->effect[0])
            if (ResourceSource* effect = Find(kResourceEffect, r->effect))
                f->effect = static_cast<DWORD>(effect->object);
        animation.Append(f);
    }
    const FrameInstance* firstFrame = animation.GetFrame(0);
    // If either is 0, both come from the first frame built, which is record first, not record 0.
    if (data.Width() && data.Height())
        animation.SetSize(data.Width(), data.Height(), data.Clip());
    else
        animation.SetSize(firstFrame->quad.width, firstFrame->quad.height, data.Clip());
    return true;
}

bool ResourceManager::BuildTextureAnimation(Animation& animation, const char* texture, int x, int y,
                                            int width, int height, int offsetX, int offsetY,
                                            int alpha) {
    ResourceSource* source = Find(kResourceTexture, texture);
    if (!source) {
        LogPrintf(0, kTextSingleTexture, texture ? texture : "");
        return false;
    }
    const auto handle = static_cast<HTEXTURE>(source->object);
    animation.Reset();
    // A 0 takes the whole texture's size, whatever x and y are.
    if (width == 0) width = loaders_.textureWidth(handle);
    if (height == 0) height = loaders_.textureHeight(handle);
    FrameInstance* f = FrameInstancePool::Take();
    f->quad = TextureQuad{handle, x, y, width, height, static_cast<std::uint8_t>(alpha)};
    f->offsetX = offsetX;
    f->offsetY = offsetY;
    animation.Append(f);
    animation.SetSize(width, height, 0);
    return true;
}

}  // namespace res
