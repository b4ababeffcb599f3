#include "tests/engine/ui/UiFixture.h"

#include <thread>

#include "platform/win/Window.h"

namespace uitest {
namespace {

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

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void ClearCalls() {
    Calls().clear();
}

std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
    return out;
}

// --- FakePainter -------------------------------------------------------------------------------

void FakePainter::Clear(std::uint32_t) {
    Calls().push_back("painter:Clear");
}

bool FakePainter::BeginScene(HSCENE) {
    inScene = true;
    blits.clear();
    if (root) {
        bool held = false;
        std::thread([&] {
            held = !root->Lock().try_lock();
            if (!held) root->Lock().unlock();
        }).join();
        if (held) ++drawnUnderLock;
    }
    Calls().push_back("painter:BeginScene");
    return true;
}

void FakePainter::EndScene(bool present) {
    inScene = false;
    Calls().push_back(present ? "painter:EndScene(1)" : "painter:EndScene(0)");
}

bool FakePainter::Present(HDC, const POINT*, const RECT*) {
    Calls().push_back("painter:Present");
    return true;
}

bool FakePainter::Resize(int width, int height) {
    Calls().push_back("painter:Resize(" + std::to_string(width) + "," + std::to_string(height) +
                      ")");
    return !resizeFails;
}

void FakePainter::InvalidateAll() {
    Calls().push_back("painter:InvalidateAll");
}

void FakePainter::Invalidate(const RECT* rect) {
    if (rect && rect->right > rect->left && rect->bottom > rect->top) dirty.push_back(*rect);
}

void FakePainter::SetClip(int x, int y, int width, int height) {
    clip = (width == 0 || height == 0) ? RECT{} : RECT{x, y, x + width, y + height};
}

void FakePainter::SetRedraw(bool on) {
    Calls().push_back(on ? "painter:SetRedraw(1)" : "painter:SetRedraw(0)");
}

int FakePainter::SetBlendMode(int mode) {
    const int previous = blendMode;
    blendMode = mode >= 0 && mode <= 3 ? mode : 0;
    return previous;
}

bool FakePainter::DrawTexture(const RECT* c, int x, int y, int width, int height, std::uint32_t,
                              const TextureQuad*) {
    blits.push_back({c ? *c : RECT{}, c != nullptr, x, y, width, height, blendMode});
    return true;
}

std::vector<RECT> FakePainter::TakeDirty() {
    std::vector<RECT> out;
    out.swap(dirty);
    return out;
}

FakePainter* CurrentPainter() {
    return g_painter;
}

void InstallFakePainters() {
    uiRoot::SetPainterFactory(
        [](HWND, int, int) -> Painter* {
            g_painter = new FakePainter;
            return g_painter;
        },
        [](Painter** painter) {
            delete static_cast<FakePainter*>(*painter);
            if (*painter == g_painter) g_painter = nullptr;
            *painter = nullptr;
        });
}

// --- RecordingElement --------------------------------------------------------------------------

RecordingElement::~RecordingElement() {
    if (destroyed) *destroyed = true;
    Log("~");
}

void RecordingElement::Log(const std::string& line) const {
    Calls().push_back(tag_ + ":" + line);
}

bool RecordingElement::OnCreateEx(int width, int height, const GuiCreateInfo* info) {
    Log("OnCreateEx");
    return GUI::OnCreateEx(width, height, info);
}

bool RecordingElement::OnCreate(int width, int height) {
    Log("OnCreate");
    if (onCreate) onCreate(*this);
    return !failCreate;
}

bool RecordingElement::OnUpdate(float dt) {
    if (recordUpdates) Log("OnUpdate");
    if (onUpdate) onUpdate(*this, dt);
    return GUI::OnUpdate(dt);
}

bool RecordingElement::OnMoving(std::int32_t* x, std::int32_t* y) {
    if (recordMoves) Log("OnMoving");
    return GUI::OnMoving(x, y);
}

void RecordingElement::OnMove(int x, int y) {
    if (recordMoves) Log("OnMove(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

void RecordingElement::OnSize(int width, int height) {
    Log("OnSize(" + std::to_string(width) + "," + std::to_string(height) + ")");
    GUI::OnSize(width, height);
}

void RecordingElement::OnMoveDone() {
    Log("OnMoveDone");
    GUI::OnMoveDone();
}

void RecordingElement::OnMouseEnter() {
    Log("Enter");
    GUI::OnMouseEnter();
}

void RecordingElement::OnMouseLeave() {
    Log("Leave");
    GUI::OnMouseLeave();
}

void RecordingElement::OnMouseMove(int x, int y) {
    Log("Move(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

void RecordingElement::OnLButton(int x, int y, GuiMouseKind kind) {
    Log(std::string("L") + KindName(kind) + "(" + std::to_string(x) + "," + std::to_string(y) +
        ")");
    GUI::OnLButton(x, y, kind);
}

void RecordingElement::OnRButton(int x, int y, GuiMouseKind kind) {
    Log(std::string("R") + KindName(kind) + "(" + std::to_string(x) + "," + std::to_string(y) +
        ")");
    GUI::OnRButton(x, y, kind);
}

void RecordingElement::OnMButton(int x, int y, GuiMouseKind kind) {
    Log(std::string("M") + KindName(kind));
    GUI::OnMButton(x, y, kind);
}

void RecordingElement::OnMouseWheel(int x, int y, bool up) {
    Log(std::string("Wheel(") + std::to_string(x) + "," + std::to_string(y) +
        (up ? ",up)" : ",down)"));
    GUI::OnMouseWheel(x, y, up);
}

void RecordingElement::OnDragEnd() {
    Log("DragEnd");
    GUI::OnDragEnd();
}

void RecordingElement::OnShow(bool visible) {
    Log(visible ? "OnShow(1)" : "OnShow(0)");
}

void RecordingElement::OnDetach(bool deleteFollows) {
    Log(deleteFollows ? "OnDetach(1)" : "OnDetach(0)");
}

void RecordingElement::OnRoleChange(RootRole role, bool gained) {
    Log("Role(" + std::to_string(role) + "," + (gained ? "1" : "0") + ")");
    if (onRoleChange) onRoleChange(*this, role, gained);
}

void RecordingElement::OnSysKey(WPARAM key, LPARAM, bool down) {
    Log("SysKey(" + std::to_string(key) + (down ? ",1)" : ",0)"));
}

void RecordingElement::OnKey(WPARAM key, LPARAM, bool down) {
    Log("Key(" + std::to_string(key) + (down ? ",1)" : ",0)"));
}

void RecordingElement::OnChar(WPARAM ch, LPARAM) {
    Log("Char(" + std::to_string(ch) + ")");
}

void RecordingElement::OnParentSize(int width, int height) {
    Log("OnParentSize(" + std::to_string(width) + "," + std::to_string(height) + ")");
}

void RecordingElement::OnChildDragEnd(GUI* child) {
    Log(std::string("ChildDragEnd(") + child->GetName() + ")");
}

std::int32_t RecordingElement::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) {
    Log("Notify(" + std::string(sender->GetName()) + "," + std::to_string(code) + "," +
        std::to_string(p1) + "," + std::to_string(p2) + ")");
    return code;
}

std::int32_t RecordingElement::OnImeMessage(UINT message, WPARAM wParam, LPARAM) {
    Log("Ime(" + std::to_string(message) + "," + std::to_string(wParam) + ")");
    return 0;
}

RecordingElement* Make(const std::string& tag, int width, int height) {
    auto* e = new RecordingElement(tag);
    e->Create(tag.c_str(), width, height, nullptr, nullptr);
    return e;
}

// --- RootTest ----------------------------------------------------------------------------------

void RootTest::SetUp() {
    backend = &platform::HeadlessBackend::Install();
    InstallFakePainters();
    root = new uiRoot(nullptr);
    hwnd = root->Create("root", 400, 300, 0x161, nullptr);
    ASSERT_NE(hwnd, nullptr);
    CurrentPainter()->root = root;
    ShowWindow(hwnd, SW_SHOW);
    backend->PointerInside(hwnd, true);
    POINT origin{200, 150};
    ClientToScreen(hwnd, &origin);
    backend->SetCursorPosition(origin);
    Pump();
    root->CheckMouseLeave();
    ClearCalls();
}

void RootTest::TearDown() {
    if (root) root->Destroy();
    root = nullptr;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    uiRoot::SetPainterFactory(nullptr, nullptr);
    ClearCalls();
}

void RootTest::Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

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
    root->CheckMouseLeave();
    root->UpdateTree(1.0f / 30);
    FakePainter* p = CurrentPainter();
    p->BeginScene(0);
    root->Draw();
    p->EndScene(true);
}

}  // namespace uitest
