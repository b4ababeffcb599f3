// What the game's application needs of the resource manager and of the element that it
// attaches to the main window's root. The client binds them to the engine (EngineHost);
// the tests record them.
#pragma once

#include "platform/win/WinTypes.h"

namespace ui {
class GUI;
class uiRoot;
}  // namespace ui

class StartupServices {
public:
    virtual ~StartupServices() = default;

    // length 0: textOrPath is a file path; otherwise the description's text of that length.
    virtual bool LoadResourceDescription(const char* textOrPath, DWORD length, const char* password,
                                         bool lazy) = 0;
    // Starts reading the pending textures and animations (and decoding the textures) beside
    // what follows, which reads no packs; the loading below adds, reports and fails them as
    // it would without this.
    virtual void ReadPendingResourcesAhead() = 0;
    // Loads every pending texture and animation, posting progress message `message` to the
    // window when one is given.
    virtual bool LoadPendingResources(HWND window, UINT message) = 0;

    // The top element of the main window: allocated (none when out of memory), created with
    // its name and size, attached to the root at (0, 0) (which runs its creation; an element
    // whose creation fails is not taken and stays the caller's), and asked whether the
    // window may close.
    virtual ui::GUI* NewFrame() = 0;
    virtual bool CreateFrame(ui::GUI* frame, const char* name, int width, int height) = 0;
    virtual bool AttachFrame(ui::uiRoot* root, ui::GUI* frame) = 0;
    virtual void DeleteFrame(ui::GUI* frame) = 0;
    virtual void RootSize(ui::uiRoot* root, int* width, int* height) = 0;
    virtual bool QueryClose(ui::GUI* frame) = 0;
};
