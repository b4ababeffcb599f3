/*
 * Records what the engine asks of its elements, painter and sound module, so that tests can
 * compare exact call orders without real drawing or playback. Element hooks go through Record into
 * two process-wide lists, one written as "tag:OnHook" and read with CallsOf, the other as
 * "tag.Hook" and read with LogOf; the painter writes to both as well. A root comes from
 * MakeHeadlessRoot, whose callback links the painter to it before the window is shown, and
 * RunFrame then drives one update and one drawing. Lists and current-painter pointers are shared
 * by all tests, so fixtures clear the lists after setup and at teardown.
 */
#include "tests/engine/ui/UiFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "config/BuildSettings.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/media/Sound.h"
#include "engine/res/Animation.h"
#include "engine/res/ResourceManager.h"
#include "platform/module/Module.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace media;
using namespace ui;

namespace uitest {
namespace {

// Set when the factory below makes a painter and reset when that painter is destroyed. It is a
// global because the factory consists of captureless functions.
FakePainter* g_painter = nullptr;

const char* KindName(GuiMouseKind kind) {
    switch (kind) {
        case kMouseUp:
            return "Up";
        case kMouseDown:
            return "Down";
        case kMouseClick:
            return "Click";
        case kMouseDoubleClick:
            return "DoubleClick";
        case kMouseCancel:
            return "Cancel";
    }
    return "?";
}

}  // namespace

// Each rectangle gives one frame: its left and top become the offset inside the picture, its
// extent the size. {2,3,12,8} makes a 10x5 frame at (2,3). The texture number only marks the quad
// as having one; nothing is loaded for it.
std::unique_ptr<Animation> MakePicture(const std::vector<RECT>& frames, int width, int height,
                                       bool clip, int method) {
    auto animation = std::make_unique<Animation>();
    for (const RECT& f : frames) {
        FrameInstance* frame = FrameInstancePool::Take();
        frame->quad.texture = 1;
        frame->quad.width = f.right - f.left;
        frame->quad.height = f.bottom - f.top;
        frame->quad.alpha = 255;
        frame->offsetX = f.left;
        frame->offsetY = f.top;
        frame->method = method;
        animation->Append(frame);
    }
    animation->SetSize(width, height, clip ? 1 : 0);
    // Has to follow the appends, since frame 0 must exist to be selected.
    animation->SetFrame(0, true, true);
    return animation;
}

// The ASSERT macros return from this function alone, not from the calling test, so a caller that
// depends on the pack must check for a fatal failure itself. The environment variable has to name
// the directory holding the pack.
void LoadBuiltPack() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    ASSERT_NE(dir, nullptr);
    ASSERT_TRUE(
        AttachPack((std::string(dir) + "/resource.dat").c_str(), build_settings::kPackPassword));
    DWORD size = 0;
    FileBufferPtr xml(LoadFile("resource.xml", &size));
    ASSERT_NE(xml, nullptr);
    ASSERT_TRUE(LoadResourceDescription(reinterpret_cast<const char*>(xml.get()),
                                        static_cast<int>(size), build_settings::kPackPassword,
                                        false));
    ASSERT_TRUE(LoadPendingResources(nullptr, 0));
}

// The attempt is made on another thread because trying a lock that the calling thread already
// holds says nothing useful: a recursive mutex would grant it and a plain one leaves it undefined.
// The join comes before held is read, and a lock that was obtained is released on the thread that
// took it.
bool LockHeldElsewhere(uiRoot* root) {
    bool held = false;
    std::thread([&] {
        held = !root->Lock().try_lock();
        if (!held) root->Lock().unlock();
    }).join();
    return held;
}

