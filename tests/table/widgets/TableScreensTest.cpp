// A dealt hand and the settlement panel drawn by the real painter into a real window: the
// window's pixels, reduced to a quarter in each direction, match the reference pictures
// beside this file within a tolerance. The full-size pictures are saved beside the tests
// (table_hand.png, table_settle.png, table_effects.png); with CLIENT_UPDATE_REFERENCES=1 the
// references are written anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "engine/res/ReferencedResources.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/Window.h"
#include "table/CardSprite.h"
#include "table/HandView.h"
#include "table/SettlePanel.h"
#include "table/SmallCards.h"
#include "table/TableEffects.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

namespace {

// Both sides divide evenly by 4, so the reduced picture is exactly 160 x 100 and no edge pixels
// are dropped.
constexpr int kWidth = 640, kHeight = 400, kReduce = 4;

// Runs the frames, then ends the loop.
class Frames : public GUI {
public:
    // The count must be at least 1: OnUpdate lowers it before testing for 0, so a start at 0 would
    // step to -1 and the loop would not be ended.
    explicit Frames(int frames) : frames_(frames) {
        Create("frames", 1, 1, nullptr, nullptr);
        SetProcess(true);
    }
    // With a count of 6 the sixth update posts the quit. Later updates take the count below 0, so
    // the quit is posted once and the siblings are stopped once.
    bool OnUpdate(float dt) override {
        if (--frames_ == 0) {
            PostQuitMessage(0);
            // A frame already due when the quit arrives still runs (on a slow machine): it
            // must show the same picture, so nothing moves on.
            if (GUI* parent = GetParent())
                for (std::uint32_t i = 0; i < parent->GetChildCount(); ++i)
                    if (parent->GetChild(i) != this) parent->GetChild(i)->SetActive(false);
        }
        return GUI::OnUpdate(dt);
    }

private:
    // Updates left before the quit; negative once it has been posted.
    int frames_;
};

// Pixels lie row by row without padding, so pixel (x, y) is at y * width + x and argb holds width
// * height entries.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};

Picture WindowPixels(HWND hwnd) {
    platform::WindowImage image = platform::ReadWindowImage(hwnd);
    return Picture{image.width, image.height, std::move(image.argb)};
}

// Averages each block of 4 x 4 pixels into one, which softens small shifts of glyph edges before
// the comparison. Output pixel (1, 0) is made from columns 4 to 7 of rows 0 to 3. Columns or rows
// beyond a multiple of 4 are left out.
Picture Reduced(const Picture& in) {
    Picture out;
    out.width = in.width / kReduce;
    out.height = in.height / kReduce;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Sums for red, green and blue; 16 * 255 = 4080 is the most one can reach.
            int sum[3] = {};
            for (int j = 0; j < kReduce; ++j)
                for (int i = 0; i < kReduce; ++i) {
                    const std::uint32_t c = in.argb[static_cast<std::size_t>(
                        (y * kReduce + j) * in.width + x * kReduce + i)];
                    // k = 0, 1, 2 shifts by 16, 8 and 0, which picks red, green and blue in turn.
                    for (int k = 0; k < 3; ++k) sum[k] += (c >> (16 - 8 * k)) & 0xFF;
                }
            // Alpha is set to opaque whatever the window held, so it plays no part in the result.
            std::uint32_t c = 0xFF000000u;
            for (int k = 0; k < 3; ++k)
                c |= static_cast<std::uint32_t>(sum[k] / (kReduce * kReduce)) << (16 - 8 * k);
            out.argb.push_back(c);
        }
    return out;
}

bool Save(const Picture& p, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = WritePNG(f, p.argb.data(), p.width, p.width, p.height, false);
    std::fclose(f);
    return ok;
}

// Leaves the picture untouched and returns false when the bytes do not decode. The pixels are
// copied out, since the texture is released on return.
bool Load(const std::string& path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::unique_ptr<Texture> t(DecodeImage(bytes.data(), bytes.size()));
    if (!t) return false;
    p.width = t->GetWidth();
    p.height = t->GetHeight();
    p.argb.clear();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.argb.push_back(t->Pixel(x, y));
    return true;
}

