// The store over POSIX shared memory, its blocks named as ShmNames.h says; names of more
// than kMaxNameLength bytes are refused. Blocks are created with mode 0600, and a block that
// another user owns or others may access is refused.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shared/SharedStore.h"
#include "platform/shared/ShmNames.h"

namespace mossel {

class ShmStore final : public SharedStore {
public:
    ShmStore() = default;
    ~ShmStore();
    ShmStore(const ShmStore&) = delete;
    ShmStore& operator=(const ShmStore&) = delete;

    int Create(const char* name, int size, int flags) override;
    int Find(const char* name) override;
    int Size(int index) override;
    void* Data(int index) override;
    int Remove(const char* name);

private:
    struct Block {
        std::string objectName;
        void* data = nullptr;
        std::size_t size = 0;
        dev_t device = 0;
        ino_t inode = 0;
    };
    int Map(const std::string& objectName, int fd);  // takes the descriptor
    void Unmap(Block& block);

    std::mutex mutex_;
    std::vector<Block> blocks_;
};

}  // namespace mossel
