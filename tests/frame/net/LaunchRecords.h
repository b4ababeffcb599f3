// Launch records as the launcher leaves them in the shared-data library, for the suites
// that start a frame: one of a remote server, one of a table server on the loopback, and
// writing and removing one under a key (each test removes its own; one that a killed test
// leaves behind names the test's process, and the next launch's sweep removes it).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/net/LaunchRecord.h"
#include "frame/net/SharedData.h"
#include "platform/module/Module.h"
#include "platform/shared/SharedStore.h"

namespace nettest {

// The account "erin" at the server 10.1.2.3:7001.
inline LaunchRecord RemoteRecord() {
    LaunchRecord r{};
    std::strcpy(r.serverHost, "10.1.2.3");
    std::strcpy(r.serverPort, "7001");
    std::strcpy(r.account, "erin");
    return r;
}

// The account "tester" in "Room 1" at a table server on the loopback `port`, as the user
// high * 2^32 + low, the window captioned `caption`.
inline LaunchRecord LoopbackRecord(std::uint16_t port, const char* caption, std::uint32_t high,
                                   std::uint32_t low) {
    LaunchRecord r{};
    std::strcpy(r.serverHost, "127.0.0.1");
    std::snprintf(r.serverPort, sizeof r.serverPort, "%u", port);
    std::strcpy(r.account, "tester");
    std::strcpy(r.roomName, "Room 1");
    std::strcpy(r.caption, caption);
    r.userIdHigh = high;
    r.userIdLow = low;
    return r;
}

// Writes the record under `key` through the shared-data library at `library`; false when
// the library does not load or the record cannot be written. A record that names no
// launcher names this process, as the launcher names itself: one that a killed test leaves
// behind is then removed by the next launch's sweep.
inline bool WriteLaunchRecord(const std::string& library, const std::string& key, LaunchRecord r) {
    SharedData writer;
    if (!writer.Load(library.c_str())) return false;
    if (r.reserved0 == 0) r.reserved0 = static_cast<std::uint32_t>(getpid());
    writer.SetRecord(reinterpret_cast<const std::uint8_t*>(&r));
    return writer.Write(key.c_str());
}

// Removes the record under `key` through the library at `library`; false when there was
// none or the library does not load.
inline bool RemoveLaunchRecord(const std::string& library, const std::string& key) {
    platform::Module module;
    if (!module.Open(library)) return false;
    const auto remove = module.Entry<QWMRemoveProc>("QWMRemove");
    return remove && remove(key.c_str()) == 0;
}

}  // namespace nettest
