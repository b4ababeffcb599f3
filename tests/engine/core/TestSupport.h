// Shared fixtures of the engine core tests: a scratch directory that plays the program
// directory, file helpers and a recorder for message boxes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/MessageBox.h"

namespace testing_support {

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "engcore-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    // The path of a name below the directory, with '/' separators.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct BoxCall {
    std::string text;
    std::string caption;
    UINT type;
};

// Records every message box while alive; boxes answer IDOK.
class BoxRecorder {
public:
    BoxRecorder() {
        previous_ =
            SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT type) {
                calls.push_back({text ? text : "", caption ? caption : "", type});
                if (onBox) onBox();
                return IDOK;
            });
    }
    ~BoxRecorder() { SetMessageBoxHook(previous_); }
    std::vector<BoxCall> calls;
    std::function<void()> onBox;

private:
    MessageBoxHook previous_;
};

}  // namespace testing_support
