/*
 * Drives one flash::Player on behalf of a show. Create makes the player and attaches the site,
 * Load hands it a movie, and then Update follows the playing state while Draw renders the picture.
 * The player calls back through the site, which sets the dirty flag and fills the command queue.
 * The show's state and pause count are kept here, apart from the player's own playing flag, which
 * Update compares with the state.
 */
#include "engine/media/FlashShow.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Files.h"
#include "engine/core/HostFile.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "platform/flash/FlashModule.h"
#include "platform/module/Module.h"
#include "platform/win/Clock.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;

namespace media {

std::int64_t FlashShowSite::NowMilliseconds() {
    return platform::NowMilliseconds();
}

void FlashShowSite::OnFSCommand(std::string_view command, std::string_view args) {
    // The views need not end in a zero byte, so they are copied into strings first. PushCommand
    // takes C strings, so text after an embedded zero is lost.
    owner_.PushCommand(std::string(command).c_str(), std::string(args).c_str());
}

void FlashShowSite::OnInvalidate() {
    owner_.dirty_ = true;
}

FlashShow::FlashShow() = default;

FlashShow::~FlashShow() {
    Release();
}

bool FlashShow::Create(const platform::Module* module) {
    // A show that already has a player keeps it, whatever module is passed.
    if (player_) return true;
    if (!module) return false;
    auto create = module->Entry<FlashCreatePlayerFn>(flash::kCreatePlayerEntry);
    if (!create) return false;
    player_ = create(flash::kModuleVersion);
    if (!player_) return false;
    player_->SetHost(&site_);
    return true;
}

void FlashShow::Release() {
    if (player_) {
        // The site is detached before the player is released. Clearing the pointer lets the
        // destructor call Release again after an explicit one without effect.
        player_->SetHost(nullptr);
        player_->Release();
        player_ = nullptr;
    }
}

bool FlashShow::Load(const char* url, int width, int height, HWND window, int surfaceWidth,
                     int surfaceHeight) {
    if (!player_) return false;
    // Nothing of an earlier movie stays: neither its unread commands nor, when this file
    // cannot be read, its frames.
    commands_.clear();
    DWORD size = 0;
    FileBufferPtr file(url ? LoadFile(url, &size) : nullptr);
    if (!player_->LoadMovie(file.get(), file ? size : 0)) return false;
    // A pause count carried over from before the load keeps the player from being started here.
    if (pauseCount_ == 0) player_->Play();
    width_ = width;
    height_ = height;
    showRect_ = RECT{0, 0, width, height};
    if (window) {
        // The surface size counts only when both sides are given: 800 by 0 with a 320 by 240 movie
        // makes a 320 by 240 surface.
        const int w = surfaceWidth != 0 && surfaceHeight != 0 ? surfaceWidth : width;
        const int h = surfaceWidth != 0 && surfaceHeight != 0 ? surfaceHeight : height;
        // A surface that already has the wanted size is kept, with its old pixels, instead of
        // being made again.
        if (w > 0 && h > 0 && (!surface_ || w != surfaceWidth_ || h != surfaceHeight_)) {
            try {
                surface_ = std::make_unique<Texture>(w, h, 0xFFFFFFFFu);
                surfaceWidth_ = w;
                surfaceHeight_ = h;
            } catch (int) {
                // Load still succeeds without a surface. The stored sizes are not reset, but the
                // missing surface alone makes the next Load with a window try again.
                surface_.reset();
            }
        }
    }
    // Commands the player pushed while loading or starting the movie are dropped as well.
    commands_.clear();
    state_ = kShowPlaying;
    return true;
}

void FlashShow::SetQuality(int quality) {
    if (!player_) return;
    player_->SetQuality(quality == 0   ? flash::Quality::kLow
                        : quality == 1 ? flash::Quality::kMedium
                                       : flash::Quality::kHigh);
}

bool FlashShow::PopCommand(std::string& command, std::string& args) {
    if (commands_.empty()) return false;
    command = std::move(commands_.front().command);
    args = std::move(commands_.front().args);
    commands_.pop_front();
    return true;
}

void FlashShow::PushCommand(const char* command, const char* args) {
    // A full queue drops the new command, so those already waiting keep their place and order.
    if (commands_.size() >= kMaxQueuedCommands) return;
    commands_.push_back(FlashCommand{command ? command : "", args ? args : ""});
}

bool FlashShow::IsPlaying() {
    return player_ && player_->IsPlaying();
}

void FlashShow::Stop() {
    if (player_) player_->SetPlaying(false);
}

void FlashShow::Pause() {
    // Pauses nest: only the first one stops the player, and two calls need two Resume calls. A
    // finished show stays finished, but the pause is still counted.
    ++pauseCount_;
    if (state_ != kShowFinished) state_ = kShowStopped;
    if (pauseCount_ == 1 && player_) player_->StopPlay();
}

void FlashShow::Resume() {
    // The count does not go below 0. A Resume with nothing paused still reaches the branch below
    // and calls Play.
    if (pauseCount_ > 0) --pauseCount_;
    if (pauseCount_ == 0 && player_ && state_ != kShowFinished) {
        state_ = kShowPlaying;
        player_->Play();
    }
}

// Like the three moves below, this tells the player to play after moving; neither the show's state
// nor its pause count changes.
void FlashShow::Back() {
    if (!player_) return;
    player_->Back();
    player_->Play();
}

void FlashShow::Rewind() {
    if (!player_) return;
    player_->Rewind();
    player_->Play();
}

void FlashShow::Forward() {
    if (!player_) return;
    player_->Forward();
    player_->Play();
}

void FlashShow::GotoFrame(int frame) {
    if (!player_) return;
    player_->GotoFrame(frame);
    player_->Play();
}

int FlashShow::CurrentFrame() {
    return player_ ? player_->CurrentFrame() : -1;
}

int FlashShow::TotalFrames() {
    return player_ ? player_->TotalFrames() : -1;
}

int FlashShow::FrameNum() {
    return player_ ? player_->CurrentFrame() : -1;
}

int FlashShow::PercentLoaded() {
    return player_ ? player_->PercentLoaded() : -1;
}

std::string FlashShow::CurrentLabel(const char* target) {
    return player_ ? player_->CurrentLabel(target ? target : "") : std::string();
}

std::int32_t FlashShow::GetBackgroundColor() {
    return player_ ? player_->BackgroundColor() : 0;
}

void FlashShow::SetBackgroundColor(std::int32_t rgb) {
    if (player_) player_->SetBackgroundColor(rgb);
}

bool FlashShow::GetLoop() {
    return player_ && player_->Loop();
}

void FlashShow::SetLoop(bool loop) {
    if (player_) player_->SetLoop(loop);
}

void FlashShow::CallFrame(const char* target, int frame) {
    if (player_) player_->CallFrame(target ? target : "", frame);
}

void FlashShow::CallLabel(const char* target, const char* label) {
    if (player_) player_->CallLabel(target ? target : "", label ? label : "");
}

std::string FlashShow::GetVariable(const char* name) {
    return player_ && name ? player_->GetVariable(name) : std::string();
}

void FlashShow::SetVariable(const char* name, const char* value) {
    if (player_ && name) player_->SetVariable(name, value ? value : "");
}

namespace {

// Packs a point as Windows mouse messages carry it, x in the low word and y in the high word. The
// masks cut negative values to 16 bits, so that the sign bits of x cannot spill into y: (-1, 2)
// gives 0x0002FFFF.
LPARAM PointParam(int x, int y) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(x) & 0xFFFF) |
                               (static_cast<std::uint32_t>(y) & 0xFFFF) << 16);
}

}  // namespace

