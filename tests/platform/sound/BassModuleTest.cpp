// The sound module on SDL's disk audio driver: what is mixed into the output file is read back
// and measured.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/module/Module.h"
#include "platform/sound/Bass.h"
#include "tests/platform/sound/Wav.h"

using namespace bass;

namespace {

// clang-format off
#define BASS_API(X) \
    X(BASS_GetVersion) \
    X(BASS_Init) \
    X(BASS_Free) \
    X(BASS_Stop) \
    X(BASS_SetConfig) \
    X(BASS_ErrorGetCode) \
    X(BASS_SampleLoad) \
    X(BASS_SampleCreate) \
    X(BASS_SampleCreateDone) \
    X(BASS_SampleGetInfo) \
    X(BASS_SampleGetChannel) \
    X(BASS_SampleFree) \
    X(BASS_StreamCreateFile) \
    X(BASS_StreamFree) \
    X(BASS_ChannelGetInfo) \
    X(BASS_ChannelGetLength) \
    X(BASS_ChannelGetData) \
    X(BASS_ChannelSetAttributes) \
    X(BASS_ChannelGetAttributes) \
    X(BASS_ChannelSetFlags) \
    X(BASS_ChannelPlay) \
    X(BASS_ChannelStop) \
    X(BASS_ChannelIsActive)
// clang-format on

struct Api {
// Each field is a pointer with the type of the header's function of the same name. BASS_API drives
// both these fields and the lookups in SetUp, so a new entry point is added in that list alone.
#define DECLARE(name) decltype(&::name) name = nullptr;
    BASS_API(DECLARE)
#undef DECLARE
};

constexpr int kRate = 44100;
// Low enough that overlapping playbacks do not clip: even six at full volume reach 18000, below
// the 16-bit limit of 32767.
constexpr std::int16_t kAmp = 3000;

// The largest absolute sample on each side, and the number of frames where either side is not
// zero. The count stands in for the audible length.
struct Peaks {
    int left = 0, right = 0;
    int nonzeroFrames = 0;
};

// Loads the module by name and drives it through the fetched pointers. The usual order is Start,
// load a sample, Play, then Finish, which closes the device and returns the peaks. SetUp does not
// open the device, so tests can also check calls made before initialisation.
class SoundModule : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
        ASSERT_NE(dir, nullptr);
        ASSERT_TRUE(module_.Open(std::string(dir) + "/bass.so")) << module_.LastError();
// The function's name serves as field, type and symbol name. A missing symbol is fatal here, so no
// test runs with a null pointer.
#define FETCH(name)                                      \
    api_.name = module_.Entry<decltype(&::name)>(#name); \
    ASSERT_NE(api_.name, nullptr) << #name;
        BASS_API(FETCH)
#undef FETCH
        out_ = ::testing::TempDir() + "mix" + std::to_string(getpid()) + ".raw";
        // SDL reads these variables when audio is opened, so they have to be set before BASS_Init.
        // The process id in the file name keeps test processes running side by side from writing
        // into one file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
    }
    void TearDown() override {
        // Closes what the test left open. Tests that call BASS_Free themselves clear open_ first,
        // and the output file is removed either way.
        if (open_) api_.BASS_Free();
        std::remove(out_.c_str());
    }

    void Start() {
        ASSERT_TRUE(api_.BASS_Init(kDeviceDefault, kRate, 0, nullptr, nullptr));
        // Reached only when the init succeeded. A failed ASSERT returns from Start and leaves
        // open_ false, so TearDown does not close a device that never opened.
        open_ = true;
    }

    // A sample of constant level, so overlapping playbacks add up exactly.
    HSAMPLE LoadLevel(double seconds, DWORD max = 4, DWORD flags = kSampleOverVol) {
        const auto wav = soundtest::MakeWav(
            soundtest::Square(static_cast<int>(seconds * kRate), 2, kAmp, 1 << 30), kRate, 2);
        // A first argument of 1 passes the file's bytes in memory, 0 passes a path. The buffer is
        // freed on return, so tests rely on the sample not pointing into it.
        return api_.BASS_SampleLoad(1, wav.data(), 0, static_cast<DWORD>(wav.size()), max, flags);
    }

