// What the application base drives: the engine's start and release, the resource manager,
// the input-method module and the main window's root element. The client installs the
// binding over the real engine (frame/app); the tests install recording fakes.
#pragma once

#include "platform/win/WinTypes.h"

struct EngineInitParams;
class BaseApp;
class uiRoot;

class BaseAppHost {
public:
    virtual ~BaseAppHost() = default;

    // Engine start (version check, log, pools, sound, Flash module) and release; the
    // release text is the last log line.
    virtual bool EngineInit(DWORD version, HINSTANCE instance, const EngineInitParams* params,
                            const char* banner) = 0;
    virtual void EngineShutdown(const char* text) = 0;

    // GetResourceManager: whether the manager exists (made on first use).
    virtual bool AccessResourceManager() = 0;
    virtual void DestroyResourceManager() = 0;
    // Textures and animations listed for pre-loading and not loaded yet.
    virtual int PendingCount() = 0;
    // Loads one pending resource: the number still pending, or -1.
    virtual int LoadPendingStep() = 0;

    virtual bool LoadImeModule() = 0;
    virtual void FreeImeModule() = 0;

    virtual bool IsWindow(HWND window) = 0;
    // A new root element owned by the application, or none when out of memory.
    virtual uiRoot* NewRoot(BaseApp& app) = 0;
    // uiRoot::Create: the window handle, or none.
    virtual HWND CreateRoot(uiRoot* root, const char* caption, int width, int height, DWORD style,
                            HWND parent) = 0;
    virtual void DeleteRoot(uiRoot* root) = 0;
    // The root of a window from the engine's window map, or none.
    virtual uiRoot* FindRoot(HWND window) = 0;
    virtual bool IsRunning(uiRoot* root) = 0;
    virtual bool HasPainter(uiRoot* root) = 0;
    // SetWindowPos with SWP_NOSIZE, SWP_NOMOVE and SWP_SHOWWINDOW.
    virtual void ShowWindow(HWND window) = 0;
    // Removes and dispatches every waiting message of the thread (no translation); false
    // when the quit message was among them.
    virtual bool PumpMessages() = 0;
    // One whole redraw: begin the scene, clear to opaque black, draw the tree, present.
    virtual void DrawFrame(uiRoot* root) = 0;
    // uiRoot::Run.
    virtual bool RunRoot(uiRoot* root, int mode, DWORD clearColor, int fps, int sleepMs) = 0;
    // Destroys the root of one window (false when it is none of ours) or of all windows.
    virtual bool CloseFramework(HWND window) = 0;
    virtual void DestroyAllWindows() = 0;
};

// The installed host (none until one is installed); returns the previous one.
BaseAppHost* SetBaseAppHost(BaseAppHost* host);
BaseAppHost* GetBaseAppHost();
