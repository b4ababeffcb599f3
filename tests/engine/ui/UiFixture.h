// The element tests' fixture: a recording painter, an element that records every virtual
// call, pictures for them, and a root on the headless window backend. Painter and element
// record each call in two forms: "tag:Call" lines in uitest::Calls() (with the painter's
// state) for the suite's cases, "tag.Call(args)" lines in review::Log() for the
// hand-computed cases, whose fixture (review) sits on the same pieces.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/res/Animation.h"
#include "engine/ui/GUI.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/Clock.h"
#include "platform/win/HeadlessBackend.h"

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace uitest {

// A picture for an element: one frame per rectangle (offset = its left/top, size = its
// extent), a picture box of width x height, the clip flag and a drawing method.
std::unique_ptr<res::Animation> MakePicture(const std::vector<RECT>& frames, int width, int height,
                                            bool clip = false, int method = 0);

// Whether another thread than the caller's holds the root's lock (a painter asks when its
// scene begins).
bool LockHeldElsewhere(ui::uiRoot* root);

// A 400 x 300 root (style 0x161) on a fresh headless backend: `created` runs once its window
// exists; then it is shown, the pointer is inside at its centre and its first messages are
// handled.
ui::uiRoot* MakeHeadlessRoot(platform::HeadlessBackend*& backend, HWND& hwnd,
                             const ui::uiRoot::PainterFactory* painters,
                             const std::function<void(ui::uiRoot*)>& created);
// Handles every waiting message of the thread; quit messages are dropped.
void PumpMessages();
// One frame as the loop runs it, without the clock: mouse-leave check, update, draw.
void RunFrame(ui::uiRoot* root, gfx::Painter* painter);

// Every call as one line, shared by all recording elements and the painter.
std::vector<std::string>& Calls();
void ClearCalls();
// The lines that start with a prefix (e.g. "a:").
std::vector<std::string> CallsOf(const std::string& prefix);

// Records every call twice, in the suite's form (Calls(), blits, dirty areas) and in the
// review's ("P.Call(args)" in review::Log()), and keeps the clip and the blend mode.
class FakePainter : public gfx::Painter {
public:
    void Clear(std::uint32_t argb) override;
    bool BeginScene(core::HSCENE scene) override;
    void EndScene(bool present) override;
    bool Present(HDC dc, const POINT* dst, const RECT* src) override;
    bool Resize(int width, int height) override;
    void InvalidateAll() override;
    void Invalidate(const RECT* rect) override;
    // What was reported dirty since the last scene ended, as one rectangle.
    void GetDirtyRect(RECT* out) override { *out = pending; }
    void GetClip(RECT* out) override { *out = clip; }
    void SetClip(int x, int y, int width, int height) override;
    void SetRedraw(bool on) override;
    int SetBlendMode(int mode) override;
    bool DrawTexture(const RECT* clip, int x, int y, int width, int height, std::uint32_t argb,
                     const gfx::TextureQuad* quad) override;
    bool DrawText(const RECT* clip, int x, int y, int unused1, int unused2, std::uint32_t argb,
                  const char* text) override;
    bool DrawLine(const RECT* clip, int x0, int y0, int x1, int y1, std::uint32_t argb) override;
    core::HXFONT GetDefaultFont() override { return defaultFont; }
    core::HXFONT GetFont() override;
    bool FillRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb) override;

    // What was reported dirty since the last TakeDirty, as a list of non-empty rectangles.
    std::vector<RECT> TakeDirty();
    struct Blit {
        RECT clip;
        bool clipped;
        int x, y, w, h;
        int blendMode;
        core::HTEXTURE texture;
    };
    std::vector<Blit> blits;
    // Texts, lines and fills of the current scene, with the font and the painter's clip in
    // force at the call.
    struct Text {
        RECT clip;
        int x, y;
        std::uint32_t argb;
        core::HXFONT font;
        std::string text;
        RECT painterClip;
    };
    std::vector<Text> texts;
    struct Line {
        bool clipped;
        int x0, y0, x1, y1;
        std::uint32_t argb;
    };
    std::vector<Line> lines;
    core::HXFONT defaultFont = 0;
    struct Fill {
        RECT painterClip;
        int x, y, w, h;
        std::uint32_t argb;
    };
    std::vector<Fill> fills;
    std::vector<RECT> dirty;
    RECT pending{};
    RECT clip{};
    int blendMode = 0;
    bool resizeFails = false;
    bool logInvalidates = true;  // the review's log records the areas reported dirty
    bool inScene = false;
    int drawnUnderLock = 0;  // scenes begun while the root's lock was held by this thread
    ui::uiRoot* root = nullptr;
};

