/*
 * Answers queries on one animation's stored frame records: its size, searches by keyword, and
 * single fields copied out by kind. Readers fill it through AddFrame and SetFrameCount, and the
 * queries then leave it unchanged. Records hold texture and effect names, which become handles
 * only when GetFrameInfo is asked for them.
 */
#include "engine/res/AnimationData.h"

#include <cstring>

#include "engine/gfx/Texture.h"
#include "engine/res/ResourceManager.h"

using namespace gfx;

namespace res {

AnimationData::AnimationData(std::int32_t width, std::int32_t height, std::int32_t clip)
    : width_(width), height_(height), clip_(clip) {}

// The fallback is worked out at each call, so width_ keeps its 0 for Width(); without frames the
// result is 0.
std::int32_t AnimationData::GetWidth() const {
    return width_ == 0 && !frames_.empty() ? frames_.front().width : width_;
}

std::int32_t AnimationData::GetHeight() const {
    return height_ == 0 && !frames_.empty() ? frames_.front().height : height_;
}

std::uint32_t AnimationData::GetFrameCount() const {
    return frameCount_ ? frameCount_ : static_cast<std::uint32_t>(frames_.size());
}

// To find the next match, pass the last result + 1; a start past the end gives -1.
int AnimationData::FindFrame(const char* keyword, int start) const {
    if (!keyword || start < 0) return -1;
    for (size_t i = static_cast<size_t>(start); i < frames_.size(); ++i)
        if (std::strcmp(frames_[i].keyword, keyword) == 0) return static_cast<int>(i);
    return -1;
}

int AnimationData::CountFrames(const char* keyword, int start) const {
    if (start < 0 || static_cast<size_t>(start) >= frames_.size()) return 0;
    // With 5 frames and start 2 this gives 3.
    if (!keyword) return static_cast<int>(frames_.size()) - start;
    int n = 0;
    for (size_t i = static_cast<size_t>(start); i < frames_.size(); ++i)
        if (std::strcmp(frames_[i].keyword, keyword) == 0) ++n;
    return n;
}

// Checks against the stored records, not the frame count field. The pointer goes into frames_, so
// a later AddFrame can invalidate it.
const AnimationFrameRecord* AnimationData::GetFrame(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= frames_.size()) return nullptr;
    return &frames_[static_cast<size_t>(index)];
}

bool AnimationData::GetFrameInfo(int index, int kind, void* out, int outSize) const {
    const AnimationFrameRecord* f = GetFrame(index);
    if (!f || !out || outSize <= 0) return false;
    // A size mismatch returns false before out is touched; an offset, for example, needs exactly 8
    // bytes.
    auto put = [&](const auto& value) {
        if (outSize != static_cast<int>(sizeof value)) return false;
        std::memcpy(out, &value, sizeof value);
        return true;
    };
    switch (kind) {
        case kFrameInfoQuad: {
            TextureQuad quad;
            quad.texture = GetTextureResource(f->texture);
            quad.x = f->x;
            quad.y = f->y;
            quad.width = f->width;
            quad.height = f->height;
            quad.alpha = f->alpha;
            return put(quad);
        }
        case kFrameInfoOffset: {
            const std::int32_t offset[2] = {f->offsetX, f->offsetY};
            return put(offset);
        }
        case kFrameInfoMethod:
            return put(f->method);
        case kFrameInfoWait:
            return put(f->wait);
        case kFrameInfoEffect: {
            // A frame without an effect still succeeds, with sample 0.
            const DWORD sample = f->effect[0] ? GetEffectResource(f->effect) : 0;
            return put(sample);
        }
        default:
            return false;
    }
}

// Frames are indexed in the order added. A nonzero frame count field does not follow, so the
// caller updates it with SetFrameCount.
void AnimationData::AddFrame(const AnimationFrameRecord& frame) {
    frames_.push_back(frame);
}

}  // namespace res
