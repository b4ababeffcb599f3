// The program's directories and path combination. Paths are Windows path strings
// ('\\' or '/' separators, optional drive); HostFile.h converts them at the OS call.
// The program file's own path is the host path of the running executable, whose
// separators are '/': the module and work directories therefore start in that form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace core {

// Longest path a buffer holds, the terminating zero included.
inline constexpr std::size_t kMaxPath = 260;

// The full path of the program file of a module; none means the program itself (the
// program is its only module).
std::string GetProgramFilePath(HINSTANCE module);
// Replaces the program file path reported above (tests run the engine as if installed
// in a directory of their own); an empty path restores the real one.
void SetProgramFilePath(std::string_view path);

// The module handle and the module directory (the program file's path up to and
// including its last separator), set by EngineInit.
void SetModuleInstance(HINSTANCE module);
HINSTANCE GetModuleInstance();
const char* GetModuleDirectory();

// The directory against which relative names resolve: ends with a separator, or empty
// (before EngineInit). SetWorkDirectory(nullptr) makes it the module directory, "" empty;
// any other path must be rooted (a drive "X:", or '/' or '\\' on this platform), name an
// existing directory, and is stored with '\\' separators and one trailing '\\'. A refused
// path returns false and keeps the old value.
const char* GetWorkDirectory();
bool SetWorkDirectory(const char* path);

// Resolves a relative path against a base directory; only leading "." and ".."
// components are resolved. A name with a drive comes back unchanged. ".." at the root of
// the base stays at the root. The result uses one separator kind: '\\' when either input
// has one, otherwise '/'.
std::string CombinePath(std::string_view relative, std::string_view base);
// The same into a 260-byte buffer (out, or an internal one when out is none). A name
// with a drive is returned itself and out is left alone; a result too long for the
// buffer is refused and the buffer holds "".
const char* CombinePath(const char* relative, const char* base, char* out);

// CombinePath of the name against the work directory, in a shared buffer valid until the
// next call; also copied into out (260 bytes) when given.
const char* MakeAppPath(const char* name, char* out = nullptr);

// The disk path of a file name: names starting with '\\' or '/' or with ':' second are
// taken as they are, others are appended to the work directory; then '/' becomes '\\'.
// Shared buffer (one per thread), overwritten by the thread's next call; too long a result
// gives "".
const char* ResolvePath(const char* name);
// Whether ResolvePath takes the name as it is.
bool IsAbsolutePath(std::string_view name);

}  // namespace core
