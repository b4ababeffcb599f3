// The sound module over SDL2 audio and SDL2_mixer. Files are decoded whole into the output
// format (16-bit stereo at the output rate) by SDL2_mixer's decoders, PCM data handed to
// BASS_SampleCreate by a linear resampler of our own; every channel slot is one mixer channel
// with the same index, so volume and pan map onto the mixer's own, and a playback at another
// frequency plays a copy resampled once per frequency.
#include "platform/sound/Bass.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace bass;

namespace {

// Kept per thread, so a failure on one thread does not overwrite the code another is about to
// read. Several entry points leave it alone on success, so it has a meaning only after a call
// returned its failure value.
thread_local int g_error = kOk;

// Sets the error and yields the caller's own failure value in one return statement; T follows from
// that value, such as 0, 0u, nullptr or ~QWORD{0}.
template <class T>
T Fail(Error e, T result) {
    g_error = e;
    return result;
}

// Mix_FreeChunk stops channels that still play the chunk before it frees the memory, so a chunk
// has to die while the mixer is open.
struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// A chunk that owns a copy of converted PCM data (freed by Mix_FreeChunk).
ChunkPtr MakeChunk(Uint8* sdlBuffer, Uint32 bytes) {
    // Both the struct and its samples must come from SDL's allocator, because Mix_FreeChunk
    // returns them with SDL_free.
    auto* c = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!c) {
        // The buffer belongs to this function from the call on, also when it fails, so the caller
        // must not free it.
        SDL_free(sdlBuffer);
        return nullptr;
    }
    // Tells Mix_FreeChunk that abuf belongs to the chunk; with 0 the samples would leak.
    c->allocated = 1;
    c->abuf = sdlBuffer;
    c->alen = bytes;
    c->volume = MIX_MAX_VOLUME;
    return ChunkPtr(c);
}

// Most frames of converted data: a gibibyte of 16-bit stereo.
constexpr double kMaxFrames = 0x3FFFFFFF / 4;

// Converts PCM data (8-bit unsigned or 16-bit signed, mono or stereo) to 16-bit stereo at
// outRate, resampling linearly; srcRate may differ from the data's true rate to change its
// speed. Output frames = input frames * outRate / srcRate, at least one.
ChunkPtr Convert(const Uint8* data, size_t bytes, bool eightBit, int chans, double srcRate,
                 int outRate) {
    const size_t frameBytes = static_cast<size_t>(chans) * (eightBit ? 1 : 2);
    // The division drops a trailing partial frame: 1003 bytes of 16-bit stereo are 250 frames.
    const size_t inFrames = bytes / frameBytes;
    // The clamping below uses inFrames - 1, which would wrap around for zero frames.
    if (inFrames == 0 || srcRate <= 0) return nullptr;
    auto sampleAt = [&](size_t frame, int c) -> int {
        // For mono, c % 1 is 0 for both output sides, so the one source channel is heard left and
        // right.
        const size_t i = frame * static_cast<size_t>(chans) + static_cast<size_t>(c % chans);
        // Unsigned 8-bit data has its silence at 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        if (eightBit) return (static_cast<int>(data[i]) - 128) * 256;
        Sint16 v;
        // Copied rather than read through a Sint16 pointer, since the byte buffer promises no
        // alignment.
        SDL_memcpy(&v, data + 2 * i, 2);
        return v;
    };
    // Input frames to advance per output frame. From 22050 to 44100 the step is 0.5, so 100 input
    // frames give 200 output frames.
    const double step = srcRate / outRate;
    const double frames = static_cast<double>(inFrames) / step;
    // Checked as a double, before the cast and the allocation, so that the byte count also fits
    // the Uint32 of the chunk.
    if (frames > kMaxFrames) return nullptr;
    const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(frames));
    auto* out = static_cast<Sint16*>(SDL_malloc(outFrames * 4));
    if (!out) return nullptr;
    for (size_t f = 0; f < outFrames; ++f) {
        const double pos = static_cast<double>(f) * step;
        const size_t i = std::min(static_cast<size_t>(pos), inFrames - 1);
        // The last input frame has no successor and is blended with itself: with 100 frames and a
        // step of 0.5, output frame 199 sits at 99.5 and uses frame 99 twice.
        const size_t j = std::min(i + 1, inFrames - 1);
        const double t = pos - static_cast<double>(i);
        for (int c = 0; c < 2; ++c) {
            const double v = sampleAt(i, c) * (1.0 - t) + sampleAt(j, c) * t;
            // A weighted mean of two 16-bit values stays within 16 bits, so the cast cannot
            // overflow.
            out[2 * f + static_cast<size_t>(c)] = static_cast<Sint16>(std::lround(v));
        }
    }
    return MakeChunk(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(outFrames * 4));
}

