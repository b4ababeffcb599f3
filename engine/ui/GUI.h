// GUI: the base of everything drawn into the engine's window. Elements form a tree; each
// owns its children, has a rectangle relative to its parent, state flags, an optional
// picture, a name and a notify target to which it reports events as codes. The engine
// tells an element about creation, size and position, frames, drawing, mouse, keyboard
// and window events through the virtual operations, in this slot order.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "engine/gfx/DrawChanges.h"
#include "engine/ui/GuiTypes.h"
#include "platform/win/WinTypes.h"

namespace res {
class Animation;
struct FrameInstance;
}  // namespace res

namespace gfx {
class Painter;
}  // namespace gfx

namespace ui {

class uiRoot;

// The last mouse position in client coordinates, written by the root's mouse routing.
extern POINT LastMousePos;

class GUI;

struct MoveStep {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// The element's data. The frame walks every active element each frame: what that walk reads
// (flags, root, picture, queued moves, children) leads, so an idle element costs few cache lines.
struct alignas(64) GuiAttributes {
    GuiAttributes();
    ~GuiAttributes();
    GuiAttributes(const GuiAttributes&) = delete;
    GuiAttributes& operator=(const GuiAttributes&) = delete;

    // Recomputes the drawn rectangle of the element and of its dirty descendants.
    void RefreshDrawRect(GUI& self);
    bool UpdateDrawRect(const RECT& rectangle, RECT* visible, bool force);

    // First cache line: what both walks read of every element they reach.
    std::uint8_t flags = kGuiVisible | kGuiActive | kGuiInputEnabled;
    std::uint8_t flags2 = 0;
    // Why the element itself needs its update (GuiWork bits); none: its update does nothing.
    std::uint8_t work = 0;
    // Whether the element is in its parent's children (a parent is set before it is added).
    bool linked = false;
    // Elements of this subtree that need their update, counted through active children only.
    std::int32_t workCount = 0;
    std::int32_t changeCount = 0;
    std::int32_t screenX = 0, screenY = 0;
    std::int32_t width = 0, height = 0;
    std::int32_t x = 0;
    std::unique_ptr<res::Animation> animation;
    std::vector<GUI*> snapshot;
    // Second line: the rest of what drawing a picture reads, and the position.
    uiRoot* root = nullptr;
    RECT drawnRect{};
    GUI* parent = nullptr;
    std::int32_t y = 0;
    std::int32_t grabX = 0, grabY = 0;
    std::list<MoveStep> moveSteps;
    std::deque<GUI*> children;  // owned; 0 is the bottom one
    char name[260] = {};
    HCURSOR cursor = nullptr;
    GuiCreateInfo createInfo;
    std::deque<GUI*> deferredDeletes;  // owned
    GUI* notifyTarget = nullptr;
};

class GUI {
public:
    static const RuntimeClass classGUI;

    GUI();
    GUI(const GUI&) = delete;
    GUI& operator=(const GUI&) = delete;

    // The virtual operations, in slot order.
    virtual const RuntimeClass* GetRuntimeClass() const;
    virtual ~GUI();
    virtual GUI* HitTest(int x, int y);
    virtual bool OnCreateEx(int width, int height, const GuiCreateInfo* info);
    virtual bool OnCreate(int width, int height);
    virtual bool OnAddChild(GUI* child, int x, int y);
    virtual bool OnUpdate(float dt);
    virtual bool OnDraw(int x, int y, int width, int height);
    virtual bool OnMoving(std::int32_t* x, std::int32_t* y);
    virtual bool OnSizing(std::int32_t* width, std::int32_t* height);
    virtual void OnMove(int x, int y);
    virtual void OnSize(int width, int height);
    virtual void OnMoveDone();
    virtual void OnAnimationDone();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int x, int y);
    virtual void OnLButton(int x, int y, GuiMouseKind kind);
    virtual void OnRButton(int x, int y, GuiMouseKind kind);
    virtual void OnMButton(int x, int y, GuiMouseKind kind);
    virtual void OnMouseWheel(int x, int y, bool up);
    virtual void OnDrag(POINT* position);
    virtual void OnDragged();
    virtual void OnDragEnd();
    virtual void OnShow(bool visible);
    virtual void OnDetach(bool deleteFollows);
    virtual void OnRoleChange(RootRole role, bool gained);
    virtual void OnSysKey(WPARAM key, LPARAM lParam, bool down);
    virtual void OnKey(WPARAM key, LPARAM lParam, bool down);
    virtual void OnChar(WPARAM ch, LPARAM lParam);
    virtual void OnParentSize(int width, int height);
    virtual void OnChildDrag(GUI* child, POINT* position);
    virtual void OnChildDragged(GUI* child);
    virtual void OnChildDragEnd(GUI* child);
    virtual void OnTrackedHoverChange(GUI* element);
    virtual std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2);
    virtual std::int32_t OnReserved(NotifyParam a, NotifyParam b, NotifyParam c, NotifyParam d);
    virtual std::int32_t OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual std::int32_t OnWindowDestroy();

