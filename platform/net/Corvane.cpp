// The module's entry points.
#include <atomic>

#include "platform/net/NetSocket.h"
#include "platform/net/TcpSocket.h"

namespace {
std::atomic<int> g_startups{0};
}

extern "C" {

__attribute__((visibility("default"))) int QVZStartup() {
    ++g_startups;
    return 0;
}

// A socket object for interface version 65537 with flags 0, once the library is started.
__attribute__((visibility("default"))) NetSocket* QVZInterface(int version, int flags) {
    if (version != kNetInterfaceVersion || flags != 0 || g_startups.load() <= 0) return nullptr;
    return new corvane::TcpSocket();
}

__attribute__((visibility("default"))) void QVZCleanup() {
    if (g_startups.load() > 0) --g_startups;
}
}
