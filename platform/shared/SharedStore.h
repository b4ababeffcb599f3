// The shared-data library's store: named blocks of memory that one process leaves for
// another. The library is the module "Mossel"; its entry points:
//   QWMInterface ()      the process-wide store object
//   QWMRemove (name)     removes a named block (0 when it existed), used by the launcher
// Blocks are POSIX shared memory objects, readable and writable only by their owner.
#pragma once

class SharedStore {
public:
    // Finds or creates the block (an existing block keeps its size); index or -1.
    virtual int Create(const char* name, int size, int flags) = 0;
    // Index of an existing block, or -1.
    virtual int Find(const char* name) = 0;
    // Size of the block in bytes, -1 for an unknown index.
    virtual int Size(int index) = 0;
    // The block's memory (valid while the library is loaded), null for an unknown index.
    virtual void* Data(int index) = 0;

protected:
    ~SharedStore() = default;
};

extern "C" {
using QWMInterfaceProc = SharedStore* (*)();
using QWMRemoveProc = int (*)(const char* name);
}
