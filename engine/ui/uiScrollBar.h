// uiScrollBar: a horizontal or vertical scroll bar built from one animation resource: two
// arrow buttons, a draggable thumb and an optional track picture. It keeps a position from 0
// to its range and reports it to its owner (NotifyHScroll or NotifyVScroll, p1 the position)
// after arrow clicks, track presses and thumb drags; it scrolls nothing itself.
//
// The animation has at least 12 frames: 0-3 the previous (left or top) arrow, 4-7 the thumb,
// 8-11 the next arrow, each a four-state button; a 13th frame is the track, stretched.
#pragma once

#include <cstdint>

#include "engine/ui/GUI.h"

namespace ui {

class uiButton;

struct ScrollBarStyle {
    std::int32_t vertical = 1;  // 0 horizontal, else vertical
    char animation[260] = {};   // resource name of the bar's animation
};

class uiScrollBar : public GUI {
public:
    static const RuntimeClass classuiScrollBar;
    static constexpr int kMinFrames = 12;

    uiScrollBar();
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiScrollBar() override;
    bool OnCreateEx(int width, int height, const GuiCreateInfo* info) override;
    bool OnSizing(std::int32_t* width, std::int32_t* height) override;
    void OnSize(int width, int height) override;
    void OnLButton(int x, int y, GuiMouseKind kind) override;
    void OnChildDrag(GUI* child, POINT* position) override;
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) override;

    using GUI::Create;
    // False when the style's animation does not exist. The bar is as thick as the animation
    // and at least minLength long; its parts are built when it is first added to a parent.
    // The style is copied.
    bool Create(const char* name, const ScrollBarStyle* style, int minLength, GUI* notifyTarget);

    // range <= 0 disables the bar (range, page and step 0); else page and step are kept in
    // 1 ... range. The position is pulled into the range. No notification.
    int SetRange(int range, int page, int step);
    // Clamped to 0 ... range; no notification.
    int SetPosition(int position);
    int GetPosition() const { return position_; }
    int GetRange() const { return range_; }
    int GetPage() const { return page_; }
    int GetStep() const { return step_; }
    bool IsVertical() const { return vertical_ != 0; }
    // NotifyHScroll (horizontal) or NotifyVScroll (vertical) with the position.
    void NotifyPosition();

    uiButton* GetPreviousButton() const { return previous_; }
    uiButton* GetThumb() const { return thumb_; }
    uiButton* GetNextButton() const { return next_; }
    GUI* GetTrack() const { return track_; }

private:
    void Layout();
    // Wide, so that a step or a page past either end of a large range is still clamped.
    int Clamp(std::int64_t position) const;
    // Sets the position, clamped to the range, and lays the thumb out again.
    void Reposition(std::int64_t position);
    // Reposition, then tells the owner, changed or not.
    void MoveAndNotify(std::int64_t position);

    std::int32_t position_ = 0;
    std::int32_t step_ = 1;
    std::int32_t page_ = 10;
    std::int32_t range_ = 100;
    std::int32_t vertical_ = 1;
    GUI* track_ = nullptr;
    uiButton* previous_ = nullptr;  // "SBTN_LAST"
    uiButton* thumb_ = nullptr;     // "SBTN_MOVE"
    uiButton* next_ = nullptr;      // "SBTN_NEXT"
    POINT dragOrigin_{0, 0};        // window position of the thumb at its last press
    ScrollBarStyle style_;
};

}  // namespace ui
