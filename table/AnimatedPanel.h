// AnimatedPanel: an element shown and hidden by a short scripted run, one keyframe per
// update: it slides toward a target, fades in or out and can grow from or shrink toward an
// anchor point, then reports NotifyPanelAnimDone (show flag, 0) one update after the last
// keyframe. It also offers queued moves along a line, eased curves, an arc and a wobble.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/ui/GUI.h"

class AnimatedPanel : public ui::GUI {
public:
    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    bool OnDraw(int x, int y, int width, int height) override;

    // Moves on the element's move-step queue; 0 for 0 steps.
    virtual int MoveLinear(int x, int y, int steps, bool append);
    virtual int MoveEaseIn(int x, int y, int steps, bool append);
    virtual int MoveEaseOut(int x, int y, int steps, bool append);
    virtual int MoveArc(int x, int y, int steps, bool append);
    virtual int Wobble(int dx, int dy, int steps, int radius, double angle, int unused);
    virtual int RunKeyframes(int move, int fade, int anchor, int x, int y, int steps, int show);
    virtual int StoreParams(int move, int fade, int anchor, int x, int y, int steps);
    virtual int Replay(int show);
    // The run the widgets use: show 1 appears, 0 disappears; steps 0 shows or hides at once.
    virtual int Animate(int show, int move, int fade, int anchor, int x, int y, int steps);
    // The alpha of every frame of the element's picture and of its texts' colours, and the
    // same for all its descendants.
    virtual int SetAlphaAll(int alpha, ui::GUI* element);
    virtual int SetStoredSize(int width, int height);
    virtual int Reserved(int, int) { return 1; }
    virtual int BuildSizeSteps(int widthStep, int heightStep, int steps, int show);
    virtual int IsRunning() const { return running_; }
    virtual int GetShowFlag() const { return show_; }
    virtual int Stop();

    struct Point {
        std::int32_t x, y;
    };
    struct Size {
        std::int32_t w, h;
    };
    const std::deque<std::int32_t>& AlphaQueue() const { return alphas_; }
    const std::deque<Point>& PositionQueue() const { return positions_; }
    const std::deque<Size>& SizeQueue() const { return sizes_; }
    Size StoredSize() const { return {storedWidth_, storedHeight_}; }

protected:
    // Whether OnUpdate has anything to do: a run; a subclass adds its own work and calls
    // RefreshUpdateWork whenever that changes.
    virtual bool HasUpdateWork() const { return running_ != 0; }
    void RefreshUpdateWork() { SetProcess(HasUpdateWork()); }

private:
    // Queues the steps whose cumulative offsets the function gives for i = 1..steps.
    template <class Offset>
    int QueueCurve(int x, int y, int steps, bool append, Offset offset);

    std::deque<std::int32_t> alphas_;
    std::deque<Point> positions_;
    std::deque<Size> sizes_;
    std::int32_t move_ = 0;
    std::int32_t fade_ = 0;
    std::int32_t anchor_ = 0;
    std::int32_t running_ = 0;
    std::int32_t runX_ = 0, runY_ = 0, runSteps_ = 0;
    std::int32_t show_ = 0;
    std::int32_t storedWidth_ = 0, storedHeight_ = 0;
};
