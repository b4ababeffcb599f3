/*
 * Records what a GUI tree and its painter do as lines of text in one shared log, which tests
 * compare with the order they expect. Probes write a line headed by their tag for their callbacks,
 * and the painter writes lines headed by "P". The fixture installs the painter factory before it
 * creates the root window, so that drawing reaches the log painter, and empties the log at the end
 * of its setup. Tests then send input through the window or run a frame by hand and read the log.
 */
#include "tests/engine/ui/ReviewFixture.h"

#include <thread>

#include "engine/res/Animation.h"
#include "platform/win/Window.h"

namespace review {
namespace {

LogPainter* g_painter = nullptr;

// A probe shows as its tag, the root as "R" and a null pointer as "-", so a probe tagged 'R' can't
// be told from the root here.
std::string Name(const GUI* e) {
    if (!e) return "-";
    if (auto* p = dynamic_cast<const Probe*>(e)) return std::string(1, p->Tag());
    if (dynamic_cast<const uiRoot*>(e)) return "R";
    return "?";
}

// The enumerator's value is the index, so the names must stay in the enum's order: 3 gives
// "DoubleClick", and a left button event then logs "LDoubleClick(x,y)".
std::string Kind(GuiMouseKind kind) {
    static const char* const names[] = {"Up", "Down", "Click", "DoubleClick", "Cancel"};
    return kind >= 0 && kind <= 4 ? names[kind] : "?";
}

std::string Pair(long a, long b) {
    return "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

}  // namespace

Lines& Log() {
    static Lines lines;
    return lines;
}

// Filters by the first character and keeps the order: with "aP", the lines "a.Enter", "b.Enter",
// "P.Begin" give the first and the last. A probe tagged 'P' would mix with the painter's lines.
Lines LogOf(const std::string& tags) {
    Lines out;
    for (const std::string& line : Log())
        if (!line.empty() && tags.find(line[0]) != std::string::npos) out.push_back(line);
    return out;
}

std::string Rect(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// --- Probe ------------------------------------------------------------------------------------

Probe::~Probe() {
    Put("Delete");
}

void Probe::Put(const std::string& line) const {
    if (!quiet) Log().push_back(std::string(1, tag_) + "." + line);
}

bool Probe::OnCreateEx(int width, int height, const GuiCreateInfo* info) {
    // Logged before the base runs, so whatever the base sets off in turn appears after this line.
    Put("CreateEx" + Pair(width, height));
    return GUI::OnCreateEx(width, height, info);
}

bool Probe::OnCreate(int width, int height) {
    Put("Create" + Pair(width, height));
    // The base isn't called; the test picks the outcome through createResult.
    return createResult;
}

bool Probe::OnAddChild(GUI* child, int x, int y) {
    Put("AddChild(" + Name(child) + ")");
    return GUI::OnAddChild(child, x, y);
}

bool Probe::OnUpdate(float dt) {
    if (logUpdates) Put("Update");
    if (updateHook) updateHook(dt);
    // The base stands first in the condition, so it still runs when updateResult is false.
    return GUI::OnUpdate(dt) && updateResult;
}

bool Probe::OnMoving(std::int32_t* x, std::int32_t* y) {
    if (logMoves) Put("Moving" + Pair(*x, *y));
    return true;
}

bool Probe::OnSizing(std::int32_t* width, std::int32_t* height) {
    Put("Sizing" + Pair(*width, *height));
    return true;
}

void Probe::OnMove(int x, int y) {
    if (logMoves) Put("Move" + Pair(x, y));
}

void Probe::OnSize(int width, int height) {
    Put("Size" + Pair(width, height));
    GUI::OnSize(width, height);
}

void Probe::OnMoveDone() {
    Put("MoveDone");
    GUI::OnMoveDone();
}

void Probe::OnAnimationDone() {
    Put("AnimationDone");
    GUI::OnAnimationDone();
}

void Probe::OnMouseEnter() {
    Put("Enter");
    GUI::OnMouseEnter();
}

void Probe::OnMouseLeave() {
    Put("Leave");
    GUI::OnMouseLeave();
}

void Probe::OnMouseMove(int x, int y) {
    Put("MouseMove" + Pair(x, y));
}

void Probe::OnLButton(int x, int y, GuiMouseKind kind) {
    Put("L" + Kind(kind) + Pair(x, y));
    GUI::OnLButton(x, y, kind);
}

void Probe::OnRButton(int x, int y, GuiMouseKind kind) {
    Put("R" + Kind(kind) + Pair(x, y));
    GUI::OnRButton(x, y, kind);
}

void Probe::OnMButton(int x, int y, GuiMouseKind kind) {
    Put("M" + Kind(kind) + Pair(x, y));
    GUI::OnMButton(x, y, kind);
}

void Probe::OnMouseWheel(int x, int y, bool up) {
    Put("Wheel" + Pair(x, y) + (up ? "up" : "down"));
    GUI::OnMouseWheel(x, y, up);
}

void Probe::OnDrag(POINT* position) {
    Put("Drag" + Pair(position->x, position->y));
    // The hook may change the position: the log holds the value from before it, the base gets the
    // one after it.
    if (dragHook) dragHook(position);
    GUI::OnDrag(position);
}

void Probe::OnDragged() {
    Put("Dragged");
    GUI::OnDragged();
}

void Probe::OnDragEnd() {
    Put("DragEnd");
    GUI::OnDragEnd();
}

void Probe::OnShow(bool visible) {
    Put("Show(" + std::to_string(visible) + ")");
}

void Probe::OnDetach(bool deleteFollows) {
    Put("Detach(" + std::to_string(deleteFollows) + ")");
}

void Probe::OnRoleChange(RootRole role, bool gained) {
    Put("Role" + Pair(role, gained));
}

void Probe::OnSysKey(WPARAM key, LPARAM, bool down) {
    Put("SysKey" + Pair(static_cast<long>(key), down));
}

void Probe::OnKey(WPARAM key, LPARAM, bool down) {
    Put("Key" + Pair(static_cast<long>(key), down));
}

void Probe::OnChar(WPARAM ch, LPARAM) {
    Put("Char(" + std::to_string(ch) + ")");
}

void Probe::OnParentSize(int width, int height) {
    Put("ParentSize" + Pair(width, height));
}

void Probe::OnChildDrag(GUI* child, POINT* position) {
    Put("ChildDrag(" + Name(child) + ")" + Pair(position->x, position->y));
}

void Probe::OnChildDragged(GUI* child) {
    Put("ChildDragged(" + Name(child) + ")");
}

void Probe::OnChildDragEnd(GUI* child) {
    Put("ChildDragEnd(" + Name(child) + ")");
}

void Probe::OnTrackedHoverChange(GUI* element) {
    Put("Hover(" + Name(element) + ")");
}

std::int32_t Probe::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) {
    Put("Notify(" + Name(sender) + "," + std::to_string(code) + "," + std::to_string(p1) + "," +
        std::to_string(p2) + ")");
    // A fixed value that a test can recognise when the sender gets its answer.
    return 5;
}

std::int32_t Probe::OnImeMessage(UINT message, WPARAM, LPARAM) {
    Put("Ime(" + std::to_string(message) + ")");
    return 0;
}

LRESULT Probe::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handled message is logged, answered with 7 and kept from the base; otherwise nothing is
    // logged and the base decides.
    if (handleMessages) {
        Put("WndProc(" + std::to_string(message) + "," + std::to_string(wParam) + "," +
            std::to_string(lParam) + ")");
        return 7;
    }
    return GUI::WndProc(message, wParam, lParam);
}

std::int32_t Probe::OnWindowDestroy() {
    Put("WindowDestroy");
    return 0;
}

// Each rectangle becomes one frame, with its corner as offset and its extent as size: {2,3,12,8}
// gives offset (2,3) and size 10 by 5. LogPainter never reads the quad, so the texture number
// needs no real texture behind it.
void Probe::Picture(const std::vector<RECT>& frames, int width, int height, bool clip, int method) {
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
    animation->SetFrame(0, true, true);
    // The local pointer is empty after the move, so size and frame have to be set before it.
    Attributes().animation = std::move(animation);
}

// The tag is both the element's name and its log prefix, so LogOf with that character finds its
// lines.
Probe* Make(char tag, int width, int height) {
    auto* p = new Probe(tag);
    p->Create(std::string(1, tag).c_str(), width, height, nullptr, nullptr);
    return p;
}

// --- LogPainter -------------------------------------------------------------------------------

void LogPainter::Clear(std::uint32_t argb) {
    Log().push_back("P.Clear(" + std::to_string(argb) + ")");
}

bool LogPainter::BeginScene(HSCENE) {
    bool locked = false;
    if (root) {
        // Tries the lock from a second thread, since an attempt by the thread that already holds
        // it could not tell reliably. The join comes before locked is read, and a lock that was
        // obtained is released on the thread that took it.
        std::thread([&] {
            locked = !root->Lock().try_lock();
            if (!locked) root->Lock().unlock();
        }).join();
    }
    Log().push_back(locked ? "P.Begin(locked)" : "P.Begin");
    return true;
}

void LogPainter::EndScene(bool present) {
    Log().push_back("P.End(" + std::to_string(present) + ")");
}

bool LogPainter::Present(HDC, const POINT*, const RECT*) {
    Log().push_back("P.Present");
    return true;
}

bool LogPainter::Resize(int width, int height) {
    Log().push_back("P.Resize" + Pair(width, height));
    return resizeResult;
}

void LogPainter::InvalidateAll() {
    Log().push_back("P.InvalidateAll");
}

void LogPainter::Invalidate(const RECT* rect) {
    // Empty areas change nothing on the screen; only real ones are recorded.
    if (logInvalidates && rect && rect->right > rect->left && rect->bottom > rect->top)
        Log().push_back("P.Invalidate" + Rect(*rect));
}

void LogPainter::SetClip(int x, int y, int width, int height) {
    // Turns position and size into edges: (10,20) with 30 by 40 gives {10,20,40,60}. A zero width
    // or height gives the all-zero rectangle.
    clip = width && height ? RECT{x, y, x + width, y + height} : RECT{};
}

void LogPainter::SetRedraw(bool on) {
    Log().push_back("P.Redraw(" + std::to_string(on) + ")");
}

int LogPainter::SetBlendMode(int mode) {
    Log().push_back("P.Blend(" + std::to_string(mode) + ")");
    // The former mode goes back to the caller, who can restore it later.
    const int old = blendMode;
    blendMode = mode;
    return old;
}

bool LogPainter::DrawTexture(const RECT* clipRect, int x, int y, int width, int height,
                             std::uint32_t, const TextureQuad*) {
    Log().push_back("P.Draw(" + (clipRect ? Rect(*clipRect) : std::string("-")) + "," +
                    std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) +
                    "," + std::to_string(height) + ")");
    return true;
}

