// The sound module "bass.dll" (built as bass.so): the entry points the engine fetches by name
// at run time, their arguments, results and constants. The module mixes samples and streams
// on the platform's audio device and reports version 2.3.
//
// Handles are 32-bit; 0 is never valid. A channel handle stays valid until its channel is
// taken over by another playback of the same sample (see BASS_SampleGetChannel) or its sample
// is freed. Every entry point may be called from any thread; calls are serialised inside.
#pragma once

#include <cstdint>

#if defined(BASS_MODULE_BUILD)
#define BASS_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define BASS_ENTRY extern "C"
#endif

namespace bass {

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using BOOL = std::int32_t;
using HSAMPLE = DWORD;
using HCHANNEL = DWORD;
using HSTREAM = DWORD;

// Version word: major in bits 24-31, minor in bits 16-23. The engine accepts 2.3 only.
inline constexpr DWORD kVersion = 0x02030000;

// Sample and stream flags.
inline constexpr DWORD kSample8Bits = 0x1;        // PCM data is 8-bit unsigned (else 16-bit)
inline constexpr DWORD kSampleLoop = 0x4;         // a channel loops until stopped
inline constexpr DWORD kSampleOverVol = 0x10000;  // full: take over the quietest playback
inline constexpr DWORD kSampleOverPos = 0x20000;  // full: take over the longest-playing one
inline constexpr DWORD kStreamDecode = 0x200000;  // decode only: read with ChannelGetData

// Configuration options of BASS_SetConfig: global volumes, 0 to 100.
inline constexpr DWORD kConfigVolumeSample = 4;
inline constexpr DWORD kConfigVolumeStream = 5;
inline constexpr DWORD kConfigVolumeMusic = 6;

// Devices of BASS_Init.
inline constexpr int kDeviceDefault = -1;
inline constexpr int kDeviceNoSound = 0;

// Values of BASS_ChannelSetAttributes that leave an attribute as it is.
inline constexpr int kKeepFreq = -1;
inline constexpr int kKeepVolume = -1;
inline constexpr int kKeepPan = -101;

// Results of BASS_ChannelIsActive.
inline constexpr DWORD kActiveStopped = 0;
inline constexpr DWORD kActivePlaying = 1;

// Error codes of BASS_ErrorGetCode.
enum Error : int {
    kOk = 0,
    kErrorMemory = 1,       // out of memory
    kErrorFile = 2,         // the file could not be opened or read
    kErrorDevice = 3,       // the output device could not be opened
    kErrorHandle = 4,       // not a valid handle (or one that was taken over)
    kErrorFormat = 5,       // the data is not a sound format the module decodes
    kErrorInit = 6,         // BASS_Init has not run
    kErrorAlready = 7,      // BASS_Init has already run
    kErrorNoChannel = 8,    // all of a sample's channels play and none may be taken over
    kErrorParameter = 9,    // an argument is out of range
    kErrorNotDecode = 10,   // ChannelGetData on a channel that is not a decoding stream
    kErrorDecodeOnly = 11,  // ChannelPlay on a decoding stream
    kErrorBusy = 12,        // BASS_SampleCreate while another creation is open
};

// What BASS_SampleGetInfo reports. Samples are held converted to the output rate, so the
// default frequency of a loaded sample is the output frequency; one made with
// BASS_SampleCreate keeps the frequency it was created with.
struct SampleInfo {
    DWORD freq;    // default playback frequency
    DWORD volume;  // default volume, 0-100
    int pan;       // default pan, -100 (left) to 100 (right)
    DWORD flags;   // the sample's flags
    DWORD length;  // length of the data in bytes, at the output format
    DWORD max;     // most simultaneous playbacks
    DWORD chans;   // channels of the held data (always 2)
};

// What BASS_ChannelGetInfo reports.
struct ChannelInfo {
    DWORD freq;   // frequency of the data the channel delivers
    DWORD chans;  // channels
    DWORD flags;  // kSample8Bits for 8-bit data, kStreamDecode for a decoding stream
};

}  // namespace bass

// Version word (kVersion).
BASS_ENTRY bass::DWORD BASS_GetVersion();
// Opens the device (kDeviceDefault) or starts without output (kDeviceNoSound: everything
// works, nothing is heard) at the given output frequency. window and clsid are ignored.
BASS_ENTRY bass::BOOL BASS_Init(int device, bass::DWORD freq, bass::DWORD flags, void* window,
                                const void* clsid);
