// Where a finished back buffer goes: the window, or memory in tests. Texture::Present hands a
// sink one clipped rectangle at a time.
#pragma once

#include <cstdint>

namespace gfx {

class PresentSink {
public:
    virtual ~PresentSink() = default;

    // Shows the w x h block whose first pixel is `first` (rows `pitch` pixels apart) at (x, y)
    // of the output, cut to the output's size. True when the output took it.
    virtual bool Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) = 0;

    // The rectangles of one frame come between BeginGroup and EndGroup; a sink may hold its
    // output open over them and show them all together at the end.
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
};

}  // namespace gfx
