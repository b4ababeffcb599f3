// The table's effects on a table of 1024 x 768: which element a play shows, where it starts
// and ends and in how many frames (worked out by hand from the element sizes of the built
// pack), the follow-ups of their ends, the warning lights, and the settings that take effect
// when the table is created.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/core/ShowHandles.h"
#include "engine/media/FlashModule.h"
#include "engine/media/FlashShow.h"
#include "engine/media/FlashShowHost.h"
#include "engine/ui/GuiTypes.h"
#include "engine/ui/uiFlashCtrl.h"
#include "table/GameTable.h"
#include "table/TableEffects.h"
#include "tests/table/view/RecordingFrame.h"
#include "tests/table/view/TableFixture.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace core;
using namespace media;
using namespace ui;

namespace {

using tabletest::Bytes;
using tabletest::PutI32;
using E = table::EffectElement;
constexpr int W = 1024, H = 768;

class GameTableEffectsTest : public tabletest::TableViewTest {
protected:
    // A play by seat index 0 (a female voice: nobody entered) that leads the trick.
    void ServerPlay(const std::vector<CardId>& cards, PlayType type, std::uint8_t seat = 0,
                    bool noVoice = false) {
        Bytes b(42, 0);
        b[0] = seat;
        b[1] = static_cast<std::uint8_t>(cards.size());
        b[2] = noVoice ? 1 : 0;
        PutI32(b, 3, static_cast<std::int32_t>(type));
        std::copy(cards.begin(), cards.end(), b.begin() + 7);
        ASSERT_TRUE(Packet(1036, b));
    }
    void CardCounts(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        Bytes m(16, 0);
        PutI32(m, 0, a);
        PutI32(m, 4, b);
        PutI32(m, 8, c);
        PutI32(m, 12, d);
        ASSERT_TRUE(Packet(1043, m));
    }
    // The table in another size, laid out again.
    void Resize(int w, int h) {
        if (table->GetWidth() == w && table->GetHeight() == h) return;
        table->SetSize(w, h);
        Pump();
    }
    void Updates(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the element is hidden (at most 400); the frames it took.
    int UntilHidden(GUI* e) {
        int n = 0;
        while (e->IsVisible() && n < 400) {
            Frame();
            ++n;
        }
        return n;
    }
    // The sounds played since the last call.
    std::vector<std::string> Sounds() {
        const auto& all = table->PlayedSounds();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    // The play of ServerPlay on the table at w x h; the sounds it made.
    std::vector<std::string> PlayOn(int w, int h, const std::vector<CardId>& cards, PlayType type) {
        Resize(w, h);
        ServerPlay(cards, type);
        return Sounds();
    }
    GUI* Element(E e) const { return table->Effects().Element(e); }
    GUI* Light(int view) const {
        return table->Effects().WarningLight(static_cast<std::uint8_t>(view));
    }
    std::vector<E> Shown() const {
        std::vector<E> out;
        for (int e = 0; e < static_cast<int>(E::Count); ++e)
            if (Element(static_cast<E>(e))->IsVisible()) out.push_back(static_cast<E>(e));
        return out;
    }

    std::size_t seen_ = 0;
};

TEST_F(GameTableEffectsTest, ElementsAreMadeHiddenAtTheirPicturesSizes) {
    struct Case {
        E element;
        const char* name;
        int w, h;
    } const cases[] = {
        {E::Airplane, "三连对动画", 491, 121},   {E::Rocket, "火箭动画", 135, 506},
        {E::Jiefeng, "接风动画", 455, 100},      {E::FallingBomb, "摇摆动画", 420, 294},
        {E::SwingingBomb, "摇摆动画", 210, 147}, {E::Chick, "明鸡动画", 200, 200},
        {E::FiveTenKing, "510k动画", 300, 120},  {E::Dao, "滚刀动画", 240, 90},
        {E::Hema, "河马动画", 300, 220},         {E::Bomb, "炸弹动画", 300, 300},
        {E::BombFollowUp, "炸弹动画", 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GUI* e = Element(c.element);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->GetName(), c.name);
        EXPECT_EQ(e->GetWidth(), c.w);
        EXPECT_EQ(e->GetHeight(), c.h);
        EXPECT_FALSE(e->IsVisible());
        EXPECT_FALSE(e->IsInputEnabled());
        EXPECT_EQ(e->GetParent(), table);
    }
    uiFlashCtrl* dao = table->Effects().DaoPlayer();
    EXPECT_EQ(dao->GetWidth(), 500);
    EXPECT_EQ(dao->GetHeight(), 400);
    EXPECT_FALSE(dao->IsVisible());
    // Placed by the layout: the dao player 200 pixels off the right edge, the bomb and the
    // hema centred.
    EXPECT_EQ(dao->GetX(), W - 200 - 500);
    EXPECT_EQ(dao->GetY(), (H - 400) / 2);
    EXPECT_EQ(Element(E::Bomb)->GetX(), 362);
    EXPECT_EQ(Element(E::Bomb)->GetY(), 234);
    EXPECT_EQ(Element(E::Hema)->GetX(), 362);
    EXPECT_EQ(Element(E::Hema)->GetY(), 274);
    // Laid out again at 1280 x 984: (1280 - 200 - 500, (984 - 400) / 2), the others centred.
    Resize(1280, 984);
    EXPECT_EQ(dao->GetX(), 580);
    EXPECT_EQ(dao->GetY(), 292);
    EXPECT_EQ(Element(E::Bomb)->GetX(), 490);
    EXPECT_EQ(Element(E::Bomb)->GetY(), 342);
    EXPECT_EQ(Element(E::Hema)->GetX(), 490);
    EXPECT_EQ(Element(E::Hema)->GetY(), 382);
}

// A play's voice and effect: the element shown, where it starts, where its move ends, how
// many steps the engine queued for it (frames, a remainder step when the distance does not
// divide, and the closing step) and its first step.
TEST_F(GameTableEffectsTest, PlaysShowTheirEffectFromStartToEnd) {
    struct Case {
        const char* what;
        int tableW, tableH;
        std::vector<CardId> cards;
        PlayType type;
        std::vector<std::string> sounds;
        E element;
        int fromX, fromY, toX, toY;
        std::size_t steps;
        int firstDx, firstDy;
    } const cases[] = {
        // (1024, (768 - 121) / 2) to (-491 - 20, 323): -1535 = 50 x -30 - 35.
        {"plane of three triples",
         W,
         H,
         {3, 16, 29, 4, 17, 30, 5, 18, 31},
         PlayType::TripleStraight,
         {"game.snd_plane", "game.snd_g_1_threestr_2"},
         E::Airplane,
         1024,
         323,
         -511,
         323,
         52,
         -30,
         0},
        // ((1024 - 135) / 2, 768) to (444, -506 - 20): -1294 = 50 x -25 - 44.
        {"rocket of four jokers",
         W,
         H,
         {53, 53, 54, 54},
         PlayType::FourJokers,
         {"game.snd_rocket", "game.snd_g_1_bomb_kingbomb"},
         E::Rocket,
         444,
         768,
         444,
         -526,
         52,
         0,
         -25},
        // ((1024 - 420) / 2, -294) to (302, 2 x 768 / 3 - 294), 512 pixels in 30 frames
        // accelerating: steps of i x 2 x 512 / 900 for i = 1 to 29 (480 in all), the 32 left,
        // the closing step.
        {"lianzha of three bombs in a row",
         W,
         H,
         {3, 16, 29, 42, 4, 17, 30, 43, 5, 18, 31, 44},
         PlayType::BombStraight,
         {"game.snd_lianzha", "game.snd_g_1_bomb_str"},
         E::FallingBomb,
         302,
         -294,
         302,
         218,
         31,
         0,
         1},
        // At 1280 x 984: (1280, (984 - 121) / 2) to (-511, 431); -1791 = 50 x -35 - 41.
        {"plane of three triples on the large table",
         1280,
         984,
         {3, 16, 29, 4, 17, 30, 5, 18, 31},
         PlayType::TripleStraight,
         {"game.snd_plane", "game.snd_g_1_threestr_2"},
         E::Airplane,
         1280,
         431,
         -511,
         431,
         52,
         -35,
         0},
        // ((1280 - 135) / 2, 984) to (572, -526): -1510 = 50 x -30 - 10.
        {"rocket of four jokers on the large table",
         1280,
         984,
         {53, 53, 54, 54},
         PlayType::FourJokers,
         {"game.snd_rocket", "game.snd_g_1_bomb_kingbomb"},
         E::Rocket,
         572,
         984,
         572,
         -526,
         52,
         0,
         -30},
        // ((1280 - 420) / 2, -294) to (430, 2 x 984 / 3 - 294): 656 pixels in 30 frames,
        // steps of i x 2 x 656 / 900 for i = 1 to 29 (619 in all), the 37 left, the closing
        // step.
        {"lianzha of three bombs in a row on the large table",
         1280,
         984,
         {3, 16, 29, 42, 4, 17, 30, 43, 5, 18, 31, 44},
         PlayType::BombStraight,
         {"game.snd_lianzha", "game.snd_g_1_bomb_str"},
         E::FallingBomb,
         430,
         -294,
         430,
         362,
         31,
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlayOn(c.tableW, c.tableH, c.cards, c.type), c.sounds);
        GUI* e = Element(c.element);
        EXPECT_EQ(Shown(), std::vector<E>{c.element});
        EXPECT_EQ(e->GetX(), c.fromX);
        EXPECT_EQ(e->GetY(), c.fromY);
        POINT end{};
        e->GetTargetPos(&end);
        EXPECT_EQ(end.x, c.toX);
        EXPECT_EQ(end.y, c.toY);
        ASSERT_EQ(e->GetMoveSteps().size(), c.steps);
        EXPECT_EQ(e->GetMoveSteps().front().dx, c.firstDx);
        EXPECT_EQ(e->GetMoveSteps().front().dy, c.firstDy);
        e->ClearMoveSteps();
        e->Show(false);
    }
}

TEST_F(GameTableEffectsTest, PlaysThatPlayAnAnimationOnceInTheirPlace) {
    struct Case {
        const char* what;
        int tableW, tableH;
        std::vector<CardId> cards;
        PlayType type;
        std::vector<std::string> sounds;
        std::vector<E> shown;
        int x, y;
    } const cases[] = {
        {"510K of hearts, centred",
         W,
         H,
         {31, 36, 39},
         PlayType::FiveTenKing,
         {"game.snd_510k", "game.snd_g_1_bomb_hongk105"},
         {E::FiveTenKing},
         (W - 300) / 2,
         (H - 120) / 2},
        {"two triples: the hema at its centred place",
         W,
         H,
         {3, 16, 29, 4, 17, 30},
         PlayType::TripleStraight,
         {"game.snd_hema", "game.snd_g_1_threestr_1"},
         {E::Hema},
         362,
         274},
        {"bomb of five",
         W,
         H,
         {7, 20, 33, 46, 7},
         PlayType::Bomb,
         {"game.snd_bomb1", "game.snd_g_1_bomb_normal"},
         {E::Bomb},
         362,
         234},
        {"bomb of four: the voice only",
         W,
         H,
         {7, 20, 33, 46},
         PlayType::Bomb,
         {"game.snd_g_1_bomb_normal"},
         {},
         0,
         0},
        {"K K A A: its own voice, no Flash",
         W,
         H,
         {13, 26, 1, 14},
         PlayType::PairStraight,
         {"game.snd_g_1_twostr_ka"},
         {},
         0,
         0},
        // At 1280 x 984: centred is ((1280 - w) / 2, (984 - h) / 2).
        {"510K of spades on the large table",
         1280,
         984,
         {44, 49, 52},
         PlayType::FiveTenKing,
         {"game.snd_510k", "game.snd_g_1_bomb_heik105"},
         {E::FiveTenKing},
         490,
         432},
        {"two triples on the large table: the hema",
         1280,
         984,
         {3, 16, 29, 4, 17, 30},
         PlayType::TripleStraight,
         {"game.snd_hema", "game.snd_g_1_threestr_1"},
         {E::Hema},
         490,
         382},
        {"bomb of six on the large table",
         1280,
         984,
         {7, 20, 33, 46, 7, 20},
         PlayType::Bomb,
         {"game.snd_bomb1", "game.snd_g_1_bomb_normal"},
         {E::Bomb},
         490,
         342},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlayOn(c.tableW, c.tableH, c.cards, c.type), c.sounds);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(table->Effects().DaoPlayer()->IsVisible());
        for (E e : c.shown) {
            EXPECT_EQ(Element(e)->GetX(), c.x);
            EXPECT_EQ(Element(e)->GetY(), c.y);
            EXPECT_TRUE(Element(e)->GetMoveSteps().empty());
            // Played once: one step per frame of the animation, from its first frame.
            ASSERT_NE(Element(e)->GetAnimation(), nullptr);
            EXPECT_EQ(Element(e)->GetAnimation()->GetStepsLeft(),
                      static_cast<int>(Element(e)->GetFrameCount()));
            Element(e)->Show(false);
        }
    }
}

// The voice of a play at the table: spoken in full when it leads the trick; a seven that
// follows speaks the seat's "ya" or the plain sound, never its point; the no-voice flag
// silences the voice but not the effect; triples carried as pairs speak and show as pairs.
TEST_F(GameTableEffectsTest, APlaysVoiceFollowsTheTrickAndTheMessage) {
    ServerPlay({7}, PlayType::Single, 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"game.snd_g_1_one_7"});
    for (int i = 0; i < 16; ++i) {
        ServerPlay({20}, PlayType::Single, 1);
        const std::vector<std::string> s = Sounds();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(s[0] == "game.snd_g_2_ya" || s[0] == "game.snd_out") << s[0];
    }
    ServerPlay({53, 53, 54, 54}, PlayType::FourJokers, 3, true);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"game.snd_rocket"});
    EXPECT_TRUE(Element(E::Rocket)->IsVisible());
    Element(E::Rocket)->Show(false);
    // A new trick opens: the next seven leads again.
    ASSERT_TRUE(Packet(1040, Bytes{1}));
    ServerPlay({33}, PlayType::Single, 2);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"game.snd_g_3_one_7"});
    // Six cards that read as two triples but come as consecutive pairs (3 3 3 4 4 4 carried
    // as pairs): the pairs' voice, and as pairs topped by a four, the dao Flash (which stays
    // hidden without a Flash player), not the hema.
    ServerPlay({3, 16, 29, 4, 17, 30}, PlayType::PairStraight, 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"game.snd_g_2_twostr_normal"});
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GameTableEffectsTest, ConsecutivePairsWithoutAVoiceOfTheirOwnPlayTheDaoFlash) {
    // No Flash player: the show cannot start and the player stays hidden.
    ServerPlay({11, 24, 12, 25}, PlayType::PairStraight);  // J J Q Q
    EXPECT_EQ(Sounds(), std::vector<std::string>{"game.snd_g_1_twostr_normal"});
    uiFlashCtrl* dao = table->Effects().DaoPlayer();
    EXPECT_FALSE(dao->IsVisible());

    // With the build's player, the movie that the build puts in the program's folder plays
    // and the player shows until it ends.
    const char* runtime = std::getenv("CLIENT_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::string workDir = GetWorkDirectory();
    ASSERT_TRUE(SetWorkDirectory((std::string(runtime) + "/").c_str()));
    LoadFlashModule((std::string(runtime) + "/flash.ocx").c_str());
    {
        FlashShowHost host;
        ServerPlay({11, 24, 12, 25}, PlayType::PairStraight);
        EXPECT_TRUE(dao->IsVisible());
        EXPECT_NE(dao->GetEndTick(), 0u);
        FlashShow* show = GetShow(dao->GetShowHandle());
        ASSERT_NE(show, nullptr);
        EXPECT_GT(show->TotalFrames(), 1);
        EXPECT_TRUE(Shown().empty());
        // Played again and again while it shows: one show at a time, never more.
        const int shows = ShowPool().Count();
        for (int i = 0; i < 200; ++i) {
            ServerPlay({11, 24, 12, 25}, PlayType::PairStraight);
            if (i % 3 == 0) Frame();
        }
        EXPECT_EQ(ShowPool().Count(), shows);
        EXPECT_TRUE(dao->IsVisible());
        root->RemoveChild(table, false);  // its show goes before the host
        delete table;
        table = nullptr;
    }
    FreeFlashModule();
    SetWorkDirectory(workDir.c_str());
}

TEST_F(GameTableEffectsTest, FollowUpsOfTheEffectsEnds) {
    struct Case {
        int tableW, tableH;
        POINT followUp;  // the bomb's follow-up (300 x 300) centred
        POINT swing;     // the swinging bomb (210 x 147) at ((W - 210) / 2, 2H / 3 - 147 / 2)
        int planeEndX;
    } const cases[] = {
        {1024, 768, {362, 234}, {407, 512 - 73}, -511},
        {1280, 984, {490, 342}, {535, 656 - 73}, -511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableW);
        Resize(c.tableW, c.tableH);
        // The bomb burst, then its follow-up centred; each hides itself at its end.
        ServerPlay({7, 20, 33, 46, 7}, PlayType::Bomb);
        GUI* bomb = Element(E::Bomb);
        EXPECT_GE(UntilHidden(bomb), 8);  // one step per frame at least
        EXPECT_FALSE(bomb->IsVisible());
        GUI* after = Element(E::BombFollowUp);
        EXPECT_TRUE(after->IsVisible());
        EXPECT_EQ(after->GetX(), c.followUp.x);
        EXPECT_EQ(after->GetY(), c.followUp.y);
        EXPECT_GE(UntilHidden(after), 8);
        EXPECT_TRUE(Shown().empty());

        // The falling bomb lands after its 31 steps and the swinging bomb takes over.
        ServerPlay({3, 16, 29, 42, 4, 17, 30, 43, 5, 18, 31, 44}, PlayType::BombStraight);
        Updates(30);
        EXPECT_EQ(Shown(), std::vector<E>{E::FallingBomb});
        Updates(1);
        EXPECT_EQ(Shown(), std::vector<E>{E::SwingingBomb});
        EXPECT_EQ(Element(E::SwingingBomb)->GetX(), c.swing.x);
        EXPECT_EQ(Element(E::SwingingBomb)->GetY(), c.swing.y);
        EXPECT_GE(UntilHidden(Element(E::SwingingBomb)), 8);
        EXPECT_TRUE(Shown().empty());

        // The plane flies its 52 steps and is gone.
        ServerPlay({3, 16, 29, 4, 17, 30, 5, 18, 31}, PlayType::TripleStraight);
        Updates(51);
        EXPECT_EQ(Element(E::Airplane)->GetX(), c.planeEndX);
        EXPECT_TRUE(Element(E::Airplane)->IsVisible());
        Updates(1);
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(GameTableEffectsTest, AnEffectStartedAgainWhileMovingStartsFromItsStart) {
    ServerPlay({53, 53, 54, 54}, PlayType::FourJokers);
    Updates(10);
    GUI* rocket = Element(E::Rocket);
    EXPECT_EQ(rocket->GetY(), 768 - 10 * 25);
    ServerPlay({53, 53, 54, 54}, PlayType::FourJokers);
    EXPECT_EQ(rocket->GetY(), 768);
    EXPECT_EQ(rocket->GetMoveSteps().size(), 52u);
    // The first flight's end does not come: only the second one's, 52 updates later.
    Updates(51);
    EXPECT_TRUE(rocket->IsVisible());
    Updates(1);
    EXPECT_FALSE(rocket->IsVisible());
}

TEST_F(GameTableEffectsTest, EventsFourAndFiveAndThePartnerShowTheirEffects) {
    // Event 4 from seat index 1 (view 3): the voice and the wind from the left,
    // (-455, (768 - 100) / 2) to (1024 + 20, 334); 1499 = 50 x 29 + 49.
    ASSERT_TRUE(Packet(1052, Bytes{4, 1}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"game.snd_g_2_jiefeng", "game.snd_jiefeng"}));
    GUI* wind = Element(E::Jiefeng);
    EXPECT_TRUE(wind->IsVisible());
    EXPECT_EQ(wind->GetX(), -455);
    EXPECT_EQ(wind->GetY(), 334);
    POINT end{};
    wind->GetTargetPos(&end);
    EXPECT_EQ(end.x, 1044);
    EXPECT_EQ(wind->GetMoveSteps().size(), 52u);
    EXPECT_EQ(wind->GetMoveSteps().front().dx, 29);

    // Event 5 from seat index 3 (view 1): its light blinks without end.
    ASSERT_TRUE(Packet(1052, Bytes{5, 3}));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"game.snd_g_4_chadi"});
    EXPECT_TRUE(Light(1)->IsVisible());
    EXPECT_EQ(Light(1)->GetAnimation()->GetStepsLeft(), -1);
    // A seat index of 4 names nobody: no light, no voice.
    ASSERT_TRUE(Packet(1052, Bytes{5, 4}));
    EXPECT_TRUE(Sounds().empty());
    for (int v : {0, 2, 3}) EXPECT_FALSE(Light(v)->IsVisible());

    // The partner revealed: the chick centred, played once.
    ASSERT_TRUE(Packet(1051, Bytes{2, 0, 3}));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"game.snd_chick"});
    GUI* chick = Element(E::Chick);
    EXPECT_TRUE(chick->IsVisible());
    EXPECT_EQ(chick->GetX(), (W - 200) / 2);
    EXPECT_EQ(chick->GetY(), (H - 200) / 2);
    ASSERT_TRUE(Packet(1051, Bytes{1, 0, 3}));  // other kinds: nothing
    EXPECT_TRUE(Sounds().empty());

    // On the large table: the wind from (-455, (984 - 100) / 2) to (1280 + 20, 442),
    // 1755 = 50 x 35 + 5; the chick at ((1280 - 200) / 2, (984 - 200) / 2).
    Resize(1280, 984);
    ASSERT_TRUE(Packet(1052, Bytes{4, 1}));
    EXPECT_EQ(wind->GetX(), -455);
    EXPECT_EQ(wind->GetY(), 442);
    wind->GetTargetPos(&end);
    EXPECT_EQ(end.x, 1300);
    EXPECT_EQ(end.y, 442);
    EXPECT_EQ(wind->GetMoveSteps().size(), 52u);
    EXPECT_EQ(wind->GetMoveSteps().front().dx, 35);
    ASSERT_TRUE(Packet(1051, Bytes{2, 0, 3}));
    EXPECT_EQ(chick->GetX(), 540);
    EXPECT_EQ(chick->GetY(), 392);
}

