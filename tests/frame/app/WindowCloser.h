// Asks the X server's client with a top-level window of the given name to close it (the
// window manager's delete request), waiting for the window to appear.
#pragma once

#include <chrono>

bool CloseWindowNamed(const char* name, std::chrono::seconds timeout);
