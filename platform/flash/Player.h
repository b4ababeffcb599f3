// The movie player of the Flash module: one windowless player per show. It plays a subset of
// SWF (see SwfMovie.h) and draws the current frame into a 32-bit surface owned by the caller.
// The player never reads files, clocks or windows itself: its host hands it the movie's bytes,
// answers the time and receives its events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace flash {

// A caller's 32-bit surface: pixels 0xAARRGGBB, `pitch` pixels from one row to the next.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// What the player asks of and tells its host. All calls come from the thread that drives
// the player.
class PlayerHost {
public:
    // Milliseconds of a monotonic clock; the timeline advances by it.
    virtual std::int64_t NowMilliseconds() = 0;
    // The movie ran fscommand(command, args) (a getURL to "FSCommand:command").
    virtual void OnFSCommand(std::string_view command, std::string_view args) = 0;
    // The picture changed; the whole movie counts as dirty.
    virtual void OnInvalidate() = 0;

protected:
    ~PlayerHost() = default;
};

enum class Quality { kLow = 0, kMedium = 1, kHigh = 2 };

// Frames are counted from 0, as the control counts them. Timeline paths are "" or "/" for
// the main timeline and "/name/name" (or "_root.name") for named sprite instances.
class Player {
public:
    // Deletes the player (inside the module that made it).
    virtual void Release() = 0;
    virtual void SetHost(PlayerHost* host) = 0;

    // Parses a movie; false (and no movie) when it is not one the player can read. A loaded
    // movie enters its first frame at the first moment the player is driven after this.
    virtual bool LoadMovie(const std::uint8_t* data, std::size_t size) = 0;
    virtual bool HasMovie() const = 0;
    virtual int StageWidth() const = 0;  // pixels
    virtual int StageHeight() const = 0;
    virtual double FrameRate() const = 0;

    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    // The Playing property: brings the timeline up to the clock first.
    virtual bool IsPlaying() = 0;
    virtual void SetPlaying(bool playing) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Rewind() = 0;
    virtual void GotoFrame(int frame) = 0;
    virtual int CurrentFrame() = 0;
    virtual int TotalFrames() const = 0;
    virtual int PercentLoaded() const = 0;
    virtual std::string CurrentLabel(std::string_view target) = 0;
    virtual void CallFrame(std::string_view target, int frame) = 0;
    virtual void CallLabel(std::string_view target, std::string_view label) = 0;
    virtual std::string GetVariable(std::string_view name) const = 0;
    virtual void SetVariable(std::string_view name, std::string_view value) = 0;
    // 0xRRGGBB.
    virtual std::int32_t BackgroundColor() const = 0;
    virtual void SetBackgroundColor(std::int32_t rgb) = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetQuality(Quality quality) = 0;
    // Window messages (mouse input) for the movie; the subset has no buttons, so they are
    // taken and answered with 0.
    virtual long WindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

    // Brings the timeline up to the clock, then draws the current frame over the target,
    // the stage fitted into (x, y, width, height) keeping its proportions and centred;
    // nothing outside `clip` (left, top, right, bottom within the target) is touched.
    virtual void Draw(const PixelTarget& target, int x, int y, int width, int height, int clipLeft,
                      int clipTop, int clipRight, int clipBottom) = 0;

protected:
    ~Player() = default;
};

}  // namespace flash
