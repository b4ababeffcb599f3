/*
 * Starts an Xvfb process, learns its display number through a pipe and later finds windows on it
 * by their _NET_WM_NAME. The process id and the display name together tell whether the start
 * worked. Kill ends the server early, and the destructor goes through it too, so the child is
 * reaped once.
 */
#include "tests/app/OwnDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

extern char** environ;

OwnDisplay::OwnDisplay() {
    // Windows of other processes come and go while a test looks at them; a request on one
    // that has just gone is no reason to end the test (Xlib's default handler exits).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int fds[2];
    if (pipe(fds) != 0) return;
    // The server writes the display number it chose to the pipe once it is ready.
    const std::string fd = std::to_string(fds[1]);
    // The pipe's write end stays open across the exec under the same number, so the server can be
    // told it as text.
    const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),     "-nolisten", "tcp",
                          "-screen", "0",          "1280x1024x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that dies early ends the read below instead of
    // leaving it to wait.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // Each byte may take up to 10 seconds. The newline ends the number: "99" and a newline give
    // the name ":99".
    while (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

OwnDisplay::~OwnDisplay() {
    Kill();
}

void OwnDisplay::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaps the child so that no zombie stays; the reset id makes a second Kill do nothing.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool OwnDisplay::WaitForWindow(const std::string& title, std::chrono::seconds timeout) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) return false;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    bool found = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!found && std::chrono::steady_clock::now() < deadline) {
        // Stays null when the query fails, so the loop and XFree are skipped.
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            // A window may vanish between the query and this call, which then fails and passes it
            // over.
            if (!XGetWindowAttributes(display, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display, children[i], netName, 0, 1024, False, utf8, &type,
                                   &format, &items, &after, &value) == Success &&
                value) {
                // Xlib adds a zero byte after the property's data, so it can be read as a C
                // string.
                found = title == reinterpret_cast<const char*>(value);
                XFree(value);
            }
        }
        if (children) XFree(children);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    return found;
}