TEST_F(GameTableEffectsTest, WarningLightsFollowTheCardCountsAndTheEndOfTheGame) {
    // The lights beside the video frames (126 x 156) by view: right of the frame's right
    // edge - 10 at views 0 and 3, left of its left edge + 5 at views 1 and 2, 100 below its
    // top. At 1280 x 984 the frames of views 0, 1 and 2 are at (10, 778), (1144, 334) and
    // (577, 10).
    struct Size {
        int w, h;
        POINT places[4];
    } const sizes[] = {
        {1280, 984, {{126, 878}, {1071, 434}, {504, 110}, {126, 434}}},
        {1024, 768, {{126, 662}, {815, 326}, {376, 110}, {126, 326}}},
    };
    for (const Size& size : sizes) {
        Resize(size.w, size.h);
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE(size.w * 10 + v);
            EXPECT_EQ(Light(v)->GetX(), size.places[v].x);
            EXPECT_EQ(Light(v)->GetY(), size.places[v].y);
            EXPECT_EQ(Light(v)->GetWidth(), 78);
            EXPECT_EQ(Light(v)->GetHeight(), 55);
        }
    }
    // Seat index i is view (i - 2) mod 4: counts of seat 0 show at view 2.
    CardCounts(1, 5, 1, 9);
    EXPECT_TRUE(Light(2)->IsVisible());
    EXPECT_TRUE(Light(0)->IsVisible());
    EXPECT_FALSE(Light(3)->IsVisible());
    EXPECT_EQ(Light(2)->GetAnimation()->GetStepsLeft(), -1);
    // A second 1 and a 2 leave it blinking, a 0 puts it out.
    CardCounts(1, 5, 2, 9);
    EXPECT_TRUE(Light(0)->IsVisible());
    EXPECT_TRUE(Light(2)->IsVisible());
    EXPECT_EQ(Light(2)->GetAnimation()->GetStepsLeft(), -1);
    CardCounts(0, 5, 2, 9);
    EXPECT_FALSE(Light(2)->IsVisible());
    EXPECT_TRUE(Light(0)->IsVisible());

    Bytes end(161, 0);
    end[0] = 1;
    ASSERT_TRUE(Packet(1046, end));
    for (int v = 0; v < 4; ++v) EXPECT_FALSE(Light(v)->IsVisible()) << v;
}