    // Waits until nothing plays, closes the device and measures what was written.
    Peaks Finish() {
        // One deadline is shared by all channels, so a sound that never ends delays the test by
        // about five seconds in total, not five for each channel.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (DWORD ch : played_)
            while (api_.BASS_ChannelIsActive(ch) == kActivePlaying &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Leaves the driver time to write the last mixed blocks before the device is closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        // The device is closed before the file is read, so that nothing is still being written to
        // it.
        api_.BASS_Free();
        open_ = false;
        std::ifstream f(out_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
        Peaks p;
        const auto* s = reinterpret_cast<const std::int16_t*>(bytes.data());
        // Samples are 16-bit and interleaved left, right. The bound drops an incomplete frame: 10
        // bytes are 5 samples, and the loop reads two frames. A missing or empty file gives peaks
        // of 0.
        for (size_t i = 0; i + 1 < bytes.size() / 2; i += 2) {
            // Widening to int first keeps abs defined for -32768, whose magnitude does not fit in
            // 16 bits.
            p.left = std::max(p.left, std::abs(int{s[i]}));
            p.right = std::max(p.right, std::abs(int{s[i + 1]}));
            if (s[i] || s[i + 1]) ++p.nonzeroFrames;
        }
        return p;
    }

    // Volume runs from 0 to 100 and pan from -100, left, to 100, right. The EXPECTs do not stop
    // the helper, so a failed request is still returned to the test.
    DWORD Play(HSAMPLE sample, int volume = 100, int pan = 0) {
        // With 0 as the second argument the module may hand out a channel that is not playing; 1
        // asks for a new one.
        const DWORD ch = api_.BASS_SampleGetChannel(sample, 0);
        EXPECT_NE(ch, 0u);
        // Set before playback starts, so that no block is mixed at the default volume.
        EXPECT_TRUE(api_.BASS_ChannelSetAttributes(ch, kKeepFreq, volume, pan));
        EXPECT_TRUE(api_.BASS_ChannelPlay(ch, 1));
        played_.push_back(ch);
        return ch;
    }

    platform::Module module_;
    Api api_;
    std::string out_;
    // True while the device is open. A test that calls BASS_Init or BASS_Free directly has to keep
    // it in step, because TearDown relies on it.
    bool open_ = false;
    // The channels Finish waits for. A test that starts a channel without Play has to add it here,
    // or the device may close before the sound is heard.
    std::vector<DWORD> played_;
};

TEST_F(SoundModule, ReportsVersion23AndInitialisesOnce) {
    // The high word holds the version, major number in its upper byte and minor in its lower:
    // 0x0203 is 2.3.
    EXPECT_EQ(api_.BASS_GetVersion() >> 16, 0x0203u);
    // Any load before initialisation is refused for that reason, whatever the data, so a single
    // junk byte is enough.
    EXPECT_EQ(api_.BASS_SampleLoad(1, "x", 0, 1, 1, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorInit);
    Start();
    EXPECT_FALSE(api_.BASS_Init(kDeviceDefault, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorAlready);
}

TEST_F(SoundModule, NoDeviceFailsButNoSoundModeWorks) {
    // Overrides the disk driver chosen in SetUp with a name SDL does not know, so opening the
    // default device has to fail.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(api_.BASS_Init(kDeviceDefault, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorDevice);
    // The failed attempt must not count as initialised, or this call would report kErrorAlready.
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
    // GoogleTest calls this to print the parameter in its messages, giving the case's name instead
    // of raw bytes.
    friend void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }
};

class MixedLevels : public SoundModule, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixedLevels, VolumePanAndGlobalVolumeScaleTheOutput) {
    const MixCase& c = GetParam();
    Start();
    // The global sample volume applies on top of the channel's own and is set before playback
    // starts.
    api_.BASS_SetConfig(kConfigVolumeSample, static_cast<DWORD>(c.globalVolume));
    const HSAMPLE s = LoadLevel(0.15);
    ASSERT_NE(s, 0u);
    Play(s, c.volume, c.pan);
    const Peaks p = Finish();
    // The tolerance is 3% of the level, 90 steps. For "halfRight" the left peak has to lie within
    // 90 of 1500 and the right within 90 of 3000.
    EXPECT_NEAR(p.left, c.left * kAmp, 0.03 * kAmp);
    EXPECT_NEAR(p.right, c.right * kAmp, 0.03 * kAmp);
}

// Pan lowers the side it moves away from and leaves the other at full level: 50 to the right gives
// 0.5 on the left and 1.0 on the right.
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
    // The fifth and sixth requests still get a channel because kSampleOverVol lets them take one
    // over. The sample lasts 0.3 seconds so that the playbacks overlap in the output.
    for (int i = 0; i < 6; ++i) handles.push_back(Play(s));
    const Peaks p = Finish();
    // Four playbacks at most add up; six would reach 6 * kAmp.
    EXPECT_NEAR(p.left, 4 * kAmp, 0.05 * kAmp);
    EXPECT_NEAR(p.right, 4 * kAmp, 0.05 * kAmp);
}

TEST_F(SoundModule, FullSampleWithoutOverrideGivesNoChannel) {
    Start();
    // Flags of 0 allow no takeover, and one second is long enough for both channels to be still
    // playing at the third request.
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
    // Channels 1 and 3 tie for the lowest volume, and the one started first, 1, is expected to go.
    // Under kSampleOverPos volume does not count and channel 0, playing longest, is taken.
    const int volumes[4] = {100, 30, 100, 30};
    std::vector<DWORD> ch;
    for (int v : volumes) ch.push_back(Play(s, v));
    const DWORD fifth = api_.BASS_SampleGetChannel(s, 0);
    ASSERT_NE(fifth, 0u);
    for (int i = 0; i < 4; ++i) {
        DWORD volume = 0;
        // A channel that was taken over is recognised by its old handle: reading its attributes
        // fails, while the other three handles still work.
        EXPECT_EQ(api_.BASS_ChannelGetAttributes(ch[i], nullptr, &volume, nullptr) != 0,
                  i != GetParam().takenOver)
            << i;
    }
    DWORD volume = 0;
    ASSERT_TRUE(api_.BASS_ChannelGetAttributes(fifth, nullptr, &volume, nullptr));
    EXPECT_EQ(volume, 100u);  // the new playback starts from the defaults
    // Getting the channel does not start it, so it reports stopped until it is played.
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
    // The first request did not start the channel, so it is still free and the same handle comes
    // back.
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
    // Twice the sample's own frequency, which halves the playing time.
    ASSERT_TRUE(api_.BASS_ChannelSetAttributes(ch, 2 * kRate, kKeepVolume, kKeepPan));
    ASSERT_TRUE(api_.BASS_ChannelPlay(ch, 1));
    // Started without Play, so it is added by hand for Finish to wait on.
    played_.push_back(ch);
    const Peaks p = Finish();
    // 0.4 seconds at double speed last 0.2 seconds, 8820 frames, with 882 allowed either way. The
    // peak is checked as well, since a change of speed must not change the level.
    EXPECT_NEAR(p.nonzeroFrames, 0.2 * kRate, 0.02 * kRate);
    EXPECT_NEAR(p.left, kAmp, 0.03 * kAmp);
}

TEST_F(SoundModule, LoopingChannelPlaysUntilStopped) {
    Start();
    const HSAMPLE s = LoadLevel(0.05, 1, 0);
    const DWORD ch = api_.BASS_SampleGetChannel(s, 0);
    ASSERT_TRUE(api_.BASS_ChannelSetFlags(ch, kSampleLoop));
    ASSERT_TRUE(api_.BASS_ChannelPlay(ch, 1));
    // Four times the sample's 50 ms, so a channel still active here can only be looping.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(api_.BASS_ChannelIsActive(ch), kActivePlaying);
    ASSERT_TRUE(api_.BASS_ChannelStop(ch));
    EXPECT_EQ(api_.BASS_ChannelIsActive(ch), kActiveStopped);
}

TEST_F(SoundModule, DecodingStreamDeliversTheDecodedData) {
    Start();
    std::vector<std::int16_t> pcm(2000);
    // A ramp from -9000 to 16987, which fits 16 bits. No two values are equal, so a lost or
    // shifted sample shows up in the comparison.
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
    // Lengths are in bytes: 2000 samples of two bytes are 4000.
    ASSERT_EQ(api_.BASS_ChannelGetLength(st), pcm.size() * 2);
    std::vector<std::int16_t> got(pcm.size());
    // The data is read in two parts to show that the position is kept. The second call asks for
    // far more than is left and gets the remaining 3000 bytes.
    EXPECT_EQ(api_.BASS_ChannelGetData(st, got.data(), 1000), 1000u);
    EXPECT_EQ(api_.BASS_ChannelGetData(st, reinterpret_cast<char*>(got.data()) + 1000, 100000),
              pcm.size() * 2 - 1000);
    EXPECT_EQ(got, pcm);
    // At the end a read returns 0 bytes, which differs from the all-ones value returned for an
    // error.
    EXPECT_EQ(api_.BASS_ChannelGetData(st, got.data(), 10), 0u);
    EXPECT_FALSE(api_.BASS_ChannelPlay(st, 1));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorDecodeOnly);
    EXPECT_TRUE(api_.BASS_StreamFree(st));
    // A freed stream's handle is dead, and the length call reports that with all bits set because
    // 0 is a valid length.
    EXPECT_EQ(api_.BASS_ChannelGetLength(st), ~QWORD{0});
}

