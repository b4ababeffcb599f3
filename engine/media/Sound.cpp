/*
 * Loads the sound library at run time, calls it through a table of fetched function pointers and
 * builds sample effects and streams on top. InitSound must succeed first: it fills the
 * process-wide state that the other functions consult, and ShutdownSound empties it again. Loading
 * needs both an open module and a real device, while playing and freeing need only the module.
 * Effects hold their own decoded data, but a stream plays from its source memory, so buffers read
 * from files are kept in the state until the stream is freed.
 */
#include "engine/media/Sound.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/AsciiCase.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "platform/module/Module.h"
#include "platform/sound/Bass.h"

using namespace core;

namespace media {

namespace {

// The module's entry points the engine uses, fetched by name. One that the module lacks stays
// none, and the calls through it do nothing.
#define SOUND_ENTRIES(X)                                                                           \
    X(BASS_GetVersion)                                                                             \
    X(BASS_Init)                                                                                   \
    X(BASS_Free) X(BASS_Stop) X(BASS_SetConfig) X(BASS_SampleLoad) X(BASS_SampleCreate)            \
        X(BASS_SampleCreateDone) X(BASS_SampleGetInfo) X(BASS_SampleGetChannel) X(BASS_SampleFree) \
            X(BASS_StreamCreateFile) X(BASS_StreamFree) X(BASS_ChannelGetInfo)                     \
                X(BASS_ChannelGetLength) X(BASS_ChannelGetData) X(BASS_ChannelSetAttributes)       \
                    X(BASS_ChannelSetFlags) X(BASS_ChannelPlay)

struct Entries {
#define DECLARE(name) decltype(&::name) name = nullptr;
    // Each pointer takes its type from the declaration in Bass.h, so adding a name to the list
    // extends both this table and the fetching in InitSound.
    SOUND_ENTRIES(DECLARE)
#undef DECLARE
};

// A stream made from a file and the buffer the module plays it from.
struct StreamBuffer {
    HSTREAM stream;
    FileBufferPtr buffer;
};

struct SoundState {
    platform::Module module;
    Entries bass;
    bool noSound = false;
    std::vector<StreamBuffer> streams;  // newest first
};

SoundState& State() {
    static SoundState state;
    return state;
}

// Returns the zero value of the entry's result type when the pointer is null, so callers see a
// missing entry as an ordinary failure: handle 0, null or false.
template <class Fn, class... Args>
auto Call(Fn fn, Args... args) -> decltype(fn(args...)) {
    if (!fn) return {};
    return fn(args...);
}

// The file name in lower case, the directory left as it is.
std::string LowerFileName(std::string path) {
    const size_t slash = path.find_last_of("\\/");
    // Without a slash the whole string is the name. "Data\BASS.DLL" becomes "Data\bass.dll".
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < path.size(); ++i)
        path[i] = AsciiLower(path[i]);
    return path;
}

bool Usable() {
    const SoundState& s = State();
    return s.module.IsOpen() && !s.noSound;
}

// Decodes the data with a decoding stream and makes the effect from its PCM data. The sample
// is created with the stream's own channel count and sample size and exactly the decoded
// length, so the copy fills it and no more. *logged tells whether the failure is reported
// already (or needs no report).
HSAMPLE EffectFromDecodedData(const void* data, DWORD size, bool* logged) {
    const Entries& b = State().bass;
    *logged = true;
    const HSTREAM stream = Call(b.BASS_StreamCreateFile, 1, data, 0u, size, bass::kStreamDecode);
    if (!stream) return 0;
    const bass::QWORD length = Call(b.BASS_ChannelGetLength, stream);
    bass::ChannelInfo info{};
    HSAMPLE sample = 0;
    // The upper bound also rejects the module's error result, which is -1 and so a huge unsigned
    // 64-bit number, and makes the cast to DWORD lossless.
    if (length > 0 && length < 0x80000000u && Call(b.BASS_ChannelGetInfo, stream, &info)) {
        const DWORD bytes = static_cast<DWORD>(length);
        // At most 4 playbacks at once; a further one takes over the quietest channel. The 8-bit
        // flag is copied from the stream because the byte length was measured in that format.
        void* buffer = Call(b.BASS_SampleCreate, bytes, info.freq, info.chans, 4u,
                            (info.flags & bass::kSample8Bits) | bass::kSampleOverVol);
        if (!buffer) {
            Call(b.BASS_StreamFree, stream);
            LogPrintf(0, "Can't create sound effect: Not enough memory!");
            return 0;
        }
        // Decodes straight into the module's own buffer; BASS_SampleCreateDone then turns that
        // buffer into the sample handle.
        Call(b.BASS_ChannelGetData, stream, buffer, bytes);
        sample = Call(b.BASS_SampleCreateDone);
    }
    Call(b.BASS_StreamFree, stream);
    *logged = false;
    return sample;
}

}  // namespace

