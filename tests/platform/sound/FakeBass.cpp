// A stand-in sound module for the engine's sound tests. It records every call in a text log
// and behaves as the FAKEBASS_* environment variables say at the time of the call.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sound/Bass.h"

using namespace bass;

namespace {

// Entries stand in call order and each ends in a semicolon, so a Stop followed by a Free reads
// "Stop;Free;".
std::string g_calls;
const void* g_streamData = nullptr;  // what the last playable stream was made from
// Owned here: the block is released by the next successful BASS_SampleCreate or by BASS_Free, not
// by BASS_SampleCreateDone.
void* g_created = nullptr;
DWORD g_createdLength = 0;

DWORD Env(const char* name, DWORD fallback) {
    const char* v = std::getenv(name);
    // Base 0 lets the text pick its radix: "0x10" gives 16 and "010" gives 8. The fallback serves
    // only an unset variable; one set to empty or non-numeric text gives 0.
    return v ? static_cast<DWORD>(std::strtoul(v, nullptr, 0)) : fallback;
}

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    // An entry longer than 255 characters is cut short, but its semicolon is still added.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_calls += line;
    g_calls += ';';
}

}  // namespace

// The pointer goes straight into the log's buffer, so copy the text before the next recorded call
// or reset.
extern "C" const char* FakeBass_Calls() {
    return g_calls.c_str();
}
// Clears the log alone; the remembered stream memory and the created block carry over.
extern "C" void FakeBass_Reset() {
    g_calls.clear();
}
// A byte of the memory the playable stream was made from, read now.
extern "C" int FakeBass_StreamByte(DWORD index) {
    // Reads through the caller's own pointer, so a playable stream must have been made first, its
    // memory must still be alive and the index must lie inside it.
    return static_cast<const unsigned char*>(g_streamData)[index];
}

BASS_ENTRY DWORD BASS_GetVersion() {
    return Env("FAKEBASS_VERSION", kVersion);
}
BASS_ENTRY BOOL BASS_Init(int device, DWORD freq, DWORD, void*, const void*) {
    Record("Init(%d,%u)", device, freq);
    // Only the default device can be refused; any other device number succeeds even with the
    // variable set.
    return !(device == kDeviceDefault && Env("FAKEBASS_NO_DEVICE", 0));
}
BASS_ENTRY BOOL BASS_Free() {
    Record("Free");
    std::free(g_created);
    // Without this, a second BASS_Free or a later BASS_SampleCreate would free the same block
    // twice.
    g_created = nullptr;
    return 1;
}
BASS_ENTRY BOOL BASS_Stop() {
    Record("Stop");
    return 1;
}
BASS_ENTRY DWORD BASS_SetConfig(DWORD option, DWORD value) {
    Record("SetConfig(%u,%u)", option, value);
    return 1;
}
BASS_ENTRY HSAMPLE BASS_SampleLoad(BOOL mem, const void*, DWORD offset, DWORD length, DWORD max,
                                   DWORD flags) {
    Record("SampleLoad(%d,%u,%u,%u,0x%x)", mem, offset, length, max, flags);
    // Handles differ by origin, so the log shows which sample is meant: 11 was loaded, 12 came
    // from BASS_SampleCreateDone.
    return Env("FAKEBASS_SAMPLELOAD_FAILS", 0) ? 0 : 11;
}
BASS_ENTRY void* BASS_SampleCreate(DWORD length, DWORD freq, DWORD chans, DWORD max, DWORD flags) {
    Record("SampleCreate(%u,%u,%u,%u,0x%x)", length, freq, chans, max, flags);
    // Leaves before the free, so a failed create keeps the earlier block.
    if (Env("FAKEBASS_CREATE_FAILS", 0)) return nullptr;
    std::free(g_created);
    g_created = std::malloc(length);  // exactly the asked size: a longer copy is caught
    g_createdLength = length;
    return g_created;
}
BASS_ENTRY HSAMPLE BASS_SampleCreateDone() {
    Record("SampleCreateDone");
    return Env("FAKEBASS_CREATEDONE_FAILS", 0) ? 0 : 12;
}
BASS_ENTRY BOOL BASS_SampleGetInfo(HSAMPLE sample, SampleInfo* info) {
    Record("SampleGetInfo(%u)", sample);
    *info = SampleInfo{Env("FAKEBASS_SAMPLE_FREQ", 22050), 100, 0, 0, 0, 4, 2};
    return 1;
}
BASS_ENTRY HCHANNEL BASS_SampleGetChannel(HSAMPLE sample, BOOL onlynew) {
    Record("SampleGetChannel(%u,%d)", sample, onlynew);
    return 21;
}
BASS_ENTRY BOOL BASS_SampleFree(HSAMPLE sample) {
    Record("SampleFree(%u)", sample);
    return 1;
}
BASS_ENTRY HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length,
                                         DWORD flags) {
    Record("StreamCreateFile(%d,%u,%u,0x%x)", mem, offset, length, flags);
    if (Env("FAKEBASS_STREAM_FAILS", 0)) return 0;
    // A decoding stream returns before its memory is noted, so FakeBass_StreamByte still reads the
    // last playable one.
    if (flags & kStreamDecode) return 31;
    g_streamData = file;
    return 32;
}
BASS_ENTRY BOOL BASS_StreamFree(HSTREAM stream) {
    Record("StreamFree(%u)", stream);
    return 1;
}
BASS_ENTRY BOOL BASS_ChannelGetInfo(DWORD handle, ChannelInfo* info) {
    Record("ChannelGetInfo(%u)", handle);
    *info = ChannelInfo{Env("FAKEBASS_STREAM_FREQ", 11025), Env("FAKEBASS_STREAM_CHANS", 1),
                        Env("FAKEBASS_STREAM_FLAGS", 0) | kStreamDecode};
    return 1;
}
BASS_ENTRY QWORD BASS_ChannelGetLength(DWORD handle) {
    Record("ChannelGetLength(%u)", handle);
    return Env("FAKEBASS_STREAM_LENGTH", 1000);
}
BASS_ENTRY DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    Record("ChannelGetData(%u,%u)", handle, length);
    // Fills whatever length is asked, regardless of the length BASS_ChannelGetLength reports; the
    // buffer must hold that many bytes.
    std::memset(buffer, 0x5A, length);
    return length;
}
BASS_ENTRY BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
    Record("ChannelSetAttributes(%u,%d,%d,%d)", handle, freq, volume, pan);
    return 1;
}
BASS_ENTRY BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags) {
    // Flags are logged in decimal here, not hex as in the create and load entries: 16 appears as
    // 16, not 0x10.
    Record("ChannelSetFlags(%u,%u)", handle, flags);
    return 1;
}
BASS_ENTRY BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    Record("ChannelPlay(%u,%d)", handle, restart);
    return 1;
}
