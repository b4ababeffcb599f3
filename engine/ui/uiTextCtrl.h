// uiTextCtrl: a one-line text label. The text (code page 936) is drawn in one font and colour,
// aligned inside the element; by default the element takes the size of its text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/EnginePools.h"
#include "engine/ui/GUI.h"

namespace ui {

class uiTextCtrl : public GUI {
public:
    static const RuntimeClass classuiTextCtrl;
    // The size of SetTextF's formatting buffer; longer output is cut.
    static constexpr std::size_t kFormatBuffer = 8192;

    uiTextCtrl();
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiTextCtrl() override;
    bool OnDraw(int x, int y, int width, int height) override;

    // Copies the text (null empties it), measures it and returns its length.
    std::uint32_t SetText(const char* text);
    std::uint32_t SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* GetText() const { return text.c_str(); }
    std::uint32_t SetTextColor(std::uint32_t argb);
    std::uint32_t GetTextColor() const { return textColour; }
    // -1 left/top, 0 centred, 1 right/bottom.
    void SetAlign(int horizontal, int vertical);
    // Measures again in the new font; returns the previous one.
    core::HXFONT SetFont(core::HXFONT newFont);
    core::HXFONT GetFont() const { return font; }
    // With autoSize the element takes the text's size whenever the text is measured. An
    // empty text keeps the last measured size and the element's size.
    void SetAutoSize(bool on);
    SIZE GetTextSize() const { return textSize; }

protected:
    SIZE textSize{0, 0};
    bool autoSize = true;
    std::uint32_t textColour = 0xFFFFFFFFu;
    core::HXFONT font = 0;  // 0: the painter's default font, taken at the first measurement
    std::int32_t hAlign = -1;
    std::int32_t vAlign = -1;
    std::string text;
};

}  // namespace ui