uiRoot* MakeHeadlessRoot(platform::HeadlessBackend*& backend, HWND& hwnd,
                         const uiRoot::PainterFactory* painters,
                         const std::function<void(uiRoot*)>& created) {
    backend = &platform::HeadlessBackend::Install();
    auto* root = new uiRoot(nullptr, painters);
    hwnd = root->Create("root", 400, 300, 0x161, nullptr);
    // The root is returned even when no window came up, so the caller sees the failure in hwnd and
    // can still destroy the root.
    if (!hwnd) return root;
    // Runs before the window is shown, so the painter knows its root by the time the first
    // messages are pumped.
    created(root);
    ShowWindow(hwnd, SW_SHOW);
    backend->PointerInside(hwnd, true);
    // The middle of the 400x300 window, converted because the cursor position is set in screen
    // coordinates. Starting inside gives the tests a known pointer state.
    POINT centre{200, 150};
    ClientToScreen(hwnd, &centre);
    backend->SetCursorPosition(centre);
    PumpMessages();
    root->CheckMouseLeave();
    return root;
}

// Works through the queue until it is empty, including the character messages that
// TranslateMessage adds for key presses.
void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage hands out WM_QUIT like any other message. It is dropped, so a quit request
        // does not end the loop before the remaining messages are delivered.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The update comes first, so deletions queued earlier can happen before anything is drawn.
// BeginScene empties the painter's draw lists, which therefore describe just this frame
// afterwards.
void RunFrame(uiRoot* root, Painter* painter) {
    root->CheckMouseLeave();
    root->UpdateTree(1.0f / 30);
    painter->BeginScene(0);
    root->Draw();
    painter->EndScene(true);
}

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void ClearCalls() {
    Calls().clear();
}

// Keeps lines that start with the prefix and cuts it off: with "a:" the line "a:OnSize(3,7)"
// becomes "OnSize(3,7)", while "a1:~" does not match.
std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
    return out;
}

// --- FakePainter -------------------------------------------------------------------------------

void FakePainter::Clear(std::uint32_t argb) {
    Calls().push_back("painter:Clear");
    review::Log().push_back("P.Clear(" + std::to_string(argb) + ")");
}

// Starts the draw lists afresh, but leaves the dirty list alone, which is emptied by TakeDirty.
bool FakePainter::BeginScene(HSCENE) {
    inScene = true;
    blits.clear();
    texts.clear();
    lines.clear();
    fills.clear();
    // The root is unset until the creation callback has run, hence the null test. A lock found
    // held is counted and also shows in the review line, while the other list gets the same text
    // either way.
    const bool locked = root && LockHeldElsewhere(root);
    if (locked) ++drawnUnderLock;
    Calls().push_back("painter:BeginScene");
    review::Log().push_back(locked ? "P.Begin(locked)" : "P.Begin");
    return true;
}

void FakePainter::EndScene(bool present) {
    inScene = false;
    // The area waiting to be redrawn counts as done once the scene ends; the rectangles in dirty
    // stay until they are taken.
    pending = RECT{};
    Calls().push_back(present ? "painter:EndScene(1)" : "painter:EndScene(0)");
    review::Log().push_back("P.End(" + std::to_string(present) + ")");
}

bool FakePainter::Present(HDC, const POINT*, const RECT*) {
    Calls().push_back("painter:Present");
    review::Log().push_back("P.Present");
    return true;
}

bool FakePainter::Resize(int width, int height) {
    const std::string size = "(" + std::to_string(width) + "," + std::to_string(height) + ")";
    Calls().push_back("painter:Resize" + size);
    review::Log().push_back("P.Resize" + size);
    // The call is recorded before the outcome is decided, so a test can make resizing fail and
    // still see the attempt.
    return !resizeFails;
}

void FakePainter::InvalidateAll() {
    Calls().push_back("painter:InvalidateAll");
    review::Log().push_back("P.InvalidateAll");
    // A square of 65536 pixels from the origin, far beyond the 400x300 window. Nothing is added to
    // dirty, so the list keeps to individually reported areas.
    pending = RECT{0, 0, 1 << 16, 1 << 16};
}

