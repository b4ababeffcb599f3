#include "frame/app/GameApp.h"

#include "config/BuildSettings.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "frame/app/GameDescriptor.h"
#include "frame/app/StartupServices.h"
#include "platform/win/Clock.h"
#include "platform/win/Window.h"

using namespace core;
using namespace ui;

namespace {

constexpr char kResourceArchive[] = "resource.dat";
constexpr char kFrameName[] = "主游戏框架";

// Moves the dialog to the middle of the screen and shows it, keeping its size.
void CentreAndShow(HWND dialog) {
    RECT rect;
    if (!GetWindowRect(dialog, &rect)) return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

}  // namespace

bool GameApp::OnLoadResource() {
    LogPrintf(0, "OnLoadResource");
    m_startTick = GetTickCount();
    // The description comes before the dialog, and what it lists for loading in advance
    // starts loading on other threads: the dialog's window opens the display, which takes a
    // while, and the loading goes on beside it. The log's lines keep their order (the dialog
    // writes none).
    const bool described = LoadDescription();
    if (described) {
        LogPrintf(0, "Make Time = %d", static_cast<int>(GetTickCount() - m_startTick));
        services_.ReadPendingResourcesAhead();
    }
    ShowLoadingDialog();
    if (!described) {
        failure_ = Failure::kResources;
        return false;
    }

    if (!services_.LoadPendingResources(m_hLoadingDialog, WM_LOADING_PROGRESS)) {
        LogPrintf(0, "Loading resources data failure!");
        failure_ = Failure::kResources;
        return false;
    }
    return true;
}

// From the archive when it attaches (a loose description beside the program still comes
// first, as every file lookup tries the disk before the packs), else from disk.
bool GameApp::LoadDescription() {
    const GameDescriptor& descriptor = GetGameDescriptor();
    const char* password = build_settings::kPackPassword;
    if (AttachPack(MakeAppPath(kResourceArchive), password)) {
        DWORD size = 0;
        FileBufferPtr text(LoadFile(descriptor.resourceFile, &size));
        if (!text || !services_.LoadResourceDescription(reinterpret_cast<const char*>(text.get()),
                                                        size, password, false)) {
            LogPrintf(0, "Loading resources %s failure!", kResourceArchive);
            return false;
        }
        return true;
    }
    char path[kMaxPath];
    MakeAppPath(descriptor.resourceFile, path);
    if (!services_.LoadResourceDescription(path, 0, nullptr, false)) {
        LogPrintf(0, "Loading resources configuration %s failure!", path);
        return false;
    }
    return true;
}

bool GameApp::OnInitFramework(uiRoot* root) {
    failure_ = Failure::kFramework;
    m_pFrame = services_.NewFrame();
    if (!m_pFrame) return false;
    int width = 0, height = 0;
    services_.RootSize(root, &width, &height);
    if (!services_.CreateFrame(m_pFrame, kFrameName, width, height)) {
        HideLoadingDialog();
        services_.DeleteFrame(m_pFrame);  // never attached, so nobody else owns it
        m_pFrame = nullptr;
        return false;
    }
    // Attaching runs the element's creation; one that fails is not taken into the tree.
    if (!services_.AttachFrame(root, m_pFrame)) {
        services_.DeleteFrame(m_pFrame);
        m_pFrame = nullptr;
        return false;
    }
    failure_ = Failure::kNone;
    return true;
}

bool GameApp::OnFrameworkReady(uiRoot* root) {
    HideLoadingDialog();
    return true;
}

bool GameApp::OnCloseQuery(uiRoot* root) {
    return !m_pFrame || services_.QueryClose(m_pFrame);
}

void GameApp::ReleaseLoadingDialog() {
    if (!m_hLoadingDialog) return;
    m_hLoadingDialog = nullptr;
    if (GetGameDescriptor().destroyLoadingDialog) GetGameDescriptor().destroyLoadingDialog();
}

void GameApp::ShowLoadingDialog() {
    const GameDescriptor& descriptor = GetGameDescriptor();
    if (!m_hLoadingDialog && descriptor.createLoadingDialog)
        m_hLoadingDialog = descriptor.createLoadingDialog();
    if (m_hLoadingDialog) CentreAndShow(m_hLoadingDialog);
}

void GameApp::HideLoadingDialog() {
    if (m_hLoadingDialog) ShowWindow(m_hLoadingDialog, SW_HIDE);
}
