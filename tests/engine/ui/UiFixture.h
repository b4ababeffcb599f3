// Shared pieces of the element tests: a painter that records what it is asked, an element
// that records every virtual call, and a root on the headless window backend.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/GUI.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/HeadlessBackend.h"

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace uitest {

// Every call as one line, shared by all recording elements and the painter.
std::vector<std::string>& Calls();
void ClearCalls();
// The lines that start with a prefix (e.g. "a:").
std::vector<std::string> CallsOf(const std::string& prefix);

class FakePainter : public Painter {
public:
    void Clear(std::uint32_t argb) override;
    bool BeginScene(HSCENE scene) override;
    void EndScene(bool present) override;
    bool Present(HDC dc, const POINT* dst, const RECT* src) override;
    bool Resize(int width, int height) override;
    void InvalidateAll() override;
    void Invalidate(const RECT* rect) override;
    void GetClip(RECT* out) override { *out = clip; }
    void SetClip(int x, int y, int width, int height) override;
    void SetRedraw(bool on) override;
    int SetBlendMode(int mode) override;
    bool DrawTexture(const RECT* clip, int x, int y, int width, int height, std::uint32_t argb,
                     const TextureQuad* quad) override;

    // What was reported dirty since the last TakeDirty, as a list of non-empty rectangles.
    std::vector<RECT> TakeDirty();
    struct Blit {
        RECT clip;
        bool clipped;
        int x, y, w, h;
        int blendMode;
    };
    std::vector<Blit> blits;
    std::vector<RECT> dirty;
    RECT clip{};
    int blendMode = 0;
    bool resizeFails = false;
    bool inScene = false;
    int drawnUnderLock = 0;  // scenes begun while the root's lock was held by this thread
    uiRoot* root = nullptr;
};

// The painter the root under test made (one root at a time).
FakePainter* CurrentPainter();
void InstallFakePainters();

class RecordingElement : public GUI {
public:
    explicit RecordingElement(std::string tag) : tag_(std::move(tag)) {}
    ~RecordingElement() override;

    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    bool OnMoving(std::int32_t* x, std::int32_t* y) override;
    void OnMove(int x, int y) override;
    void OnSize(int width, int height) override;
    void OnMoveDone() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnLButton(int x, int y, GuiMouseKind kind) override;
    void OnRButton(int x, int y, GuiMouseKind kind) override;
    void OnMButton(int x, int y, GuiMouseKind kind) override;
    void OnMouseWheel(int x, int y, bool up) override;
    void OnDragEnd() override;
    void OnShow(bool visible) override;
    void OnDetach(bool deleteFollows) override;
    void OnRoleChange(RootRole role, bool gained) override;
    void OnSysKey(WPARAM key, LPARAM lParam, bool down) override;
    void OnKey(WPARAM key, LPARAM lParam, bool down) override;
    void OnChar(WPARAM ch, LPARAM lParam) override;
    void OnParentSize(int width, int height) override;
    void OnChildDragEnd(GUI* child) override;
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) override;
    std::int32_t OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCreateEx(int width, int height, const GuiCreateInfo* info) override;

    void Log(const std::string& line) const;
    const std::string& Tag() const { return tag_; }

    bool failCreate = false;
    bool recordUpdates = false;
    bool recordMoves = true;
    std::function<void(RecordingElement&)> onCreate;  // runs inside OnCreate
    std::function<void(RecordingElement&, float)> onUpdate;
    std::function<void(RecordingElement&, RootRole, bool)> onRoleChange;
    bool* destroyed = nullptr;

    using GUI::Attributes;

private:
    std::string tag_;
};

// A created element of the given size; owned by whoever attaches it.
RecordingElement* Make(const std::string& tag, int width = 10, int height = 10);

// A root with a window on the headless backend, shown, with the pointer inside.
class RootTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pumps the window's messages (no frame is run).
    void Pump();
    // Native mouse input at client coordinates, then the pump.
    void Press(int button, int x, int y);
    void Release(int button, int x, int y);
    void Click(int x, int y) {
        Press(1, x, y);
        Release(1, x, y);
    }
    void Move(int x, int y);
    // One frame's work without the clock: mouse-leave check, update, draw.
    void Frame();

    platform::HeadlessBackend* backend = nullptr;
    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
};

}  // namespace uitest
