// The shared, read-only description of an animation, read from an animation resource (an
// XML script or the packed format) and owned by the resource manager; elements build their
// own Animation instances from it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/WinTypes.h"

namespace res {

// Longest name a frame record holds, the terminating zero included.
inline constexpr int kFrameNameSize = 64;

// One frame. Texture and effect are qualified resource names; effect may be empty.
struct AnimationFrameRecord {
    char keyword[kFrameNameSize] = {};
    char texture[kFrameNameSize] = {};
    std::int32_t reserved = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::uint8_t alpha = 0;
    std::int32_t offsetX = 0, offsetY = 0;
    std::int32_t method = 0;  // a BlendMode
    std::int32_t wait = 0;    // extra updates the frame stays
    char effect[kFrameNameSize] = {};
};

// What AnimationData::GetFrameInfo fills.
enum FrameInfoKind : int {
    kFrameInfoQuad = 0,    // a TextureQuad with the frame's texture handle
    kFrameInfoOffset = 1,  // two int32: offsetX, offsetY
    kFrameInfoMethod = 2,  // int32
    kFrameInfoWait = 3,    // int32
    kFrameInfoEffect = 4,  // the effect's sound sample (DWORD)
};

class AnimationData {
public:
    // A width or height of 0 means the first frame's; clip is 0 or 1.
    AnimationData(std::int32_t width, std::int32_t height, std::int32_t clip);
    virtual ~AnimationData() = default;

    virtual std::int32_t GetWidth() const;
    virtual std::int32_t GetHeight() const;
    // The frame count field, or the number of stored frames when it is 0.
    virtual std::uint32_t GetFrameCount() const;
    // The first frame at or after start with exactly that keyword, or -1.
    virtual int FindFrame(const char* keyword, int start) const;
    // Frames at or after start with that keyword; with none, all frames from start.
    virtual int CountFrames(const char* keyword, int start) const;
    virtual const AnimationFrameRecord* GetFrame(int index) const;
    // Copies one piece of a frame into out, whose size must match the kind exactly.
    virtual bool GetFrameInfo(int index, int kind, void* out, int outSize) const;

    // The readers' side.
    void AddFrame(const AnimationFrameRecord& frame);
    void SetFrameCount(std::uint32_t count) { frameCount_ = count; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t Clip() const { return clip_; }
    std::uint32_t FrameCountField() const { return frameCount_; }
    const std::vector<AnimationFrameRecord>& Frames() const { return frames_; }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::int32_t clip_;
    std::uint32_t frameCount_ = 0;
    std::vector<AnimationFrameRecord> frames_;
};

}  // namespace res
