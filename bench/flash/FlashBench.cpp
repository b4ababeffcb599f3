// One frame of a 400 x 300 show (50 anti-aliased shapes with curved edges and one bitmap)
// drawn into an engine surface, beside the same frame's pixels blitted as a picture by the
// engine and by pixman; and a paused show's per-frame cost.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/media/FlashModule.h"
#include "engine/media/FlashShow.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/win/Clock.h"
#include "tools/swfwriter/SwfWriter.h"

using namespace gfx;
using namespace media;

namespace {

// The movie, the targets and the pictures share this size, so nothing is scaled.
constexpr int kWidth = 400, kHeight = 300;

// Builds the one-frame movie in memory from constants alone, so each benchmark that calls it gets
// the same content.
std::vector<std::uint8_t> BusyMovie() {
    swf::MovieWriter movie(kWidth, kHeight, 24);
    std::vector<std::uint32_t> texels(128 * 96);
    // An opaque gradient: red is twice x, at most 254, and green twice y, at most 190, so neither
    // spills into the next channel. The last texel, x 127 and y 95, is 0xFFFEBE80.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            texels[static_cast<std::size_t>(y) * 128 + x] =
                0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 |
                static_cast<std::uint32_t>(y * 2) << 8 | 0x80;
    const std::uint16_t bitmap = movie.Bitmap(128, 96, texels);
    // The offset centres the picture: (400 - 128) / 2 is 136 and (300 - 96) / 2 is 102. It takes
    // depth 1 and the shapes take 2 to 51, so they are drawn over it.
    movie.Place(1, movie.BitmapShape(bitmap, 128, 96), swf::Transform::Translate(136, 102));
    for (int i = 0; i < 50; ++i) {
        swf::ShapeBuilder s;
        // Alpha 0xB0 makes the shapes translucent, so they have to be blended with what lies
        // below. Red rises to 245 while green falls to 10, both within a byte; shape 49 gets
        // 0xB0F50A40.
        const std::uint32_t colour = 0xB0000000u | static_cast<std::uint32_t>(i * 5) << 16 |
                                     static_cast<std::uint32_t>(255 - i * 5) << 8 | 0x40;
        // Ten columns 38 apart and five rows 60 apart: the centres run from (30, 30) to (372,
        // 270), inside the 400 x 300 stage.
        const double cx = 30 + (i % 10) * 38, cy = 30 + (i / 10) * 60;
        s.Ellipse(cx, cy, 22 + i % 7, 16 + i % 5, s.SolidFill(colour));
        movie.Place(static_cast<std::uint16_t>(2 + i), movie.Shape(s));
    }
    movie.ShowFrame();
    return movie.Finish(true);
}

class FixedHost : public flash::PlayerHost {
public:
    // The clock stands still, so no time passes for the player between draws.
    std::int64_t NowMilliseconds() override { return 0; }
    void OnFSCommand(std::string_view, std::string_view) override {}
    void OnInvalidate() override {}
};

void BM_ShowFrameDrawn(benchmark::State& state) {
    const std::vector<std::uint8_t> file = BusyMovie();
    // The player is given the host's address, so the host is declared first and is destroyed after
    // the player.
    FixedHost host;
    flash::SwfPlayer player;
    player.SetHost(&host);
    player.LoadMovie(file.data(), file.size());
    player.SetQuality(flash::Quality::kMedium);
    Texture target(kWidth, kHeight, 0xFF202020u);
    // This only points into the texture's pixels, so target has to outlive the loop.
    const flash::PixelTarget pixels{target.GetPixels(), kWidth, kHeight, target.GetPitch()};
    for (auto _ : state) {
        // The target is not cleared between iterations; each draw blends over the result of the
        // one before.
        player.Draw(pixels, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowFrameDrawn)->Unit(benchmark::kMicrosecond);

// The frame's own pixels (drawn once over clear) as a picture.
Texture& FramePicture() {
    // Drawn on the first call and never deleted, so the returned reference stays valid for every
    // later benchmark.
    static Texture* picture = [] {
        const std::vector<std::uint8_t> file = BusyMovie();
        FixedHost host;
        flash::SwfPlayer player;
        player.SetHost(&host);
        player.LoadMovie(file.data(), file.size());
        // Starting from zero, fully transparent pixels keeps the frame's own alpha in the picture
        // instead of mixing in a background.
        auto* t = new Texture(kWidth, kHeight, 0);
        player.Draw({t->GetPixels(), kWidth, kHeight, t->GetPitch()}, 0, 0, kWidth, kHeight, 0, 0,
                    kWidth, kHeight);
        return t;
    }();
    return *picture;
}

void BM_SameFrameBlitted(benchmark::State& state) {
    Texture& picture = FramePicture();
    Texture target(kWidth, kHeight, 0xFF202020u);
    for (auto _ : state) {
        target.BlitAlpha(0, 0, picture, 0, 0, kWidth, kHeight, 255);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameFrameBlitted)->Unit(benchmark::kMicrosecond);

void BM_SameFramePixmanOver(benchmark::State& state) {
    // pixman wants premultiplied pixels: convert a copy once.
    Texture& picture = FramePicture();
    std::vector<std::uint32_t> src(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Each colour channel is multiplied by alpha and divided by 255, rounding down. For
            // 0xB0FF0040 alpha is 176, so red 255 becomes 176 and blue 64 becomes 44, which gives
            // 0xB0B0002C.
            const std::uint32_t p = picture.Pixel(x, y), a = p >> 24;
            std::uint32_t out = a << 24;
            for (int shift = 0; shift < 24; shift += 8)
                out |= (((p >> shift) & 0xFF) * a / 255) << shift;
            src[static_cast<std::size_t>(y) * kWidth + x] = out;
        }
    std::vector<std::uint32_t> dst(src.size(), 0xFF202020u);
    // pixman works directly on the vectors' memory, with the stride in bytes, so src and dst must
    // live until the images are released.
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.data(), kWidth * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameFramePixmanOver)->Unit(benchmark::kMicrosecond);

// What a paused show costs its owner each frame: update, dirty check, command pop, draw.
void BM_PausedShowFrame(benchmark::State& state) {
    // The module has to be loaded before Create asks for it, and it is freed only after the show
    // has been released.
    LoadFlashModule(FLASH_MODULE_PATH);
    const std::string path = std::string(FLASH_BENCH_DIR) + "/busy.swf";
    // The show loads its movie by path, so the generated movie is written to disk first, outside
    // the timed loop.
    swf::WriteFile(path, BusyMovie());
    FlashShow show;
    if (!show.Create(GetFlashModule()) ||
        !show.Load(path.c_str(), kWidth, kHeight, nullptr, 0, 0)) {
        state.SkipWithError("no show");
        return;
    }
    show.Pause();
    Texture target(kWidth, kHeight, 0xFF202020u);
    std::string command, args;
    RECT dirty;
    for (auto _ : state) {
        // DoNotOptimize keeps the results of these calls in use. Draw runs whatever GetDirtyRect
        // returned, so its cost is in every iteration.
        benchmark::DoNotOptimize(show.Update());
        benchmark::DoNotOptimize(show.GetDirtyRect(&dirty));
        benchmark::DoNotOptimize(show.PopCommand(command, args));
        show.Draw(&target, 0, 0, 0, 0, false);
        benchmark::ClobberMemory();
    }
    show.Release();
    FreeFlashModule();
}
BENCHMARK(BM_PausedShowFrame)->Unit(benchmark::kNanosecond);

}  // namespace
