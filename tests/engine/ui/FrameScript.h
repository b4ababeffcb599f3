// An invisible element that drives a window test from inside the root's loop: it runs a
// step every frame (given the frame's number, from 1) and ends the loop when a step asks to
// stop.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "engine/ui/GUI.h"
#include "platform/win/Window.h"

namespace uitest {

class FrameScript : public ui::GUI {
public:
    explicit FrameScript(std::function<bool(int)> step) : step_(std::move(step)) {
        Create("script", 1, 1, nullptr, nullptr);
        SetProcess(true);
    }
    // Runs each action at its frame and ends the loop after the frame `frames`.
    FrameScript(std::map<int, std::function<void()>> actions, int frames)
        : FrameScript([actions = std::move(actions), frames](int frame) {
              if (auto it = actions.find(frame); it != actions.end()) it->second();
              return frame != frames;
          }) {}
    bool OnUpdate(float dt) override {
        if (!step_(++frame_)) PostQuitMessage(0);
        return GUI::OnUpdate(dt);
    }

private:
    std::function<bool(int)> step_;
    int frame_ = 0;
};

}  // namespace uitest
