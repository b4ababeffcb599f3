// Stands in for the client program in the launch test: starts the session from its command
// line and launch record exactly as the frame does, logs in to the server the record names,
// leaves and exits 0; any failure exits non-zero. Runs the real network module.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "frame/net/NetLibrary.h"
#include "frame/net/PlatformSession.h"
#include "frame/net/SessionStart.h"
#include "platform/win/Clock.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace core;

namespace {

// One object serves as host to both the start and the session, and the wait in main only watches
// the two flags it sets.
class StandIn : public SessionStartHost, public PlatformSessionHost {
public:
    bool InitGameUI(const LaunchRecord& record) override {
        // StartSession calls this before it connects, so the session has the record by the time
        // the server can answer.
        session.SetLaunchRecord(record);
        return true;
    }
    HWND NotifyWindow() override { return window; }
    void AddChatText(const char* text, int kind) override {
        std::printf("line %d %s\n", kind, text);
    }
    bool HasTableView() override { return true; }
    void ShowServerNotice(const char*, const char*) override {}
    void SetOwnUserId(std::uint64_t id) override {
        ownId = id;
        loggedIn = true;
    }
    // Counts as a failed login and ends the wait in main before its deadline.
    void StartCloseCountdown() override { failed = true; }

    HWND window = nullptr;
    GameConnection connection;
    // Takes a reference to the connection, which therefore has to be declared, and so constructed,
    // before it.
    PlatformSession session{connection, *this};
    std::uint64_t ownId = 0;
    bool loggedIn = false;
    bool failed = false;
};

// The window procedure is a plain function and reaches the client through this pointer.
StandIn* g_client = nullptr;

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Network events arrive as window messages; whatever the session does not take goes to the
    // default handling.
    if (g_client && g_client->session.HandleNetMessage(message, wParam, lParam, &result))
        return result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// The exit code tells the step that failed: 2 the runtime directory, 3 the network library, 4 the
// session start, 5 the login.
int main(int argc, char** argv) {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    if (!dir || !SetWorkDirectory(dir)) return 2;
    // Declared before the client, so it is destroyed after the client and its connection.
    NetLibrary library;
    if (!library.Load()) {
        // Beside the modules rather than beside this program.
        if (!library.Load((std::string(dir) + "/Corvane.dll").c_str())) return 3;
    }
    platform::HeadlessBackend::Install();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = "StandInClient";
    RegisterClassExA(&wc);
    StandIn client;
    g_client = &client;
    client.window = CreateWindowExA(0, "StandInClient", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    client.session.SetClientVersion(120081117);

    const std::vector<std::string> tokens(argv, argv + argc);
    SharedData shared;
    LaunchRecord record{};
    if (!StartSession(tokens, shared, record, client.connection, client)) return 4;

    const std::int64_t deadline = platform::NowMilliseconds() + 10000;
    // Login only advances while messages are dispatched, since the flags are set from the window
    // procedure. The loop gives up after 10 seconds.
    while (!client.loggedIn && !client.failed && platform::NowMilliseconds() < deadline) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(1);
    }
    // Reached after a failure as well as after the deadline, and both give 5.
    if (!client.loggedIn) return 5;
    std::printf("own %llu\n", static_cast<unsigned long long>(client.ownId));
    // Leaving has to be sent while the connection is still open.
    client.connection.SendLeave();
    client.connection.Disconnect();
    DestroyWindow(client.window);
    g_client = nullptr;
    return 0;
}
