#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/ShowHandles.h"
#include "engine/gfx/ShowDrawer.h"
#include "engine/media/FlashModule.h"
#include "engine/media/Sound.h"
#include "platform/module/Module.h"
#include "platform/win/Window.h"
#include "tests/engine/core/TestSupport.h"
#include "tools/packer/PackWriter.h"

using namespace core;
using namespace gfx;
using namespace media;
using namespace app;

namespace {

// The recording stand-in for the sound module, beside the test programs.
std::string FakeSoundModule() {
    // The path depends on the current directory, so the tests must be run from the directory that
    // holds the module.
    return std::filesystem::current_path().string() + "/fakebass.so";
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFilePath(dir / "Game.exe");
        unsetenv("FAKEBASS_VERSION");
        // Held for the whole test, so the stand-in keeps its call log across its release.
        ASSERT_TRUE(fake_.Open(FakeSoundModule()));
        // Clears the calls of earlier tests, since the list belongs to the module and not to the
        // fixture.
        fake_.Entry<void (*)()>("FakeBass_Reset")();
    }
    void TearDown() override {
        EngineShutdown(nullptr);
        unsetenv("FAKEBASS_VERSION");
        SetWorkDirectory("");
        SetProgramFilePath("");
    }
    std::string Log() const { return testing_support::ReadFile(dir / "Game~0.log"); }
    bool Logged(const std::string& line) const {
        // A log line ends with a carriage return after its line break, and the match includes it,
        // so only a complete line counts.
        return Log().find("] " + line + "\r\n\r") != std::string::npos;
    }
    // The sound module's calls since the last reset.
    std::string SoundCalls() { return fake_.Entry<const char* (*)()>("FakeBass_Calls")(); }

    testing_support::ScratchDir dir;
    testing_support::BoxRecorder boxes;
    platform::Module fake_;
};

