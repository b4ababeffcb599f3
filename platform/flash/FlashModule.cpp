#include "platform/flash/FlashModule.h"

FLASH_ENTRY std::uint32_t FlashModuleVersion() {
    return flash::kModuleVersion;
}
