// Loading the Flash module: it never fails, and shows are supported from then on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/media/FlashModule.h"
#include "platform/flash/FlashModule.h"
#include "platform/module/Module.h"

using namespace media;

namespace {

TEST(FlashModule, LoadsTheGivenModuleAndFreesIt) {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    ASSERT_NE(dir, nullptr);
    EXPECT_FALSE(AreShowsSupported());
    EXPECT_EQ(LoadFlashModule((std::string(dir) + "/flash.ocx").c_str()), 1);
    EXPECT_TRUE(AreShowsSupported());
    const platform::Module* module = GetFlashModule();
    ASSERT_NE(module, nullptr);
    auto version = module->Entry<decltype(&FlashModuleVersion)>("FlashModuleVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), flash::kModuleVersion);
    EXPECT_EQ(FreeFlashModule(), 1);
    EXPECT_FALSE(AreShowsSupported());
    EXPECT_EQ(GetFlashModule(), nullptr);
}

TEST(FlashModule, MissingModuleStillSupportsShows) {
    // Neither the path nor "flash.ocx" beside this test program exists.
    EXPECT_EQ(LoadFlashModule("no_such_player.ocx"), 1);
    EXPECT_TRUE(AreShowsSupported());
    EXPECT_EQ(GetFlashModule(), nullptr);
    FreeFlashModule();
    EXPECT_EQ(LoadFlashModule(nullptr), 1);
    EXPECT_TRUE(AreShowsSupported());
    FreeFlashModule();
}

}  // namespace
