// Decodes a list of pictures in memory on worker threads, for the manager's loading in
// advance: the pictures are taken back one by one in list order, each as soon as it is
// decoded, so what follows a decode (adding to the pool, progress) stays on the taking
// thread and in order. Pictures not taken are deleted when the queue goes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "engine/res/ResourceLoaders.h"

namespace res {

class TextureDecodeQueue {
public:
    struct Picture {
        const void* data = nullptr;
        DWORD size = 0;
    };

    // Starts decoding with the loaders' decodeTexture (which must be set); the pictures'
    // bytes stay valid until the queue is destroyed.
    TextureDecodeQueue(const ResourceLoaders& loaders, std::span<const Picture> pictures);
    ~TextureDecodeQueue();
    TextureDecodeQueue(const TextureDecodeQueue&) = delete;
    TextureDecodeQueue& operator=(const TextureDecodeQueue&) = delete;

    // Waits for picture `index` and hands it over: its texture, or none when it could not be
    // decoded. Each index once.
    gfx::Texture* Take(std::size_t index);

private:
    void Work();

    const ResourceLoaders& loaders_;
    std::span<const Picture> pictures_;
    std::mutex lock_;
    std::condition_variable decoded_;
    std::vector<gfx::Texture*> results_;
    std::vector<char> done_;  // per picture: decoded (or failed); char, not a packed bool
    std::size_t next_ = 0;    // the next picture a worker starts on
    bool stop_ = false;       // the queue goes: workers start nothing more
    std::vector<std::thread> workers_;
};

}  // namespace res
