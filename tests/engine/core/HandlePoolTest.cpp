/*
 * Tests the handle pool and the shared engine pools. A pool must be created once with an accepted
 * capacity; Add then hands out positive handles, Get turns one back into the object's pointer, and
 * Remove frees the slot. The tests pin down the order in which slots are reused, how a full pool
 * answers and that adding from several threads gives distinct handles. The last test reaches a
 * shared pool through a typed view.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/HandlePool.h"

using namespace core;

namespace {

// The table brackets the accepted range: 256 and 65536 work, one below and one above do not. A
// second Create fails even with the same capacity.
TEST(HandlePool, CreateChecksCapacityAndOnce) {
    struct Case {
        int capacity;
        bool ok;
    };
    for (const Case c : {Case{255, false}, Case{256, true}, Case{65536, true}, Case{65537, false},
                         Case{0, false}}) {
        HandlePool<int> pool;
        EXPECT_EQ(pool.Create(c.capacity), c.ok) << c.capacity;
        if (c.ok) {
            EXPECT_FALSE(pool.Create(c.capacity));
        }
    }
}

TEST(HandlePool, HandlesRiseAndTheLastRemovedComesBackFirst) {
    HandlePool<int> pool;
    ASSERT_TRUE(pool.Create(256));
    int objects[8] = {};
    EXPECT_EQ(pool.Add(&objects[0]), 1);
    EXPECT_EQ(pool.Add(&objects[1]), 2);
    EXPECT_EQ(pool.Add(&objects[2]), 3);
    EXPECT_TRUE(pool.Remove(1));
    // Removing 1 made it the next candidate, ahead of 4, which was still unused.
    EXPECT_EQ(pool.Add(&objects[3]), 1);
    // The cursor went on from 1 and skips the occupied 2 and 3.
    EXPECT_EQ(pool.Add(&objects[4]), 4);
    EXPECT_EQ(pool.Get(1), &objects[3]);
    EXPECT_EQ(pool.Get(4), &objects[4]);
    EXPECT_EQ(pool.Count(), 4);
    // 256 lies just past the last slot of this pool; 5 is in range but empty.
    EXPECT_FALSE(pool.Remove(1 + 255));
    EXPECT_FALSE(pool.Remove(5));
    EXPECT_EQ(pool.Add(nullptr), -1);
}

TEST(HandlePool, FullPoolRefusesAndWrapsAfterRemoval) {
    HandlePool<int> pool;
    ASSERT_TRUE(pool.Create(256));
    int object = 0;
    // Handle 0 is not given out, so a pool of 256 slots holds 255 objects.
    for (int i = 1; i <= 255; ++i) ASSERT_EQ(pool.Add(&object), i);
    EXPECT_EQ(pool.Add(&object), -1);
    EXPECT_EQ(pool.Count(), 255);
    ASSERT_TRUE(pool.Remove(17));
    EXPECT_EQ(pool.Add(&object), 17);
    // With the cursor at the end, the next free slot is found by wrapping to 1.
    ASSERT_TRUE(pool.Remove(3));
    ASSERT_TRUE(pool.Remove(255));
    EXPECT_EQ(pool.Add(&object), 255);
    EXPECT_EQ(pool.Add(&object), 3);
    // The last one removed comes back first; from 21 every slot up to 255 is taken, so the
    // search wraps to 1 and finds 10; then the pool is full again.
    ASSERT_TRUE(pool.Remove(10));
    ASSERT_TRUE(pool.Remove(20));
    EXPECT_EQ(pool.Add(&object), 20);
    EXPECT_EQ(pool.Add(&object), 10);
    EXPECT_EQ(pool.Add(&object), -1);
}

TEST(HandlePool, InvalidHandlesGiveNothing) {
    HandlePool<int> uncreated;
    int object = 0;
    EXPECT_EQ(uncreated.Add(&object), -1);
    EXPECT_EQ(uncreated.Get(1), nullptr);
    EXPECT_FALSE(uncreated.Remove(1));

    HandlePool<int> pool;
    ASSERT_TRUE(pool.Create(256));
    for (int h : {-1, 0, 1, 255, 256, 70000}) {
        EXPECT_EQ(pool.Get(h), nullptr) << h;
        EXPECT_FALSE(pool.Remove(h)) << h;
    }
}

TEST(HandlePool, ConcurrentAddsGetDistinctHandles) {
    HandlePool<int> pool;
    ASSERT_TRUE(pool.Create(4096));
    int object = 0;
    // Each thread appends to its own list, so the pool is the one thing they all change. 4 times
    // 1000 adds fit the 4095 usable slots, so each must succeed.
    std::vector<std::vector<int>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) got[t].push_back(pool.Add(&object));
        });
    for (std::thread& th : threads) th.join();
    std::vector<bool> seen(4096, false);
    for (const auto& list : got)
        for (int h : list) {
            ASSERT_GT(h, 0);
            ASSERT_FALSE(seen[h]) << h;
            seen[h] = true;
        }
    EXPECT_EQ(pool.Count(), 4000);
}

TEST(EnginePools, CreatedWithTheirCapacities) {
    ASSERT_TRUE(InitEnginePools());
    EXPECT_EQ(EnginePools::Textures().Capacity(), 65536);
    EXPECT_EQ(EnginePools::Scenes().Capacity(), 256);
    EXPECT_EQ(EnginePools::Fonts().Capacity(), 256);
    EXPECT_EQ(EnginePools::Shows().Capacity(), 256);
    // Unlike HandlePool::Create, a repeated init reports success.
    EXPECT_TRUE(InitEnginePools());

    struct Show {
        int id;
    } show{5};
    PoolView<Show> shows(EnginePools::Shows());
    const int h = shows.Add(&show);
    ASSERT_GT(h, 0);
    EXPECT_EQ(shows.Get(h)->id, 5);
    EXPECT_TRUE(shows.Remove(h));
    EXPECT_EQ(shows.Get(h), nullptr);
}

}  // namespace
