// VideoPanel: one video user's picture (a texture rectangle from the video window) with a
// small label. While a picture is shown the panel redraws itself at its frame rate, so that
// the frames the video window copies into the texture become visible; a middle-button click
// switches the user's camera off and on.
#pragma once

#include <cstdint>

#include "engine/ui/GUI.h"

class MediaWindow;
namespace ui {
class uiQuadCtrl;
class uiTextCtrl;
}  // namespace ui

class VideoPanel : public ui::GUI {
public:
    explicit VideoPanel(MediaWindow* videoWindow);
    ~VideoPanel() override;
    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    void OnMButton(int x, int y, ui::GuiMouseKind kind) override;

    // Shows the user's picture record (-1 or the own id: the own one); false without one.
    bool ShowUser(int userId);
    bool ClearQuad();
    // show: also shows the user again (ShowUser); otherwise only the picture.
    bool OpenCamera(bool show);
    bool CloseCamera();
    bool IsCameraOpen();
    int GetCameraState(int userId);
    // 1 to 99 frames a second; returns the previous rate.
    int SetFps(int fps);
    int GetFps() const { return fps_; }
    bool ShowVideoProperties();

    int GetUserId() const { return userId_; }
    ui::uiQuadCtrl* GetPicture() const { return picture_; }
    ui::uiTextCtrl* GetLabel() const { return label_; }

private:
    MediaWindow* video_;
    ui::uiQuadCtrl* picture_ = nullptr;
    ui::uiTextCtrl* label_ = nullptr;
    int fps_ = 0;
    int interval_ = 0;
    std::int64_t nextRedraw_ = 0;  // milliseconds of the 64-bit clock
    int userId_ = 0;
};
