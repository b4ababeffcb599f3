// The engine's application class. A program derives its application from BaseApp,
// overrides some of the hooks, and drives the engine with four calls in this order:
// Init (engine start, resource manager, global resources, input-method module),
// CreateFramework (the main window's root), Run (framework resources, framework
// creation, frame loop) and, whatever happened before, Exit (shutdown).
//
// Every failure is logged (level 0) and reported to the caller as false or none; the
// shutdown is left to Exit, which is safe in every state.
#pragma once

#include "engine/app/Engine.h"
#include "engine/ui/GuiTypes.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/WinTypes.h"

namespace app {

class BaseApp : public ui::uiRootOwner {
public:
    // Progress stages of OnProgress.
    enum ProgressStage : int { kProgressStart = 0, kProgressDone = 1, kProgressStep = 2 };

    // The class record "BaseApp" (no base); derived applications without a record of their
    // own answer with it.
    static const ui::RuntimeClass classBaseApp;

    BaseApp() = default;
    virtual const ui::RuntimeClass* GetRuntimeClass() const { return &classBaseApp; }
    virtual ~BaseApp() = default;
    BaseApp(const BaseApp&) = delete;
    BaseApp& operator=(const BaseApp&) = delete;

    // Hooks, in slot order, with the defaults of the base class.
    virtual bool OnInit() { return true; }          // Init's last step and result
    virtual bool OnExit() { return true; }          // false stops the shutdown
    virtual bool OnLoadResource() { return true; }  // false fails Init
    void OnCreateWindow(const char* caption, ui::WindowInfo& info) override {}
    virtual bool OnLoadFrameworkResources(ui::uiRoot* root) { return true; }  // false fails Run
    virtual bool OnInitFramework(ui::uiRoot* root) { return true; }           // false fails Run
    virtual bool OnFrameworkReady(ui::uiRoot* root) { return true; }  // true shows the window
    bool OnCloseQuery(ui::uiRoot* root) override { return true; }     // true destroys the window
    virtual void OnProgress(ui::uiRoot* root, int stage, int percent) {}

    bool Init(HINSTANCE instance, const EngineInitParams* params, const char* banner);
    // The main window (hidden), or none. style is the root's window style set.
    HWND CreateFramework(const char* caption, int width, int height, DWORD style, HWND parent);
    // Builds what is pending (with progress), creates the framework and runs the frame loop
    // (mode 0: on this thread) until it ends. True also when the quit message arrived while
    // resources were being built; true at once when the window's loop runs already.
    bool Run(HWND window, int mode, DWORD clearColor, int fps, int sleepMs);
    // Destroys the root of the window and its element tree; false when it is none of ours.
    bool CloseFramework(HWND window);
    // Shuts down: input-method module, remaining windows, resource manager, engine (whose
    // last log line is the text, "Successful release." when none or empty).
    void Exit(const char* text);
};

}  // namespace app
