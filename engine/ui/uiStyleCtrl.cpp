/*
 * Draws a panel by splitting its rectangle into one piece for each frame of its picture. OnDraw
 * collects the frame sizes, has Layout turn them into rectangles, and paints each frame over its
 * own. Layout is static and works from its arguments alone, so the geometry can be computed
 * without an element or a painter. Pictures whose frame count has no layout go to the base class
 * instead.
 */
#include "engine/ui/uiStyleCtrl.h"

#include "engine/res/Animation.h"
#include "engine/ui/PainterApi.h"

using namespace gfx;
using namespace res;

namespace ui {

const RuntimeClass uiStyleCtrl::classuiStyleCtrl = {"uiStyleCtrl", sizeof(uiStyleCtrl),
                                                    &GUI::classGUI};

uiStyleCtrl::uiStyleCtrl() = default;
uiStyleCtrl::~uiStyleCtrl() = default;

const RuntimeClass* uiStyleCtrl::GetRuntimeClass() const {
    return &classuiStyleCtrl;
}

// Fixed pieces take their frame's size and the others fill what lies between their neighbours.
// With W 100, H 60 and nine frames of 8 by 8, the centre starts at (8, 8) and measures 84 by 44.
// In a small panel these differences reach zero or below and are returned as they are; OnDraw
// skips such pieces.
std::vector<uiStyleCtrl::Piece> uiStyleCtrl::Layout(const std::vector<SIZE>& f, bool vertical,
                                                    int X, int Y, int W, int H) {
    const auto w = [&](int i) { return static_cast<int>(f[static_cast<size_t>(i)].cx); };
    const auto h = [&](int i) { return static_cast<int>(f[static_cast<size_t>(i)].cy); };
    std::vector<Piece> pieces;
    pieces.reserve(f.size());
    // The frame number is the count of pieces so far, so the calls in each case must stay in frame
    // order.
    const auto add = [&](int x, int y, int width, int height) {
        const int frame = static_cast<int>(pieces.size());
        pieces.push_back({frame, RECT{x, y, x + width, y + height}});
    };
    switch (f.size()) {
        case 9:
            // Frames run row by row: 0 to 2 top, 3 to 5 middle, 6 to 8 bottom. Each edge is
            // measured against its own neighbours, so corners and edges may differ in size.
            add(X, Y, w(0), h(0));
            add(X + w(0), Y, W - w(0) - w(2), h(1));
            add(X + W - w(2), Y, w(2), h(2));
            add(X, Y + h(0), w(3), H - h(0) - h(6));
            add(X + w(3), Y + h(1), W - w(3) - w(5), H - h(1) - h(7));
            add(X + W - w(5), Y + h(2), w(5), H - h(2) - h(8));
            add(X, Y + H - h(6), w(6), h(6));
            add(X + w(6), Y + H - h(7), W - w(6) - w(8), h(7));
            add(X + W - w(8), Y + H - h(8), w(8), h(8));
            break;
        case 8:
            // Without a centre, each frame after 3 has an index one lower than in the nine-piece
            // layout: the right edge is 4 and the bottom row 5 to 7.
            add(X, Y, w(0), h(0));
            add(X + w(0), Y, W - w(0) - w(2), h(1));
            add(X + W - w(2), Y, w(2), h(2));
            add(X, Y + h(0), w(3), H - h(0) - h(5));
            add(X + W - w(4), Y + h(2), w(4), H - h(2) - h(7));
            add(X, Y + H - h(5), w(5), h(5));
            add(X + w(5), Y + H - h(6), W - w(5) - w(7), h(6));
            add(X + W - w(7), Y + H - h(7), w(7), h(7));
            break;
        case 4:
            add(X, Y, w(0), h(0));
            add(X + W - w(1), Y, w(1), h(1));
            add(X, Y + H - h(2), w(2), h(2));
            add(X + W - w(3), Y + H - h(3), w(3), h(3));
            break;
        case 3:
            // The middle keeps its own thickness and fills the length between the ends:
            // horizontally, ends of 10 and 12 in a width of 100 leave it 78, starting at 10.
            add(X, Y, w(0), h(0));
            if (vertical) {
                add(X, Y + h(0), w(1), H - h(0) - h(2));
                add(X, Y + H - h(2), w(2), h(2));
            } else {
                add(X + w(0), Y, W - w(0) - w(2), h(1));
                add(X + W - w(2), Y, w(2), h(2));
            }
            break;
        case 2:
            // Nothing covers the gap between the two ends.
            add(X, Y, w(0), h(0));
            if (vertical)
                add(X, Y + H - h(1), w(1), h(1));
            else
                add(X + W - w(1), Y, w(1), h(1));
            break;
        default:
            break;
    }
    return pieces;
}

bool uiStyleCtrl::OnDraw(int x, int y, int width, int height) {
    const Animation* picture = GetAnimation();
    const int n = picture ? picture->GetFrameCount() : 0;
    // This list must match the cases in Layout: a count accepted here without a case there would
    // draw nothing.
    if (n != 9 && n != 8 && n != 4 && n != 3 && n != 2) return GUI::OnDraw(x, y, width, height);
    const RECT rect{x, y, x + width, y + height};
    RECT visible{};
    if (!UpdateDrawRect(&rect, &visible, false)) return true;
    Painter* painter = GetPainter();
    if (!painter) return true;
    std::vector<SIZE> sizes;
    sizes.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TextureQuad& q = picture->GetFrame(i)->quad;
        sizes.push_back(SIZE{q.width, q.height});
    }
    // The pieces span the whole element rather than its visible part, so a partly hidden panel
    // keeps its shape.
    for (const Piece& p : Layout(sizes, vertical != 0, x, y, width, height)) {
        const int w = p.rect.right - p.rect.left;
        const int h = p.rect.bottom - p.rect.top;
        // A piece with no room left (a panel no larger than its corners) is not drawn: the
        // painter would take a size of 0 for the frame's own size.
        if (w <= 0 || h <= 0) continue;
        painter->DrawTexture(nullptr, p.rect.left, p.rect.top, w, h, 0,
                             &picture->GetFrame(p.frame)->quad);
    }
    return true;
}

}  // namespace ui
