// FlashShow: one Flash movie of the show pool, played windowless by a player of the Flash
// module and drawn into an engine surface like any picture. Besides drawing, a show forwards
// playing commands, quality, loop, frame navigation, movie variables and mouse input to its
// player, and collects the movie's FSCommand events in a queue its owner reads once a frame.
//
// Every operation that reaches the player does nothing (or gives the stated default) when the
// show has no player. Frames are counted from 0.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/flash/Player.h"
#include "platform/win/WinTypes.h"

namespace gfx {
class Texture;
}  // namespace gfx

namespace platform {
class Module;
}

namespace media {

enum ShowState : int {
    kShowStopped = 0,  // not loaded, or paused
    kShowPlaying = 1,
    kShowFinished = 2,  // the movie stopped by itself
};

struct FlashCommand {
    std::string command;
    std::string args;
};

class FlashShow;

// What the player talks to: the clock, invalidations (the dirty flag) and FSCommand events
// (pushed to the show's queue).
class FlashShowSite final : public flash::PlayerHost {
public:
    explicit FlashShowSite(FlashShow& owner) : owner_(owner) {}
    std::int64_t NowMilliseconds() override;
    void OnFSCommand(std::string_view command, std::string_view args) override;
    void OnInvalidate() override;

private:
    FlashShow& owner_;
};

class FlashShow {
public:
    // Commands beyond this many unread ones are dropped, so that a movie whose owner does not
    // read them cannot grow the queue without end.
    static constexpr std::size_t kMaxQueuedCommands = 1024;

    FlashShow();
    virtual ~FlashShow();
    FlashShow(const FlashShow&) = delete;
    FlashShow& operator=(const FlashShow&) = delete;

    // Loads the movie file at url (disk, then packs) to play at width x height. With a window
    // the show also gets its own surface of surface width x height (or the movie size when
    // either is 0). False when the movie cannot be read or cannot be played; the earlier
    // movie and its unread commands are gone then too.
    virtual bool Load(const char* url, int width, int height, HWND window, int surfaceWidth,
                      int surfaceHeight);
    // 0 Low, 1 Medium, 2 High; other values count as High.
    virtual void SetQuality(int quality);
    // The oldest queued FSCommand; false when there is none.
    virtual bool PopCommand(std::string& command, std::string& args);
    // Appends a copy (none counts as ""), unless kMaxQueuedCommands are waiting.
    virtual void PushCommand(const char* command, const char* args);
    virtual bool IsPlaying();
    // The player stops; the state stays.
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();
    virtual void Back();
    virtual void Rewind();
    virtual void Forward();
    virtual void GotoFrame(int frame);
    virtual int CurrentFrame();  // -1 without a player, like the three below
    virtual int TotalFrames();
    virtual int FrameNum();
    virtual int PercentLoaded();
    virtual std::string CurrentLabel(const char* target);
    virtual std::int32_t GetBackgroundColor();
    virtual void SetBackgroundColor(std::int32_t rgb);
    virtual bool GetLoop();
    virtual void SetLoop(bool loop);
    virtual void CallFrame(const char* target, int frame);
    virtual void CallLabel(const char* target, const char* label);
    virtual std::string GetVariable(const char* name);
    virtual void SetVariable(const char* name, const char* value);
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y);
    virtual void MouseUp(int x, int y);
    virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Once a frame: 0 exactly once, in the update that sees the movie stop by itself while
    // no pause is in force; 1 otherwise.
    virtual bool Update();
    // out = the show rectangle; true (and the flag cleared) when the picture changed since
    // the last call.
    virtual bool GetDirtyRect(RECT* out);
    // Draws the current frame while Playing: into the target at (x, y), or with none into
    // the own surface at (0, 0); width or height 0 take the movie's. fillWhite fills the
    // rectangle white first. Always 1.
    virtual bool Draw(gfx::Texture* target, int x, int y, int width, int height, bool fillWhite);
    // Writes the own surface as a 32-bit BMP; false without one.
    virtual bool SaveFrame(const char* fileName);
    // Makes the player through the module's FlashCreatePlayer; false without a module, without
    // that entry or when the player cannot be made.
    virtual bool Create(const platform::Module* module);
    virtual void Release();

    ShowState GetState() const { return state_; }
    int GetPauseCount() const { return pauseCount_; }
    std::size_t QueuedCommands() const { return commands_.size(); }
    flash::Player* GetPlayer() const { return player_; }

private:
    friend class FlashShowSite;

    FlashShowSite site_{*this};
    flash::Player* player_ = nullptr;  // the module's; ended with Release
    int pauseCount_ = 0;
    bool dirty_ = false;
    RECT showRect_{};
    std::deque<FlashCommand> commands_;
    ShowState state_ = kShowStopped;
    int width_ = 0, height_ = 0;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    std::unique_ptr<gfx::Texture> surface_;
};

}  // namespace media