// Fills the top two bits of a handle. Counting starts at 1, so no handle is ever 0, the value the
// creating calls return on failure.
enum Kind : DWORD { kKindSample = 1, kKindChannel = 2, kKindStream = 3 };

// Two bits of kind, 14 of generation and 16 of index. A channel in slot 3 with generation 1 is
// 0x80000000 | 0x10000 | 3 = 0x80010003.
constexpr DWORD MakeHandle(Kind kind, DWORD generation, size_t index) {
    return (static_cast<DWORD>(kind) << 30) | ((generation & 0x3FFF) << 16) |
           static_cast<DWORD>(index & 0xFFFF);
}

// A sample or a stream: decoded data and its channel slots.
struct Sound {
    bool used = false;
    bool stream = false;
    // Outlives the sound: it goes up when the entry is released and again when it is reused, so
    // handles to an earlier sound at this index stop matching.
    DWORD generation = 1;
    ChunkPtr chunk;
    std::map<DWORD, ChunkPtr> resampled;  // by playback frequency
    // The rate that counts as normal speed, not the rate of chunk, which is at the output rate.
    // The two differ for samples made by BASS_SampleCreate.
    DWORD freq = 0;                       // default frequency
    DWORD max = 1;
    DWORD flags = 0;
    // Indices into Mixer::slots. A sample gains them on demand up to max, a playable stream has
    // exactly one and a decoding stream none.
    std::vector<size_t> slots;
    // A byte offset into chunk that never passes its end.
    size_t readPos = 0;  // decoding streams
};

// A channel: one mixer channel of the same index.
struct Slot {
    bool used = false;
    // Also goes up when a playing channel is taken over, which ends the old handle while the slot
    // stays in use.
    DWORD generation = 1;
    size_t sound = 0;
    DWORD freq = 0;
    DWORD volume = 100;
    int pan = 0;
    DWORD flags = 0;
    std::uint64_t started = 0;  // order of the last play, 0 before the first
};

// The buffer BASS_SampleCreate hands out for the caller to fill, with the format
// BASS_SampleCreateDone needs to convert it. There is at most one at a time.
struct PendingCreate {
    std::vector<Uint8> data;
    DWORD freq = 0, chans = 0, max = 0, flags = 0;
};

// The state shared by the entry points. The methods do not take the lock: an entry point holds it
// for its whole call, and taking it again here would deadlock. Sounds and slots refer to each
// other by index, because a pointer into either vector can dangle once the vector grows.
class Mixer {
public:
    std::mutex lock;
    bool initialised = false;
    int outRate = 44100;
    DWORD volumeSample = 100, volumeStream = 100, volumeMusic = 100;
    // Entries are marked unused but never erased, since handles and mixer channels depend on the
    // index.
    std::vector<Sound> sounds;
    std::vector<Slot> slots;
    std::unique_ptr<PendingCreate> pending;
    std::uint64_t playCounter = 0;

    // A handle is good only if its kind, index and generation all match. The stored generation is
    // wider than its 14 bits in the handle, so both sides are masked.
    Sound* FindSound(DWORD handle, Kind kind) {
        if ((handle >> 30) != kind) return nullptr;
        const size_t i = handle & 0xFFFF;
        if (i >= sounds.size() || !sounds[i].used) return nullptr;
        if ((sounds[i].generation & 0x3FFF) != ((handle >> 16) & 0x3FFF)) return nullptr;
        return &sounds[i];
    }

    // The slot behind a channel handle or a playable stream handle.
    Slot* FindSlot(DWORD handle, size_t* index = nullptr) {
        size_t i = 0;
        if ((handle >> 30) == kKindChannel) {
            i = handle & 0xFFFF;
            if (i >= slots.size() || !slots[i].used) return nullptr;
            if ((slots[i].generation & 0x3FFF) != ((handle >> 16) & 0x3FFF)) return nullptr;
        } else {
            Sound* s = FindSound(handle, kKindStream);
            // A decoding stream ends here with null; BASS_ChannelPlay and BASS_ChannelGetData use
            // that to choose their error code.
            if (!s || s->slots.empty()) return nullptr;
            i = s->slots.front();
        }
        if (index) *index = i;
        return &slots[i];
    }

