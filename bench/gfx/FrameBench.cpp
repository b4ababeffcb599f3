// Whole frames through the painter: a 1024 x 768 frame recorded and replayed with an opaque
// background and three full-screen sprite layers over it (args: pattern 0 iid, 1 runs), and
// presented into memory; and a line of Chinese text drawn from cached glyphs.
#include <pixman.h>

#include <cstring>
#include <vector>

#include "Patterns.h"
#include "bench/common/Ratios.h"
#include "engine/core/EnginePools.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/MemorySink.h"
#include "engine/gfx/Painter.h"

using namespace core;
using namespace gfx;

namespace {

constexpr int kW = 1024, kH = 768;

HTEXTURE AddTexture(benchdata::Pattern pattern, bool opaque, unsigned seed) {
    auto* t = new Texture(kW, kH, 0u);
    const auto px = benchdata::Pixels(kW * kH, pattern, seed);
    for (int row = 0; row < kH; ++row) {
        std::memcpy(t->Row(row), &px[row * kW], kW * 4u);
        if (opaque)
            for (int x = 0; x < kW; ++x) t->Row(row)[x] |= 0xFF000000u;
    }
    return PoolView<Texture>(EnginePools::Textures()).Add(t);
}

// With kPresent the frame goes on to the sink, as the window's would; without, only composed.
// Each is compared with pixman's frame made the same way.
template <bool kPresent>
void PainterFrame(benchmark::State& state) {
    InitEnginePools();
    const auto pattern = static_cast<benchdata::Pattern>(state.range(0));
    MemorySink sink(kW, kH);
    Painter* painter = NewPainter(nullptr, kW, kH, &sink);
    if (!painter) {
        state.SkipWithError("no painter (is a CJK font installed?)");
        return;
    }
    TextureQuad quads[4];
    for (int i = 0; i < 4; ++i) {
        quads[i].texture = AddTexture(pattern, i == 0, 10 + i);
        quads[i].width = kW;
        quads[i].height = kH;
        quads[i].alpha = 255;
    }
    for (auto _ : state) {
        painter->BeginScene(0);
        painter->InvalidateAll();
        for (const TextureQuad& q : quads) painter->DrawTexture(nullptr, 0, 0, 0, 0, 0, &q);
        painter->EndScene(kPresent);
    }
    state.SetItemsProcessed(state.iterations() * kW * kH * 4);
    DeletePainter(&painter);
}
BENCHMARK(PainterFrame<true>)
    ->Name("FullFrame")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(PainterFrame<false>)
    ->Name("ComposedFrame")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// The same pictures as AddTexture makes, premultiplied for pixman.
std::vector<std::uint32_t> Premultiplied(benchdata::Pattern pattern, bool opaque, unsigned seed) {
    std::vector<std::uint32_t> px = benchdata::Pixels(kW * kH, pattern, seed);
    for (std::uint32_t& p : px) {
        if (opaque) p |= 0xFF000000u;
        const std::uint32_t a = p >> 24;
        const auto mul = [&](int shift) { return (((p >> shift) & 0xFF) * a / 255) << shift; };
        p = a << 24 | mul(16) | mul(8) | mul(0);
    }
    return px;
}

// With kPresent the composed frame is copied on into an output image of its size, as the
// painter's present copies its frame into the window's.
template <bool kPresent>
void PixmanFrame(benchmark::State& state) {
    const auto pattern = static_cast<benchdata::Pattern>(state.range(0));
    std::vector<std::uint32_t> layers[4], frame(static_cast<std::size_t>(kW) * kH),
        output(frame.size());
    pixman_image_t* images[4];
    for (int i = 0; i < 4; ++i) {
        layers[i] = Premultiplied(pattern, i == 0, 10 + i);
        images[i] = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, layers[i].data(), kW * 4);
    }
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, frame.data(), kW * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, output.data(), kW * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, images[0], nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        for (int i = 1; i < 4; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, images[i], nullptr, dst, 0, 0, 0, 0, 0, 0, kW,
                                     kH);
        if (kPresent)
            pixman_image_composite32(PIXMAN_OP_SRC, dst, nullptr, out, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* image : images) pixman_image_unref(image);
    pixman_image_unref(dst);
    pixman_image_unref(out);
    state.SetItemsProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(PixmanFrame<true>)
    ->Name("PixmanPresentedFrame")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(PixmanFrame<false>)
    ->Name("PixmanFrame")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

void ChineseLine(benchmark::State& state) {
    InitEnginePools();
    const HXFONT handle = CreateXFont("宋体", 12, 0);
    GlyphFont* font = GetXFont(handle);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    const char* line = "欢迎来到牌桌，祝您游戏愉快！本局由您先出牌，请选择要出的牌。";
    Texture target(kW, 32, 0xFF000000);
    font->SetColor(0xFFFFFFFF);
    font->DrawText(target, 0, 0, line, nullptr);  // glyphs are made once, outside the timing
    std::size_t characters = std::strlen(line) / 2;
    for (auto _ : state) {
        font->DrawText(target, 4, 4, line, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(characters));
    FreeXFont(handle);
}
BENCHMARK(ChineseLine);

}  // namespace

int main(int argc, char** argv) {
    return benchratios::RunWithRatios(argc, argv, [](const std::string& name) {
        const std::size_t slash = name.find('/');
        const std::string kind = name.substr(0, slash);
        if (kind != "FullFrame" && kind != "ComposedFrame") return benchratios::Pairing{};
        const char* anchor = kind == "FullFrame" ? "PixmanPresentedFrame" : "PixmanFrame";
        return benchratios::Pairing{anchor + name.substr(slash), 2.0};
    });
}
