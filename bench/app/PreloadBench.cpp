// The resources the client loads in advance, from the built pack, with the engine's loaders:
// the pictures decoded on worker threads beside the same loading one by one on the loading
// thread (the loaders without their decoding halves), and the loading read ahead on a thread
// of its own (as the client does), in one run.
//
//   bench_preload   (CLIENT_RUNTIME_DIR: where resource.dat lies; default ../../bin beside this)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/core/XmlReader.h"
#include "engine/res/ResourceManager.h"

using namespace core;
using namespace res;

namespace fs = std::filesystem;

namespace {

std::string RuntimeDir() {
    if (const char* dir = std::getenv("CLIENT_RUNTIME_DIR")) return dir;
    return (fs::canonical("/proc/self/exe").parent_path() / ".." / ".." / "bin").string();
}

// arg 0: one by one; 1: decoded in parallel; 2: read ahead on a thread of its own, each
// picture decoding as soon as its file is read (as the client's start does), then taken.
void BM_LoadInAdvance(benchmark::State& state) {
    char pattern[] = "/tmp/client-preload-XXXXXX";
    if (!mkdtemp(pattern)) return;
    const std::string dir = pattern;  // a work directory without loose files
    SetProgramFilePath(dir + "/Game");
    SetWorkDirectory(dir.c_str());
    if (!InitEnginePools() ||
        !AttachPack((RuntimeDir() + "/resource.dat").c_str(), build_settings::kPackPassword)) {
        state.SkipWithError("cannot open the built pack");
        return;
    }
    DWORD size = 0;
    FileBufferPtr xml(LoadFile("resource.xml", &size));
    if (!xml) {
        state.SkipWithError("no resource.xml in the pack");
        return;
    }
    const std::string description(reinterpret_cast<const char*>(xml.get()), size);
    ResourceLoaders loaders = EngineResourceLoaders();
    if (state.range(0) == 0) {
        loaders.decodeTexture = nullptr;
        loaders.addDecodedTexture = nullptr;
        loaders.deleteDecodedTexture = nullptr;
    }
    for (auto _ : state) {
        auto manager = std::make_unique<ResourceManager>(CreateXmlReader(), loaders);
        if (!manager->LoadDescription(description.c_str(), description.size(),
                                      build_settings::kPackPassword, false)) {
            state.SkipWithError("the description failed");
            break;
        }
        if (state.range(0) == 2) manager->ReadPendingAhead();
        if (!manager->LoadPending(nullptr, 0)) {
            state.SkipWithError("the loading failed");
            break;
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    DetachAllPacks();
    SetWorkDirectory("");
    fs::remove_all(dir);
}

BENCHMARK(BM_LoadInAdvance)
    ->ArgName("parallel")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
