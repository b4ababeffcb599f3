// Small WAV files written in memory for the sound tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace soundtest {

// A 16-bit PCM WAV file holding the given interleaved samples.
inline std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& samples, int rate,
                                         int chans) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> f;
    f.reserve(44 + dataBytes);
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        f.push_back(static_cast<std::uint8_t>(v));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(chans));
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate * chans * 2));
    put16(static_cast<std::uint16_t>(chans * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    const size_t at = f.size();
    f.resize(at + dataBytes);
    std::memcpy(f.data() + at, samples.data(), dataBytes);
    return f;
}

// A square wave of the given amplitude (every channel the same), frames long.
inline std::vector<std::int16_t> Square(int frames, int chans, std::int16_t amplitude,
                                        int period = 100) {
    std::vector<std::int16_t> s;
    s.reserve(static_cast<size_t>(frames * chans));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < chans; ++c)
            s.push_back((i / (period / 2)) % 2 ? static_cast<std::int16_t>(-amplitude) : amplitude);
    return s;
}

}  // namespace soundtest
