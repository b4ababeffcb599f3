// The painter as the element tree uses it: the graphics layer's painter, with
// NewPainter/DeletePainter for the window's own one.
#pragma once

#include "engine/gfx/Painter.h"