    size_t AddSound() {
        for (size_t i = 0; i < sounds.size(); ++i)
            if (!sounds[i].used) return Reuse(sounds, i);
        // Indices must fit the 16 bits of a handle, so 65536 entries, 0 to 0xFFFF, are the limit.
        if (sounds.size() > 0xFFFF) return SIZE_MAX;
        sounds.emplace_back();
        sounds.back().used = true;
        return sounds.size() - 1;
    }

    // Takes a free slot or appends one, and returns SIZE_MAX when the indices run out.
    // Mix_AllocateChannels(-1) only reports the count: with 16 channels, the 17th slot raises it
    // to 34. The caller must add the index to the sound's slots, or ReleaseSound will not find it.
    size_t AddSlot(size_t sound) {
        size_t i = SIZE_MAX;
        for (size_t k = 0; k < slots.size(); ++k)
            if (!slots[k].used) {
                i = Reuse(slots, k);
                break;
            }
        if (i == SIZE_MAX) {
            if (slots.size() > 0xFFFF) return SIZE_MAX;
            slots.emplace_back();
            slots.back().used = true;
            i = slots.size() - 1;
        }
        // The mixer has as many channels as slots were ever made, also after a new
        // BASS_Init, whose device starts with fewer; a slot without its mixer channel
        // would play nothing.
        if (Mix_AllocateChannels(-1) < static_cast<int>(slots.size()))
            Mix_AllocateChannels(static_cast<int>(std::max<size_t>(slots.size() * 2, 16)));
        slots[i].sound = sound;
        return i;
    }

    template <class T>
    static size_t Reuse(std::vector<T>& v, size_t i) {
        // Read before the reset below, which would put the generation back to 1 and let old
        // handles match again.
        const DWORD generation = v[i].generation + 1;
        v[i] = T{};
        v[i].used = true;
        v[i].generation = generation == 0 ? 1 : generation;
        return i;
    }

    // Gives a channel its owner's defaults, so settings of the previous use do not carry over. The
    // slot's sound index must be set already, as AddSlot does.
    void ResetSlot(size_t i) {
        Slot& s = slots[i];
        const Sound& owner = sounds[s.sound];
        s.freq = owner.freq;
        s.volume = 100;
        s.pan = 0;
        s.flags = owner.flags;
        ApplyVolume(i);
        ApplyPan(i);
    }

    void ReleaseSlot(size_t i) {
        Mix_HaltChannel(static_cast<int>(i));
        // Full volume on both sides makes SDL_mixer drop the panning effect, so the next sound in
        // this slot starts without it.
        Mix_SetPanning(static_cast<int>(i), 255, 255);
        slots[i].used = false;
        ++slots[i].generation;
    }

    // Slots go first, so the mixer no longer reads the data when the assignment below frees the
    // chunk and its resampled copies. Handles to the sound and to its channels fail from here on.
    void ReleaseSound(size_t i) {
        for (size_t k : sounds[i].slots) ReleaseSlot(k);
        const DWORD generation = sounds[i].generation + 1;
        sounds[i] = Sound{};
        sounds[i].generation = generation;
    }

    void ApplyVolume(size_t i) {
        const Slot& s = slots[i];
        const DWORD global = sounds[s.sound].stream ? volumeStream : volumeSample;
        // Both volumes are percentages, hence the division by 10000: 50 with a global 80 gives 50
        // * 80 * 128 / 10000 = 51 of the mixer's 128.
        const int v = static_cast<int>(s.volume * global * MIX_MAX_VOLUME / 10000);
        Mix_Volume(static_cast<int>(i), v);
    }

    // Panning only weakens the opposite side: 50 gives left 127 and right 255, and -100 silences
    // the right. The range -100 to 100 keeps both values within a Uint8.
    void ApplyPan(size_t i) {
        const int pan = slots[i].pan;
        const int left = pan > 0 ? 255 * (100 - pan) / 100 : 255;
        const int right = pan < 0 ? 255 * (100 + pan) / 100 : 255;
        Mix_SetPanning(static_cast<int>(i), static_cast<Uint8>(left), static_cast<Uint8>(right));
    }

