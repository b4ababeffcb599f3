// The controls made from the resource pack the build made: their pictures and frame sounds
// resolve, and animations with too few frames are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/res/ReferencedResources.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiPushButton.h"
#include "engine/ui/uiStyleCtrl.h"
#include "tests/engine/ui/UiFixture.h"

using namespace core;
using namespace res;
using namespace ui;

using uitest::FakeSound;

namespace {

// Creates controls from animations in the built pack and checks what they took from it: frame
// counts, sizes, effect handles and drawn pieces. The pools, the fake sound and the pack are set
// up once for the whole suite, in that order, and the resource manager, the packs and the sound
// are taken down after the last test. The tests share the loaded resources, but each makes its own
// controls.
class ControlsFromPack : public uitest::RootTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(InitEnginePools());
        ASSERT_TRUE(FakeSound::Load());
        uitest::LoadBuiltPack();
    }
    static void TearDownTestSuite() {
        DestroyResourceManager();
        DetachAllPacks();
        FakeSound::Unload();
    }
};

TEST_F(ControlsFromPack, AFrameButtonHasFourFramesWithTheHoverAndPressSounds) {
    uiButton b;
    ASSERT_TRUE(b.Create("close", res_names::kFrameButtonClose, nullptr));
    EXPECT_EQ(b.GetFrameCount(), 4u);
    EXPECT_EQ(b.GetWidth(), 21);
    EXPECT_EQ(b.GetHeight(), 19);
    const DWORD hover = GetEffectResource(res_names::kFrameSoundHover);
    const DWORD press = GetEffectResource(res_names::kFrameSoundPress);
    // 0 is what a frame without a sound holds, so an unresolved name must stop the test before the
    // comparisons below.
    ASSERT_NE(hover, 0u);
    ASSERT_NE(press, 0u);
    EXPECT_EQ(b.GetFrameInfo(0)->effect, 0u);
    EXPECT_EQ(b.GetFrameInfo(1)->effect, hover);
    EXPECT_EQ(b.GetFrameInfo(2)->effect, press);
    EXPECT_EQ(b.GetFrameInfo(3)->effect, 0u);
}

TEST_F(ControlsFromPack, ControlsRefuseMissingAndShortAnimations) {
    const struct {
        const char* name;
        const char* animation;
        // A button takes four frames from here on: 8 needs frames 8 to 11, which exist, while 10
        // would need frames up to 13 and is refused.
        int firstFrame;
        bool made;
    } buttons[] = {
        {"dialog button", res_names::kGameButtonOk, 0, true},
        {"one frame", res_names::kFrameBackFill, 0, false},
        {"check box", res_names::kGameDlgPushButton, 0, false},
        {"missing", "game.nothing", 0, false},
        {"scroll thumb", res_names::kFrameVertScroll, 4, true},
        {"scroll next", res_names::kFrameVertScroll, 8, true},
        {"past the end", res_names::kFrameVertScroll, 10, false},
        {"negative", res_names::kFrameVertScroll, -1, false},
    };
    for (const auto& c : buttons) {
        SCOPED_TRACE(c.name);
        // A new button for each case, so the 0 frames expected after a refusal are not left over
        // from another case.
        uiButton b;
        EXPECT_EQ(b.CreateFromFrame("b", c.animation, c.firstFrame, nullptr), c.made);
        EXPECT_EQ(b.GetFrameCount(), c.made ? 4u : 0u);
    }
    // A push button manages with two frames, so it accepts the animation that was too short for
    // the button above, but still refuses a single frame.
    uiPushButton check;
    EXPECT_TRUE(check.Create("check", res_names::kGameDlgPushButton, nullptr));
    EXPECT_EQ(check.GetFrameCount(), 2u);
    EXPECT_EQ(check.GetWidth(), 16);
    uiPushButton flat;
    EXPECT_FALSE(flat.Create("flat", res_names::kFrameBackFill, nullptr));
}

TEST_F(ControlsFromPack, ANinePiecePanelDrawsItsNinePieces) {
    auto* panel = new uiStyleCtrl;
    ASSERT_TRUE(
        panel->CreateFromAnimation("panel", res_names::kFrameNinePanel, 100, 40, nullptr, nullptr));
    root->AddChild(panel, 5, 5);
    Frame();
    // Counts every blit of the frame, so the panel has to be the only thing under the root that
    // draws.
    EXPECT_EQ(uitest::CurrentPainter()->blits.size(), 9u);
}

}  // namespace
