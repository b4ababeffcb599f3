#include "engine/res/TextureDecodeQueue.h"

#include <algorithm>
#include <system_error>

using namespace gfx;

namespace res {

TextureDecodeQueue::TextureDecodeQueue(const ResourceLoaders& loaders,
                                       std::span<const Picture> pictures)
    : loaders_(loaders),
      pictures_(pictures),
      results_(pictures.size(), nullptr),
      done_(pictures.size(), 0) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min({cores, pictures.size(), std::size_t{8}});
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
    for (std::thread& worker : workers_) worker.join();
    for (Texture* texture : results_)
        if (texture) loaders_.deleteDecodedTexture(texture);
}

void TextureDecodeQueue::Work() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stop_ && next_ < pictures_.size()) {
        const std::size_t index = next_++;
        guard.unlock();
        Texture* texture = loaders_.decodeTexture(pictures_[index].data, pictures_[index].size);
        guard.lock();
        results_[index] = texture;
        done_[index] = 1;
        decoded_.notify_all();
    }
}

Texture* TextureDecodeQueue::Take(std::size_t index) {
    std::unique_lock<std::mutex> guard(lock_);
    if (workers_.empty() && !done_[index]) {
        // No worker could be started: decode here.
        guard.unlock();
        Texture* texture = loaders_.decodeTexture(pictures_[index].data, pictures_[index].size);
        guard.lock();
        done_[index] = 1;
        results_[index] = texture;
    }
    decoded_.wait(guard, [&] { return done_[index] != 0; });
    Texture* texture = results_[index];
    results_[index] = nullptr;
    return texture;
}

}  // namespace res