    // Construction and creation.
    bool Create(const char* name, int width, int height, GUI* notifyTarget, void* userData);
    bool CreateFromAnimationRange(const char* name, const char* animation, int firstFrame,
                                  int frameCount, int width, int height, GUI* notifyTarget,
                                  void* userData);
    bool CreateFromAnimation(const char* name, const char* animation, int width, int height,
                             GUI* notifyTarget, void* userData);
    bool CreateFromTexture(const char* name, const char* texture, int x, int y, int width,
                           int height, GUI* notifyTarget, void* userData);

    // Tree.
    bool AddChild(GUI* child, int x, int y);
    GUI* RemoveChild(GUI* child, bool deferDelete);
    void RemoveAllChildren(bool deferDelete);
    GUI* Detach(bool deferDelete);
    bool BringToFront();
    bool SendToBack();
    GUI* GetParent() const { return a_->parent; }
    GUI* GetChild(std::uint32_t index) const;
    GUI* GetNextChild(const GUI* after) const;
    std::int32_t GetChildIndex(const GUI* child) const;
    std::uint32_t GetChildCount() const { return static_cast<std::uint32_t>(a_->children.size()); }
    bool HasChild(const GUI* element, bool recursive) const;
    bool IsDescendantOf(const GUI* ancestor) const;
    bool IsKindOf(const RuntimeClass* record) const;

    // Position and size.
    bool MoveTo(int x, int y);
    bool MoveToPoint(const POINT* point);
    bool MoveToScreen(int x, int y);
    bool CenterIn(GUI* reference, int dx, int dy);
    bool CenterVertically(GUI* reference, int dy);
    bool SetSize(int width, int height);
    void GetPos(POINT* out) const { *out = POINT{a_->x, a_->y}; }
    std::int32_t GetX() const { return a_->x; }
    std::int32_t GetY() const { return a_->y; }
    void GetScreenPos(POINT* out) const { *out = POINT{a_->screenX, a_->screenY}; }
    std::int32_t GetScreenX() const { return a_->screenX; }
    std::int32_t GetScreenY() const { return a_->screenY; }
    void GetSize(SIZE* out) const { *out = SIZE{a_->width, a_->height}; }
    std::int32_t GetWidth() const { return a_->width; }
    std::int32_t GetHeight() const { return a_->height; }
    void GetScreenRect(RECT* out) const;

    // State, name and notifications.
    bool Show(bool visible);
    bool IsVisible() const { return (a_->flags & kGuiVisible) != 0; }
    bool SetActive(bool active);
    bool IsActive() const { return (a_->flags & kGuiActive) != 0; }
    bool EnableInput(bool enabled);
    bool IsInputEnabled() const { return (a_->flags & kGuiInputEnabled) != 0; }
    bool SetDraggable(bool draggable);
    bool IsDragging() const;
    const char* SetName(const char* name);
    const char* GetName() const { return a_->name; }
    HCURSOR SetCursor(HCURSOR cursor);
    HCURSOR GetCursor() const { return a_->cursor; }
    GUI* SetNotifyTarget(GUI* target);
    std::int32_t Notify(int code, NotifyParam p1, NotifyParam p2);

    // Flags for controls that need them directly.
    std::uint8_t GetFlags() const { return a_->flags; }
    void SetFlags(std::uint8_t set, std::uint8_t clear) {
        const std::uint8_t old = a_->flags;
        a_->flags = static_cast<std::uint8_t>((old | set) & ~clear);
        if (old == a_->flags) return;
        gfx::NoteDrawChange();
        if ((old ^ a_->flags) & kGuiActive) ActiveChanged();
    }
    std::uint8_t GetFlags2() const { return a_->flags2; }
    void SetFlags2(std::uint8_t set, std::uint8_t clear) {
        a_->flags2 = static_cast<std::uint8_t>((a_->flags2 | set) & ~clear);
    }

    // Access to the root.
    uiRoot* GetRoot() const { return a_->root; }
    GUI* SetRootRole(RootRole role);
    GUI* GetRootRole(RootRole role) const;
    GUI* ClearRootRole(RootRole role);
    GUI* GetCursorOwner() const;
    GUI* GetLButtonTarget() const;
    HWND GetHwnd() const;
    gfx::Painter* GetPainter() const;
    BOOL CloseWindow();
    BOOL DragWindow();
    BOOL SetWindowRect(int x, int y, int width, int height, bool clientSize);
    BOOL MinimizeWindow();

