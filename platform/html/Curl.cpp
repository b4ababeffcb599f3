/*
 * Loads libcurl at run time and turns its C functions into a table of pointers. Curl runs Load
 * once, through a function-local static; Load opens the library, resolves the entries and only
 * then initialises it. Whatever fails first is kept with its reason, so later calls report the
 * same error without trying again.
 */
#include "platform/html/Curl.h"

#include <dlfcn.h>

namespace html {
namespace {

// The library's name by its ABI (the one its development files link against).
constexpr char kLibrary[] = "libcurl.so.4";

struct Loaded {
    CurlApi api{};
    std::string error;
    bool ok = false;
};

template <class Fn>
bool Resolve(void* library, const char* name, Fn& out, std::string& error) {
    out = reinterpret_cast<Fn>(dlsym(library, name));
    if (!out) error = std::string(kLibrary) + " has no " + name;
    return out != nullptr;
}

Loaded Load() {
    Loaded l;
    // Never closed: transfers may run until the process ends.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        l.error = why ? why : std::string("cannot load ") + kLibrary;
        return l;
    }
    CurlApi& a = l.api;
#define CURL_RESOLVE(field, function) &&Resolve(library, #function, a.field, l.error)
    // Every entry expands to "&& Resolve(...)", so the chain stops at the first missing symbol and
    // the error names that one.
    const bool resolved = true CURL_ENTRIES(CURL_RESOLVE);
#undef CURL_RESOLVE
    if (!resolved) return l;
    if (a.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = std::string(kLibrary) + " did not initialise";
        return l;
    }
    l.ok = true;
    return l;
}

}  // namespace

const CurlApi* Curl(std::string* error) {
    static const Loaded loaded = Load();
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace html
