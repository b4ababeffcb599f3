// SIGTERM and SIGINT while windows are up. The first signal asks the window loop to close
// the windows the normal way (the program then shuts down in order), a further one to quit
// the loop; whatever state the process is in (a modal box, the crash notice, a shutdown
// that hangs), it ends by the first signal's default action kTerminationGrace seconds
// after it.
#pragma once

namespace platform {

// Seconds between the first request and the forced end: an orderly shutdown on a busy
// machine (the settings written, the sound device's thread joined) can take well over a
// second, and a forced end loses what it had still to do.
inline constexpr unsigned kTerminationGrace = 5;

// Installs the handlers; safe to call more than once.
void CatchTermination();

// Whether a request arrived since the last call (each request is reported once).
bool TakeTerminationRequest();

// The window loop took a request and asked the windows to close. A top-level window made
// after that is asked to close as well when it is made: a request that came while only
// windows that do not close were up (the loading dialog) would otherwise be lost.
void MarkWindowsAskedToClose();
bool WindowsAskedToClose();

// The program's own shutdown is over: the forced end no longer counts down, and a further
// SIGTERM or SIGINT ends the process at once. What remains (exit handlers, static objects,
// a leak checker's report) is not cut short by a busy machine.
void EndTerminationGrace();

}  // namespace platform
