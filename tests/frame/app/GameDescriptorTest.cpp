// The game's registration as the client links it: every descriptor value, the creator, and
// the loading dialog functions it hands to start-up.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/app/GameDescriptor.h"
#include "platform/win/Text.h"
#include "table/GameTable.h"
#include "table/LoadingDialog.h"

namespace {

TEST(GameRegistration, DescriptorHoldsTheGamesValues) {
    const GameDescriptor& d = GetGameDescriptor();
    EXPECT_STREQ(d.resourceFile, "resource.xml");
    EXPECT_EQ(platform::Cp936ToUtf8(d.gameName), "Qanfo");
    const struct {
        const char* field;
        int value, expected;
    } values[] = {
        {"titleBarHeight", d.titleBarHeight, 25},
        {"rightPanelWidth", d.rightPanelWidth, 219},
        {"windowWidth", d.windowWidth, 1024},
        {"windowHeight", d.windowHeight, 768},
        {"adHeight", d.adHeight, 250},
        {"soundOn", d.soundOn, 1},
        {"noLog", d.noLog, 0},
        {"playerCount", d.playerCount, 4},
    };
    for (const auto& v : values) EXPECT_EQ(v.value, v.expected) << v.field;
    EXPECT_EQ(d.createLoadingDialog, &CreateLoadingDialog);
    EXPECT_EQ(d.destroyLoadingDialog, &DestroyLoadingDialog);
    // Both names are whole texts within their 260 bytes.
    EXPECT_LT(strnlen(d.resourceFile, sizeof d.resourceFile), sizeof d.resourceFile);
    EXPECT_LT(strnlen(d.gameName, sizeof d.gameName), sizeof d.gameName);
    ASSERT_NE(GetGameCreator(), nullptr);
    EXPECT_EQ(GetGameCreator()->createView, &CreateGameTable);
}

}  // namespace
