// uiListHeaderButton: the caption, the visual state and the three-piece drawing.
#include "engine/ui/uiListHeaderButton.h"

#include <memory>

#include "engine/res/Animation.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiTextCtrl.h"

using namespace gfx;
using namespace res;

namespace ui {

uiListHeaderButton::uiListHeaderButton() = default;
uiListHeaderButton::~uiListHeaderButton() = default;

// The unique_ptr owns the caption until AddChild has attached it, so a failure on the way deletes
// it and leaves caption_ null.
bool uiListHeaderButton::OnCreate(int width, int height) {
    auto caption = std::make_unique<uiTextCtrl>();
    if (!caption->Create("标题栏内容", width, height, nullptr, nullptr) ||
        !AddChild(caption.get(), 0, 0))
        return false;
    caption_ = caption.release();
    caption_->EnableInput(false);
    caption_->SetTextColor(0xFF000000);
    caption_->SetText(GetName());
    // Centring needs the caption's final size, so it comes after SetText. A 30 x 12 caption in a
    // 45 x 18 header goes to (7, 3).
    caption_->MoveTo((width - caption_->GetWidth()) / 2, (height - caption_->GetHeight()) / 2);
    return true;
}

void uiListHeaderButton::OnSize(int width, int height) {
    if (caption_) caption_->SetSize(width, height);
}

void uiListHeaderButton::OnClick() {}

void uiListHeaderButton::SetState(int state, bool) {
    // Keeping the state within 0 to 2 bounds the frame numbers in OnDraw: the highest is 3 * 2 + 2
    // = 8, the last of kMinFrames.
    visualState_ = static_cast<std::uint8_t>(state >= 0 && state <= 2 ? state : 0);
    Invalidate(nullptr, false);
}

bool uiListHeaderButton::OnDraw(int x, int y, int width, int height) {
    if (GetFrameCount() < kMinFrames) return true;
    const RECT rect{x, y, x + width, y + height};
    RECT visible;
    if (!UpdateDrawRect(&rect, &visible, false)) return true;
    const FrameInstance* left = GetFrameInfo(3u * visualState_);
    const FrameInstance* middle = GetFrameInfo(3u * visualState_ + 1);
    const FrameInstance* right = GetFrameInfo(3u * visualState_ + 2);
    Painter* painter = GetPainter();
    painter->DrawTexture(nullptr, x, y, 0, 0, 0, &left->quad);
    // A header narrower than its caps has no middle.
    const int span = width - left->quad.width - right->quad.width;
    // With a width of 60 and caps of 10 the middle starts at x + 10 and covers 40 pixels.
    if (span > 0)
        painter->DrawTexture(nullptr, x + left->quad.width, y, span, middle->quad.height, 0,
                             &middle->quad);
    // Placed from the right edge and drawn last, so in a narrow header the right cap covers part
    // of the left one.
    painter->DrawTexture(nullptr, x + width - right->quad.width, y, 0, 0, 0, &right->quad);
    return true;
}

}  // namespace ui
