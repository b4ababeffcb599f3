/*
 * Keeps one window backend for the process and the id of the thread that installed it. The first
 * ActiveBackend call installs the SDL one, which makes that caller's thread the backend thread.
 * Surface locks and updates go from an HWND to the backend.
 */
#include "platform/win/Backend.h"

#include <atomic>

#include "platform/win/ChildRegion.h"
#include "platform/win/SdlBackend.h"

namespace platform {
namespace {

std::unique_ptr<WindowBackend> g_backend;
std::thread::id g_backendThread;

}  // namespace

WindowBackend* ActiveBackend() {
    if (!g_backend) InstallBackend(CreateSdlBackend());
    return g_backend.get();
}

void InstallBackend(std::unique_ptr<WindowBackend> backend) {
    g_backend = std::move(backend);
    g_backendThread = std::this_thread::get_id();
}

// False before the first install, since a default thread id matches no running thread.
bool OnBackendThread() {
    return std::this_thread::get_id() == g_backendThread;
}

}  // namespace platform

bool platform::LockWindowSurface(HWND hwnd, WindowSurface& surface) {
    Window* w = FindWindowObject(hwnd);
    // Fetched before the checks, so a call for an unknown window can still create the backend.
    WindowBackend* backend = ActiveBackend();
    if (!w || !w->native || !backend || w->Width() <= 0 || w->Height() <= 0) return false;
    return backend->LockSurface(*w, surface);
}

void platform::UpdateWindowSurface(HWND hwnd, const RECT* rects, int count) {
    Window* w = FindWindowObject(hwnd);
    WindowBackend* backend = ActiveBackend();
    if (!w || !w->native || !backend || !rects || count <= 0) return;
    PaintRegions(hwnd, rects, count);  // child regions stay over what the window drew
    backend->UpdateSurface(*w, rects, count);
}
