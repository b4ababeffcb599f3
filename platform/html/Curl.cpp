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
    const bool resolved =
        Resolve(library, "curl_global_init", a.globalInit, l.error) &&
        Resolve(library, "curl_easy_init", a.easyInit, l.error) &&
        Resolve(library, "curl_easy_setopt", a.easySetopt, l.error) &&
        Resolve(library, "curl_easy_getinfo", a.easyGetinfo, l.error) &&
        Resolve(library, "curl_easy_strerror", a.easyStrerror, l.error) &&
        Resolve(library, "curl_easy_cleanup", a.easyCleanup, l.error) &&
        Resolve(library, "curl_multi_init", a.multiInit, l.error) &&
        Resolve(library, "curl_multi_add_handle", a.multiAddHandle, l.error) &&
        Resolve(library, "curl_multi_remove_handle", a.multiRemoveHandle, l.error) &&
        Resolve(library, "curl_multi_perform", a.multiPerform, l.error) &&
        Resolve(library, "curl_multi_info_read", a.multiInfoRead, l.error) &&
        Resolve(library, "curl_multi_poll", a.multiPoll, l.error) &&
        Resolve(library, "curl_multi_wakeup", a.multiWakeup, l.error) &&
        Resolve(library, "curl_multi_cleanup", a.multiCleanup, l.error);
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
