/*
 * Pins down how a handle pool numbers its objects, first on pools created by the tests and then on
 * those the engine creates at start. Handles begin at 1, and a cursor decides which free slot the
 * next add tries first, so the order of adds and removes determines the numbers. The pool stores
 * pointers to objects it does not create, which is why one local int can serve for many entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/HandlePool.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;

namespace {

TEST(HandlePoolReview, CapacityMustLieIn256To65536AndCreateOnlyOnce) {
    struct Case {
        int capacity;
        bool created;
    };
    const Case cases[] = {{0, false},  {-1, false},   {255, false},  {256, true},
                          {257, true}, {65536, true}, {65537, false}};
    // Each case needs a pool of its own, because a pool that was created once refuses a second
    // Create, even with a valid capacity.
    for (const Case& c : cases) {
        HandlePool<int> pool;
        EXPECT_EQ(pool.Create(c.capacity), c.created) << c.capacity;
        if (c.created) {
            EXPECT_FALSE(pool.Create(256)) << c.capacity;
        }
    }
}

// One script of adds ('+') and removes ('-' followed by the handle) against a fresh pool of
// 256, with the handle each add returns.
struct ScriptCase {
    const char* name;
    std::vector<int> ops;  // 0: add, n > 0: remove n
    std::vector<int> handles;
};

// The handles are compared in the order they were returned; removes add nothing to that list.
class HandleOrder : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(HandleOrder, RisesFromTheCursorAndReusesTheLastRemoved) {
    HandlePool<int> pool;
    ASSERT_TRUE(pool.Create(256));
    int object = 0;
    std::vector<int> got;
    for (int op : GetParam().ops) {
        if (op == 0)
            got.push_back(pool.Add(&object));
        else
            ASSERT_TRUE(pool.Remove(op)) << op;
    }
    EXPECT_EQ(got, GetParam().handles);
}

// In "last removed" five adds give 1 to 5, then 5 and 3 are removed and the cursor stands at 3.
// The next add takes 3, the one after skips the occupied 4 and takes 5, and the last gets 6.
INSTANTIATE_TEST_SUITE_P(
    Table, HandleOrder,
    ::testing::Values(ScriptCase{"rising", {0, 0, 0}, {1, 2, 3}},
                      ScriptCase{"reuse first", {0, 0, 1, 0}, {1, 2, 1}},
                      // The cursor moves on from the reused slot and skips occupied ones.
                      ScriptCase{"skip", {0, 0, 0, 2, 0, 0}, {1, 2, 3, 2, 4}},
                      ScriptCase{
                          "last removed", {0, 0, 0, 0, 0, 5, 3, 0, 0, 0}, {1, 2, 3, 4, 5, 3, 5, 6}},
                      ScriptCase{"cursor after remove", {0, 0, 0, 1, 0, 0}, {1, 2, 3, 1, 4}}),
    [](const auto& info) {
        // Test names in googletest may not contain spaces, so "reuse first" becomes "reuse_first".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(HandlePoolReview, InvalidHandlesAndObjectsAreRefused) {
    HandlePool<int> uncreated;
    int object = 0;
    EXPECT_EQ(uncreated.Add(&object), -1);
    EXPECT_FALSE(uncreated.Remove(1));
    EXPECT_EQ(uncreated.Get(1), nullptr);

    HandlePool<int> pool;
    ASSERT_TRUE(pool.Create(256));
    EXPECT_EQ(pool.Add(nullptr), -1);
    ASSERT_EQ(pool.Add(&object), 1);
    // 2 and 255 lie within the pool but are free; 0, -1, 256 and 65536 are no handles of a pool of
    // 256 at all.
    for (int handle : {0, -1, 2, 255, 256, 65536}) {
        EXPECT_FALSE(pool.Remove(handle)) << handle;
        EXPECT_EQ(pool.Get(handle), nullptr) << handle;
    }
    EXPECT_EQ(pool.Get(1), &object);
    EXPECT_TRUE(pool.Remove(1));
    EXPECT_FALSE(pool.Remove(1));
    EXPECT_EQ(pool.Count(), 0);
    // A failed remove leaves the cursor alone.
    EXPECT_EQ(pool.Add(&object), 1);
    // The same object may be added twice and gets a second handle.
    EXPECT_EQ(pool.Add(&object), 2);
}

class EnginePoolsReview : public review::EngineFixture {};

TEST_F(EnginePoolsReview, EngineStartCreatesTheFourPoolsWithTheirCapacities) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(EnginePools::Textures().Capacity(), 65536);
    EXPECT_EQ(EnginePools::Scenes().Capacity(), 256);
    EXPECT_EQ(EnginePools::Fonts().Capacity(), 256);
    EXPECT_EQ(EnginePools::Shows().Capacity(), 256);
    int object = 0;
    // The pool outlives this test while the object is a local, so the handle is removed again
    // before the object goes away.
    const int handle = EnginePools::Fonts().Add(&object);
    EXPECT_GE(handle, 1);
    EXPECT_TRUE(EnginePools::Fonts().Remove(handle));
}

}  // namespace
