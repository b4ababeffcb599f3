// The client's binding of the application base and the game's application to the engine:
// engine start, resource manager, input-method module, the main window's root element and
// its frame loop, and the element attached in the platform frame's place.
#pragma once

#include <string>
#include <vector>

#include "engine/core/BaseAppHost.h"
#include "frame/app/StartupServices.h"

class EngineHost : public BaseAppHost, public StartupServices {
public:
    // tokens: the process's command line, for the top element's session start.
    explicit EngineHost(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

    // BaseAppHost
    bool EngineInit(DWORD version, HINSTANCE instance, const EngineInitParams* params,
                    const char* banner) override;
    void EngineShutdown(const char* text) override;
    bool AccessResourceManager() override;
    void DestroyResourceManager() override;
    int PendingCount() override;
    int LoadPendingStep() override;
    bool LoadImeModule() override;
    void FreeImeModule() override;
    bool IsWindow(HWND window) override;
    uiRoot* NewRoot(BaseApp& app) override;
    HWND CreateRoot(uiRoot* root, const char* caption, int width, int height, DWORD style,
                    HWND parent) override;
    void DeleteRoot(uiRoot* root) override;
    uiRoot* FindRoot(HWND window) override;
    bool IsRunning(uiRoot* root) override;
    bool HasPainter(uiRoot* root) override;
    void ShowWindow(HWND window) override;
    bool PumpMessages() override;
    void DrawFrame(uiRoot* root) override;
    bool RunRoot(uiRoot* root, int mode, DWORD clearColor, int fps, int sleepMs) override;
    bool CloseFramework(HWND window) override;
    void DestroyAllWindows() override;

    // StartupServices
    bool LoadResourceDescription(const char* textOrPath, DWORD length, const char* password,
                                 bool lazy) override;
    bool LoadPendingResources(HWND window, UINT message) override;
    GUI* NewFrame() override;
    bool CreateFrame(GUI* frame, const char* name, int width, int height) override;
    bool AttachFrame(uiRoot* root, GUI* frame) override;
    void DeleteFrame(GUI* frame) override;
    void RootSize(uiRoot* root, int* width, int* height) override;
    bool QueryClose(GUI* frame) override;

private:
    std::vector<std::string> tokens_;
};