void FakePainter::Invalidate(const RECT* rect) {
    // Empty areas change nothing on the screen; only real ones are recorded.
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return;
    dirty.push_back(*rect);
    // Grows pending to the box around both areas: {0,0,10,10} and {20,5,30,15} give {0,0,30,15}.
    // An empty pending is replaced instead, because its zeros would pull the box to the origin.
    pending =
        pending.right > pending.left
            ? RECT{std::min(pending.left, rect->left), std::min(pending.top, rect->top),
                   std::max(pending.right, rect->right), std::max(pending.bottom, rect->bottom)}
            : *rect;
    if (logInvalidates) review::Log().push_back("P.Invalidate" + review::Rect(*rect));
}

void FakePainter::SetClip(int x, int y, int width, int height) {
    // Width and height become edges, so (5,6) with 10x20 is stored as {5,6,15,26}. If either is 0,
    // the clip is the all-zero rectangle, whatever the position.
    clip = (width == 0 || height == 0) ? RECT{} : RECT{x, y, x + width, y + height};
}

void FakePainter::SetRedraw(bool on) {
    Calls().push_back(on ? "painter:SetRedraw(1)" : "painter:SetRedraw(0)");
    review::Log().push_back("P.Redraw(" + std::to_string(on) + ")");
}

// The log shows the mode that was asked for, while a value outside 0 to 3 is stored as 0. The
// previous mode is returned so that a caller can restore it.
int FakePainter::SetBlendMode(int mode) {
    review::Log().push_back("P.Blend(" + std::to_string(mode) + ")");
    const int previous = blendMode;
    blendMode = mode >= 0 && mode <= 3 ? mode : 0;
    return previous;
}

bool FakePainter::DrawTexture(const RECT* c, int x, int y, int width, int height, std::uint32_t,
                              const TextureQuad* quad) {
    // A flag records whether a rectangle was given, since a null one is stored as an empty one.
    // The blend mode is the one in force at this call, and a missing quad gives texture 0.
    blits.push_back(
        {c ? *c : RECT{}, c != nullptr, x, y, width, height, blendMode, quad ? quad->texture : 0});
    review::Log().push_back("P.Draw(" + (c ? review::Rect(*c) : std::string("-")) + "," +
                            std::to_string(x) + "," + std::to_string(y) + "," +
                            std::to_string(width) + "," + std::to_string(height) + ")");
    return true;
}

bool FakePainter::DrawText(const RECT* c, int x, int y, int, int, std::uint32_t argb,
                           const char* text) {
    // Font and clip are stored with the text because both can change before the test looks. A null
    // text is kept as an empty one.
    texts.push_back({c ? *c : RECT{}, x, y, argb, GetFont(), text ? text : "", clip});
    return true;
}

bool FakePainter::DrawLine(const RECT* c, int x0, int y0, int x1, int y1, std::uint32_t argb) {
    lines.push_back({c != nullptr, x0, y0, x1, y1, argb});
    return true;
}

// The default stands in only while the base painter has no font selected.
HXFONT FakePainter::GetFont() {
    const HXFONT current = Painter::GetFont();
    return current ? current : defaultFont;
}

bool FakePainter::FillRect(const RECT*, int x, int y, int w, int h, std::uint32_t argb) {
    fills.push_back({clip, x, y, w, h, argb});
    return true;
}

// The swap hands the list over and leaves dirty empty, so a second call returns what was added
// since the first.
std::vector<RECT> FakePainter::TakeDirty() {
    std::vector<RECT> out;
    out.swap(dirty);
    return out;
}

// --- FakeSound ---------------------------------------------------------------------------------

namespace {

// One module for the whole process: Load opens it if needed and TakePlayed looks up its functions
// in it.
platform::Module& FakeBassModule() {
    static platform::Module module;
    return module;
}

}  // namespace

// Needs fakebass.so in the current directory. The module opened here and the path given to
// InitSound are the same file. Sound is shut down first so that InitSound starts anew, and
// no-sound mode counts as a failure because no sample would reach the module.
bool FakeSound::Load() {
    const std::string path = std::filesystem::current_path().string() + "/fakebass.so";
    if (!FakeBassModule().IsOpen() && !FakeBassModule().Open(path)) return false;
    ShutdownSound();
    return InitSound(path.c_str(), 44100) && !IsNoSoundMode();
}

