// The client's start, measured on the real program: from starting the process (through the
// launcher, with a launch record for a server that is not there) until its window is on the
// screen, is closed as a user closes it, and the program has shut down again, with the
// resource pack beside it; and the peak resident memory of the client processes. Needs a
// display (DISPLAY; e.g. under xvfb-run -a).
//
//   bench_app [--benchmark_repetitions=N]   (CLIENT_RUNTIME_DIR: where client and its
//                                            modules lie; default ../../bin beside this)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "config/BuildSettings.h"
#include "tests/platform/win/WindowCloser.h"
#include "tools/launch/Launch.h"
#include "tools/packer/PackWriter.h"

namespace fs = std::filesystem;

namespace {

std::string RuntimeDir() {
    if (const char* dir = std::getenv("CLIENT_RUNTIME_DIR")) return std::string(dir) + "/";
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    const fs::path self(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0));
    return (self.parent_path() / "../../bin/").lexically_normal().string();
}

// The built pack when there is one, else a minimal one, so that the start can complete.
void EnsurePack(const std::string& dir, benchmark::State& state) {
    if (fs::exists(dir + "resource.dat")) {
        state.SetLabel("built resource pack");
        return;
    }
    packer::PackWriter writer;
    if (writer.Open(dir + "resource.dat", build_settings::kPackPassword) &&
        writer.Add("resource.xml", "<resources></resources>") && writer.Close())
        state.SetLabel("empty resource description");
}

void BM_StartToFirstFrameAndShutdown(benchmark::State& state) {
    const std::string dir = RuntimeDir();
    EnsurePack(dir, state);
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run it under xvfb-run -a)");
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    launch::Options options;
    options.host = "127.0.0.1";
    options.port = "9";
    options.userId = 1;
    options.account = "bench";
    options.room = "Bench";
    options.caption = "Bench";
    options.library = dir + "Mossel.so";
    options.command = {dir + "client"};
    for (auto _ : state) {
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        std::thread closer(
            [&options] { CloseWindowNamed(options.caption.c_str(), std::chrono::seconds(60)); });
        const int status = launch::Run(options, error);
        const auto end = std::chrono::steady_clock::now();
        closer.join();
        if (status != 0) {
            state.SkipWithError(
                ("client exited with " + std::to_string(status) + " " + error).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_StartToFirstFrameAndShutdown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
