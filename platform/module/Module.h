// Run-time loaded modules. A Windows module name "x.dll" is looked up as "x.so" in the
// program's directory first and then on the library search path; entry points are fetched
// by name, so a missing module or entry point fails the way the callers expect.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Module {
public:
    Module() = default;
    ~Module() { Close(); }
    Module(Module&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the module; a path with a directory part is taken as it is (after the ".dll"
    // to ".so" mapping and '\\' to '/'), a bare name is searched as described above.
    bool Open(std::string_view name);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // The address of an exported entry point, or nullptr.
    void* Symbol(const char* name) const;
    template <class Fn>
    Fn Entry(const char* name) const {
        return reinterpret_cast<Fn>(Symbol(name));
    }

    // What the last failed Open or Symbol reported.
    const std::string& LastError() const { return error_; }

    // "x.dll" -> "x.so", backslashes to slashes; other names unchanged.
    static std::string MapName(std::string_view name);
    // Directory of the running program, with a trailing '/'.
    static const std::string& ProgramDirectory();

private:
    void* handle_ = nullptr;
    mutable std::string error_;
};

}  // namespace platform
