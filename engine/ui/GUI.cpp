// GUI: data, class records, creation, tree operations, position and size, state, names,
// notifications, root access and the default virtual operations.
#include "engine/ui/GUI.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/res/Animation.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

using namespace gfx;

namespace ui {

POINT LastMousePos;

// The null base ends the walk in IsKindOf.
const RuntimeClass GUI::classGUI = {"GUI", sizeof(GUI), nullptr};

GuiAttributes::GuiAttributes() = default;
GuiAttributes::~GuiAttributes() = default;

// Ends the process when the attributes cannot be allocated, so the other methods use a_ without a
// null check.
GUI::GUI() : a_(new (std::nothrow) GuiAttributes) {
    if (!a_) {
        MessageBoxA(nullptr, "无法构建UI属性系统!", "严重错误", MB_ICONERROR);
        std::exit(-1);
    }
}

GUI::~GUI() {
    // Deferred deletions first, then the children bottom to top, each told first.
    for (GUI* g : a_->deferredDeletes) delete g;
    a_->deferredDeletes.clear();
    while (!a_->children.empty()) {
        GUI* child = a_->children.front();
        a_->children.pop_front();
        // The child is already out of the list and unlinked here, so a RemoveChild for it from its
        // own OnDetach finds nothing and cannot queue it for a second deletion.
        child->a_->linked = false;
        child->OnDetach(true);
        delete child;
    }
    // A child's OnDetach may have removed a sibling with deferred deletion meanwhile.
    for (GUI* g : a_->deferredDeletes) delete g;
    a_->deferredDeletes.clear();
    a_->snapshot.clear();
    a_->moveSteps.clear();
    a_->animation.reset();
}

// --- Default virtual operations -------------------------------------------------------

const RuntimeClass* GUI::GetRuntimeClass() const {
    return &classGUI;
}

GUI* GUI::HitTest(int, int) {
    return this;
}

// The form AddChild calls. By default it drops the create info, so a class that does not need it
// can override OnCreate alone.
bool GUI::OnCreateEx(int width, int height, const GuiCreateInfo*) {
    return OnCreate(width, height);
}

bool GUI::OnCreate(int, int) {
    return true;
}

bool GUI::OnAddChild(GUI* child, int, int) {
    // Accepts only a child whose Create has succeeded; AddChild asks this before it changes
    // anything in the child.
    return child && (child->a_->flags & kGuiCreated);
}

// MoveTo calls this before it stores the position. An override may change the values through the
// pointers, or return false to refuse the move. OnSizing does the same for SetSize.
bool GUI::OnMoving(std::int32_t*, std::int32_t*) {
    return true;
}

bool GUI::OnSizing(std::int32_t*, std::int32_t*) {
    return true;
}

void GUI::OnMove(int, int) {}

void GUI::OnSize(int width, int height) {
    // Works on a copy of the list, because a child may add or remove elements in its OnParentSize,
    // which would invalidate iterators into the deque.
    const std::vector<GUI*> children(a_->children.begin(), a_->children.end());
    for (GUI* child : children) child->OnParentSize(width, height);
}

void GUI::OnMoveDone() {
    Notify(NotifyMoveDone, 0, 0);
}

void GUI::OnAnimationDone() {
    Notify(NotifyAnimationDone, 0, 0);
}

void GUI::OnMouseEnter() {
    Notify(NotifyMouseEnter, 0, 0);
}

void GUI::OnMouseLeave() {
    Notify(NotifyMouseLeave, 0, 0);
}

void GUI::OnMouseMove(int, int) {}

namespace {

NotifyParam PackPoint(int x, int y) {
    // x goes into the low 16 bits and y into the high 16: (10, 20) becomes 0x0014000A. Without the
    // mask a negative x would set the bits of y as well. Receivers must sign-extend each half to
    // get negative coordinates back.
    return static_cast<NotifyParam>((static_cast<std::uint32_t>(x) & 0xFFFF) |
                                    ((static_cast<std::uint32_t>(y) & 0xFFFF) << 16));
}

}  // namespace

void GUI::OnLButton(int x, int y, GuiMouseKind kind) {
    Notify(NotifyLButton, kind, PackPoint(x, y));
}

void GUI::OnRButton(int x, int y, GuiMouseKind kind) {
    Notify(NotifyRButton, kind, PackPoint(x, y));
}

void GUI::OnMButton(int x, int y, GuiMouseKind kind) {
    Notify(NotifyMButton, kind, PackPoint(x, y));
}

void GUI::OnMouseWheel(int x, int y, bool up) {
    // An element that does not handle the wheel passes it on, and the default handlers carry it
    // further until one overrides this or no target is left. Adding the element's position turns
    // local coordinates into the parent's: for an element at (30, 40), the point (5, 5) arrives as
    // (35, 45).
    if (GUI* target = NotifyTargetOrParent()) target->OnMouseWheel(x + a_->x, y + a_->y, up);
}

void GUI::OnDrag(POINT* position) {
    if (GUI* target = NotifyTargetOrParent()) target->OnChildDrag(this, position);
}

void GUI::OnDragged() {
    if (GUI* target = NotifyTargetOrParent()) target->OnChildDragged(this);
}

void GUI::OnDragEnd() {
    if (GUI* target = NotifyTargetOrParent()) target->OnChildDragEnd(this);
}

void GUI::OnShow(bool) {}
void GUI::OnDetach(bool) {}
void GUI::OnRoleChange(RootRole, bool) {}
void GUI::OnSysKey(WPARAM, LPARAM, bool) {}
void GUI::OnKey(WPARAM, LPARAM, bool) {}
void GUI::OnChar(WPARAM, LPARAM) {}
void GUI::OnParentSize(int, int) {}
void GUI::OnChildDrag(GUI*, POINT*) {}
void GUI::OnChildDragged(GUI*) {}
void GUI::OnChildDragEnd(GUI*) {}
void GUI::OnTrackedHoverChange(GUI*) {}

std::int32_t GUI::OnNotify(GUI*, int, NotifyParam, NotifyParam) {
    return 0;
}

std::int32_t GUI::OnReserved(NotifyParam, NotifyParam, NotifyParam, NotifyParam) {
    return 0;
}

std::int32_t GUI::OnImeMessage(UINT, WPARAM, LPARAM) {
    return 0;
}

LRESULT GUI::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The qualified name calls uiRoot's own version without virtual dispatch, so an override in a
    // class derived from it is not entered from here.
    return a_->root ? a_->root->uiRoot::WndProc(message, wParam, lParam) : 0;
}

