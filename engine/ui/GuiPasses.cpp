// GUI: pictures, sounds, motion, the update and draw passes, dirty rectangles, hit testing
// and mouse delivery.
#include <algorithm>

#include "engine/media/Sound.h"
#include "engine/res/Animation.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/GUI.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"

using namespace gfx;
using namespace res;
using namespace media;

namespace ui {

namespace {

// Right and bottom are exclusive, so a zero or inverted extent holds no pixels and a zeroed RECT
// counts as empty.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An empty operand is dropped before min and max run. Otherwise joining {0,0,0,0} with
// {50,50,60,60} would stretch the result to {0,0,60,60} instead of keeping {50,50,60,60}.
RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Rectangles that don't meet produce inverted edges, which are normalised to all zeros. Two
// results with nothing visible therefore compare equal in Same.
RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{} : r;
}

}  // namespace

// --- Picture -----------------------------------------------------------------------------

Animation* GUI::EnsureAnimation() {
    // Created with the first picture and reused for later ones, so the setters rebuild one object
    // instead of replacing it.
    if (!a_->animation) a_->animation = std::make_unique<Animation>();
    return a_->animation.get();
}

std::int32_t GUI::SetAnimation(const char* animation, int firstFrame, int frameCount,
                               bool resizeToImage) {
    ResourceManager* manager = GetResourceManager();
    // Tested before EnsureAnimation, so a null or unknown name leaves the current picture as it
    // was.
    if (!manager || !animation || !GetAnimationData(animation)) return 0;
    Animation* picture = EnsureAnimation();
    const bool built = manager->BuildAnimation(*picture, animation, firstFrame, frameCount);
    // Runs before the result is checked, so the work bit agrees with the picture's step count
    // whether or not the build succeeded.
    RefreshPictureWork();
    if (!built) return 0;
    // The size comes from the finished picture, so this has to follow the build.
    if (resizeToImage) SetSize(picture->GetWidth(), picture->GetHeight());
    a_->createInfo.imageKind = 2;
    return 1;
}

std::int32_t GUI::SetTextureImage(const char* texture, int x, int y, int width, int height,
                                  int offsetX, int offsetY, int alpha, bool resizeToImage) {
    ResourceManager* manager = GetResourceManager();
    if (!manager || !texture || !GetResource(kResourceTexture, texture)) return 0;
    Animation* picture = EnsureAnimation();
    const bool built = manager->BuildTextureAnimation(*picture, texture, x, y, width, height,
                                                      offsetX, offsetY, alpha);
    RefreshPictureWork();
    if (!built) return 0;
    if (resizeToImage) SetSize(picture->GetWidth(), picture->GetHeight());
    a_->createInfo.imageKind = 1;
    return 1;
}

std::int32_t GUI::GetImageWidth() const {
    return a_->animation ? a_->animation->GetWidth() : 0;
}

std::int32_t GUI::GetImageHeight() const {
    return a_->animation ? a_->animation->GetHeight() : 0;
}

std::uint32_t GUI::GetFrameCount() const {
    return a_->animation ? static_cast<std::uint32_t>(a_->animation->GetFrameCount()) : 0;
}

FrameInstance* GUI::GetFrameInfo(std::uint32_t index) const {
    return a_->animation ? a_->animation->GetFrame(static_cast<int>(index)) : nullptr;
}

void GUI::SetAlpha(int alpha, int mode, int frame) {
    if (a_->animation) a_->animation->SetAlpha(alpha, mode, frame);
}

std::int32_t GUI::SetFrame(int index, bool silent, bool force) {
    return a_->animation ? a_->animation->SetFrame(index, silent, force) : 0;
}

void GUI::PlayAnimation(int loops, int step, bool muteEffects) {
    if (a_->animation) a_->animation->Play(loops, step, muteEffects);
    RefreshPictureWork();
}

void GUI::RefreshPictureWork() {
    // Compares with zero rather than testing for a positive count, as OnUpdate does. The bit must
    // follow each change to the steps, because UpdateChildren passes over elements without work.
    SetWork(kWorkPicture, a_->animation && a_->animation->GetStepsLeft() != 0);
}

