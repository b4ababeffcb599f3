/*
 * Opens or creates POSIX shared memory objects and hands them out as int indices into blocks_.
 * Create and Find turn a name into an object name, open a descriptor and pass it to Map, which
 * checks the object, reuses or replaces a mapping and closes the descriptor on every path. Size
 * and Data then look the index up. These four and Remove lock mutex_, while Map and Unmap rely on
 * their caller for that.
 */
#include "platform/shared/ShmStore.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace mossel {

ShmStore::~ShmStore() {
    for (Block& b : blocks_) Unmap(b);
}

// A null data pointer marks the slot as free for Map to reuse; the Block itself stays in blocks_,
// so later indices do not shift.
void ShmStore::Unmap(Block& block) {
    if (block.data) munmap(block.data, block.size);
    block.data = nullptr;
    block.size = 0;
}

int ShmStore::Map(const std::string& objectName, int fd) {
    struct stat st {};
    // Sizes are ints at the interface: a larger block must not pass for a smaller one.
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
        st.st_size <= 0 || st.st_size > INT_MAX) {
        close(fd);
        return -1;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        Block& b = blocks_[i];
        if (b.objectName != objectName) continue;
        // Device and inode tell the same object from a new one of the same name, so a repeated
        // Find gets the same index and pointer.
        if (b.data && b.device == st.st_dev && b.inode == st.st_ino && b.size == size) {
            close(fd);
            return static_cast<int>(i);
        }
        Unmap(b);  // a block removed and made anew under the same name: map it again
        break;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (data == MAP_FAILED) return -1;
    // Indices stay stable: a freed slot is reused, otherwise the block is appended.
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (!blocks_[i].data) {
            blocks_[i] = Block{objectName, data, size, st.st_dev, st.st_ino};
            return static_cast<int>(i);
        }
    }
    blocks_.push_back(Block{objectName, data, size, st.st_dev, st.st_ino});
    return static_cast<int>(blocks_.size() - 1);
}

int ShmStore::Create(const char* name, int size, int flags) {
    const std::string object = ObjectName(name ? name : "");
    if (object.empty() || size <= 0) return -1;
    std::lock_guard lock(mutex_);
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (ftruncate(fd, size) != 0) {
            close(fd);
            // Without the unlink an empty object would stay behind under this name, and Map
            // refuses those.
            shm_unlink(object.c_str());
            return -1;
        }
    } else if (errno == EEXIST) {
        fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) return -1;
    } else {
        return -1;
    }
    return Map(object, fd);
}

int ShmStore::Find(const char* name) {
    const std::string object = ObjectName(name ? name : "");
    if (object.empty()) return -1;
    std::lock_guard lock(mutex_);
    const int fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    return Map(object, fd);
}

int ShmStore::Size(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= blocks_.size() || !blocks_[index].data)
        return -1;
    return static_cast<int>(blocks_[index].size);
}

void* ShmStore::Data(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= blocks_.size()) return nullptr;
    return blocks_[index].data;
}

int ShmStore::Remove(const char* name) {
    const std::string object = ObjectName(name ? name : "");
    if (object.empty()) return -1;
    std::lock_guard lock(mutex_);
    for (Block& b : blocks_)
        if (b.objectName == object) Unmap(b);
    // Unlinking removes only the name; other processes keep their mappings until they unmap them.
    return shm_unlink(object.c_str()) == 0 ? 0 : -1;
}

}  // namespace mossel