// Compares the window with its reference: the mean channel difference stays small and few
// pixels differ much (font rendering may move an edge by a pixel).
void ExpectLikeReference(const Picture& shot, const std::string& name) {
    const Picture small = Reduced(shot);
    const std::string reference = std::string(TABLE_REFERENCE_DIR) + "/" + name + ".png";
    // After writing the reference the function goes on and reads it back, so an update run also
    // checks the saving and loading. Only a value starting with 1 switches this on.
    if (const char* update = std::getenv("CLIENT_UPDATE_REFERENCES"); update && *update == '1') {
        ASSERT_TRUE(Save(small, reference));
    }
    Picture expected;
    ASSERT_TRUE(Load(reference, expected)) << reference;
    // Equal sizes are needed before the loop, which uses one index for both pixel lists.
    ASSERT_EQ(expected.width, small.width);
    ASSERT_EQ(expected.height, small.height);
    double total = 0;
    int far = 0;
    for (std::size_t i = 0; i < small.argb.size(); ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            // The channels are widened to signed numbers before subtracting, because an unsigned
            // difference would wrap when the reference is brighter.
            const int d = std::abs(static_cast<int>((small.argb[i] >> (8 * k)) & 0xFF) -
                                   static_cast<int>((expected.argb[i] >> (8 * k)) & 0xFF));
            total += d;
            worst = std::max(worst, d);
        }
        // Adds one for a pixel whose worst channel is off by more than 48. Differences of 10, 50
        // and 0 add 60 to the total but count as a single far pixel.
        far += worst > 48;
    }
    // At 160 x 100 this divides by 48000 channel values, so the total has to stay below 144000.
    const double mean = total / (3.0 * static_cast<double>(small.argb.size()));
    EXPECT_LT(mean, 3.0) << name;
    // One pixel in fifty: 16000 / 50 = 320, so at most 319 may be far off.
    EXPECT_LT(far, static_cast<int>(small.argb.size() / 50)) << name;
}

class TableScreensTest : public ::testing::Test {
protected:
    // Without a display nothing is set up. Returning here does not skip the tests, so SetUp makes
    // the same check and does the skipping.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        platform::InstallBackend(platform::CreateSdlBackend());
        ASSERT_TRUE(InitEnginePools());
        tabletest::LoadBuiltPack();
    }
    static void TearDownTestSuite() {
        DestroyResourceManager();
        DetachAllPacks();
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        root = new uiRoot(nullptr);
        hwnd = root->Create("table", kWidth, kHeight, 0x161, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        // The felt is the first child of the root, so what the tests add later is drawn over it.
        auto* felt = new GUI;
        ASSERT_TRUE(
            felt->CreateFromAnimation("felt", res_names::kFrameBackFill, 0, 0, nullptr, nullptr));
        root->AddChild(felt, 0, 0);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no root was made.
        if (root) root->Destroy();
        ClearCardSpritePool();
        SmallCard::ClearCache();
    }
    // Run blocks until the Frames element has posted its quit, and the window is read after that.
    // The elements to be shown must therefore be added before this call.
    Picture Run(const std::string& file) {
        root->AddChild(new Frames(6), 0, 0);
        root->Run(0, 0xFF000000, 30, 1);
        const Picture shot = WindowPixels(hwnd);
        Save(shot, (std::filesystem::current_path() / file).string());
        return shot;
    }

    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
};

// Ids 1 to 52 run through four colours of 13 points: 28 gives colour 27 / 13 + 1 = 3 and point 27
// % 13 + 1 = 2. The jokers 53 and 54 get points 14 and 15 without a colour, and 55, used for
// hidden cards, keeps both at 0.
CardRecord Record(CardId id, bool selected) {
    CardRecord c{id, 0, 0, static_cast<std::uint8_t>(selected)};
    if (id <= 52) {
        c.colour = static_cast<std::uint8_t>((id - 1) / 13 + 1);
        c.point = static_cast<std::uint8_t>((id - 1) % 13 + 1);
    } else if (id <= 54) {
        c.point = static_cast<std::uint8_t>(id - 39);
    }
    return c;
}