TEST_F(SoundModule, PlayableStreamIsHeard) {
    Start();
    // A tenth of a second at a constant level, 4410 frames.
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
    // Unsigned 8-bit audio has its zero line at 128, so 168 is a level of 40. Scaled to 16 bits it
    // becomes 40 * 256 = 10240, the peak expected below.
    std::vector<std::uint8_t> pcm8(22050 / 10, 128 + 40);  // mono, 8-bit, constant level
    void* buf = api_.BASS_SampleCreate(static_cast<DWORD>(pcm8.size()), 22050, 1, 2, kSample8Bits);
    ASSERT_NE(buf, nullptr);
    // The refused second call must leave the first creation open, since its buffer is filled and
    // finished below.
    EXPECT_EQ(api_.BASS_SampleCreate(10, 22050, 1, 1, 0), nullptr);  // one creation at a time
    // The buffer belongs to the module and has to be filled before BASS_SampleCreateDone turns it
    // into a sample.
    std::memcpy(buf, pcm8.data(), pcm8.size());
    const HSAMPLE s = api_.BASS_SampleCreateDone();
    ASSERT_NE(s, 0u);
    SampleInfo info{};
    ASSERT_TRUE(api_.BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.max, 2u);
    // The length is that of the converted sound: 2205 mono frames at 22050 Hz become 4410 at 44100
    // Hz, four bytes each. The reported frequency remains the original one.
    EXPECT_EQ(info.length, 4410u * 4);
    Play(s);
    const Peaks p = Finish();
    EXPECT_NEAR(p.left, 40 * 256, 0.05 * 40 * 256);
    // The playing time stays at a tenth of a second, so converting the rate must not change the
    // speed.
    EXPECT_NEAR(p.nonzeroFrames, kRate / 10, 0.02 * kRate);
}

