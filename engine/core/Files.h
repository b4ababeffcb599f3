// Whole files in memory: from disk, or for relative names from the attached packs
// (Packs.h), the most recently attached first. Every buffer returned here is one heap
// block that the caller releases with FreeFileBuffer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/WinTypes.h"

namespace core {

// The whole file at a path (disk only, no packs). Any failure returns none and leaves
// *size alone; a file over the size limit is not read (LogFileTooLarge). Used for files the program
// also writes, such as "Config.ini".
BYTE* ReadFileToMemory(const char* path, DWORD* size);

// The whole file of a name: ResolvePath of the name on disk; when it is not there, a
// relative name is looked up in the packs. Failures are logged ("Can't load '%s' from
// local disk." and the packs' lines) and return none; a file or entry over the size limit
// is not read and says so first (LogFileTooLarge). An empty file gives a valid
// buffer with size 0.
BYTE* LoadFile(const char* name, DWORD* size);

// Logs that the file or pack entry of that name is over the build's size limit
// (kMaxFileSize) and is not read.
void LogFileTooLarge(const char* name, std::uint64_t size);

// Releases a buffer of the operations above; none is ignored.
void FreeFileBuffer(void* buffer);

// Files matching a pattern ('*' and '?' in the last component, compared without regard
// to case) in ResolvePath of the pattern's directory, directories skipped, in name order.
// A pattern starts a search and returns its first name; none continues it; the end
// returns none. One search at a time.
const char* EnumFiles(const char* pattern);

struct FileBufferDeleter {
    void operator()(void* buffer) const { FreeFileBuffer(buffer); }
};
using FileBufferPtr = std::unique_ptr<BYTE, FileBufferDeleter>;

// The bytes of a loader's "data, or with size 0 a file name" argument: with a size, data
// itself; with size 0, the whole file (LoadFile) of the name at data, which file then
// holds and data and size describe. False, with data and size left alone, when that file
// cannot be loaded.
bool LoadDataOrFile(const void*& data, DWORD& size, FileBufferPtr& file);

}  // namespace core