// The turn clock's countdown outlives the clock: a play hides it, and the last play of a game
// is followed by no other turn, so the countdown of 20 seconds runs out under the settlement.
// The clock takes every value of the countdown, on show or not, so its last five seconds tick
// (4..0, and the 0 that comes after the clock is gone); a visible one also speaks 5..0.
TEST_F(GameTableEffectsTest, AHiddenClockStillTicksItsLastSeconds) {
    Bytes turn(9, 0);
    turn[0] = 1;  // seat index 0, view 2
    PutI32(turn, 1, 20);
    PutI32(turn, 5, 2);
    struct Case {
        const char* name;
        int hideBy;  // 0 stays visible, 1 a play, 2 the end of the game
        int sounds;
    } const cases[] = {
        {"visible", 0, 6 + 6}, {"hidden by a play", 1, 6}, {"hidden by the end", 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Packet(1035, turn));
        EXPECT_TRUE(table->Clock()->IsVisible());
        if (c.hideBy == 1) ServerPlay({7}, PlayType::Single);
        if (c.hideBy == 2) {
            Bytes end(161, 0);
            end[0] = 1;
            ASSERT_TRUE(Packet(1046, end));
        }
        TakeSounds();
        for (int r = 19; r >= 0; --r) table->OnTimer(table::kTurnClockTimer, r);
        table->OnTimer(table::kTurnClockTimer, 0);
        EXPECT_EQ(TakeSounds(), c.sounds);
        EXPECT_FALSE(table->Clock()->IsVisible());
    }
}

