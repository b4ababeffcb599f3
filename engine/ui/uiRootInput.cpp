// uiRoot: the roles elements hold in the root, the choice of the element that receives
// each mouse, key and input-method message, and the calls a mouse message produces.
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/Window.h"

namespace ui {

namespace {

// Whether element is e or lies below it.
bool InSubtree(const GUI* element, const GUI* e) {
    // An empty role or target gives false, so callers can pass their pointers unchecked.
    return element && (element == e || element->IsDescendantOf(e));
}

// Whether element is still in root's tree: a call to it may have taken it out (a button
// that closes its panel), and what is out of the tree must hold no pointer of the root, as
// its deletion would leave the pointer behind.
bool InTree(const GUI* element, const uiRoot* root) {
    // The element must not be null. The root is compared separately because it counts as part of
    // its own tree.
    return element == root || element->IsDescendantOf(root);
}

// Whether element was taken out of root's tree (its root stays set): a handler that is still
// running on it (a release after its own press closed its panel) must not give it a role or
// a target, which would outlive its deletion.
bool Removed(const GUI* element, const uiRoot* root) {
    // Null is not removed, so clearing a role is never refused. An element whose root is not this
    // one is not refused either; only one that names this root and has left its tree is.
    return element && element->GetRoot() == root && !InTree(element, root);
}

bool IsPress(UINT message) {
    // Double-click messages do not count, so the second press of a double click does not close a
    // drop-down or pop-up by itself.
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

}  // namespace

// --- Roles -----------------------------------------------------------------------------------

GUI* uiRoot::SetFocusControl(GUI* element) {
    GUI* previous = roles_[kRoleFocus];
    // Null stands for the root, so the focus always has a holder. The root gets no gain notice
    // when it steps in this way, only when it is passed by name.
    GUI* holder = element ? element : this;
    if (holder == previous || Removed(element, this)) return previous;
    // The holder changes before anyone is told, so a handler that moves the focus again
    // (the edit field taking the keyboard) finds the new state.
    roles_[kRoleFocus] = holder;
    if (previous) previous->OnRoleChange(kRoleFocus, false);
    // The old holder's notice may have taken the new one out (its removal gave the focus
    // back to the root).
    if (element && !Removed(element, this)) element->OnRoleChange(kRoleFocus, true);
    return previous;
}

GUI* uiRoot::SetMessageHandler(GUI* element) {
    GUI* previous = roles_[kRoleMessageHandler];
    // This role changes without notices. Its holder receives the window's messages ahead of the
    // root, as EngineWndProc shows.
    if (!Removed(element, this)) roles_[kRoleMessageHandler] = element;
    return previous;
}

GUI* uiRoot::SetRoleWithNotices(RootRole role, GUI* element) {
    GUI* previous = roles_[role];
    if (Removed(element, this)) return previous;
    roles_[role] = element;
    // Setting the same holder again sends no notice. Otherwise the role is already changed when
    // the old holder hears of its loss, and the new one is checked once more, as that notice may
    // have taken it out of the tree.
    if (previous != element) {
        if (previous) previous->OnRoleChange(role, false);
        if (element && !Removed(element, this)) element->OnRoleChange(role, true);
    }
    return previous;
}

GUI* uiRoot::SetModalControl(GUI* element) {
    GUI* previous = SetRoleWithNotices(kRoleModal, element);
    // The focus follows the role, and null hands it to the root. A removed element is refused by
    // both calls, so role and focus stay as they were.
    SetFocusControl(element);
    return previous;
}

GUI* uiRoot::SetPopupControl(GUI* element) {
    GUI* previous = SetRoleWithNotices(kRolePopup, element);
    SetFocusControl(element);
    return previous;
}

GUI* uiRoot::SetDropDownControl(GUI* element) {
    GUI* previous = SetRoleWithNotices(kRoleDropDown, element);
    SetFocusControl(element);
    return previous;
}

GUI* uiRoot::SetHoverListener(GUI* element) {
    // A listener, like the mouse observer below, only watches, so the focus stays where it is.
    return SetRoleWithNotices(kRoleHoverListener, element);
}

GUI* uiRoot::SetMouseObserver(GUI* element) {
    return SetRoleWithNotices(kRoleMouseObserver, element);
}

GUI* uiRoot::SetKeyboardControl(GUI* element) {
    GUI* previous = SetRoleWithNotices(kRoleKeyboardControl, element);
    SetFocusControl(element);
    return previous;
}

GUI* uiRoot::SetRoleHolder(RootRole role, GUI* element) {
    // Each role goes through its own setter, so the notices and focus changes are the same as in a
    // direct call. A value outside the roles changes nothing and returns null.
    switch (role) {
        case kRoleFocus:
            return SetFocusControl(element);
        case kRoleMessageHandler:
            return SetMessageHandler(element);
        case kRoleModal:
            return SetModalControl(element);
        case kRolePopup:
            return SetPopupControl(element);
        case kRoleDropDown:
            return SetDropDownControl(element);
        case kRoleHoverListener:
            return SetHoverListener(element);
        case kRoleMouseObserver:
            return SetMouseObserver(element);
        case kRoleKeyboardControl:
            return SetKeyboardControl(element);
    }
    return nullptr;
}

GUI* uiRoot::GetRoleHolder(RootRole role) const {
    // The range is checked before the array is read; a value outside it gives null.
    return role >= 0 && role < kRootRoleCount ? roles_[role] : nullptr;
}

GUI* uiRoot::SetTrackedHover(GUI* element) {
    GUI* previous = trackedHover_;
    if (Removed(element, this)) return previous;
    trackedHover_ = element;
    // Only the hover listener is told, and only of a real change; neither the old nor the new
    // hovered element gets a call from here.
    if (previous != element && roles_[kRoleHoverListener])
        roles_[kRoleHoverListener]->OnTrackedHoverChange(element);
    return previous;
}

GUI* uiRoot::SetCursorOwner(GUI* element) {
    GUI* previous = cursorOwner_;
    if (Removed(element, this)) return previous;
    cursorOwner_ = element;
    if (previous == element) return previous;
    // The owner has already changed when the old one is told, so a handler that asks for the
    // cursor owner finds the new one.
    if (previous) previous->OnMouseLeave();
    // Without an owner the cursor saved at creation returns. A new owner's cursor is not set here
    // but in DispatchMouse. The tracked hover ends when the cursor goes to an element outside it;
    // moving between two children of the tracked element keeps it.
    if (!element) {
        ::SetCursor(savedCursor_);
    } else if (trackedHover_ && trackedHover_ != element &&
               !element->IsDescendantOf(trackedHover_)) {
        SetTrackedHover(nullptr);
    }
    return previous;
}

// Every change of the left target goes through here, so the kWorkHeld mark lies on exactly the
// element that is held. Writing lButtonTarget_ directly would leave the mark on the old element or
// missing from the new one.
void uiRoot::MoveLButtonTarget(GUI* element) {
    if (lButtonTarget_ == element) return;
    if (lButtonTarget_) lButtonTarget_->SetWork(GUI::kWorkHeld, false);
    lButtonTarget_ = element;
    if (element) element->SetWork(GUI::kWorkHeld, true);
}

void uiRoot::CancelButtonTarget(GUI*& target, bool dragStep) {
    GUI* old = target;
    // The reference is recognised by its address: only the left target carries the held mark and
    // needs MoveLButtonTarget.
    if (&target == &lButtonTarget_)
        MoveLButtonTarget(nullptr);
    else
        target = nullptr;
    // The target is already empty before its old holder is called, so a handler that comes back
    // here does not cancel the same element twice. With no holder the focus stays untouched too.
    if (!old) return;
    if (dragStep && old->IsDragging()) old->OnDragEnd();
    // Right and middle targets are cancelled through the left-button operation too.
    old->OnLButton(0, 0, kMouseCancel);
    SetFocusControl(nullptr);
}

void uiRoot::CancelButtonTargets() {
    CancelButtonTarget(lButtonTarget_, true);
    // The focus goes to the root even when no left button was held, in which case the call above
    // returned without moving it.
    SetFocusControl(nullptr);
    CancelButtonTarget(rButtonTarget_, false);
    CancelButtonTarget(mButtonTarget_, false);
}

GUI* uiRoot::SetLButtonTarget(GUI* element) {
    GUI* previous = lButtonTarget_;
    if (Removed(element, this)) return previous;
    MoveLButtonTarget(element);
    // The previous target is cancelled only if another one replaces it, and its drag ends before
    // it hears the cancel. Null also gives the focus to the root but leaves the cursor owner
    // alone.
    if (previous && previous != element) {
        if (previous->IsDragging()) previous->OnDragEnd();
        previous->OnLButton(0, 0, kMouseCancel);
    }
    if (element) SetCursorOwner(element);
    SetFocusControl(element);
    return previous;
}

GUI* uiRoot::SetRButtonTarget(GUI* element) {
    GUI* previous = rButtonTarget_;
    if (Removed(element, this)) return previous;
    rButtonTarget_ = element;
    // The new target is stored before the old one is cancelled, so the handler sees the new state;
    // the position 0,0 carries no meaning in a cancel.
    if (previous && previous != element) previous->OnLButton(0, 0, kMouseCancel);
    if (element) SetCursorOwner(element);
    SetFocusControl(element);
    return previous;
}

GUI* uiRoot::SetMButtonTarget(GUI* element) {
    GUI* previous = mButtonTarget_;
    if (Removed(element, this)) return previous;
    mButtonTarget_ = element;
    if (previous && previous != element) previous->OnLButton(0, 0, kMouseCancel);
    if (element) SetCursorOwner(element);
    SetFocusControl(element);
    return previous;
}

bool uiRoot::EnableSound(bool on) {
    // The flag is kept the other way round: EnableSound(true) stores false. The result is the
    // value asked for, not the earlier state.
    soundMuted_ = !on;
    return on;
}

// --- Mouse -----------------------------------------------------------------------------------

void uiRoot::CheckMouseLeave() {
    POINT cursor;
    GetCursorPos(&cursor);
    RECT client;
    GetClientRect(hwnd_, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    // The client rectangle starts at 0,0, so its screen position comes from origin. The right and
    // bottom edges lie outside: a client area 800 wide at x = 100 covers 100 to 899.
    const bool inside = cursor.x >= origin.x + client.left && cursor.x < origin.x + client.right &&
                        cursor.y >= origin.y + client.top && cursor.y < origin.y + client.bottom;
    // Being within the rectangle is not enough, as another window or a child window may lie over
    // that point; the mouse then counts as outside.
    if (inside && WindowFromPoint(cursor) == hwnd_) {
        mouseOutside_ = false;
        return;
    }
    mouseOutside_ = true;
    GUI* owner = cursorOwner_;
    // The owner is cleared before its call, so later frames with the mouse still outside do not
    // send the leave again.
    cursorOwner_ = nullptr;
    if (owner) {
        owner->OnMouseLeave();
        ::SetCursor(savedCursor_);
    }
}

bool uiRoot::ReleaseButton(GUI*& target, GUI* otherA, GUI* otherB, bool dragStep) {
    // The capture is kept while another button still holds a target: releasing left during a right
    // press must not lose the right button's release outside the window.
    if (!otherA && !otherB) ReleaseCapture();
    // False lets the release go on to the elements, where it may become a click. Outside the
    // window the pressed element is cancelled instead, and the message ends there.
    if (!mouseOutside_) return false;
    CancelButtonTarget(target, dragStep);
    SetFocusControl(nullptr);
    return true;
}

void uiRoot::DispatchTo(GUI* element) {
    (element ? element : this)->DispatchMouse();
}

LRESULT uiRoot::RouteMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    // Signed: left of or above the client area while the mouse is captured.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Windows gives the wheel's position in screen coordinates and that of the other mouse
    // messages in client coordinates; from here on both are alike.
    if (message == WM_MOUSEWHEEL) ScreenToClient(hwnd_, &point);
    // The message is stored before anything is dispatched because DispatchMouse takes no arguments
    // and reads it from here.
    lastMouse_ = {message, wParam, point};
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            if (mouseOutside_) return 0;
            SetFocus(hwnd_);
            // The capture brings the release to this window even when the mouse has left it, so a
            // pressed element does not stay pressed.
            SetCapture(hwnd_);
            break;
        case WM_LBUTTONUP:
            if (ReleaseButton(lButtonTarget_, rButtonTarget_, mButtonTarget_, true)) return 0;
            break;
        case WM_RBUTTONUP:
            if (ReleaseButton(rButtonTarget_, lButtonTarget_, mButtonTarget_, false)) return 0;
            break;
        case WM_MBUTTONUP:
            if (ReleaseButton(mButtonTarget_, lButtonTarget_, rButtonTarget_, false)) return 0;
            break;
        default:
            break;
    }
    LastMousePos = point;

