// Video frames on their way from the SDK's thread to the main thread: one waiting frame per
// accepted user under a lock, the latest frame replacing one not yet taken. Only users the
// main thread accepted are kept, and frames beyond kMaxSide pixels a side are refused, so
// what waits is bounded by the users in the room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

struct BITMAPINFOHEADER;

class FrameInbox {
public:
    static constexpr int kMaxSide = 4096;

    // A frame as delivered: rows of width 32-bit pixels, the first row in memory the lowest
    // of the picture unless topDown. rows may be fewer than height when the frame was short.
    struct Frame {
        int width = 0;
        int height = 0;
        int rows = 0;
        bool topDown = false;
        std::vector<std::uint8_t> pixels;  // rows * width * 4 bytes
    };

    enum class PutResult { kRefused, kFirstWaiting, kReplaced };

    // Main thread: which users' frames are kept.
    void Accept(int userId);
    void Refuse(int userId);  // also drops a waiting frame
    // Any thread: drops the user's waiting frame, for one whose wake-up could not be sent, so
    // that the user's next frame asks for a wake-up again.
    void Drop(int userId);
    void RefuseAll();

    // Any thread: copies the frame when its user is accepted and its header is usable (32
    // bits a pixel, 1 to kMaxSide a side, at least one whole row in length). kFirstWaiting
    // tells the caller to wake the main thread; kReplaced means a wake-up is on its way.
    PutResult Put(int userId, const BITMAPINFOHEADER& header, const void* pixels,
                  std::size_t length);

    // Main thread: moves one waiting frame into out (its buffer is reused); false when none.
    bool Take(int& userId, Frame& out);

private:
    std::mutex mutex_;
    std::set<int> accepted_;
    std::map<int, Frame> waiting_;
    std::vector<Frame> spare_;  // buffers of taken frames, reused by Put
};

// Copies a frame into a top-down texture of texWidth x texHeight pixels with a row pitch of
// pitch pixels, turning bottom-up frames right side up. Clips to the smaller of both sizes;
// rows the frame lacks are left as they were.
void CopyFrameToTexture(const FrameInbox::Frame& frame, std::uint32_t* texture, int texWidth,
                        int texHeight, int pitch);
