// The decode queue of the loading in advance: pictures are taken back in any order, a
// picture taken before its decode ends waits for it and gets its own texture, failures come
// back as none, and what is not taken is deleted with the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/res/TextureDecodeQueue.h"

using namespace gfx;
using namespace res;

namespace {

// The fake decoder: a picture's bytes are its number; number n decodes to the texture
// slot n, a negative number fails. The picture `g_held` is not finished until released.
char g_slots[16];
std::mutex g_lock;
std::condition_variable g_released;
int g_held = 99;  // none of the pictures
bool g_release = false;
std::atomic<int> g_decodes{0};
std::atomic<int> g_deleted{0};

Texture* Slot(int n) {
    return reinterpret_cast<Texture*>(&g_slots[n]);
}

Texture* Decode(const void* data, DWORD size) {
    EXPECT_EQ(size, sizeof(int));
    const int n = *static_cast<const int*>(data);
    if (n == g_held) {
        std::unique_lock<std::mutex> guard(g_lock);
        g_released.wait(guard, [] { return g_release; });
    }
    ++g_decodes;
    return n < 0 ? nullptr : Slot(n);
}

void Delete(Texture*) {
    ++g_deleted;
}

class DecodeQueue : public testing::Test {
protected:
    void SetUp() override {
        loaders_.decodeTexture = Decode;
        loaders_.deleteDecodedTexture = Delete;
        g_held = 99;
        g_release = false;
        g_decodes = 0;
        g_deleted = 0;
    }
    static void Release() {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_release = true;
        }
        g_released.notify_all();
    }
    static TextureDecodeQueue::Picture Picture(const int& n) { return {&n, sizeof(int)}; }

    ResourceLoaders loaders_{};
};

TEST_F(DecodeQueue, PicturesAreTakenInAnyOrderAndFailuresAsNone) {
    const int numbers[] = {3, -1, 5, 0};
    const TextureDecodeQueue::Picture pictures[] = {Picture(numbers[0]), Picture(numbers[1]),
                                                    Picture(numbers[2]), Picture(numbers[3])};
    TextureDecodeQueue queue(loaders_, pictures);
    EXPECT_EQ(queue.Take(2), Slot(5));
    EXPECT_EQ(queue.Take(0), Slot(3));
    EXPECT_EQ(queue.Take(1), nullptr);  // could not be decoded
    EXPECT_EQ(queue.Take(3), Slot(0));
    EXPECT_EQ(g_decodes, 4);
}

TEST_F(DecodeQueue, ATakeBeforeTheDecodeEndsWaitsForIt) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "needs two workers";
    const int first = 7, second = 2;
    g_held = first;
    const TextureDecodeQueue::Picture pictures[] = {Picture(first), Picture(second)};
    TextureDecodeQueue queue(loaders_, pictures);
    EXPECT_EQ(queue.Take(1), Slot(2));  // not held up by the picture before it
    std::atomic<bool> taken{false};
    Texture* texture = nullptr;
    std::thread taker([&] {
        texture = queue.Take(0);
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken);  // still decoding
    Release();
    taker.join();
    EXPECT_EQ(texture, Slot(7));
}

// Pictures handed over one by one, the later ones after the workers went idle: each is
// decoded in its place, and an index never added gives none.
TEST_F(DecodeQueue, PicturesAddedWhileDecodingAreDecodedInTheirPlace) {
    const int numbers[] = {4, -2, 6};
    TextureDecodeQueue queue(loaders_, 3);
    queue.Add(Picture(numbers[0]));
    EXPECT_EQ(queue.Take(0), Slot(4));
    queue.Add(Picture(numbers[1]));
    queue.Add(Picture(numbers[2]));
    EXPECT_EQ(queue.Take(2), Slot(6));
    EXPECT_EQ(queue.Take(1), nullptr);  // could not be decoded
    EXPECT_EQ(queue.Take(3), nullptr);  // never added
    EXPECT_EQ(g_decodes, 3);
}

// Closed at once after its pictures came: the workers still decode every one before they end.
TEST_F(DecodeQueue, AClosedQueueDecodesWhatItWasGiven) {
    const int numbers[] = {1, 2, 3, 4, 5};
    TextureDecodeQueue queue(loaders_, 5);
    for (const int& n : numbers) queue.Add(Picture(n));
    queue.Close();
    for (int i = 4; i >= 0; --i) EXPECT_EQ(queue.Take(static_cast<std::size_t>(i)), Slot(i + 1));
    EXPECT_EQ(g_decodes, 5);
}

TEST_F(DecodeQueue, PicturesNotTakenGoWithTheQueue) {
    const int numbers[] = {1, 2, -3};
    const TextureDecodeQueue::Picture pictures[] = {Picture(numbers[0]), Picture(numbers[1]),
                                                    Picture(numbers[2])};
    {
        TextureDecodeQueue queue(loaders_, pictures);
        EXPECT_EQ(queue.Take(0), Slot(1));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_decodes < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Picture 1 was decoded but not taken; -3 failed; the taken one is the taker's.
    EXPECT_EQ(g_decodes, 3);
    EXPECT_EQ(g_deleted, 1);
}

}  // namespace
