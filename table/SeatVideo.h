// A seat's video frame: the frame picture of a seat, the parent of its portrait and its video
// panel. Children are drawn clipped to the inner rectangle, so a picture larger than the
// frame's window never covers the frame or its neighbours.
#pragma once

#include "engine/ui/GUI.h"

class VideoFrame : public ui::GUI {
public:
    struct Inner {
        int x = 0, y = 0, width = 0, height = 0;
    };

    void SetInner(Inner inner) { inner_ = inner; }
    const Inner& GetInner() const { return inner_; }
    // The own picture, then the children clipped to the inner rectangle; 0, so the children
    // are not drawn a second time outside the clip.
    bool OnDraw(int x, int y, int width, int height) override;
    // Moves the child to the centre of the inner rectangle.
    void CenterChild(ui::GUI* child) const;

private:
    Inner inner_;
};
