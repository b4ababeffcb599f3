#include "platform/win/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace platform {
namespace {

std::atomic<void (*)()> g_handler{nullptr};

[[noreturn]] int OnConnectionBroken(Display*) {
    if (void (*handler)() = g_handler.load()) handler();
    static const char kLine[] = "Lost the connection to the display, the program ends!\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(kDisplayLostStatus);
}

}  // namespace

void SetDisplayLostHandler(void (*handler)()) {
    g_handler = handler;
}

void WatchDisplayConnection() {
    XSetIOErrorHandler(OnConnectionBroken);
}

}  // namespace platform