// Stops everything, frees every sample and stream and closes the device.
BASS_ENTRY bass::BOOL BASS_Free();
// Stops every channel.
BASS_ENTRY bass::BOOL BASS_Stop();
// Sets an option; returns 1, or 0 for an unknown option.
BASS_ENTRY bass::DWORD BASS_SetConfig(bass::DWORD option, bass::DWORD value);
// The error of the last call that failed on this thread.
BASS_ENTRY int BASS_ErrorGetCode();

// A sample from a file (mem 0: file is a path) or memory (mem 1: file points at length bytes,
// offset is added to it), playable on at most max channels at once (1 to 65535).
BASS_ENTRY bass::HSAMPLE BASS_SampleLoad(bass::BOOL mem, const void* file, bass::DWORD offset,
                                         bass::DWORD length, bass::DWORD max, bass::DWORD flags);
// Opens a creation: returns a buffer of length bytes of PCM data (8-bit unsigned with
// kSample8Bits, else 16-bit signed; chans 1 or 2, interleaved) to be filled by the caller,
// then finished with BASS_SampleCreateDone. One creation at a time.
BASS_ENTRY void* BASS_SampleCreate(bass::DWORD length, bass::DWORD freq, bass::DWORD chans,
                                   bass::DWORD max, bass::DWORD flags);
// Makes the sample from the open creation's buffer.
BASS_ENTRY bass::HSAMPLE BASS_SampleCreateDone();
BASS_ENTRY bass::BOOL BASS_SampleGetInfo(bass::HSAMPLE sample, bass::SampleInfo* info);
// A channel to play the sample on: with onlynew 0 a channel of the sample that does not play
// is reused; otherwise a new one while fewer than max exist; otherwise, with kSampleOverVol,
// the playing channel with the lowest volume (the earliest started among equals) or, with
// kSampleOverPos, the earliest started one is stopped and taken over, and its old handle
// becomes invalid. The channel starts with the sample's default attributes.
BASS_ENTRY bass::HCHANNEL BASS_SampleGetChannel(bass::HSAMPLE sample, bass::BOOL onlynew);
BASS_ENTRY bass::BOOL BASS_SampleFree(bass::HSAMPLE sample);

// A stream from a file or memory (as BASS_SampleLoad). With kStreamDecode it only decodes:
// its data is read with BASS_ChannelGetData; otherwise it is a channel that can be played.
// The module decodes the whole data at once and keeps no pointer into the caller's memory.
BASS_ENTRY bass::HSTREAM BASS_StreamCreateFile(bass::BOOL mem, const void* file, bass::DWORD offset,
                                               bass::DWORD length, bass::DWORD flags);
BASS_ENTRY bass::BOOL BASS_StreamFree(bass::HSTREAM stream);

// Channel operations take a sample channel or a stream handle.
BASS_ENTRY bass::BOOL BASS_ChannelGetInfo(bass::DWORD handle, bass::ChannelInfo* info);
// Length of the channel's data in bytes ((QWORD)-1 for an invalid handle).
BASS_ENTRY bass::QWORD BASS_ChannelGetLength(bass::DWORD handle);
// Copies up to length bytes of a decoding stream's data from its position onward; returns the
// number copied ((DWORD)-1 on error, 0 at the end).
BASS_ENTRY bass::DWORD BASS_ChannelGetData(bass::DWORD handle, void* buffer, bass::DWORD length);
// Sets frequency (0 = the default, 100 to 200000), volume (0-100) and pan (-100 to 100); the
// kKeep values leave one as it is. Volume and pan apply at once, a new frequency when the
// channel is next played.
BASS_ENTRY bass::BOOL BASS_ChannelSetAttributes(bass::DWORD handle, int freq, int volume, int pan);
BASS_ENTRY bass::BOOL BASS_ChannelGetAttributes(bass::DWORD handle, bass::DWORD* freq,
                                                bass::DWORD* volume, int* pan);
// Replaces the channel's flags; only kSampleLoop has an effect.
BASS_ENTRY bass::BOOL BASS_ChannelSetFlags(bass::DWORD handle, bass::DWORD flags);
// Starts the channel; a playing channel starts again from the beginning only with restart.
BASS_ENTRY bass::BOOL BASS_ChannelPlay(bass::DWORD handle, bass::BOOL restart);
BASS_ENTRY bass::BOOL BASS_ChannelStop(bass::DWORD handle);
BASS_ENTRY bass::DWORD BASS_ChannelIsActive(bass::DWORD handle);
