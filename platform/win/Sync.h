// Kernel synchronisation objects as the client code uses them. A critical section is
// recursive: the owning thread may enter it again.
#pragma once

#include <condition_variable>
#include <mutex>

using CRITICAL_SECTION = std::recursive_mutex;

inline void EnterCriticalSection(CRITICAL_SECTION* cs) {
    cs->lock();
}
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    cs->unlock();
}

namespace platform {

// A manual-reset event: once signalled, every wait returns until it is reset.
class ManualResetEvent {
public:
    void Set() {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        changed_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return signalled_; });
    }
    bool IsSet() {
        std::lock_guard lock(mutex_);
        return signalled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace platform
