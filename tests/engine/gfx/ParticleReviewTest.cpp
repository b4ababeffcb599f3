// Particle motion, colour fading, emission timing and the emission angle's convention,
// worked out from the update rules with deterministic descriptions (no spread, fixed
// ranges) so that only the ±2 pixel spawn jitter is random.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/gfx/Painter.h"
#include "engine/gfx/ParticleSystem.h"

using namespace core;
using namespace gfx;

namespace {

class RecordingPainter : public Painter {
public:
    void Invalidate(const RECT* rect) override { invalidated.push_back(*rect); }
    bool DrawTexture(const RECT*, int x, int y, int, int, std::uint32_t argb,
                     const TextureQuad*) override {
        draws.push_back({x, y, argb});
        return true;
    }
    int SetBlendMode(int m) override { return std::exchange(mode, m); }
    int GetWidth() override { return 640; }
    int GetHeight() override { return 480; }

    struct Draw {
        int x, y;
        std::uint32_t colour;
    };
    std::vector<RECT> invalidated;
    std::vector<Draw> draws;
    int mode = 0;
};

class ParticleReview : public ::testing::Test {
protected:
    void SetUp() override { SetRandomSeed(11); }

    static EmitterDescription Fixed() {
        EmitterDescription d;
        d.emission = 1;
        d.lifetime = -1;
        d.lifeMin = d.lifeMax = 100;
        for (float& c : d.startColour) c = 1;
        for (float& c : d.endColour) c = 1;
        return d;
    }

    std::unique_ptr<ParticleSystem> Make(const EmitterDescription& d, int hotX = 0, int hotY = 0) {
        TextureQuad sprite{5, 0, 0, 6, 4, 255};
        return std::unique_ptr<ParticleSystem>(
            painter.CreateParticleSystem(&d, sizeof d, &sprite, hotX, hotY));
    }

    // Fires one particle at (x, y) and stops emission.
    std::unique_ptr<ParticleSystem> One(EmitterDescription d, float x, float y) {
        d.emission = 1;
        auto s = Make(d);
        s->FireAt(x, y);
        s->Update(1.0f);
        EXPECT_EQ(s->GetLiveCount(), 1);
        s->Stop(false);
        return s;
    }

