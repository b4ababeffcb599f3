/*
 * Decodes textures on up to eight threads and hands them out by index. Pictures, results and done
 * flags are parallel vectors that grow together under one mutex; a worker claims the next index,
 * decodes with the mutex released, then stores the result and wakes the taker. Close lets idle
 * workers end, and the destructor stops and joins them before it deletes the textures nobody took.
 */
#include "engine/res/TextureDecodeQueue.h"

#include <algorithm>
#include <system_error>

using namespace gfx;

namespace res {

TextureDecodeQueue::TextureDecodeQueue(const ResourceLoaders& loaders,
                                       std::span<const Picture> pictures)
    : TextureDecodeQueue(loaders, pictures.size()) {
    for (const Picture& picture : pictures) Add(picture);
    Close();
}

TextureDecodeQueue::TextureDecodeQueue(const ResourceLoaders& loaders, std::size_t expected)
    : loaders_(loaders) {
    pictures_.reserve(expected);
    results_.reserve(expected);
    done_.reserve(expected);
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // With 16 cores and 3 expected pictures this gives 3 workers; with 0 expected it gives none,
    // and Take does the decoding.
    const std::size_t count = std::min({cores, expected, std::size_t{8}});
    for (std::size_t i = 0; i < count; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; with none, Take decodes on the calling thread
        }
    }
}

TextureDecodeQueue::~TextureDecodeQueue() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    added_.notify_all();
    // Joined without holding the lock, because a worker must take it again to store its result and
    // leave.
    for (std::thread& worker : workers_) worker.join();
    for (Texture* texture : results_)
        if (texture) loaders_.deleteDecodedTexture(texture);
}

void TextureDecodeQueue::Add(Picture picture) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        pictures_.push_back(picture);
        results_.push_back(nullptr);
        done_.push_back(0);
    }
    added_.notify_one();
}

void TextureDecodeQueue::Close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        closed_ = true;
    }
    added_.notify_all();
}

void TextureDecodeQueue::Work() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        added_.wait(guard, [&] { return stop_ || closed_ || next_ < pictures_.size(); });
        if (stop_ || next_ == pictures_.size()) return;  // the queue goes, or all are done
        const std::size_t index = next_++;
        // Copied under the lock: an Add during the decode may reallocate the vector.
        const Picture picture = pictures_[index];
        guard.unlock();
        Texture* texture = loaders_.decodeTexture(picture.data, picture.size);
        guard.lock();
        results_[index] = texture;
        done_[index] = 1;
        decoded_.notify_all();
    }
}

Texture* TextureDecodeQueue::Take(std::size_t index) {
    std::unique_lock<std::mutex> guard(lock_);
    if (index >= done_.size()) return nullptr;  // never added
    if (workers_.empty() && !done_[index]) {
        // No worker could be started: decode here.
        const Picture picture = pictures_[index];
        guard.unlock();
        Texture* texture = loaders_.decodeTexture(picture.data, picture.size);
        guard.lock();
        done_[index] = 1;
        results_[index] = texture;
    }
    // Tests the flag and not the texture, since a failed decode leaves a null result.
    decoded_.wait(guard, [&] { return done_[index] != 0; });
    Texture* texture = results_[index];
    // The caller owns the texture now; the empty slot keeps the destructor from deleting it too.
    results_[index] = nullptr;
    return texture;
}

}  // namespace res
