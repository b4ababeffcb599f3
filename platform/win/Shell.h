// Opening a web address in the desktop's browser ("open" on an address). Only http and https
// addresses are opened, so an address from the network cannot start a program or open a
// local file; the browser is started without a shell.
#pragma once

namespace platform {

// False when the address is refused or the opener cannot be started.
bool OpenWebAddress(const char* address);
// Whether an address would be opened: http:// or https://, no blanks or control bytes.
bool IsWebAddress(const char* address);

// Tests: an opener that takes the addresses OpenWebAddress would hand to the browser (only
// those it accepts); null restores the browser. Returns the opener it replaces.
using WebOpener = bool (*)(const char* address);
WebOpener SetWebOpener(WebOpener opener);

}  // namespace platform