bool GUI::SetStretch(bool stretch) {
    // The first argument lists the bits to set and the second those to clear, so exactly one of
    // them carries kGuiStretch.
    SetFlags(stretch ? kGuiStretch : 0, stretch ? 0 : kGuiStretch);
    Invalidate(nullptr, true);
    return (a_->flags & kGuiStretch) != 0;
}

// --- Sound -----------------------------------------------------------------------------------

DWORD GUI::PlaySound(const char* effect, int volume, int pan, float speed, bool loop) {
    if (IsSoundMuted() || !effect) return 0;
    const HSAMPLE sample = GetEffectResource(effect);
    if (!sample) return 0;
    return PlaySoundEffectEx(sample, volume, pan, speed, loop);
}

bool GUI::IsSoundMuted() const {
    // An element that is not attached to a root counts as not muted.
    return a_->root && a_->root->IsSoundMuted();
}

bool GUI::EnableSound(bool on) {
    return a_->root ? a_->root->EnableSound(on) : false;
}

// --- Motion ------------------------------------------------------------------------------

void GUI::QueueMoveStep(int dx, int dy) {
    a_->moveSteps.push_back({dx, dy});
    SetWork(kWorkMoves, true);
}

void GUI::ClearMoveSteps() {
    a_->moveSteps.clear();
    SetWork(kWorkMoves, false);
}

// Adds the queued steps to the current position without moving anything. At (10,10) with steps
// (5,0), (5,0), (0,0) it yields (20,10) and returns 3, since the closing step is counted too.
std::int32_t GUI::GetTargetPos(POINT* out) const {
    POINT p{a_->x, a_->y};
    for (const MoveStep& s : a_->moveSteps) {
        p.x += s.dx;
        p.y += s.dy;
    }
    if (out) *out = p;
    return static_cast<std::int32_t>(a_->moveSteps.size());
}

namespace {

// Where a new move starts: the end of the queue when appending, else the current position
// with the queue emptied. False when nothing is queued and the element is at (x, y)
// already: the move is then the single closing step. A queued move to the same end point
// still takes its frames.
bool MoveStart(GUI& element, bool append, int x, int y, POINT& start) {
    // Clearing comes first, so without append the queue is empty and GetTargetPos below yields the
    // current position.
    if (!append) element.ClearMoveSteps();
    if (element.GetMoveSteps().empty() && element.GetX() == x && element.GetY() == y) return false;
    element.GetTargetPos(&start);
    return true;
}

}  // namespace

bool GUI::MoveToInFrames(int x, int y, int frames, bool append) {
    // Rejects zero before it can reach the divisions below.
    if (frames == 0) return false;
    if (POINT start; MoveStart(*this, append, x, y, start)) {
        const int dx = x - start.x, dy = y - start.y;
        // Integer division truncates, so equal steps may fall short and the remainder gets a step
        // of its own. For dx = 10 and frames = 4 that is four steps of 2, one of 2, then the
        // closing step: six updates in all. For negative distances quotient and remainder are both
        // negative, so the sum still comes out exactly.
        for (int i = 0; i < frames; ++i) QueueMoveStep(dx / frames, dy / frames);
        if (dx % frames || dy % frames) QueueMoveStep(dx % frames, dy % frames);
    }
    // The zero step moves nothing, but OnUpdate takes it off the queue and then reports
    // OnMoveDone. This way a move to the position already held is also reported, on a later update
    // rather than inside this call.
    QueueMoveStep(0, 0);
    return true;
}

bool GUI::MoveToInFramesAccelerated(int x, int y, int frames, bool append) {
    if (frames == 0) return false;
    if (POINT start; MoveStart(*this, append, x, y, start)) {
        const int dx = x - start.x, dy = y - start.y;
        const float square = static_cast<float>(frames) * static_cast<float>(frames);
        // Step i covers i * a, with a = 2 * d / frames². For dx = 100 and frames = 5, ax is 8 and
        // the loop queues 8, 16, 24 and 32, which makes 80; the last step supplies the missing 20.
        const float ax = 2.0f * static_cast<float>(dx) / square;
        const float ay = 2.0f * static_cast<float>(dy) / square;
        int runX = 0, runY = 0;
        for (int i = 1; i < frames; ++i) {
            // The cast drops fractions towards zero. The running sums hold what was really queued,
            // so the final step can make up the loss and the move ends exactly on the target.
            const int sx = static_cast<int>(static_cast<float>(i) * ax);
            const int sy = static_cast<int>(static_cast<float>(i) * ay);
            QueueMoveStep(sx, sy);
            runX += sx;
            runY += sy;
        }
        if (dx != runX || dy != runY) QueueMoveStep(dx - runX, dy - runY);
    }
    QueueMoveStep(0, 0);
    return true;
}

