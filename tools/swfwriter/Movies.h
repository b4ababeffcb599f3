// The client's own movies, drawn with the writer.
#pragma once

#include <cstdint>
#include <vector>

namespace swf {

// "flash\dao.swf": a spinning blade that sweeps across a glow, 500 x 400 at 24 frames a
// second for 30 frames; its last frame sends fscommand("end", "") and stops.
std::vector<std::uint8_t> DaoMovie();

}  // namespace swf
