/*
 * Builds the wire bytes a test expects and takes sent bytes apart again, using its own CFB loop
 * over single AES blocks. Packet frames and enciphers one payload, and Unpack walks a byte
 * sequence and reverses that for each packet; both start every payload from the build's IV, so
 * packets can be handled independently. Recorder is separate: its window procedure stores messages
 * in the one current object while Drain dispatches them.
 */
#include "tests/frame/net/Oracle.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstring>

#include "config/BuildSettings.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace review {

Bytes Hex(const std::string& hex) {
    Bytes out;
    // -1 marks that no first digit is waiting; 0 cannot, because it is a valid digit. An unpaired
    // last digit is dropped.
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes Repeat(std::uint8_t byte, std::size_t count) {
    return Bytes(count, byte);
}

namespace {

// One AES block, E(K, in).
void EncryptBlock(const Bytes& key, const std::uint8_t in[16], std::uint8_t out[16]) {
    // Any size other than 16 or 24 selects AES-256, which reads 32 bytes from the key, so callers
    // must pass 16, 24 or 32.
    const EVP_CIPHER* ecb = key.size() == 16   ? EVP_aes_128_ecb()
                            : key.size() == 24 ? EVP_aes_192_ecb()
                                               : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, ecb, nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // One full block in gives one full block out at once, so no final call is needed.
    EVP_EncryptUpdate(ctx, out, &n, in, 16);
    EVP_CIPHER_CTX_free(ctx);
}

Bytes Cfb(const Bytes& key, const std::uint8_t iv[16], const Bytes& in, bool encrypt) {
    Bytes out(in.size());
    std::uint8_t feedback[16];
    std::memcpy(feedback, iv, 16);
    // 38 bytes take three rounds of 16, 16 and 6; the last uses only the first 6 bytes of its key
    // stream, so the output keeps the input's length.
    for (std::size_t at = 0; at < in.size(); at += 16) {
        std::uint8_t stream[16];
        // Both directions run the block cipher forwards, since it only makes the key stream;
        // deciphering never needs the AES inverse.
        EncryptBlock(key, feedback, stream);
        const std::size_t n = std::min<std::size_t>(16, in.size() - at);
        for (std::size_t i = 0; i < n; ++i) out[at + i] = in[at + i] ^ stream[i];
        // The feedback is the ciphertext in either direction: the bytes just written when
        // enciphering, the bytes just read when deciphering. A short n leaves old bytes in
        // feedback, but no block follows to use them.
        const Bytes& cipher = encrypt ? out : in;
        std::memcpy(feedback, cipher.data() + at, n);
    }
    return out;
}

}  // namespace

Bytes CfbEncrypt(const Bytes& key, const std::uint8_t iv[16], const Bytes& plain) {
    return Cfb(key, iv, plain, true);
}

Bytes CfbDecrypt(const Bytes& key, const std::uint8_t iv[16], const Bytes& cipher) {
    return Cfb(key, iv, cipher, false);
}

Bytes DefaultKey() {
    return Bytes(build_settings::kCipherDefaultKey, build_settings::kCipherDefaultKey + 32);
}

Bytes Packet(std::uint16_t id, const Bytes& plain, const Bytes& key) {
    // The header holds 16 bits, so plain may be at most 65535 bytes for it to match the body. The
    // low byte goes first: 300 bytes is 0x012c and is sent as 2c 01.
    const auto n = static_cast<std::uint16_t>(plain.size());
    Bytes out = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                 static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    const Bytes body = CfbEncrypt(key, build_settings::kCipherIv, plain);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<Unpacked> Unpack(const Bytes& wire, const Bytes& key) {
    std::vector<Unpacked> out;
    std::size_t at = 0;
    while (at < wire.size()) {
        // The loop condition keeps at below the size, so this subtraction cannot wrap.
        if (wire.size() - at < 4) {
            ADD_FAILURE() << "a fragment of " << wire.size() - at << " bytes after the packets";
            break;
        }
        Unpacked p;
        p.length = static_cast<std::uint16_t>(wire[at] | wire[at + 1] << 8);
        p.id = static_cast<std::uint16_t>(wire[at + 2] | wire[at + 3] << 8);
        // Four header bytes are known to be there, so this cannot wrap either. A length of 0
        // passes and gives an empty plain. On failure the packets read so far are still returned.
        if (wire.size() - at - 4 < p.length) {
            ADD_FAILURE() << "packet " << p.id << " announces " << p.length << " bytes";
            break;
        }
        const Bytes body(wire.begin() + static_cast<long>(at + 4),
                         wire.begin() + static_cast<long>(at + 4 + p.length));
        // One key serves the whole sequence, so bytes sent before and after a key change need
        // separate calls.
        p.plain = CfbDecrypt(key, build_settings::kCipherIv, body);
        at += 4 + std::size_t{p.length};
        out.push_back(std::move(p));
    }
    return out;
}

namespace {
// Proc has no object of its own and records into this one, so keep a single Recorder alive at a
// time.
Recorder* g_recorder = nullptr;
}

Recorder::Recorder() {
    platform::HeadlessBackend::Install();
    static const bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Recorder::Proc;
        wc.lpszClassName = "WireReviewWindow";
        return RegisterClassExA(&wc) != 0;
    }();
    (void)registered;
    g_recorder = this;
    hwnd_ = CreateWindowExA(0, "WireReviewWindow", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                            nullptr, nullptr);
}

Recorder::~Recorder() {
    if (hwnd_) DestroyWindow(hwnd_);
    g_recorder = nullptr;
}

void Recorder::Drain() {
    // The null window takes messages for every window of this thread, and messages posted during a
    // dispatch are drained too.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

LRESULT Recorder::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_recorder && message >= WM_NET_CONNECT && message <= WM_NET_CLOSE) {
        Delivered d{message, wParam, lParam, {}, false};
        // A packet message with a null lParam is still recorded, with an empty payload and
        // zeroAfter false.
        if (message == WM_NET_PACKET && lParam) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(lParam);
            const std::size_t n = static_cast<std::size_t>(wParam >> 16);
            // Copied now, so that checks made later do not depend on the buffer behind lParam;
            // that buffer must hold n + 1 bytes for the next read.
            d.payload.assign(p, p + n);
            d.zeroAfter = p[n] == 0;
        }
        // Stored before next runs, so a callback that looks at seen finds the current message
        // last.
        g_recorder->seen.push_back(std::move(d));
        if (g_recorder->next) g_recorder->next(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace review
