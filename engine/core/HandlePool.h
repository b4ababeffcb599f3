// Small integer handles for shared objects. A handle is a slot index: valid when
// 1 <= handle < capacity and the slot is occupied, so 0 is never valid. Adding and
// removing take the pool's lock; Get does not (callers rely on a handle not being removed
// while they use it). A pool never owns its objects.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/win/Sync.h"

namespace core {

template <class T>
class HandlePool {
public:
    static constexpr int kMinCapacity = 256;
    static constexpr int kMaxCapacity = 65536;

    HandlePool() = default;
    HandlePool(const HandlePool&) = delete;
    HandlePool& operator=(const HandlePool&) = delete;

    // Allocates the slots; false when already created or the capacity is out of range.
    bool Create(int capacity) {
        std::lock_guard<CRITICAL_SECTION> guard(lock_);
        if (items_ || capacity < kMinCapacity || capacity > kMaxCapacity) return false;
        items_ = std::make_unique<std::atomic<T*>[]>(static_cast<std::size_t>(capacity));
        for (int i = 0; i < capacity; ++i) items_[i].store(nullptr, std::memory_order_relaxed);
        capacity_ = capacity;
        count_ = 0;
        cursor_ = 1;
        return true;
    }

    // The object's new handle, or -1 for none, an uncreated pool or a full one. Handles
    // rise from the cursor, wrapping and skipping occupied slots; the last removed handle
    // is handed out first.
    int Add(T* object) {
        std::lock_guard<CRITICAL_SECTION> guard(lock_);
        if (!object || !items_ || count_ >= capacity_ - 1) return -1;
        int slot;
        do {
            slot = cursor_;
            cursor_ = slot + 1 >= capacity_ ? 1 : slot + 1;
        } while (items_[slot].load(std::memory_order_relaxed) != nullptr);
        items_[slot].store(object, std::memory_order_release);
        ++count_;
        return slot;
    }

    // Empties a valid handle's slot and makes it the next one handed out.
    bool Remove(int handle) {
        std::lock_guard<CRITICAL_SECTION> guard(lock_);
        if (!IsInRange(handle) || !items_[handle].load(std::memory_order_relaxed)) return false;
        items_[handle].store(nullptr, std::memory_order_release);
        cursor_ = handle;
        if (count_ > 0) --count_;
        return true;
    }

    T* Get(int handle) const {
        if (!IsInRange(handle)) return nullptr;
        return items_[handle].load(std::memory_order_acquire);
    }

    int Capacity() const { return capacity_; }
    int Count() const { return count_; }
    bool IsCreated() const { return items_ != nullptr; }

private:
    bool IsInRange(int handle) const { return items_ && handle >= 1 && handle < capacity_; }

    mutable CRITICAL_SECTION lock_;
    std::unique_ptr<std::atomic<T*>[]> items_;
    int capacity_ = 0;
    int count_ = 0;
    int cursor_ = 1;
};

}  // namespace core
