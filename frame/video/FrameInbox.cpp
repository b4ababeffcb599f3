/*
 * Hands video frames from one thread to another and recycles their pixel buffers. Put fills or
 * overwrites the user's entry in waiting_, Take swaps an entry out, and used buffers travel back
 * to Put through spare_. One mutex guards all three containers. Put reports kFirstWaiting only
 * when the user had no entry, so a consumer woken on that result alone must call Take until it
 * returns false.
 */
#include "frame/video/FrameInbox.h"

#include <algorithm>
#include <cstring>

#include "platform/video/AnyChatCore.h"

void FrameInbox::Accept(int userId) {
    std::lock_guard lock(mutex_);
    accepted_.insert(userId);
}

void FrameInbox::Refuse(int userId) {
    std::lock_guard lock(mutex_);
    // Both steps share one lock, so no Put can slip a frame in between and leave it waiting for a
    // refused user.
    accepted_.erase(userId);
    if (auto it = waiting_.find(userId); it != waiting_.end()) {
        spare_.push_back(std::move(it->second));
        waiting_.erase(it);
    }
}

void FrameInbox::Drop(int userId) {
    std::lock_guard lock(mutex_);
    if (auto it = waiting_.find(userId); it != waiting_.end()) {
        spare_.push_back(std::move(it->second));
        waiting_.erase(it);
    }
}

void FrameInbox::RefuseAll() {
    std::lock_guard lock(mutex_);
    accepted_.clear();
    waiting_.clear();
    spare_.clear();
}

FrameInbox::PutResult FrameInbox::Put(int userId, const BITMAPINFOHEADER& header,
                                      const void* pixels, std::size_t length) {
    const int width = header.biWidth;
    // Widened first, because negating the lowest 32-bit height would overflow an int.
    const long long signedHeight = header.biHeight;
    const long long absHeight = signedHeight < 0 ? -signedHeight : signedHeight;
    if (!pixels || header.biBitCount != 32 || width < 1 || width > kMaxSide || absHeight < 1 ||
        absHeight > kMaxSide)
        return PutResult::kRefused;
    const int height = static_cast<int>(absHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Counts whole rows only: at width 640 a row is 2560 bytes, so 6000 bytes give 2 rows and the
    // last 880 bytes are ignored.
    const int rows = static_cast<int>(std::min<std::size_t>(height, length / rowBytes));
    if (rows == 0) return PutResult::kRefused;

    std::lock_guard lock(mutex_);
    if (!accepted_.contains(userId)) return PutResult::kRefused;
    auto [it, inserted] = waiting_.try_emplace(userId);
    Frame& f = it->second;
    // A new entry takes over a spare buffer, while a replaced one keeps its own. Every field is
    // set again below, so nothing of the older frame remains.
    if (inserted && !spare_.empty()) {
        f = std::move(spare_.back());
        spare_.pop_back();
    }
    f.width = width;
    f.height = height;
    f.rows = rows;
    f.topDown = header.biHeight < 0;
    f.pixels.resize(rowBytes * static_cast<std::size_t>(rows));
    std::memcpy(f.pixels.data(), pixels, f.pixels.size());
    return inserted ? PutResult::kFirstWaiting : PutResult::kReplaced;
}

bool FrameInbox::Take(int& userId, Frame& out) {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return false;
    // The map is ordered by id, so the lowest waiting user id is taken first, not the oldest
    // frame.
    auto it = waiting_.begin();
    userId = it->first;
    std::swap(out, it->second);
    // out's old buffer goes back for the next Put.
    spare_.push_back(std::move(it->second));
    waiting_.erase(it);
    // Refuse and Drop add spares without a limit; here they are cut back to one per accepted user.
    if (spare_.size() > accepted_.size()) spare_.resize(accepted_.size());
    return true;
}

void CopyFrameToTexture(const FrameInbox::Frame& frame, std::uint32_t* texture, int texWidth,
                        int texHeight, int pitch) {
    if (!texture) return;
    const int width = std::min(frame.width, texWidth);
    const int height = std::min(frame.height, texHeight);
    if (width <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
    for (int i = 0; i < height; ++i) {
        // Texture row i shows picture row i: memory row i top-down, height - 1 - i bottom-up.
        const int source = frame.topDown ? i : frame.height - 1 - i;
        // Skips instead of stopping, because in a bottom-up frame the missing rows come first.
        // With height 4 and rows 3, texture row 0 wants source 3 and is left alone, then rows 1 to
        // 3 take sources 2, 1 and 0.
        if (source >= frame.rows) continue;
        // The texture offset counts pixels and the source offset counts bytes. Source rows are
        // stepped by the full frame width even when fewer pixels are copied.
        std::memcpy(texture + static_cast<std::size_t>(i) * pitch,
                    frame.pixels.data() + static_cast<std::size_t>(source) * rowBytes,
                    static_cast<std::size_t>(width) * 4);
    }
}
