// A count of the changes to elements that a frame's draw walk turns into dirty rectangles:
// elements marked for redrawing, their geometry, visibility and stacking, picture frames. A
// frame loop that finds the count where it was when its last walk began, its painter with
// nothing dirty and no timed redraw due, can leave the walk out: the walk would make nothing
// dirty, so its replay would draw and present nothing.
#pragma once

#include <atomic>
#include <cstdint>

namespace gfx {

extern std::atomic<std::uint32_t> g_drawChanges;

// Called by whatever makes such a change, on any thread.
inline void NoteDrawChange() {
    g_drawChanges.fetch_add(1, std::memory_order_relaxed);
}

inline std::uint32_t DrawChanges() {
    return g_drawChanges.load(std::memory_order_relaxed);
}

}  // namespace gfx