std::int32_t GUI::OnWindowDestroy() {
    return 0;
}

// --- Creation --------------------------------------------------------------------------

bool GUI::Create(const char* name, int width, int height, GUI* notifyTarget, void* userData) {
    // Succeeds once per element and only with a non-empty name. It stores data and sets
    // kGuiCreated, which OnAddChild looks for; OnCreateEx runs later, when the element is first
    // added to a parent.
    if ((a_->flags & kGuiCreated) || !name || !*name || width < 0 || height < 0) return false;
    SetName(name);
    // Zero is a permitted size but is stored as 1, so a created element is at least one pixel wide
    // and high.
    a_->width = width ? width : 1;
    a_->height = height ? height : 1;
    a_->notifyTarget = notifyTarget;
    a_->createInfo.userData = userData;
    a_->flags |= kGuiCreated;
    return true;
}

bool GUI::CreateFromAnimationRange(const char* name, const char* animation, int firstFrame,
                                   int frameCount, int width, int height, GUI* notifyTarget,
                                   void* userData) {
    // The picture is set before Create because a width or height of zero or less is taken from it:
    // with a picture 64 wide, a width of 0 becomes 64. An element that already has a picture is
    // refused.
    if (a_->animation || !SetAnimation(animation, firstFrame, frameCount, false)) return false;
    if (width <= 0) width = GetImageWidth();
    if (height <= 0) height = GetImageHeight();
    return Create(name, width, height, notifyTarget, userData);
}

bool GUI::CreateFromAnimation(const char* name, const char* animation, int width, int height,
                              GUI* notifyTarget, void* userData) {
    return CreateFromAnimationRange(name, animation, 0, 0, width, height, notifyTarget, userData);
}

bool GUI::CreateFromTexture(const char* name, const char* texture, int x, int y, int width,
                            int height, GUI* notifyTarget, void* userData) {
    if (a_->animation || !SetTextureImage(texture, x, y, width, height, 0, 0, 255, false))
        return false;
    // The element's size is read back from the picture and not from the width and height
    // arguments.
    return Create(name, GetImageWidth(), GetImageHeight(), notifyTarget, userData);
}

// --- Tree -----------------------------------------------------------------------------------

void GUI::SetRootOfTree(uiRoot* root) {
    // The root pointer is cached in each element, so a subtree built before it was attached must
    // have it passed down to its last descendant.
    a_->root = root;
    for (GUI* child : a_->children) child->SetRootOfTree(root);
}

bool GUI::AddChild(GUI* child, int x, int y) {
    // Refuses null, the element itself, one of its own ancestors (which would close the tree into
    // a loop) and a child already in the list.
    if (!child || child == this || IsDescendantOf(child) || HasChild(child, false)) return false;
    if (!OnAddChild(child, x, y)) return false;
    // Parent and root are set before the calls below: MoveTo computes the screen position from the
    // parent, and the child's OnCreateEx may already use the root or notify its parent.
    child->a_->parent = this;
    child->SetRootOfTree(a_->root);
    child->MoveTo(x, y);
    // The creation calls run on the first successful add only. An element that is removed without
    // deletion and added again keeps its initialized flag and skips them.
    if (!(child->a_->flags & kGuiInitialized)) {
        const bool created =
            child->OnCreateEx(child->a_->width, child->a_->height, &child->a_->createInfo);
        if (!created) {
            child->a_->flags &= ~kGuiInitialized;
            // The caller deletes an element that failed to create; whatever roles it took
            // in the root meanwhile must not outlive it.
            if (a_->root) a_->root->OnControlRemoved(child);
            return false;
        }
        child->a_->flags |= kGuiInitialized;
        child->OnSize(child->a_->width, child->a_->height);
        child->OnShow(child->IsVisible());
    }
    // The back of the deque is the top of the stack, so a new child lies above its siblings.
    a_->children.push_back(child);
    child->a_->linked = true;
    // Work the child gathered before this point stopped at the child, because it was unlinked. Its
    // whole count is handed over now: a subtree with 3 working elements adds 3 here and further
    // up.
    if ((child->a_->flags & kGuiActive) && child->a_->workCount) AddWorkCount(child->a_->workCount);
    ++a_->changeCount;
    gfx::NoteDrawChange();
    return true;
}

void GUI::ReleaseChild(GUI* child, bool deferDelete) {
    // Unlinked first: a removal of the same child from its own OnDetach (or from another
    // handler meanwhile) then finds it already on its way out.
    if (child->a_->linked) {
        child->a_->linked = false;
        // Takes back what AddChild or ActiveChanged had added. An inactive child is left out, as
        // its count is not part of this element's.
        if ((child->a_->flags & kGuiActive) && child->a_->workCount)
            AddWorkCount(-child->a_->workCount);
    }
    child->InvalidateNow(nullptr, true);
    // Told while parent and notify target are still set, so the handler can reach them; both are
    // cleared right after.
    child->OnDetach(deferDelete);
    child->a_->parent = nullptr;
    child->a_->notifyTarget = nullptr;
    if (a_->root) a_->root->OnControlRemoved(child);
    if (deferDelete) {
        // This element now owns the child, and the work bit makes the update pass visit it for the
        // deletion. Without deferDelete the child belongs to the caller again.
        a_->deferredDeletes.push_back(child);
        SetWork(kWorkDeletes, true);
    }
}

bool GUI::IsLinkedChild(const GUI* child) const {
    // HasChild only compares pointers, so child may be null or already deleted; its linked flag is
    // read only once it was found in the list.
    return HasChild(child, false) && child->a_->linked;
}