    // The layers are asked from the top down: drop-down, pop-up, modal, then the whole tree. The
    // first visible one that takes the message ends the search.
    GUI* dropDown = roles_[kRoleDropDown];
    if (dropDown && dropDown->IsVisible()) {
        if (GUI* hit = dropDown->HitTestTree(&point)) {
            hit->DispatchMouse();
            return 0;
        }
        // A press beside the drop-down hides it and still goes on to the layers below, so one
        // press can close the list and reach a button. Moves and releases beside it leave it open.
        if (IsPress(message)) dropDown->Show(false);
    }
    GUI* popup = roles_[kRolePopup];
    if (popup && popup->IsVisible()) {
        if (GUI* hit = popup->HitTestTree(&point)) {
            hit->DispatchMouse();
            return 0;
        }
        if (IsPress(message)) popup->Show(false);
        // Beside an open pop-up the message goes to the root itself, not to the element under the
        // mouse, so nothing behind the pop-up reacts, even to the press that closes it.
        DispatchMouse();
        return 0;
    }
    GUI* modal = roles_[kRoleModal];
    if (modal && modal->IsVisible()) {
        // A miss gives null, and DispatchTo then uses the root, so elements outside the modal one
        // get no mouse messages while it is visible.
        DispatchTo(modal->HitTestTree(&point));
        return 0;
    }
    // The observer comes before the hit test, so whatever it shows, hides or moves already counts
    // when the receiving element is chosen.
    if (GUI* observer = roles_[kRoleMouseObserver]) observer->DispatchMouse();
    DispatchTo(HitTestTree(&point));
    return 0;
}

void GUI::DispatchMouse() {
    uiRoot* root = a_->root;
    if (!root) return;
    const RoutedMouse& m = root->LastMouse();
    const POINT point = m.point;
    if (!CoversScreenPoint(point)) return;
    // Handlers get positions relative to their own top left corner: a point at x = 130 on an
    // element at 100 arrives as 30.
    const int lx = point.x - a_->screenX;
    const int ly = point.y - a_->screenY;
    // The right and middle buttons alike: the press makes this element the button's target;
    // the release clicks it when it ends where it began, else cancels the pressed one.
    using Handler = void (GUI::*)(int, int, GuiMouseKind);
    // The old target is dropped, and so cancelled, before this element hears of the press. The
    // handler may take the element out of the tree, so it becomes the target only if it is still
    // there.
    const auto pressOther = [&](Handler on, GUI* (uiRoot::*setTarget)(GUI*)) {
        (root->*setTarget)(nullptr);
        (this->*on)(lx, ly, kMouseDown);
        if (InTree(this, root)) (root->*setTarget)(this);
    };
    const auto releaseOther = [&](Handler on, GUI*& target) {
        // The target is emptied directly, as the setter would cancel the very element that may be
        // about to be clicked. The release is always reported before the click or the cancel.
        GUI* old = target;
        target = nullptr;
        (this->*on)(lx, ly, kMouseUp);
        if (old == this)
            (this->*on)(lx, ly, kMouseClick);
        else if (old)
            (old->*on)(0, 0, kMouseCancel);
    };
    switch (m.message) {
        case WM_MOUSEMOVE:
            if (root->CursorOwner() == this) {
                OnMouseMove(lx, ly);
            } else {
                // The old owner's leave comes before the new one's enter. The first move over an
                // element therefore gives an enter alone; its OnMouseMove starts with the next
                // message.
                root->SetCursorOwner(nullptr);
                OnMouseEnter();
                if (!InTree(this, root)) break;
                root->SetCursorOwner(this);
                ::SetCursor(a_->cursor ? a_->cursor : root->SavedCursor());
            }
            break;
        case WM_LBUTTONDOWN:
            root->SetLButtonTarget(nullptr);
            OnLButton(lx, ly, kMouseDown);
            if (!InTree(this, root)) break;
            root->SetLButtonTarget(this);
            // The point of the press is kept in the element's own coordinates, and the dragged
            // mark of an earlier press is cleared, since it would suppress the click of this one.
            if (a_->flags2 & kGuiDraggable) {
                a_->grabX = lx;
                a_->grabY = ly;
                a_->flags2 &= ~kGuiDragged;
            }
            break;
        case WM_LBUTTONUP: {
            GUI* old = root->lButtonTarget_;
            // MoveLButtonTarget is used because SetLButtonTarget(nullptr) would cancel the held
            // element, and a press and release on one element would no longer make a click.
            root->MoveLButtonTarget(nullptr);
            OnLButton(lx, ly, kMouseUp);
            if (old) {
                if (old->IsDragging()) old->OnDragEnd();
                if (old == this) {
                    // A press that became a drag ends without a click, so dropping an element does
                    // not also set off its action.
                    if (!(a_->flags2 & kGuiDragged)) OnLButton(lx, ly, kMouseClick);
                } else {
                    old->OnLButton(0, 0, kMouseCancel);
                }
            }
            break;
        }
        case WM_LBUTTONDBLCLK:
            // No target is set, so the release after a double click makes no second click. The
            // element sees down, up, click, double click, up.
            OnLButton(lx, ly, kMouseDoubleClick);
            break;
        case WM_RBUTTONDOWN:
            pressOther(&GUI::OnRButton, &uiRoot::SetRButtonTarget);
            break;
        case WM_RBUTTONUP:
            releaseOther(&GUI::OnRButton, root->rButtonTarget_);
            break;
        case WM_RBUTTONDBLCLK:
            OnRButton(lx, ly, kMouseDoubleClick);
            break;
        case WM_MBUTTONDOWN:
            pressOther(&GUI::OnMButton, &uiRoot::SetMButtonTarget);
            break;
        case WM_MBUTTONUP:
            releaseOther(&GUI::OnMButton, root->mButtonTarget_);
            break;
        case WM_MBUTTONDBLCLK:
            OnMButton(lx, ly, kMouseDoubleClick);
            break;
        case WM_MOUSEWHEEL: {
            // Any delta away from the user is up and any toward the user down: fast
            // wheels and touchpads report other amounts than one notch.
            const auto delta = static_cast<std::int16_t>(HIWORD(m.wParam));
            if (delta != 0) OnMouseWheel(lx, ly, delta > 0);
            break;
        }
        default:
            break;
    }
}

// --- Keys and the input method -------------------------------------------------------

LRESULT uiRoot::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    GUI* target = roles_[kRoleKeyboardControl];
    GUI* modal = roles_[kRoleModal];
    // A visible modal element takes the keys unless the keyboard element lies within it: an edit
    // field in the dialog keeps its typing, one behind the dialog does not.
    if (modal && modal->IsVisible() && !InSubtree(target, modal)) target = modal;
    if (!target) return 0;
    switch (message) {
        case WM_KEYDOWN:
            target->OnKey(wParam, lParam, true);
            break;
        case WM_KEYUP:
            target->OnKey(wParam, lParam, false);
            break;
        case WM_CHAR:
            target->OnChar(wParam, lParam);
            break;
        case WM_SYSKEYDOWN:
            target->OnSysKey(wParam, lParam, true);
            break;
        case WM_SYSKEYUP:
            target->OnSysKey(wParam, lParam, false);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT uiRoot::RouteImeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    GUI* modal = roles_[kRoleModal];
    // Unlike keys, these messages go to a visible modal element itself even when the keyboard
    // element lies within it.
    GUI* target = (modal && modal->IsVisible()) ? modal : roles_[kRoleKeyboardControl];
    // Without a keyboard element the message is simply not delivered.
    if (target) target->OnImeMessage(message, wParam, lParam);
    return 0;
}

LRESULT uiRoot::OnParentNotify(UINT event, LPARAM) {
    // A press on a child window goes to that window and not through RouteMouse, so the drop-down
    // has to be closed from this notice.
    if (event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN || event == WM_MBUTTONDOWN)
        if (GUI* dropDown = roles_[kRoleDropDown]) dropDown->Show(false);
    return 0;
}

LRESULT uiRoot::OnKillFocus() {
    // The button releases may now go to another window, so everything held is cancelled here
    // rather than waiting for them.
    if (GUI* dropDown = roles_[kRoleDropDown]) dropDown->Show(false);
    CancelButtonTargets();
    if (painter_) painter_->InvalidateAll();
    return 0;
}

void uiRoot::OnControlRemoved(GUI* element) {
    if (!element) return;
    // Each pointer is tested against the whole removed branch, so the branch must still be linked
    // together below element. The focus returns to the root directly, and only the old holder is
    // told.
    if (InSubtree(roles_[kRoleFocus], element)) {
        GUI* old = roles_[kRoleFocus];
        roles_[kRoleFocus] = this;
        old->OnRoleChange(kRoleFocus, false);
    }
    if (InSubtree(roles_[kRoleMessageHandler], element)) roles_[kRoleMessageHandler] = nullptr;
    for (RootRole role : {kRoleModal, kRolePopup, kRoleDropDown}) {
        if (!InSubtree(roles_[role], element)) continue;
        GUI* old = roles_[role];
        // The role is emptied before the notice, so a handler that reads it no longer finds the
        // leaving element. These roles bring the focus with them, so it goes back to the root; the
        // two watching roles below do not.
        roles_[role] = nullptr;
        old->OnRoleChange(role, false);
        SetFocusControl(nullptr);
    }
    for (RootRole role : {kRoleHoverListener, kRoleMouseObserver}) {
        if (!InSubtree(roles_[role], element)) continue;
        GUI* old = roles_[role];
        roles_[role] = nullptr;
        old->OnRoleChange(role, false);
    }
    if (InSubtree(roles_[kRoleKeyboardControl], element)) {
        GUI* old = roles_[kRoleKeyboardControl];
        roles_[kRoleKeyboardControl] = nullptr;
        old->OnRoleChange(kRoleKeyboardControl, false);
        SetFocusControl(nullptr);
    }
    if (InSubtree(cursorOwner_, element)) {
        GUI* old = cursorOwner_;
        cursorOwner_ = nullptr;
        old->OnMouseLeave();
        ::SetCursor(savedCursor_);
    }
    // The leaving element still gets its drag end and cancel, so it can undo its pressed state
    // before it may be deleted.
    if (InSubtree(lButtonTarget_, element)) CancelButtonTarget(lButtonTarget_, true);
    if (InSubtree(rButtonTarget_, element)) CancelButtonTarget(rButtonTarget_, false);
    if (InSubtree(mButtonTarget_, element)) CancelButtonTarget(mButtonTarget_, false);
    // The pointer is simply dropped; unlike in SetTrackedHover, the hover listener gets no call.
    if (InSubtree(trackedHover_, element)) trackedHover_ = nullptr;
}

}  // namespace ui
