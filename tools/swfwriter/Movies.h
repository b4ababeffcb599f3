// The client's own movies, drawn with the writer.
#pragma once

#include <cstdint>
#include <vector>

namespace swf {

// "flash\dao.swf": a spinning blade that sweeps across a glow, 500 x 400 at 24 frames a
// second for 30 frames; its last frame sends fscommand("end", "") and stops.
std::vector<std::uint8_t> DaoMovie();

// Bitmap frames (straight 0xAARRGGBB, width x height each, rows top first) shown one after
// another at the rate; the last frame sends fscommand("end", "") and stops.
std::vector<std::uint8_t> FrameSequence(int width, int height, double rate,
                                        const std::vector<std::vector<std::uint32_t>>& frames);

// The animation of a spoken phrase: a speech bubble that swells and fades, 200 x 200 at 12
// frames a second for 24 frames, as bitmap frames; the variant picks its colour.
std::vector<std::uint8_t> PhraseMovie(int variant);

}  // namespace swf