GUI* GUI::RemoveChild(GUI* child, bool deferDelete) {
    if (!IsLinkedChild(child)) return nullptr;
    ReleaseChild(child, deferDelete);
    // Searched only after ReleaseChild, since the handlers it runs may have changed the deque and
    // made an earlier iterator invalid.
    auto it = std::find(a_->children.begin(), a_->children.end(), child);
    if (it != a_->children.end()) a_->children.erase(it);
    ++a_->changeCount;
    gfx::NoteDrawChange();
    return child;
}

void GUI::RemoveAllChildren(bool deferDelete) {
    const std::vector<GUI*> children(a_->children.begin(), a_->children.end());
    for (GUI* child : children) {
        // A handler of an earlier child may have removed this one (or deleted it) already,
        // or added new children, which stay.
        if (!IsLinkedChild(child)) continue;
        ReleaseChild(child, deferDelete);
        auto it = std::find(a_->children.begin(), a_->children.end(), child);
        if (it != a_->children.end()) a_->children.erase(it);
    }
    ++a_->changeCount;
    gfx::NoteDrawChange();
}

GUI* GUI::Detach(bool deferDelete) {
    // Without a parent the element itself is returned and no deletion is queued, whatever
    // deferDelete says.
    return a_->parent ? a_->parent->RemoveChild(this, deferDelete) : this;
}

bool GUI::Restack(bool toFront) {
    GUI* p = a_->parent;
    if (!p) return false;
    auto& list = p->a_->children;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
        // Only the order in the list changes. The child stays linked, so work counts are untouched
        // and OnDetach is not called.
        list.erase(it);
        if (toFront)
            list.push_back(this);
        else
            list.push_front(this);
        // The same step as a removal followed by an addition.
        p->a_->changeCount += 2;
        gfx::NoteDrawChange();
    }
    Invalidate(nullptr, true);
    return true;
}

bool GUI::BringToFront() {
    return Restack(true);
}

bool GUI::SendToBack() {
    return Restack(false);
}

GUI* GUI::GetChild(std::uint32_t index) const {
    return index < a_->children.size() ? a_->children[index] : nullptr;
}

// Steps through the children from bottom to top: null gives the first one, and null comes back
// after the last or when the given element is no longer a child. Each step searches the list from
// its start.
GUI* GUI::GetNextChild(const GUI* after) const {
    const auto& list = a_->children;
    if (list.empty()) return nullptr;
    if (!after) return list.front();
    auto it = std::find(list.begin(), list.end(), after);
    if (it == list.end() || ++it == list.end()) return nullptr;
    return *it;
}

std::int32_t GUI::GetChildIndex(const GUI* child) const {
    const auto& list = a_->children;
    auto it = std::find(list.begin(), list.end(), child);
    return it == list.end() ? -1 : static_cast<std::int32_t>(it - list.begin());
}

bool GUI::HasChild(const GUI* element, bool recursive) const {
    if (!element) return false;
    if (!recursive)
        return std::find(a_->children.begin(), a_->children.end(), element) != a_->children.end();
    // Climbs from the element through its parents instead of searching the tree downwards. A child
    // still inside its OnCreateEx has its parent set, so it is found here but not by the
    // non-recursive search.
    return element != this && element->IsDescendantOf(this);
}

bool GUI::IsDescendantOf(const GUI* ancestor) const {
    if (!ancestor) return false;
    for (const GUI* p = a_->parent; p; p = p->a_->parent)
        if (p == ancestor) return true;
    return false;
}

bool GUI::IsKindOf(const RuntimeClass* record) const {
    if (!record) return false;
    // Records are compared by address, from the element's own class down its chain of bases.
    for (const RuntimeClass* r = GetRuntimeClass(); r; r = r->base)
        if (r == record) return true;
    return false;
}

void GUI::AddWorkCount(std::int32_t delta) {
    for (GUI* e = this;;) {
        GuiAttributes& a = *e->a_;
        a.workCount += delta;
        // The element where the walk stops has still received the delta. For a leaf in an inactive
        // panel, the leaf and the panel gain 1 while the panel's parent gains nothing;
        // ActiveChanged passes the panel's count on when it becomes active.
        if (!(a.flags & kGuiActive) || !a.linked) return;
        e = a.parent;
    }
}

