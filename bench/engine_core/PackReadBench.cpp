// Whole-file reads: every entry of a resource-sized pack, and one file from disk versus
// from a pack, at a few sizes. The pack's entries are enciphered and deflated, as the
// resource pack's are.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "tools/packer/PackWriter.h"

using namespace core;

namespace {

namespace fs = std::filesystem;

// The writer and AttachPack both take this password, so the pack is read back with the one it was
// written with.
constexpr char kPassword[] = "bench-pw";
constexpr int kEntries = 300;

// Compressible bytes, like pictures and scripts: runs of a few values with noise.
std::string MakeData(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on every run, so timings of different runs compare like
    // with like.
    std::mt19937 rng(seed);
    std::string data(size, '\0');
    // The base value holds for 16 bytes and cycles through 0 to 6: bytes 0-15 start from 0, bytes
    // 16-31 from 1, and byte 112 is back at 0. About one byte in four gets a random 0 to 255
    // added, and the cast wraps sums above 255.
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i / 16) % 7 + (rng() % 4 == 0 ? rng() % 256 : 0));
    return data;
}

// A scratch program directory with the packs and loose files, made once.
class Fixture {
public:
    Fixture() {
        // The process id keeps the directories of two benchmarks running at once apart.
        dir_ = fs::temp_directory_path() / ("engcore-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The pack is attached, and the loose files are read, by bare name although both lie in
        // dir_, so the program path is set before either happens.
        SetProgramFilePath((dir_ / "Bench.exe").string());
        SetModuleInstance(nullptr);
        SetWorkDirectory(nullptr);

        packer::PackWriter writer;
        writer.Open((dir_ / "resource.dat").string(), kPassword);
        std::mt19937 rng(42);
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "game/item" + std::to_string(i) + ".png";
            // Sizes run from 2048 to 62047 bytes, the same on each run because rng starts from 42;
            // the index as seed makes the entries differ.
            writer.Add(name, std::string_view(MakeData(2048 + rng() % 60000, i)));
            names_.push_back(name);
        }
        // The same bytes go into the pack and onto the disk. The "packed/" prefix keeps the two
        // names distinct, so a read names one source. These sizes must match the Arg values below,
        // from which the file names are rebuilt.
        for (std::size_t size :
             {std::size_t{4} << 10, std::size_t{64} << 10, std::size_t{1} << 20}) {
            const std::string name = "single" + std::to_string(size) + ".bin";
            const std::string data = MakeData(size, static_cast<unsigned>(size));
            writer.Add("packed/" + name, std::string_view(data));
            // The temporary stream is closed at the end of this statement, so the file is written
            // out before a benchmark reads it.
            std::ofstream(dir_ / name, std::ios::binary) << data;
        }
        // The pack has to be finished before it is attached for reading.
        if (!writer.Close()) std::abort();
        if (!AttachPack("resource.dat", kPassword)) std::abort();
    }
    ~Fixture() {
        // Packs are detached before their file is deleted. The error_code overload of remove_all
        // reports a failure without throwing out of the destructor.
        DetachAllPacks();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::vector<std::string>& Names() const { return names_; }

private:
    fs::path dir_;
    std::vector<std::string> names_;
};

// Built on the first call and kept until exit: the library may call a benchmark function several
// times while it settles the iteration count, and the packs are not rebuilt for that.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Adds the size of the file to bytes, so the callers' totals already cover all iterations. A
// failed load aborts, as a missing file would otherwise show up as a very fast read.
void ReadOrDie(const char* name, std::size_t& bytes) {
    DWORD size = 0;
    FileBufferPtr buffer(LoadFile(name, &size));
    if (!buffer) std::abort();
    benchmark::DoNotOptimize(buffer.get());
    bytes += size;
}

void BM_ReadEveryPackEntry(benchmark::State& state) {
    Fixture& f = Shared();
    std::size_t bytes = 0;
    for (auto _ : state)
        for (const std::string& name : f.Names()) ReadOrDie(name.c_str(), bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadEveryPackEntry)->Unit(benchmark::kMillisecond);

void BM_WholeFileFromDisk(benchmark::State& state) {
    // Called only so that the files exist before the timed loop.
    Shared();
    const std::string name = "single" + std::to_string(state.range(0)) + ".bin";
    std::size_t bytes = 0;
    for (auto _ : state) ReadOrDie(name.c_str(), bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WholeFileFromDisk)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

void BM_WholeFileFromPack(benchmark::State& state) {
    Shared();
    const std::string name = "packed/single" + std::to_string(state.range(0)) + ".bin";
    std::size_t bytes = 0;
    for (auto _ : state) ReadOrDie(name.c_str(), bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WholeFileFromPack)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace
