/*
 * Drives particle systems through a painter that only records, so emission, ageing, drawing and
 * removal can be checked as plain numbers. Most tests build a description with Still, turn it into
 * a system with Make, start it with Fire or FireAt, and advance it with Update, which is what
 * emits and ages particles. Render then draws or removes them, and the shared painter holds the
 * evidence. The systems are locals of the tests, so they are gone before the fixture's painter is.
 */
#include "engine/gfx/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/gfx/Painter.h"

using namespace core;
using namespace gfx;

namespace {

// Records what the particles ask of the painter.
class FakePainter : public Painter {
public:
    void Invalidate(const RECT* rect) override { invalidated.push_back(*rect); }
    bool DrawTexture(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb,
                     const TextureQuad*) override {
        // The mode is captured at the moment of the draw, because Render puts the painter's own
        // mode back before a test can look.
        draws.push_back({x, y, argb, clip == nullptr && w == 0 && h == 0, mode});
        return true;
    }
    int SetBlendMode(int m) override { return std::exchange(mode, m); }
    int GetWidth() override { return 100; }
    int GetHeight() override { return 100; }

    struct Draw {
        int x, y;
        std::uint32_t colour;
        bool plain;
        int mode;
    };
    std::vector<RECT> invalidated;
    std::vector<Draw> draws;
    int mode = 0;
};

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { SetRandomSeed(7); }

    // The 8 x 8 sprite size sets the left limit in the removal test. The one hot value serves both
    // axes.
    std::unique_ptr<ParticleSystem> Make(const EmitterDescription& d, int hot = 0) {
        TextureQuad sprite;
        sprite.texture = 1;
        sprite.width = sprite.height = 8;
        sprite.alpha = 255;
        return std::unique_ptr<ParticleSystem>(
            painter.CreateParticleSystem(&d, sizeof d, &sprite, hot, hot));
    }

    // With lifeMin equal to lifeMax and white at both ends, age and colour are predictable; a life
    // of 100 outlasts the tests that count particles.
    static EmitterDescription Still(int emission, float lifetime = -1, float life = 100) {
        EmitterDescription d;
        d.emission = emission;
        d.lifetime = lifetime;
        d.lifeMin = d.lifeMax = life;
        for (float& c : d.startColour) c = 1;
        for (float& c : d.endColour) c = 1;
        return d;
    }

    FakePainter painter;
};

TEST_F(ParticleTest, CreationRefusals) {
    const EmitterDescription d = Still(1);
    TextureQuad sprite;
    sprite.texture = 3;
    sprite.width = sprite.height = 4;
    TextureQuad noTexture = sprite, flat = sprite;
    noTexture.texture = 0;
    flat.height = 0;
    EXPECT_FALSE(painter.CreateParticleSystem(nullptr, sizeof d, &sprite, 0, 0));
    EXPECT_FALSE(painter.CreateParticleSystem(&d, 0, &sprite, 0, 0));
    EXPECT_FALSE(painter.CreateParticleSystem(&d, sizeof d, nullptr, 0, 0));
    EXPECT_FALSE(painter.CreateParticleSystem(&d, sizeof d, &noTexture, 0, 0));
    EXPECT_FALSE(painter.CreateParticleSystem(&d, sizeof d, &flat, 0, 0));
    // A shorter description is copied as far as it goes; the rest stays 0.
    std::unique_ptr<ParticleSystem> shortOne(painter.CreateParticleSystem(&d, 8, &sprite, 0, 0));
    ASSERT_TRUE(shortOne);
    EXPECT_EQ(shortOne->GetDescription().emission, 1);
    EXPECT_EQ(shortOne->GetDescription().lifetime, 0.0f);
    EXPECT_EQ(shortOne->GetAge(), -2.0f);
}

TEST_F(ParticleTest, EmissionCarriesTheRemainder) {
    auto s = Make(Still(10));
    s->Fire();
    // Ten a second over 0.05 s is half a particle a step: 0.5 gives 0, 1.0 gives 1, 1.5 still 1.
    const int expected[] = {0, 1, 1, 2, 2, 3, 3, 4};
    for (int want : expected) {
        s->Update(0.05f);
        EXPECT_EQ(s->GetLiveCount(), want);
    }
}

TEST_F(ParticleTest, AtMostFiveHundredAndNoCarryOver) {
    auto s = Make(Still(100000));
    s->Fire();
    // 100000 a second for 0.01 s asks for 1000, twice the limit.
    s->Update(0.01f);
    EXPECT_EQ(s->GetLiveCount(), 500);
    s->Stop(false);
    EXPECT_EQ(s->Stop(true), 500);
    EXPECT_EQ(painter.invalidated.size(), 500u);  // each removed one, once
    s->Fire();
    s->Update(0.001f);  // 100 new ones, not the 500 that were refused before
    EXPECT_EQ(s->GetLiveCount(), 100);
}

