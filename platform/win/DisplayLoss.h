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

// Watches every X11 connection of the process (Xlib's I/O error handler) and reports a
// refused request instead of ending the program (its error handler); harmless under
// other video drivers. The window layer and the message boxes call it before their video
// starts (SDL puts back the error handler it found when its video ends) and once it is up
// (SDL's own handler in front, which exits too, is replaced); calling it again changes
// nothing.
void WatchDisplayConnection();

}  // namespace platform
