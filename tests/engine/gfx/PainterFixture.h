// The painter tests' fixture: a painter of width x height presenting into a memory sink,
// pooled textures made for a test and released after it, and one frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/gfx/MemorySink.h"
#include "engine/gfx/Painter.h"
#include "engine/gfx/TextureHandles.h"

namespace gfxtest {

template <int Width, int Height>
class PainterFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(core::InitEnginePools()); }

    void SetUp() override {
        painter_ = gfx::NewPainter(nullptr, Width, Height, &sink_);
        ASSERT_TRUE(painter_);
        Frame([] {});  // SetSize left everything dirty: flush the first frame
        sink_.ClearShown();
    }

    void TearDown() override {
        gfx::DeletePainter(&painter_);
        for (auto& [handle, texture] : textures_) {
            gfx::TexturePool().Remove(handle);
            delete texture;
        }
    }

    // A pooled w x h texture filled with one colour.
    gfx::TextureQuad Quad(int w, int h, std::uint32_t argb, std::uint8_t alpha = 255) {
        auto* t = new gfx::Texture(w, h, argb);
        const int handle = gfx::TexturePool().Add(t);
        textures_.push_back({handle, t});
        return gfx::TextureQuad{handle, 0, 0, w, h, alpha};
    }

    // A quad whose pixel (x, y) is 0xFF00yyxx.
    gfx::TextureQuad Numbered(int w, int h) {
        gfx::TextureQuad q = Quad(w, h, 0);
        gfx::Texture* t = textures_.back().second;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->Row(y)[x] = 0xFF000000u | (y << 8) | x;
        return q;
    }

    template <typename Draw>
    void Frame(Draw draw, bool present = true) {
        ASSERT_TRUE(painter_->BeginScene(0));
        draw();
        painter_->EndScene(present);
    }

    std::uint32_t Back(int x, int y) { return painter_->GetBackBuffer()->Surface()->Pixel(x, y); }

    gfx::MemorySink sink_{Width, Height};
    gfx::Painter* painter_ = nullptr;
    std::vector<std::pair<int, gfx::Texture*>> textures_;
};

}  // namespace gfxtest
