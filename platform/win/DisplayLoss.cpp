#include "platform/win/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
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

// A request the display refuses (a window gone a moment before, a size it does not take)
// is reported and the program carries on: Xlib's own handler would end it with exit(), whose
// exit handlers then wait on the display for ever.
int OnRequestRefused(Display* display, XErrorEvent* error) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    char line[256];
    const int n = std::snprintf(line, sizeof line, "The display refused request %d.%d: %s\n",
                                error->request_code, error->minor_code, text);
    if (n > 0) {
        const std::size_t length = std::min(static_cast<std::size_t>(n), sizeof line - 1);
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
    }
    return 0;
}

}  // namespace

void SetDisplayLostHandler(void (*handler)()) {
    g_handler = handler;
}

void WatchDisplayConnection() {
    XSetIOErrorHandler(OnConnectionBroken);
    // In place of Xlib's handler and of the one SDL puts in front of it, which ends the
    // program the same way.
    XSetErrorHandler(OnRequestRefused);
}

}  // namespace platform
