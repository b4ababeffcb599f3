// Decodes a list of pictures in memory on worker threads, for the manager's loading in
// advance: the pictures are taken back one by one in list order, each as soon as it is
// decoded, so what follows a decode (adding to the pool, progress) stays on the taking
// thread and in order. The list may also grow while the workers decode (the files still
// being read). Pictures not taken are deleted when the queue goes.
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

    // Starts decoding the pictures with the loaders' decodeTexture (which must be set); the
    // pictures' bytes stay valid until the queue is destroyed. The same as the growing form
    // below with every picture added and the queue closed.
    TextureDecodeQueue(const ResourceLoaders& loaders, std::span<const Picture> pictures);
    // Starts workers for up to `expected` pictures that Add hands over one by one.
    TextureDecodeQueue(const ResourceLoaders& loaders, std::size_t expected);
    ~TextureDecodeQueue();
    TextureDecodeQueue(const TextureDecodeQueue&) = delete;
    TextureDecodeQueue& operator=(const TextureDecodeQueue&) = delete;

    // Appends a picture; its index is the number added before it.
    void Add(Picture picture);
    // No more pictures come: the workers end once the last is decoded, so that the queue's
    // end does not wait for them.
    void Close();

    // Waits for picture `index` (one that was added) and hands it over: its texture, or none
    // when it could not be decoded. Each index once.
    gfx::Texture* Take(std::size_t index);

private:
    void Work();

    const ResourceLoaders& loaders_;
    std::mutex lock_;
    std::condition_variable decoded_;  // a picture was decoded
    std::condition_variable added_;    // a picture was added, or the queue goes
    std::vector<Picture> pictures_;
    std::vector<gfx::Texture*> results_;
    std::vector<char> done_;  // per picture: decoded (or failed); char, not a packed bool
    std::size_t next_ = 0;    // the next picture a worker starts on
    bool closed_ = false;     // no more pictures come
    bool stop_ = false;       // the queue goes: workers start nothing more
    std::vector<std::thread> workers_;
};

}  // namespace res
