// uiScrollBar: building the parts, layout, arrows, track presses and thumb drags.
#include "engine/ui/uiScrollBar.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/res/AnimationData.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/uiButton.h"

using namespace res;

namespace ui {

const RuntimeClass uiScrollBar::classuiScrollBar = {"uiScrollBar", sizeof(uiScrollBar),
                                                    &GUI::classGUI};

uiScrollBar::uiScrollBar() = default;
uiScrollBar::~uiScrollBar() = default;

const RuntimeClass* uiScrollBar::GetRuntimeClass() const {
    return &classuiScrollBar;
}

// Fails before anything is created when the style is null or its animation cannot be found. The
// animation gives the thickness, and minLength can only lengthen the bar along its axis: a 16 by
// 64 animation with minLength 200 makes a vertical bar of 16 by 200.
bool uiScrollBar::Create(const char* name, const ScrollBarStyle* style, int minLength,
                         GUI* notifyTarget) {
    if (!style) return false;
    const AnimationData* data = GetAnimationData(style->animation);
    if (!data) return false;
    int width = data->GetWidth(), height = data->GetHeight();
    if (style->vertical)
        height = std::max(height, minLength);
    else
        width = std::max(width, minLength);
    // The parts are built from the copy once the bar is attached.
    style_ = *style;
    // OnCreateEx passes this array on as a C string, so the copy must end within its own 260 bytes
    // whatever the caller's array held.
    style_.animation[sizeof style_.animation - 1] = '\0';
    // The user data points at the member, not at the caller's struct, because OnCreateEx reads it
    // later, when the caller's style may be gone.
    return GUI::Create(name, width, height, notifyTarget, &style_);
}

namespace {

// A button from four frames of the animation, attached to the bar at (0, 0); none when it
// cannot be made (a button that was not attached is deleted).
uiButton* AddButton(GUI& bar, const char* name, const char* animation, int firstFrame) {
    // The unique_ptr owns the button until AddChild has accepted it. Releasing it earlier would
    // leak the button on a failed attach.
    auto button = std::make_unique<uiButton>();
    if (!button->CreateFromFrame(name, animation, firstFrame, nullptr)) return nullptr;
    if (!bar.AddChild(button.get(), 0, 0)) return nullptr;
    return button.release();
}

}  // namespace

bool uiScrollBar::OnCreateEx(int, int, const GuiCreateInfo* info) {
    // A bar with a picture of its own has no parts.
    if (!info || info->imageKind != 0) {
        Layout();
        return true;
    }
    const auto* style = static_cast<const ScrollBarStyle*>(info->userData);
    if (!style) return false;
    const AnimationData* data = GetAnimationData(style->animation);
    // Checked before any button is made: the last one starts at frame 8 and takes four, so frames
    // 0 to 11 must exist.
    if (!data || data->GetFrameCount() < kMinFrames) return false;
    vertical_ = style->vertical;
    const char* animation = style->animation;
    if (!(previous_ = AddButton(*this, "SBTN_LAST", animation, 0))) return false;
    previous_->SetAutoRepeat(true);
    if (!(thumb_ = AddButton(*this, "SBTN_MOVE", animation, 4))) return false;
    thumb_->SetDraggable(true);
    if (!(next_ = AddButton(*this, "SBTN_NEXT", animation, 8))) return false;
    next_->SetAutoRepeat(true);
    // Frames count from 0, so the optional thirteenth one has index kMinFrames.
    if (data->GetFrameCount() > kMinFrames) {
        auto track = std::make_unique<GUI>();
        if (!track->CreateFromAnimationRange("SBACK", animation, kMinFrames, 1, 0, 0, nullptr,
                                             nullptr) ||
            !AddChild(track.get(), 0, 0))
            return false;
        track_ = track.release();
        track_->EnableInput(false);  // presses on the track reach the bar
        // The track is attached after the buttons but belongs behind them.
        track_->SendToBack();
    }
    Layout();
    return true;
}

// With no range the only position is 0. Otherwise the result lies in 0 ... range_, so the
// narrowing cast cannot lose anything: with a range of 2147483647, position 2147483000 plus a page
// of 1000 exceeds an int and comes back as 2147483647.
int uiScrollBar::Clamp(std::int64_t position) const {
    return range_ > 0 ? static_cast<int>(std::clamp<std::int64_t>(position, 0, range_)) : 0;
}

int uiScrollBar::SetRange(int range, int page, int step) {
    if (range <= 0) {
        range_ = page_ = step_ = 0;
    } else {
        range_ = range;
        // std::clamp needs its low bound no higher than its high one, which this branch ensures
        // with range at least 1. SetRange(50, 80, 0) gives page 50 and step 1.
        page_ = std::clamp(page, 1, range);
        step_ = std::clamp(step, 1, range);
    }
    const bool enabled = range_ > 0;
    // The parts are tested one by one because the range may be set before OnCreateEx has built
    // them.
    if (previous_) previous_->Enable(enabled);
    if (next_) next_->Enable(enabled);
    if (thumb_) {
        thumb_->Enable(enabled);
        thumb_->SetDraggable(enabled);
        thumb_->Show(enabled);
    }
    // Must come last: the position is clamped against the new range, and Layout may hide the thumb
    // shown above if the bar has no room for it to travel.
    Reposition(position_);
    return 1;
}

int uiScrollBar::SetPosition(int position) {
    Reposition(position);
    return 1;
}

void uiScrollBar::Reposition(std::int64_t position) {
    position_ = Clamp(position);
    Layout();
}

void uiScrollBar::NotifyPosition() {
    Notify(vertical_ ? NotifyVScroll : NotifyHScroll, position_, 0);
}

void uiScrollBar::MoveAndNotify(std::int64_t position) {
    Reposition(position);
    NotifyPosition();
}

// Turns position_ into pixels. In a vertical bar 200 high with arrows of 16 and a thumb of 20,
// free is 148; position 25 of 100 puts the thumb at 37 + 16 = 53. At position 100 it starts at 164
// and ends at 184, where the next arrow begins.
void uiScrollBar::Layout() {
    // A resize can arrive before the parts exist, and a bar with its own picture never gets them.
    if (!previous_ || !thumb_ || !next_) return;
    const bool vertical = vertical_ != 0;
    auto length = [vertical](const GUI* e) { return vertical ? e->GetHeight() : e->GetWidth(); };
    auto place = [vertical](GUI* e, int along) {
        vertical ? e->MoveTo(0, along) : e->MoveTo(along, 0);
    };
    const int total = length(this);
    const int before = length(previous_), after = length(next_);
    const int free = total - before - length(thumb_) - after;
    // Avoids dividing by a zero range. Working in double also keeps free times position from
    // overflowing an int.
    const double ratio = range_ ? static_cast<double>(position_) / range_ : 0.0;
    place(previous_, 0);
    place(thumb_, static_cast<int>(free * ratio) + before);
    thumb_->Show(range_ > 0 && free > 0);
    place(next_, total - after);
    if (track_) {
        place(track_, before);
        const int span = total - after - before;
        vertical ? track_->SetSize(track_->GetWidth(), span)
                 : track_->SetSize(span, track_->GetHeight());
        track_->SetStretch(true);
    }
}

// Overwrites the proposed thickness in place. Without arrows the proposed size passes unchanged.
bool uiScrollBar::OnSizing(std::int32_t* width, std::int32_t* height) {
    // The thickness is the arrows'; the length is free.
    if (previous_) {
        if (vertical_)
            *width = previous_->GetWidth();
        else
            *height = previous_->GetHeight();
    }
    return true;
}

void uiScrollBar::OnSize(int, int) {
    Layout();
}

// Pages towards the press, judged by the thumb's leading edge alone. At position 95 of 100 with
// page 10, a press beyond the thumb gives 105, clamped to 100. A press level with the edge moves
// nothing but still notifies. The base handler runs in every case.
void uiScrollBar::OnLButton(int x, int y, GuiMouseKind kind) {
    if (kind == kMouseDown && range_ > 0 && thumb_) {
        const int at = vertical_ ? y : x;
        const int edge = vertical_ ? thumb_->GetY() : thumb_->GetX();
        std::int64_t position = position_;
        if (at < edge)
            position -= page_;
        else if (at > edge)
            position += page_;
        MoveAndNotify(position);
    }
    GUI::OnLButton(x, y, kind);
}

// The reverse of Layout: corrects the proposed screen position in place, then derives position_
// from it. With 148 pixels of travel and a range of 100, an offset of 37 gives 25. Fractions are
// cut off, so an offset of 1 gives 0.
void uiScrollBar::OnChildDrag(GUI* child, POINT* position) {
    if (child != thumb_ || !thumb_ || !position) return;
    RECT r;
    GetScreenRect(&r);
    const bool vertical = vertical_ != 0;
    const int before = vertical ? previous_->GetHeight() : previous_->GetWidth();
    const int after = vertical ? next_->GetHeight() : next_->GetWidth();
    const int thumb = vertical ? thumb_->GetHeight() : thumb_->GetWidth();
    // Along the bar between the arrows, the low bound first; across it where it was pressed.
    LONG& along = vertical ? position->y : position->x;
    LONG& across = vertical ? position->x : position->y;
    along = std::max<LONG>(along, (vertical ? r.top : r.left) + before);
    // Applied second, so this bound wins when the bar is too short and the two cross.
    along = std::min<LONG>(along, (vertical ? r.bottom : r.right) - (after + thumb));
    across = vertical ? dragOrigin_.x : dragOrigin_.y;
    const int offset = along - (vertical ? GetScreenY() : GetScreenX()) - before;
    const int track = (vertical ? GetHeight() : GetWidth()) - after - thumb - before;
    // A bar too short for its thumb has no track to map the drag onto.
    if (track <= 0) return;
    const int dragged = Clamp(static_cast<int>(static_cast<double>(offset) / track * range_));
    if (dragged != position_) {
        // Set directly instead of through Reposition, since Layout would snap the thumb to the
        // pixel computed from the whole-number position. With a range of 3 and 148 pixels of
        // travel it could then rest only at 0, 49, 98 and 148. The owner hears only of changes
        // here, unlike after clicks.
        position_ = dragged;
        NotifyPosition();
    }
}

// Arrow clicks move by one step, widened to 64 bits before the arithmetic: position 3 less a step
// of 5 is -2, which Clamp turns into 0.
std::int32_t uiScrollBar::OnNotify(GUI* sender, int code, NotifyParam, NotifyParam) {
    if (code == NotifyButtonClick && range_ > 0) {
        if (sender == previous_)
            MoveAndNotify(std::int64_t{position_} - step_);
        else if (sender == next_)
            MoveAndNotify(std::int64_t{position_} + step_);
    } else if (code == NotifyLButton && sender == thumb_ && thumb_) {
        // Taken at the press, before the drag, because OnChildDrag holds the thumb to this
        // coordinate across the bar.
        dragOrigin_ = POINT{thumb_->GetScreenX(), thumb_->GetScreenY()};
    }
    return 0;
}

}  // namespace ui
