// The engine's sound layer against a recording stand-in module and against the real module.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/media/Sound.h"
#include "platform/module/Module.h"
#include "platform/sound/Bass.h"
#include "tests/platform/sound/Wav.h"

using namespace core;
using namespace media;

namespace {

// Only the tests on the real module use this. An unset variable gives the current directory, while
// one set to an empty string is returned as it is, so "/bass.so" would then be looked for at the
// root.
std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : ".";
}

// An absolute path, so the loader opens exactly this file instead of searching its library path.
// The fixture and InitSound must both use it: opening the same file twice gives one loaded module,
// which is why the fixture can read the calls made by the engine.
std::string FakePath() {
    return std::filesystem::current_path().string() + "/fakebass.so";
}

// A scratch program directory with the engine's log open in it.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sound-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's, so it needs the string's own writable
        // buffer.
        dir_ = mkdtemp(tmpl.data());
        SetProgramFilePath(dir_ + "/Game");
        ASSERT_TRUE(SetWorkDirectory(dir_.c_str()));
        // Held for the whole test, so the stand-in keeps its call log across ShutdownSound.
        ASSERT_TRUE(fake_.Open(FakePath()));
        ASSERT_TRUE(CreateLogger("sound", false, false));
        // Environment variables belong to the process and TearDown leaves them set, so one test's
        // settings would leak into the next. Clearing them here also means that a test must set
        // its own in its body, before it starts the module.
        for (const char* v :
             {"FAKEBASS_VERSION", "FAKEBASS_NO_DEVICE", "FAKEBASS_SAMPLELOAD_FAILS",
              "FAKEBASS_CREATE_FAILS", "FAKEBASS_CREATEDONE_FAILS", "FAKEBASS_STREAM_FAILS",
              "FAKEBASS_STREAM_CHANS", "FAKEBASS_STREAM_FLAGS", "FAKEBASS_STREAM_LENGTH"})
            unsetenv(v);
    }
    // Runs too after tests that never started the sound or have already shut it down. The log is
    // closed before its directory is removed, and fake_ is closed later still, when the fixture is
    // destroyed.
    void TearDown() override {
        ShutdownSound();
        DestroyLogger();
        SetWorkDirectory("");
        SetProgramFilePath("");
        std::filesystem::remove_all(dir_);
    }

    // Reads the file afresh on each call, so it shows what has reached the disk by then. A missing
    // file reads as an empty string, which satisfies a check that some text is absent.
    std::string Log() const {
        std::ifstream in(dir_ + "/sound~0.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The stand-in's call log since the last reset.
    std::string Calls() { return fake_.Entry<const char* (*)()>("FakeBass_Calls")(); }
    // Like Calls, this needs fake_ to be open, so neither can be used after a test closes it.
    void ResetCalls() { fake_.Entry<void (*)()>("FakeBass_Reset")(); }

    // The reset drops the calls made by starting, so tests can compare the whole call log with
    // their own calls alone. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void StartFake() {
        ASSERT_TRUE(InitSound(FakePath().c_str(), 44100));
        ResetCalls();
    }

    // Returns the bare name, not the full path: the loaders find it through the work directory,
    // and the log lines are expected to quote it in this form. The temporary stream closes at the
    // end of its statement, so the bytes are written before the return.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return name;
    }

    std::string dir_;
    platform::Module fake_;
};

TEST_F(SoundTest, MissingModuleFailsWithItsName) {
    EXPECT_FALSE(InitSound("no_such_sound.dll", 44100));
    EXPECT_FALSE(IsSoundLoaded());
    EXPECT_NE(Log().find("Can't load sound module no_such_sound.dll!"), std::string::npos);
}