    // The data to play for a slot: the sound's own, or a copy at the slot's frequency.
    Mix_Chunk* ChunkFor(Sound& sound, DWORD freq) {
        if (freq == 0 || freq == sound.freq) return sound.chunk.get();
        auto it = sound.resampled.find(freq);
        if (it != sound.resampled.end()) return it->second.get();
        // The chunk is already at outRate, so only the ratio of the frequencies matters. With an
        // output of 44100, a 22050 sample played at 11025 gives a rate of 22050: twice the frames,
        // half the speed.
        const double rate = static_cast<double>(outRate) * freq / sound.freq;
        ChunkPtr c = Convert(sound.chunk->abuf, sound.chunk->alen, false, 2, rate, outRate);
        if (!c) return nullptr;
        // The copy stays until the sound is released. Later insertions into the map do not move
        // it, so a channel can go on playing it.
        return sound.resampled.emplace(freq, std::move(c)).first->second.get();
    }

    // Sets g_error only where it knows the reason. Other failures return null and leave it alone,
    // so callers set it to kOk first and report kErrorFormat if it is still kOk afterwards.
    ChunkPtr Decode(BOOL mem, const void* file, DWORD offset, DWORD length) {
        SDL_RWops* rw = nullptr;
        if (mem) {
            // SDL takes the size as an int.
            if (length > 0x7FFFFFFF) {
                g_error = kErrorParameter;
                return nullptr;
            }
            if (!file || length == 0) return nullptr;
            rw = SDL_RWFromConstMem(static_cast<const Uint8*>(file) + offset,
                                    static_cast<int>(length));
        } else {
            if (!file) return nullptr;
            rw = SDL_RWFromFile(static_cast<const char*>(file), "rb");
            if (!rw) {
                g_error = kErrorFile;
                return nullptr;
            }
            if (offset) SDL_RWseek(rw, offset, RW_SEEK_SET);
        }
        if (!rw) return nullptr;
        // The 1 makes SDL_mixer close rw, also on failure. The loader converts to the format of
        // the open device, so the device has to be open before anything is decoded.
        return ChunkPtr(Mix_LoadWAV_RW(rw, 1));
    }

    // Sounds are released while the mixer is still open, because halting channels and freeing
    // chunks go through it; only then are the device and the audio subsystem closed. The entries
    // keep their generations, so handles from before do not match after a new BASS_Init.
    void Shutdown() {
        Mix_HaltChannel(-1);
        for (size_t i = 0; i < sounds.size(); ++i)
            if (sounds[i].used) ReleaseSound(i);
        // Ends the life of a buffer from BASS_SampleCreate that was never completed.
        pending.reset();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised = false;
    }
};

Mixer& TheMixer() {
    static Mixer mixer;
    return mixer;
}

// ALSA prints every failed probe of a missing sound card to stderr; the engine reports a
// device that cannot be opened in its log instead. The library stays loaded, so the
// handler stays in place for SDL's ALSA driver.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The static initialiser runs once, however often a device is opened. Without the library or the
// symbol nothing is installed.
void QuietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = alsa ? reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))
                            : nullptr)
            set(IgnoreAlsaError);
        return true;
    }();
    (void)done;
}