TEST_F(TableScreensTest, ADealtHand) {
    auto* hand = new HandView;
    ASSERT_TRUE(hand->Create("hand", 1, 1, root, nullptr));
    root->AddChild(hand, 45, 250);
    hand->SetPerRow(27);
    // A hand as dealt: both jokers, a bomb of fives, pairs and singles of all four colours.
    const CardId ids[27] = {54, 53, 2, 15, 28, 1, 14, 13, 39, 12, 25, 51, 11, 24,
                            10, 36, 9, 48, 8,  5, 18, 31, 44, 4,  30, 3,  29};
    std::vector<CardRecord> cards;
    // Places 19 to 22 hold 5, 18, 31 and 44, the four fives, so the bomb is the part shown
    // selected. Reordering the ids means moving this range.
    for (int i = 0; i < 27; ++i) cards.push_back(Record(ids[i], i >= 19 && i <= 22));
    ASSERT_EQ(hand->SetCards(cards.data(), 27, true), 27u);
    // All 27 cards share one row: 26 steps of 18 and the full 82 of the last card make 550, which
    // from x = 45 ends at 595, inside the window.
    EXPECT_EQ(hand->GetWidth(), 26 * 18 + 82);
    auto* top = new SmallCardRow;
    ASSERT_TRUE(top->Create("top", 1, 1, root, nullptr));
    root->AddChild(top, 45, 20);
    top->SetPerRow(27);
    const CardId backs[] = {55, 40, 41, 42, 43, 27, 26, 6, 7, 19, 20, 32, 33, 45, 46, 53};
    top->SetCards(backs, static_cast<std::uint8_t>(std::size(backs)));
    auto* faceDown = new HandView;
    ASSERT_TRUE(faceDown->Create("left", 1, 1, root, nullptr));
    root->AddChild(faceDown, 20, 70);
    faceDown->SetPerRow(9);
    faceDown->SetSteps(18, 30);
    std::vector<CardRecord> hidden(9, Record(55, false));
    faceDown->SetCards(hidden.data(), 9, true);
    const Picture shot = Run("table_hand.png");
    ASSERT_EQ(shot.width, kWidth);
    ExpectLikeReference(shot, "hand");
}

TEST_F(TableScreensTest, TheSettlementPanel) {
    const HXFONT font = CreateXFont("宋体", 12, 0);
    auto* panel = new SettlePanel;
    ASSERT_TRUE(
        panel->CreateFromAnimation("结算框", res_names::kGameEndPanel, 0, 0, root, nullptr));
    root->AddChild(panel, 55, 110);
    char names[4][64] = {"东家", "a long nickname here", "南", "player four"};
    SettleEntry scores[4] = {}, silver[4] = {};
    const std::int32_t values[4] = {120, -40, 120, -200};
    // An entry is raw bytes, so the number is copied in as it lies in memory; the entries start
    // out zeroed.
    for (int i = 0; i < 4; ++i) std::memcpy(scores[i].bytes, &values[i], 4);
    const std::int32_t sevens[4] = {1, 0, 0, 0}, eights[4] = {0, 0, 1, 0}, sky[4] = {0, 0, 0, 1};
    SettleFlags flags{{1, 0, 1, 0}};
    panel->Show(16, 1, flags, 1, names, scores, silver, sevens, eights, sky, 0);
    const Picture shot = Run("table_settle.png");
    ExpectLikeReference(shot, "settle");
    FreeXFont(font);
}

// A plane half-way across, a bomb bursting and a warning light lit, over the felt.
TEST_F(TableScreensTest, EffectsInFlight) {
    auto* table = new GUI;
    ASSERT_TRUE(table->Create("table", kWidth, kHeight, nullptr, nullptr));
    root->AddChild(table, 0, 0);
    table::TableEffects effects;
    for (std::uint8_t v = 0; v < 4; ++v) ASSERT_TRUE(effects.CreateWarningLight(*table, v));
    ASSERT_TRUE(effects.Create(*table, [](const char*) {}));
    // The callback gives the same rectangle for every call, so the picture does not depend on a
    // real seat layout.
    effects.Layout(kWidth, kHeight, [](int, int, std::uint8_t) { return RECT{10, 20, 136, 176}; });
    effects.Play(table::PlayEffect::Plane);
    effects.Play(table::PlayEffect::Bomb);
    // All four lights exist but just this one is started.
    effects.StartWarningLight(0);
    const Picture shot = Run("table_effects.png");
    // Six frames of 50 steps: (640 + 511) / 50 = 23 pixels each.
    EXPECT_EQ(effects.Element(table::EffectElement::Airplane)->GetX(), kWidth - 6 * 23);
    ExpectLikeReference(shot, "effects");
}

}  // namespace
