/*
 * Keeps one launch record as raw bytes and copies it to or from a named block in the store that a
 * loaded module hands out. Read and Write fail until Load has succeeded. The held bytes outlive
 * Unload, and a failed Read leaves them as they were.
 */
#include "frame/net/SharedData.h"

#include <cstring>

#include "platform/shared/SharedStore.h"

SharedData::SharedData() {
    ClearRecord();
}

bool SharedData::Load(const char* path) {
    // Whatever was loaded goes first, so a failed Load leaves nothing loaded, even after an
    // earlier success.
    Unload();
    if (!path || !library_.Open(path)) return false;
    auto entry = library_.Entry<QWMInterfaceProc>("QWMInterface");
    store_ = entry ? entry() : nullptr;
    // Keeps the module open only while there is a store, which is what IsLoaded tests.
    if (!store_) library_.Close();
    return store_ != nullptr;
}

void SharedData::Unload() {
    // The store comes from the module, so the pointer must not outlive it.
    store_ = nullptr;
    library_.Close();
}

bool SharedData::Read(const char* name) {
    if (!store_ || !name) return false;
    const int index = store_->Find(name);
    // The copy below takes the full record size, so a smaller block would be read past its end.
    if (index < 0 || store_->Size(index) != static_cast<int>(LaunchRecord::kSize)) return false;
    const void* data = store_->Data(index);
    if (!data) return false;
    std::memcpy(record_, data, sizeof record_);
    return true;
}

void SharedData::GetRecord(std::uint8_t out[LaunchRecord::kSize]) const {
    std::memcpy(out, record_, sizeof record_);
}

LaunchRecord SharedData::Record() const {
    LaunchRecord record;
    // Copying raw bytes requires LaunchRecord to stay trivially copyable and no larger than the
    // buffer.
    std::memcpy(&record, record_, sizeof record);
    return record;
}

bool SharedData::Write(const char* name) {
    if (!store_ || !name) return false;
    int index = store_->Find(name);
    if (index < 0) index = store_->Create(name, static_cast<int>(LaunchRecord::kSize), 0);
    if (index < 0 || store_->Size(index) != static_cast<int>(LaunchRecord::kSize)) return false;
    void* data = store_->Data(index);
    if (!data) return false;
    const std::uint32_t size = LaunchRecord::kSize;
    // The size field is the record's first four bytes. It is set before the copy so that the block
    // gets it too, and it replaces whatever SetRecord put there.
    std::memcpy(record_, &size, sizeof size);
    std::memcpy(data, record_, sizeof record_);
    return true;
}

void SharedData::SetRecord(const std::uint8_t in[LaunchRecord::kSize]) {
    std::memcpy(record_, in, sizeof record_);
}

void SharedData::ClearRecord() {
    std::memset(record_, 0, sizeof record_);
}
