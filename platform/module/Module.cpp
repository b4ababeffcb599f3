/*
 * Loads shared libraries under their Windows names and looks up symbols in them. Open drops the
 * module held before, maps the name and tries the candidate paths in turn; Symbol then works on
 * the handle it left. An object owns at most one handle, and a failed load or lookup leaves its
 * message in error_.
 */
#include "platform/module/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace platform {

Module& Module::operator=(Module&& other) noexcept {
    // Without this test a self-move would close the module it should keep.
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

std::string Module::MapName(std::string_view name) {
    std::string mapped(name);
    for (char& c : mapped)
        if (c == '\\') c = '/';
    constexpr std::string_view kDll = ".dll";
    // The ending matches in any case and the rest keeps its own: "Foo.DLL" becomes "Foo.so".
    if (mapped.size() >= kDll.size()) {
        std::string tail = mapped.substr(mapped.size() - kDll.size());
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (tail == kDll) mapped.replace(mapped.size() - kDll.size(), kDll.size(), ".so");
    }
    return mapped;
}

const std::string& Module::ProgramDirectory() {
    static const std::string dir = [] {
        char buf[PATH_MAX];
        // readlink adds no terminator, so the path is built from the returned length.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string("./");
        std::string path(buf, static_cast<size_t>(n));
        return path.substr(0, path.rfind('/') + 1);
    }();
    return dir;
}

bool Module::Open(std::string_view name) {
    Close();
    const std::string mapped = MapName(name);
    if (mapped.find('/') == std::string::npos) {
        const std::string local = ProgramDirectory() + mapped;
        handle_ = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle_) handle_ = dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "module not found";
        return false;
    }
    return true;
}

void Module::Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* Module::Symbol(const char* name) const {
    if (!handle_) return nullptr;
    // Clears any older message, so the one read below belongs to this lookup.
    dlerror();
    void* sym = dlsym(handle_, name);
    if (!sym) {
        const char* e = dlerror();
        error_ = e ? e : "entry point not found";
    }
    return sym;
}

}  // namespace platform
