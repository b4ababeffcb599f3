/*
 * Exports the module's version and hands a host a fresh player when the high 16 bits agree.
 */
#include "platform/flash/FlashModule.h"

#include <new>

#include "platform/flash/SwfPlayer.h"

FLASH_ENTRY std::uint32_t FlashModuleVersion() {
    return flash::kModuleVersion;
}

FLASH_ENTRY flash::Player* FlashCreatePlayer(std::uint32_t version) {
    if ((version >> 16) != (flash::kModuleVersion >> 16)) return nullptr;
    return new (std::nothrow) flash::SwfPlayer();
}
