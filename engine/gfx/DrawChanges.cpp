/*
 * Defines the single counter, starting at zero, that all threads share.
 */
#include "engine/gfx/DrawChanges.h"

namespace gfx {

std::atomic<std::uint32_t> g_drawChanges{0};

}  // namespace gfx