// The voices of the server's events for every event byte and every seat byte: a voice only
// for events 1-5 at seat indexes 0-3, named by the seat's sex flag (any value but 0 is male)
// and seat number from the table's own list of suffixes, whatever bytes the server sends.
TEST_F(GameTableEffectsTest, EventVoicesForEveryEventAndSeatByte) {
    const char* const suffixes[] = {"",        "bomb_king_beep", "bomb_8xi_beep", "bomb_7xi_beep",
                                    "jiefeng", "chadi"};
    for (const int sex : {0, 1, 2, -1, 255, 1 << 30}) {
        SCOPED_TRACE(sex);
        table->OnPlayerEntered(tabletest::SeatAt(1, "right", sex), 0);
        ASSERT_TRUE(Packet(1052, Bytes{1, 1}));
        EXPECT_EQ(table->PlayedSounds().back(),
                  std::string(sex ? "game.snd_m_2_" : "game.snd_g_2_") + "bomb_king_beep");
    }
    table->OnPlayerEntered(tabletest::SeatAt(1, "right", 0), 0);
    TakeSounds();
    const std::string before = table->PlayedSounds().back();
    const auto voiceOf = [&](int event, int seat) {
        return "game.snd_g_" + std::to_string(seat + 1) + "_" + suffixes[event];
    };
    for (int event = 0; event < 256; ++event) {
        for (int seat = 0; seat < 256; ++seat) {
            ASSERT_TRUE(Packet(
                1052, Bytes{static_cast<std::uint8_t>(event), static_cast<std::uint8_t>(seat)}));
            const bool voice = event >= 1 && event <= 5 && seat < 4;
            // The jiefeng effect runs for event 4 at any seat, with its own sound.
            const int expected = (voice ? 1 : 0) + (event == 4 ? 1 : 0);
            ASSERT_EQ(TakeSounds(), expected) << event << " " << seat;
            const auto& played = table->PlayedSounds();
            const std::string& last = played.back();
            if (voice) {
                ASSERT_EQ(played[played.size() - (event == 4 ? 2 : 1)], voiceOf(event, seat));
            } else if (event == 4) {
                ASSERT_EQ(last, "game.snd_jiefeng");
            } else {
                // Nothing named: the last name is still one of the valid ones before it.
                bool valid = last == before || last == "game.snd_jiefeng";
                for (int e = 1; e <= 5; ++e)
                    for (int i = 0; i < 4; ++i) valid = valid || last == voiceOf(e, i);
                ASSERT_TRUE(valid) << last;
            }
        }
    }
}

