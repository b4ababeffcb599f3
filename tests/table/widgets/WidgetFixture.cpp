/*
 * Sets up what the table's widget tests share and gives them cards, clicks and recorded
 * notifications. The first suite to run loads the pack, sounds and fonts, and later suites reuse
 * them until the environment releases them after the last test. Each test then gets a sink below
 * the root, which stores what widgets report until Take hands it over.
 */
#include "tests/table/widgets/WidgetFixture.h"

#include <cstdlib>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/res/ReferencedResources.h"
#include "engine/res/ResourceManager.h"
#include "table/CardSprite.h"
#include "table/SmallCards.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

namespace tabletest {

// The card is copied during the call, because the sender's record may be gone or changed by the
// time a test looks at the report.
std::int32_t Sink::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) {
    Report r{sender, code, p1, p2, {}};
    if (code == NotifyHandSelChanged && p1) r.card = *reinterpret_cast<const CardRecord*>(p1);
    reports.push_back(r);
    return 0;
}

// Code 0 takes all reports. Those with another code are dropped as well, so a second Take does not
// find them.
std::vector<Report> Sink::Take(int code) {
    std::vector<Report> out;
    for (const Report& r : reports)
        if (code == 0 || r.code == code) out.push_back(r);
    reports.clear();
    return out;
}

void LoadBuiltPack() {
    uitest::LoadBuiltPack();
}

CardRecord Card(CardId id, bool selected) {
    CardRecord c;
    c.id = id;
    c.selected = selected ? 1 : 0;
    if (id >= 1 && id <= 52) {
        c.colour = static_cast<std::uint8_t>((id - 1) / 13 + 1);
        c.point = static_cast<std::uint8_t>((id - 1) % 13 + 1);
    } else if (id == 53 || id == 54) {
        c.point = static_cast<std::uint8_t>(id - 39);
    }
    return c;
}

std::vector<CardRecord> Cards(std::initializer_list<CardId> ids) {
    std::vector<CardRecord> out;
    for (CardId id : ids) out.push_back(Card(id));
    return out;
}

HXFONT WidgetTest::font12 = 0;
HXFONT WidgetTest::font16 = 0;

namespace {

// The pack and the sound module, loaded once for the whole run and released at its end.
class PackEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        FreeXFont(WidgetTest::font12);
        FreeXFont(WidgetTest::font16);
        DestroyResourceManager();
        DetachAllPacks();
        uitest::FakeSound::Unload();
    }
};

// SetUpTestSuite runs again for each suite built on this fixture; this flag keeps the loading to
// the first.
bool g_loaded = false;

}  // namespace

void WidgetTest::SetUpTestSuite() {
    if (g_loaded) return;
    // Set before the checks below, so a failed load is not tried again by the next suite.
    g_loaded = true;
    ::testing::AddGlobalTestEnvironment(new PackEnvironment);
    ASSERT_TRUE(InitEnginePools());
    ASSERT_TRUE(uitest::FakeSound::Load());
    LoadBuiltPack();
    ASSERT_NE(GetEffectResource(res_names::kGameSoundClock), 0u);
    ASSERT_NE(GetEffectResource(res_names::kGameSoundSelect), 0u);
    font12 = CreateXFont("宋体", 12, 0);
    font16 = CreateXFont("宋体", 16, 0);
}

// Empty because the fonts and the pack must outlive the suite.
void WidgetTest::TearDownTestSuite() {}

void WidgetTest::SetUp() {
    uitest::RootTest::SetUp();
    uitest::CurrentPainter()->defaultFont = font12;
    root->SetWindowRect(0, 0, 1024, 768, false, true);
    Pump();
    sink = new Sink;
    ASSERT_TRUE(sink->Create("sink", 1024, 768, nullptr, nullptr));
    root->AddChild(sink, 0, 0);
    // Discards sounds from the setup, so a test counts its own.
    TakeSounds();
}

void WidgetTest::TearDown() {
    uitest::RootTest::TearDown();
    ClearCardSpritePool();
    SmallCard::ClearCache();
}

void WidgetTest::DoubleClick(int x, int y) {
    Click(x, y);
    Click(x, y);
}

void WidgetTest::ClickOn(const GUI* element) {
    Click(1020, 764);  // a press far away ends any double click
    Click(element->GetScreenX() + element->GetWidth() / 2,
          element->GetScreenY() + element->GetHeight() / 2);
}

int WidgetTest::TakeSounds() {
    return static_cast<int>(uitest::FakeSound::TakePlayed().size());
}

}  // namespace tabletest
