// What the card table does with the video window, for the loopback tests: logs in on the
// connection, enters the room on the login, gives each user who enters a panel in a 2 x 2
// grid of the seats element, shows the picture at the user's first frame and clears it when
// the user leaves.
#pragma once

#include <map>
#include <string>

#include "engine/ui/GUI.h"
#include "frame/video/MediaWindow.h"
#include "frame/video/VideoPanel.h"
#include "frame/view/VideoEventSink.h"

namespace videotest {

class VideoSeats : public VideoEventSink {
public:
    static constexpr int kCellWidth = 320;
    static constexpr int kCellHeight = 240;

    VideoSeats(MediaWindow& media, ui::GUI& seats) : media_(media), seats_(seats) {}

    void OnVideoConnect(int ok) override {
        if (ok) media_.Login("Player", "");
    }
    void OnVideoLinkClose() override {}
    void OnVideoUserState(int, int) override {}
    void OnVideoLogin(int, int error) override {
        if (!error) media_.EnterRoom(8, nullptr);
    }
    void OnVideoUserEnter(int userId, int error) override {
        if (error || panels.contains(userId) || panels.size() >= 4) return;
        VideoPanel* panel = media_.CreateVideoPanel();
        if (!panel) return;
        const int index = static_cast<int>(panels.size());
        seats_.AddChild(panel, (index % 2) * kCellWidth, (index / 2) * kCellHeight);
        panels[userId] = panel;
    }
    void OnVideoUserLeave(int userId, int) override {
        if (auto it = panels.find(userId); it != panels.end()) it->second->ClearQuad();
    }
    void OnVideoFirstFrame(int userId, int) override {
        if (auto it = panels.find(userId); it != panels.end()) {
            it->second->ShowUser(userId);
            ++firstFrames;
        }
    }

    std::map<int, VideoPanel*> panels;
    int firstFrames = 0;

private:
    MediaWindow& media_;
    ui::GUI& seats_;
};

}  // namespace videotest
