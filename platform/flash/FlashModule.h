// The Flash module "flash.ocx": the movie player's shared module, loaded at engine start.
// It exports its interface version and the creation of players (Player.h); a host that finds
// no FlashCreatePlayer entry cannot make shows.
#pragma once

#include <cstdint>

#if defined(FLASH_MODULE_BUILD)
#define FLASH_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define FLASH_ENTRY extern "C"
#endif

namespace flash {

class Player;

// The module's file name as the engine asks for it.
inline constexpr char kModuleName[] = "flash.ocx";
// Interface version of this module: major in the high 16 bits, minor in the low 16 bits.
inline constexpr std::uint32_t kModuleVersion = 0x00020000;
inline constexpr char kCreatePlayerEntry[] = "FlashCreatePlayer";

}  // namespace flash

// kModuleVersion.
FLASH_ENTRY std::uint32_t FlashModuleVersion();
// A new player without a movie for a host built against `version` (kModuleVersion); none
// when the major versions differ. The host ends it with Player::Release.
FLASH_ENTRY flash::Player* FlashCreatePlayer(std::uint32_t version);
using FlashCreatePlayerFn = flash::Player* (*)(std::uint32_t version);
