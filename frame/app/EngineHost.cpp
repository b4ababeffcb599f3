/*
 * Hands start-up's calls on to the resource manager, the root and the top element, keeping only
 * the command-line tokens itself. A frame passes through NewFrame, CreateFrame and AttachFrame in
 * that order, and a caller whose create or attach fails must still call DeleteFrame.
 */
#include "frame/app/EngineHost.h"

#include <new>

#include "engine/res/ResourceManager.h"
#include "engine/ui/uiRoot.h"
#include "frame/view/GameFrame.h"

using namespace ui;

bool EngineHost::LoadResourceDescription(const char* textOrPath, DWORD length, const char* password,
                                         bool lazy) {
    return res::LoadResourceDescription(textOrPath, length, password, lazy);
}

void EngineHost::ReadPendingResourcesAhead() {
    res::ReadPendingResourcesAhead();
}

bool EngineHost::LoadPendingResources(HWND window, UINT message) {
    return res::LoadPendingResources(window, message);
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

// The unchecked cast holds because NewFrame makes nothing but a GameFrame; a frame of another type
// must not be passed.
bool EngineHost::QueryClose(GUI* frame) {
    return static_cast<GameFrame*>(frame)->QueryClose();
}
