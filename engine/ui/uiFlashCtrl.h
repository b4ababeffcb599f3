// uiFlashCtrl: an element that plays a Flash movie file over the game for a limited time.
// It owns one show, draws its current frame at its own position every frame while it plays,
// passes the movie's FSCommand events to OnFlashCommand, and hides itself on the first draw
// after the time is up or after the movie sent a command (with the default reaction).
#pragma once

#include <cstdint>

#include "engine/core/EnginePools.h"
#include "engine/ui/GUI.h"

namespace ui {

class uiFlashCtrl : public GUI {
public:
    static const RuntimeClass classuiFlashCtrl;

    uiFlashCtrl() = default;
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiFlashCtrl() override;
    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    bool OnDraw(int x, int y, int width, int height) override;
    // The movie's fscommand; the default ends the play at the next draw.
    virtual void OnFlashCommand(const char* command, const char* args);

    // Plays the file at the element's size for the duration: quality 0 Low, 1 Medium, any
    // other High; rewound first when asked. False only when no show can be made.
    bool Play(const char* file, std::uint8_t quality, bool rewind, bool loop);

    core::HSHOW GetShowHandle() const { return show_; }
    std::uint32_t GetEndTick() const { return endTick_; }

protected:
    void SetEndTick(std::uint32_t tick) { endTick_ = tick; }

private:
    core::HSHOW show_ = 0;
    std::int32_t duration_ = 10;  // seconds
    std::uint32_t endTick_ = 0;   // 0: nothing plays
    RECT drawn_{};
};

}  // namespace ui
