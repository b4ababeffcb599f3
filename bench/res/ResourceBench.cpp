// Lookups through the resource manager (the cached name and alternating names) and reading
// the card faces' 55-frame animation in both formats.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/XmlReader.h"
#include "engine/res/Animation.h"
#include "engine/res/ResourceManager.h"

using namespace core;
using namespace res;

namespace {

// Times name lookups in a manager holding 200 textures, and the reading of one 55-frame animation
// from script text and from packed bytes. The manager gets loaders that make no picture or sound;
// texture handles are just numbers from this counter, which starts at 1 so that none is 0. The two
// builders must describe the same frames, or the two reading times cannot be compared.
std::uintptr_t g_next = 1;
HTEXTURE FakeTexture(const void*, DWORD) {
    return static_cast<HTEXTURE>(g_next++);
}
void FreeTexture(HTEXTURE) {}
int Size(HTEXTURE) {
    return 64;
}
DWORD NoSound(const void*, DWORD) {
    return 0;
}
void FreeSound(DWORD) {}

ResourceLoaders Loaders() {
    // Matched by position, so the order must follow ResourceLoaders.
    return {LoadFile, FreeFileBuffer, FakeTexture, FreeTexture, Size,
            Size,     NoSound,        FreeSound,   NoSound,     FreeSound};
}

std::unique_ptr<ResourceManager> ManagerWithTextures(int count) {
    auto m = std::make_unique<ResourceManager>(CreateXmlReader(), Loaders());
    for (int i = 0; i < count; ++i) {
        ResourceSource* s = new ResourceSource(kMemoryResourceName);
        s->object = static_cast<std::uintptr_t>(i + 1);
        m->AddResource(kResourceTexture, "game.texture" + std::to_string(i),
                       std::unique_ptr<ResourceSource>(s), true);
    }
    return m;
}

void BM_FindCached(benchmark::State& state) {
    auto m = ManagerWithTextures(200);
    for (auto _ : state) benchmark::DoNotOptimize(m->Find(kResourceTexture, "game.texture17"));
}
BENCHMARK(BM_FindCached);

void BM_FindAlternating(benchmark::State& state) {
    auto m = ManagerWithTextures(200);
    const char* names[2] = {"game.texture17", "game.texture150"};
    int i = 0;
    // The low bit of i switches names on every pass, so remembering only the last name found never
    // helps here.
    for (auto _ : state) benchmark::DoNotOptimize(m->Find(kResourceTexture, names[i++ & 1]));
}
BENCHMARK(BM_FindAlternating);

std::string CardScript() {
    std::string s = "<animation>";
    for (int i = 0; i < 55; ++i)
        s += "<aniframe texture=\"game.cardface_img\" bounds=\"" + std::to_string(i * 71) +
             ",0,71,96\" alpha=\"255\"/>";
    return s + "</animation>";
}

std::string CardPacked() {
    // The literal is in two parts because a hex escape takes in every hex digit after it: joined,
    // the A would become part of the number.
    std::string out =
        "\x89"
        "ANI";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    for (std::uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u, 55u}) u32(v);
    const std::string tex = "game.cardface_img";
    for (int i = 0; i < 55; ++i) {
        // The record size leaves out this field itself: twelve further 4-byte numbers and one
        // single byte make 49, plus 17 for the name, so 66.
        u32(49 + static_cast<std::uint32_t>(tex.size()));
        u32(0);
        u32(static_cast<std::uint32_t>(tex.size()));
        out += tex;
        // The same rectangle as in the script: x is i * 71, y is 0, 71 wide and 96 high.
        for (std::uint32_t v : {0u, static_cast<std::uint32_t>(i * 71), 0u, 71u, 96u}) u32(v);
        out.push_back('\xFF');
        for (int k = 0; k < 5; ++k) u32(0);
    }
    return out;
}

void BM_ReadScript55(benchmark::State& state) {
    ResourceManager m(CreateXmlReader(), Loaders());
    const std::string s = CardScript();
    for (auto _ : state)
        delete m.ParseAnimationScript("game.cardface", s.data(), static_cast<DWORD>(s.size()));
}
BENCHMARK(BM_ReadScript55);

void BM_ReadPacked55(benchmark::State& state) {
    ResourceManager m(CreateXmlReader(), Loaders());
    // The packed data holds zero bytes, so its length must come from size(), not from a search for
    // the terminator.
    const std::string s = CardPacked();
    for (auto _ : state)
        delete m.ParseAnimationBinary("game.cardface", s.data(), static_cast<DWORD>(s.size()));
}
BENCHMARK(BM_ReadPacked55);

}  // namespace