// Returns false with the audio subsystem shut down again, so BASS_Init can be tried once more, for
// instance with another device.
bool OpenDevice(Mixer& m, int device, int freq) {
    const char* name = nullptr;
    if (device == kDeviceNoSound) {
        // Everything runs as with a device; the output goes nowhere.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    // SDL installs no handlers for SIGTERM and SIGINT: they keep their default action, or
    // the window layer's handling once its windows are up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietAlsa();
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The hint matters only during the initialisation above; left in place, it would force a later
    // BASS_Init with a real device onto the dummy driver.
    if (device == kDeviceNoSound) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) return false;
    // Devices count from 1 here and from 0 in SDL. For values that are not positive the name stays
    // null, which opens the default device.
    if (device > 0) name = SDL_GetAudioDeviceName(device - 1, 0);
    // Output that goes nowhere needs no short blocks: the mixing thread sleeps one block
    // between mixes, so 8192 frames wake it about five times a second instead of forty.
    const char* driver = SDL_GetCurrentAudioDriver();
    // The driver is asked for its name rather than device being tested, so a dummy driver chosen
    // through the environment gets the long block too.
    const int block = driver && std::strcmp(driver, "dummy") == 0 ? 8192 : 1024;
    // The final 0 allows no deviation from the requested format; SDL converts if the hardware
    // differs. Convert and outRate rely on this, as they assume 16-bit stereo at exactly freq.
    if ((device > 0 && !name) || Mix_OpenAudioDevice(freq, AUDIO_S16SYS, 2, block, name, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m.outRate = freq;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // decoders that are missing only limit the formats
    // A starting stock; AddSlot enlarges it when more slots exist.
    Mix_AllocateChannels(16);
    return true;
}

// Registers decoded data as a sound; returns its index or SIZE_MAX.
size_t AddDecoded(Mixer& m, ChunkPtr chunk, DWORD freq, DWORD max, DWORD flags, bool stream) {
    const size_t i = m.AddSound();
    // The chunk is still owned by the parameter here, so it is freed on return.
    if (i == SIZE_MAX) return i;
    Sound& s = m.sounds[i];
    s.chunk = std::move(chunk);
    s.freq = freq;
    s.max = max;
    s.flags = flags;
    s.stream = stream;
    return i;
}

}  // namespace

BASS_ENTRY DWORD BASS_GetVersion() {
    return kVersion;
}

BASS_ENTRY BOOL BASS_Init(int device, DWORD freq, DWORD, void*, const void*) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    // A second BASS_Init does not reopen the device; BASS_Free has to come first.
    if (m.initialised) return Fail(kErrorAlready, 0);
    if (freq < 1000 || freq > 192000 || device < kDeviceDefault) return Fail(kErrorParameter, 0);
    if (!OpenDevice(m, device, static_cast<int>(freq))) return Fail(kErrorDevice, 0);
    m.initialised = true;
    g_error = kOk;
    return 1;
}

BASS_ENTRY BOOL BASS_Free() {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    if (!m.initialised) return Fail(kErrorInit, 0);
    m.Shutdown();
    return 1;
}

BASS_ENTRY BOOL BASS_Stop() {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    if (!m.initialised) return Fail(kErrorInit, 0);
    // Only playback ends: slots, handles and settings stay, and each channel can be played again.
    Mix_HaltChannel(-1);
    return 1;
}

// Works before BASS_Init too: the value is kept, and ApplyVolume picks it up when a channel is set
// up.
BASS_ENTRY DWORD BASS_SetConfig(DWORD option, DWORD value) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    DWORD* target = option == kConfigVolumeSample   ? &m.volumeSample
                    : option == kConfigVolumeStream ? &m.volumeStream
                    : option == kConfigVolumeMusic  ? &m.volumeMusic
                                                    : nullptr;
    if (!target) return Fail(kErrorParameter, 0u);
    *target = std::min<DWORD>(value, 100);
    // Channels in use follow at once, including those playing now.
    if (m.initialised)
        for (size_t i = 0; i < m.slots.size(); ++i)
            if (m.slots[i].used) m.ApplyVolume(i);
    return 1;
}

BASS_ENTRY int BASS_ErrorGetCode() {
    return g_error;
}

BASS_ENTRY HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, DWORD offset, DWORD length,
                                   DWORD max, DWORD flags) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    if (!m.initialised) return Fail(kErrorInit, 0u);
    if (max < 1 || max > 0xFFFF) return Fail(kErrorParameter, 0u);
    // Clears an older error, so that the test after Decode sees only what Decode itself reported.
    g_error = kOk;
    ChunkPtr chunk = m.Decode(mem, file, offset, length);
    if (!chunk) return Fail(g_error == kOk ? kErrorFormat : static_cast<Error>(g_error), 0u);
    // Decoding has already brought the data to the output rate, so that rate is the default
    // frequency, whatever the file's own was.
    const size_t i = AddDecoded(m, std::move(chunk), static_cast<DWORD>(m.outRate), max,
                                flags & ~kStreamDecode, false);
    if (i == SIZE_MAX) return Fail(kErrorMemory, 0u);
    return MakeHandle(kKindSample, m.sounds[i].generation, i);
}

