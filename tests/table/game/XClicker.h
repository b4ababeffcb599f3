// Mouse clicks delivered by the X server as if a user made them (the XTest extension): the
// pointer moves to a point of a top-level window found by its name, and the button goes down
// and up there.
#pragma once

#include <chrono>
#include <string>

struct _XDisplay;

namespace gametest {

class XClicker {
public:
    XClicker();
    ~XClicker();
    XClicker(const XClicker&) = delete;
    XClicker& operator=(const XClicker&) = delete;

    // False without a display or without the XTest extension.
    bool Ready() const { return display_ != nullptr; }
    // Waits for the top-level window of this name; false when it did not appear.
    bool Find(const std::string& name, std::chrono::seconds timeout);
    // Button 1 left, 2 right; x and y in the window's client coordinates.
    void Click(int button, int x, int y);

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace gametest
