/*
 * Runs an application through start, loading, frame loop and shutdown, calling its hooks at fixed
 * points between the engine's own steps. The window handle from CreateFramework is the key by
 * which Run and CloseFramework find the root again. Run first builds the pending resources,
 * pumping messages and redrawing between steps, then hands control to the root's own loop. A
 * failing step in Init or Run returns without undoing the earlier ones, so Exit has to follow.
 */
#include "engine/app/BaseApp.h"

#include <new>

#include "engine/core/Log.h"
#include "engine/gfx/Painter.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/ImeModule.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

namespace app {

namespace {

constexpr char kDefaultBanner[] = "QELT'S GAME ENGINE.";
constexpr char kDefaultReleaseText[] = "Successful release.";

// The zero position and size are ignored because of SWP_NOSIZE and SWP_NOMOVE. Without
// SWP_NOZORDER, the null second handle (HWND_TOP) also raises the window.
void ShowFramework(HWND window) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

// Removes and dispatches every waiting message of the thread (no translation); false when
// the quit message was among them.
bool PumpMessages() {
    MSG msg;
    // PeekMessage does not wait, so an empty queue ends the loop at once and loading goes on.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        DispatchMessageA(&msg);
    }
    return true;
}

// One whole redraw: begin the scene, clear to opaque black, draw the tree, present.
void DrawFrame(uiRoot& root, Painter& painter) {
    painter.BeginScene(0);
    painter.Clear(0xFF000000u);
    root.Draw();
    painter.EndScene(true);
}

}  // namespace

const RuntimeClass BaseApp::classBaseApp{"BaseApp", sizeof(BaseApp), nullptr};

bool BaseApp::Init(HINSTANCE instance, const EngineInitParams* params, const char* banner) {
    if (!banner || !*banner) banner = kDefaultBanner;
    // Comes first because it opens the log that the messages below are written to.
    if (!EngineInit(EngineVersion, instance, params, banner)) return false;
    if (!GetResourceManager()) {
        LogPrintf(0, "Can't create resource manager!");
        return false;
    }
    if (!OnLoadResource()) {
        LogPrintf(0, "Can't load global resources!");
        return false;
    }
    // The edit control's input-method module; without it typed text still arrives.
    if (!LoadImeModule()) LogPrintf(0, "Can't load input method module!");
    // Runs last so that the hook finds the resource manager and the global resources in place.
    return OnInit();
}

HWND BaseApp::CreateFramework(const char* caption, int width, int height, DWORD style,
                              HWND parent) {
    // A stale parent handle is dropped, and the window is made without a parent instead of
    // failing.
    if (parent && !IsWindow(parent)) {
        LogPrintf(0, "Parent window handle is invalid!");
        parent = nullptr;
    }
    uiRoot* root = new (std::nothrow) uiRoot(this);
    if (!root) {
        LogPrintf(0, "Can't new framework interfaces!");
        return nullptr;
    }
    HWND window = root->Create(caption, width, height, style, parent);
    if (!window) {
        // Without a window nobody could find this root by its handle, so it is freed here.
        delete root;
        LogPrintf(0, "Can't create framework interfaces!");
        return nullptr;
    }
    return window;
}

bool BaseApp::Run(HWND window, int mode, DWORD clearColor, int fps, int sleepMs) {
    if (!window || !IsWindow(window)) return false;
    uiRoot* root = uiRoot::FromWindow(window);
    if (!root) return false;
    if (root->IsRunning()) return true;

    if (!OnLoadFrameworkResources(root)) {
        LogPrintf(0, "Can't load framework resources!");
        return false;
    }
    ResourceManager* manager = GetResourceManager();
    if (!manager) {
        LogPrintf(0, "Can't access resource manager!");
        return false;
    }
    // Taken after the hook above has had its chance to list resources. It stays fixed as the
    // divisor, and a total of zero skips the loop and the division.
    const int total = manager->GetPendingCount();
    if (total > 0) {
        ShowFramework(window);
        OnProgress(root, kProgressStart, 0);
        Painter* painter = root->GetRootPainter();
        if (!painter) return false;
        for (;;) {
            if (!PumpMessages()) return true;
            const int left = manager->LoadPendingStep();
            if (left < 0) {
                LogPrintf(0, "Can't build framework resources!");
                return false;
            }
            // With 8 resources in total and 6 left, 2 / 8 * 100 gives 25; the cast drops
            // fractions.
            const int percent = static_cast<int>(static_cast<double>(total - left) /
                                                 static_cast<double>(total) * 100.0);
            OnProgress(root, kProgressStep, percent);
            DrawFrame(*root, *painter);
            // Tested after drawing, so the frame at 100 percent is still shown.
            if (left == 0) break;
        }
        OnProgress(root, kProgressDone, 0);
    }
    if (!OnInitFramework(root)) {
        LogPrintf(0, "Can't initialize framework!");
        return false;
    }
    // A false answer only skips this call; a window already shown for the progress display stays
    // visible.
    if (OnFrameworkReady(root)) ShowFramework(window);
    return root->Run(mode, clearColor, static_cast<DWORD>(fps), static_cast<DWORD>(sleepMs));
}

bool BaseApp::CloseFramework(HWND window) {
    return window && uiRoot::CloseFramework(window);
}

void BaseApp::Exit(const char* text) {
    if (!OnExit()) return;
    FreeImeModule();
    uiRoot::DestroyAllWindows();
    GetResourceManager();  // made here when none existed, so there is always one to release
    DestroyResourceManager();
    // Last, because it closes the log that the steps above may write to.
    EngineShutdown(text && *text ? text : kDefaultReleaseText);
}

}  // namespace app
