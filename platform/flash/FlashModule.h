// The Flash module "flash.ocx": the movie player's shared module, loaded at engine start.
// For now it identifies itself only; the player's creation entry is not exported yet, so
// shows cannot be created and their owners go on without them.
#pragma once

#include <cstdint>

#if defined(FLASH_MODULE_BUILD)
#define FLASH_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define FLASH_ENTRY extern "C"
#endif

namespace flash {

// The module's file name as the engine asks for it.
inline constexpr char kModuleName[] = "flash.ocx";
// Interface version of this module: major in the high 16 bits, minor in the low 16 bits.
inline constexpr std::uint32_t kModuleVersion = 0x00010000;

}  // namespace flash

// kModuleVersion.
FLASH_ENTRY std::uint32_t FlashModuleVersion();
