// A particle emitter that draws through a Painter: up to 500 sprites cut from one texture
// rectangle, moved by speed, gravity, radial and tangential acceleration, their colour fading
// from a start to an end colour over their life, each drawn as a tinted sprite.
#pragma once

#include <cstdint>

#include "engine/gfx/Texture.h"

namespace gfx {

class Painter;

// The caller's description: 26 four-byte little-endian fields in this order.
struct EmitterDescription {
    std::uint32_t unused = 0;
    std::int32_t emission = 0;  // particles per second
    float lifetime = 0;         // seconds of emission after Fire; -1 = without end
    float lifeMin = 0, lifeMax = 0;
    float direction = 0;        // radians
    float spread = 0;           // radians, centred on the direction
    std::int32_t relative = 0;  // non-zero: the direction follows the emitter's movement
    float speedMin = 0, speedMax = 0;
    float gravityMin = 0, gravityMax = 0;
    float radialMin = 0, radialMax = 0;
    float tangentialMin = 0, tangentialMax = 0;
    float startColour[4] = {};  // R, G, B, A in 0-1
    float endColour[4] = {};
    float alphaVariation = 0;
    float colourVariation = 0;
};
static_assert(sizeof(EmitterDescription) == 26 * 4);

struct Particle {
    TextureQuad sprite;
    int screenX = 0, screenY = 0;  // position truncated, minus the hot spot; held to +-2^30
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float gravity = 0, radial = 0, tangential = 0;
    float colour[4] = {};
    float colourChange[4] = {};  // per second
    float age = 0, life = 0;
};

class ParticleSystem {
public:
    static constexpr int kMaxParticles = 500;

    // Copies at most sizeof(EmitterDescription) bytes of the description; fields it does not
    // supply are 0.
    ParticleSystem(Painter& painter, const void* description, int descriptionSize,
                   const TextureQuad& sprite, int hotX, int hotY);
    virtual ~ParticleSystem();

    // Ends emission; with kill every particle is removed (its rectangle invalidated) and the
    // number removed is returned.
    virtual int Stop(bool kill);
    virtual void MoveTo(float x, float y, bool moveParticles);
    virtual void Fire();
    virtual void FireAt(float x, float y);
    virtual void Update(float dt);
    virtual void Render();
    virtual void SetBlendMode(std::uint8_t mode) { blendMode_ = mode; }
    virtual void SetValue(int value) { value_ = value; }
    virtual const EmitterDescription& GetDescription() const { return description_; }
    virtual int GetLiveCount() const { return liveCount_; }
    virtual float GetAge() const { return age_; }

    const Particle& GetParticle(int i) const { return particles_[i]; }

private:
    void InvalidateParticle(const Particle& p);
    void Spawn();

    Painter& painter_;
    TextureQuad sprite_;
    int value_ = 0;
    int hotX_, hotY_;
    EmitterDescription description_;
    std::uint8_t blendMode_ = 0;
    float previousX_ = 0, previousY_ = 0;
    float emitterX_ = 0, emitterY_ = 0;
    Particle particles_[kMaxParticles];
    int liveCount_ = 0;
    float emissionRemainder_ = 0;
    float age_ = -2;  // -2 stopped, -1 emitting without end, else seconds since Fire
};

// Fast inverse square root: the constant 0x5F3759DF and one Newton step.
float FastInverseSqrt(float x);
// A << 24 | R << 16 | G << 8 | B, each channel value x 255 truncated and held to 0-255.
std::uint32_t ParticleColor(const float colour[4]);

}  // namespace gfx