BASS_ENTRY void* BASS_SampleCreate(DWORD length, DWORD freq, DWORD chans, DWORD max, DWORD flags) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    if (!m.initialised) return Fail(kErrorInit, nullptr);
    // A buffer that has been handed out must first be completed by BASS_SampleCreateDone or
    // dropped by BASS_Free.
    if (m.pending) return Fail(kErrorBusy, nullptr);
    if (length == 0 || freq < 100 || freq > 200000 || chans < 1 || chans > 2 || max < 1 ||
        max > 0xFFFF)
        return Fail(kErrorParameter, nullptr);
    // Refused before the buffer is handed out when the data, converted to the output rate,
    // would exceed what BASS_SampleCreateDone converts.
    const DWORD frameBytes = chans * ((flags & kSample8Bits) ? 1 : 2);
    // For 1000 bytes of 16-bit stereo at 22050 and an output of 44100 this is 250 * 44100 / 22050
    // = 500 frames.
    if (static_cast<double>(length / frameBytes) * m.outRate / freq > kMaxFrames)
        return Fail(kErrorMemory, nullptr);
    auto p = std::make_unique<PendingCreate>();
    try {
        p->data.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return Fail(kErrorMemory, nullptr);
    }
    p->freq = freq;
    p->chans = chans;
    p->max = max;
    p->flags = flags;
    m.pending = std::move(p);
    g_error = kOk;
    // The caller writes its PCM data here without the lock. The address holds until
    // BASS_SampleCreateDone or BASS_Free.
    return m.pending->data.data();
}

BASS_ENTRY HSAMPLE BASS_SampleCreateDone() {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    if (!m.initialised) return Fail(kErrorInit, 0u);
    if (!m.pending) return Fail(kErrorParameter, 0u);
    // Taken out of the mixer first, so every return below frees the buffer and lets
    // BASS_SampleCreate be called again.
    std::unique_ptr<PendingCreate> p = std::move(m.pending);
    const bool eight = p->flags & kSample8Bits;
    const size_t frame = p->chans * (eight ? 1 : 2);
    const size_t bytes = p->data.size() / frame * frame;
    if (bytes == 0) return Fail(kErrorParameter, 0u);
    ChunkPtr chunk =
        Convert(p->data.data(), bytes, eight, static_cast<int>(p->chans), p->freq, m.outRate);
    if (!chunk) return Fail(kErrorMemory, 0u);
    // The sample keeps the caller's frequency as its default although the data is now at outRate;
    // ChunkFor works with the ratio. The 8-bit flag goes because the data is 16-bit by now.
    const size_t i =
        AddDecoded(m, std::move(chunk), p->freq, p->max, p->flags & ~kSample8Bits, false);
    if (i == SIZE_MAX) return Fail(kErrorMemory, 0u);
    g_error = kOk;
    return MakeHandle(kKindSample, m.sounds[i].generation, i);
}

// The length reported is that of the converted data: 1000 bytes of 8-bit mono at 22050 are 2000
// stereo frames at 44100, or 8000 bytes.
BASS_ENTRY BOOL BASS_SampleGetInfo(HSAMPLE sample, SampleInfo* info) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Sound* s = m.FindSound(sample, kKindSample);
    if (!s) return Fail(kErrorHandle, 0);
    if (!info) return Fail(kErrorParameter, 0);
    *info = SampleInfo{s->freq, 100, 0, s->flags, s->chunk->alen, s->max, 2};
    return 1;
}

// Tries three sources in turn: an idle channel of the sample unless onlynew is set, a new one
// while there are fewer than max, and a takeover if the flags allow it. In each case the channel
// starts with the sample's defaults.
BASS_ENTRY HCHANNEL BASS_SampleGetChannel(HSAMPLE sample, BOOL onlynew) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Sound* s = m.FindSound(sample, kKindSample);
    if (!s) return Fail(kErrorHandle, 0u);
    const size_t soundIndex = static_cast<size_t>(s - m.sounds.data());
    size_t chosen = SIZE_MAX;
    if (!onlynew)
        for (size_t k : s->slots)
            if (!Mix_Playing(static_cast<int>(k))) {
                // The generation stays as it is, so an earlier handle to this idle channel equals
                // the one returned now.
                chosen = k;
                break;
            }
    if (chosen == SIZE_MAX && s->slots.size() < s->max) {
        chosen = m.AddSlot(soundIndex);
        if (chosen == SIZE_MAX) return Fail(kErrorMemory, 0u);
        s = &m.sounds[soundIndex];
        s->slots.push_back(chosen);
    }
    if (chosen == SIZE_MAX && (s->flags & (kSampleOverVol | kSampleOverPos))) {
        // Take over a playing channel: it is stopped and its old handle dies.
        const bool byVolume = s->flags & kSampleOverVol;
        for (size_t k : s->slots) {
            if (chosen == SIZE_MAX) {
                chosen = k;
                continue;
            }
            const Slot& a = m.slots[k];
            const Slot& b = m.slots[chosen];
            // With kSampleOverVol the quietest channel loses, and among equals the one started
            // first. Volumes 40, 20 and 20 started as 1, 3 and 2 give the third.
            if (byVolume ? (a.volume < b.volume || (a.volume == b.volume && a.started < b.started))
                         : a.started < b.started)
                chosen = k;
        }
        Mix_HaltChannel(static_cast<int>(chosen));
        ++m.slots[chosen].generation;
    }
    if (chosen == SIZE_MAX) return Fail(kErrorNoChannel, 0u);
    m.ResetSlot(chosen);
    g_error = kOk;
    return MakeHandle(kKindChannel, m.slots[chosen].generation, chosen);
}