void GUI::SetWork(std::uint8_t bit, bool on) {
    const bool before = a_->work != 0;
    a_->work = static_cast<std::uint8_t>(on ? a_->work | bit : a_->work & ~bit);
    const bool after = a_->work != 0;
    // An element counts once however many bits it has. Going from 0x01 to 0x05 changes no count;
    // going from 0x04 to 0 takes 1 away.
    if (before != after) AddWorkCount(after ? 1 : -1);
}

void GUI::ActiveChanged() {
    // SetFlags calls this after the flag has changed, so IsActive gives the new state. The
    // element's own count stays as it is; only its ancestors gain or lose it. A linked element has
    // a parent, so the pointer needs no check.
    if (a_->linked && a_->workCount)
        a_->parent->AddWorkCount(IsActive() ? a_->workCount : -a_->workCount);
}

// --- Position and size -----------------------------------------------------------------

void GUI::UpdateScreenPositions() {
    const GUI* p = a_->parent;
    // The parent's screen position must be current first, which is why the element is computed
    // before its children: x 10 in a parent at 100 gives 110, and the children build on 110.
    a_->screenX = (p ? p->a_->screenX : 0) + a_->x;
    a_->screenY = (p ? p->a_->screenY : 0) + a_->y;
    gfx::NoteDrawChange();
    for (GUI* child : a_->children) child->UpdateScreenPositions();
}

bool GUI::MoveTo(int x, int y) {
    std::int32_t nx = x, ny = y;
    if (!OnMoving(&nx, &ny)) return false;
    a_->x = nx;
    a_->y = ny;
    UpdateScreenPositions();
    // Reports the position as OnMoving left it, with the screen positions of the subtree already
    // updated.
    OnMove(nx, ny);
    return true;
}

bool GUI::MoveToPoint(const POINT* point) {
    return point && MoveTo(point->x, point->y);
}

bool GUI::MoveToScreen(int x, int y) {
    // screenX minus x is where the parent starts on the screen. With screenX 110 and x 10 the
    // parent starts at 100, so a target of 150 becomes a relative x of 50.
    return MoveTo(x - (a_->screenX - a_->x), y - (a_->screenY - a_->y));
}

bool GUI::CenterIn(GUI* reference, int dx, int dy) {
    if (!reference) reference = a_->root;
    if (!reference) return false;
    // Half of the spare space goes on each side: a 50 wide element in a reference at 100 with
    // width 200 lands at 100 + 75 = 175, plus dx. An element larger than its reference sticks out
    // on both sides.
    return MoveToScreen(reference->a_->screenX + (reference->a_->width - a_->width) / 2 + dx,
                        reference->a_->screenY + (reference->a_->height - a_->height) / 2 + dy);
}

bool GUI::CenterVertically(GUI* reference, int dy) {
    if (!reference) reference = a_->root;
    if (!reference) return false;
    // Passing the present screenX makes MoveToScreen arrive at the present x, so only y changes.
    return MoveToScreen(a_->screenX,
                        reference->a_->screenY + (reference->a_->height - a_->height) / 2 + dy);
}

bool GUI::SetSize(int width, int height) {
    std::int32_t w = width, h = height;
    if (!OnSizing(&w, &h)) return false;
    // A value of zero or less keeps that dimension, so SetSize(0, 40) changes the height alone.
    // OnSize then gets the resulting size, even when nothing changed.
    if (w > 0) a_->width = w;
    if (h > 0) a_->height = h;
    gfx::NoteDrawChange();
    OnSize(a_->width, a_->height);
    return true;
}

void GUI::GetScreenRect(RECT* out) const {
    *out = RECT{a_->screenX, a_->screenY, a_->screenX + a_->width, a_->screenY + a_->height};
}

// --- State, name and notifications -----------------------------------------------------

bool GUI::Show(bool visible) {
    // OnShow and the redraw happen only on a real change, so repeated calls cost nothing.
    if (IsVisible() != visible) {
        SetFlags(visible ? kGuiVisible : 0, visible ? 0 : kGuiVisible);
        OnShow(visible);
        Invalidate(nullptr, true);
    }
    return IsVisible();
}

