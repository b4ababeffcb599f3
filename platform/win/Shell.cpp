/*
 * Hands a web address to the desktop's browser. OpenWebAddress checks it with IsWebAddress, then
 * passes it to the replacement opener if one is set, and otherwise spawns xdg-open with the
 * address as its single argument.
 */
#include "platform/win/Shell.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace platform {

bool IsWebAddress(const char* address) {
    if (!address) return false;
    const bool web =
        strncasecmp(address, "http://", 7) == 0 || strncasecmp(address, "https://", 8) == 0;
    if (!web) return false;
    // Compared as unsigned, or a byte from 0x80 up could count as negative and be refused as a
    // blank.
    for (const char* p = address; *p; ++p)
        if (static_cast<unsigned char>(*p) <= 0x20 || *p == 0x7F) return false;
    return true;
}

namespace {
WebOpener g_opener = nullptr;
}  // namespace

WebOpener SetWebOpener(WebOpener opener) {
    const WebOpener previous = g_opener;
    g_opener = opener;
    return previous;
}

bool OpenWebAddress(const char* address) {
    if (!IsWebAddress(address)) return false;
    if (g_opener) return g_opener(address);
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(address), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
    // An exited child stays a zombie until it is waited for; the detached thread does that without
    // holding up the caller.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace platform