BASS_ENTRY BOOL BASS_SampleFree(HSAMPLE sample) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Sound* s = m.FindSound(sample, kKindSample);
    if (!s) return Fail(kErrorHandle, 0);
    // Channels of the sample that still play are stopped, and their handles fail afterwards.
    m.ReleaseSound(static_cast<size_t>(s - m.sounds.data()));
    return 1;
}

BASS_ENTRY HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length,
                                         DWORD flags) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    if (!m.initialised) return Fail(kErrorInit, 0u);
    g_error = kOk;
    ChunkPtr chunk = m.Decode(mem, file, offset, length);
    if (!chunk) return Fail(g_error == kOk ? kErrorFormat : static_cast<Error>(g_error), 0u);
    // Of the flags only decoding and looping are kept, and a stream has room for a single channel.
    const size_t i = AddDecoded(m, std::move(chunk), static_cast<DWORD>(m.outRate), 1,
                                flags & (kStreamDecode | kSampleLoop), true);
    if (i == SIZE_MAX) return Fail(kErrorMemory, 0u);
    // A decoding stream gets no slot; its data is fetched with BASS_ChannelGetData instead of
    // being played.
    if (!(flags & kStreamDecode)) {
        const size_t slot = m.AddSlot(i);
        if (slot == SIZE_MAX) {
            // The caller gets no handle in this case, so nothing else could free the sound later.
            m.ReleaseSound(i);
            return Fail(kErrorMemory, 0u);
        }
        m.sounds[i].slots.push_back(slot);
        m.ResetSlot(slot);
    }
    return MakeHandle(kKindStream, m.sounds[i].generation, i);
}

BASS_ENTRY BOOL BASS_StreamFree(HSTREAM stream) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Sound* s = m.FindSound(stream, kKindStream);
    if (!s) return Fail(kErrorHandle, 0);
    m.ReleaseSound(static_cast<size_t>(s - m.sounds.data()));
    return 1;
}

namespace {

// The sound behind a channel or stream handle.
Sound* SoundOf(Mixer& m, DWORD handle) {
    // Looked up as a stream first, because FindSlot does not find decoding streams.
    if (Sound* s = m.FindSound(handle, kKindStream)) return s;
    if (Slot* slot = m.FindSlot(handle)) return &m.sounds[slot->sound];
    return nullptr;
}

}  // namespace

BASS_ENTRY BOOL BASS_ChannelGetInfo(DWORD handle, ChannelInfo* info) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Sound* s = SoundOf(m, handle);
    if (!s) return Fail(kErrorHandle, 0);
    if (!info) return Fail(kErrorParameter, 0);
    *info = ChannelInfo{static_cast<DWORD>(m.outRate), 2, s->flags & kStreamDecode};
    return 1;
}

// Counts bytes in the output format: one second at 44100 is 44100 * 4 = 176400. Failure is all
// ones, since 0 can be a real length.
BASS_ENTRY QWORD BASS_ChannelGetLength(DWORD handle) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Sound* s = SoundOf(m, handle);
    if (!s) return Fail(kErrorHandle, ~QWORD{0});
    return s->chunk->alen;
}

BASS_ENTRY DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Sound* s = m.FindSound(handle, kKindStream);
    // A channel or playable stream that exists but cannot be read gets a different error from a
    // handle that matches nothing.
    if (!s) return Fail(m.FindSlot(handle) ? kErrorNotDecode : kErrorHandle, ~DWORD{0});
    if (!(s->flags & kStreamDecode)) return Fail(kErrorNotDecode, ~DWORD{0});
    if (!buffer && length) return Fail(kErrorParameter, ~DWORD{0});
    const size_t left = s->chunk->alen - s->readPos;
    // The last read may be shorter than asked, and at the end the result is 0, which is not an
    // error.
    const size_t n = std::min<size_t>(left, length);
    if (n) SDL_memcpy(buffer, s->chunk->abuf + s->readPos, n);
    s->readPos += n;
    return static_cast<DWORD>(n);
}

