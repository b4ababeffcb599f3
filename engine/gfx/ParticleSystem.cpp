/*
 * Steps and draws the particles of one emitter. Fire starts emission through age_, Update ages and
 * moves the live particles and then spawns new ones by elapsed time, and Render draws the result,
 * so a frame calls Update before Render. Live particles fill the first liveCount_ slots of
 * particles_; a removed one is overwritten by the last, so slot order says nothing about age.
 * Update invalidates the rectangle a particle leaves and Render the one it now covers, and a
 * moving sprite needs both to be repainted.
 */
#include "engine/gfx/ParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/gfx/Painter.h"

using namespace core;

namespace gfx {

// Subtracting the halved bit pattern negates and halves the exponent, which gives a first guess
// that one Newton step refines. For x = 4 the guess is about 0.4831 and the result about 0.4992. x
// must be positive; Update checks that first.
float FastInverseSqrt(float x) {
    const std::uint32_t bits = 0x5F3759DFu - (std::bit_cast<std::uint32_t>(x) >> 1);
    const float y = std::bit_cast<float>(bits);
    return y * (1.5f - 0.4999f * x * y * y);
}

namespace {

// Screen coordinate of a position: truncated toward zero, minus the hot spot. Positions
// beyond +-2^30 (a particle flung far off by a huge speed, or one that became infinite or
// NaN) are held there, so that the conversion stays defined, the sprite's rectangle still
// fits an int and the particle is still seen off the painter on the side it left by.
int ScreenCoord(float position, int hot) {
    constexpr double kFar = 1 << 30;
    const double v = std::trunc(static_cast<double>(position)) - hot;
    // std::clamp would let a NaN through, and converting it to int is undefined. The negative
    // bound puts the particle where Render removes it.
    if (std::isnan(v)) return static_cast<int>(-kFar);
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

}  // namespace

// For example {1, 0.5, 0, 1} gives 0xFFFF7F00, as 0.5 x 255 = 127.5 is cut to 127.
std::uint32_t ParticleColor(const float colour[4]) {
    const auto channel = [](float v) -> std::uint32_t {
        const float scaled = v * 255.0f;
        if (!(scaled > 0.0f)) return 0;  // also NaN
        return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
    };
    return channel(colour[3]) << 24 | channel(colour[0]) << 16 | channel(colour[1]) << 8 |
           channel(colour[2]);
}

// Keeps a reference to the painter, which must outlive this object. A negative size is raised to 0
// before the cast, since as a size_t it would be huge and pass for a full description.
ParticleSystem::ParticleSystem(Painter& painter, const void* description, int descriptionSize,
                               const TextureQuad& sprite, int hotX, int hotY)
    : painter_(painter), sprite_(sprite), hotX_(hotX), hotY_(hotY) {
    const std::size_t size = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(descriptionSize, 0)), sizeof(EmitterDescription));
    if (description) std::memcpy(&description_, description, size);
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::InvalidateParticle(const Particle& p) {
    const RECT r{p.screenX, p.screenY, p.screenX + p.sprite.width, p.screenY + p.sprite.height};
    painter_.Invalidate(&r);
}

int ParticleSystem::Stop(bool kill) {
    age_ = -2;
    if (!kill) return 0;
    for (int i = 0; i < liveCount_; ++i) InvalidateParticle(particles_[i]);
    const int removed = liveCount_;
    liveCount_ = 0;
    return removed;
}

// The previous and current emitter positions span the stretch on which Spawn places particles.
// Carrying the particles along shifts both ends; a stopped emitter jumps, so that no trail is
// spawned from its old place; a running one leaves its old position as the start.
void ParticleSystem::MoveTo(float x, float y, bool moveParticles) {
    if (moveParticles) {
        const float dx = x - emitterX_, dy = y - emitterY_;
        for (int i = 0; i < liveCount_; ++i) {
            particles_[i].x += dx;
            particles_[i].y += dy;
        }
        previousX_ += dx;
        previousY_ += dy;
    } else if (age_ == -2) {
        previousX_ = x;
        previousY_ = y;
    } else {
        previousX_ = emitterX_;
        previousY_ = emitterY_;
    }
    emitterX_ = x;
    emitterY_ = y;
}

void ParticleSystem::Fire() {
    age_ = description_.lifetime == -1.0f ? -1.0f : 0.0f;
}

// Stopping first makes MoveTo take its jump branch. Particles already alive stay where they are.
void ParticleSystem::FireAt(float x, float y) {
    Stop(false);
    MoveTo(x, y, false);
    Fire();
}

// The caller must make sure that a slot is free.
void ParticleSystem::Spawn() {
    const EmitterDescription& d = description_;
    Particle& p = particles_[liveCount_++];
    p = Particle{};
    p.life = RandomFloat(d.lifeMin, d.lifeMax);
    // One random fraction serves both axes, so the point lies on the line between the two emitter
    // positions, give or take 2 pixels.
    const float f = RandomFloat(0, 1);
    p.x = previousX_ + (emitterX_ - previousX_) * f + RandomFloat(-2, 2);
    p.y = previousY_ + (emitterY_ - previousY_) * f + RandomFloat(-2, 2);
    const float halfPi = std::numbers::pi_v<float> / 2;
    // The quarter turn makes direction 0 point up the screen. A spread of 1 radian gives angles up
    // to 0.5 to either side.
    float angle = RandomFloat(0, d.spread) + d.direction - halfPi - d.spread * 0.5f;
    // Adding the quarter turn back makes direction 0 point from the new position to the previous
    // one, behind the moving emitter.
    if (d.relative) angle += std::atan2(previousY_ - emitterY_, previousX_ - emitterX_) + halfPi;
    const float speed = RandomFloat(d.speedMin, d.speedMax);
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.gravity = RandomFloat(d.gravityMin, d.gravityMax);
    p.radial = RandomFloat(d.radialMin, d.radialMax);
    p.tangential = RandomFloat(d.tangentialMin, d.tangentialMax);
    p.colour[3] =
        RandomFloat(d.startColour[3],
                    d.startColour[3] + (d.endColour[3] - d.startColour[3]) * d.alphaVariation);
    for (int c = 0; c < 3; ++c) {
        p.colour[c] =
            RandomFloat(d.startColour[c],
                        d.startColour[c] + (d.endColour[c] - d.startColour[c]) * d.colourVariation);
    }
    // A particle without life dies at the next update; it gets no rate of change rather than
    // an infinite one.
    for (int c = 0; c < 4; ++c)
        p.colourChange[c] = p.life > 0 ? (d.endColour[c] - p.colour[c]) / p.life : 0.0f;
    p.sprite = sprite_;
    p.screenX = ScreenCoord(p.x, hotX_);
    p.screenY = ScreenCoord(p.y, hotY_);
}

void ParticleSystem::Update(float dt) {
    // Endless (-1) and stopped (-2) emitters skip the clock. On reaching its lifetime the emitter
    // stops before the emission step below, so that update spawns nothing.
    if (age_ >= 0) {
        age_ += dt;
        if (age_ >= description_.lifetime) age_ = -2;
    }
    for (int i = 0; i < liveCount_;) {
        Particle& p = particles_[i];
        InvalidateParticle(p);
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle moves into this slot and has not been updated yet, so i stays.
            p = particles_[--liveCount_];
            continue;
        }
        float dx = p.x - emitterX_, dy = p.y - emitterY_;
        const float lengthSquared = dx * dx + dy * dy;
        if (lengthSquared > 0) {
            const float inverse = FastInverseSqrt(lengthSquared);
            dx *= inverse;
            dy *= inverse;
        } else {
            dx = dy = 0;
        }
        // (dx, dy) is the unit vector away from the emitter and (-dy, dx) its perpendicular.
        // Positive radial values push outwards, negative ones pull back.
        p.vx += (dx * p.radial - dy * p.tangential) * dt;
        p.vy += (dy * p.radial + dx * p.tangential) * dt;
        p.vy += p.gravity * dt;
        p.x += p.vx;
        p.y += p.vy;
        for (int c = 0; c < 4; ++c) p.colour[c] += p.colourChange[c] * dt;
        p.screenX = ScreenCoord(p.x, hotX_);
        p.screenY = ScreenCoord(p.y, hotY_);
        ++i;
    }
    if (age_ != -2) {
        // The fraction carries over: 30 per second at 0.05 s gives 1.5, so one particle now and
        // 0.5 kept, then 2.0 and two particles.
        const float n = static_cast<float>(description_.emission) * dt + emissionRemainder_;
        // Truncated as a float: a count beyond the int range (a huge emission or frame time)
        // still makes the 500, and a remainder that is not finite is dropped rather than
        // kept to stop all later emission.
        const float whole = std::trunc(n);
        emissionRemainder_ = std::isfinite(n) ? n - whole : 0.0f;
        const int count = whole >= static_cast<float>(kMaxParticles) ? kMaxParticles
                          : whole > 0                                ? static_cast<int>(whole)
                                                                     : 0;
        for (int k = 0; k < count && liveCount_ < kMaxParticles; ++k) Spawn();
    }
    previousX_ = emitterX_;
    previousY_ = emitterY_;
}

