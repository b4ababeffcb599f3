// uiStyleCtrl: a skinned panel of any size drawn from the frames of its picture, each frame
// one piece of the skin. The frame count chooses the layout: 9 (corners, edges and centre),
// 8 (the same without centre), 4 (corners), 3 (two ends and a middle) or 2 (two ends); the
// corners and ends keep their size and the edges and the middle repeat over the rest. With
// any other count the element draws its current frame like a plain element.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/GUI.h"

namespace ui {

class uiStyleCtrl : public GUI {
public:
    static const RuntimeClass classuiStyleCtrl;

    // One piece of the skin: frame `frame` drawn over the rectangle.
    struct Piece {
        int frame;
        RECT rect;
    };

    uiStyleCtrl();
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiStyleCtrl() override;
    bool OnDraw(int x, int y, int width, int height) override;

    // The pieces of a skin whose frames have the given sizes, laid over (x, y, width, height);
    // empty for a frame count without a layout.
    static std::vector<Piece> Layout(const std::vector<SIZE>& frames, bool vertical, int x, int y,
                                     int width, int height);

    bool IsVertical() const { return vertical != 0; }

protected:
    std::int32_t vertical = 0;  // orients the two- and three-piece layouts
};

}  // namespace ui