BASS_ENTRY BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    size_t i = 0;
    Slot* s = m.FindSlot(handle, &i);
    if (!s) return Fail(kErrorHandle, 0);
    // All three values are checked before any is stored, so a refused call changes nothing.
    if ((freq != kKeepFreq && freq != 0 && (freq < 100 || freq > 200000)) ||
        (volume != kKeepVolume && (volume < 0 || volume > 100)) ||
        (pan != kKeepPan && (pan < -100 || pan > 100)))
        return Fail(kErrorParameter, 0);
    // 0 stands for the sound's default frequency. A new frequency is heard from the next
    // BASS_ChannelPlay that starts playback, which picks the chunk; volume and pan take effect at
    // once.
    if (freq == 0) s->freq = m.sounds[s->sound].freq;
    if (freq > 0) s->freq = static_cast<DWORD>(freq);
    if (volume != kKeepVolume) s->volume = static_cast<DWORD>(volume);
    if (pan != kKeepPan) s->pan = pan;
    m.ApplyVolume(i);
    m.ApplyPan(i);
    return 1;
}

BASS_ENTRY BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Slot* s = m.FindSlot(handle);
    if (!s) return Fail(kErrorHandle, 0);
    // A null pointer skips that value. The volume is the channel's own, without the global one.
    if (freq) *freq = s->freq;
    if (volume) *volume = s->volume;
    if (pan) *pan = s->pan;
    return 1;
}

BASS_ENTRY BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    Slot* s = m.FindSlot(handle);
    if (!s) return Fail(kErrorHandle, 0);
    // Replaces the whole set. Looping is read when playback starts, so a channel already playing
    // goes on as before.
    s->flags = flags;
    return 1;
}

BASS_ENTRY BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    size_t i = 0;
    Slot* s = m.FindSlot(handle, &i);
    if (!s) {
        Sound* decode = m.FindSound(handle, kKindStream);
        return Fail(decode ? kErrorDecodeOnly : kErrorHandle, 0);
    }
    const int ch = static_cast<int>(i);
    // Without restart a playing channel is left alone, and this counts as success. An idle channel
    // starts from the beginning either way.
    if (Mix_Playing(ch) && !restart) return 1;
    if (m.sounds[s->sound].chunk->alen == 0) {
        // Data without a single frame: the playback ends at once, as a sound of no length.
        Mix_HaltChannel(ch);
        s->started = ++m.playCounter;
        return 1;
    }
    Mix_Chunk* chunk = m.ChunkFor(m.sounds[s->sound], s->freq);
    if (!chunk) return Fail(kErrorMemory, 0);
    m.ApplyVolume(i);
    m.ApplyPan(i);
    // SDL_mixer counts repetitions: -1 loops until the channel is halted, 0 plays the data once.
    if (Mix_PlayChannel(ch, chunk, (s->flags & kSampleLoop) ? -1 : 0) < 0)
        return Fail(kErrorDevice, 0);
    // Counted only once playback has begun; BASS_SampleGetChannel compares these numbers to find
    // the oldest channel.
    s->started = ++m.playCounter;
    return 1;
}

BASS_ENTRY BOOL BASS_ChannelStop(DWORD handle) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    size_t i = 0;
    if (!m.FindSlot(handle, &i)) return Fail(kErrorHandle, 0);
    // The position is not kept, so the next play starts from the beginning; the handle remains
    // valid.
    Mix_HaltChannel(static_cast<int>(i));
    return 1;
}

BASS_ENTRY DWORD BASS_ChannelIsActive(DWORD handle) {
    Mixer& m = TheMixer();
    std::lock_guard guard(m.lock);
    size_t i = 0;
    if (m.FindSlot(handle, &i)) return Mix_Playing(static_cast<int>(i)) ? kActivePlaying : 0;
    // A decoding stream has no mixer channel to ask, so it counts as playing while unread data is
    // left.
    if (Sound* s = m.FindSound(handle, kKindStream))
        return s->readPos < s->chunk->alen ? kActivePlaying : kActiveStopped;
    return Fail(kErrorHandle, kActiveStopped);
}
