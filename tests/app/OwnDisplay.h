// An X server of the test's own (Xvfb on a free display number), for tests that kill the
// display or must not share it with another test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

class OwnDisplay {
public:
    // Starts the server and waits until it accepts clients; X errors of this process's own
    // requests are ignored from then on.
    OwnDisplay();
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    bool Ok() const { return pid_ > 0 && !name_.empty(); }
    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }
    // Kills the server at once.
    void Kill();
    // Waits until a top-level window with that name (WM_NAME, UTF-8) is mapped.
    bool WaitForWindow(const std::string& title, std::chrono::seconds timeout) const;

private:
    pid_t pid_ = -1;
    std::string name_;
};
