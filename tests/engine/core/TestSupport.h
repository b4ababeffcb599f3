// The engine core tests' fixture: a scratch directory that plays the program directory, file
// helpers, a recorder for message boxes, and for the hand-computed cases (review) the engine
// started as if installed there (program file "Game.exe") with its log read back as bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"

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

// A program in a scratch directory ("Game.exe"), its work directory there, the log open;
// packs are detached again afterwards.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::SetProgramFilePath(dir / "Game.exe");
        core::SetModuleInstance(nullptr);
        ASSERT_TRUE(core::SetWorkDirectory(nullptr));
        ASSERT_TRUE(core::CreateLogger(nullptr, false, false));
    }
    void TearDown() override {
        core::DetachAllPacks();
        core::DestroyLogger();
        core::SetWorkDirectory("");
        core::SetProgramFilePath("");
    }

    ScratchDir dir;
};

}  // namespace testing_support

namespace review {

using testing_support::BoxRecorder;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Code page 936 bytes of a UTF-8 text.
inline std::string Gbk(const char* utf8) {
    return platform::Utf8ToCp936(utf8);
}

// A directory path in the form the program keeps paths in: '/' turned into '\\'.
inline std::string WindowsForm(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The pieces of a log text, each ended by CR LF CR; a rest without that end becomes a last
// piece "<unterminated>".
inline std::vector<std::string> LogPieces(std::string_view log) {
    std::vector<std::string> pieces;
    for (std::size_t end; (end = log.find("\r\n\r")) != std::string_view::npos;) {
        pieces.emplace_back(log.substr(0, end));
        log.remove_prefix(end + 3);
    }
    if (!log.empty()) pieces.emplace_back("<unterminated>");
    return pieces;
}

// The text of a time-stamped piece "[HH:MM:SS] text", or "<unstamped>".
inline std::string LineText(std::string_view piece) {
    auto digit = [&](std::size_t i) {
        return std::isdigit(static_cast<unsigned char>(piece[i])) != 0;
    };
    const bool stamped = piece.size() >= 11 && piece[0] == '[' && digit(1) && digit(2) &&
                         piece[3] == ':' && digit(4) && digit(5) && piece[6] == ':' && digit(7) &&
                         digit(8) && piece.substr(9, 2) == "] ";
    return stamped ? std::string(piece.substr(11)) : "<unstamped>";
}

// The texts of every piece of a log: lines without their stamps, notes as "<unstamped>".
inline std::vector<std::string> LineTexts(std::string_view log) {
    std::vector<std::string> texts;
    for (const std::string& piece : LogPieces(log)) texts.push_back(LineText(piece));
    return texts;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { core::SetProgramFilePath(dir / "Game.exe"); }
    void TearDown() override {
        app::EngineShutdown(nullptr);
        core::SetWorkDirectory("");
        core::SetProgramFilePath("");
    }
    bool Start(const char* banner = nullptr) {
        app::EngineInitParams params;
        params.Clear();
        return app::EngineInit(app::EngineVersion, nullptr, &params, banner);
    }
    std::string Log(const char* name = "Game~0.log") const { return ReadFile(dir / name); }
    // Whether the log holds the time-stamped line with exactly this text.
    bool Logged(const std::string& text) const {
        return Log().find("] " + text + "\r\n\r") != std::string::npos;
    }

    ScratchDir dir;
    BoxRecorder boxes;
};

}  // namespace review
