/*
 * Holds a string and draws it aligned within the element. Changes to text or font pass through
 * SetAutoSize, which measures the text into textSize and may resize the element; OnDraw aligns
 * with that stored size and does not measure again. Colour and alignment do not affect the
 * measurement, so their setters only ask for a repaint.
 */
#include "engine/ui/uiTextCtrl.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/gfx/GlyphFont.h"
#include "engine/ui/PainterApi.h"

using namespace core;
using namespace gfx;

namespace ui {

const RuntimeClass uiTextCtrl::classuiTextCtrl = {"uiTextCtrl", sizeof(uiTextCtrl), &GUI::classGUI};

uiTextCtrl::uiTextCtrl() = default;
uiTextCtrl::~uiTextCtrl() = default;

const RuntimeClass* uiTextCtrl::GetRuntimeClass() const {
    return &classuiTextCtrl;
}

std::uint32_t uiTextCtrl::SetText(const char* newText) {
    text = newText ? newText : "";
    SetAutoSize(autoSize);
    return static_cast<std::uint32_t>(text.size());
}

// The buffer starts zeroed, so a null format sets an empty text. Longer output is cut to
// kFormatBuffer - 1 characters. If the allocation fails, the old text stays and its length is
// returned.
std::uint32_t uiTextCtrl::SetTextF(const char* format, ...) {
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBuffer]());
    if (!buffer) return static_cast<std::uint32_t>(text.size());
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer.get(), kFormatBuffer, format, args);
        va_end(args);
    }
    return SetText(buffer.get());
}

std::uint32_t uiTextCtrl::SetTextColor(std::uint32_t argb) {
    textColour = argb;
    Invalidate(nullptr, false);
    return textColour;
}

void uiTextCtrl::SetAlign(int horizontal, int vertical) {
    hAlign = horizontal;
    vAlign = vertical;
    Invalidate(nullptr, false);
}

HXFONT uiTextCtrl::SetFont(HXFONT newFont) {
    const HXFONT previous = font;
    font = newFont;
    SetAutoSize(autoSize);
    return previous;
}

void uiTextCtrl::SetAutoSize(bool on) {
    autoSize = on;
    // Empty text leaves the font, the measured size and the element's size as they were.
    if (!text.empty()) {
        // Font 0 is replaced by the painter's default. Without a painter it stays 0, and the next
        // call tries again.
        if (font == 0) {
            Painter* painter = GetPainter();
            font = painter ? painter->GetDefaultFont() : 0;
        }
        textSize = MeasureXFontText(font, text.c_str());
        Invalidate(nullptr, false);
        if (autoSize) SetSize(textSize.cx, textSize.cy);
    }
    Invalidate(nullptr, false);
}

namespace {

// Where text of `size` starts in a span of `span` pixels at `origin`.
int Aligned(int origin, int span, int size, int align) {
    // For a span of 100 at 10 and a size of 40, 0 centres at 40, 1 gives 70 at the far end, and
    // other values give 10. Centred text larger than the span starts before the origin.
    if (align == 0) return origin + (span - size) / 2;
    if (align == 1) return origin + span - size;
    return origin;
}

}  // namespace

bool uiTextCtrl::OnDraw(int x, int y, int width, int height) {
    if (text.empty()) return true;
    const RECT rect{x, y, x + width, y + height};
    RECT visible{};
    if (!UpdateDrawRect(&rect, &visible, false)) return true;
    Painter* painter = GetPainter();
    if (!painter) return true;
    const HXFONT previous = painter->SetFont(font);
    // Aligned to the full rectangle, so the text does not shift when part of the element is
    // hidden.
    painter->DrawText(&visible, Aligned(x, width, textSize.cx, hAlign),
                      Aligned(y, height, textSize.cy, vAlign), 0, 0, textColour, text.c_str());
    painter->SetFont(previous);
    return true;
}

}  // namespace ui
