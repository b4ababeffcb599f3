// Loss of the display connection. Xlib answers a broken connection by calling exit(), whose
// exit handlers then wait on that same connection for ever; instead the process ends at
// once, after a line on the standard error and the installed handler's last words.
#pragma once

namespace platform {

// Exit status of a process whose display went away.
inline constexpr int kDisplayLostStatus = 16;

// Called on the thread that found the connection broken, just before the process ends (the
// engine writes its log line there). None removes it.
void SetDisplayLostHandler(void (*handler)());

// Watches the X11 connections the window layer opens from now on; does nothing under other
// video drivers. Safe to call more than once.
void WatchDisplayConnection();

}  // namespace platform
