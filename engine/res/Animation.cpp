#include "engine/res/Animation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "engine/media/Sound.h"

using namespace media;

namespace res {

namespace {

std::vector<std::unique_ptr<FrameInstance>>& IdleFrames() {
    static std::vector<std::unique_ptr<FrameInstance>> idle;
    return idle;
}

}  // namespace

FrameInstance* FrameInstancePool::Take() {
    auto& idle = IdleFrames();
    if (idle.empty()) return new FrameInstance{};
    FrameInstance* f = idle.back().release();
    idle.pop_back();
    *f = FrameInstance{};
    return f;
}

void FrameInstancePool::Give(FrameInstance* frame) {
    if (frame) IdleFrames().emplace_back(frame);
}

size_t FrameInstancePool::IdleCount() {
    return IdleFrames().size();
}

void FrameInstancePool::Clear() {
    IdleFrames().clear();
}

Animation::~Animation() {
    for (FrameInstance* f : frames_) FrameInstancePool::Give(f);
}

void Animation::Reset() {
    for (FrameInstance* f : frames_) FrameInstancePool::Give(f);
    frames_.clear();
    width_ = height_ = clip_ = 0;
    frameChanged_ = false;
    current_ = countdown_ = stepsLeft_ = 0;
    gfx::NoteDrawChange();
    playEffects_ = true;
    stopped_ = true;
    step_ = 1;
}

int Animation::Play(int loops, int step, bool muteEffects) {
    const int n = GetFrameCount();
    if (n == 0) return stepsLeft_;
    if (loops == 0)
        stepsLeft_ = 0;
    else if (loops < 0)
        stepsLeft_ = -1;
    else {  // a step of 0 counts as 1: every frame is shown once per loop
        // In 64 bits: |INT_MIN| and many loops over many frames do not fit an int; a count
        // that large is as good as forever but still counts down.
        const long long perLoop = n / std::max(1LL, std::llabs(static_cast<long long>(step)));
        stepsLeft_ = static_cast<int>(std::min<long long>(loops * perLoop, INT_MAX));
    }
    step_ = step;
    playEffects_ = !muteEffects;
    stopped_ = stepsLeft_ == 0;
    return stepsLeft_;
}

int Animation::SetFrame(int index, bool silent, bool force) {
    const int n = GetFrameCount();
    if (n <= 0) return 0;
    index = ((index % n) + n) % n;
    frameChanged_ = force || index != current_;
    if (frameChanged_) gfx::NoteDrawChange();
    current_ = index;
    const FrameInstance* f = frames_[static_cast<size_t>(index)];
    countdown_ = f->wait;
    if (!silent && playEffects_ && f->effect) PlaySoundEffect(f->effect);
    return index;
}

void Animation::Tick(bool silent) {
    if (stepsLeft_ == 0 || stopped_ || current_ >= GetFrameCount()) return;
    const int c = countdown_;
    if (c > 0) {  // counted down only from above 0, so the lowest wait cannot overflow
        countdown_ = c - 1;
        return;
    }
    countdown_ = 0;
    if (stepsLeft_ > 0) --stepsLeft_;
    // The step is reduced first, as current + step may not fit an int; SetFrame wraps the rest.
    if (stepsLeft_ != 0) SetFrame(current_ + step_ % GetFrameCount(), silent, false);
}

void Animation::SetAlpha(int value, int mode, int frame) {
    if (frames_.empty() || frame >= GetFrameCount()) return;
    // Adding and subtracting work in 64 bits and end inside 0..255 whatever the value's
    // sign, so a large or negative value never wraps the alpha around.
    auto apply = [&](FrameInstance* f) {
        long long a = f->quad.alpha;
        switch (mode) {
            case 0:
                a = value;
                break;
            case 1:
                a = std::clamp(a + value, 0LL, 255LL);
                break;
            case 2:
                a = std::clamp(a - value, 0LL, 255LL);
                break;
            default:
                return;
        }
        f->quad.alpha = static_cast<std::uint8_t>(a);
    };
    if (frame < 0)
        std::for_each(frames_.begin(), frames_.end(), apply);
    else
        apply(frames_[static_cast<size_t>(frame)]);
}

FrameInstance* Animation::GetCurrentFrame() const {
    return GetFrame(current_);
}

}  // namespace res