TEST_F(EngineTest, WrongVersionFailsBeforeAnything) {
    EngineInitParams params;
    params.soundOn = 1;
    // One below, one above and zero all fail: the version must be equal, not merely high enough.
    for (DWORD version : {EngineVersion - 1, EngineVersion + 1, DWORD{0}}) {
        EXPECT_FALSE(EngineInit(version, nullptr, &params, "banner")) << version;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~0.log"));
    EXPECT_EQ(SoundCalls(), "");
    EXPECT_FALSE(IsSoundLoaded());
    // The parts read as 02, 06 and 03F8, and 0x3F8 is 1016, which gives the "2.6.1016" of the log.
    EXPECT_EQ(EngineVersion, 0x020603F8u);
}

TEST_F(EngineTest, StartsEverythingInOrder) {
    EngineInitParams params;
    params.Clear();
    params.soundOn = 1;
    params.flashOn = 1;
    // The parameters hold only a pointer, so this string has to live until EngineInit returns.
    const std::string module = FakeSoundModule();
    params.soundModulePath = module.c_str();
    const char* runtime = std::getenv("CLIENT_RUNTIME_DIR");
    // Fatal, because building a string from a null pointer below would be undefined.
    ASSERT_NE(runtime, nullptr);
    const std::string flash = std::string(runtime) + "/flash.ocx";  // the real Flash module
    params.flashModulePath = flash.c_str();
    SetRandomSeed(0);
    ASSERT_TRUE(EngineInit(EngineVersion, nullptr, &params, "THE BANNER"));

    EXPECT_EQ(std::string(GetWorkDirectory()), dir.Path() + "/");
    EXPECT_EQ(std::string(GetModuleDirectory()), dir.Path() + "/");
    // The sound module is started at the engine's frequency, then shows are supported.
    EXPECT_EQ(SoundCalls().rfind("Init(-1,44100);", 0), 0u) << SoundCalls();
    EXPECT_TRUE(IsSoundLoaded());
    EXPECT_TRUE(AreShowsSupported());
    // The Flash show host makes the pool's shows and draws them for the painter.
    EXPECT_NE(GetShowDrawer(), nullptr);
    const HSHOW show = CreateShow();
    EXPECT_GT(show, 0);
    EXPECT_NE(GetShow(show), nullptr);
    FreeShow(show);
    // A freed handle resolves to null instead of to the old show.
    EXPECT_EQ(GetShow(show), nullptr);
    const std::string log = Log();
    EXPECT_EQ(log.find("show!"), std::string::npos) << log;
    EXPECT_LT(log.find("] THE BANNER\r\n\r"), log.find("] Version: 2.6.1016\r\n\r"));
    EXPECT_TRUE(EnginePools::Textures().IsCreated());
    EXPECT_TRUE(EnginePools::Shows().IsCreated());

    packer::PackWriter writer;
    // The pack exists only to give the shutdown something to detach; it must be closed before it
    // is attached.
    ASSERT_TRUE(writer.Open(dir / "res.dat", "pw"));
    ASSERT_TRUE(writer.Add("a", std::string_view("a")));
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(AttachPack(MakeAppPath("res.dat"), "pw"));

    // Empties the list after the start, so the "Free;" found later can only come from the
    // shutdown.
    fake_.Entry<void (*)()>("FakeBass_Reset")();
    EXPECT_EQ(EngineShutdown("Bye."), 1);
    EXPECT_TRUE(Logged("Bye."));
    // Packs, Flash and sound are released; the log closes last.
    EXPECT_EQ(CountAttachedPacks(), 0);
    EXPECT_FALSE(AreShowsSupported());
    EXPECT_EQ(GetShowDrawer(), nullptr);  // the show host went with the module
    EXPECT_EQ(CreateShow(), 0);
    EXPECT_FALSE(IsSoundLoaded());
    EXPECT_NE(SoundCalls().find("Free;"), std::string::npos) << SoundCalls();
    EXPECT_EQ(GetLogger(), nullptr);
    // With the logger gone, a line is dropped silently: no box appears and the closed file does
    // not grow.
    LogPrintf(1, "after shutdown");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(Log().find("after shutdown"), std::string::npos);
}

TEST_F(EngineTest, NoLogNoSoundNoFlash) {
    EngineInitParams params;
    params.noLog = 1;
    ASSERT_TRUE(EngineInit(EngineVersion, nullptr, &params, nullptr));
    EXPECT_FALSE(IsSoundLoaded());
    EXPECT_FALSE(AreShowsSupported());
    EXPECT_EQ(GetLogger(), nullptr);
    // Logging without a log is quiet too, and does not create the file.
    LogPrintf(2, "nothing");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~0.log"));
    // None means all zero.
    EngineShutdown(nullptr);
    ASSERT_TRUE(EngineInit(EngineVersion, nullptr, nullptr, nullptr));
    EXPECT_FALSE(IsSoundLoaded());
    EXPECT_FALSE(AreShowsSupported());
    // Null parameters leave noLog at zero, so this second start does write a log.
    EXPECT_TRUE(Logged("Version: 2.6.1016"));
}

TEST_F(EngineTest, TheModuleHandleIsTheGivenOneOrTheProgramsOwn) {
    // Its address serves as a non-null handle that differs from the program's own; it is only
    // compared.
    int other = 0;
    const HINSTANCE given = reinterpret_cast<HINSTANCE>(&other);
    struct Case {
        HINSTANCE instance;
        HINSTANCE kept;
    };
    const Case cases[] = {{nullptr, GetModuleHandleA(nullptr)}, {given, given}};
    for (const Case& c : cases) {
        ASSERT_TRUE(EngineInit(EngineVersion, c.instance, nullptr, nullptr));
        EXPECT_NE(GetModuleInstance(), nullptr);
        EXPECT_EQ(GetModuleInstance(), c.kept);
        EngineShutdown(nullptr);
    }
}

TEST_F(EngineTest, SoundFailuresStopTheStart) {
    EngineInitParams params;
    params.soundOn = 1;
    params.flashOn = 1;
    // Replaces the program's name in the log's file name, giving Client~0.log.
    params.logName = "Client";
    // A module of another version: the start stops before Flash.
    const std::string module = FakeSoundModule();
    params.soundModulePath = module.c_str();
    setenv("FAKEBASS_VERSION", "0x02020000", 1);
    EXPECT_FALSE(EngineInit(EngineVersion, nullptr, &params, nullptr));
    EXPECT_FALSE(IsSoundLoaded());
    EXPECT_FALSE(AreShowsSupported());
    // The log is made before sound is started, so it exists even though the start failed.
    EXPECT_TRUE(std::filesystem::exists(dir / "Client~0.log"));
    EngineShutdown(nullptr);

    // Without a module name the default one is looked for in the program directory.
    params.soundModulePath = nullptr;
    // The scratch directory has no such module, and since sound was asked for, its absence fails
    // the start.
    EXPECT_FALSE(EngineInit(EngineVersion, nullptr, &params, nullptr));
    EXPECT_FALSE(AreShowsSupported());
    EXPECT_NE(testing_support::ReadFile(dir / "Client~0.log")
                  .find("] Can't load sound module BASS.DLL!\r\n\r"),
              std::string::npos);
}

TEST_F(EngineTest, LogThatCannotBeCreatedFailsTheStart) {
    // The directory "gone" does not exist, so the log file cannot be created there.
    SetProgramFilePath(dir / "gone/Game.exe");
    EXPECT_FALSE(EngineInit(EngineVersion, nullptr, nullptr, nullptr));
    // The failure cannot be logged, so it is reported in exactly one message box.
    EXPECT_EQ(boxes.calls.size(), 1u);
    EXPECT_FALSE(IsSoundLoaded());
}

}  // namespace