// A window made tiny (3 x 2, smaller than every effect): the same rules with negative
// quotients truncated toward zero: (2 - 121) / 2 = -59, (3 - 135) / 2 = -66,
// (2 - 100) / 2 = -49, (3 - 420) / 2 = -208, 2 x 2 / 3 - 294 = -293; the swinging bomb at
// ((3 - 210) / 2, 2 x 2 / 3 - 147 / 2) = (-103, -72). Each flight still ends and hides.
TEST_F(GameTableEffectsTest, EffectsOnATinyTable) {
    Resize(3, 2);
    struct Case {
        std::vector<CardId> cards;
        PlayType type;
        E element;
        int fromX, fromY, toX, toY;
    } const cases[] = {
        {{3, 16, 29, 4, 17, 30, 5, 18, 31},
         PlayType::TripleStraight,
         E::Airplane,
         3,
         -59,
         -511,
         -59},
        {{53, 53, 54, 54}, PlayType::FourJokers, E::Rocket, -66, 2, -66, -526},
        {{3, 16, 29, 42, 4, 17, 30, 43, 5, 18, 31, 44},
         PlayType::BombStraight,
         E::FallingBomb,
         -208,
         -294,
         -208,
         -293},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.element));
        ServerPlay(c.cards, c.type);
        GUI* e = Element(c.element);
        EXPECT_EQ(e->GetX(), c.fromX);
        EXPECT_EQ(e->GetY(), c.fromY);
        POINT end{};
        e->GetTargetPos(&end);
        EXPECT_EQ(end.x, c.toX);
        EXPECT_EQ(end.y, c.toY);
        EXPECT_LE(UntilHidden(e), 60);
    }
    GUI* swing = Element(E::SwingingBomb);
    EXPECT_TRUE(swing->IsVisible());
    EXPECT_EQ(swing->GetX(), -103);
    EXPECT_EQ(swing->GetY(), -72);
    ASSERT_TRUE(Packet(1052, Bytes{4, 0}));
    GUI* wind = Element(E::Jiefeng);
    EXPECT_EQ(wind->GetX(), -455);
    EXPECT_EQ(wind->GetY(), -49);
    EXPECT_LE(UntilHidden(wind), 60);
    Updates(400);
    EXPECT_TRUE(Shown().empty());
}

