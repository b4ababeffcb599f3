// The network library module: loaded at start-up by its Windows name, its entry points
// fetched by name and QVZStartup called once; QVZCleanup and unloading at shutdown. The
// socket entry is registered process-wide for the server connection.
#pragma once

#include "platform/module/Module.h"
#include "platform/net/NetSocket.h"

class NetLibrary {
public:
    static constexpr const char* kModuleName = "Corvane.dll";

    NetLibrary() = default;
    ~NetLibrary() { Unload(); }
    NetLibrary(const NetLibrary&) = delete;
    NetLibrary& operator=(const NetLibrary&) = delete;

    // False when the module or one of QVZStartup and QVZInterface is missing; on success
    // the socket entry is registered (SetSocketInterface).
    bool Load(const char* name = kModuleName);
    // Calls QVZCleanup (when the module has it), unregisters the entry and unloads.
    void Unload();

    QVZInterfaceProc Interface() const { return interface_; }
    const platform::Module& Module() const { return module_; }

private:
    platform::Module module_;
    QVZInterfaceProc interface_ = nullptr;
    QVZCleanupProc cleanup_ = nullptr;
};

// The entry with which GameConnection creates its socket objects.
void SetSocketInterface(QVZInterfaceProc entry);
QVZInterfaceProc GetSocketInterface();
