/*
 * Follows a show from its creation through its handle to its deletion, with a fake factory in
 * place of the real one. CreateShow asks the factory whether shows are supported, has it make and
 * initialise one, and puts it in the show pool; FreeShow takes it out and hands it back to the
 * factory. The tests watch the factory's counters and the log to see which of these steps were
 * reached.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/ShowHandles.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;
using namespace media;

// The core knows the show only by name; the test gives it a body.
namespace media {

class FlashShow {
public:
    int id = 0;
};

}  // namespace media

namespace {

// Shows are numbered from 1 in the order they are made, so the ids in deleted tell which ones were
// handed back.
class FakeFactory : public ShowFactory {
public:
    bool ShowsSupported() override { return supported; }
    FlashShow* NewShow() override { return new FlashShow{++made}; }
    bool CreateShow(FlashShow*) override { return createOk; }
    void DeleteShow(FlashShow* show) override {
        // The id must be noted before the delete, which ends the show's life.
        deleted.insert(show->id);
        delete show;
    }
    bool supported = true;
    bool createOk = true;
    int made = 0;
    std::set<int> deleted;
};

class ShowHandlesTest : public ::testing::Test {
protected:
    // The program path comes first because the log file, Game~0.log, is placed beside the program,
    // here in the scratch directory.
    void SetUp() override {
        SetProgramFilePath(dir / "Game.exe");
        SetModuleInstance(nullptr);
        ASSERT_TRUE(CreateLogger(nullptr, false, false));
        ASSERT_TRUE(InitEnginePools());
        SetShowFactory(&factory);
    }
    void TearDown() override {
        // The factory is a member of the fixture and dies with it, so the global pointer to it is
        // cleared first.
        SetShowFactory(nullptr);
        DestroyLogger();
        SetProgramFilePath("");
    }
    std::string Log() const { return testing_support::ReadFile(dir / "Game~0.log"); }

    testing_support::ScratchDir dir;
    FakeFactory factory;
};

TEST_F(ShowHandlesTest, CreateFreeAndFailures) {
    const HSHOW show = CreateShow();
    ASSERT_GT(show, 0);
    EXPECT_EQ(GetShow(show)->id, 1);
    FreeShow(show);
    EXPECT_EQ(GetShow(show), nullptr);
    EXPECT_EQ(factory.deleted, std::set<int>{1});
    // Handle 0 and a handle already freed are ignored.
    FreeShow(0);
    FreeShow(show);
    EXPECT_EQ(factory.deleted.size(), 1u);

    // Show 2 is made before its initialisation fails, so it has to be deleted again.
    factory.createOk = false;
    EXPECT_EQ(CreateShow(), 0);
    EXPECT_EQ(factory.deleted, (std::set<int>{1, 2}));
    EXPECT_NE(Log().find("] Can't create or init show!\r\n\r"), std::string::npos);

    // Here the refusal comes before NewShow, so made stays at 2.
    factory.supported = false;
    EXPECT_EQ(CreateShow(), 0);
    EXPECT_NE(Log().find("] Can't support show!\r\n\r"), std::string::npos);
    EXPECT_EQ(factory.made, 2);
}

TEST_F(ShowHandlesTest, FullPoolDeletesTheNewShowSilently) {
    std::vector<HSHOW> shows;
    // Handles run from 1 to 255 in a pool of 256, so the 256th show finds no slot.
    for (int i = 0; i < 255; ++i) {
        shows.push_back(CreateShow());
        ASSERT_GT(shows.back(), 0) << i;
    }
    const std::size_t logSize = Log().size();
    EXPECT_EQ(CreateShow(), 0);
    EXPECT_EQ(factory.deleted, std::set<int>{256});
    EXPECT_EQ(Log().size(), logSize);
    for (HSHOW s : shows) FreeShow(s);
    EXPECT_EQ(factory.deleted.size(), 256u);
    EXPECT_EQ(ShowPool().Count(), 0);
}

}  // namespace
