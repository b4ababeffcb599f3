// Fuzzes the receive path: framing in the connection's buffer, deciphering, the platform
// message readers and the deferred queue. The input is a chunk size (first byte) and then
// plain packets in wire framing (u16 length, u16 id, payload); each payload is enciphered
// under the key the client holds at that point, so the readers see the fuzzer's bytes. A
// last packet may announce more than follows, or more than the buffer can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/BuildSettings.h"
#include "frame/net/GameConnection.h"
#include "frame/net/PacketCipher.h"
#include "frame/net/PlatformSession.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/frame/net/FakeSocket.h"

namespace {

class QuietHost : public PlatformSessionHost {
public:
    void AddChatText(const char*, int) override {}
    bool HasTableView() override { return true; }
    void ShowServerNotice(const char*, const char*) override {}
    void SetOwnUserId(std::uint64_t) override {}
    void StartCloseCountdown() override {}
};

struct Harness {
    nettest::FakeSocket socket;
    QuietHost host;
    GameConnection connection{&nettest::MakeFakeSocket};
    PlatformSession session{connection, host};
    HWND window = nullptr;
};

Harness* g_harness = nullptr;

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (g_harness && g_harness->session.HandleNetMessage(message, wParam, lParam, &result))
        return result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

Harness& Setup() {
    static Harness* harness = [] {
        platform::HeadlessBackend::Install();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Procedure;
        wc.lpszClassName = "NetFuzzWindow";
        RegisterClassExA(&wc);
        auto* h = new Harness;
        h->window = CreateWindowExA(0, "NetFuzzWindow", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
        h->session.SetClientVersion(120081117);
        nettest::g_fakeSocket = &h->socket;
        g_harness = h;
        return h;
    }();
    return *harness;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = Setup();
    h.socket.sent.clear();
    h.socket.chunks.clear();
    if (!h.connection.Connect(h.window, "127.0.0.1", "1")) return 0;
    h.socket.sink->OnConnect(&h.socket, 0);

    if (size == 0) return 0;
    const std::size_t chunk = data[0] == 0 ? 1 : data[0] * 8u;
    // Build the wire bytes, enciphering as the server would.
    PacketCipher mirror;
    std::vector<std::uint8_t> wire;
    std::size_t at = 1;
    while (at + 4 <= size) {
        const std::size_t declared = data[at] | (data[at + 1] << 8);
        const std::uint16_t id = static_cast<std::uint16_t>(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        const std::size_t actual = declared < size - at ? declared : size - at;
        std::vector<std::uint8_t> payload(data + at, data + at + actual);
        at += actual;
        mirror.Encrypt(payload.data(), payload.data(), static_cast<int>(payload.size()),
                       build_settings::kCipherIv, 0);
        wire.insert(wire.end(), data + at - actual - 4, data + at - actual);
        wire.insert(wire.end(), payload.begin(), payload.end());
        if (id == 12 && actual >= 1 && actual >= 1u + data[at - actual] && data[at - actual] <= 32)
            mirror.SetKey(data + at - actual + 1, data[at - actual]);
    }
    for (std::size_t i = 0; i < wire.size() && h.connection.GetSocket(); i += chunk) {
        const std::size_t n = wire.size() - i < chunk ? wire.size() - i : chunk;
        h.socket.Arrive(std::vector<std::uint8_t>(wire.begin() + static_cast<long>(i),
                                                  wire.begin() + static_cast<long>(i + n)));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    std::uint16_t id = 0, length = 0;
    while (const std::uint8_t* record = h.connection.PeekPacket(&id, &length)) {
        // Only records of 1 to 2048 bytes are ever queued.
        if (record == nullptr || length == 0 || length > PacketRecord::kMaxData) __builtin_trap();
        h.connection.PopPacket();
    }
    h.connection.Disconnect();
    return 0;
}
