/*
 * Runs a session from the top element: OnCreate starts it from the command-line tokens, OnUpdate
 * keeps it alive, and WndProc feeds it window messages. The session calls back through the host
 * methods, which write to the log, set the caption or start the close countdown. The countdown
 * runs on a window timer whose ticks also come in through WndProc.
 */
#include "frame/app/StartupFrame.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/gfx/Painter.h"
#include "platform/win/Clock.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

constexpr std::uint32_t kBackground = 0xFF1F5C3A;
constexpr std::uint32_t kTextColour = 0xFFFFFFFF;

}  // namespace

// session_ is built from connection_, so the class must go on declaring connection_ first.
StartupFrame::StartupFrame(std::vector<std::string> tokens)
    : tokens_(std::move(tokens)), session_(connection_, *this) {}

StartupFrame::~StartupFrame() {
    // The socket goes first, so no hand-over of the network thread reaches a half-destroyed
    // element.
    // The root is being torn down around this element, so nothing of it is touched here;
    // the window's timers end with the window.
    connection_.Disconnect();
}

bool StartupFrame::OnCreate(int width, int height) {
    std::string line;
    for (const std::string& token : tokens_) line += (line.empty() ? "" : " ") + token;
    LogPrintf(0, "CommandLine:%s", line.c_str());
    SetRootRole(kRoleMessageHandler);
    // A false return makes the attach fail, and the caller then deletes this element. session_
    // gets the record only after a successful start.
    if (!StartSession(tokens_, shared_, record_, connection_, *this)) return false;
    session_.SetLaunchRecord(record_);
    return true;
}

bool StartupFrame::OnUpdate(float dt) {
    session_.UpdateKeepAlive(platform::NowMilliseconds());
    return GUI::OnUpdate(dt);
}

bool StartupFrame::OnDraw(int x, int y, int width, int height) {
    if (Painter* painter = GetPainter()) {
        painter->FillRect(nullptr, x, y, width, height, kBackground);
        const std::string room(record_.RoomName());
        if (!room.empty())
            painter->DrawText(nullptr, x + 16, y + 16, 0, 0, kTextColour, room.c_str());
    }
    return GUI::OnDraw(x, y, width, height);
}

LRESULT StartupFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The session sees each message first; one it handles reaches neither the timer test nor the
    // base class.
    if (session_.HandleNetMessage(message, wParam, lParam, &result)) return result;
    if (message == WM_TIMER && wParam == kCloseTimer) {
        OnCloseTimer();
        return 0;
    }
    return GUI::WndProc(message, wParam, lParam);
}

bool StartupFrame::QueryClose() {
    HWND window = GetHwnd();
    if (window && IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (window) BringWindowToTop(window);
    // Becomes true at the first tick, when closeCounter_ drops from 10 to 9; from then on no leave
    // message is sent.
    if (IsCountdownRunning()) return true;
    connection_.SendLeave();
    return true;
}

bool StartupFrame::InitGameUI(const LaunchRecord& record) {
    // Without a window the caption is skipped and the start still counts as successful.
    if (HWND window = GetHwnd()) {
        SetForegroundWindow(window);
        const std::string caption(record.Caption());
        SetWindowTextA(window, caption.c_str());
    }
    return true;
}

HWND StartupFrame::NotifyWindow() {
    return GetHwnd();
}

void StartupFrame::AddChatText(const char* text, int kind) {
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    LogPrintf(0, "%s", text);
}

void StartupFrame::ShowServerNotice(const char* title, const char* text) {
    LogPrintf(0, "%s %s", title, text);
}

void StartupFrame::StartCloseCountdown() {
    HWND window = GetHwnd();
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
    SetTimer(window, kCloseTimer, 1000, nullptr);
}

void StartupFrame::OnCloseTimer() {
    --closeCounter_;
    // Ticks one to nine announce 9 down to 1; the tenth reaches 0, stops the timer and posts the
    // quit message.
    if (closeCounter_ > 0) {
        char line[64];
        std::snprintf(line, sizeof line, "自动关闭倒计时,剩余%d秒", closeCounter_);
        AddChatText(line, 1);
    } else {
        KillTimer(GetHwnd(), kCloseTimer);
        PostQuitMessage(0);
    }
}
