// Reference pieces for the wire tests, kept apart from the client's code: hex input, a
// CFB-128 computed block by block over the AES block function, packets framed by hand,
// and a window whose procedure records the connection's messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace review {

using Bytes = std::vector<std::uint8_t>;

// "01 ff 20" (blanks optional) to bytes.
Bytes Hex(const std::string& hex);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Text(const std::string& s);
Bytes Repeat(std::uint8_t byte, std::size_t count);

// C[i] = P[i] xor E(K, C[i-1]) with C[-1] = iv, 16 bytes at a time, the last block short.
Bytes CfbEncrypt(const Bytes& key, const std::uint8_t iv[16], const Bytes& plain);
Bytes CfbDecrypt(const Bytes& key, const std::uint8_t iv[16], const Bytes& cipher);

Bytes DefaultKey();
// Header (u16 length, u16 id) and the payload enciphered under `key` with the build's IV.
Bytes Packet(std::uint16_t id, const Bytes& plain, const Bytes& key = DefaultKey());

// One packet taken apart: header fields and the deciphered payload.
struct Unpacked {
    std::uint16_t length;
    std::uint16_t id;
    Bytes plain;
};
// Splits a sent byte sequence into whole packets; fails the test on a trailing fragment.
std::vector<Unpacked> Unpack(const Bytes& wire, const Bytes& key = DefaultKey());

struct Delivered {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    Bytes payload;           // WM_NET_PACKET: the bytes at lParam
    bool zeroAfter = false;  // WM_NET_PACKET: the byte after the payload was 0
};

// A message-only window on the test's thread recording WM_NET_CONNECT..WM_NET_CLOSE and
// passing them on to `next`.
class Recorder {
public:
    Recorder();
    ~Recorder();
    HWND Handle() const { return hwnd_; }
    // Dispatches what is posted until nothing is left.
    void Drain();

    std::vector<Delivered> seen;
    std::function<void(UINT, WPARAM, LPARAM)> next;

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

}  // namespace review