TEST_F(SoundTest, WrongVersionFailsAndUnloadsTheModule) {
    // The fixture's own handle would keep the module loaded and hide whether InitSound let go of
    // it.
    fake_.Close();
    setenv("FAKEBASS_VERSION", "0x02040000", 1);
    EXPECT_FALSE(InitSound(FakePath().c_str(), 44100));
    EXPECT_NE(Log().find("Incorrect sound module " + FakePath() + " version!"), std::string::npos);
    // RTLD_NOLOAD gives a handle only if the module is still loaded, so null proves that the
    // failed start released it.
    EXPECT_EQ(dlopen(FakePath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_FALSE(IsSoundLoaded());
}

TEST_F(SoundTest, StartOpensTheDefaultDeviceAndSetsTheVolumes) {
    // StartFake would wipe the very calls that are compared here.
    ASSERT_TRUE(InitSound(FakePath().c_str(), 44100));
    EXPECT_EQ(Calls(), "Init(-1,44100);SetConfig(4,100);SetConfig(5,100);SetConfig(6,100);");
    EXPECT_FALSE(IsNoSoundMode());
    EXPECT_TRUE(InitSound("ignored.dll", 22050));  // loaded already
    ShutdownSound();
    EXPECT_NE(Calls().find("Stop;Free;"), std::string::npos);
    EXPECT_FALSE(IsSoundLoaded());
}

TEST_F(SoundTest, NoDeviceGoesOnWithoutSound) {
    setenv("FAKEBASS_NO_DEVICE", "1", 1);
    ASSERT_TRUE(InitSound(FakePath().c_str(), 44100));
    EXPECT_TRUE(IsNoSoundMode());
    // The 22 characters are the 15 of "Init(-1,44100);" and the 7 of "Init(0,". This checks that
    // device 0 is tried after the default one fails and leaves the other arguments of that call
    // open.
    EXPECT_EQ(Calls().substr(0, 22), "Init(-1,44100);Init(0,");
    EXPECT_NE(Log().find("Sound system init failed, using no sound!"), std::string::npos);
    ResetCalls();
    const std::string wav = WriteFile("a.wav", "RIFF");
    EXPECT_EQ(LoadSoundEffect(wav.c_str(), 0), 0u);
    EXPECT_EQ(LoadSoundStream(wav.c_str(), 0), 0u);
    // Both loads must give up before they reach the module.
    EXPECT_EQ(Calls(), "");
}

TEST_F(SoundTest, EffectIsLoadedAsSampleWithFourChannelsAndVolumeOverride) {
    StartFake();
    const std::string name = WriteFile("fx.wav", std::string(100, 'x'));
    EXPECT_EQ(LoadSoundEffect(name.c_str(), 0), 11u);
    EXPECT_EQ(Calls(), "SampleLoad(1,0,100,4,0x10000);");
    ResetCalls();
    EXPECT_EQ(LoadSoundEffect("no_such.wav", 0), 0u);  // the file layer logs it
    EXPECT_EQ(Calls(), "");
}

struct FallbackCase {
    // The settings are strings because they go straight into setenv.
    const char* name;
    const char* chans;
    const char* flags;
    const char* expectCreate;
    friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }
};

class EffectFallback : public SoundTest, public ::testing::WithParamInterface<FallbackCase> {};

// A sample the module cannot load directly is made from a decoding stream's data: the buffer
// is exactly the decoded length, in the stream's own format, and filled with that length.
TEST_P(EffectFallback, DecodedDataFillsASampleOfItsOwnFormat) {
    setenv("FAKEBASS_SAMPLELOAD_FAILS", "1", 1);
    setenv("FAKEBASS_STREAM_CHANS", GetParam().chans, 1);
    setenv("FAKEBASS_STREAM_FLAGS", GetParam().flags, 1);
    setenv("FAKEBASS_STREAM_LENGTH", "1000", 1);
    StartFake();
    const char data[16] = {};
    // Handle 12 comes from the created sample, where a direct load gives 11, so the number also
    // tells which path was taken.
    EXPECT_EQ(LoadSoundEffect(data, sizeof data), 12u);
    EXPECT_EQ(Calls(), std::string("SampleLoad(1,0,16,4,0x10000);StreamCreateFile(1,0,16,0x200000);"
                                   "ChannelGetLength(31);ChannelGetInfo(31);") +
                           GetParam().expectCreate +
                           ";ChannelGetData(31,1000);SampleCreateDone;StreamFree(31);");
}

// The stream's flags are joined to the volume override: for mono8, 1 and 0x10000 give 0x10001. The
// channel count is passed on, and the 4 stays the number of simultaneous channels.
INSTANTIATE_TEST_SUITE_P(
    Formats, EffectFallback,
    ::testing::Values(FallbackCase{"mono16", "1", "0", "SampleCreate(1000,11025,1,4,0x10000)"},
                      FallbackCase{"stereo16", "2", "0", "SampleCreate(1000,11025,2,4,0x10000)"},
                      FallbackCase{"mono8", "1", "1", "SampleCreate(1000,11025,1,4,0x10001)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EffectFailure {
    const char* name;
    const char* variable;
    bool fromFile;
    const char* logLine;
    const char* absent;  // must not be logged
    friend void PrintTo(const EffectFailure& c, std::ostream* os) { *os << c.name; }
};

class EffectFailures : public SoundTest, public ::testing::WithParamInterface<EffectFailure> {};

TEST_P(EffectFailures, AreLoggedAndGiveNone) {
    const EffectFailure& c = GetParam();
    setenv("FAKEBASS_SAMPLELOAD_FAILS", "1", 1);
    setenv(c.variable, "1", 1);
    StartFake();
    const std::string name = WriteFile("bad.wav", std::string(16, 'x'));
    const char data[16] = {};
    // A length of 0 means that the first argument is a file name; otherwise it is memory of that
    // length. The log line must name the matching source.
    EXPECT_EQ(c.fromFile ? LoadSoundEffect(name.c_str(), 0) : LoadSoundEffect(data, sizeof data),
              0u);
    // An empty logLine means that no message is expected, as for notDecodable, where the effect
    // fails with nothing logged that contains "Can't".
    if (*c.logLine) {
        EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
    }
    EXPECT_EQ(Log().find(c.absent), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectFailures,
    ::testing::Values(EffectFailure{"noMemory", "FAKEBASS_CREATE_FAILS", false,
                                    "Can't create sound effect: Not enough memory!",
                                    "Can't load effect!"},
                      EffectFailure{"notMadeFromMemory", "FAKEBASS_CREATEDONE_FAILS", false,
                                    "Can't load effect! memory size = 16", "filename"},
                      EffectFailure{"notMadeFromFile", "FAKEBASS_CREATEDONE_FAILS", true,
                                    "Can't load effect! filename = bad.wav", "memory size"},
                      EffectFailure{"notDecodable", "FAKEBASS_STREAM_FAILS", true, "", "Can't"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpeedCase {
    float speed;
    bool loop;
    const char* expect;
};

TEST_F(SoundTest, PlayEffectExSetsFrequencyVolumePanAndLoop) {
    StartFake();
    const SpeedCase cases[] = {
        {1.0f, false, "ChannelSetAttributes(21,22050,100,0);ChannelSetFlags(21,0);"},
        {2.0f, false, "ChannelSetAttributes(21,44100,100,0);ChannelSetFlags(21,0);"},
        {0.5f, true, "ChannelSetAttributes(21,11025,100,0);ChannelSetFlags(21,4);"},
        {0.3f, false, "ChannelSetAttributes(21,6615,100,0);ChannelSetFlags(21,0);"},
    };
    for (const SpeedCase& c : cases) {
        ResetCalls();
        EXPECT_EQ(PlaySoundEffectEx(11, 100, 0, c.speed, c.loop), 21u);
        EXPECT_EQ(Calls(), std::string("SampleGetInfo(11);SampleGetChannel(11,0);") + c.expect +
                               "ChannelPlay(21,1);")
            << c.speed;
    }
    // The plain call neither asks for the sample's rate nor touches the channel's attributes and
    // flags.
    ResetCalls();
    EXPECT_EQ(PlaySoundEffect(11), 21u);
    EXPECT_EQ(Calls(), "SampleGetChannel(11,0);ChannelPlay(21,1);");
}

TEST_F(SoundTest, NothingPlaysWithoutTheModule) {
    EXPECT_EQ(PlaySoundEffect(11), 0u);
    EXPECT_EQ(PlaySoundEffectEx(11, 100, 0, 1.0f, false), 0u);
    EXPECT_EQ(LoadSoundEffect("x.wav", 0), 0u);
    FreeSoundEffect(11);
    FreeSoundStream(32);
}

TEST_F(SoundTest, StreamFromFileKeepsItsBufferUntilFreed) {
    StartFake();
    const std::string name = WriteFile("music.ogg", "STREAMDATA");
    const HSTREAM s = LoadSoundStream(name.c_str(), 0);
    ASSERT_EQ(s, 32u);
    // Reads through the pointer that the module was given, after LoadSoundStream has returned.
    // Offsets 0 and 9 are the first and last of the ten bytes, so the buffer must still be whole.
    auto byteAt = fake_.Entry<int (*)(DWORD)>("FakeBass_StreamByte");
    EXPECT_EQ(byteAt(0), 'S');  // the module still reads the file's memory
    EXPECT_EQ(byteAt(9), 'A');
    FreeSoundStream(s);
    EXPECT_NE(Calls().find("StreamFree(32);"), std::string::npos);
}

TEST_F(SoundTest, StreamFailuresAreLogged) {
    setenv("FAKEBASS_STREAM_FAILS", "1", 1);
    StartFake();
    const std::string name = WriteFile("music.ogg", "x");
    EXPECT_EQ(LoadSoundStream(name.c_str(), 0), 0u);
    // The same failure from memory, to get the message with the size in place of the file name.
    EXPECT_EQ(LoadSoundStream("abc", 3), 0u);
    EXPECT_NE(Log().find("Can't load stream! filename = music.ogg"), std::string::npos);
    EXPECT_NE(Log().find("Can't load stream! memory size = 3"), std::string::npos);
}

// The real module on the dummy driver: an effect from a WAV file plays at the speed asked.
TEST_F(SoundTest, RealModulePlaysAnEffectFromAFile) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string module = RuntimeDir() + "/bass.so";
    ASSERT_TRUE(InitSound(module.c_str(), 44100));
    const auto wav = soundtest::MakeWav(soundtest::Square(4410, 2, 2000), 44100, 2);
    const std::string name = WriteFile("select.wav", std::string(wav.begin(), wav.end()));
    const HSAMPLE fx = LoadSoundEffect(name.c_str(), 0);
    ASSERT_NE(fx, 0u);
    const HCHANNEL ch = PlaySoundEffectEx(fx, 40, -30, 2.0f, false);
    ASSERT_NE(ch, 0u);
    // A second handle on the module that the engine already uses, so its functions see the
    // engine's channel.
    platform::Module real;
    ASSERT_TRUE(real.Open(module));
    DWORD freq = 0, volume = 0;
    int pan = 0;
    ASSERT_TRUE(real.Entry<decltype(&BASS_ChannelGetAttributes)>("BASS_ChannelGetAttributes")(
        ch, &freq, &volume, &pan));
    // The file's 44100 times the speed of 2.0; volume and pan must arrive unchanged.
    EXPECT_EQ(freq, 88200u);
    EXPECT_EQ(volume, 40u);
    EXPECT_EQ(pan, -30);
    EXPECT_EQ(real.Entry<decltype(&BASS_ChannelIsActive)>("BASS_ChannelIsActive")(ch),
              bass::kActivePlaying);
    FreeSoundEffect(fx);
}

// An unusable driver is no failure to start: InitSound succeeds in no-sound mode, and even a
// well-formed WAV in memory then gives no effect.
TEST_F(SoundTest, RealModuleWithoutDeviceLoadsNoEffects) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_TRUE(InitSound((RuntimeDir() + "/bass.so").c_str(), 44100));
    EXPECT_TRUE(IsNoSoundMode());
    const auto wav = soundtest::MakeWav(soundtest::Square(441, 2, 2000), 44100, 2);
    EXPECT_EQ(LoadSoundEffect(wav.data(), static_cast<DWORD>(wav.size())), 0u);
}

}  // namespace
