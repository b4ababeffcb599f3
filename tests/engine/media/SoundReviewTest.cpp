// The engine's effect playback against the real sound module on SDL's dummy driver: the
// frequency from the speed factor, channel attributes and their keep values, and the
// channel limit of an effect with its take-over rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/media/Sound.h"
#include "platform/module/Module.h"
#include "platform/sound/Bass.h"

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

}  // namespace