// --- Update pass -------------------------------------------------------------------------

bool GUI::OnUpdate(float) {
    if (Animation* picture = a_->animation.get(); picture && picture->GetStepsLeft() != 0) {
        picture->Tick(IsSoundMuted());
        if (picture->GetStepsLeft() == 0) {
            // Cleared before the handler runs, so a handler that starts the animation again keeps
            // the bit it sets.
            SetWork(kWorkPicture, false);
            OnAnimationDone();
        }
    }
    if (!a_->moveSteps.empty()) {
        // Copied, because pop_front destroys the queued element before the step is used.
        const MoveStep step = a_->moveSteps.front();
        a_->moveSteps.pop_front();
        // Done before MoveTo and OnMoveDone, so steps queued during either of them set the bit
        // again and keep it.
        if (a_->moveSteps.empty()) SetWork(kWorkMoves, false);
        if (step.dx || step.dy) MoveTo(a_->x + step.dx, a_->y + step.dy);
        // The queue is looked at afresh: if steps were added while moving, the completion report
        // waits until those are used up too.
        if (a_->moveSteps.empty()) OnMoveDone();
    }
    return true;
}

bool GUI::HasNoChildren() const {
    // Without changes since the last snapshot, the snapshot lists the children.
    return a_->changeCount == 0 ? a_->snapshot.empty() : a_->children.empty();
}

void GUI::RefreshSnapshot() {
    // The copy is made only after a change to the children; otherwise the passes reuse the list
    // from an earlier frame.
    if (a_->changeCount > 0) {
        a_->changeCount = 0;
        a_->snapshot.assign(a_->children.begin(), a_->children.end());
    }
    if (!(a_->work & kWorkDeletes)) return;
    // Deleting waits until the snapshot has been brought up to date, because the old one may still
    // list these elements.
    for (GUI* g : a_->deferredDeletes) delete g;
    a_->deferredDeletes.clear();
    SetWork(kWorkDeletes, false);
}

void GUI::UpdateTree(float dt) {
    // A false result from OnUpdate holds back the children only; the drag step below still runs.
    if (OnUpdate(dt)) UpdateChildren(dt);
    if (!(a_->work & kWorkHeld)) return;  // the drag step is the held element's
    uiRoot* root = a_->root;
    if (root && root->LButtonTarget() == this && (a_->flags & kGuiInputEnabled) &&
        (a_->flags2 & kGuiDraggable)) {
        // The grab offset is the mouse's place inside the element, so subtracting it keeps the
        // same spot under the cursor: mouse (120,80) with grab (20,10) puts the corner at
        // (100,70).
        POINT wanted{LastMousePos.x - a_->grabX, LastMousePos.y - a_->grabY};
        if (wanted.x != a_->screenX || wanted.y != a_->screenY) {
            // The handler gets the address of the wanted position and can change it, for instance
            // to confine the drag, before the move is made.
            OnDrag(&wanted);
            MoveToScreen(wanted.x, wanted.y);
            OnDragged();
            a_->flags2 |= kGuiDragged;
        }
    }
}

void GUI::UpdateChildren(float dt) {
    if (HasNoChildren()) return;
    RefreshSnapshot();
    // By index: a handler may replace the snapshot; its elements are all alive. A subtree
    // without work is skipped: its updates would do nothing.
    for (std::size_t i = 0; i < a_->snapshot.size(); ++i) {
        GUI* child = a_->snapshot[i];
        // Since the recursion goes through UpdateTree, an inactive child stops updates for its
        // whole subtree.
        if ((child->a_->flags & kGuiActive) && child->a_->workCount) child->UpdateTree(dt);
    }
}

// --- Draw pass and dirty rectangles ------------------------------------------------------

void GUI::Draw() {
    // The element draws before its children, so they land on top of it. An OnDraw that returns
    // false suppresses the children.
    if (OnDraw(a_->screenX, a_->screenY, a_->width, a_->height)) DrawChildren();
}