    RecordingPainter painter;
};

TEST_F(ParticleReview, EmitterStopsInTheUpdateThatReachesItsLifetime) {
    EmitterDescription d = Fixed();
    d.emission = 10;
    d.lifetime = 2;
    auto s = Make(d);
    s->Fire();
    EXPECT_EQ(s->GetAge(), 0.0f);
    const int counts[] = {5, 10, 15, 15, 15};
    for (int want : counts) {
        s->Update(0.5f);
        EXPECT_EQ(s->GetLiveCount(), want);
    }
    EXPECT_EQ(s->GetAge(), -2.0f);
    // Fire again: a finite lifetime restarts at 0.
    s->Fire();
    EXPECT_EQ(s->GetAge(), 0.0f);
}

TEST_F(ParticleReview, VelocityIsAddedPerUpdateAndAccelerationPerSecond) {
    EmitterDescription d = Fixed();
    d.direction = static_cast<float>(std::numbers::pi / 2);  // to the right
    d.speedMin = d.speedMax = 3;
    d.gravityMin = d.gravityMax = 4;
    auto s = One(d, 100, 100);
    const Particle p0 = s->GetParticle(0);
    EXPECT_NEAR(p0.vx, 3, 1e-5);
    EXPECT_NEAR(p0.vy, 0, 1e-5);
    EXPECT_NEAR(p0.x, 100, 2.0001);
    EXPECT_NEAR(p0.y, 100, 2.0001);
    s->Update(0.5f);
    const Particle p1 = s->GetParticle(0);
    EXPECT_NEAR(p1.x - p0.x, 3, 1e-4);  // not 3 x 0.5
    EXPECT_NEAR(p1.vy, 2, 1e-5);        // 4 x 0.5
    EXPECT_NEAR(p1.y - p0.y, 2, 1e-4);
    s->Update(0.5f);
    const Particle p2 = s->GetParticle(0);
    EXPECT_NEAR(p2.x - p0.x, 6, 1e-4);
    EXPECT_NEAR(p2.y - p0.y, 6, 1e-4);  // 2 + 4
    EXPECT_EQ(p2.screenX, static_cast<int>(p2.x));
    EXPECT_EQ(p2.screenY, static_cast<int>(p2.y));
}

TEST_F(ParticleReview, DirectionZeroPointsUpAndRelativeFollowsTheMovement) {
    EmitterDescription d = Fixed();
    d.speedMin = d.speedMax = 2;
    {
        auto s = One(d, 50, 50);
        EXPECT_NEAR(s->GetParticle(0).vx, 0, 1e-5);
        EXPECT_NEAR(s->GetParticle(0).vy, -2, 1e-5);
    }
    // Relative: the angle gains atan2(previous - emitter) + pi/2. Moving right from (0, 0) to
    // (10, 0) gives atan2(0, -10) = pi, so direction 0 flies to the left.
    d.relative = 1;
    d.emission = 1;
    auto s = Make(d);
    s->FireAt(0, 0);
    s->MoveTo(10, 0, false);
    s->Update(1.0f);
    ASSERT_EQ(s->GetLiveCount(), 1);
    EXPECT_NEAR(s->GetParticle(0).vx, -2, 1e-4);
    EXPECT_NEAR(s->GetParticle(0).vy, 0, 1e-4);
    // Spawned somewhere along the path, within the jitter.
    EXPECT_GE(s->GetParticle(0).x, -2.0001f);
    EXPECT_LE(s->GetParticle(0).x, 12.0001f);
}

TEST_F(ParticleReview, RadialAndTangentialAcceleration) {
    const struct {
        float radial, tangential;
        float dvx, dvy;  // velocity gained in one second, the emitter far to the left
    } cases[] = {{10, 0, 10, 0}, {-10, 0, -10, 0}, {0, 5, 0, 5}, {0, -5, 0, -5}, {3, 4, 3, 4}};
    for (const auto& c : cases) {
        EmitterDescription d = Fixed();
        d.radialMin = d.radialMax = c.radial;
        d.tangentialMin = d.tangentialMax = c.tangential;
        auto s = One(d, 1000, 100);
        s->MoveTo(0, 100, false);  // the emitter leaves, the particle stays
        s->Update(1.0f);
        const Particle& p = s->GetParticle(0);
        // The direction to the emitter is (1, 0) to within 2 / 1000.
        EXPECT_NEAR(p.vx, c.dvx, 0.03) << c.radial << " " << c.tangential;
        EXPECT_NEAR(p.vy, c.dvy, 0.03) << c.radial << " " << c.tangential;
    }
}

TEST_F(ParticleReview, ColourFadesOverTheLife) {
    EmitterDescription d = Fixed();
    d.lifeMin = d.lifeMax = 2;
    for (int i = 0; i < 4; ++i) {
        d.startColour[i] = 1;
        d.endColour[i] = 0;
    }
    d.endColour[0] = 1;  // red stays
    auto s = One(d, 100, 100);
    s->Update(0.5f);
    painter.draws.clear();
    s->Render();
    ASSERT_EQ(painter.draws.size(), 1u);
    // 0.75 x 255 = 191.25: 0xBF.
    EXPECT_EQ(painter.draws[0].colour, 0xBFFFBFBFu);
    s->Update(1.0f);
    painter.draws.clear();
    s->Render();
    ASSERT_EQ(painter.draws.size(), 1u);
    EXPECT_EQ(painter.draws[0].colour, 0x3FFF3F3Fu);  // 0.25 x 255 = 63.75
    s->Update(0.5f);                                  // its age reaches its life
    EXPECT_EQ(s->GetLiveCount(), 0);
}

TEST_F(ParticleReview, UpdateInvalidatesTheSpriteRectangle) {
    auto d = Fixed();
    TextureQuad sprite{5, 0, 0, 6, 4, 255};
    std::unique_ptr<ParticleSystem> s(painter.CreateParticleSystem(&d, sizeof d, &sprite, 3, 2));
    s->FireAt(100, 100);
    s->Update(1.0f);
    s->Stop(false);
    const Particle p = s->GetParticle(0);
    EXPECT_EQ(p.screenX, static_cast<int>(p.x) - 3);
    EXPECT_EQ(p.screenY, static_cast<int>(p.y) - 2);
    painter.invalidated.clear();
    s->Update(0.1f);
    ASSERT_EQ(painter.invalidated.size(), 1u);
    const RECT r = painter.invalidated[0];
    EXPECT_EQ(r.left, p.screenX);
    EXPECT_EQ(r.top, p.screenY);
    EXPECT_EQ(r.right, p.screenX + 6);
    EXPECT_EQ(r.bottom, p.screenY + 4);
    painter.draws.clear();
    s->Render();
    ASSERT_EQ(painter.draws.size(), 1u);
    EXPECT_EQ(painter.draws[0].x, p.screenX);
}

TEST_F(ParticleReview, MovingWithTheParticles) {
    auto s = One(Fixed(), 100, 100);
    const Particle before = s->GetParticle(0);
    s->MoveTo(130, 90, true);
    const Particle& after = s->GetParticle(0);
    EXPECT_FLOAT_EQ(after.x, before.x + 30);
    EXPECT_FLOAT_EQ(after.y, before.y - 10);
    EXPECT_EQ(after.screenX, before.screenX);  // screen positions follow at the next update
}

TEST_F(ParticleReview, OneParticleWorkedOutFromSeed11) {
    // Thirteen draws of the generator, in the order life, path fraction, x and y jitter,
    // angle, speed, gravity, radial, tangential, alpha, red, green, blue.
    EmitterDescription d = Fixed();
    d.lifeMin = 1;
    d.lifeMax = 3;
    d.direction = 0.5f;
    d.spread = 1;
    d.speedMin = 10;
    d.speedMax = 20;
    d.gravityMin = 1;
    d.gravityMax = 2;
    d.radialMin = 0;
    d.radialMax = 4;
    d.tangentialMin = -2;
    d.tangentialMax = 0;
    const float start[4] = {1, 0.5f, 0, 1}, end[4] = {0, 0.5f, 1, 0};
    for (int c = 0; c < 4; ++c) {
        d.startColour[c] = start[c];
        d.endColour[c] = end[c];
    }
    d.alphaVariation = 0.5f;
    d.colourVariation = 1;
    auto s = One(d, 100, 50);
    EXPECT_EQ(GetRandomSeed(), 1002337934u);  // exactly 13 draws
    const Particle p = s->GetParticle(0);
    const struct {
        float got, want;
    } spawned[] = {
        {p.life, 1.0022583f},
        {p.x, 101.29009f},
        {p.y, 50.304539f},
        {p.vx, 6.5884619f},
        {p.vy, -17.170448f},
        {p.gravity, 1.6500648f},
        {p.radial, 0.0051881f},
        {p.tangential, -0.1382163f},
        {p.colour[0], 0.9355154f},
        {p.colour[1], 0.5f},
        {p.colour[2], 0.2333715f},
        {p.colour[3], 0.5324101f},
        {p.colourChange[0], -0.9334075f},
        {p.colourChange[1], 0},
        {p.colourChange[2], 0.7649011f},
        {p.colourChange[3], -0.5312105f},
    };
    for (std::size_t i = 0; i < std::size(spawned); ++i)
        EXPECT_NEAR(spawned[i].got, spawned[i].want, 2e-5) << i;
    EXPECT_EQ(p.screenX, 101);
    EXPECT_EQ(p.screenY, 50);
    // Half a second: the direction to the emitter (0.97204, 0.22946 through the fast inverse
    // square root) turns the accelerations, then the velocity is added once.
    s->Update(0.5f);
    const Particle q = s->GetParticle(0);
    EXPECT_NEAR(q.vx, 6.6068411f, 2e-5);
    EXPECT_NEAR(q.vy, -16.411995f, 2e-5);
    EXPECT_NEAR(q.x, 107.89693f, 1e-4);
    EXPECT_NEAR(q.y, 33.892544f, 1e-4);
    EXPECT_EQ(q.screenX, 107);
    EXPECT_EQ(q.screenY, 33);
    painter.draws.clear();
    s->Render();
    ASSERT_EQ(painter.draws.size(), 1u);
    // 68.04, 119.55, 127.5, 157.03 truncated.
    EXPECT_EQ(painter.draws[0].colour, 0x44777F9Du);
    s->Update(0.51f);  // past its life of 1.0023 s
    EXPECT_EQ(s->GetLiveCount(), 0);
}

TEST_F(ParticleReview, EmissionCountsAtTheEdges) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        int emission;
        float dt;
        int live;
    } cases[] = {
        {0, 1, 0},        {-10, 0.05f, 0}, {-10, 1, 0}, {INT_MAX, 1, 500},
        {10, 1e30f, 500}, {10, inf, 500},  {1, 0, 0},
    };
    for (const auto& c : cases) {
        EmitterDescription d = Fixed();
        d.emission = c.emission;
        auto s = Make(d);
        s->Fire();
        s->Update(c.dt);
        s->Update(c.dt);
        EXPECT_EQ(s->GetLiveCount(), c.live) << c.emission << " " << c.dt;
        // Whatever came before, the count of a frame is not carried: 10 per second again
        // makes one particle each tenth of a second.
        if (c.emission != 10) continue;
        s->Stop(true);
        s->Fire();
        s->Update(0.1f);
        EXPECT_EQ(s->GetLiveCount(), 1) << c.dt;
    }
}

TEST_F(ParticleReview, FarFlungParticlesAreSeenOffThePainter) {
    // Six billion pixels out: beyond the int range, still on the side the particle went.
    const struct {
        float direction;
        bool right;
    } cases[] = {{static_cast<float>(std::numbers::pi / 2), true},
                 {static_cast<float>(-std::numbers::pi / 2), false}};
    for (const auto& c : cases) {
        EmitterDescription d = Fixed();
        d.direction = c.direction;
        d.speedMin = d.speedMax = 3e9f;
        auto s = One(d, 100, 100);
        s->Update(0.01f);
        s->Update(0.01f);
        const Particle& p = s->GetParticle(0);
        if (c.right) {
            EXPECT_GT(p.screenX, 640) << c.right;
        } else {
            EXPECT_LT(p.screenX, -6) << c.right;
        }
        painter.invalidated.clear();
        s->Update(0.01f);
        ASSERT_EQ(painter.invalidated.size(), 1u);
        EXPECT_EQ(painter.invalidated[0].right - painter.invalidated[0].left, 6);
        painter.draws.clear();
        s->Render();
        EXPECT_EQ(s->GetLiveCount(), 0) << c.right;
        EXPECT_TRUE(painter.draws.empty());
    }
}

}  // namespace
