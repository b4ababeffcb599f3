// The sound module on SDL's disk audio driver: what is mixed into the output file is read back
// and measured.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/module/Module.h"
#include "platform/sound/Bass.h"
#include "tests/platform/sound/Wav.h"

using namespace bass;

namespace {

#define BASS_API(X)                                                                                \
    X(BASS_GetVersion)                                                                             \
    X(BASS_Init)                                                                                   \
    X(BASS_Free)                                                                                   \
    X(BASS_Stop) X(BASS_SetConfig) X(BASS_ErrorGetCode) X(BASS_SampleLoad) X(BASS_SampleCreate)    \
        X(BASS_SampleCreateDone) X(BASS_SampleGetInfo) X(BASS_SampleGetChannel) X(BASS_SampleFree) \
            X(BASS_StreamCreateFile) X(BASS_StreamFree) X(BASS_ChannelGetInfo)                     \
                X(BASS_ChannelGetLength) X(BASS_ChannelGetData) X(BASS_ChannelSetAttributes)       \
                    X(BASS_ChannelGetAttributes) X(BASS_ChannelSetFlags) X(BASS_ChannelPlay)       \
                        X(BASS_ChannelStop) X(BASS_ChannelIsActive)

struct Api {
#define DECLARE(name) decltype(&::name) name = nullptr;
    BASS_API(DECLARE)
#undef DECLARE
};

constexpr int kRate = 44100;
constexpr std::int16_t kAmp = 3000;

struct Peaks {
    int left = 0, right = 0;
    int nonzeroFrames = 0;
};

class SoundModule : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
        ASSERT_NE(dir, nullptr);
        ASSERT_TRUE(module_.Open(std::string(dir) + "/bass.so")) << module_.LastError();
#define FETCH(name)                                      \
    api_.name = module_.Entry<decltype(&::name)>(#name); \
    ASSERT_NE(api_.name, nullptr) << #name;
        BASS_API(FETCH)
#undef FETCH
        out_ = ::testing::TempDir() + "mix" + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
    }
    void TearDown() override {
        if (open_) api_.BASS_Free();
        std::remove(out_.c_str());
    }

    void Start() {
        ASSERT_TRUE(api_.BASS_Init(kDeviceDefault, kRate, 0, nullptr, nullptr));
        open_ = true;
    }

    // A sample of constant level, so overlapping playbacks add up exactly.
    HSAMPLE LoadLevel(double seconds, DWORD max = 4, DWORD flags = kSampleOverVol) {
        const auto wav = soundtest::MakeWav(
            soundtest::Square(static_cast<int>(seconds * kRate), 2, kAmp, 1 << 30), kRate, 2);
        return api_.BASS_SampleLoad(1, wav.data(), 0, static_cast<DWORD>(wav.size()), max, flags);
    }

