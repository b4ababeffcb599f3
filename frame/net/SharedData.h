// The client's side of the shared-data library: loads the module, takes its store object
// and reads (or, on the platform's side, writes) the 660-byte launch record under a key.
#pragma once

#include <cstdint>

#include "frame/net/LaunchRecord.h"
#include "platform/module/Module.h"

class SharedStore;

class SharedData {
public:
    SharedData();
    ~SharedData() { Unload(); }
    SharedData(const SharedData&) = delete;
    SharedData& operator=(const SharedData&) = delete;

    // Loads the library from `path` and takes the object of its entry point QWMInterface;
    // false when the library cannot be loaded or lacks that entry point.
    bool Load(const char* path);
    void Unload();
    bool IsLoaded() const { return store_ != nullptr; }

    // Copies the block under `name` into the held record; false when there is no such
    // block or its size is not exactly 660 bytes.
    bool Read(const char* name);
    void GetRecord(std::uint8_t out[LaunchRecord::kSize]) const;
    LaunchRecord Record() const;

    // The writing side (the platform's): finds or creates the block, refuses one of another
    // size, sets the held record's size field to 660 and copies the record into the block.
    bool Write(const char* name);
    void SetRecord(const std::uint8_t in[LaunchRecord::kSize]);
    void ClearRecord();

private:
    platform::Module library_;
    SharedStore* store_ = nullptr;
    std::uint8_t record_[LaunchRecord::kSize];
};
