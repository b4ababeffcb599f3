/*
 * Draws the frame's own picture, then its children under a temporary clip that is put back
 * afterwards.
 */
#include "table/SeatVideo.h"

#include "engine/ui/PainterApi.h"

using namespace gfx;
using namespace ui;

bool VideoFrame::OnDraw(int x, int y, int width, int height) {
    GUI::OnDraw(x, y, width, height);
    Painter* painter = GetPainter();
    if (!painter) return false;
    RECT saved;
    painter->GetClip(&saved);
    painter->SetClip(x + inner_.x, y + inner_.y, inner_.width, inner_.height);
    DrawChildren();
    painter->SetClip(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
    return false;
}

void VideoFrame::CenterChild(GUI* child) const {
    if (!child) return;
    // A child larger than the rectangle overhangs evenly: 100 wide in 80 gives an offset of -10.
    child->MoveTo(inner_.x + (inner_.width - child->GetWidth()) / 2,
                  inner_.y + (inner_.height - child->GetHeight()) / 2);
}