    // Picture.
    std::int32_t SetAnimation(const char* animation, int firstFrame, int frameCount,
                              bool resizeToImage);
    std::int32_t SetTextureImage(const char* texture, int x, int y, int width, int height,
                                 int offsetX, int offsetY, int alpha, bool resizeToImage);
    std::int32_t GetImageWidth() const;
    std::int32_t GetImageHeight() const;
    std::uint32_t GetFrameCount() const;
    res::FrameInstance* GetFrameInfo(std::uint32_t index) const;
    void SetAlpha(int alpha, int mode, int frame);
    std::int32_t SetFrame(int index, bool silent, bool force);
    void PlayAnimation(int loops, int step, bool muteEffects);
    bool SetStretch(bool stretch);
    // Played through PlayAnimation only: that is how the update pass learns of its steps.
    res::Animation* GetAnimation() const { return a_->animation.get(); }

    // Sound.
    DWORD PlaySound(const char* effect, int volume, int pan, float speed, bool loop);
    bool IsSoundMuted() const;
    bool EnableSound(bool on);

    // Motion.
    void QueueMoveStep(int dx, int dy);
    bool MoveToInFrames(int x, int y, int frames, bool append);
    bool MoveToInFramesAccelerated(int x, int y, int frames, bool append);
    void ClearMoveSteps();
    std::int32_t GetTargetPos(POINT* out) const;
    const std::list<MoveStep>& GetMoveSteps() const { return a_->moveSteps; }

    // Passes and dirty rectangles. The update pass visits only the subtrees that hold an
    // element with work: a picture with steps left, queued moves, deferred deletions, the
    // left-button target, or a class's own work (SetProcess).
    void UpdateTree(float dt);
    void UpdateChildren(float dt);
    void Draw();
    void DrawChildren();
    RECT Invalidate(const RECT* extra, bool recursive);
    RECT InvalidateNow(const RECT* extra, bool recursive);
    bool UpdateDrawRect(const RECT* rectangle, RECT* visible, bool force);
    RECT SetClip(int x, int y, int width, int height);
    const RECT& GetDrawnRect() const { return a_->drawnRect; }

    // Mouse delivery and hit testing (the root's routing).
    GUI* HitTestTree(const POINT* point);
    void DispatchMouse();

    // Whether the element itself, and how many elements of its subtree (through active
    // children), need their update.
    bool IsProcessing() const { return a_->work != 0; }
    std::int32_t GetWorkCount() const { return a_->workCount; }

protected:
    GuiAttributes& Attributes() { return *a_; }
    const GuiAttributes& Attributes() const { return *a_; }
    // A class whose OnUpdate has work of its own says so while it has (Godot's set_process):
    // the update pass skips subtrees in which no element has any.
    void SetProcess(bool on) { SetWork(kWorkClass, on); }

private:
    friend struct GuiAttributes;
    friend class uiRoot;

    // Bits of GuiAttributes::work.
    enum GuiWork : std::uint8_t {
        kWorkPicture = 0x01,
        kWorkMoves = 0x02,
        kWorkDeletes = 0x04,
        kWorkHeld = 0x08,  // the root's left-button target
        kWorkClass = 0x10,
    };
    void SetWork(std::uint8_t bit, bool on);
    void RefreshPictureWork();
    // Adds to the work count of the element and of its ancestors up to the first inactive
    // or unlinked one.
    void AddWorkCount(std::int32_t delta);
    void ActiveChanged();

    void SetRootOfTree(uiRoot* root);
    // What removing a child does before it leaves the list: its area is redrawn, it is told,
    // loses its parent, notify target and roles, and is queued for deletion when asked.
    void ReleaseChild(GUI* child, bool deferDelete);
    // Whether child is among the children and not already being removed.
    bool IsLinkedChild(const GUI* child) const;
    // Moves the element to the top (front) or the bottom of its parent's children.
    bool Restack(bool toFront);
    void UpdateScreenPositions();
    void RefreshSnapshot();
    bool HasNoChildren() const;
    res::Animation* EnsureAnimation();
    // The rectangle the picture's current frame covers at (x, y); false without one.
    bool FrameRect(int x, int y, int width, int height, RECT& out) const;
    GUI* NotifyTargetOrParent() const;
    // Whether a point in the elements' coordinates (the window's client area) lies on the
    // element, its right and bottom edges included.
    bool CoversScreenPoint(const POINT& point) const;

    std::unique_ptr<GuiAttributes> a_;
};

}  // namespace ui
