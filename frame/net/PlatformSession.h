// The client's side of the platform protocol: what it does with each platform message
// from the server, the three connection messages, the login and the keep-alive. It runs
// on the main thread; the frame owns one and forwards its window messages to it.
//
// Normal order on one connection: connected -> HELLO {1}; server HELLO -> ACK; server KEY
// -> the key is installed, then VERSION (already under the new key); LOGINRESULT 0 or 1 ->
// LOGIN; then relays both ways; KEEPALIVE once the first player record has arrived and
// every 60 s after; LEAVE when the user leaves.
#pragma once

#include <cstdint>

#include "frame/net/GameConnection.h"
#include "frame/net/LaunchRecord.h"
#include "platform/win/WinTypes.h"

// What the session needs from the frame around it.
class PlatformSessionHost {
public:
    // A chat line of the given kind (1 system, 2 red, ...); the text is CP936.
    virtual void AddChatText(const char* text, int kind) = 0;
    // Whether the table view exists (a lost connection only counts down with one).
    virtual bool HasTableView() = 0;
    // A server notice for the table view (only called while it exists).
    virtual void ShowServerNotice(const char* title, const char* text) = 0;
    // The own user id for the player list, so the own row is drawn in its colour.
    virtual void SetOwnUserId(std::uint64_t userId) = 0;
    // Restore the window, bring it to the top and start the close countdown.
    virtual void StartCloseCountdown() = 0;

protected:
    ~PlatformSessionHost() = default;
};

class PlatformSession {
public:
    static constexpr std::int64_t kKeepAliveSeconds = 60;

    PlatformSession(GameConnection& connection, PlatformSessionHost& host)
        : connection_(connection), host_(host) {}

    void SetLaunchRecord(const LaunchRecord& record) { record_ = record; }
    const LaunchRecord& Record() const { return record_; }
    // The version reported in VERSION and in the notice lines; 0 until the table sets it.
    void SetClientVersion(std::uint32_t version) { clientVersion_ = version; }
    std::uint32_t ClientVersion() const { return clientVersion_; }

    // WM_NET_CONNECT, WM_NET_PACKET and WM_NET_CLOSE; false for any other message.
    bool HandleNetMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Parses and handles one platform message. Nothing happens while the connection has no
    // socket. A payload that runs short or exceeds a limit is dropped: what its handler had
    // not done yet is not done, and everything goes on.
    void OnServerMessage(std::uint16_t id, const std::uint8_t* payload, int length);

    // Keep-alive: enabled by the first accepted player record; Update sends one in the first
    // call whose second is past the stored next second and stores that second + 60.
    void EnableKeepAlive() { keepAliveEnabled_ = true; }
    bool KeepAliveEnabled() const { return keepAliveEnabled_; }
    void UpdateKeepAlive(std::int64_t nowMilliseconds);

private:
    void HandleLoginResult(const LoginResult& result);
    void SendLogin();
    void AddNoticeLines(const LoginResult& result);

    GameConnection& connection_;
    PlatformSessionHost& host_;
    LaunchRecord record_{};
    std::uint32_t clientVersion_ = 0;
    bool keepAliveEnabled_ = false;
    // Second 0: the first keep-alive goes out in the first update after the first player
    // record whose second is past it.
    std::int64_t nextKeepAliveSecond_ = 0;
};
