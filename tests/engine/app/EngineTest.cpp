#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "tests/engine/core/TestSupport.h"
#include "tools/packer/PackWriter.h"

namespace {

// What the media hooks were asked to do, in order.
std::vector<std::string> g_calls;
bool g_soundResult = true;

bool FakeInitSound(const char* path, DWORD frequency) {
    g_calls.push_back(std::string("sound ") + (path ? path : "<none>") + " " +
                      std::to_string(frequency));
    return g_soundResult;
}
int FakeShutdownSound() {
    g_calls.push_back("sound off" + std::string(GetLogger() ? " (log open)" : ""));
    return 1;
}
int FakeLoadFlash(const char* path) {
    g_calls.push_back(std::string("flash ") + (path ? path : "<none>"));
    return 1;
}
int FakeFreeFlash() {
    g_calls.push_back("flash off" + std::string(CountAttachedPacks() ? " (packs)" : ""));
    return 1;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFilePath(dir / "Game.exe");
        g_calls.clear();
        g_soundResult = true;
        SetEngineMediaHooks({FakeInitSound, FakeShutdownSound, FakeLoadFlash, FakeFreeFlash});
    }
    void TearDown() override {
        EngineShutdown(nullptr);
        SetEngineMediaHooks({});
        SetWorkDirectory("");
        SetProgramFilePath("");
    }
    std::string Log() const { return testing_support::ReadFile(dir / "Game~0.log"); }
    bool Logged(const std::string& line) const {
        return Log().find("] " + line + "\r\n\r") != std::string::npos;
    }

    testing_support::ScratchDir dir;
    testing_support::BoxRecorder boxes;
};

TEST_F(EngineTest, WrongVersionFailsBeforeAnything) {
    EngineInitParams params;
    params.soundOn = 1;
    for (DWORD version : {EngineVersion - 1, EngineVersion + 1, DWORD{0}}) {
        EXPECT_FALSE(EngineInit(version, nullptr, &params, "banner")) << version;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~0.log"));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(EngineVersion, 0x020603F8u);
}

TEST_F(EngineTest, StartsEverythingInOrder) {
    EngineInitParams params;
    params.Clear();
    params.soundOn = 1;
    params.flashOn = 1;
    params.soundModulePath = "bass.dll";
    SetRandomSeed(0);
    ASSERT_TRUE(EngineInit(EngineVersion, nullptr, &params, "THE BANNER"));

    EXPECT_EQ(std::string(GetWorkDirectory()), dir.Path() + "/");
    EXPECT_EQ(std::string(GetModuleDirectory()), dir.Path() + "/");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"sound bass.dll 44100", "flash <none>"}));
    const std::string log = Log();
    EXPECT_LT(log.find("] THE BANNER\r\n\r"), log.find("] Version: 2.6.1016\r\n\r"));
    EXPECT_TRUE(EnginePools::Textures().IsCreated());
    EXPECT_TRUE(EnginePools::Shows().IsCreated());

    packer::PackWriter writer;
    ASSERT_TRUE(writer.Open(dir / "res.dat", "pw"));
    ASSERT_TRUE(writer.Add("a", std::string_view("a")));
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(AttachPack(MakeAppPath("res.dat"), "pw"));

    g_calls.clear();
    EXPECT_EQ(EngineShutdown("Bye."), 1);
    EXPECT_TRUE(Logged("Bye."));
    // Packs go first, then Flash, then sound; the log closes last.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"flash off", "sound off (log open)"}));
    EXPECT_EQ(GetLogger(), nullptr);
    LogPrintf(1, "after shutdown");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(Log().find("after shutdown"), std::string::npos);
}

TEST_F(EngineTest, NoLogNoSoundNoFlash) {
    EngineInitParams params;
    params.noLog = 1;
    ASSERT_TRUE(EngineInit(EngineVersion, nullptr, &params, nullptr));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(GetLogger(), nullptr);
    LogPrintf(2, "nothing");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~0.log"));
    // None means all zero.
    EngineShutdown(nullptr);
    g_calls.clear();
    ASSERT_TRUE(EngineInit(EngineVersion, nullptr, nullptr, nullptr));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(Logged("Version: 2.6.1016"));
}

TEST_F(EngineTest, SoundFailuresStopTheStart) {
    EngineInitParams params;
    params.soundOn = 1;
    params.flashOn = 1;
    params.logName = "Client";
    g_soundResult = false;
    EXPECT_FALSE(EngineInit(EngineVersion, nullptr, &params, nullptr));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"sound <none> 44100"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "Client~0.log"));
    EngineShutdown(nullptr);

    // Without a sound module behind the hook the start fails as a missing module does.
    SetEngineMediaHooks({});
    EXPECT_FALSE(EngineInit(EngineVersion, nullptr, &params, nullptr));
    EXPECT_NE(testing_support::ReadFile(dir / "Client~0.log")
                  .find("] Can't load sound module BASS.DLL!\r\n\r"),
              std::string::npos);
}

TEST_F(EngineTest, LogThatCannotBeCreatedFailsTheStart) {
    SetProgramFilePath(dir / "gone/Game.exe");
    EXPECT_FALSE(EngineInit(EngineVersion, nullptr, nullptr, nullptr));
    EXPECT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
