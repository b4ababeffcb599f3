/*
 * Shows one user's video record as a textured rectangle with a text label and steers that user's
 * camera through the video window. OnCreate builds both children and sets the redraw rate;
 * ShowUser then takes the record and remembers the user id that the camera calls use afterwards.
 * No pixels are copied here: the video window writes into the record's texture, and OnUpdate only
 * asks for a repaint on a schedule. The picture's visibility doubles as the switch state that
 * OnMButton reads.
 */
#include "frame/video/VideoPanel.h"

#include <new>
#include <string>

#include "engine/ui/uiQuadCtrl.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/video/MediaWindow.h"
#include "platform/video/AnyChatCore.h"
#include "platform/win/Clock.h"

using namespace gfx;
using namespace ui;

// The panel does not own the video window and checks the pointer only for null, so the window must
// outlive it.
VideoPanel::VideoPanel(MediaWindow* videoWindow) : video_(videoWindow) {}

VideoPanel::~VideoPanel() = default;

bool VideoPanel::OnCreate(int width, int height) {
    auto* label = new (std::nothrow) uiTextCtrl;
    if (!label) return false;
    // Until AddChild the label belongs to this function, so a failed Create has to delete it here.
    if (!label->Create("uiTextCtrl", 0, 0, nullptr, nullptr)) {
        delete label;
        return false;
    }
    AddChild(label, -30, -12);
    label->SetTextColor(0xFFFFFFFFu);
    label_ = label;

    auto* picture = new (std::nothrow) uiQuadCtrl;
    if (!picture) return false;
    if (!picture->Create("uiQuadCtrl", width, height, nullptr, nullptr)) {
        delete picture;
        return false;
    }
    AddChild(picture, 0, 0);
    picture->Show(false);
    picture->EnableInput(false);
    picture->SetQuadRect(0, 0, 0, 0, 0, 255);
    picture_ = picture;
    SetProcess(true);  // the picture's redraw schedule
    SetFps(8);
    return true;
}

bool VideoPanel::ShowUser(int userId) {
    const TextureQuad* record = video_ ? video_->GetUserQuad(userId) : nullptr;
    if (!record) return false;
    if (!picture_ ||
        !picture_->SetQuadRect(record->texture, 0, 0, record->width, record->height, 255)) {
        if (label_) label_->SetText("无效视频");
        Invalidate(nullptr, false);
        return false;
    }
    if (label_) {
        label_->SetTextColor(userId == video_->GetOwnUserId() ? 0xFFFF0000u : 0xFFFFFFFFu);
        std::string name;
        if (video_->GetUserName(userId, name)) {
            const auto id = static_cast<std::uint32_t>(userId);
            label_->SetTextF("%u.%u.%u.%u", id >> 24, (id >> 16) & 0xFF, (id >> 8) & 0xFF,
                             id & 0xFF);
        } else {
            label_->SetTextF("FPS: %d DELAY:%d", fps_, interval_);
        }
    }
    // Stored only once the picture has accepted the texture, so after a failed call the camera
    // functions still act on the previous user.
    userId_ = userId;
    Show(true);
    picture_->Show(true);
    return SetSize(record->width, record->height);
}

bool VideoPanel::ClearQuad() {
    if (!picture_) return false;
    const bool cleared = picture_->SetQuadRect(0, 0, 0, 0, 0, 255);
    Invalidate(nullptr, false);
    return cleared;
}

bool VideoPanel::OpenCamera(bool show) {
    if (!video_ || !video_->CameraOn(userId_)) return false;
    // The result reports the camera switch alone; a ShowUser that finds no record does not turn it
    // into a failure.
    if (show)
        ShowUser(userId_);
    else if (picture_)
        picture_->Show(true);
    return true;
}

bool VideoPanel::CloseCamera() {
    if (!video_ || !video_->CameraOff(userId_)) return false;
    if (picture_) picture_->Show(false);
    if (label_) label_->SetText("视频已关闭");
    return true;
}

bool VideoPanel::IsCameraOpen() {
    DWORD state = 0;
    return video_ && video_->QueryCameraState(userId_, state) && state == brac::kCameraOpen;
}

int VideoPanel::GetCameraState(int userId) {
    return video_ ? video_->GetCameraState(userId) : 0;
}

int VideoPanel::SetFps(int fps) {
    const int previous = fps_;
    // The range keeps the division away from zero and the interval at 10 ms or more; 8 frames a
    // second give 1000 / 8 = 125 ms.
    if (fps >= 1 && fps <= 99 && fps != fps_) {
        fps_ = fps;
        interval_ = 1000 / fps;
    }
    return previous;
}

bool VideoPanel::ShowVideoProperties() {
    return video_ && video_->ShowVideoProperties(nullptr);
}

bool VideoPanel::OnUpdate(float dt) {
    if (picture_ && picture_->IsVisible() && picture_->GetQuad()) {
        // A 64-bit clock never wraps; a schedule that fell behind (a long frame, the first
        // update) starts again from now instead of redrawing on every update to catch up.
        const std::int64_t now = platform::NowMilliseconds();
        if (now > nextRedraw_) {
            // Stepping from the old due time keeps small delays from adding up. With a 125 ms
            // interval and a redraw due at 1000, an update at 1010 sets 1125, while one at 1300
            // finds 1125 already past and sets 1425.
            nextRedraw_ += interval_;
            if (nextRedraw_ <= now) nextRedraw_ = now + interval_;
            Invalidate(nullptr, false);
        }
    }
    return GUI::OnUpdate(dt);
}

void VideoPanel::OnMButton(int, int, GuiMouseKind kind) {
    if (kind != kMouseClick) return;
    if (picture_ && !picture_->IsVisible())
        OpenCamera(true);
    else
        CloseCamera();
}