TEST_F(SoundModule, BadDataAndDeadHandlesAreRefused) {
    Start();
    // Starts like a WAV file but has no format or data chunk. The bytes include zeros, so its size
    // is taken with sizeof and not from the string's length.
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
    // One above the highest volume; the next line's 50 Hz lies below the lowest frequency of 100.
    EXPECT_FALSE(api_.BASS_ChannelSetAttributes(ch, kKeepFreq, 101, kKeepPan));
    EXPECT_FALSE(api_.BASS_ChannelSetAttributes(ch, 50, kKeepVolume, kKeepPan));
    EXPECT_TRUE(api_.BASS_ChannelPlay(ch, 1));
    // Freeing the sample also ends its playing channel, whose handle is refused from here on.
    // Freeing it twice fails as well.
    EXPECT_TRUE(api_.BASS_SampleFree(s));
    EXPECT_FALSE(api_.BASS_SampleFree(s));
    EXPECT_FALSE(api_.BASS_ChannelPlay(ch, 1));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorHandle);
    EXPECT_EQ(api_.BASS_SampleGetChannel(s, 0), 0u);
    EXPECT_EQ(api_.BASS_ChannelIsActive(0), kActiveStopped);
}

// A WAV file whose header fields are given one by one; `present` bytes of data follow.
struct WavFields {
    std::uint16_t tag = 1, chans = 2;
    std::uint32_t rate = kRate;
    std::uint16_t align = 4, bits = 16;
    std::uint32_t riffSize = 36 + 400, dataSize = 400, present = 400;
    size_t cutAt = SIZE_MAX;  // the file ends here
};

