/*
 * Opens the module, fetches its entries by name and publishes the socket entry in one process-wide
 * atomic, which GameConnection reads at Connect when it was given no entry itself.
 */
#include "frame/net/NetLibrary.h"

#include <atomic>

namespace {
std::atomic<QVZInterfaceProc> g_socketInterface{nullptr};
}

void SetSocketInterface(QVZInterfaceProc entry) {
    g_socketInterface = entry;
}

QVZInterfaceProc GetSocketInterface() {
    return g_socketInterface;
}

bool NetLibrary::Load(const char* name) {
    Unload();
    if (!module_.Open(name ? name : kModuleName)) return false;
    auto startup = module_.Entry<QVZStartupProc>("QVZStartup");
    interface_ = module_.Entry<QVZInterfaceProc>("QVZInterface");
    if (!startup || !interface_) {
        interface_ = nullptr;
        module_.Close();
        return false;
    }
    cleanup_ = module_.Entry<QVZCleanupProc>("QVZCleanup");
    startup();
    SetSocketInterface(interface_);
    return true;
}

void NetLibrary::Unload() {
    if (!module_.IsOpen()) return;
    // An entry that someone else registered meanwhile stays in place.
    if (GetSocketInterface() == interface_) SetSocketInterface(nullptr);
    // This must run before Close, since its code lies in the module.
    if (cleanup_) cleanup_();
    cleanup_ = nullptr;
    interface_ = nullptr;
    module_.Close();
}
