// Zip archives ("packs") attached to the file lookup, optionally with a password for
// their enciphered entries (traditional PKWARE encryption). Entries are found by their
// key: the name with '/' turned into '\\' and a-z upper-cased byte by byte, so lookups
// ignore case and separator kind. Each pack remembers the index of every entry its
// lookups have walked past, so later lookups of those names go straight to the entry.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace core {

// The entry key of a file name.
std::string MakeEntryKey(std::string_view name);

// Attaches the archive at ResolvePath(path). False, with nothing logged, when an archive
// of that name (compared without regard to case) is attached already or it cannot be
// opened as a zip archive. The new pack is searched before the older ones.
bool AttachPack(const char* path, const char* password);
// Closes and forgets every pack.
void DetachAllPacks();
// Number of attached packs.
int CountAttachedPacks();

// The entry of that name from the newest pack that has it. A pack that has the entry but
// cannot deliver it whole (wrong password, damaged data, CRC mismatch) logs
// "Can't load '%s' from packs '%s'." and ends the lookup; no pack having it logs
// "Can't find '%s' from all packs.". The buffer is released with FreeFileBuffer.
BYTE* LoadFileFromPacks(const char* name, DWORD* size);

}  // namespace core
