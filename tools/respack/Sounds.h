// Synthesised sound effects, written as 16-bit mono PCM WAV files at 22050 Hz.
#pragma once

#include <string>
#include <vector>

namespace respack {

struct SoundSpec {
    std::string kind;  // tone, click, chime, tick
    int frequency = 440;
    int milliseconds = 150;
};

inline constexpr int kSoundRate = 22050;

// The WAV file; false with a message for an unknown kind or a length out of range.
bool SynthesiseSound(const SoundSpec& spec, std::vector<unsigned char>& wav, std::string& error);

}  // namespace respack
