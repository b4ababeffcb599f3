// The store over POSIX shared memory. A block's object name is "/mossel-" followed by the
// hexadecimal bytes of the caller's name, so any name (it comes from a command line) is one
// safe path component; names of more than kMaxNameLength bytes are refused. Blocks are
// created with mode 0600, and a block that another user owns or others may access is refused.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/SharedStore.h"

namespace mossel {

class ShmStore final : public SharedStore {
public:
    static constexpr std::size_t kMaxNameLength = 120;

    ShmStore() = default;
    ~ShmStore();
    ShmStore(const ShmStore&) = delete;
    ShmStore& operator=(const ShmStore&) = delete;

    int Create(const char* name, int size, int flags) override;
    int Find(const char* name) override;
    int Size(int index) override;
    void* Data(int index) override;
    int Remove(const char* name);

    // The object name for a caller's name, or "" when the name is empty or too long.
    static std::string ObjectName(std::string_view name);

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
