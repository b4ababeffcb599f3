// The picture an element shows: a sequence of frame instances built from an AnimationData
// (ResourceManager::BuildAnimation) or from one texture rectangle
// (ResourceManager::BuildTextureAnimation), played and advanced once per element update.
// Frame instances come from one process-wide free list and go back to it on Reset.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/DrawChanges.h"
#include "engine/gfx/Texture.h"
#include "platform/win/WinTypes.h"

namespace res {

struct FrameInstance {
    gfx::TextureQuad quad;
    std::int32_t offsetX = 0, offsetY = 0;
    std::int32_t method = 0;  // a BlendMode
    std::int32_t wait = 0;
    DWORD effect = 0;  // sound sample played when the frame is shown; 0 none
};

// The process-wide free list of frame instances; they are never freed while the program
// runs (only Clear, at exit, deletes the idle ones).
class FrameInstancePool {
public:
    static FrameInstance* Take();  // a zeroed instance
    static void Give(FrameInstance* frame);
    static size_t IdleCount();
    static void Clear();
};

class Animation {
public:
    Animation() = default;
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Every instance back to the free list; sizes, counters and flags to their initial
    // values (play effects and stopped set, step 1).
    void Reset();
    // Starts playing: loops 0 stops at once, below 0 runs forever, otherwise
    // loops * (frames / |step|) steps. Returns the steps left. Nothing without frames.
    int Play(int loops, int step, bool muteEffects);
    // Shows a frame (the index wraps around both ways) and plays its effect unless silent or
    // effects are muted. Returns the index shown, 0 without frames.
    int SetFrame(int index, bool silent, bool force);
    // One update: counts the shown frame's wait down, then takes one step.
    void Tick(bool silent);
    // Mode 0 sets, 1 adds, 2 subtracts the alpha of one frame, or of every frame when
    // frame < 0; adding and subtracting end within 0..255.
    void SetAlpha(int value, int mode, int frame);
    // The shown frame, or none.
    FrameInstance* GetCurrentFrame() const;

    // The builders' side.
    void Append(FrameInstance* frame) {
        frames_.push_back(frame);
        gfx::NoteDrawChange();
    }
    void SetSize(int width, int height, int clip) {
        gfx::NoteDrawChange();
        width_ = width;
        height_ = height;
        clip_ = clip;
    }

    int GetFrameCount() const { return static_cast<int>(frames_.size()); }
    FrameInstance* GetFrame(int index) const {
        return index >= 0 && index < GetFrameCount() ? frames_[static_cast<size_t>(index)]
                                                     : nullptr;
    }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetClip() const { return clip_; }
    int GetCurrentIndex() const { return current_; }
    int GetStep() const { return step_; }
    int GetStepsLeft() const { return stepsLeft_; }
    int GetCountdown() const { return countdown_; }
    bool IsStopped() const { return stopped_; }
    bool PlaysEffects() const { return playEffects_; }
    bool FrameChanged() const { return frameChanged_; }
    void ClearFrameChanged() { frameChanged_ = false; }

private:
    std::vector<FrameInstance*> frames_;
    int width_ = 0;
    int height_ = 0;
    int clip_ = 0;
    bool playEffects_ = true;
    bool stopped_ = true;
    bool frameChanged_ = false;
    int current_ = 0;
    int step_ = 1;
    int stepsLeft_ = 0;
    int countdown_ = 0;
};

}  // namespace res