LogPainter*& Painted() {
    return g_painter;
}

void InstallLogPainters() {
    uiRoot::SetPainterFactory(
        [](HWND, int, int) -> Painter* {
            g_painter = new LogPainter;
            return g_painter;
        },
        [](Painter** painter) {
            if (!painter || !*painter) return;
            // Only the latest painter is remembered, so deleting an older one must leave the
            // pointer alone.
            if (*painter == g_painter) g_painter = nullptr;
            delete *painter;
            *painter = nullptr;
        });
}

// --- RootFixture ------------------------------------------------------------------------------

void RootFixture::SetUp() {
    backend = &platform::HeadlessBackend::Install();
    InstallLogPainters();
    root = new uiRoot(nullptr);
    hwnd = root->Create("root", 400, 300, 0x161, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Gives BeginScene the root whose lock it tests; this needs the painter made during Create.
    Painted()->root = root;
    ShowWindow(hwnd, SW_SHOW);
    backend->PointerInside(hwnd, true);
    // The middle of the 400 by 300 client area, converted because the cursor position is in screen
    // coordinates.
    POINT centre{200, 150};
    ClientToScreen(hwnd, &centre);
    backend->SetCursorPosition(centre);
    Pump();
    root->CheckMouseLeave();
    // Drops the lines written during setup, so each test starts with an empty log.
    Log().clear();
}

void RootFixture::TearDown() {
    // A test that destroys the root itself must set the pointer to null first.
    if (root) root->Destroy();
    root = nullptr;
    Pump();
    uiRoot::SetPainterFactory(nullptr, nullptr);
    // Comes last because the log outlives the fixture and probes still write "Delete" while the
    // tree goes down.
    Log().clear();
}

void RootFixture::Mouse(UINT message, int x, int y, WPARAM wParam) {
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so callers can
    // pass client coordinates for both.
    if (message == WM_MOUSEWHEEL) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        x = p.x;
        y = p.y;
    }
    SendMessageA(hwnd, message, wParam,
                 static_cast<LPARAM>(MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))));
}

void RootFixture::Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Taken off the queue but not acted on, so the messages behind it are still delivered.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void RootFixture::Frame() {
    root->CheckMouseLeave();
    root->UpdateTree(1.0f / 30);
    // The scene is opened and closed by hand, so the draw lines stand between "P.Begin" and
    // "P.End(1)".
    Painted()->BeginScene(0);
    root->Draw();
    Painted()->EndScene(true);
}

}  // namespace review
