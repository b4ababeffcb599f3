// Fixture of the engine core review tests: the engine started as if installed in a
// scratch directory (program file "Game.exe"), message boxes recorded, and the log read
// back as bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "platform/win/Text.h"
#include "tests/engine_core/TestSupport.h"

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

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFilePath(dir / "Game.exe"); }
    void TearDown() override {
        EngineShutdown(nullptr);
        SetWorkDirectory("");
        SetProgramFilePath("");
    }
    bool Start(const char* banner = nullptr) {
        EngineInitParams params;
        params.Clear();
        return EngineInit(EngineVersion, nullptr, &params, banner);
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
