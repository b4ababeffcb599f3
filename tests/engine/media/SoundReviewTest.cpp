// The engine's effect playback against the real sound module on SDL's dummy driver: the
// frequency from the speed factor, channel attributes and their keep values, and the
// channel limit of an effect with its take-over rule; the module's start and stop, with the
// calls made before the start and after the stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/media/Sound.h"
#include "platform/module/Module.h"
#include "platform/sound/Bass.h"
#include "tests/platform/sound/Wav.h"

using namespace media;

namespace {

std::string ModulePath() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return std::string(dir ? dir : ".") + "/bass.so";
}

class ReviewSound : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(InitSound(ModulePath().c_str(), 44100));
        ASSERT_FALSE(IsNoSoundMode());
        ASSERT_TRUE(module_.Open(ModulePath()));
    }
    void TearDown() override {
        ShutdownSound();
        unsetenv("SDL_AUDIODRIVER");
    }
    template <class Fn>
    Fn Entry(const char* name) {
        return module_.Entry<Fn>(name);
    }
    // Two seconds of 8-bit mono data at 11025 Hz, playable on four channels at once.
    HSAMPLE MakeSample() {
        const DWORD bytes = 11025 * 2;
        auto* data = static_cast<unsigned char*>(Entry<decltype(&BASS_SampleCreate)>(
            "BASS_SampleCreate")(bytes, 11025, 1, 4, bass::kSample8Bits | bass::kSampleOverVol));
        if (!data) return 0;
        for (DWORD i = 0; i < bytes; ++i) data[i] = (i / 20) % 2 ? 200 : 56;
        return Entry<decltype(&BASS_SampleCreateDone)>("BASS_SampleCreateDone")();
    }
    struct Attributes {
        DWORD freq = 0, volume = 0;
        int pan = 0;
        bool operator==(const Attributes&) const = default;
    };
    Attributes Get(HCHANNEL channel) {
        Attributes a;
        EXPECT_TRUE(Entry<decltype(&BASS_ChannelGetAttributes)>("BASS_ChannelGetAttributes")(
            channel, &a.freq, &a.volume, &a.pan));
        return a;
    }
    bool Set(HCHANNEL channel, int freq, int volume, int pan) {
        return Entry<decltype(&BASS_ChannelSetAttributes)>("BASS_ChannelSetAttributes")(
                   channel, freq, volume, pan) != 0;
    }
    platform::Module module_;
};

TEST_F(ReviewSound, SpeedScalesTheDefaultFrequencyTruncated) {
    const HSAMPLE sample = MakeSample();
    ASSERT_NE(sample, 0u);
    struct Case {
        float speed;
        int volume, pan;
        DWORD freq;
    } cases[] = {
        {1.0f, 100, 0, 11025},   {2.0f, 40, -30, 22050}, {0.5f, 0, 100, 5512},
        {1.5f, 70, -100, 16537}, {0.25f, 1, 1, 2756},
    };
    for (const Case& c : cases) {
        const HCHANNEL channel = PlaySoundEffectEx(sample, c.volume, c.pan, c.speed, false);
        ASSERT_NE(channel, 0u) << c.speed;
        EXPECT_EQ(Get(channel), (Attributes{c.freq, static_cast<DWORD>(c.volume), c.pan}))
            << c.speed;
    }
    FreeSoundEffect(sample);
}