void FakeSound::Unload() {
    ShutdownSound();
}

std::vector<DWORD> FakeSound::TakePlayed() {
    std::vector<DWORD> played;
    using CallsFn = const char* (*)();
    using ResetFn = void (*)();
    const auto calls = FakeBassModule().Entry<CallsFn>("FakeBass_Calls");
    const auto reset = FakeBassModule().Entry<ResetFn>("FakeBass_Reset");
    if (!calls || !reset) return played;
    // Copied into a string before reset() is called, so the parsing does not depend on the
    // module's buffer.
    const std::string log = calls();
    static constexpr char kPlay[] = "SampleGetChannel(";
    for (std::size_t at = log.find(kPlay); at != std::string::npos; at = log.find(kPlay, at + 1)) {
        unsigned sample = 0;
        // sizeof counts the terminating zero, so subtracting 1 lands just behind the bracket:
        // "SampleGetChannel(7" yields 7. Text without a number there is skipped.
        if (std::sscanf(log.c_str() + at + sizeof kPlay - 1, "%u", &sample) == 1)
            played.push_back(sample);
    }
    reset();
    return played;
}

FakePainter* CurrentPainter() {
    return g_painter;
}

// The table is static, so the returned pointer stays valid for as long as a root may use it.
const uiRoot::PainterFactory* FakePainters() {
    static constexpr uiRoot::PainterFactory painters{[](HWND, int, int) -> Painter* {
                                                         g_painter = new FakePainter;
                                                         return g_painter;
                                                     },
                                                     [](Painter** painter) {
                                                         delete static_cast<FakePainter*>(*painter);
                                                         if (*painter == g_painter)
                                                             g_painter = nullptr;
                                                         *painter = nullptr;
                                                     }};
    return &painters;
}

// --- RecordingElement --------------------------------------------------------------------------