bool GUI::SetActive(bool active) {
    if (IsActive() != active) {
        // SetFlags also calls ActiveChanged, which moves the subtree's work count into or out of
        // the ancestors. Writing the flag directly would leave their counts wrong.
        SetFlags(active ? kGuiActive : 0, active ? 0 : kGuiActive);
        Invalidate(nullptr, true);
    }
    return IsActive();
}

bool GUI::EnableInput(bool enabled) {
    SetFlags(enabled ? kGuiInputEnabled : 0, enabled ? 0 : kGuiInputEnabled);
    return IsInputEnabled();
}

bool GUI::SetDraggable(bool draggable) {
    SetFlags2(draggable ? kGuiDraggable : 0, draggable ? 0 : kGuiDraggable);
    return (a_->flags2 & kGuiDraggable) != 0;
}

bool GUI::IsDragging() const {
    // Both bits are needed, so making an element not draggable also ends its dragging state.
    return (a_->flags2 & (kGuiDraggable | kGuiDragged)) == (kGuiDraggable | kGuiDragged);
}

const char* GUI::SetName(const char* name) {
    // A null or empty name falls back to the name of the element's class.
    const char* source = (name && *name) ? name : GetRuntimeClass()->name;
    std::strncpy(a_->name, source, sizeof a_->name - 1);
    // strncpy writes no terminator when the source fills the buffer; names are cut to 259 bytes.
    a_->name[sizeof a_->name - 1] = '\0';
    return a_->name;
}

HCURSOR GUI::SetCursor(HCURSOR cursor) {
    const HCURSOR previous = a_->cursor;
    a_->cursor = cursor;
    return previous;
}

GUI* GUI::NotifyTargetOrParent() const {
    return a_->notifyTarget ? a_->notifyTarget : a_->parent;
}

GUI* GUI::SetNotifyTarget(GUI* target) {
    // An element that was its own target would make forwarding handlers such as OnMouseWheel call
    // themselves without end. Null is accepted and hands notifications back to the parent.
    if (target != this) a_->notifyTarget = target;
    return NotifyTargetOrParent();
}

std::int32_t GUI::Notify(int code, NotifyParam p1, NotifyParam p2) {
    GUI* target = NotifyTargetOrParent();
    // Runs the target's handler before returning; 0 also stands for having no target.
    return target ? target->OnNotify(this, code, p1, p2) : 0;
}

// --- Root access -----------------------------------------------------------------------

GUI* GUI::SetRootRole(RootRole role) {
    return a_->root ? a_->root->SetRoleHolder(role, this) : nullptr;
}

GUI* GUI::GetRootRole(RootRole role) const {
    return a_->root ? a_->root->GetRoleHolder(role) : nullptr;
}

GUI* GUI::ClearRootRole(RootRole role) {
    return a_->root ? a_->root->SetRoleHolder(role, nullptr) : nullptr;
}

GUI* GUI::GetCursorOwner() const {
    return a_->root ? a_->root->CursorOwner() : nullptr;
}

GUI* GUI::GetLButtonTarget() const {
    return a_->root ? a_->root->LButtonTarget() : nullptr;
}

HWND GUI::GetHwnd() const {
    return a_->root ? a_->root->GetWindow() : nullptr;
}

Painter* GUI::GetPainter() const {
    return a_->root ? a_->root->GetRootPainter() : nullptr;
}

BOOL GUI::CloseWindow() {
    // Posted and not sent, so the call returns before the window handles the message.
    return PostMessageA(GetHwnd(), WM_CLOSE, 0, 0);
}

BOOL GUI::DragWindow() {
    // The mouse capture must be released first, so that the system can start its own move loop;
    // the message then acts as if the title bar had been pressed at the last mouse position.
    ReleaseCapture();
    return PostMessageA(GetHwnd(), WM_NCLBUTTONDOWN, HTCAPTION,
                        MAKELPARAM(LastMousePos.x, LastMousePos.y));
}

BOOL GUI::SetWindowRect(int x, int y, int width, int height, bool clientSize) {
    return a_->root ? a_->root->SetWindowRect(x, y, width, height, true, clientSize) : FALSE;
}

BOOL GUI::MinimizeWindow() {
    return ShowWindow(GetHwnd(), SW_MINIMIZE);
}

}  // namespace ui