void ParticleSystem::Render() {
    const int previousMode = painter_.SetBlendMode(blendMode_);
    const int width = painter_.GetWidth(), height = painter_.GetHeight();
    for (int i = 0; i < liveCount_;) {
        Particle& p = particles_[i];
        // A 16 pixel wide sprite is kept at x = -16 and removed at -17. No invalidation is needed,
        // as Update has already marked its last place.
        if (p.screenX < -p.sprite.width || p.screenY < -p.sprite.height || p.screenX > width ||
            p.screenY > height) {
            p = particles_[--liveCount_];
            continue;
        }
        InvalidateParticle(p);
        const std::uint32_t colour = ParticleColor(p.colour);
        // A colour of 0 would mean "no tint" and show the raw sprite; a transparent particle
        // draws nothing instead.
        if (colour >> 24)
            painter_.DrawTexture(nullptr, p.screenX, p.screenY, 0, 0, colour, &p.sprite);
        ++i;
    }
    painter_.SetBlendMode(previousMode);
}

// Returns null for an unusable description or sprite and also when memory runs out.
ParticleSystem* Painter::CreateParticleSystem(const void* description, int descriptionSize,
                                              const TextureQuad* sprite, int hotX, int hotY) {
    if (!description || descriptionSize <= 0 || !sprite || sprite->texture == 0 ||
        sprite->width <= 0 || sprite->height <= 0)
        return nullptr;
    return new (std::nothrow)
        ParticleSystem(*this, description, descriptionSize, *sprite, hotX, hotY);
}

}  // namespace gfx
