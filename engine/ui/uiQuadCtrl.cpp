/*
 * Holds a copy of one texture rectangle and draws it on request. SetQuad is the single entry for
 * changes: it checks the rectangle, stores it, resizes the element and asks for a redraw;
 * SetQuadRect only packs its arguments for it.
 */
#include "engine/ui/uiQuadCtrl.h"

#include "engine/ui/PainterApi.h"

using namespace core;
using namespace gfx;

namespace ui {

const RuntimeClass uiQuadCtrl::classuiQuadCtrl = {"uiQuadCtrl", sizeof(uiQuadCtrl), &GUI::classGUI};

uiQuadCtrl::uiQuadCtrl() = default;

uiQuadCtrl::~uiQuadCtrl() {
    quad = TextureQuad{};
}

const RuntimeClass* uiQuadCtrl::GetRuntimeClass() const {
    return &classuiQuadCtrl;
}

bool uiQuadCtrl::SetQuad(const TextureQuad* newQuad) {
    if (!newQuad || newQuad->texture == 0) {
        quad = TextureQuad{};
    } else {
        // Checked before the assignment, so a refused quad leaves the old picture in place.
        if (newQuad->x < 0 || newQuad->y < 0 || newQuad->width <= 0 || newQuad->height <= 0)
            return false;
        quad = *newQuad;
    }
    SetSize(quad.width, quad.height);  // a cleared quad (0 x 0) keeps the size
    Invalidate(nullptr, false);
    return true;
}

bool uiQuadCtrl::SetQuadRect(HTEXTURE texture, int x, int y, int width, int height, int alpha) {
    TextureQuad q;
    q.texture = texture;
    q.x = x;
    q.y = y;
    q.width = width;
    q.height = height;
    // Only the low 8 bits survive: 255 stays 255, but 256 becomes 0.
    q.alpha = static_cast<std::uint8_t>(alpha);
    return SetQuad(&q);
}

bool uiQuadCtrl::OnDraw(int x, int y, int width, int height) {
    if (quad.texture == 0) return true;
    const bool stretch = (GetFlags() & kGuiStretch) != 0;
    // The rectangle tested for visibility must match what is drawn: the element's size when
    // stretched, otherwise the quad's own.
    const RECT rect =
        stretch ? RECT{x, y, x + width, y + height} : RECT{x, y, x + quad.width, y + quad.height};
    RECT visible{};
    if (!UpdateDrawRect(&rect, &visible, false)) return true;
    if (Painter* painter = GetPainter())
        painter->DrawTexture(nullptr, x, y, stretch ? width : 0, stretch ? height : 0, 0, &quad);
    return true;
}

}  // namespace ui
