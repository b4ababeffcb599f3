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
    std::string kind;  // fill, panel9, button, check, header, scroll, cards, smallcards,
                       // digits, strips, endpanel, sheet, clock
    int width = 0, height = 0;
    Argb colour = 0, colour2 = 0;
    std::string label;  // strips: one label per frame, separated by '|'
    bool vertical = false;
    int count = 0;             // strips: the number of frames
    bool centred = false;      // strips: labels in the middle rather than at the left
    std::vector<int> heights;  // strips: a height per frame (default: all the picture's)
    bool hollow = false;       // panel9: a border around a transparent centre
    int sleep = 0;             // updates each frame stays before the next one
};

// The card faces' frame rectangles on a sheet of 13 columns by 5 rows (clubs, diamonds,
// hearts, spades from ace to king; then the black joker, the red joker and the back), the
// layout of the rendered card themes: frame id - 1 for ids 1-54, the back last.
std::vector<FrameRect> ThemeCardFrames(int cardWidth, int cardHeight);

// The frame counts of the kinds (0 for an unknown kind).
int FrameCountOf(const std::string& kind);
// Draws the sheet; false with a message for an unknown kind or sizes it cannot draw.
bool DrawPicture(const PictureSpec& spec, Sheet& out, std::string& error);

}  // namespace respack
