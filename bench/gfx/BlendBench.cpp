// Blend kernels in pixels per second (items_per_second), beside pixman's OVER composite of the same
// sizes and data (premultiplied, as pixman wants it) and memcpy of the same bytes; the ratio
// table at the end compares each with pixman. The destination
// is a 1024 x 768 surface; smaller sprites go to (67, 61).
//   args: size index (0 1024x768, 1 256x256, 2 72x96, 3 12x12), pattern (0 iid, 1 runs),
//         global alpha (255 or 128).
#include <pixman.h>

#include <cstring>
#include <vector>

#include "Patterns.h"
#include "bench/common/Ratios.h"
#include "engine/gfx/BlendKernels.h"
#include "engine/gfx/Texture.h"

using namespace gfx;

namespace {

// The first benchmark argument indexes this table. Memcpy's range, Args and the "/3/" test in main
// all rely on its length and order.
constexpr int kSizes[][2] = {{1024, 768}, {256, 256}, {72, 96}, {12, 12}};
constexpr int kDstW = 1024, kDstH = 768;

// The destination and source of one run. The full-size source has to start at 0, 0 to fit; the
// others fit at (67, 61), the 256 x 256 one ending at column 323 and row 317. An offset of 67
// pixels is 268 bytes, not a multiple of 16, so those rows start off a vector boundary relative to
// the row start.
struct Scene {
    Texture dst{kDstW, kDstH, 0xFF204060};
    Texture src;
    int w, h, x, y;
    Scene(int size, benchdata::Pattern pattern)
        : src(kSizes[size][0], kSizes[size][1], 0u),
          w(kSizes[size][0]),
          h(kSizes[size][1]),
          x(size == 0 ? 0 : 67),
          y(size == 0 ? 0 : 61) {
        const auto px = benchdata::Pixels(w * h, pattern);
        // The generated pixels are packed without gaps while the texture has its own pitch, so
        // they are copied row by row.
        for (int row = 0; row < h; ++row) std::memcpy(src.Row(row), &px[row * w], w * 4u);
    }
};

void SetRate(benchmark::State& state, int w, int h) {
    // The iteration count is 64 bits wide and comes first, so the whole product is computed in 64
    // bits.
    state.SetItemsProcessed(state.iterations() * w * h);
    state.SetBytesProcessed(state.iterations() * w * h * 4);
}

using Kernel = gfx::BlendFn gfx::BlendKernels::*;

// The kernel is a pointer to a member of the table, so one body times any blend mode of any kernel
// set. kTinted must match the kernel, since it decides how the last parameter is packed.
template <Kernel kKernel, bool kTinted>
void Run(benchmark::State& state, const gfx::BlendKernels& kernels) {
    Scene s(static_cast<int>(state.range(0)), static_cast<benchdata::Pattern>(state.range(1)));
    const auto g = static_cast<std::uint32_t>(state.range(2));
    // Tinted kernels get the global alpha in the top byte above a fixed colour, so 128 gives
    // 0x80C08040; the others get the bare alpha.
    const std::uint32_t param = kTinted ? (g << 24 | 0x00C08040) : g;
    // The kernel is called directly on the rows, without clipping, so Scene must have placed the
    // rectangle inside the destination.
    for (auto _ : state) {
        (kernels.*kKernel)(s.dst.Row(s.y) + s.x, s.dst.GetPitch(), s.src.Row(0), s.src.GetPitch(),
                           s.w, s.h, param);
        benchmark::ClobberMemory();
    }
    SetRate(state, s.w, s.h);
}

template <Kernel kKernel, bool kTinted>
void Sse2(benchmark::State& state) {
    Run<kKernel, kTinted>(state, *gfx::Sse2BlendKernels());
}

template <Kernel kKernel, bool kTinted>
void Active(benchmark::State& state) {
    Run<kKernel, kTinted>(state, gfx::ActiveBlendKernels());
}

template <Kernel kKernel, bool kTinted>
void Scalar(benchmark::State& state) {
    Run<kKernel, kTinted>(state, gfx::ScalarBlendKernels());
}

// Through Texture::BlitAlpha, clipping and call overhead included.
void TextureBlit(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<benchdata::Pattern>(state.range(1)));
    const int g = static_cast<int>(state.range(2));
    for (auto _ : state) {
        // The same arguments as for the Normal benchmark, so the gap between the two shows what
        // the call through Texture adds.
        s.dst.BlitAlpha(s.x, s.y, s.src, 0, 0, s.w, s.h, g);
        benchmark::ClobberMemory();
    }
    SetRate(state, s.w, s.h);
}