std::vector<std::uint8_t> MakeRawWav(const WavFields& w) {
    std::vector<std::uint8_t> f;
    auto put = [&](std::uint32_t v, int bytes) {
        // Writes the lowest byte first, as WAV files need: 0x0102 in two bytes becomes 02 01.
        for (int i = 0; i < bytes; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    put(w.riffSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(w.tag, 2);
    put(w.chans, 2);
    put(w.rate, 4);
    // The product wraps at 32 bits for very large rates, which is well defined for unsigned
    // values.
    put(w.rate * w.align, 4);
    put(w.align, 2);
    put(w.bits, 2);
    tag("data");
    put(w.dataSize, 4);
    // Even bytes are 0 and odd ones 0x10, so each 16-bit sample reads as 0x1000.
    for (std::uint32_t i = 0; i < w.present; ++i) f.push_back(i % 2 ? 0x10 : 0);
    // Can only shorten the file. The header takes 44 bytes, so a cut at 43 leaves the data size
    // field incomplete.
    if (w.cutAt < f.size()) f.resize(w.cutAt);
    return f;
}

struct WavCase {
    const char* name;
    WavFields wav;
    int error;    // kOk: loads
    QWORD bytes;  // length at the output format (16-bit stereo, 44100 Hz)
    friend void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the default header and lets a lambda change it, so each case names just the fields that
// matter. The lambdas capture nothing and therefore convert to a plain function pointer.
WavFields With(void (*edit)(WavFields&)) {
    WavFields w;
    edit(w);
    return w;
}

class WavHeaders : public SoundModule, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavHeaders, SamplesAndStreamsDecodeWhatIsThereOrRefuseTheFormat) {
    const WavCase& c = GetParam();
    Start();
    const auto f = MakeRawWav(c.wav);
    const DWORD size = static_cast<DWORD>(f.size());
    // The same bytes go through both loaders, which have to agree on what they accept and on the
    // resulting length.
    const HSAMPLE s = api_.BASS_SampleLoad(1, f.data(), 0, size, 4, 0);
    const HSTREAM st = api_.BASS_StreamCreateFile(1, f.data(), 0, size, kStreamDecode);
    if (c.error != kOk) {
        EXPECT_EQ(s, 0u);
        EXPECT_EQ(st, 0u);
        // The code is that of the latest call, here the stream creation.
        EXPECT_EQ(api_.BASS_ErrorGetCode(), c.error);
        return;
    }
    ASSERT_NE(s, 0u);
    ASSERT_NE(st, 0u);
    SampleInfo info{};
    ASSERT_TRUE(api_.BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.length, c.bytes);
    EXPECT_EQ(api_.BASS_ChannelGetLength(st), c.bytes);
}

// 100 frames of 16-bit stereo unless a field says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavHeaders,
    ::testing::Values(
        WavCase{"plain", {}, kOk, 400},
        WavCase{"noChannels", With([](WavFields& w) { w.chans = 0; }), kErrorFormat, 0},
        WavCase{"channels65535", With([](WavFields& w) { w.chans = 0xFFFF; }), kErrorFormat, 0},
        WavCase{"monoWithStereoAlign", With([](WavFields& w) { w.chans = 1; }), kErrorFormat, 0},
        WavCase{"align0", With([](WavFields& w) { w.align = 0; }), kErrorFormat, 0},
        WavCase{"align3", With([](WavFields& w) { w.align = 3; }), kErrorFormat, 0},
        WavCase{"align65535", With([](WavFields& w) { w.align = 0xFFFF; }), kErrorFormat, 0},
        WavCase{"rate0", With([](WavFields& w) { w.rate = 0; }), kErrorFormat, 0},
        WavCase{"rateMax", With([](WavFields& w) { w.rate = 0xFFFFFFFF; }), kErrorFormat, 0},
        WavCase{"bits0", With([](WavFields& w) { w.bits = 0; }), kErrorFormat, 0},
        WavCase{"bits12", With([](WavFields& w) { w.bits = 12; }), kErrorFormat, 0},
        WavCase{"notPcm", With([](WavFields& w) { w.tag = 0x55; }), kErrorFormat, 0},
        WavCase{"cutInHeader", With([](WavFields& w) { w.cutAt = 43; }), kErrorFormat, 0},
        WavCase{"dataSizeMax", With([](WavFields& w) { w.dataSize = 0xFFFFFFFF; }), kOk, 400},
        WavCase{"riffSizeMax", With([](WavFields& w) { w.riffSize = 0xFFFFFFFF; }), kOk, 400},
        // 402 of 404 bytes: the half frame at the end is dropped.
        WavCase{"cutInFrame", With([](WavFields& w) {
                    w.dataSize = 404;
                    w.present = 402;
                }),
                kOk, 400},
        WavCase{"cutAfterHeader", With([](WavFields& w) { w.present = 0; }), kOk, 0},
        // 100 frames at 22050 Hz are 200 at the output rate.
        WavCase{"halfRate", With([](WavFields& w) { w.rate = 22050; }), kOk, 800},
        // 400 bytes of 8-bit stereo are 200 frames.
        WavCase{"eightBit", With([](WavFields& w) {
                    // At one byte a sample, a stereo frame is 2 bytes, so the alignment has to
                    // change along with the bit depth.
                    w.bits = 8;
                    w.align = 2;
                }),
                kOk, 800}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundModule, SoundWithoutFramesPlaysAsNothing) {
    Start();
    WavFields w;
    w.present = 0;
    const auto f = MakeRawWav(w);
    const HSAMPLE s = api_.BASS_SampleLoad(1, f.data(), 0, static_cast<DWORD>(f.size()), 4, 0);
    ASSERT_NE(s, 0u);
    // Played at its own rate and at twice that rate, because a changed frequency needs a
    // conversion that has no input here.
    for (int freq : {kKeepFreq, 2 * kRate}) {
        const DWORD ch = api_.BASS_SampleGetChannel(s, 0);
        ASSERT_TRUE(api_.BASS_ChannelSetAttributes(ch, freq, kKeepVolume, kKeepPan));
        EXPECT_TRUE(api_.BASS_ChannelPlay(ch, 1)) << freq;
        // Playing nothing succeeds and is over at once, so the channel is stopped right after the
        // call.
        EXPECT_EQ(api_.BASS_ChannelIsActive(ch), kActiveStopped);
    }
}

TEST_F(SoundModule, LengthsBeyondWhatIsConvertedAreRefused) {
    Start();
    const auto f = MakeRawWav({});
    // The claimed length is far beyond the 444 bytes really there, so it has to be refused before
    // any data is read.
    EXPECT_EQ(api_.BASS_SampleLoad(1, f.data(), 0, 0x80000000u, 4, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    EXPECT_EQ(api_.BASS_StreamCreateFile(1, f.data(), 0, 0xFFFFFFFFu, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    // 4,000,000 mono frames at 100 Hz are 1,764,000,000 at 44100 Hz: over the gibibyte that
    // is converted at most, so no buffer is handed out.
    EXPECT_EQ(api_.BASS_SampleCreate(8000000, 100, 1, 1, 0), nullptr);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorMemory);
    // 2 frames at 100 Hz are 882.
    ASSERT_NE(api_.BASS_SampleCreate(4, 100, 1, 1, 0), nullptr);
    const HSAMPLE s = api_.BASS_SampleCreateDone();
    SampleInfo info{};
    ASSERT_TRUE(api_.BASS_SampleGetInfo(s, &info));
    // 2 frames times 44100 / 100 are 882, each 4 bytes in 16-bit stereo, which makes 3528 bytes.
    EXPECT_EQ(info.length, 882u * 4);
}

struct CreateCase {
    const char* name;
    DWORD length, freq, chans, max, flags;
    friend void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }
};

class CreateArguments : public SoundModule, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateArguments, OutOfRangeCreationIsRefused) {
    const CreateCase& c = GetParam();
    Start();
    EXPECT_EQ(api_.BASS_SampleCreate(c.length, c.freq, c.chans, c.max, c.flags), nullptr);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    // A refused creation must not count as started, so finishing it fails too.
    EXPECT_EQ(api_.BASS_SampleCreateDone(), 0u);  // nothing open
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
}

// Each case breaks one argument and keeps the others usable. "chans3" passes 6 bytes, a whole
// frame of three 16-bit channels, so its length cannot be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(Cases, CreateArguments,
                         ::testing::Values(CreateCase{"length0", 0, kRate, 2, 1, 0},
                                           CreateCase{"freq99", 4, 99, 2, 1, 0},
                                           CreateCase{"freq200001", 4, 200001, 2, 1, 0},
                                           CreateCase{"chans0", 4, kRate, 0, 1, 0},
                                           CreateCase{"chans3", 6, kRate, 3, 1, 0},
                                           CreateCase{"max0", 4, kRate, 2, 0, 0},
                                           CreateCase{"max65536", 4, kRate, 2, 0x10000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundModule, CreationShorterThanAFrameGivesNoSample) {
    Start();
    // A length of 3 passes the creation itself; that it holds no whole frame is reported only when
    // the creation is finished.
    ASSERT_NE(api_.BASS_SampleCreate(3, kRate, 2, 1, 0), nullptr);  // a frame is 4 bytes
    EXPECT_EQ(api_.BASS_SampleCreateDone(), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    EXPECT_NE(api_.BASS_SampleCreate(4, kRate, 2, 1, 0), nullptr);  // the failed one is closed
}

struct AttributeCase {
    const char* name;
    int freq, volume, pan;
    bool ok;
    DWORD wantFreq, wantVolume;
    int wantPan;
    friend void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }
};

class ChannelAttributes : public SoundModule,
                          public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(ChannelAttributes, InRangeValuesAreTakenOthersLeaveTheChannelAsItWas) {
    const AttributeCase& c = GetParam();
    Start();
    const HSAMPLE s = LoadLevel(0.01);
    const DWORD ch = api_.BASS_SampleGetChannel(s, 0);
    // These values differ from the defaults, so a channel left alone can be told from one that was
    // reset.
    ASSERT_TRUE(api_.BASS_ChannelSetAttributes(ch, 22050, 50, 10));
    // The call takes all three values or none. In "freq99" the volume of 100 is valid, yet it has
    // to stay at 50 because the frequency is refused.
    EXPECT_EQ(api_.BASS_ChannelSetAttributes(ch, c.freq, c.volume, c.pan) != 0, c.ok);
    if (!c.ok) {
        EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    }
    DWORD freq = 0, volume = 0;
    int pan = 0;
    ASSERT_TRUE(api_.BASS_ChannelGetAttributes(ch, &freq, &volume, &pan));
    EXPECT_EQ(freq, c.wantFreq);
    EXPECT_EQ(volume, c.wantVolume);
    EXPECT_EQ(pan, c.wantPan);
}

// The channel starts each case at 22050 Hz, volume 50, pan 10; its sample's default is 44100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelAttributes,
    ::testing::Values(AttributeCase{"keepAll", kKeepFreq, kKeepVolume, kKeepPan, true, 22050, 50,
                                    10},
                      AttributeCase{"defaultFreq", 0, kKeepVolume, kKeepPan, true, 44100, 50, 10},
                      AttributeCase{"lowest", 100, 0, -100, true, 100, 0, -100},
                      AttributeCase{"highest", 200000, 100, 100, true, 200000, 100, 100},
                      AttributeCase{"freq99", 99, 100, 0, false, 22050, 50, 10},
                      AttributeCase{"freq200001", 200001, 100, 0, false, 22050, 50, 10},
                      AttributeCase{"freqMinus2", -2, 100, 0, false, 22050, 50, 10},
                      AttributeCase{"freqIntMax", INT_MAX, 100, 0, false, 22050, 50, 10},
                      AttributeCase{"freqIntMin", INT_MIN, 100, 0, false, 22050, 50, 10},
                      AttributeCase{"volumeMinus2", 0, -2, 0, false, 22050, 50, 10},
                      AttributeCase{"volume101", 0, 101, 0, false, 22050, 50, 10},
                      AttributeCase{"volumeIntMin", 0, INT_MIN, 0, false, 22050, 50, 10},
                      AttributeCase{"panMinus102", 0, 100, -102, false, 22050, 50, 10},
                      AttributeCase{"pan101", 0, 100, 101, false, 22050, 50, 10},
                      AttributeCase{"panIntMax", 0, 100, INT_MAX, false, 22050, 50, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundModule, HandlesOfTheWrongKindOrNoLongerValidAreRefused) {
    Start();
    const HSAMPLE s = LoadLevel(0.05);
    const DWORD ch = api_.BASS_SampleGetChannel(s, 0);
    const auto wav = MakeRawWav({});
    const DWORD size = static_cast<DWORD>(wav.size());
    const HSTREAM play = api_.BASS_StreamCreateFile(1, wav.data(), 0, size, 0);
    ASSERT_NE(play, 0u);
    SampleInfo sinfo{};
    ChannelInfo cinfo{};
    char buf[8];
    // Besides 0 and all ones, this list holds live handles of a channel and a stream, so the
    // sample calls have to check the kind and not just whether a handle exists.
    for (DWORD bad : {DWORD{0}, ~DWORD{0}, ch, play}) {
        EXPECT_FALSE(api_.BASS_SampleGetInfo(bad, &sinfo)) << bad;
        EXPECT_EQ(api_.BASS_SampleGetChannel(bad, 0), 0u) << bad;
        EXPECT_FALSE(api_.BASS_SampleFree(bad)) << bad;
        EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorHandle);
    }
    // The reverse check: a live sample handle is no channel. Each call has its own failure value,
    // such as all ones where 0 would be a valid result.
    for (DWORD bad : {DWORD{0}, ~DWORD{0}, s}) {
        EXPECT_FALSE(api_.BASS_StreamFree(bad)) << bad;
        EXPECT_FALSE(api_.BASS_ChannelGetInfo(bad, &cinfo)) << bad;
        EXPECT_EQ(api_.BASS_ChannelGetLength(bad), ~QWORD{0}) << bad;
        EXPECT_EQ(api_.BASS_ChannelGetData(bad, buf, sizeof buf), ~DWORD{0}) << bad;
        EXPECT_FALSE(api_.BASS_ChannelSetAttributes(bad, 0, 100, 0)) << bad;
        EXPECT_FALSE(api_.BASS_ChannelGetAttributes(bad, nullptr, nullptr, nullptr)) << bad;
        EXPECT_FALSE(api_.BASS_ChannelSetFlags(bad, 0)) << bad;
        EXPECT_FALSE(api_.BASS_ChannelPlay(bad, 1)) << bad;
        EXPECT_FALSE(api_.BASS_ChannelStop(bad)) << bad;
        EXPECT_EQ(api_.BASS_ChannelIsActive(bad), kActiveStopped) << bad;
        EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorHandle);
    }
    // Valid handles with missing or unsuitable arguments.
    EXPECT_FALSE(api_.BASS_SampleGetInfo(s, nullptr));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    EXPECT_FALSE(api_.BASS_ChannelGetInfo(ch, nullptr));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    // Reading data needs a stream made with kStreamDecode. A playable stream and a sample's
    // channel are both live handles but give kErrorNotDecode.
    EXPECT_EQ(api_.BASS_ChannelGetData(play, buf, sizeof buf), ~DWORD{0});
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorNotDecode);
    EXPECT_EQ(api_.BASS_ChannelGetData(ch, buf, sizeof buf), ~DWORD{0});
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorNotDecode);
    const HSTREAM decode = api_.BASS_StreamCreateFile(1, wav.data(), 0, size, kStreamDecode);
    EXPECT_EQ(api_.BASS_ChannelGetData(decode, nullptr, 4), ~DWORD{0});
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    EXPECT_EQ(api_.BASS_SampleLoad(1, nullptr, 0, 10, 4, 0), 0u);
    EXPECT_EQ(api_.BASS_SampleLoad(0, nullptr, 0, 0, 4, 0), 0u);
    EXPECT_EQ(api_.BASS_SampleLoad(1, wav.data(), 0, 0, 4, 0), 0u);
    // The limit on playbacks is 0xFFFF: one more is refused here, and the limit itself is accepted
    // below.
    EXPECT_EQ(api_.BASS_SampleLoad(1, wav.data(), 0, size, 0x10000, 0), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    EXPECT_NE(api_.BASS_SampleLoad(1, wav.data(), 0, size, 0xFFFF, 0), 0u);

    // A freed sample's slot is used again: the old handles stay dead.
    ASSERT_TRUE(api_.BASS_SampleFree(s));
    const HSAMPLE again = LoadLevel(0.05);
    ASSERT_NE(again, 0u);
    // Handles must differ even when the slot is the same, or an old handle would silently reach
    // the new sample.
    EXPECT_NE(again, s);
    const DWORD ch2 = api_.BASS_SampleGetChannel(again, 0);
    ASSERT_NE(ch2, 0u);
    EXPECT_NE(ch2, ch);
    EXPECT_FALSE(api_.BASS_SampleGetInfo(s, &sinfo));
    EXPECT_FALSE(api_.BASS_ChannelPlay(ch, 1));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorHandle);
    EXPECT_TRUE(api_.BASS_ChannelPlay(ch2, 1));
}

TEST_F(SoundModule, InitAndFreeInAnyOrder) {
    // Without a device these calls fail with kErrorInit and do no harm, so shutting down twice is
    // only an error code.
    EXPECT_FALSE(api_.BASS_Free());
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorInit);
    EXPECT_FALSE(api_.BASS_Stop());
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorInit);
    EXPECT_EQ(api_.BASS_SampleCreate(4, kRate, 2, 1, 0), nullptr);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorInit);
    // Each entry has one bad value, a frequency of 999 or 192001 or a device of -2. None of them
    // may leave the module initialised, since Start has to succeed afterwards.
    for (auto [device, freq] : {std::pair{kDeviceDefault, 999u}, std::pair{kDeviceDefault, 192001u},
                                std::pair{-2, 44100u}}) {
        EXPECT_FALSE(api_.BASS_Init(device, freq, 0, nullptr, nullptr)) << device << " " << freq;
        EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    }
    Start();
    const HSAMPLE s = LoadLevel(0.05);
    ASSERT_NE(api_.BASS_SampleCreate(4, kRate, 2, 1, 0), nullptr);  // left open
    ASSERT_TRUE(api_.BASS_Free());
    // The device was closed directly, so the flag is cleared to keep TearDown from closing it
    // again.
    open_ = false;
    EXPECT_FALSE(api_.BASS_Free());
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorInit);
    // Closing the device freed the sample. The dead handle is reported and not the null pointer,
    // so the handle is checked first.
    EXPECT_FALSE(api_.BASS_SampleGetInfo(s, nullptr));
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorHandle);
    EXPECT_EQ(LoadLevel(0.05), 0u);
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorInit);
    Start();
    EXPECT_EQ(api_.BASS_SampleCreateDone(), 0u);  // the open creation went with the device
    // A handle from the earlier session stays invalid after a new init.
    EXPECT_FALSE(api_.BASS_SampleGetChannel(s, 0));
    EXPECT_NE(LoadLevel(0.05), 0u);
}

