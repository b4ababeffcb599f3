// Loading of the Flash module from which shows are made. Loading never fails: without a
// module, shows are still supported and their creation decides what can be played.
#pragma once

namespace platform {
class Module;
}

namespace media {

// Sets shows-supported and loads the module at the path, or when there is none or it cannot
// be loaded, "flash.ocx" (which may be missing too). Returns 1.
int LoadFlashModule(const char* path);
// Frees the module and clears shows-supported. Returns 1.
int FreeFlashModule();

bool AreShowsSupported();
// The loaded module, or none.
const platform::Module* GetFlashModule();

}  // namespace media