void PixmanOver(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<benchdata::Pattern>(state.range(1)));
    const int g = static_cast<int>(state.range(2));
    std::vector<std::uint32_t> premultiplied(static_cast<std::size_t>(s.w) * s.h);
    for (int row = 0; row < s.h; ++row) {
        for (int col = 0; col < s.w; ++col) {
            const std::uint32_t p = s.src.Pixel(col, row), a = p >> 24;
            // Scales one channel by alpha, rounding down, and puts it back in its place. For
            // 0x80FF8000 alpha is 128, so red 255 becomes 128 and green 128 becomes 64, giving
            // 0x80804000. This is done before the loop and is not timed.
            const auto mul = [&](int shift) { return (((p >> shift) & 0xFF) * a / 255) << shift; };
            premultiplied[row * s.w + col] = a << 24 | mul(16) | mul(8) | mul(0);
        }
    }
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, premultiplied.data(), s.w * 4);
    // The texture's pitch counts pixels and pixman's stride bytes, hence the factor 4. The image
    // draws straight into the scene's destination.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDstW, kDstH, s.dst.GetPixels(),
                                                   s.dst.GetPitch() * 4);
    pixman_image_t* mask = nullptr;
    // The global alpha is applied as a solid mask. Multiplying by 257 widens 8 bits to 16: 255
    // would become 65535, and 128 becomes 0x8080. At 255 a mask would change nothing, so it is
    // left out and its cost is not measured.
    if (g != 255) {
        const pixman_color_t colour{0, 0, 0, static_cast<std::uint16_t>(g * 257)};
        mask = pixman_image_create_solid_fill(&colour);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, s.x, s.y, s.w, s.h);
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetRate(state, s.w, s.h);
}

// Takes only the size argument; the pattern is fixed, as a plain copy does not depend on pixel
// values.
void Memcpy(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), benchdata::kRuns);
    for (auto _ : state) {
        for (int row = 0; row < s.h; ++row)
            std::memcpy(s.dst.Row(s.y + row) + s.x, s.src.Row(row), s.w * 4u);
        benchmark::ClobberMemory();
    }
    SetRate(state, s.w, s.h);
}

// Registers 4 sizes x 2 patterns x 2 alphas, 16 runs for each benchmark. The order of the three
// arguments shapes the names, such as "Normal/3/0/128", which main takes apart.
void Args(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 4; ++size)
        for (int pattern = 0; pattern < 2; ++pattern)
            for (int g : {255, 128}) b->Args({size, pattern, g});
}

using K = gfx::BlendKernels;
// The range includes both ends, so all four sizes are run.
BENCHMARK(Memcpy)->DenseRange(0, 3);
BENCHMARK(PixmanOver)->Apply(Args);
BENCHMARK(TextureBlit)->Apply(Args);
// The kernels the engine draws with (AVX2 on CPUs that have it).
BENCHMARK(Active<&K::normal, false>)->Name("Normal")->Apply(Args);
BENCHMARK(Active<&K::grey, false>)->Name("Grey")->Apply(Args);
BENCHMARK(Active<&K::additive, false>)->Name("Additive")->Apply(Args);
BENCHMARK(Active<&K::subtractive, false>)->Name("Subtractive")->Apply(Args);
// The tint kernels need true here, so that Run packs a colour with the alpha.
BENCHMARK(Active<&K::normalTint, true>)->Name("NormalTint")->Apply(Args);
BENCHMARK(Active<&K::additiveTint, true>)->Name("AdditiveTint")->Apply(Args);
BENCHMARK(Active<&K::subtractiveTint, true>)->Name("SubtractiveTint")->Apply(Args);
// The SSE2 baseline and the scalar reference.
BENCHMARK(Sse2<&K::normal, false>)->Name("Sse2Normal")->Apply(Args);
BENCHMARK(Sse2<&K::grey, false>)->Name("Sse2Grey")->Apply(Args);
BENCHMARK(Sse2<&K::additive, false>)->Name("Sse2Additive")->Apply(Args);
BENCHMARK(Sse2<&K::subtractive, false>)->Name("Sse2Subtractive")->Apply(Args);
BENCHMARK(Sse2<&K::normalTint, true>)->Name("Sse2NormalTint")->Apply(Args);
BENCHMARK(Sse2<&K::additiveTint, true>)->Name("Sse2AdditiveTint")->Apply(Args);
BENCHMARK(Sse2<&K::subtractiveTint, true>)->Name("Sse2SubtractiveTint")->Apply(Args);
BENCHMARK(Scalar<&K::normal, false>)->Name("ScalarNormal")->Apply(Args);

}  // namespace

// Every kernel against pixman's OVER of the same size, pattern and alpha; the SSE2 set must
// reach 1.0x, and a glyph-sized TextureBlit (clipping and call included) 1.5x.
int main(int argc, char** argv) {
    // Splits a name at its first slash and swaps the kernel for PixmanOver: "Grey/2/1/255" is
    // paired with "PixmanOver/2/1/255" at goal 1.0, while "TextureBlit/3/0/128" needs 1.5.
    return benchratios::RunWithRatios(argc, argv, [](const std::string& name) {
        const std::size_t slash = name.find('/');
        const std::string kernel = name.substr(0, slash);
        // The anchors themselves and names without arguments get an empty pairing, which the
        // reporter leaves out of its table. This test must come before the next substr, which
        // would throw if there were no slash.
        if (slash == std::string::npos || kernel == "PixmanOver" || kernel == "Memcpy")
            return benchratios::Pairing{};
        const std::string args = name.substr(slash);
        // Searching backwards from position 0 can match only at the start, so this tests whether
        // the size index is 3, the 12 x 12 sprite.
        const bool glyph = args.rfind("/3/", 0) == 0;
        return benchratios::Pairing{"PixmanOver" + args,
                                    kernel == "TextureBlit" && glyph ? 1.5 : 1.0};
    });
}
