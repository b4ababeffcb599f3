// The generated pictures: a sheet (one texture) and the rectangles of its animation's frames.
#pragma once

#include <string>
#include <vector>

#include "tools/respack/Canvas.h"

namespace respack {

struct FrameRect {
    int x, y, width, height;
};

struct Sheet {
    Canvas canvas{1, 1};
    std::vector<FrameRect> frames;
};

// What a <picture> element of the manifest asks for. Unused values stay 0 or empty.
struct PictureSpec {
    std::string kind;  // fill, panel9, button, check, header, scroll, cards
    int width = 0, height = 0;
    Argb colour = 0, colour2 = 0;
    std::string label;
    bool vertical = false;
    bool hollow = false;  // panel9: a border around a transparent centre
};

// The frame counts of the kinds (0 for an unknown kind).
int FrameCountOf(const std::string& kind);
// Draws the sheet; false with a message for an unknown kind or sizes it cannot draw.
bool DrawPicture(const PictureSpec& spec, Sheet& out, std::string& error);

}  // namespace respack
