// One frame of the whole platform frame at 1024 x 768 on the headless backend with the real
// painter: with nothing changing (which should draw and present nothing) and with a chat
// line added every frame (the chat view rebuilds and scrolls its page). As the anchor,
// pixman composites a 1024 x 768 picture: what one full repaint costs at the least.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/gfx/Painter.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/uiRoot.h"
#include "frame/app/GameDescriptor.h"
#include "frame/net/SharedData.h"
#include "frame/view/GameFrame.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"
#include "table/GameTable.h"
#include "tests/frame/app/FourPlayerDescriptor.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

namespace {

// The environment wins over the built-in default. The result carries no trailing slash, so callers
// add their own before a file name.
std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : CLIENT_RUNTIME_DIR_DEFAULT;
}

// Handed to the frame as its source of sockets; it yields none, so no connection is made through
// it.
NetSocket* NoSocket(int, int) {
    return nullptr;
}

// At namespace scope because RegisterGame is given its address, which must not point into a
// finished function.
const GameCreator kCreator{CreateGameTable};

// The engine, the resources and one frame, made once for the process.
struct Client {
    // The order matters: the pack must be attached before resource.xml is read, the description
    // read before the pending resources are loaded, and the game registered and the launch record
    // written before the frame is created.
    Client() {
        InitEnginePools();
        AttachPack((RuntimeDir() + "/resource.dat").c_str(), build_settings::kPackPassword);
        DWORD size = 0;
        FileBufferPtr xml(LoadFile("resource.xml", &size));
        LoadResourceDescription(reinterpret_cast<const char*>(xml.get()), static_cast<int>(size),
                                build_settings::kPackPassword, false);
        LoadPendingResources(nullptr, 0);
        RegisterGame(FourPlayerDescriptor("bench"), &kCreator);
        SetWorkDirectory(RuntimeDir().c_str());
        // The record is written under this key and the frame receives the same key in its
        // arguments; the two must agree for the frame to find it.
        const std::string key = "bench-frame";
        SharedData writer;
        writer.Load((RuntimeDir() + "/Mossel.so").c_str());
        // Zeroed first, so fields not filled in below are empty or zero.
        LaunchRecord r{};
        std::strcpy(r.serverHost, "127.0.0.1");
        std::strcpy(r.serverPort, "1");
        writer.SetRecord(reinterpret_cast<const std::uint8_t*>(&r));
        writer.Write(key.c_str());

        // Installed before the root creates its window, so that the window belongs to the headless
        // backend and its updates can be counted.
        backend = &platform::HeadlessBackend::Install();
        backend->SetScreen(RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 984});
        root = new uiRoot(nullptr);
        hwnd = root->Create("bench", 1024, 768, 0x161, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        frame = new GameFrame({"client", key}, &NoSocket);
        frame->Create(1024, 768);
        // The benchmarks check this result and skip with an error if the frame could not be added.
        ok = root->AddChild(frame, 0, 0);
        root->SetSize(0, 0);
        // The first full draw happens here, so its cost stays out of the timings.
        Frame();
    }
    // One turn of the main loop: empty the message queue without waiting, advance the tree, then
    // draw. The step is a fixed 1/30 second, so the work does not depend on how fast the benchmark
    // runs.
    void Frame() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        root->UpdateTree(1.0f / 30);
        Painter* painter = root->GetRootPainter();
        painter->BeginScene(0);
        root->Draw();
        painter->EndScene(true);
    }
    // A running total since the window was made; callers take the difference of two readings.
    std::size_t Presented() const { return backend->State(hwnd)->updates.size(); }

    platform::HeadlessBackend* backend = nullptr;
    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
    GameFrame* frame = nullptr;
    bool ok = false;
};

// Both frame benchmarks share this client, so the second one starts from whatever state the first
// left behind.
Client& TheClient() {
    static Client client;
    return client;
}

void BM_IdleFrame(benchmark::State& state) {
    Client& c = TheClient();
    if (!c.ok) {
        state.SkipWithError("the frame could not be created");
        return;
    }
    // An untimed frame takes up changes left over from earlier use, so that they are not counted
    // as presents of the idle loop.
    c.Frame();
    const std::size_t before = c.Presented();
    for (auto _ : state) c.Frame();
    // The total over all iterations, not a figure per frame; 0 means that no update was recorded.
    state.counters["presents"] = static_cast<double>(c.Presented() - before);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameWithChatScrolling(benchmark::State& state) {
    Client& c = TheClient();
    if (!c.ok) {
        state.SkipWithError("the frame could not be created");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const std::string line = "chat line " + std::to_string(n++);
        // The running number makes each line's text different, and the second argument cycles
        // through 0 to 6.
        c.frame->AddChatText(line.c_str(), n % 7);
        c.Frame();
    }
}
BENCHMARK(BM_FrameWithChatScrolling)->Unit(benchmark::kMicrosecond);

void BM_PixmanFullRepaint(benchmark::State& state) {
    // A source alpha of 0x80 means every pixel must be blended; an opaque source could simply be
    // copied.
    std::vector<std::uint32_t> src(1024 * 768, 0x80336699), dst(1024 * 768, 0xFF000000);
    // The stride is in bytes: 1024 pixels of 4 bytes are 4096.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1024, 768, src.data(), 4096);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, 1024, 768, dst.data(), 4096);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, 1024, 768);
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
