// Shared pieces of the connection tests: a message-only window on the test's (main)
// thread whose procedure hands the connection's messages to a handler, a pump, and a
// recording frame for the platform session.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/net/PlatformSession.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace nettest {

struct WindowMessage {
    UINT message;
    WPARAM wParam;
    std::vector<std::uint8_t> payload;  // WM_NET_PACKET: copy of the payload
    bool terminated;                    // WM_NET_PACKET: a zero followed the payload
};

// A message-only window; every message from 1224 to 1226 is recorded and then given to
// the handler (when set).
class NotifyWindow {
public:
    NotifyWindow();
    ~NotifyWindow();
    HWND Handle() const { return hwnd_; }

    std::function<void(UINT, WPARAM, LPARAM)> handler;
    std::vector<WindowMessage> received;

    // Pumps until pred() holds or the timeout passes; returns pred().
    bool PumpUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    void PumpFor(std::chrono::milliseconds duration);
    int Count(UINT message) const;

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

struct ChatLine {
    std::string text;  // CP936
    int kind;
    bool operator==(const ChatLine&) const = default;
};
void PrintTo(const ChatLine& line, std::ostream* os);

class RecordingHost : public PlatformSessionHost {
public:
    void AddChatText(const char* text, int kind) override { lines.push_back({text, kind}); }
    bool HasTableView() override { return tableView; }
    void ShowServerNotice(const char* title, const char* text) override {
        notices.push_back(std::string(title) + "|" + text);
    }
    void SetOwnUserId(std::uint64_t userId) override { ownIds.push_back(userId); }
    void StartCloseCountdown() override { ++countdowns; }

    bool tableView = true;
    std::vector<ChatLine> lines;
    std::vector<std::string> notices;
    std::vector<std::uint64_t> ownIds;
    int countdowns = 0;
};

// Hex text ("04 00 01 00") to bytes.
std::vector<std::uint8_t> Hex(const std::string& hex);

}  // namespace nettest
