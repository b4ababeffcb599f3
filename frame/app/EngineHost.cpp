#include "frame/app/EngineHost.h"

#include "engine/core/Engine.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/ImeModule.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"
#include "frame/view/GameFrame.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

bool EngineHost::EngineInit(DWORD version, HINSTANCE instance, const EngineInitParams* params,
                            const char* banner) {
    return ::EngineInit(version, instance, params, banner);
}

void EngineHost::EngineShutdown(const char* text) {
    ::EngineShutdown(text);
}

bool EngineHost::AccessResourceManager() {
    return GetResourceManager() != nullptr;
}

void EngineHost::DestroyResourceManager() {
    ::DestroyResourceManager();
}

int EngineHost::PendingCount() {
    ResourceManager* manager = GetResourceManager();
    return manager ? manager->GetPendingCount() : 0;
}

int EngineHost::LoadPendingStep() {
    ResourceManager* manager = GetResourceManager();
    return manager ? manager->LoadPendingStep() : -1;
}

bool EngineHost::LoadImeModule() {
    return ::LoadImeModule();
}

void EngineHost::FreeImeModule() {
    ::FreeImeModule();
}

bool EngineHost::IsWindow(HWND window) {
    return ::IsWindow(window) != FALSE;
}

uiRoot* EngineHost::NewRoot(BaseApp& app) {
    return new (std::nothrow) uiRoot(&app);
}

HWND EngineHost::CreateRoot(uiRoot* root, const char* caption, int width, int height, DWORD style,
                            HWND parent) {
    return root->Create(caption, width, height, style, parent);
}

void EngineHost::DeleteRoot(uiRoot* root) {
    delete root;
}

uiRoot* EngineHost::FindRoot(HWND window) {
    return uiRoot::FromWindow(window);
}

bool EngineHost::IsRunning(uiRoot* root) {
    return root->IsRunning();
}

bool EngineHost::HasPainter(uiRoot* root) {
    return root->GetRootPainter() != nullptr;
}

void EngineHost::ShowWindow(HWND window) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

bool EngineHost::PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        DispatchMessageA(&msg);
    }
    return true;
}

void EngineHost::DrawFrame(uiRoot* root) {
    Painter* painter = root->GetRootPainter();
    if (!painter) return;
    painter->BeginScene(0);
    painter->Clear(0xFF000000u);
    root->Draw();
    painter->EndScene(true);
}

bool EngineHost::RunRoot(uiRoot* root, int mode, DWORD clearColor, int fps, int sleepMs) {
    return root->Run(mode, clearColor, static_cast<DWORD>(fps), static_cast<DWORD>(sleepMs));
}

bool EngineHost::CloseFramework(HWND window) {
    return uiRoot::CloseFramework(window);
}

void EngineHost::DestroyAllWindows() {
    uiRoot::DestroyAllWindows();
}

bool EngineHost::LoadResourceDescription(const char* textOrPath, DWORD length, const char* password,
                                         bool lazy) {
    return ::LoadResourceDescription(textOrPath, static_cast<int>(length), password, lazy);
}

bool EngineHost::LoadPendingResources(HWND window, UINT message) {
    return ::LoadPendingResources(window, message);
}

GUI* EngineHost::NewFrame() {
    return new (std::nothrow) GameFrame(tokens_);
}

bool EngineHost::CreateFrame(GUI* frame, const char* name, int width, int height) {
    return frame->Create(name, width, height, nullptr, nullptr);
}

bool EngineHost::AttachFrame(uiRoot* root, GUI* frame) {
    return root->AddChild(frame, 0, 0);
}

void EngineHost::DeleteFrame(GUI* frame) {
    delete frame;
}

void EngineHost::RootSize(uiRoot* root, int* width, int* height) {
    *width = root->GetWidth();
    *height = root->GetHeight();
}

bool EngineHost::QueryClose(GUI* frame) {
    return static_cast<GameFrame*>(frame)->QueryClose();
}