TEST_F(ReviewSound, ChannelAttributesKeepAndDefaultValues) {
    const HSAMPLE sample = MakeSample();
    ASSERT_NE(sample, 0u);
    const HCHANNEL channel = PlaySoundEffectEx(sample, 40, -30, 2.0f, false);
    ASSERT_NE(channel, 0u);
    struct Case {
        int freq, volume, pan;
        bool ok;
        Attributes after;
    } cases[] = {
        {-1, -1, -101, true, {22050, 40, -30}}, {0, 20, 100, true, {11025, 20, 100}},
        {100, 0, -100, true, {100, 0, -100}},   {-1, 101, 0, false, {100, 0, -100}},
        {-1, 50, -102, false, {100, 0, -100}},  {99, 50, 0, false, {100, 0, -100}},
        {44100, -1, 5, true, {44100, 0, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(channel, c.freq, c.volume, c.pan), c.ok)
            << c.freq << " " << c.volume << " " << c.pan;
        EXPECT_EQ(Get(channel), c.after) << c.freq << " " << c.volume << " " << c.pan;
    }
    // Another channel of the sample starts with the sample's defaults.
    const HCHANNEL other =
        Entry<decltype(&BASS_SampleGetChannel)>("BASS_SampleGetChannel")(sample, 1);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(Get(other), (Attributes{11025, 100, 0}));
    FreeSoundEffect(sample);
}

// Four playbacks at once; a fifth takes over the quietest one, the earliest among equals.
TEST_F(ReviewSound, FifthPlaybackTakesOverTheQuietestChannel) {
    const HSAMPLE sample = MakeSample();
    ASSERT_NE(sample, 0u);
    const int volumes[4] = {50, 20, 80, 20};
    HCHANNEL channels[4];
    for (int i = 0; i < 4; ++i) {
        channels[i] = PlaySoundEffectEx(sample, volumes[i], 0, 1.0f, false);
        ASSERT_NE(channels[i], 0u);
    }
    const auto isActive = Entry<decltype(&BASS_ChannelIsActive)>("BASS_ChannelIsActive");
    const HCHANNEL fifth = PlaySoundEffectEx(sample, 90, 0, 1.0f, false);
    ASSERT_NE(fifth, 0u);
    EXPECT_EQ(isActive(fifth), bass::kActivePlaying);
    EXPECT_EQ(isActive(channels[1]), bass::kActiveStopped);  // taken over: the handle is dead
    for (int i : {0, 2, 3}) EXPECT_EQ(isActive(channels[i]), bass::kActivePlaying) << i;
    FreeSoundEffect(sample);
}

// The module's start and stop in a scratch program directory with the engine's log open.
class ReviewSoundStartStop : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string tmpl = (std::filesystem::temp_directory_path() / "sndrev-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        core::SetProgramFilePath(dir_ + "/Game");
        ASSERT_TRUE(core::SetWorkDirectory(dir_.c_str()));
        ASSERT_TRUE(core::CreateLogger("sound", false, false));
        const auto wav = soundtest::MakeWav(std::vector<std::int16_t>(882, 1000), 44100, 1);
        wav_.assign(wav.begin(), wav.end());
        std::ofstream(dir_ + "/fx.wav", std::ios::binary) << wav_;
    }
    void TearDown() override {
        ShutdownSound();
        core::DestroyLogger();
        core::SetWorkDirectory("");
        core::SetProgramFilePath("");
        std::filesystem::remove_all(dir_);
        unsetenv("SDL_AUDIODRIVER");
    }
    std::string Log() const {
        std::ifstream in(dir_ + "/sound~0.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Logged(const std::string& line) const {
        return Log().find("] " + line + "\r\n") != std::string::npos;
    }
    const void* Wav() const { return wav_.data(); }
    DWORD WavSize() const { return static_cast<DWORD>(wav_.size()); }
    // Nothing loads or plays, for handles old or made up.
    void ExpectNothingWorks(HSAMPLE sample, HSTREAM stream) {
        EXPECT_FALSE(IsSoundLoaded());
        EXPECT_FALSE(IsNoSoundMode());
        EXPECT_EQ(LoadSoundEffect("fx.wav", 0), 0u);
        EXPECT_EQ(LoadSoundEffect(Wav(), WavSize()), 0u);
        EXPECT_EQ(LoadSoundStream("fx.wav", 0), 0u);
        EXPECT_EQ(LoadSoundStream(Wav(), WavSize()), 0u);
        EXPECT_EQ(PlaySoundEffect(sample), 0u);
        EXPECT_EQ(PlaySoundEffectEx(sample, 100, 0, 1.0f, true), 0u);
        FreeSoundEffect(sample);
        FreeSoundStream(stream);
        EXPECT_EQ(ShutdownSound(), 1);
    }
    std::string dir_;
    std::string wav_;
};

TEST_F(ReviewSoundStartStop, CallsBeforeTheStartAndAfterTheStopDoNothing) {
    ExpectNothingWorks(1, 2);
    ASSERT_TRUE(InitSound(ModulePath().c_str(), 44100));
    EXPECT_TRUE(IsSoundLoaded());
    const HSAMPLE fromFile = LoadSoundEffect("fx.wav", 0);
    const HSAMPLE fromMemory = LoadSoundEffect(Wav(), WavSize());
    const HSTREAM stream = LoadSoundStream("fx.wav", 0);
    EXPECT_NE(fromFile, 0u);
    EXPECT_NE(fromMemory, 0u);
    EXPECT_NE(stream, 0u);
    EXPECT_NE(PlaySoundEffect(fromFile), 0u);
    EXPECT_EQ(ShutdownSound(), 1);
    ExpectNothingWorks(fromFile, stream);
    // Started again, it loads again.
    ASSERT_TRUE(InitSound(ModulePath().c_str(), 44100));
    const HSAMPLE again = LoadSoundEffect(Wav(), WavSize());
    EXPECT_NE(again, 0u);
    EXPECT_NE(PlaySoundEffect(again), 0u);
    EXPECT_EQ(Log().find("Can't load"), std::string::npos);
}

// A start when the module is loaded already succeeds at once, whatever the path says.
TEST_F(ReviewSoundStartStop, AStartedModuleIsKept) {
    ASSERT_TRUE(InitSound(ModulePath().c_str(), 44100));
    const HSAMPLE sample = LoadSoundEffect(Wav(), WavSize());
    ASSERT_NE(sample, 0u);
    EXPECT_TRUE(InitSound("no_such_module.dll", 22050));
    EXPECT_TRUE(InitSound(nullptr, 0));
    EXPECT_NE(PlaySoundEffect(sample), 0u);  // the same module: the effect is still there
    EXPECT_EQ(Log().find("sound module"), std::string::npos);
}

// What fails the start, with its log line; the program stays without sound and may try again.
TEST_F(ReviewSoundStartStop, ModulesThatFailTheStart) {
    struct Case {
        const char* path;
        const char* line;
    } cases[] = {
        {"/no/such/dir/bass.dll", "Can't load sound module /no/such/dir/bass.dll!"},
        {"", "Can't load sound module BASS.DLL!"},
        // A library that has none of the module's entry points, the version among them.
        {"libm.so.6", "Incorrect sound module libm.so.6 version!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(InitSound(c.path, 44100));
        EXPECT_TRUE(Logged(c.line)) << Log();
        ExpectNothingWorks(1, 2);
    }
    EXPECT_TRUE(InitSound(ModulePath().c_str(), 44100));
}

}  // namespace