    // Waits until nothing plays, closes the device and measures what was written.
    Peaks Finish() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (DWORD ch : played_)
            while (api_.BASS_ChannelIsActive(ch) == kActivePlaying &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        api_.BASS_Free();
        open_ = false;
        std::ifstream f(out_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
        Peaks p;
        const auto* s = reinterpret_cast<const std::int16_t*>(bytes.data());
        for (size_t i = 0; i + 1 < bytes.size() / 2; i += 2) {
            p.left = std::max(p.left, std::abs(int{s[i]}));
            p.right = std::max(p.right, std::abs(int{s[i + 1]}));
            if (s[i] || s[i + 1]) ++p.nonzeroFrames;
        }
        return p;
    }

    DWORD Play(HSAMPLE sample, int volume = 100, int pan = 0) {
        const DWORD ch = api_.BASS_SampleGetChannel(sample, 0);
        EXPECT_NE(ch, 0u);
        EXPECT_TRUE(api_.BASS_ChannelSetAttributes(ch, kKeepFreq, volume, pan));
        EXPECT_TRUE(api_.BASS_ChannelPlay(ch, 1));
        played_.push_back(ch);
        return ch;
    }

    platform::Module module_;
    Api api_;
    std::string out_;
    bool open_ = false;
    std::vector<DWORD> played_;
};

TEST_F(SoundModule, ReportsVersion23AndInitialisesOnce) {
    EXPECT_EQ(api_.BASS_GetVersion() >> 16, 0x0203u);
    EXPECT_EQ(api_.BASS_SampleLoad(1, "x", 0, 1, 1, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorInit);
    Start();
    EXPECT_FALSE(api_.BASS_Init(kDeviceDefault, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorAlready);
}

TEST_F(SoundModule, NoDeviceFailsButNoSoundModeWorks) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(api_.BASS_Init(kDeviceDefault, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorDevice);
    ASSERT_TRUE(api_.BASS_Init(kDeviceNoSound, kRate, 0, nullptr, nullptr));
    open_ = true;
    const HSAMPLE s = LoadLevel(0.05);
    ASSERT_NE(s, 0u);
    EXPECT_TRUE(api_.BASS_ChannelPlay(api_.BASS_SampleGetChannel(s, 0), 1));
}

struct MixCase {
    const char* name;
    int volume, pan, globalVolume;
    double left, right;  // expected peak as a share of the sample's level
    friend void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }
};

class MixedLevels : public SoundModule, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixedLevels, VolumePanAndGlobalVolumeScaleTheOutput) {
    const MixCase& c = GetParam();
    Start();
    api_.BASS_SetConfig(kConfigVolumeSample, static_cast<DWORD>(c.globalVolume));
    const HSAMPLE s = LoadLevel(0.15);
    ASSERT_NE(s, 0u);
    Play(s, c.volume, c.pan);
    const Peaks p = Finish();
    EXPECT_NEAR(p.left, c.left * kAmp, 0.03 * kAmp);
    EXPECT_NEAR(p.right, c.right * kAmp, 0.03 * kAmp);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixedLevels,
                         ::testing::Values(MixCase{"full", 100, 0, 100, 1.0, 1.0},
                                           MixCase{"silent", 0, 0, 100, 0.0, 0.0},
                                           MixCase{"half", 50, 0, 100, 0.5, 0.5},
                                           MixCase{"left", 100, -100, 100, 1.0, 0.0},
                                           MixCase{"right", 100, 100, 100, 0.0, 1.0},
                                           MixCase{"halfRight", 100, 50, 100, 0.5, 1.0},
                                           MixCase{"globalOff", 100, 0, 0, 0.0, 0.0},
                                           MixCase{"globalHalf", 100, 0, 50, 0.5, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundModule, ChannelLimitHoldsInTheMix) {
    Start();
    const HSAMPLE s = LoadLevel(0.3, 4, kSampleOverVol);
    ASSERT_NE(s, 0u);
    std::vector<DWORD> handles;
    for (int i = 0; i < 6; ++i) handles.push_back(Play(s));
    const Peaks p = Finish();
    // Four playbacks at most add up; six would reach 6 * kAmp.
    EXPECT_NEAR(p.left, 4 * kAmp, 0.05 * kAmp);
    EXPECT_NEAR(p.right, 4 * kAmp, 0.05 * kAmp);
}

TEST_F(SoundModule, FullSampleWithoutOverrideGivesNoChannel) {
    Start();
    const HSAMPLE s = LoadLevel(1.0, 2, 0);
    Play(s);
    Play(s);
    EXPECT_EQ(api_.BASS_SampleGetChannel(s, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorNoChannel);
}

struct OverrideCase {
    const char* name;
    DWORD flags;
    int takenOver;  // which of the four playing channels the fifth request takes
    friend void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }
};

class OverrideRule : public SoundModule, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(OverrideRule, FifthRequestTakesOverOneChannel) {
    Start();
    const HSAMPLE s = LoadLevel(2.0, 4, GetParam().flags);
    const int volumes[4] = {100, 30, 100, 30};
    std::vector<DWORD> ch;
    for (int v : volumes) ch.push_back(Play(s, v));
    const DWORD fifth = api_.BASS_SampleGetChannel(s, 0);
    ASSERT_NE(fifth, 0u);
    for (int i = 0; i < 4; ++i) {
        DWORD volume = 0;
        EXPECT_EQ(api_.BASS_ChannelGetAttributes(ch[i], nullptr, &volume, nullptr) != 0,
                  i != GetParam().takenOver)
            << i;
    }
    DWORD volume = 0;
    ASSERT_TRUE(api_.BASS_ChannelGetAttributes(fifth, nullptr, &volume, nullptr));
    EXPECT_EQ(volume, 100u);  // the new playback starts from the defaults
    EXPECT_EQ(api_.BASS_ChannelIsActive(fifth), kActiveStopped);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverrideRule,
                         ::testing::Values(OverrideCase{"quietestFirstStarted", kSampleOverVol, 1},
                                           OverrideCase{"longestPlaying", kSampleOverPos, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundModule, StoppedChannelIsReusedBeforeANewOne) {
    Start();
    const HSAMPLE s = LoadLevel(1.0, 4, 0);
    const DWORD a = api_.BASS_SampleGetChannel(s, 0);
    EXPECT_EQ(api_.BASS_SampleGetChannel(s, 0), a);  // not played yet
    EXPECT_NE(api_.BASS_SampleGetChannel(s, 1), a);  // only new ones
}

TEST_F(SoundModule, FrequencyChangesThePlayingTime) {
    Start();
    const HSAMPLE s = LoadLevel(0.4, 1, 0);
    SampleInfo info{};
    ASSERT_TRUE(api_.BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, static_cast<DWORD>(kRate));
    const DWORD ch = api_.BASS_SampleGetChannel(s, 0);
    ASSERT_TRUE(api_.BASS_ChannelSetAttributes(ch, 2 * kRate, kKeepVolume, kKeepPan));
    ASSERT_TRUE(api_.BASS_ChannelPlay(ch, 1));
    played_.push_back(ch);
    const Peaks p = Finish();
    EXPECT_NEAR(p.nonzeroFrames, 0.2 * kRate, 0.02 * kRate);
    EXPECT_NEAR(p.left, kAmp, 0.03 * kAmp);
}

TEST_F(SoundModule, LoopingChannelPlaysUntilStopped) {
    Start();
    const HSAMPLE s = LoadLevel(0.05, 1, 0);
    const DWORD ch = api_.BASS_SampleGetChannel(s, 0);
    ASSERT_TRUE(api_.BASS_ChannelSetFlags(ch, kSampleLoop));
    ASSERT_TRUE(api_.BASS_ChannelPlay(ch, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(api_.BASS_ChannelIsActive(ch), kActivePlaying);
    ASSERT_TRUE(api_.BASS_ChannelStop(ch));
    EXPECT_EQ(api_.BASS_ChannelIsActive(ch), kActiveStopped);
}

TEST_F(SoundModule, DecodingStreamDeliversTheDecodedData) {
    Start();
    std::vector<std::int16_t> pcm(2000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(i * 13 - 9000);
    const auto wav = soundtest::MakeWav(pcm, kRate, 2);
    const HSTREAM st =
        api_.BASS_StreamCreateFile(1, wav.data(), 0, static_cast<DWORD>(wav.size()), kStreamDecode);
    ASSERT_NE(st, 0u);
    ChannelInfo info{};
    ASSERT_TRUE(api_.BASS_ChannelGetInfo(st, &info));
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.freq, static_cast<DWORD>(kRate));
    EXPECT_EQ(info.flags & kSample8Bits, 0u);
    ASSERT_EQ(api_.BASS_ChannelGetLength(st), pcm.size() * 2);
    std::vector<std::int16_t> got(pcm.size());
    EXPECT_EQ(api_.BASS_ChannelGetData(st, got.data(), 1000), 1000u);
    EXPECT_EQ(api_.BASS_ChannelGetData(st, reinterpret_cast<char*>(got.data()) + 1000, 100000),
              pcm.size() * 2 - 1000);
    EXPECT_EQ(got, pcm);
    EXPECT_EQ(api_.BASS_ChannelGetData(st, got.data(), 10), 0u);
    EXPECT_FALSE(api_.BASS_ChannelPlay(st, 1));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorDecodeOnly);
    EXPECT_TRUE(api_.BASS_StreamFree(st));
    EXPECT_EQ(api_.BASS_ChannelGetLength(st), ~QWORD{0});
}

TEST_F(SoundModule, PlayableStreamIsHeard) {
    Start();
    const auto wav = soundtest::MakeWav(soundtest::Square(kRate / 10, 2, kAmp, 1 << 30), kRate, 2);
    const HSTREAM st =
        api_.BASS_StreamCreateFile(1, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
    ASSERT_NE(st, 0u);
    ASSERT_TRUE(api_.BASS_ChannelPlay(st, 0));
    played_.push_back(st);
    EXPECT_NEAR(Finish().left, kAmp, 0.03 * kAmp);
}

TEST_F(SoundModule, CreatedSampleKeepsItsFrequencyAndIsHeard) {
    Start();
    std::vector<std::uint8_t> pcm8(22050 / 10, 128 + 40);  // mono, 8-bit, constant level
    void* buf = api_.BASS_SampleCreate(static_cast<DWORD>(pcm8.size()), 22050, 1, 2, kSample8Bits);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(api_.BASS_SampleCreate(10, 22050, 1, 1, 0), nullptr);  // one creation at a time
    std::memcpy(buf, pcm8.data(), pcm8.size());
    const HSAMPLE s = api_.BASS_SampleCreateDone();
    ASSERT_NE(s, 0u);
    SampleInfo info{};
    ASSERT_TRUE(api_.BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.max, 2u);
    EXPECT_EQ(info.length, 4410u * 4);
    Play(s);
    const Peaks p = Finish();
    EXPECT_NEAR(p.left, 40 * 256, 0.05 * 40 * 256);
    EXPECT_NEAR(p.nonzeroFrames, kRate / 10, 0.02 * kRate);
}

TEST_F(SoundModule, BadDataAndDeadHandlesAreRefused) {
    Start();
    const char junk[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    EXPECT_EQ(api_.BASS_SampleLoad(1, junk, 0, sizeof junk, 4, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorFormat);
    EXPECT_EQ(api_.BASS_StreamCreateFile(1, junk, 0, sizeof junk, 0), 0u);
    EXPECT_EQ(api_.BASS_SampleLoad(0, "/no/such/file.wav", 0, 0, 4, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorFile);
    EXPECT_EQ(api_.BASS_SampleLoad(1, junk, 0, sizeof junk, 0, 0), 0u);  // max 0
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);

    const HSAMPLE s = LoadLevel(0.5);
    const DWORD ch = api_.BASS_SampleGetChannel(s, 0);
    EXPECT_FALSE(api_.BASS_ChannelSetAttributes(ch, kKeepFreq, 101, kKeepPan));
    EXPECT_FALSE(api_.BASS_ChannelSetAttributes(ch, 50, kKeepVolume, kKeepPan));
    EXPECT_TRUE(api_.BASS_ChannelPlay(ch, 1));
    EXPECT_TRUE(api_.BASS_SampleFree(s));
    EXPECT_FALSE(api_.BASS_SampleFree(s));
    EXPECT_FALSE(api_.BASS_ChannelPlay(ch, 1));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorHandle);
    EXPECT_EQ(api_.BASS_SampleGetChannel(s, 0), 0u);
    EXPECT_EQ(api_.BASS_ChannelIsActive(0), kActiveStopped);
}

}  // namespace
