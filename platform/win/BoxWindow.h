// The window of a message box: its text wrapped to lines, an icon, and its buttons, drawn
// with BoxFont into a small window of its own. Modal: ShowBoxWindow returns when a button
// is pressed (mouse, Enter or Space on the focused one, Escape or closing the window for
// the box's cancel button). Its loop is its own: while it is up the thread's messages,
// timers and senders wait, and the other windows get no input; what the display reports
// about them meanwhile reaches the program's pump after the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/BoxFont.h"
#include "platform/win/WinTypes.h"

namespace platform {

struct BoxRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

struct BoxButton {
    int id;             // IDOK, IDCANCEL, IDYES or IDNO
    const char* label;  // UTF-8
    BoxRect rect;
};

struct BoxLayout {
    int width = 0, height = 0;
    std::vector<std::u32string> lines;
    int textX = 0, textY = 0;  // top left of the first line
    BoxRect icon;              // empty without an icon
    std::vector<BoxButton> buttons;
    int escapeId = 0;  // the button Escape and closing the window press
};

// Places the text, icon and buttons of a box of that type (MB_ flags).
BoxLayout LayOutBox(BoxFont& font, std::string_view utf8Text, UINT type);

// Paints the box into width x height 0xAARRGGBB pixels, the button at index focused
// marked as the one Enter presses.
void PaintBox(BoxFont& font, const BoxLayout& layout, UINT type, int focused, std::uint32_t* pixels,
              int pitch);

// Shows the box and returns the button pressed; -1 when it cannot be shown (no display the
// window layer can open, or no font).
int ShowBoxWindow(const std::string& utf8Caption, const std::string& utf8Text, UINT type);

}  // namespace platform