void GUI::DrawChildren() {
    if (HasNoChildren()) return;
    RefreshSnapshot();
    // The walk runs once a frame over elements that have left the cache since: the children
    // are fetched at once, and the next one's data while this one is drawn.
    for (GUI* child : a_->snapshot) __builtin_prefetch(child);
    // Walked by index with the size read each round, so a snapshot replaced during a child's Draw
    // does not leave an iterator dangling.
    for (std::size_t i = 0; i < a_->snapshot.size(); ++i) {
        GUI* child = a_->snapshot[i];
        if (i + 1 < a_->snapshot.size()) __builtin_prefetch(a_->snapshot[i + 1]->a_.get());
        // Comes before the visibility test, so a child that was just hidden still has its old area
        // reported for repainting.
        if (child->a_->flags & kGuiDirty) child->a_->RefreshDrawRect(*child);
        if (child->a_->flags & kGuiVisible) child->Draw();
    }
}

// Only marks the element; the painter hears of the rectangles later, when RefreshDrawRect handles
// the dirty bit. The extra rectangle is merged into drawnRect so that it is reported along with
// the old area.
RECT GUI::Invalidate(const RECT* extra, bool recursive) {
    a_->flags |= kGuiDirty;
    gfx::NoteDrawChange();
    if (extra) a_->drawnRect = Union(a_->drawnRect, *extra);
    if (recursive)
        for (GUI* child : a_->children) child->Invalidate(nullptr, true);
    return a_->drawnRect;
}

RECT GUI::InvalidateNow(const RECT* extra, bool recursive) {
    Invalidate(extra, recursive);
    // Reports the rectangles to the painter immediately instead of waiting for the draw pass, and
    // clears the dirty bit again.
    a_->RefreshDrawRect(*this);
    return a_->drawnRect;
}

bool GUI::UpdateDrawRect(const RECT* rectangle, RECT* visible, bool force) {
    if (!rectangle) return false;
    RECT ignored;
    return a_->UpdateDrawRect(*rectangle, visible ? visible : &ignored, force);
}

RECT GUI::SetClip(int x, int y, int width, int height) {
    if (Painter* painter = GetPainter()) painter->SetClip(x, y, width, height);
    // This is the requested rectangle, returned even without a painter; it is not read back from
    // the clip in force.
    return RECT{x, y, x + width, y + height};
}

// Returns whether anything is left to draw after clipping. Without a painter it returns false and
// leaves *visible unwritten, so callers must test the result first.
bool GuiAttributes::UpdateDrawRect(const RECT& rectangle, RECT* visible, bool force) {
    Painter* painter = root ? root->GetRootPainter() : nullptr;
    if (!painter) return false;
    RECT clip{};
    painter->GetClip(&clip);
    bool result = true;
    // An empty clip means no clipping. Otherwise {0,0,100,50} under the clip {80,0,200,200} leaves
    // {80,0,100,50}.
    if (Empty(clip)) {
        *visible = rectangle;
    } else {
        *visible = Intersection(rectangle, clip);
        result = !Empty(*visible);
    }
    // An unchanged rectangle needs no repaint unless forced; callers force it when the frame
    // changed in place.
    if (Same(*visible, drawnRect) && !force) return result;
    // Both areas are needed: the old one to restore what the element uncovers, the new one to show
    // it. drawnRect may be overwritten only after the old value has been reported.
    painter->Invalidate(&drawnRect);
    painter->Invalidate(visible);
    drawnRect = *visible;
    return result;
}

// Computes where the current frame lands. With x = 100, y = 50, offset (3,-2) and a 32 by 16 quad
// the result is {103,48,135,64}; with stretch the passed width and height replace the quad's.
// Without a frame, out stays untouched.
bool GUI::FrameRect(int x, int y, int width, int height, RECT& out) const {
    const Animation* picture = a_->animation.get();
    const FrameInstance* frame = picture ? picture->GetCurrentFrame() : nullptr;
    if (!frame) return false;
    out.left = x + frame->offsetX;
    out.top = y + frame->offsetY;
    if (a_->flags & kGuiStretch) {
        out.right = out.left + width;
        out.bottom = out.top + height;
    } else {
        out.right = out.left + frame->quad.width;
        out.bottom = out.top + frame->quad.height;
    }
    return true;
}

