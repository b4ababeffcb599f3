// The window backend over SDL2 (video and events), used by the program.
#pragma once

#include <memory>

#include "platform/win/Backend.h"

namespace platform {

std::unique_ptr<WindowBackend> CreateSdlBackend();

}  // namespace platform
