// One frame of the element tree at the size of the finished table (about three hundred
// elements with pictures): update plus draw when things move, after everything changed,
// and when nothing changed (which should draw and present nothing). The frame with a tenth
// of the sprites moving must cost at most a quarter of the frame after everything changed.
#include <memory>
#include <vector>

#include "bench/common/Ratios.h"
#include "engine/core/EnginePools.h"
#include "engine/gfx/Painter.h"
#include "engine/gfx/TextureHandles.h"
#include "engine/res/Animation.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

namespace {

class Sprite : public GUI {
public:
    Sprite(HTEXTURE texture, int size) {
        Create("sprite", size, size, nullptr, nullptr);
        auto picture = std::make_unique<Animation>();
        FrameInstance* frame = FrameInstancePool::Take();
        frame->quad = TextureQuad{texture, 0, 0, size, size, 200};
        picture->Append(frame);
        picture->SetSize(size, size, 0);
        picture->SetFrame(0, true, true);
        Attributes().animation = std::move(picture);
    }
};

struct Table {
    Table() {
        InitEnginePools();
        backend = &platform::HeadlessBackend::Install();
        texture = CreateTexture(32, 32, 0xFF3366CC);
        root = new uiRoot(nullptr);
        hwnd = root->Create("bench", 1024, 768, 0x161, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        // 30 panels of 9 sprites, plus 30 loose sprites: 300 elements with pictures.
        for (int p = 0; p < 30; ++p) {
            auto* panel = new Sprite(texture, 32);
            panel->SetSize(120, 120);
            root->AddChild(panel, (p % 6) * 160 + 10, (p / 6) * 150 + 10);
            for (int i = 0; i < 9; ++i) {
                auto* s = new Sprite(texture, 32);
                panel->AddChild(s, (i % 3) * 36, (i / 3) * 36);
                sprites.push_back(s);
            }
        }
        for (int i = 0; i < 30; ++i) {
            auto* s = new Sprite(texture, 24);
            root->AddChild(s, i * 30, 740);
            sprites.push_back(s);
        }
        root->SetSize(0, 0);  // sizes the painter and draws once
    }
    ~Table() {
        root->Destroy();
        FreeTexture(texture);
    }
    void Frame() {
        root->UpdateTree(1.0f / 30);
        Painter* painter = root->GetRootPainter();
        painter->BeginScene(0);
        root->Draw();
        painter->EndScene(true);
    }
    std::size_t Presented() const { return backend->State(hwnd)->updates.size(); }

    platform::HeadlessBackend* backend = nullptr;
    HTEXTURE texture = 0;
    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
    std::vector<GUI*> sprites;
};

void BM_FrameWithMovingSprites(benchmark::State& state) {
    Table table;
    int frame = 0;
    for (auto _ : state) {
        // A tenth of the sprites move by one pixel, back and forth.
        const int dx = (frame++ & 1) ? 1 : -1;
        for (std::size_t i = 0; i < table.sprites.size(); i += 10) {
            GUI* s = table.sprites[i];
            s->MoveTo(s->GetX() + dx, s->GetY());
        }
        table.Frame();
    }
}
BENCHMARK(BM_FrameWithMovingSprites)->Unit(benchmark::kMicrosecond);

void BM_FrameAfterEverythingChanged(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        table.root->Invalidate(nullptr, true);
        table.root->GetRootPainter()->InvalidateAll();
        table.Frame();
    }
}
BENCHMARK(BM_FrameAfterEverythingChanged)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
    Table table;
    table.Frame();
    const std::size_t before = table.Presented();
    for (auto _ : state) table.Frame();
    // Nothing changed: nothing may have reached the window.
    state.counters["presents"] = static_cast<double>(table.Presented() - before);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchratios::RunWithRatios(argc, argv, [](const std::string& name) {
        if (name != "BM_FrameWithMovingSprites") return benchratios::Pairing{};
        return benchratios::Pairing{"BM_FrameAfterEverythingChanged", 4.0};
    });
}
