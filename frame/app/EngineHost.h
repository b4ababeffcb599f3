// The client's binding of the game's application to the engine: the resource manager's
// description and pre-loading, and the element attached in the platform frame's place.
#pragma once

#include <string>
#include <vector>

#include "frame/app/StartupServices.h"

class EngineHost : public StartupServices {
public:
    // tokens: the process's command line, for the top element's session start.
    explicit EngineHost(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

    bool LoadResourceDescription(const char* textOrPath, DWORD length, const char* password,
                                 bool lazy) override;
    void ReadPendingResourcesAhead() override;
    bool LoadPendingResources(HWND window, UINT message) override;
    ui::GUI* NewFrame() override;
    bool CreateFrame(ui::GUI* frame, const char* name, int width, int height) override;
    bool AttachFrame(ui::uiRoot* root, ui::GUI* frame) override;
    void DeleteFrame(ui::GUI* frame) override;
    void RootSize(ui::uiRoot* root, int* width, int* height) override;
    bool QueryClose(ui::GUI* frame) override;

private:
    std::vector<std::string> tokens_;
};