namespace {

std::string Pair(long a, long b) {
    return "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

// An element's name in the review's lines: a recording element's tag, "R" for a root.
std::string Name(const GUI* e) {
    if (!e) return "-";
    if (auto* r = dynamic_cast<const RecordingElement*>(e)) return r->Tag();
    if (dynamic_cast<const uiRoot*>(e)) return "R";
    return "?";
}

}  // namespace

// This body runs before GUI's destructor, so the element's own line precedes those of its
// children. The flag is set even for a quiet element, which logs nothing.
RecordingElement::~RecordingElement() {
    if (destroyed) *destroyed = true;
    Record("~", "Delete");
}

// Writes one event in both notations, such as "a:OnSize(3,7)" and "a.Size(3,7)". An empty first
// text leaves the event out of Calls() only, and quiet suppresses both.
void RecordingElement::Record(const std::string& line, const std::string& reviewLine) const {
    if (quiet) return;
    if (!line.empty()) Calls().push_back(tag_ + ":" + line);
    review::Log().push_back(tag_ + "." + reviewLine);
}

void RecordingElement::Log(const std::string& line) const {
    Calls().push_back(tag_ + ":" + line);
}

bool RecordingElement::OnCreateEx(int width, int height, const GuiCreateInfo* info) {
    Record("OnCreateEx", "CreateEx" + Pair(width, height));
    return GUI::OnCreateEx(width, height, info);
}

bool RecordingElement::OnCreate(int width, int height) {
    Record("OnCreate", "Create" + Pair(width, height));
    // The hook runs before failCreate is read, so it can still decide the outcome.
    if (onCreate) onCreate(*this);
    return !failCreate;
}

bool RecordingElement::OnAddChild(GUI* child, int x, int y) {
    Record("", "AddChild(" + Name(child) + ")");
    return GUI::OnAddChild(child, x, y);
}

bool RecordingElement::OnUpdate(float dt) {
    if (recordUpdates) Record("OnUpdate", "Update");
    if (onUpdate) onUpdate(*this, dt);
    // GUI::OnUpdate stands first in the condition, so it runs even when updateResult is false.
    return GUI::OnUpdate(dt) && updateResult;
}

// Logs the requested position, before GUI::OnMoving has a chance to change it.
bool RecordingElement::OnMoving(std::int32_t* x, std::int32_t* y) {
    if (recordMoves) Record("OnMoving", "Moving" + Pair(*x, *y));
    return GUI::OnMoving(x, y);
}

bool RecordingElement::OnSizing(std::int32_t* width, std::int32_t* height) {
    Record("", "Sizing" + Pair(*width, *height));
    return GUI::OnSizing(width, height);
}

void RecordingElement::OnMove(int x, int y) {
    if (recordMoves) Record("OnMove" + Pair(x, y), "Move" + Pair(x, y));
}

void RecordingElement::OnSize(int width, int height) {
    // Recorded ahead of the base call, so this line comes before anything GUI::OnSize sets off.
    Record("OnSize" + Pair(width, height), "Size" + Pair(width, height));
    GUI::OnSize(width, height);
}

void RecordingElement::OnMoveDone() {
    Record("OnMoveDone", "MoveDone");
    GUI::OnMoveDone();
}

void RecordingElement::OnAnimationDone() {
    Record("", "AnimationDone");
    GUI::OnAnimationDone();
}

// The base call is what notifies the target or parent; without it the notification lines would be
// missing. The order puts the element's own line first.
void RecordingElement::OnMouseEnter() {
    Record("Enter", "Enter");
    GUI::OnMouseEnter();
}

void RecordingElement::OnMouseLeave() {
    Record("Leave", "Leave");
    GUI::OnMouseLeave();
}

void RecordingElement::OnMouseMove(int x, int y) {
    // Called MouseMove in the review log because Move already stands for a change of position
    // there.
    Record("Move" + Pair(x, y), "MouseMove" + Pair(x, y));
}

void RecordingElement::OnLButton(int x, int y, GuiMouseKind kind) {
    Record(std::string("L") + KindName(kind) + Pair(x, y),
           std::string("L") + KindName(kind) + Pair(x, y));
    GUI::OnLButton(x, y, kind);
}

void RecordingElement::OnRButton(int x, int y, GuiMouseKind kind) {
    Record(std::string("R") + KindName(kind) + Pair(x, y),
           std::string("R") + KindName(kind) + Pair(x, y));
    GUI::OnRButton(x, y, kind);
}

void RecordingElement::OnMButton(int x, int y, GuiMouseKind kind) {
    Record(std::string("M") + KindName(kind), std::string("M") + KindName(kind) + Pair(x, y));
    GUI::OnMButton(x, y, kind);
}

void RecordingElement::OnMouseWheel(int x, int y, bool up) {
    Record("Wheel(" + std::to_string(x) + "," + std::to_string(y) + (up ? ",up)" : ",down)"),
           "Wheel" + Pair(x, y) + (up ? "up" : "down"));
    GUI::OnMouseWheel(x, y, up);
}

void RecordingElement::OnDrag(POINT* position) {
    Record("", "Drag" + Pair(position->x, position->y));
    // The hook gets the pointer itself and may alter the position before GUI::OnDrag passes it on;
    // the line above shows the value from before.
    if (onDrag) onDrag(position);
    GUI::OnDrag(position);
}

void RecordingElement::OnDragged() {
    Record("", "Dragged");
    GUI::OnDragged();
}

void RecordingElement::OnDragEnd() {
    Record("DragEnd", "DragEnd");
    GUI::OnDragEnd();
}

void RecordingElement::OnShow(bool visible) {
    Record(visible ? "OnShow(1)" : "OnShow(0)", visible ? "Show(1)" : "Show(0)");
}

// The argument tells whether a deletion follows, so "Detach(0)" means that the element survives
// the removal.
void RecordingElement::OnDetach(bool deleteFollows) {
    Record(deleteFollows ? "OnDetach(1)" : "OnDetach(0)",
           deleteFollows ? "Detach(1)" : "Detach(0)");
}

void RecordingElement::OnRoleChange(RootRole role, bool gained) {
    Record("Role" + Pair(role, gained), "Role" + Pair(role, gained));
    if (onRoleChange) onRoleChange(*this, role, gained);
}

void RecordingElement::OnSysKey(WPARAM key, LPARAM, bool down) {
    const std::string line = "SysKey" + Pair(static_cast<long>(key), down);
    Record(line, line);
}

void RecordingElement::OnKey(WPARAM key, LPARAM, bool down) {
    const std::string line = "Key" + Pair(static_cast<long>(key), down);
    Record(line, line);
}

void RecordingElement::OnChar(WPARAM ch, LPARAM) {
    const std::string line = "Char(" + std::to_string(ch) + ")";
    Record(line, line);
}

void RecordingElement::OnParentSize(int width, int height) {
    Record("OnParentSize" + Pair(width, height), "ParentSize" + Pair(width, height));
}

void RecordingElement::OnChildDrag(GUI* child, POINT* position) {
    Record("", "ChildDrag(" + Name(child) + ")" + Pair(position->x, position->y));
}

void RecordingElement::OnChildDragged(GUI* child) {
    Record("", "ChildDragged(" + Name(child) + ")");
}

void RecordingElement::OnChildDragEnd(GUI* child) {
    // The first list uses the element's name and the second its tag, so a plain GUI appears by
    // name in one and as "?" in the other.
    Record(std::string("ChildDragEnd(") + child->GetName() + ")",
           "ChildDragEnd(" + Name(child) + ")");
}

void RecordingElement::OnTrackedHoverChange(GUI* element) {
    Record("", "Hover(" + Name(element) + ")");
}

std::int32_t RecordingElement::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) {
    const std::string call =
        "," + std::to_string(code) + "," + std::to_string(p1) + "," + std::to_string(p2) + ")";
    Record("Notify(" + std::string(sender->GetName()) + call, "Notify(" + Name(sender) + call);
    // Echoes the code unless a test has set a result: code 16 returns 16, or 5 if notifyResult is
    // 5.
    return notifyResult.value_or(code);
}