// More channels than the mixer starts with, in a second session after a first one made as
// many: every one of them plays.
TEST_F(SoundModule, EveryChannelPlaysAfterANewInit) {
    constexpr int kChannels = 40;
    for (int session = 0; session < 2; ++session) {
        Start();
        // Five seconds keep the first channels playing while the rest are started, and flags of 0
        // rule out takeovers, so all 40 have to be active together.
        const HSAMPLE s = LoadLevel(5.0, kChannels, 0);
        ASSERT_NE(s, 0u);
        int active = 0;
        for (int i = 0; i < kChannels; ++i) {
            // The 1 asks for a new channel each time. After 40 of them the same request below
            // fails with kErrorNoChannel.
            const DWORD ch = api_.BASS_SampleGetChannel(s, 1);
            ASSERT_TRUE(api_.BASS_ChannelPlay(ch, 1)) << session << " " << i;
            if (api_.BASS_ChannelIsActive(ch) == kActivePlaying) ++active;
        }
        EXPECT_EQ(active, kChannels) << session;
        EXPECT_EQ(api_.BASS_SampleGetChannel(s, 1), 0u);
        EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorNoChannel);
        ASSERT_TRUE(api_.BASS_Free());
        open_ = false;
    }
}

TEST_F(SoundModule, ErrorCodeBelongsToTheCallingThread) {
    Start();
    // Leaves kErrorHandle as this thread's last error, which the other thread's kErrorParameter
    // must not replace.
    EXPECT_FALSE(api_.BASS_SampleFree(0));
    // The other thread's call fails in the module itself, before SDL (which would keep an
    // error buffer for a thread it did not make, a leak the sanitizer reports).
    std::thread([&] {
        const char junk[] = "not a sound file";
        EXPECT_EQ(api_.BASS_SampleLoad(1, junk, 0, 0x80000000u, 4, 0), 0u);
        EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorParameter);
    }).join();
    EXPECT_EQ(api_.BASS_ErrorGetCode(), kErrorHandle);
}