void GuiAttributes::RefreshDrawRect(GUI& self) {
    flags &= ~kGuiDirty;
    if (Painter* painter = root ? root->GetRootPainter() : nullptr) {
        // Reported unconditionally, because UpdateDrawRect stays silent when the rectangle is the
        // same and a change of content in place would be missed.
        painter->Invalidate(&drawnRect);
        RECT rect, visible;
        if (animation) {
            if (self.FrameRect(screenX, screenY, width, height, rect))
                UpdateDrawRect(rect, &visible, animation->FrameChanged());
        } else {
            rect = RECT{screenX, screenY, screenX + width, screenY + height};
            UpdateDrawRect(rect, &visible, false);
        }
    }
    // The live children: a stale snapshot may still list elements already deleted.
    for (GUI* child : children)
        if (child->a_->flags & kGuiDirty) child->a_->RefreshDrawRect(*child);
}

bool GUI::OnDraw(int x, int y, int width, int height) {
    Animation* picture = a_->animation.get();
    if (!picture || picture->GetFrameCount() == 0) return true;
    const FrameInstance* frame = picture->GetCurrentFrame();
    if (!frame) return true;
    RECT rect, visible;
    FrameRect(x, y, width, height, rect);
    // The order matters: visible is filled in only when the call gets a painter. Leaving here
    // keeps the frame-changed mark, so the change still forces a repaint later.
    if (!a_->UpdateDrawRect(rect, &visible, picture->FrameChanged()) || Empty(visible)) return true;
    Painter* painter = GetPainter();
    const bool stretch = (a_->flags & kGuiStretch) != 0;
    const int drawW = stretch ? rect.right - rect.left : 0;
    const int drawH = stretch ? rect.bottom - rect.top : 0;
    int oldMode = 0;
    const bool blend = frame->method != 0;
    if (blend) {
        // Methods outside 1 to 3 fall back to mode 0; method 7, for example, draws with mode 0 and
        // still restores the old mode afterwards.
        const int mode = frame->method >= 1 && frame->method <= 3 ? frame->method : 0;
        oldMode = painter->SetBlendMode(mode);
    }
    // The box spans the whole picture from the element's position, without the frame's offset, and
    // is passed only when the picture asks for clipping.
    const RECT box{x, y, x + picture->GetWidth(), y + picture->GetHeight()};
    painter->DrawTexture(picture->GetClip() ? &box : nullptr, rect.left, rect.top, drawW, drawH, 0,
                         &frame->quad);
    // The painter is shared, so the previous mode is put back before children and later elements
    // draw.
    if (blend) painter->SetBlendMode(oldMode);
    // Cleared only after a real draw; until then UpdateDrawRect keeps being forced.
    picture->ClearFrameChanged();
    return true;
}

// --- Hit testing and mouse delivery ------------------------------------------------------

bool GUI::CoversScreenPoint(const POINT& point) const {
    return point.x >= a_->screenX && point.x <= a_->screenX + a_->width && point.y >= a_->screenY &&
           point.y <= a_->screenY + a_->height;
}

GUI* GUI::HitTestTree(const POINT* point) {
    uiRoot* root = a_->root;
    if (root) {
        if (root->IsMouseOutside()) return nullptr;
        // Checked before descending, so with a root, children are reachable only where they
        // overlap their parent.
        if (!CoversScreenPoint(*point)) return nullptr;
    }
    // Set on the way down, parent before child, so a tracked descendant under the point is
    // reported after its tracked ancestors.
    if ((a_->flags2 & kGuiHoverTracked) && root) root->SetTrackedHover(this);
    // The element's own test gets local coordinates and its answer is final, even null; the
    // children are not searched here.
    if (a_->flags & kGuiOwnHitTest) return HitTest(point->x - a_->screenX, point->y - a_->screenY);
    // Drawing runs forwards and puts later children on top, so the search runs backwards to meet
    // the topmost first.
    for (auto it = a_->children.rbegin(); it != a_->children.rend(); ++it) {
        GUI* child = *it;
        // Both bits are required. A hidden or disabled child is passed over with its subtree, and
        // the point falls to a sibling below or to this element.
        if ((child->a_->flags & (kGuiVisible | kGuiInputEnabled)) !=
            (kGuiVisible | kGuiInputEnabled))
            continue;
        if (GUI* hit = child->HitTestTree(point)) return hit;
    }
    return this;
}

}  // namespace ui