std::int32_t RecordingElement::OnImeMessage(UINT message, WPARAM wParam, LPARAM) {
    Record("Ime(" + std::to_string(message) + "," + std::to_string(wParam) + ")",
           "Ime(" + std::to_string(message) + ")");
    return 0;
}

LRESULT RecordingElement::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!handleMessages) return GUI::WndProc(message, wParam, lParam);
    Record("", "WndProc(" + std::to_string(message) + "," + std::to_string(wParam) + "," +
                   std::to_string(lParam) + ")");
    // A fixed answer that lets a test tell a message handled here from one that went to
    // GUI::WndProc.
    return 7;
}

std::int32_t RecordingElement::OnWindowDestroy() {
    Record("", "WindowDestroy");
    return GUI::OnWindowDestroy();
}

void RecordingElement::Picture(const std::vector<RECT>& frames, int width, int height, bool clip,
                               int method) {
    Attributes().animation = MakePicture(frames, width, height, clip, method);
}

// The element is created but has no parent, so it belongs to the caller until an AddChild
// succeeds. Tag and name are the same text, which makes the two kinds of log line agree.
RecordingElement* Make(const std::string& tag, int width, int height) {
    auto* e = new RecordingElement(tag);
    e->Create(tag.c_str(), width, height, nullptr, nullptr);
    return e;
}

// --- RootTest ----------------------------------------------------------------------------------

void RootTest::SetUp() {
    // The callback gives the painter its root, which BeginScene needs for the lock check. Lines
    // logged while the window comes up are cleared below.
    root = MakeHeadlessRoot(backend, hwnd, FakePainters(),
                            [](uiRoot* r) { CurrentPainter()->root = r; });
    ASSERT_NE(hwnd, nullptr);
    ClearCalls();
}

void RootTest::TearDown() {
    if (root) root->Destroy();
    root = nullptr;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    ClearCalls();
}