bool InitSound(const char* modulePath, DWORD frequency) {
    SoundState& s = State();
    if (s.module.IsOpen()) return true;
    const std::string path = modulePath && *modulePath ? modulePath : "BASS.DLL";
    if (!s.module.Open(path) && !s.module.Open(LowerFileName(path))) {
        LogPrintf(0, "Can't load sound module %s!", path.c_str());
        return false;
    }
    const auto version = s.module.Entry<decltype(&BASS_GetVersion)>("BASS_GetVersion");
    // The high word holds the main version: 0x02030001 >> 16 is 0x0203. The check comes before the
    // other entries are fetched, and closing on a mismatch lets a later InitSound try again.
    if (!version || (version() >> 16) != 0x0203) {
        LogPrintf(0, "Incorrect sound module %s version!", path.c_str());
        s.module.Close();
        return false;
    }
#define FETCH(name) s.bass.name = s.module.Entry<decltype(&::name)>(#name);
    SOUND_ENTRIES(FETCH)
#undef FETCH
    s.noSound = false;
    // A failed start still ends in success for the caller, with noSound set so that the loaders
    // refuse to work.
    if (!Call(s.bass.BASS_Init, bass::kDeviceDefault, frequency, 0u, nullptr, nullptr)) {
        LogPrintf(0, "Sound system init failed, using no sound!");
        Call(s.bass.BASS_Init, bass::kDeviceNoSound, frequency, 0u, nullptr, nullptr);
        s.noSound = true;
    }
    Call(s.bass.BASS_SetConfig, bass::kConfigVolumeSample, 100u);
    Call(s.bass.BASS_SetConfig, bass::kConfigVolumeStream, 100u);
    Call(s.bass.BASS_SetConfig, bass::kConfigVolumeMusic, 100u);
    return true;
}

int ShutdownSound() {
    SoundState& s = State();
    if (s.module.IsOpen()) {
        Call(s.bass.BASS_Stop);
        Call(s.bass.BASS_Free);
        s.module.Close();
    }
    // The pointers lead into the module just closed, so they must not outlive it. The stream
    // buffers go last, after BASS_Free has ended whatever was reading them.
    s.bass = Entries{};
    s.noSound = false;
    s.streams.clear();
    return 1;
}

bool IsSoundLoaded() {
    return State().module.IsOpen();
}

bool IsNoSoundMode() {
    return State().noSound;
}

HSAMPLE LoadSoundEffect(const void* data, DWORD size) {
    if (!Usable() || !data) return 0;
    const Entries& b = State().bass;
    // Kept before LoadDataOrFile, since data and size describe the loaded contents afterwards and
    // the message needs the name.
    const char* fileName = size == 0 ? static_cast<const char*>(data) : nullptr;
    FileBufferPtr file;
    if (!LoadDataOrFile(data, size, file)) return 0;
    // The direct load is tried first; decoding through a stream is the fallback for data it
    // rejects.
    HSAMPLE sample = Call(b.BASS_SampleLoad, 1, data, 0u, size, 4u, DWORD{bass::kSampleOverVol});
    if (sample) return sample;
    bool logged = false;
    sample = EffectFromDecodedData(data, size, &logged);
    if (!sample && !logged) {
        if (fileName)
            LogPrintf(0, "Can't load effect! filename = %s", fileName);
        else
            LogPrintf(0, "Can't load effect! memory size = %d", static_cast<int>(size));
    }
    return sample;
}

HCHANNEL PlaySoundEffect(HSAMPLE sample) {
    if (!IsSoundLoaded()) return 0;
    const Entries& b = State().bass;
    const HCHANNEL channel = Call(b.BASS_SampleGetChannel, sample, 0);
    Call(b.BASS_ChannelPlay, channel, 1);
    return channel;
}

HCHANNEL PlaySoundEffectEx(HSAMPLE sample, int volume, int pan, float speed, bool loop) {
    if (!IsSoundLoaded()) return 0;
    const Entries& b = State().bass;
    bass::SampleInfo info{};
    Call(b.BASS_SampleGetInfo, sample, &info);
    const HCHANNEL channel = Call(b.BASS_SampleGetChannel, sample, 0);
    // Set before playing so that the sound starts with these values. A 44100 Hz effect at speed
    // 0.5 plays at 22050 Hz.
    Call(b.BASS_ChannelSetAttributes, channel, static_cast<int>(info.freq * speed), volume, pan);
    Call(b.BASS_ChannelSetFlags, channel, loop ? bass::kSampleLoop : 0u);
    Call(b.BASS_ChannelPlay, channel, 1);
    return channel;
}

void FreeSoundEffect(HSAMPLE sample) {
    if (IsSoundLoaded()) Call(State().bass.BASS_SampleFree, sample);
}

HSTREAM LoadSoundStream(const void* data, DWORD size) {
    if (!Usable() || !data) return 0;
    SoundState& s = State();
    const char* fileName = size == 0 ? static_cast<const char*>(data) : nullptr;
    FileBufferPtr file;
    if (!LoadDataOrFile(data, size, file)) return 0;
    const HSTREAM stream = Call(s.bass.BASS_StreamCreateFile, 1, data, 0u, size, 0u);
    if (!stream) {
        if (fileName)
            LogPrintf(0, "Can't load stream! filename = %s", fileName);
        else
            LogPrintf(0, "Can't load stream! memory size = %d", static_cast<int>(size));
        return 0;
    }
    // Only file data is kept here. For a stream made from memory the caller must keep the data
    // alive until the stream is freed.
    if (file) s.streams.insert(s.streams.begin(), StreamBuffer{stream, std::move(file)});
    return stream;
}

void FreeSoundStream(HSTREAM stream) {
    SoundState& s = State();
    // The stream ends before its buffer is released, because the module reads from that buffer
    // while playing. A stream made from memory has no entry, so nothing is erased for it.
    if (s.module.IsOpen()) Call(s.bass.BASS_StreamFree, stream);
    std::erase_if(s.streams, [stream](const StreamBuffer& e) { return e.stream == stream; });
}

}  // namespace media