// Threads load, play and free their own samples at the same time, the module's tables growing
// under them; every call succeeds and each thread's handles stay its own.
TEST_F(SoundModule, CallsFromSeveralThreadsAtOnce) {
    Start();
    const auto wav = MakeRawWav({});
    const DWORD size = static_cast<DWORD>(wav.size());
    constexpr int kThreads = 6, kSamples = 60;
    // Each thread counts in its own element and the test compares them after the joins, so the
    // counters need no lock.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            int& failed = failures[static_cast<size_t>(t)];
            std::vector<std::pair<HSAMPLE, DWORD>> mine;
            for (int r = 0; r < kSamples; ++r) {
                const HSAMPLE s = api_.BASS_SampleLoad(1, wav.data(), 0, size, 2, 0);
                const DWORD ch = api_.BASS_SampleGetChannel(s, 1);
                if (!s || !ch || !api_.BASS_ChannelSetAttributes(ch, 0, 50, -50) ||
                    !api_.BASS_ChannelPlay(ch, 1))
                    ++failed;
                // Samples are kept until all 60 are loaded. Up to 360 can then be alive across the
                // threads, which is what makes the tables grow.
                mine.emplace_back(s, ch);
            }
            for (auto [s, ch] : mine) {
                SampleInfo info{};
                DWORD volume = 0;
                // The order of the conditions matters: the sample is read while alive, then freed,
                // and only then must playing its channel fail. The volume of 50 and the length of
                // 400 show that no other thread's call changed them.
                if (!api_.BASS_SampleGetInfo(s, &info) || info.length != 400 ||
                    !api_.BASS_ChannelGetAttributes(ch, nullptr, &volume, nullptr) ||
                    volume != 50 || !api_.BASS_SampleFree(s) || api_.BASS_ChannelPlay(ch, 1))
                    ++failed;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