// Gives an element a picture of frames built in place, without resources: frame i shows
// texture i + 1 at the frame's size and plays the frame's effect (a sound sample) when shown.
struct TestFrame {
    int width, height;
    DWORD effect = 0;
};
template <class Element>
class Pictured : public Element {
public:
    void Picture(const std::vector<TestFrame>& frames) {
        auto animation = std::make_unique<res::Animation>();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            res::FrameInstance* frame = res::FrameInstancePool::Take();
            frame->quad.texture = static_cast<core::HTEXTURE>(i + 1);
            frame->quad.width = frames[i].width;
            frame->quad.height = frames[i].height;
            frame->quad.alpha = 255;
            frame->effect = frames[i].effect;
            animation->Append(frame);
        }
        if (!frames.empty()) animation->SetSize(frames[0].width, frames[0].height, 0);
        animation->SetFrame(0, true, true);
        this->Attributes().animation = std::move(animation);
    }
    int ShownFrame() const {
        return this->GetAnimation() ? this->GetAnimation()->GetCurrentIndex() : -1;
    }
};

// The recording stand-in sound module (fakebass.so beside the tests) as the engine's sound:
// which samples were played since the last take, in order.
// Attaches the pack the build made (CLIENT_RUNTIME_DIR) and loads its description and
// resources; a failure is a fatal failure of the calling test.
void LoadBuiltPack();

class FakeSound {
public:
    static bool Load();
    static void Unload();
    static std::vector<DWORD> TakePlayed();
};

// The painter the root under test made (one root at a time).
FakePainter* CurrentPainter();
// Painters for a root: each new one becomes CurrentPainter.
const ui::uiRoot::PainterFactory* FakePainters();

// An element that records every virtual call, like the painter, in both forms: "tag:Call"
// in Calls() and "tag.Call(args)" in review::Log(). Calls only the hand-computed cases look at
// (adding a child, sizing, dragging, hover, raw messages, window destruction) go to the
// review's log only.
class RecordingElement : public ui::GUI {
public:
    // It counts as having update work (its OnUpdate records and runs hooks) until
    // SetProcess(false).
    explicit RecordingElement(std::string tag) : tag_(std::move(tag)) { SetProcess(true); }
    explicit RecordingElement(char tag) : tag_(1, tag) { SetProcess(true); }
    ~RecordingElement() override;

    bool OnCreateEx(int width, int height, const ui::GuiCreateInfo* info) override;
    bool OnCreate(int width, int height) override;
    bool OnAddChild(ui::GUI* child, int x, int y) override;
    bool OnUpdate(float dt) override;
    bool OnMoving(std::int32_t* x, std::int32_t* y) override;
    bool OnSizing(std::int32_t* width, std::int32_t* height) override;
    void OnMove(int x, int y) override;
    void OnSize(int width, int height) override;
    void OnMoveDone() override;
    void OnAnimationDone() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnLButton(int x, int y, ui::GuiMouseKind kind) override;
    void OnRButton(int x, int y, ui::GuiMouseKind kind) override;
    void OnMButton(int x, int y, ui::GuiMouseKind kind) override;
    void OnMouseWheel(int x, int y, bool up) override;
    void OnDrag(POINT* position) override;
    void OnDragged() override;
    void OnDragEnd() override;
    void OnShow(bool visible) override;
    void OnDetach(bool deleteFollows) override;
    void OnRoleChange(ui::RootRole role, bool gained) override;
    void OnSysKey(WPARAM key, LPARAM lParam, bool down) override;
    void OnKey(WPARAM key, LPARAM lParam, bool down) override;
    void OnChar(WPARAM ch, LPARAM lParam) override;
    void OnParentSize(int width, int height) override;
    void OnChildDrag(ui::GUI* child, POINT* position) override;
    void OnChildDragged(ui::GUI* child) override;
    void OnChildDragEnd(ui::GUI* child) override;
    void OnTrackedHoverChange(ui::GUI* element) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    std::int32_t OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::int32_t OnWindowDestroy() override;

