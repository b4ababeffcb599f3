#include "engine/core/BaseApp.h"

#include "engine/core/BaseAppHost.h"
#include "engine/core/Log.h"

namespace {

BaseAppHost* g_host = nullptr;

constexpr char kDefaultBanner[] = "QELT'S GAME ENGINE.";
constexpr char kDefaultReleaseText[] = "Successful release.";

}  // namespace

const RuntimeClass BaseApp::classBaseApp{"BaseApp", sizeof(BaseApp), nullptr};

BaseAppHost* SetBaseAppHost(BaseAppHost* host) {
    BaseAppHost* previous = g_host;
    g_host = host;
    return previous;
}

BaseAppHost* GetBaseAppHost() {
    return g_host;
}

bool BaseApp::Init(HINSTANCE instance, const EngineInitParams* params, const char* banner) {
    BaseAppHost* host = g_host;
    if (!host) return false;
    if (!banner || !*banner) banner = kDefaultBanner;
    if (!host->EngineInit(EngineVersion, instance, params, banner)) return false;
    if (!host->AccessResourceManager()) {
        LogPrintf(0, "Can't create resource manager!");
        return false;
    }
    if (!OnLoadResource()) {
        LogPrintf(0, "Can't load global resources!");
        return false;
    }
    if (!host->LoadImeModule()) LogPrintf(0, "Can't load input method module!");
    return OnInit();
}

HWND BaseApp::CreateFramework(const char* caption, int width, int height, DWORD style,
                              HWND parent) {
    BaseAppHost* host = g_host;
    if (!host) return nullptr;
    if (parent && !host->IsWindow(parent)) {
        LogPrintf(0, "Parent window handle is invalid!");
        parent = nullptr;
    }
    uiRoot* root = host->NewRoot(*this);
    if (!root) {
        LogPrintf(0, "Can't new framework interfaces!");
        return nullptr;
    }
    HWND window = host->CreateRoot(root, caption, width, height, style, parent);
    if (!window) {
        host->DeleteRoot(root);
        LogPrintf(0, "Can't create framework interfaces!");
        return nullptr;
    }
    return window;
}

bool BaseApp::Run(HWND window, int mode, DWORD clearColor, int fps, int sleepMs) {
    BaseAppHost* host = g_host;
    if (!host || !window || !host->IsWindow(window)) return false;
    uiRoot* root = host->FindRoot(window);
    if (!root) return false;
    if (host->IsRunning(root)) return true;

    if (!OnLoadFrameworkResources(root)) {
        LogPrintf(0, "Can't load framework resources!");
        return false;
    }
    if (!host->AccessResourceManager()) {
        LogPrintf(0, "Can't access resource manager!");
        return false;
    }
    const int total = host->PendingCount();
    if (total > 0) {
        host->ShowWindow(window);
        OnProgress(root, kProgressStart, 0);
        if (!host->HasPainter(root)) return false;
        for (;;) {
            if (!host->PumpMessages()) return true;
            const int left = host->LoadPendingStep();
            if (left < 0) {
                LogPrintf(0, "Can't build framework resources!");
                return false;
            }
            const int percent = static_cast<int>(static_cast<double>(total - left) /
                                                 static_cast<double>(total) * 100.0);
            OnProgress(root, kProgressStep, percent);
            host->DrawFrame(root);
            if (left == 0) break;
        }
        OnProgress(root, kProgressDone, 0);
    }
    if (!OnInitFramework(root)) {
        LogPrintf(0, "Can't initialize framework!");
        return false;
    }
    if (OnFrameworkReady(root)) host->ShowWindow(window);
    return host->RunRoot(root, mode, clearColor, fps, sleepMs);
}

bool BaseApp::CloseFramework(HWND window) {
    BaseAppHost* host = g_host;
    return host && window && host->CloseFramework(window);
}

void BaseApp::Exit(const char* text) {
    BaseAppHost* host = g_host;
    if (!host || !OnExit()) return;
    host->FreeImeModule();
    host->DestroyAllWindows();
    host->AccessResourceManager();
    host->DestroyResourceManager();
    host->EngineShutdown(text && *text ? text : kDefaultReleaseText);
}