void FlashShow::MouseMove(int x, int y) {
    SendMessage(WM_MOUSEMOVE, 0, PointParam(x, y));
}

void FlashShow::MouseDown(int x, int y) {
    SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, y));
}

void FlashShow::MouseUp(int x, int y) {
    SendMessage(WM_LBUTTONUP, 0, PointParam(x, y));
}

LRESULT FlashShow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return player_ ? player_->WindowMessage(message, wParam, lParam) : 0;
}

bool FlashShow::Update() {
    if (state_ != kShowPlaying) return true;
    // Leaving kShowPlaying here is what makes the false result appear only once, since later
    // updates return early. Pause also leaves that state, so a nonzero count at this point comes
    // from a Load made during a pause.
    if (player_ && !player_->IsPlaying()) {
        state_ = kShowFinished;
        return pauseCount_ != 0;
    }
    return true;
}

bool FlashShow::GetDirtyRect(RECT* out) {
    // This is the whole show rectangle set by Load, not the part that changed. The flag is cleared
    // even when out is null.
    if (out) *out = showRect_;
    const bool was = dirty_;
    dirty_ = false;
    return was;
}

bool FlashShow::Draw(Texture* target, int x, int y, int width, int height, bool fillWhite) {
    // A paused or finished show leaves the target as it is, without the white fill, and still
    // returns true.
    if (state_ != kShowPlaying || !player_) return true;
    if (!target) {
        if (!surface_) return true;
        target = surface_.get();
        x = y = 0;
    }
    // Each side is replaced on its own: 0 by 100 for a 320 by 240 movie draws 320 by 100.
    if (width == 0) width = width_;
    if (height == 0) height = height_;
    if (fillWhite) target->FillRect(x, y, width, height, 0xFFFFFFFFu);
    const flash::PixelTarget pixels{target->GetPixels(), target->GetWidth(), target->GetHeight(),
                                    target->GetPitch()};
    player_->Draw(pixels, x, y, width, height, 0, 0, target->GetWidth(), target->GetHeight());
    return true;
}

bool FlashShow::SaveFrame(const char* fileName) {
    if (!surface_ || !fileName) return false;
    std::FILE* file = core::OpenHostStream(fileName, "wb");
    if (!file) return false;
    // The movie and the surface may differ in size, so the smaller of each side is written: a 640
    // by 480 movie on a 320 by 240 surface saves 320 by 240.
    const bool ok =
        WriteBMP(file, surface_->GetPixels(), surface_->GetPitch(),
                 std::min(width_, surface_->GetWidth()), std::min(height_, surface_->GetHeight()));
    // fclose comes first in the test so that the file is closed even after a failed write. Its
    // result counts because buffered data may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

}  // namespace media
