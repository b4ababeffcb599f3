// The player behind the Flash module's Player interface: a parsed movie, its display lists
// (the main timeline and one per sprite instance), the timeline clock and the actions.
//
// Timing: the main timeline shows frame 0 from the first moment it is driven and moves one
// frame per 1 / frame-rate seconds of the host's clock while playing; every sprite instance
// moves with it (looping) from the frame after it was placed. After the last frame a looping
// movie goes back to frame 0; a movie that does not loop stops playing once the last frame
// has had its time. A rate of 0 counts as 12 frames a second. One drive of the clock moves at
// most kMaxCatchUp frames; time beyond that is dropped.
//
// Actions (DoAction): nextFrame, prevFrame, play, stop, gotoFrame, gotoLabel, getURL,
// setTarget, constant pools, push, pop, getURL2, gotoFrame2, getVariable and setVariable.
// A getURL to "FSCommand:command" with the target as its argument text goes to the host;
// other addresses are ignored. Other actions are skipped; a jump or branch ends its list.
// Frame actions run after the frame's display-list changes, at most kMaxActionRuns lists per
// drive.
//
// Bounds: sprites nest at most kMaxNesting deep, at most kMaxPlaced objects stand on all
// display lists together (places beyond are ignored); one drive applies at most kMaxWork
// display-list changes and actions, and one Draw lays at most kMaxDrawEdges edges and walks
// at most about kMaxDrawWork rows and cells of coverage; work beyond is left undone. An action list
// whose stack holds more than kMaxStackBytes of text ends there; the variables hold at most
// kMaxVariableBytes of names and values (a setting beyond is ignored) and go with the movie.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/flash/Player.h"
#include "platform/flash/SwfMovie.h"
#include "platform/flash/SwfRaster.h"

namespace flash {

class SwfPlayer final : public Player {
public:
    static constexpr int kMaxCatchUp = 256;
    static constexpr int kMaxActionRuns = 1024;
    static constexpr int kMaxNesting = 8;
    static constexpr std::size_t kMaxPlaced = 65536;
    static constexpr std::size_t kMaxWork = 1u << 22;
    static constexpr std::size_t kMaxDrawEdges = 1u << 22;
    static constexpr std::size_t kMaxDrawWork = 1u << 23;
    static constexpr std::size_t kMaxStackBytes = 1u << 20;
    static constexpr std::size_t kMaxVariableBytes = 1u << 20;

    SwfPlayer();
    ~SwfPlayer();

    void Release() override { delete this; }
    void SetHost(PlayerHost* host) override { host_ = host; }
    bool LoadMovie(const std::uint8_t* data, std::size_t size) override;
    bool HasMovie() const override { return movie_ != nullptr; }
    int StageWidth() const override;
    int StageHeight() const override;
    double FrameRate() const override;

    void Play() override;
    void StopPlay() override { playing_ = false; }
    bool IsPlaying() override;
    void SetPlaying(bool playing) override;
    void Back() override;
    void Forward() override;
    void Rewind() override { GotoFrame(0); }
    void GotoFrame(int frame) override;
    int CurrentFrame() override;
    int TotalFrames() const override;
    int PercentLoaded() const override { return movie_ ? 100 : 0; }
    std::string CurrentLabel(std::string_view target) override;
    void CallFrame(std::string_view target, int frame) override;
    void CallLabel(std::string_view target, std::string_view label) override;
    std::string GetVariable(std::string_view name) const override;
    void SetVariable(std::string_view name, std::string_view value) override;
    std::int32_t BackgroundColor() const override { return background_; }
    void SetBackgroundColor(std::int32_t rgb) override { background_ = rgb & 0xFFFFFF; }
    bool Loop() const override { return loop_; }
    void SetLoop(bool loop) override { loop_ = loop; }
    void SetQuality(Quality quality) override { quality_ = quality; }
    long WindowMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    void Draw(const PixelTarget& target, int x, int y, int width, int height, int clipLeft,
              int clipTop, int clipRight, int clipBottom) override;

    // Brings the timeline up to the host's clock.
    void Sync();

private:
    struct TimelineState;
    struct Instance {
        std::uint16_t character = 0;
        Matrix matrix;
        ColorTransform cxform;
        std::uint16_t ratio = 0;
        std::string name;
        std::uint16_t clipDepth = 0;
        std::unique_ptr<TimelineState> sprite;
    };
    struct TimelineState {
        TimelineState(SwfPlayer& owner, const Timeline* timeline, std::uint64_t parent);
        ~TimelineState();
        TimelineState(const TimelineState&) = delete;
        TimelineState& operator=(const TimelineState&) = delete;

        SwfPlayer& owner;
        const Timeline* timeline;
        std::uint64_t id;
        std::uint64_t parent;  // 0 for the main timeline
        std::uint64_t bornStep;
        int frame = -1;  // -1 before the first frame is entered
        bool playing = true;
        std::map<std::uint16_t, Instance> list;
    };
    struct PendingActions {
        std::uint64_t timeline;
        const std::vector<std::uint8_t>* code;
    };

    void Start();
    void Step();
    void StepSprites(TimelineState& tl);
    void Goto(TimelineState& tl, int frame);
    void Apply(TimelineState& tl, const PlaceOp& op);
    void NewSprite(TimelineState& tl, Instance& instance);
    void Queue(const TimelineState& tl, int frame);
    void RunPending();
    void Run(std::uint64_t timeline, const std::vector<std::uint8_t>& code);
    void Url(std::string_view url, std::string_view target);
    TimelineState* Find(std::uint64_t id);
    TimelineState* Resolve(TimelineState* from, std::string_view path);
    int Nesting(const TimelineState& tl);
    void Invalidate();
    std::int64_t Now();

    void DrawList(const TimelineState& tl, const Matrix& m, const ColorTransform& cx,
                  const PixelTarget& target, const Box& clip, int nesting);
    void DrawShape(const Shape& shape, const Matrix& m, const ColorTransform& cx,
                   const PixelTarget& target, const Box& clip);
    // Whether this Draw has walked more than kMaxDrawWork rows and cells.
    bool OverWork() const { return raster_.Work() > kMaxDrawWork; }

    PlayerHost* host_ = nullptr;
    std::unique_ptr<Movie> movie_;
    std::unordered_map<std::uint64_t, TimelineState*> live_;
    std::uint64_t nextId_ = 1;
    std::uint64_t step_ = 0;
    std::size_t placed_ = 0;
    std::size_t work_ = 0;       // of this drive
    std::size_t drawEdges_ = 0;  // of this Draw
    std::unique_ptr<TimelineState> root_;
    std::deque<PendingActions> pending_;
    bool started_ = false;
    bool playing_ = false;
    bool loop_ = true;
    Quality quality_ = Quality::kHigh;
    std::int64_t last_ = 0;
    double carry_ = 0;
    std::int32_t background_ = 0xFFFFFF;
    std::map<std::string, std::string, std::less<>> variables_;
    std::size_t variableBytes_ = 0;  // names and values together
    Rasterizer raster_;
};

}  // namespace flash
