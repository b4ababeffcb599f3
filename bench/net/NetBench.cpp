// Throughput of the receive and send paths: the cipher over packet-sized payloads, the
// message readers, and a whole receive (framing, deciphering, hand-over) of a batch of
// packets on the main thread.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "config/BuildSettings.h"
#include "frame/net/ByteStream.h"
#include "frame/net/GameConnection.h"
#include "frame/net/PacketCipher.h"
#include "frame/net/PlatformProtocol.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

// Times three stages of the network path on their own: enciphering a payload, reading one notice
// record, and taking in a batch of packets. The receive run fills a shared socket object with
// framed packets, hands it to the connection through a factory function, and calls the receive
// handler directly on each pass. Packets come out as window messages, which the window procedure
// counts for the item rate.
void BM_CipherPayload(benchmark::State& state) {
    PacketCipher cipher;
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        cipher.Encrypt(payload.data(), payload.data(), static_cast<int>(payload.size()),
                       build_settings::kCipherIv, 0);
        benchmark::DoNotOptimize(payload.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CipherPayload)->Arg(8)->Arg(322)->Arg(2044)->Arg(10236);

void BM_ReadNotice(benchmark::State& state) {
    // The 5 counts the letters of the title and the 100 counts the x bytes added below, so
    // changing either text means changing its count.
    std::vector<std::uint8_t> wire = {1, 5, 'T', 'i', 't', 'l', 'e', 100};
    wire.insert(wire.end(), 100, 'x');
    const std::uint8_t tail[] = {1, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0};
    wire.insert(wire.end(), tail, tail + sizeof tail);
    NoticeRecord notice;
    for (auto _ : state) {
        ByteStream in;
        in.Attach(static_cast<const void*>(wire.data()), static_cast<int>(wire.size()));
        ReadNoticeRecord(in, notice);
        benchmark::DoNotOptimize(notice);
    }
}
BENCHMARK(BM_ReadNotice);

// A socket that hands out the same batch of packets on every receive.
class BatchSocket : public NetSocket {
public:
    // The object is a global that the next run uses again, so there is nothing to delete here.
    void Destroy() override {}
    void SetSink(SocketSink*) override {}
    bool Connect(int, const char*) override { return true; }
    int Send(const void*, int length, int) override { return length; }
    int Recv(void* buffer, int length, int) override {
        // There is no read position: every call starts at the first byte, and a shorter buffer
        // gets only the front of the batch.
        const int n = std::min(length, static_cast<int>(batch.size()));
        std::memcpy(buffer, batch.data(), static_cast<std::size_t>(n));
        return n;
    }
    std::vector<std::uint8_t> batch;
};

BatchSocket g_socket;
NetSocket* MakeBatchSocket(int, int) {
    return &g_socket;
}
int g_delivered = 0;
LRESULT CountingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NET_PACKET) {
        ++g_delivered;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void BM_ReceiveBatch(benchmark::State& state) {
    platform::HeadlessBackend::Install();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CountingProcedure;
    wc.lpszClassName = "NetBenchWindow";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "NetBenchWindow", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    const int payload = static_cast<int>(state.range(0));
    // As many whole packets, each with 4 header bytes, as fit in 8192 bytes: 322 gives 8192 / 326
    // = 25 packets, 8150 bytes in all; 2044 gives exactly 4.
    const int count = 8192 / (payload + 4);
    g_socket.batch.clear();
    for (int i = 0; i < count; ++i) {
        // The length goes low byte first and leaves out the header: 322 is written as 0x42, 0x01.
        g_socket.batch.push_back(static_cast<std::uint8_t>(payload));
        g_socket.batch.push_back(static_cast<std::uint8_t>(payload >> 8));
        g_socket.batch.push_back(0xC0);
        g_socket.batch.push_back(0x2B);
        g_socket.batch.insert(g_socket.batch.end(), static_cast<std::size_t>(payload), 0x33);
    }
    GameConnection connection(&MakeBatchSocket);
    connection.Connect(window, "127.0.0.1", "1");
    // This socket never reports a connection itself, so that is done by hand before the first
    // receive.
    connection.OnConnect(&g_socket, 0);
    g_delivered = 0;
    for (auto _ : state) connection.OnReceive(&g_socket);
    state.SetItemsProcessed(g_delivered);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_socket.batch.size()));
    connection.Disconnect();
    DestroyWindow(window);
}
BENCHMARK(BM_ReceiveBatch)->Arg(16)->Arg(322)->Arg(2044);

}  // namespace
