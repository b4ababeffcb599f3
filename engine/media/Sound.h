// The engine's sound: the sound module "bass.dll", loaded at run time and driven through
// entry points fetched by name, with sound effects (samples played on a free channel) and
// sound streams on top. A missing module or one that is not version 2.3 fails the start; a
// device that cannot be opened leaves the program silent ("no-sound mode": effects and
// streams do not load, so nothing plays). Main thread only.
#pragma once

#include "platform/win/WinTypes.h"

namespace media {

using HSAMPLE = DWORD;   // a sound effect; 0 none
using HCHANNEL = DWORD;  // one playback of an effect; 0 none
using HSTREAM = DWORD;   // a sound stream; 0 none

// Loads the module (none or "" means "BASS.DLL"; the name is also tried in lower case, as a
// Windows file lookup would find it), checks its version, opens the default device at the
// frequency, falling back to no-sound mode, and sets the global volumes to 100. True when the
// module is loaded, also in no-sound mode; loaded already gives true at once.
bool InitSound(const char* modulePath, DWORD frequency);
// Stops and frees the module and every stream buffer. Returns 1.
int ShutdownSound();

bool IsSoundLoaded();
bool IsNoSoundMode();

// An effect from a file (data is the file name, size 0; read with LoadFile, disk then packs)
// or from memory (size bytes). 0 without the module, in no-sound mode or on failure.
HSAMPLE LoadSoundEffect(const void* data, DWORD size);
// Plays the effect on a channel of its own (or the one it takes over); 0 when nothing plays.
HCHANNEL PlaySoundEffect(HSAMPLE sample);
// The same with volume (0-100), pan (-100 to 100), speed (a factor of the effect's default
// frequency, the product truncated) and looping.
HCHANNEL PlaySoundEffectEx(HSAMPLE sample, int volume, int pan, float speed, bool loop);
void FreeSoundEffect(HSAMPLE sample);

// A stream from a file (size 0) or memory. A stream made from a file keeps the file's buffer
// until FreeSoundStream or ShutdownSound.
HSTREAM LoadSoundStream(const void* data, DWORD size);
void FreeSoundStream(HSTREAM stream);

}  // namespace media
