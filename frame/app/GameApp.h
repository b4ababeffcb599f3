// The game's application: loads the resource description and every pre-loaded resource
// while the loading dialog shows, then builds the top element of the main window, and
// answers the close request through it.
#pragma once

#include "engine/app/BaseApp.h"
#include "platform/win/WinTypes.h"

namespace ui {
class GUI;
}  // namespace ui
class StartupServices;

// Progress message that the resource loader posts to the loading dialog.
inline constexpr UINT WM_LOADING_PROGRESS = 1124;

class GameApp : public app::BaseApp {
public:
    // Which start-up step failed, for the exit status.
    enum class Failure { kNone, kResources, kFramework };

    explicit GameApp(StartupServices& services) : services_(services) {}

    bool OnLoadResource() override;
    bool OnInitFramework(ui::uiRoot* root) override;
    bool OnFrameworkReady(ui::uiRoot* root) override;
    bool OnCloseQuery(ui::uiRoot* root) override;

    // Destroys the loading dialog; called before the engine shuts down, whose glyph layer
    // holds the dialog's font.
    void ReleaseLoadingDialog();

    Failure LastFailure() const { return failure_; }
    HWND LoadingDialog() const { return m_hLoadingDialog; }

private:
    bool LoadDescription();
    // Creates the loading dialog (once) and shows it in the middle of the screen.
    void ShowLoadingDialog();
    void HideLoadingDialog();

    StartupServices& services_;
    ui::GUI* m_pFrame = nullptr;  // the top element once attached; the root owns it
    DWORD m_startTick = 0;
    HWND m_hLoadingDialog = nullptr;
    Failure failure_ = Failure::kNone;
};