// A thousand games of every effect, each started again while the one before still runs,
// with a few frames between: nothing gathers. The table keeps its children, no element queues
// more than one flight's steps, a flight's end still hides its element, the sound record stays
// bounded, and once the last effects have run out everything is hidden and still.
TEST_F(GameTableEffectsTest, AThousandGamesOfEffectsLeaveNothingBehind) {
    const std::uint32_t children = table->GetChildCount();
    const Bytes end = [] {
        Bytes b(161, 0);
        b[0] = 1;
        return b;
    }();
    std::size_t mostSteps = 0;
    for (int game = 0; game < 1000; ++game) {
        ServerPlay({3, 16, 29, 4, 17, 30, 5, 18, 31}, PlayType::TripleStraight);  // plane
        ServerPlay({3, 16, 29, 4, 17, 30}, PlayType::TripleStraight);             // hema
        ServerPlay({11, 24, 12, 25}, PlayType::PairStraight);                     // dao
        ServerPlay({5, 10, 13}, PlayType::FiveTenKing);                           // 510K
        ServerPlay({7, 20, 33, 46, 7}, PlayType::Bomb);                           // bomb
        ServerPlay({3, 16, 29, 42, 4, 17, 30, 43, 5, 18, 31, 44}, PlayType::BombStraight);
        ServerPlay({53, 53, 54, 54}, PlayType::FourJokers);  // rocket
        ServerPlay({7, 8, 9}, static_cast<PlayType>(99));    // an unknown type: no effect
        ASSERT_TRUE(Packet(1052, Bytes{4, static_cast<std::uint8_t>(game & 3)}));
        ASSERT_TRUE(Packet(1052, Bytes{5, static_cast<std::uint8_t>(game & 3)}));
        ASSERT_TRUE(Packet(1052, Bytes{static_cast<std::uint8_t>(game), 1}));
        ASSERT_TRUE(Packet(1051, Bytes{2, 0, static_cast<std::uint8_t>(game & 3)}));
        CardCounts(1, 1, 1, 1);
        Updates(game % 7);
        for (int e = 0; e < static_cast<int>(E::Count); ++e)
            mostSteps = std::max(mostSteps, Element(static_cast<E>(e))->GetMoveSteps().size());
        ASSERT_TRUE(Packet(1046, end));
        ASSERT_TRUE(Packet(1040, Bytes{1}));
    }
    EXPECT_EQ(table->GetChildCount(), children);
    EXPECT_LE(mostSteps, 52u);
    EXPECT_LE(table->PlayedSounds().size(), 64u);
    Updates(400);
    EXPECT_TRUE(Shown().empty());
    for (int e = 0; e < static_cast<int>(E::Count); ++e) {
        SCOPED_TRACE(e);
        EXPECT_TRUE(Element(static_cast<E>(e))->GetMoveSteps().empty());
    }
    for (int v = 0; v < 4; ++v) EXPECT_FALSE(Light(v)->IsVisible()) << v;
    EXPECT_FALSE(table->Effects().DaoPlayer()->IsVisible());
    EXPECT_EQ(table->GetChildCount(), children);
}