TEST_F(ParticleTest, LifetimeOfTheEmitterAndOfParticles) {
    auto endless = Make(Still(1, -1));
    endless->Fire();
    EXPECT_EQ(endless->GetAge(), -1.0f);
    for (int i = 0; i < 100; ++i) endless->Update(0.5f);
    EXPECT_EQ(endless->GetAge(), -1.0f);

    auto timed = Make(Still(10, 2, 0.25f));
    timed->Fire();
    for (int i = 0; i < 19; ++i) timed->Update(0.1f);
    // The bound is looser than 1.9 because nineteen additions of 0.1f are not exact.
    EXPECT_GE(timed->GetAge(), 1.8f);
    timed->Update(0.1f);
    // The rounded sum may fall just short of 2 after twenty steps, so one more guarantees the end.
    timed->Update(0.1f);
    EXPECT_EQ(timed->GetAge(), -2.0f);
    const int live = timed->GetLiveCount();
    EXPECT_GT(live, 0);
    for (int i = 0; i < 3; ++i) timed->Update(0.1f);
    EXPECT_EQ(timed->GetLiveCount(), 0);  // their quarter second ran out
}

TEST_F(ParticleTest, RenderRemovesParticlesThatLeftThePainter) {
    // The hot spot keeps positions positive while the screen positions go either way.
    const struct {
        int screenX;
        bool stays;
    } cases[] = {{101, false}, {100, true}, {-8, true}, {-9, false}};
    for (const auto& c : cases) {
        auto s = Make(Still(1000), 1000);
        s->FireAt(1000, 1000);
        s->Update(0.001f);
        s->Stop(false);
        ASSERT_EQ(s->GetLiveCount(), 1);
        // The particle's start is not assumed: the system is shifted by the distance still
        // missing, and passing true carries the live particle along.
        const int dx = c.screenX - s->GetParticle(0).screenX;
        s->MoveTo(1000 + static_cast<float>(dx), 1000, true);
        // A step of no time refreshes screenX without emitting or ageing.
        s->Update(0);
        ASSERT_EQ(s->GetParticle(0).screenX, c.screenX);
        s->Render();
        EXPECT_EQ(s->GetLiveCount(), c.stays ? 1 : 0) << c.screenX;
    }
}

TEST_F(ParticleTest, RenderDrawsTintedInItsModeAndRestoresThePainters) {
    EmitterDescription d = Still(1000);
    d.startColour[0] = 1;
    d.startColour[1] = 0.5f;
    d.startColour[2] = 0;
    d.startColour[3] = 1;
    for (int c = 0; c < 4; ++c) d.endColour[c] = d.startColour[c];
    auto s = Make(d);
    s->SetBlendMode(kBlendAdditive);
    s->FireAt(50, 50);
    s->Update(0.002f);
    ASSERT_EQ(s->GetLiveCount(), 2);
    painter.mode = kBlendSubtractive;
    painter.invalidated.clear();
    s->Render();
    ASSERT_EQ(painter.draws.size(), 2u);
    // Half of 255 is 127.5, cut to 7F.
    EXPECT_EQ(painter.draws[0].colour, 0xFFFF7F00u);
    EXPECT_EQ(painter.draws[0].mode, kBlendAdditive);
    EXPECT_TRUE(painter.draws[0].plain);
    EXPECT_EQ(painter.mode, kBlendSubtractive);
    EXPECT_EQ(painter.invalidated.size(), 2u);
}

TEST_F(ParticleTest, TransparentParticlesAreNotDrawnAsRawSprites) {
    EmitterDescription d = Still(1000);
    for (float& c : d.startColour) c = 0;
    for (float& c : d.endColour) c = 0;
    auto s = Make(d);
    s->FireAt(50, 50);
    s->Update(0.002f);
    s->Render();
    EXPECT_EQ(s->GetLiveCount(), 2);
    // The particles stay alive; only their drawing is left out.
    EXPECT_TRUE(painter.draws.empty());
}

TEST_F(ParticleTest, MovingAStoppedSystemDoesNotSpreadAlongThePath) {
    auto s = Make(Still(1000));
    s->MoveTo(10, 10, false);
    s->MoveTo(80, 60, false);
    s->Fire();
    s->Update(0.05f);
    ASSERT_EQ(s->GetLiveCount(), 50);
    for (int i = 0; i < s->GetLiveCount(); ++i) {
        // Emission along the path from (10, 10) would leave some x far below 78.
        EXPECT_NEAR(s->GetParticle(i).x, 80, 2.01);
        EXPECT_NEAR(s->GetParticle(i).y, 60, 2.01);
    }
}

TEST_F(ParticleTest, ColourPackingAndInverseSquareRoot) {
    const struct {
        float c[4];
        // Channels are given as red, green, blue, alpha. Values outside 0 to 1 are clamped, and
        // 0.999 * 255 = 254.7 is cut to FE.
        std::uint32_t packed;
    } colours[] = {
        {{1, 0.5f, 0, 1}, 0xFFFF7F00}, {{0, 0, 0, 0}, 0}, {{2, -1, 0.999f, 0.5f}, 0x7FFF00FE}};
    for (const auto& c : colours) EXPECT_EQ(ParticleColor(c.c), c.packed);
    for (float x : {0.25f, 1.0f, 2.0f, 100.0f, 12345.0f}) {
        // The product with the true root is 1 for an exact result, so the tolerance is relative
        // and suits small and large x alike.
        EXPECT_NEAR(FastInverseSqrt(x) * std::sqrt(x), 1.0f, 2e-3f) << x;
    }
}

}  // namespace
