/*
 * Turns a sound description into a complete WAV file in memory. The ranges are checked first, then
 * each sample is computed in order, scaled to 16 bits and stored, and at the end the samples are
 * wrapped in a RIFF header. The output vector is assigned after the last check, so a failed call
 * leaves it untouched.
 */
#include "tools/respack/Sounds.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace respack {

namespace {

std::vector<unsigned char> Wav(const std::vector<std::int16_t>& samples) {
    std::vector<unsigned char> f;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        f.push_back(static_cast<unsigned char>(v));
        f.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<unsigned char>(t[i]));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own eight leading bytes: 200 bytes of samples give 236 here and
    // a file of 244.
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kSoundRate);
    u32(kSoundRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(bytes);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return f;
}

double Sine(double hz, int i) {
    return std::sin(2.0 * std::numbers::pi * hz * i / kSoundRate);
}

}  // namespace

bool SynthesiseSound(const SoundSpec& spec, std::vector<unsigned char>& wav, std::string& error) {
    if (spec.milliseconds < 10 || spec.milliseconds > 10000 || spec.frequency < 20 ||
        spec.frequency > 10000) {
        error = "sound length (10 to 10000 ms) or frequency (20 to 10000 Hz) out of range";
        return false;
    }
    // 150 ms gives 3307 samples and the shortest sound 220, so the divisions by n below never meet
    // zero.
    const int n = kSoundRate * spec.milliseconds / 1000;
    std::vector<std::int16_t> s(static_cast<size_t>(n));
    // The fixed seed makes a click come out the same on every run.
    std::uint32_t noise = 12345;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        // A 5 ms rise from silence, about 110 samples, avoids a pop at the start.
        const double attack = std::min(1.0, i / (0.005 * kSoundRate));
        double v = 0;
        if (spec.kind == "tone") {
            v = Sine(spec.frequency, i) * attack * (1.0 - t);
        } else if (spec.kind == "click") {
            noise = noise * 1664525u + 1013904223u;
            const double white = static_cast<double>(noise >> 16) / 32768.0 - 1.0;
            v = (0.6 * white + 0.4 * Sine(spec.frequency, i)) * std::exp(-t * 12.0);
        } else if (spec.kind == "chime") {  // the tone, then a fifth above it
            // The decay restarts at the halfway point, so 440 Hz is followed by a freshly struck
            // 660 Hz.
            const double hz = t < 0.5 ? spec.frequency : spec.frequency * 1.5;
            v = Sine(hz, i) * attack * std::exp(-std::fmod(t, 0.5) * 6.0);
        } else if (spec.kind == "tick") {
            v = Sine(spec.frequency, i) * std::exp(-t * 25.0);
        } else {
            error = "unknown sound kind \"" + spec.kind + "\"";
            return false;
        }
        // v stays within -1 to 1, so the sample cannot overflow 16 bits.
        s[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::lround(v * 12000.0));
    }
    wav = Wav(s);
    return true;
}

}  // namespace respack
