// A growable array of fixed-size records that keeps its memory when emptied. It grows in
// steps: the first append makes room for kStep zero-filled entries, and when the entries in
// use plus the new ones exceed the room it becomes ((in use + new) / kStep + 1) * kStep
// entries, the new part zero-filled. So a steady frame allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

namespace gfx {

template <class T, std::size_t kStep = 1024>
class BatchArray {
public:
    // Room for `count` more entries at the end, or null (nothing appended) when the array
    // cannot grow.
    T* Append(std::size_t count) {
        if (size_ + count > capacity_) {
            const std::size_t capacity = ((size_ + count) / kStep + 1) * kStep;
            std::unique_ptr<T[]> grown(new (std::nothrow) T[capacity]());
            if (!grown) return nullptr;
            std::copy_n(data_.get(), size_, grown.get());
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        T* first = data_.get() + size_;
        size_ += count;
        return first;
    }

    void Reset() { size_ = 0; }
    // Drops the entries from `size` on (undoes an append).
    void Truncate(std::size_t size) { size_ = std::min(size, size_); }

    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    const T* Data() const { return data_.get(); }

private:
    std::unique_ptr<T[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace gfx
