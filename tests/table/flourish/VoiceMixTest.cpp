// A seat's voice from the built pack, played through the sound module on SDL's disk audio
// driver: the output file holds exactly the recording's samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/core/XmlReader.h"
#include "engine/media/Sound.h"
#include "engine/res/ResourceManager.h"
#include "table/PlayFlourish.h"
#include "tests/engine/res/ResTestSupport.h"

using namespace core;
using namespace res;
using namespace media;

// SDL's disk audio thread leaves a stale dynamic TLS record behind that the leak checker
// cannot walk at exit; heap and stacks are still scanned.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
// What the system libraries keep only through thread-local data then looks lost; it is not
// ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\nleak:libglib-2.0\nleak:_dl_map_object_deps\n";
}

namespace {

constexpr DWORD kRate = 22050;  // the rate the pack's sounds are recorded at

// The 16-bit samples of a mono PCM WAV file's data chunk.
std::vector<std::int16_t> WavSamples(const std::vector<char>& wav) {
    std::vector<std::int16_t> out;
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, wav.data() + at + 4, 4);
        if (std::memcmp(wav.data() + at, "data", 4) == 0) {
            const std::size_t n = std::min<std::size_t>(size, wav.size() - at - 8) / 2;
            out.resize(n);
            std::memcpy(out.data(), wav.data() + at + 8, n * 2);
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

std::vector<char> PackFile(const char* name) {
    DWORD size = 0;
    FileBufferPtr data(LoadFile(name, &size));
    if (!data) return {};
    const auto* p = reinterpret_cast<const char*>(data.get());
    return std::vector<char>(p, p + size);
}

// From the first sample that is not silent.
std::vector<std::int16_t> FromSound(const std::vector<std::int16_t>& s, std::size_t step) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == 0) i += step;
    std::vector<std::int16_t> out;
    for (; i < s.size(); i += step) out.push_back(s[i]);
    return out;
}

TEST(VoiceMix, TheSeatsRecordingIsMixedSampleForSample) {
    restest::ScratchProgram program;
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    ASSERT_NE(dir, nullptr);
    const std::string runtime = dir;
    const std::string out = ::testing::TempDir() + "voice" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    ASSERT_TRUE(InitEnginePools());
    ASSERT_TRUE(InitSound((runtime + "/bass.so").c_str(), kRate));
    ASSERT_FALSE(IsNoSoundMode());
    ASSERT_TRUE(AttachPack((runtime + "/resource.dat").c_str(), build_settings::kPackPassword));
    const std::vector<char> xml = PackFile("resource.xml");
    ASSERT_FALSE(xml.empty());
    auto manager = std::make_unique<ResourceManager>(CreateXmlReader());
    ASSERT_TRUE(manager->LoadDescription(xml.data(), static_cast<int>(xml.size()),
                                         build_settings::kPackPassword, false));
    ASSERT_TRUE(manager->LoadPending(nullptr, 0)) << program.Log();

    // A single ace by the female player at seat index 0.
    const PlayInfo ace{PlayType::Single, 1, MakePlayValue(1)};
    const std::string name = table::PatternVoiceSound(ace, 0, false, false, [] { return 1; });
    ASSERT_EQ(name, "game.snd_g_1_one_1");
    ResourceSource* source = manager->Find(kResourceEffect, name.c_str());
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->object, 0u);
    const std::vector<std::int16_t> female =
        FromSound(WavSamples(PackFile("game/voices/g/one_1.wav")), 1);
    const std::vector<std::int16_t> male =
        FromSound(WavSamples(PackFile("game/voices/m/one_1.wav")), 1);
    ASSERT_GT(female.size(), 1000u);

    ASSERT_NE(PlaySoundEffectEx(static_cast<HSAMPLE>(source->object), 100, 0, 1.0f, false), 0u);
    const auto length = std::chrono::milliseconds(1000 * (female.size() + 4000) / kRate + 300);
    std::this_thread::sleep_for(length);
    manager.reset();
    DetachAllPacks();
    ShutdownSound();

    std::ifstream f(out, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    std::remove(out.c_str());
    ASSERT_GE(bytes.size(), 4u);
    std::vector<std::int16_t> mixed(bytes.size() / 2);
    std::memcpy(mixed.data(), bytes.data(), mixed.size() * 2);
    // Stereo output: both sides carry the mono recording unchanged at volume 100, pan 0.
    const std::vector<std::int16_t> left = FromSound(mixed, 2);
    ASSERT_GE(left.size(), female.size());
    int differing = 0;
    for (std::size_t i = 0; i < female.size(); ++i) differing += std::abs(left[i] - female[i]) > 1;
    EXPECT_EQ(differing, 0);
    int differingFromMale = 0;
    for (std::size_t i = 0; i < std::min(male.size(), female.size()); ++i)
        differingFromMale += std::abs(left[i] - male[i]) > 1;
    EXPECT_GT(differingFromMale, 100);
}

}  // namespace