void RootTest::Pump() {
    PumpMessages();
}

// Pumps before returning, so the effects of the press can be checked on the next line. Release and
// Move work the same way.
void RootTest::Press(int button, int x, int y) {
    backend->Press(hwnd, button, x, y);
    Pump();
}

void RootTest::Release(int button, int x, int y) {
    backend->Release(hwnd, button, x, y);
    Pump();
}

void RootTest::Move(int x, int y) {
    backend->MoveMouse(hwnd, x, y);
    Pump();
}

void RootTest::Frame() {
    RunFrame(root, CurrentPainter());
}

// The base setup must run first, as it makes the root. The owner covers 300x200 of the 400x300
// window, which leaves a strip at the right and bottom where the root itself is hit.
void OwnerTest::SetUp() {
    RootTest::SetUp();
    owner = Make("owner", 300, 200);
    root->AddChild(owner, 0, 0);
    ClearCalls();
}

void OwnerTest::AfterDoubleClickTime() {
    // One millisecond past the limit, so the next press starts a new click instead of completing a
    // double click.
    clock.AdvanceMilliseconds(platform::kDoubleClickMs + 1);
}

}  // namespace uitest

namespace review {
namespace {

LogPainter* g_painter = nullptr;

}  // namespace

Lines& Log() {
    static Lines lines;
    return lines;
}

// Compares the first character of each line with the tags, so "ab" selects the lines of a and b.
// Case counts: painter lines start with "P", apart from those of an element p.
Lines LogOf(const std::string& tags) {
    Lines out;
    for (const std::string& line : Log())
        if (!line.empty() && tags.find(line[0]) != std::string::npos) out.push_back(line);
    return out;
}

// Prints the four edges, not a size: 10x10 at the origin is "(0,0,10,10)".
std::string Rect(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

Probe* Make(char tag, int width, int height) {
    auto* p = new Probe(tag);
    p->Create(std::string(1, tag).c_str(), width, height, nullptr, nullptr);
    return p;
}

// Returns a reference to the pointer, so it reflects the painter made last and becomes null once
// that one is destroyed.
LogPainter*& Painted() {
    return g_painter;
}

const uiRoot::PainterFactory* LogPainters() {
    static constexpr uiRoot::PainterFactory painters{[](HWND, int, int) -> Painter* {
                                                         g_painter = new LogPainter;
                                                         return static_cast<Painter*>(g_painter);
                                                     },
                                                     [](Painter** painter) {
                                                         if (!painter || !*painter) return;
                                                         // Compared before the deletion, so a painter made
                                                         // later keeps its place when an older one goes.
                                                         if (*painter == g_painter)
                                                             g_painter = nullptr;
                                                         delete *painter;
                                                         *painter = nullptr;
                                                     }};
    return &painters;
}

// --- RootFixture ------------------------------------------------------------------------------

void RootFixture::SetUp() {
    root = uitest::MakeHeadlessRoot(backend, hwnd, LogPainters(),
                                    [](uiRoot* r) { Painted()->root = r; });
    ASSERT_NE(hwnd, nullptr);
    Log().clear();
}

void RootFixture::TearDown() {
    if (root) root->Destroy();
    root = nullptr;
    Pump();
    Log().clear();
}

void RootFixture::Mouse(UINT message, int x, int y, WPARAM wParam) {
    // A wheel message carries screen coordinates, while the other mouse messages use client ones,
    // so the point is converted for this message alone.
    if (message == WM_MOUSEWHEEL) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        x = p.x;
        y = p.y;
    }
    // Sent, not posted, so the window handles it before the call returns and no pumping is needed.
    // The casts keep the low 16 bits, which carry a negative coordinate too: -1 travels as 0xFFFF.
    SendMessageA(hwnd, message, wParam,
                 static_cast<LPARAM>(MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))));
}

void RootFixture::Pump() {
    uitest::PumpMessages();
}

void RootFixture::Frame() {
    uitest::RunFrame(root, Painted());
}

}  // namespace review