    // A line of the suite's form ("tag:line" in Calls()).
    void Log(const std::string& line) const;
    const std::string& Tag() const { return tag_; }
    // Gives the element a picture: one frame per rectangle (offset = its left/top, size =
    // its extent), a picture box of width x height, the clip flag and a drawing method.
    void Picture(const std::vector<RECT>& frames, int width, int height, bool clip = false,
                 int method = 0);
    using ui::GUI::Attributes;
    using ui::GUI::SetProcess;

    bool quiet = false;           // records nothing (for the element's own noise)
    bool recordUpdates = false;   // OnUpdate is recorded
    bool recordMoves = true;      // OnMoving/OnMove are recorded
    bool failCreate = false;      // OnCreate refuses
    bool updateResult = true;     // OnUpdate's result (after the default ran)
    bool handleMessages = false;  // WndProc records and answers 7 instead of passing on
    std::optional<std::int32_t> notifyResult;         // OnNotify's answer; the code when unset
    std::function<void(RecordingElement&)> onCreate;  // runs inside OnCreate
    std::function<void(RecordingElement&, float)> onUpdate;
    std::function<void(RecordingElement&, ui::RootRole, bool)> onRoleChange;
    std::function<void(POINT*)> onDrag;  // runs inside OnDrag, before the default
    bool* destroyed = nullptr;

private:
    // One call: `line` in the suite's form (none when empty), `reviewLine` in the review's.
    void Record(const std::string& line, const std::string& reviewLine) const;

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
    ui::uiRoot* root = nullptr;
    HWND hwnd = nullptr;
};

// A root test on a manual clock with an owner element (300 x 200 at the origin) that records
// what the controls attached to it notify.
class OwnerTest : public RootTest {
protected:
    void SetUp() override;
    // Lets the next press come too late to make a double click with the last one.
    void AfterDoubleClickTime();

    platform::ManualClock clock;
    platform::ScopedTimeSource source{&clock};
    RecordingElement* owner = nullptr;
};

}  // namespace uitest

namespace review {

using Lines = std::vector<std::string>;

// Every recorded call, in order, as "tag.Call(args)".
Lines& Log();
// The log with only the lines whose tag is one of tags (e.g. "ab" keeps a.* and b.*).
Lines LogOf(const std::string& tags);
std::string Rect(const RECT& r);

using Probe = uitest::RecordingElement;

// A created probe (owned by whoever attaches it).
Probe* Make(char tag, int width = 10, int height = 10);

// The suite's painter; it records its calls in the review's form too.
using LogPainter = uitest::FakePainter;

// The painter the last root made (a test that makes a second root puts its own back).
LogPainter*& Painted();
// Painters for a root: each new one becomes Painted().
const ui::uiRoot::PainterFactory* LogPainters();

// A 400 x 300 root (style 0x161) on the headless backend, shown, pointer inside.
class RootFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends a mouse message at client coordinates straight to the window.
    void Mouse(UINT message, int x, int y, WPARAM wParam = 0);
    void Pump();
    // One frame as the loop runs it, without the clock.
    void Frame();

    platform::HeadlessBackend* backend = nullptr;
    ui::uiRoot* root = nullptr;
    HWND hwnd = nullptr;
};

}  // namespace review