// The settings file read when the table is made takes effect when it is created.
class GameTableStartSettingsTest : public tabletest::WidgetTest {
protected:
    void TearDown() override {
        std::remove(path.c_str());
        WidgetTest::TearDown();
    }
    GameTable* Make(const char* contents) {
        path = testing::TempDir() + "start_settings_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        std::remove(path.c_str());
        if (contents) std::ofstream(path) << contents;
        auto* t = new GameTable(&frame);
        t->SetConfigPath(path);
        EXPECT_TRUE(t->Create("游戏UI", 1, 1));
        EXPECT_TRUE(root->AddChild(t, 0, 0));
        return t;
    }
    bool Topmost() const { return backend->State(hwnd)->topmost; }

    tabletest::RecordingFrame frame;
    std::string path;
};

TEST_F(GameTableStartSettingsTest, TheFileDecidesStartSizeSoundAndTopmost) {
    Make("[WEB]\nurl=x\n[GAME]\nSND=0\nWNDTOP=1\nWNDFLASH=0\nMAXWND=0\n");
    EXPECT_EQ(frame.startMaximized, 0);
    EXPECT_TRUE(root->IsSoundMuted());
    EXPECT_TRUE(Topmost());
}

TEST_F(GameTableStartSettingsTest, WithoutAFileTheFrameStartsMaximisedWithSound) {
    Make(nullptr);
    EXPECT_EQ(frame.startMaximized, 1);
    EXPECT_FALSE(root->IsSoundMuted());
    EXPECT_FALSE(Topmost());
}

TEST_F(GameTableStartSettingsTest, MissingKeysReadAsOff) {
    Make("[GAME]\nWNDTOP=1\n");
    EXPECT_EQ(frame.startMaximized, 0);
    EXPECT_TRUE(root->IsSoundMuted());
    EXPECT_TRUE(Topmost());
}

}  // namespace
