// uiQuadCtrl: shows one rectangle of a texture (a TextureQuad) at its own size or, with the
// element's stretch flag, repeated over the element. Changing the pixels inside the same
// rectangle is not noticed: the owner invalidates the element after it.
#pragma once

#include "engine/gfx/Texture.h"
#include "engine/ui/GUI.h"

namespace ui {

class uiQuadCtrl : public GUI {
public:
    static const RuntimeClass classuiQuadCtrl;

    uiQuadCtrl();
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiQuadCtrl() override;
    bool OnDraw(int x, int y, int width, int height) override;

    // Null or a quad without texture clears the quad (the element keeps its size). Otherwise
    // the rectangle must lie at x, y >= 0 with a positive size, else false and nothing
    // changes; the element takes the quad's size.
    bool SetQuad(const gfx::TextureQuad* newQuad);
    bool SetQuadRect(core::HTEXTURE texture, int x, int y, int width, int height, int alpha);
    // The quad, or null when it has no texture.
    gfx::TextureQuad* GetQuad() { return quad.texture ? &quad : nullptr; }

protected:
    gfx::TextureQuad quad{};
};

}  // namespace ui
