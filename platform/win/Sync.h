// Kernel synchronisation objects as the client code uses them. A critical section is
// recursive: the owning thread may enter it again.
#pragma once

#include <mutex>

using CRITICAL_SECTION = std::recursive_mutex;

inline void EnterCriticalSection(CRITICAL_SECTION* cs) {
    cs->lock();
}
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    cs->unlock();
}
