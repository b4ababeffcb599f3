// The element that start-up attaches to the main window until the platform frame exists.
// It is not that frame: it shows no controls. It does the frame's session start (command
// line, launch record, caption, connection to the server), takes the root's window
// messages to follow the connection and the close countdown, writes what the frame would
// show in its chat view to the log, and answers the close request.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/GUI.h"
#include "frame/net/GameConnection.h"
#include "frame/net/LaunchRecord.h"
#include "frame/net/PlatformSession.h"
#include "frame/net/SessionStart.h"
#include "frame/net/SharedData.h"

class StartupFrame : public GUI, private SessionStartHost, private PlatformSessionHost {
public:
    // Window timer of the close countdown and its length in seconds.
    static constexpr UINT_PTR kCloseTimer = 10;
    static constexpr int kCloseSeconds = 10;

    // tokens: the process's command line, the program first.
    explicit StartupFrame(std::vector<std::string> tokens);
    ~StartupFrame() override;

    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    bool OnDraw(int x, int y, int width, int height) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // True lets the window close: at once while the close countdown runs, otherwise after
    // the leave message.
    bool QueryClose();
    bool IsCountdownRunning() const { return closeCounter_ < kCloseSeconds; }

private:
    // SessionStartHost
    bool InitGameUI(const LaunchRecord& record) override;
    HWND NotifyWindow() override;
    // PlatformSessionHost
    void AddChatText(const char* text, int kind) override;
    bool HasTableView() override { return false; }
    void ShowServerNotice(const char* title, const char* text) override;
    void SetOwnUserId(std::uint64_t userId) override {}
    void StartCloseCountdown() override;

    void OnCloseTimer();

    std::vector<std::string> tokens_;
    SharedData shared_;
    LaunchRecord record_{};
    GameConnection connection_;
    PlatformSession session_;
    int closeCounter_ = kCloseSeconds;
};
