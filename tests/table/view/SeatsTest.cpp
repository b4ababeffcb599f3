// The table's seats beyond the cards: where the video frames, their buttons, the info panel,
// the hint boxes and the prize certificate stand; the messages that fill them; and the video
// at the seats against the chat module's scripted mode, frames arriving from other threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/Random.h"
#include "engine/gfx/TextureHandles.h"
#include "engine/media/HtmlView.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiQuadCtrl.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/video/MediaWindow.h"
#include "frame/video/VideoPanel.h"
#include "platform/win/Shell.h"
#include "platform/win/Window.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/HintBoxes.h"
#include "table/HistoryPanels.h"
#include "table/PrizeDialog.h"
#include "table/SeatVideo.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "tests/frame/video/ScriptedSdk.h"
#include "tests/table/view/RecordingFrame.h"
#include "tests/table/view/TableFixture.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace core;
using namespace gfx;
using namespace media;
using namespace ui;

namespace {

using tabletest::RecordingFrame;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

SeatRecord Record(int seat, const char* name, int sex = 1, int state = 0) {
    return tabletest::SeatAt(seat, name, sex, state);
}

void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// The addresses the shell would have handed to the browser.
std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
}
bool RecordOpened(const char* address) {
    Opened().emplace_back(address);
    return true;
}

// A picture of its own size, drawn as one fill of a marking colour.
class FilledPicture : public GUI {
public:
    static constexpr std::uint32_t kColour = 0xFF123456;
    bool OnDraw(int x, int y, int, int) override {
        if (Painter* p = GetPainter()) p->FillRect(nullptr, x, y, GetWidth(), GetHeight(), kColour);
        return true;
    }
};

class SeatsTest : public tabletest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(InitEnginePools());
        ASSERT_NE(videotest::ScriptedSdk(), nullptr);
        textures = TexturePool().Count();
        table = new GameTable(&frame, videotest::ScriptedSdk());
        ASSERT_TRUE(table->Create("游戏UI", 1, 1));
        ASSERT_TRUE(root->AddChild(table, 0, 0));
        table->SetSize(1024, 768);
        Pump();
        videotest::TakeCalls();
    }
    void TearDown() override {
        if (table) delete table->Detach(false);
        EXPECT_EQ(TexturePool().Count(), textures) << "a picture outlived the table";
        WidgetTest::TearDown();
    }
    bool Message(std::uint16_t id, const Bytes& b) {
        return table->OnPacket(id, b.data(), static_cast<std::uint16_t>(b.size()));
    }
    // The video window's messages only.
    void PumpVideo() {
        MSG msg;
        HWND w = table->VideoWindow()->GetWindow();
        while (PeekMessageA(&msg, w, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    void Sdk(UINT message, WPARAM wParam, LPARAM lParam) {
        ASSERT_TRUE(videotest::Post(message, wParam, lParam));
        PumpVideo();
    }
    // Own seat 1; video users 7 (own), 8, 9 and 10 at seat indexes 1, 2, 3 and 0.
    void SeatedWithVideoIds() {
        table->SetOwnSeat(1);
        table->SetOwnMode(1);
        frame.ownSeat = 1;
        Bytes ids(16);
        for (int i = 0; i < 4; ++i) PutI32(ids, 4 * i, (i + 3) % 4 + 7);
        ASSERT_TRUE(Message(1057, ids));
    }
    // The table's rules record with video login "seat", password "pw" and room 31.
    void VideoRules() {
        GameViewBase::TableRules rules{};
        std::memcpy(rules.bytes + 34, "seat", 4);
        std::memcpy(rules.bytes + 98, "pw", 2);
        const std::int32_t room = 31;
        std::memcpy(rules.bytes + 162, &room, 4);
        table->SetTableRules(rules);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    POINT At(const GUI* g) const {
        return POINT{g->GetScreenX() - table->GetScreenX(), g->GetScreenY() - table->GetScreenY()};
    }

    RecordingFrame frame;
    GameTable* table = nullptr;
    int textures = 0;
};

TEST_F(SeatsTest, NewElementsStandWhereTheLayoutPutsThemAtTableSize) {
    // Frames 126 x 156 and buttons 36 x 18 on a table of 1024 x 768, worked out by hand.
    struct Place {
        int frameX, frameY, buttonX, buttonY;
    } const places[4] = {
        {10, 562, 100, 674},   // bottom: (10, 768 - 156 - 50)
        {888, 226, 978, 338},  // right: (1024 - 126 - 10, (768 - 156) / 2 - 80)
        {449, 10, 539, 122},   // top: ((1024 - 126) / 2, 10)
        {10, 226, 100, 338},   // left
    };
    for (std::uint8_t v = 0; v < 4; ++v) {
        const Place& p = places[v];
        VideoFrame* vf = table->SeatVideoFrame(v);
        EXPECT_EQ(vf->GetName(), std::string("视频外框"));
        EXPECT_EQ(At(vf).x, p.frameX) << int(v);
        EXPECT_EQ(At(vf).y, p.frameY) << int(v);
        EXPECT_EQ(vf->GetInner().width, 114);
        for (uiButton* b : {table->VideoButton(v), table->VideoOffButton(v)}) {
            EXPECT_EQ(At(b).x, p.buttonX) << int(v);
            EXPECT_EQ(At(b).y, p.buttonY) << int(v);
            EXPECT_FALSE(b->IsVisible());
        }
        // The portrait inside the frame at (6, 7).
        EXPECT_EQ(At(table->Portrait(v)).x, p.frameX + 6);
        EXPECT_EQ(At(table->Portrait(v)).y, p.frameY + 7);
    }
    EXPECT_EQ(At(table->InfoPanel()).x, 3);
    EXPECT_EQ(At(table->InfoPanel()).y, 3);
    EXPECT_FALSE(table->InfoPanel()->IsVisible());
    // Hint boxes centred and moved: the partner's below the table, the prize's above it.
    HintBox* partner = table->PartnerHint();
    EXPECT_EQ(At(partner).x, (1024 - partner->GetWidth()) / 2 + 30);
    EXPECT_EQ(At(partner).y, (768 - partner->GetHeight()) / 2 + 768);
    PrizeHintBox* prize = table->PrizeHint();
    EXPECT_EQ(At(prize).y, (768 - prize->GetHeight()) / 2 - 384);
    // The certificate centred, or above the settlement panel while that is open.
    PrizeDialog* certificate = table->PrizeCertificate();
    const int ch = certificate->GetHeight();
    EXPECT_EQ(At(certificate).y, (768 - ch) / 2);
    table->Settlement()->Show(true);
    table->SetSize(1024, 768);
    EXPECT_EQ(At(certificate).y, (768 - ch) / 2 + 47 - ch);
    EXPECT_EQ(At(certificate).x, (1024 - certificate->GetWidth()) / 2);
}

// Pictures are drawn only inside their clip: a seat's picture inside its frame's window, the
// table's children inside the table, and the table's clip goes once it is drawn.
TEST_F(SeatsTest, PicturesAreClippedToTheFramesWindowAndToTheTable) {
    struct Case {
        const char* name;
        GUI* parent;
        int w, h, x, y;  // x, y: where the picture is put in its parent, or centred when < -100
        POINT at;        // where the picture is drawn on the table
        RECT clip;
    } const cases[] = {
        // The right seat's frame at (888, 226), its window (6, 7, 114, 104): a 200 x 150
        // picture centred at (6 + (114 - 200) / 2, 7 + (104 - 150) / 2) = (-37, -16).
        {"larger than the frame's window",
         table->SeatVideoFrame(1),
         200,
         150,
         -101,
         -101,
         {888 - 37, 226 - 16},
         {894, 233, 894 + 114, 233 + 104}},
        // A child of the 1024 x 768 table reaching 76 pixels past its right edge, as the open
        // score history does.
        {"past the table's edge", table, 100, 40, 1000, 700, {1000, 700}, {0, 0, 1024, 768}},
    };
    auto* painter = uitest::CurrentPainter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* picture = new FilledPicture;
        ASSERT_TRUE(picture->Create("picture", c.w, c.h, table, nullptr));
        ASSERT_TRUE(c.parent->AddChild(picture, c.x, c.y));
        if (c.x < -100) static_cast<VideoFrame*>(c.parent)->CenterChild(picture);
        painter->InvalidateAll();
        Frame();
        int drawn = 0;
        for (const auto& fill : painter->fills) {
            if (fill.argb != FilledPicture::kColour) continue;
            ++drawn;
            EXPECT_EQ(fill.x, c.at.x);
            EXPECT_EQ(fill.y, c.at.y);
            EXPECT_EQ(fill.painterClip.left, c.clip.left);
            EXPECT_EQ(fill.painterClip.top, c.clip.top);
            EXPECT_EQ(fill.painterClip.right, c.clip.right);
            EXPECT_EQ(fill.painterClip.bottom, c.clip.bottom);
        }
        EXPECT_EQ(drawn, 1);  // once, inside its clip only
        EXPECT_EQ(painter->clip.right - painter->clip.left, 0);
        delete picture->Detach(false);
    }
}

TEST_F(SeatsTest, WebPagesOfKindThreeShowInTheTablesStrip) {
    HtmlWindow* web = table->WebView();
    ASSERT_NE(web, nullptr);
    ASSERT_NE(web->GetHwnd(), nullptr);
    EXPECT_FALSE(IsWindowVisible(web->GetHwnd()));
    table->ShowWebPage("http://example.invalid/a", 2);
    table->ShowWebPage("", 3);
    table->ShowWebPage("file:///etc/passwd", 3);
    table->ShowWebPage("app:5", 3);
    EXPECT_FALSE(IsWindowVisible(web->GetHwnd()));
    table->ShowWebPage("http://example.invalid/a", 3);
    EXPECT_TRUE(IsWindowVisible(web->GetHwnd()));
}

TEST_F(SeatsTest, MessagesFillTheInfoPanel) {
    GameInfoPanel* info = table->InfoPanel();
    Bytes value(4);
    PutI32(value, 0, 1234);
    ASSERT_TRUE(Message(1044, value));
    EXPECT_STREQ(info->NumberA()->GetText(), "1234");
    // The rule's base value shows as B and C once the game starts.
    Bytes rule(116);
    rule[0] = 1;
    PutI32(rule, 4, 50);
    ASSERT_TRUE(Message(1026, rule));
    table->ResetSeats();  // the frame's game start: the panel shows in the rule's mode
    EXPECT_TRUE(info->IsVisible());
    EXPECT_EQ(info->GetMode(), 1);
    ASSERT_TRUE(Message(1034, Bytes{0, 2}));
    EXPECT_STREQ(info->NumberB()->GetText(), "50");
    EXPECT_STREQ(info->NumberC()->GetText(), "50");
    // Nobody shouted: the called card shows and the mode moves by 3.
    ASSERT_TRUE(Message(1038, Bytes{0, 2, 17}));
    EXPECT_EQ(info->GetMode(), 4);
    EXPECT_EQ(table->State().calledCard, 17);
    // A shouter: the rule's mode again, the called card kept.
    ASSERT_TRUE(Message(1038, Bytes{3, 3, 22}));
    EXPECT_EQ(info->GetMode(), 1);
    EXPECT_EQ(table->State().calledCard, 17);
}

TEST_F(SeatsTest, TheCalledCardInTheOwnHandShowsThePartnerHintToAPlayerWhoIsNotTheBanker) {
    table->SetOwnMode(1);
    struct Case {
        std::uint8_t banker, card;
        bool hint;
    } const cases[] = {{2, 9, true}, {1, 9, false}, {2, 10, false}, {2, 0, false}};
    for (const Case& c : cases) {
        table->Hand(0)->SetCards(tabletest::Cards({9, 30, 53}).data(), 3, true);
        table->PartnerHint()->Show(false);
        ASSERT_TRUE(Message(1038, Bytes{0, c.banker, c.card}));
        Frames(12);
        EXPECT_EQ(table->PartnerHint()->IsVisible(), c.hint) << int(c.banker) << " " << int(c.card);
        if (c.hint) {
            EXPECT_STREQ(table->PartnerHint()->Text()->GetText(), "【温馨提示】您手中有\n明鸡牌！");
        }
    }
}

TEST_F(SeatsTest, ADealWithAPrizeShowsThePrizeHintToAPlayerOnly) {
    // Seven fives and four jokers.
    Bytes deal{2, 0, 12, 5, 5, 18, 18, 31, 31, 44, 53, 53, 54, 54, 7};
    deal.resize(30);
    for (int mode : {3, 1}) {
        table->SetOwnMode(static_cast<std::uint8_t>(mode));
        ASSERT_TRUE(Message(1028, deal));
        Frames(12);
        EXPECT_EQ(table->PrizeHint()->IsVisible(), mode == 1);
    }
    EXPECT_STREQ(table->PrizeHint()->Text()->GetText(),
                 "恭喜你摸到了\n【  四个王、七喜  】\n请在牌局结算后按提示领取\n奖品!");
}

TEST_F(SeatsTest, AnEndWithAPrizeFillsTheCertificateWhenThePrizeFeatureIsOn) {
    table->SetOwnMode(1);
    table->OnPlayerEntered(Record(0, "winner"), 1);
    for (std::uint8_t feature : {0, 1}) {
        Bytes rule(116);
        rule[1] = feature;
        std::memcpy(rule.data() + 20, "http://prize.invalid/", 21);
        std::memcpy(rule.data() + 84, "12345", 5);
        ASSERT_TRUE(Message(1026, rule));
        Bytes end(161);
        end[0] = 1;
        end[4] = 1;    // the own seat held four jokers
        end[125] = 1;  // and an eight of a kind
        ASSERT_TRUE(Message(1046, end));
        Frames(12);
        EXPECT_EQ(table->PrizeCertificate()->IsVisible(), feature == 1);
    }
    PrizeDialog* c = table->PrizeCertificate();
    EXPECT_STREQ(c->Name()->GetText(), "winner");
    EXPECT_STREQ(c->Phone()->GetText(), "咨询电话：12345");
    // The next start lets it leave.
    ASSERT_TRUE(Message(1034, Bytes{0, 2}));
    Frames(12);
    EXPECT_FALSE(c->IsVisible());
}

TEST_F(SeatsTest, ThePrizeLinkAndTheHelpAddressOpenOnlyWebAddressesInTheBrowser) {
    const platform::WebOpener previous = platform::SetWebOpener(&RecordOpened);
    Opened().clear();
    table->SetOwnMode(1);
    table->OnPlayerEntered(Record(0, "winner"), 1);
    const auto rule = [this](std::uint8_t feature, const char* address) {
        Bytes b(116);
        b[1] = feature;
        std::memcpy(b.data() + 20, address, std::strlen(address));
        ASSERT_TRUE(Message(1026, b));
    };
    // The certificate's link: opened while the prize feature is on, and only a web address.
    struct Case {
        std::uint8_t feature;
        const char* address;
        bool opened;
    } const cases[] = {
        {1, "http://prize.invalid/a", true},
        {0, "http://prize.invalid/b", false},
        {1, "file:///etc/passwd", false},
        {1, "app:7", false},
    };
    PrizeDialog* certificate = table->PrizeCertificate();
    certificate->Fill("winner", "pattern", "http://prize.invalid/", "phone", "date");
    Frames(12);
    ASSERT_TRUE(certificate->IsVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Opened().clear();
        rule(c.feature, c.address);
        ClickOn(certificate->Link());
        EXPECT_EQ(Opened(),
                  c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{});
    }
    // A 64-byte address without its NUL opens as its first 63 characters.
    Opened().clear();
    std::string full = "http://prize.invalid/";
    full.resize(64, 'x');
    Bytes b(116);
    b[1] = 1;
    std::memcpy(b.data() + 20, full.data(), 64);
    ASSERT_TRUE(Message(1026, b));
    table->OnNotify(certificate, NotifyLButton, 0, 1);
    EXPECT_EQ(Opened(), std::vector<std::string>{full.substr(0, 63)});
    // The frame's help address reaches the browser through the table, web addresses only.
    Opened().clear();
    table->OpenUrl("https://help.invalid/rules");
    table->OpenUrl("/bin/sh");
    table->OpenUrl("");
    table->OpenUrl(nullptr);
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://help.invalid/rules"});
    platform::SetWebOpener(previous);
}

TEST_F(SeatsTest, AReconnectNamesTheDisconnectedSeatsAndFillsThePanel) {
    table->SetOwnSeat(0);
    frame.ownSeat = 0;
    table->OnPlayerEntered(Record(0, "me"), 1);
    table->OnPlayerEntered(Record(2, "far"), 0);
    Bytes m(296);
    m[0] = 2;
    m[9] = 40;  // called card
    m[10] = 0;  // nobody shouted
    m[18] = 1;  // seat index 2 disconnected
    PutI32(m, 276, 77);
    ASSERT_TRUE(Message(1039, m));
    EXPECT_THAT(frame.chats,
                ElementsAre(std::pair<std::string, int>{"far正在断线等待重连中，请稍后。", 1}));
    EXPECT_STREQ(table->InfoPanel()->NumberA()->GetText(), "77");
    EXPECT_EQ(table->InfoPanel()->GetMode(), 3);
    // Under rule 1 nobody is named.
    Bytes rule(116);
    rule[0] = 1;
    ASSERT_TRUE(Message(1026, rule));
    frame.chats.clear();
    m[10] = 1;
    ASSERT_TRUE(Message(1039, m));
    EXPECT_THAT(frame.chats,
                ElementsAre(std::pair<std::string, int>{"有人断线等待重连中，等稍后。", 1}));
    EXPECT_EQ(table->InfoPanel()->GetMode(), 1);
}

TEST_F(SeatsTest, TheVideoLoginEntersTheRoomAndTellsTheServer) {
    SeatedWithVideoIds();
    VideoRules();
    Sdk(brac::kMsgConnect, 1, 0);
    EXPECT_THAT(videotest::TakeCalls(), ElementsAre("Login seat pw 0"));
    frame.sent.clear();
    Sdk(brac::kMsgLogin, 7, 0);
    EXPECT_THAT(videotest::TakeCalls(), ElementsAre("EnterRoom 31 (null) 0"));
    // {1, user id, own seat index}.
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].first, 1056);
    EXPECT_EQ(frame.sent[0].second, (Bytes{1, 7, 0, 0, 0, 1}));
    EXPECT_EQ(table->State().ownVideoUserId, 7);
    // A failed login sends nothing.
    frame.sent.clear();
    Sdk(brac::kMsgLogin, 9, 4);
    EXPECT_TRUE(frame.sent.empty());
    EXPECT_EQ(table->State().ownVideoUserId, 7);
}

TEST_F(SeatsTest, UsersFramesFromOtherThreadsReachTheirSeatsPicture) {
    SeatedWithVideoIds();
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgEnterRoom, 31, 0);  // the own user enters: view 0
    videotest::SetUserName(8, "right");
    Sdk(brac::kMsgUserAtRoom, 8, 1);   // user 8 sits at seat index 2: view 1
    Sdk(brac::kMsgUserAtRoom, 12, 1);  // nobody's seat: no panel
    VideoPanel* own = table->PanelOf(7);
    VideoPanel* right = table->PanelOf(8);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(table->PanelOf(12), nullptr);
    EXPECT_EQ(own->GetParent(), table->SeatVideoFrame(0));
    EXPECT_EQ(right->GetParent(), table->SeatVideoFrame(1));
    EXPECT_TRUE(table->VideoButton(1)->IsVisible());
    EXPECT_FALSE(table->VideoOffButton(1)->IsVisible());

    // Frames delivered on other threads; the main thread copies them into the textures.
    std::thread a([] { videotest::PushFilled(8, 160, 120, 0xFF2040A0); });
    std::thread b([] { videotest::PushFilled(7, 64, 48, 0xFF10A010); });
    a.join();
    b.join();
    PumpVideo();
    const TextureQuad* q = right->GetPicture()->GetQuad();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->texture, table->VideoWindow()->GetUserQuad(8)->texture);
    EXPECT_EQ(GetTexturePixels(q->texture)[5], 0xFF2040A0u);
    ASSERT_NE(own->GetPicture()->GetQuad(), nullptr);
    EXPECT_EQ(GetTexturePixels(own->GetPicture()->GetQuad()->texture)[0], 0xFF10A010u);
    // A picture larger than the frame's window is centred on it: (6 + (114 - w) / 2, ...).
    EXPECT_EQ(right->GetX(), 6 + (114 - right->GetWidth()) / 2);
    EXPECT_EQ(right->GetY(), 7 + (104 - right->GetHeight()) / 2);

    // Leaving: the picture cleared, the panel gone, the seat's buttons hidden.
    Sdk(brac::kMsgUserAtRoom, 8, 0);
    EXPECT_EQ(table->PanelOf(8), nullptr);
    EXPECT_EQ(table->SeatVideoFrame(1)->GetChildCount(), 1u);  // the portrait only
    EXPECT_FALSE(table->VideoButton(1)->IsVisible());
    EXPECT_FALSE(table->VideoOffButton(1)->IsVisible());
}

// At the exit the frame's tree goes with the table still in it, while seats show pictures:
// the pictures go with the table, and nothing reaches into the tree being taken down.
TEST_F(SeatsTest, TheTableGoesWithItsTreeWhileSeatsShowPictures) {
    SeatedWithVideoIds();
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgEnterRoom, 31, 0);
    Sdk(brac::kMsgUserAtRoom, 8, 1);
    videotest::PushFilled(8, 160, 120, 0xFF2040A0);
    PumpVideo();
    ASSERT_NE(table->PanelOf(7), nullptr);
    ASSERT_NE(table->PanelOf(8), nullptr);
    root->Destroy();
    root = nullptr;
    table = nullptr;
    EXPECT_EQ(TexturePool().Count(), textures);
}

TEST_F(SeatsTest, ASeatWithoutCameraGetsDisabledButtonsAndCoversStayPut) {
    SeatedWithVideoIds();
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgEnterRoom, 31, 0);
    // The module cannot tell user 9's camera: no camera. Seat index 3, view 2.
    videotest::Fail("GetCameraState", brac::kErrorNoUser);
    Sdk(brac::kMsgUserAtRoom, 9, 1);
    videotest::Fail("GetCameraState", 0);
    ASSERT_NE(table->PanelOf(9), nullptr);
    EXPECT_TRUE(table->VideoButton(2)->IsVisible());
    EXPECT_FALSE(table->VideoButton(2)->IsEnabled());
    EXPECT_FALSE(table->VideoOffButton(2)->IsEnabled());

    // The camera opens: the buttons work, the portrait gives way to the picture.
    GUI* portrait = table->Portrait(2);
    portrait->Show(true);
    Sdk(brac::kMsgCameraState, 9, 2);
    EXPECT_TRUE(table->VideoButton(2)->IsEnabled());
    EXPECT_FALSE(portrait->IsVisible());
    // Covered by its button: the portrait in front, and it stays when the camera reopens.
    ASSERT_TRUE(table->OnNotify(table->VideoButton(2), NotifyButtonClick, 0, 0));
    EXPECT_TRUE(portrait->IsVisible());
    EXPECT_EQ(table->SeatVideoFrame(2)->GetChild(table->SeatVideoFrame(2)->GetChildCount() - 1),
              portrait);
    EXPECT_TRUE(table->VideoOffButton(2)->IsVisible());
    Sdk(brac::kMsgCameraState, 9, 1);
    Sdk(brac::kMsgCameraState, 9, 2);
    EXPECT_TRUE(portrait->IsVisible());
    // A closed camera disables the buttons.
    Sdk(brac::kMsgCameraState, 9, 1);
    EXPECT_FALSE(table->VideoButton(2)->IsEnabled());
    // Uncovering shows the picture again while the camera is open...
    Sdk(brac::kMsgCameraState, 9, 2);
    ASSERT_TRUE(table->OnNotify(table->VideoOffButton(2), NotifyButtonClick, 0, 0));
    EXPECT_FALSE(portrait->IsVisible());
    EXPECT_TRUE(table->VideoButton(2)->IsVisible());
    EXPECT_FALSE(table->VideoOffButton(2)->IsVisible());
    // ...and keeps the portrait in front of a closed one.
    ASSERT_TRUE(table->OnNotify(table->VideoButton(2), NotifyButtonClick, 0, 0));
    Sdk(brac::kMsgCameraState, 9, 1);
    videotest::Fail("GetCameraState", brac::kErrorNoUser);  // no open camera to tell of
    ASSERT_TRUE(table->OnNotify(table->VideoOffButton(2), NotifyButtonClick, 0, 0));
    videotest::Fail("GetCameraState", 0);
    EXPECT_TRUE(portrait->IsVisible());
    EXPECT_EQ(table->SeatVideoFrame(2)->GetChild(table->SeatVideoFrame(2)->GetChildCount() - 1),
              portrait);
    EXPECT_TRUE(table->VideoButton(2)->IsVisible());
}

TEST_F(SeatsTest, TheOwnButtonsSwitchTheOwnCameraAndTellTheServer) {
    SeatedWithVideoIds();
    Sdk(brac::kMsgLogin, 7, 0);
    table->OnOwnVideoButton();  // no panel yet: nothing
    Sdk(brac::kMsgEnterRoom, 31, 0);
    ASSERT_NE(table->PanelOf(7), nullptr);
    frame.sent.clear();
    videotest::TakeCalls();
    const bool open = table->PanelOf(7)->IsCameraOpen();
    ASSERT_TRUE(table->OnNotify(table->VideoButton(0), NotifyButtonClick, 0, 0));
    const std::uint8_t type = open ? 3 : 2;
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].second, (Bytes{type, 7, 0, 0, 0, 1}));
    EXPECT_EQ(table->VideoButton(0)->IsVisible(), !open);
    EXPECT_EQ(table->VideoOffButton(0)->IsVisible(), open);
    // The other button switches it back.
    frame.sent.clear();
    ASSERT_TRUE(table->OnNotify(open ? table->VideoOffButton(0) : table->VideoButton(0),
                                NotifyButtonClick, 0, 0));
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].first, 1056);
    EXPECT_EQ(frame.sent[0].second,
              (Bytes{static_cast<std::uint8_t>(open ? 2 : 3), 7, 0, 0, 0, 1}));
    EXPECT_EQ(table->PanelOf(7)->IsCameraOpen(), open);
    EXPECT_EQ(table->VideoButton(0)->IsVisible(), open);
    EXPECT_EQ(table->VideoOffButton(0)->IsVisible(), !open);
}

TEST_F(SeatsTest, VideoIdsFollowTheServerForPlayersOnly) {
    SeatedWithVideoIds();
    EXPECT_EQ(table->State().videoUserIds, (std::array<std::int32_t, 4>{7, 8, 9, 10}));
    // Type 1 at seat index 3 (view 2); types 2 and 3 change nothing.
    ASSERT_TRUE(Message(1056, Bytes{1, 44, 0, 0, 0, 3}));
    ASSERT_TRUE(Message(1056, Bytes{2, 55, 0, 0, 0, 0}));
    EXPECT_EQ(table->State().videoUserIds, (std::array<std::int32_t, 4>{7, 8, 44, 10}));
    table->SetOwnMode(3);
    ASSERT_TRUE(Message(1056, Bytes{1, 66, 0, 0, 0, 3}));
    ASSERT_TRUE(Message(1057, Bytes(16)));
    EXPECT_EQ(table->State().videoUserIds, (std::array<std::int32_t, 4>{7, 8, 44, 10}));
}

// A seat's next video user is judged by his own camera, not the last user's: user 9 at
// view 2 has none, leaves, and user 11, who has one, takes the seat.
TEST_F(SeatsTest, ASeatsNextVideoUserGetsButtonsForHisOwnCamera) {
    SeatedWithVideoIds();
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgEnterRoom, 31, 0);
    videotest::Fail("GetCameraState", brac::kErrorNoUser);
    Sdk(brac::kMsgUserAtRoom, 9, 1);
    videotest::Fail("GetCameraState", 0);
    ASSERT_FALSE(table->VideoButton(2)->IsEnabled());
    Sdk(brac::kMsgUserAtRoom, 9, 0);
    EXPECT_FALSE(table->VideoButton(2)->IsVisible());
    ASSERT_TRUE(Message(1056, Bytes{1, 11, 0, 0, 0, 3}));  // seat index 3: view 2
    Sdk(brac::kMsgUserAtRoom, 11, 1);                      // entering turns his camera on
    ASSERT_NE(table->PanelOf(11), nullptr);
    EXPECT_EQ(table->PanelOf(11)->GetParent(), table->SeatVideoFrame(2));
    EXPECT_TRUE(table->VideoButton(2)->IsVisible());
    EXPECT_TRUE(table->VideoButton(2)->IsEnabled());
    EXPECT_TRUE(table->VideoOffButton(2)->IsEnabled());
    EXPECT_FALSE(table->VideoOffButton(2)->IsVisible());
}

// Users 8 (seat index 2, view 1) and 9 (seat index 3, view 2) swap seats between games while
// both stay in the video room: each picture goes to its user's new seat; a user who moves to
// an empty seat leaves his old seat without buttons.
TEST_F(SeatsTest, PicturesFollowTheirUsersToTheirNewSeats) {
    SeatedWithVideoIds();
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgEnterRoom, 31, 0);
    Sdk(brac::kMsgUserAtRoom, 8, 1);
    Sdk(brac::kMsgUserAtRoom, 9, 1);
    ASSERT_EQ(table->PanelOf(8)->GetParent(), table->SeatVideoFrame(1));
    ASSERT_EQ(table->PanelOf(9)->GetParent(), table->SeatVideoFrame(2));
    Bytes ids(16);
    for (auto [seat, id] : {std::pair{0, 10}, {1, 7}, {2, 9}, {3, 8}}) PutI32(ids, 4 * seat, id);
    ASSERT_TRUE(Message(1057, ids));
    EXPECT_EQ(table->State().videoUserIds, (std::array<std::int32_t, 4>{7, 9, 8, 10}));
    EXPECT_EQ(table->PanelOf(9)->GetParent(), table->SeatVideoFrame(1));
    EXPECT_EQ(table->PanelOf(8)->GetParent(), table->SeatVideoFrame(2));
    EXPECT_EQ(table->PanelOf(8)->GetX(), 6 + (114 - table->PanelOf(8)->GetWidth()) / 2);
    for (std::uint8_t v : {1, 2}) {
        EXPECT_TRUE(table->VideoButton(v)->IsVisible()) << int(v);
        EXPECT_EQ(table->SeatVideoFrame(v)->GetChildCount(), 2u) << int(v);  // portrait, panel
    }
    // User 8 moves on to the left seat (seat index 0, view 3), which user 10 has not taken
    // to the video room: the picture goes, the top seat is left without it.
    ASSERT_TRUE(Message(1056, Bytes{1, 8, 0, 0, 0, 0}));
    ASSERT_TRUE(Message(1056, Bytes{1, 0, 0, 0, 0, 3}));
    EXPECT_EQ(table->PanelOf(8)->GetParent(), table->SeatVideoFrame(3));
    EXPECT_TRUE(table->VideoButton(3)->IsVisible());
    EXPECT_EQ(table->SeatVideoFrame(2)->GetChildCount(), 1u);
    EXPECT_FALSE(table->VideoButton(2)->IsVisible());
    EXPECT_FALSE(table->VideoOffButton(2)->IsVisible());
    // His leaving clears the seat he sits at now.
    Sdk(brac::kMsgUserAtRoom, 8, 0);
    EXPECT_EQ(table->SeatVideoFrame(3)->GetChildCount(), 1u);
    EXPECT_FALSE(table->VideoButton(3)->IsVisible());
}

// An onlooker logs in to see the players, but never names himself for the watched seat.
TEST_F(SeatsTest, AnOnlookersVideoLoginTellsTheServerNothing) {
    table->SetOwnSeat(2);
    frame.ownSeat = 2;
    for (std::uint8_t mode : {3, 1}) {
        SCOPED_TRACE(int(mode));
        table->SetOwnMode(mode);
        frame.sent.clear();
        Sdk(brac::kMsgLogin, 7, 0);
        EXPECT_EQ(table->State().ownVideoUserId, 7);
        if (mode == 3) {
            EXPECT_TRUE(frame.sent.empty());
        } else {
            ASSERT_EQ(frame.sent.size(), 1u);
            EXPECT_EQ(frame.sent[0].second, (Bytes{1, 7, 0, 0, 0, 2}));
        }
    }
}

// ---- Players at the seats ----

std::string NameAt(const GameTable* t, int v) {
    return t->NameText(static_cast<std::uint8_t>(v))->GetText();
}

std::vector<std::string> Names(const std::array<Name64, 4>& names) {
    std::vector<std::string> out;
    for (const Name64& n : names) out.emplace_back(n.data());
    return out;
}

// Every own seat: the server's seat indexes land at (index - own seat) mod 4, for names,
// video ids and departures alike.
TEST_F(SeatsTest, EveryOwnSeatSeesEachSeatIndexAtItsRelativeView) {
    const char* const names[4] = {"s0", "s1", "s2", "s3"};
    const struct {
        int own;
        std::array<int, 4> seatAtView;  // the seat index each view shows, by hand
    } cases[] = {{0, {0, 1, 2, 3}}, {1, {1, 2, 3, 0}}, {2, {2, 3, 0, 1}}, {3, {3, 0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        table->OnPlayerAllLeave();
        table->SetOwnSeat(c.own);
        table->SetOwnMode(1);
        frame.ownSeat = c.own;
        table->OnPlayerEntered(Record(c.own, names[c.own]), 1);
        for (int i = 0; i < 4; ++i) {
            if (i != c.own) table->OnPlayerEntered(Record(i, names[i]), 0);
        }
        ASSERT_TRUE(Message(1057, Bytes{100, 0, 0, 0, 101, 0, 0, 0, 102, 0, 0, 0, 103, 0, 0, 0}));
        const int top = c.seatAtView[2];
        ASSERT_TRUE(Message(1056, Bytes{1, 50, 0, 0, 0, static_cast<std::uint8_t>(top)}));
        for (int v = 0; v < 4; ++v) {
            const int seat = c.seatAtView[v];
            EXPECT_EQ(NameAt(table, v), names[seat]) << v;
            EXPECT_EQ(table->State().videoUserIds[v], v == 2 ? 50 : 100 + seat) << v;
            EXPECT_TRUE(table->Portrait(static_cast<std::uint8_t>(v))->IsVisible()) << v;
        }
        // The player on the left leaves: view 3 only.
        table->OnPlayerLeft(Record(c.seatAtView[3], names[c.seatAtView[3]]), 0);
        EXPECT_EQ(NameAt(table, 3), "");
        EXPECT_FALSE(table->Portrait(3)->IsVisible());
        EXPECT_EQ(NameAt(table, 1), names[c.seatAtView[1]]);
    }
}

// Own seat 0, so every view is its seat index. Each step is one call of the frame; after it,
// the names, the previous names and the name texts are as worked out by hand.
TEST_F(SeatsTest, EachDepartureKeepsTheNamesAsTheyWereJustBeforeIt) {
    using Rows = std::vector<std::string>;
    table->SetOwnSeat(0);
    table->OnPlayerEntered(Record(0, "me"), 1);
    table->OnPlayerEntered(Record(1, "a"), 0);
    table->OnPlayerEntered(Record(2, "b"), 0);
    table->OnPlayerEntered(Record(3, "c"), 0);
    enum Step { kLeave, kEnter, kEnterOnlooker, kAllLeave };
    const struct {
        Step step;
        int seat;
        const char* name;
        Rows names, previous;
    } steps[] = {
        {kLeave, 2, "b", {"me", "a", "", "c"}, {"me", "a", "b", "c"}},
        // The second departure copies the names again: b is gone from them already.
        {kLeave, 1, "a", {"me", "", "", "c"}, {"me", "a", "", "c"}},
        // A newcomer is both name and previous name of his seat.
        {kEnter, 2, "d", {"me", "", "d", "c"}, {"me", "a", "d", "c"}},
        // An onlooker takes no free seat's name.
        {kEnterOnlooker, 1, "w", {"me", "", "d", "c"}, {"me", "a", "d", "c"}},
        {kAllLeave, 0, "", {"", "", "", ""}, {"me", "", "d", "c"}},
        // The own user back alone: only his own view is named.
        {kEnter, 0, "me", {"me", "", "", ""}, {"me", "", "d", "c"}},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.name);
        switch (c.step) {
            case kLeave:
                table->OnPlayerLeft(Record(c.seat, c.name), 0);
                break;
            case kEnter:
                table->OnPlayerEntered(Record(c.seat, c.name), c.seat == 0);
                break;
            case kEnterOnlooker:
                table->OnPlayerEntered(Record(c.seat, c.name, 1, 5), 0);
                break;
            case kAllLeave:
                table->OnPlayerAllLeave();
                break;
        }
        EXPECT_EQ(Names(table->State().names), c.names);
        EXPECT_EQ(Names(table->State().previousNames), c.previous);
        for (int v = 0; v < 4; ++v) EXPECT_EQ(NameAt(table, v), c.names[v]) << v;
    }
}

// What one record does to a seat that a woman holds (view 3 of own seat 0), by its kind.
TEST_F(SeatsTest, EachKindOfRecordChangesTheSeatItNamesOrNothing) {
    const struct {
        const char* what;
        int sex, state, isOwn;
        std::string name;
        int sexFlag;
        int firstFrame;  // of the portrait's four; -1: the earlier picture stays
        bool videoButton;
    } cases[] = {
        {"an onlooker", 1, 5, 0, "her", 0, -1, false},
        {"a man", 1, 0, 0, "x", 1, 0, true},
        {"a woman", 0, 0, 0, "x", 0, 4, true},
        // The sex is a signed byte widened: anything but 0 is a man.
        {"sex -1", -1, 0, 0, "x", 1, 0, true},
        {"sex 2", 2, 0, 0, "x", 1, 0, true},
        // A ready player's record that arrives as an entry still seats him.
        {"a ready man", 1, 2, 0, "x", 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table->OnPlayerAllLeave();
        table->SetOwnSeat(0);
        table->OnPlayerEntered(Record(0, "me"), 1);
        table->OnPlayerEntered(Record(3, "her", 0), 0);
        const int before = table->PortraitFrame(3);
        table->VideoButton(3)->Show(false);
        table->OnPlayerEntered(Record(3, "x", c.sex, c.state), c.isOwn);
        EXPECT_EQ(NameAt(table, 3), c.name);
        EXPECT_EQ(std::string(table->State().names[3].data()), c.name);
        EXPECT_EQ(table->State().sexFlags[3], c.sexFlag);
        EXPECT_TRUE(table->Portrait(3)->IsVisible());
        if (c.firstFrame < 0) {
            EXPECT_EQ(table->PortraitFrame(3), before);
        } else {
            EXPECT_GE(table->PortraitFrame(3), c.firstFrame);
            EXPECT_LE(table->PortraitFrame(3), c.firstFrame + 3);
        }
        EXPECT_EQ(table->Portrait(3)->GetAnimation()->GetCurrentIndex(), table->PortraitFrame(3));
        EXPECT_EQ(table->VideoButton(3)->IsVisible(), c.videoButton);
        // The other seats stay as they were.
        EXPECT_EQ(NameAt(table, 0), "me");
        EXPECT_FALSE(table->Portrait(1)->IsVisible());
        EXPECT_FALSE(table->Portrait(2)->IsVisible());
    }
}

// Every one of the eight pictures is drawn for its sex and shown: the men's 0-3, the women's
// 4-7, at each seat's view.
TEST_F(SeatsTest, EveryPortraitOfItsSexIsDrawnAndShown) {
    SetRandomSeed(12345);
    table->SetOwnSeat(2);
    std::set<int> shown[2];
    for (int i = 0; i < 200; ++i) {
        const int seat = i % 4, sex = (i / 4) % 2;
        const auto v = static_cast<std::uint8_t>((seat + 2) % 4);
        table->OnPlayerEntered(Record(seat, "p", sex), seat == 2);
        SCOPED_TRACE(testing::Message() << "entry " << i);
        const int picture = table->PortraitFrame(v);
        EXPECT_EQ(table->Portrait(v)->GetAnimation()->GetCurrentIndex(), picture);
        EXPECT_TRUE(table->Portrait(v)->IsVisible());
        shown[sex].insert(picture);
    }
    EXPECT_EQ(shown[1], (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(shown[0], (std::set<int>{4, 5, 6, 7}));
}

TEST_F(SeatsTest, TheOwnOnlookersRecordNamesTheOwnViewButSeatsNobody) {
    table->SetOwnSeat(2);
    table->SetOwnMode(3);
    table->OnPlayerEntered(Record(2, "watcher", 0, 5), 1);
    EXPECT_EQ(NameAt(table, 0), "watcher");
    EXPECT_EQ(std::string(table->State().previousNames[0].data()), "watcher");
    EXPECT_FALSE(table->Portrait(0)->IsVisible());
    EXPECT_FALSE(table->VideoButton(0)->IsVisible());
    EXPECT_EQ(table->State().sexFlags[0], 0);
    // The player he watches, at seat index 3: view 1.
    table->OnPlayerEntered(Record(3, "player", 1), 0);
    EXPECT_EQ(NameAt(table, 1), "player");
    EXPECT_TRUE(table->Portrait(1)->IsVisible());
}

// A changed record of a seated player, and the texts emptied on their own, leave the seat's
// player as the table knows him.
TEST_F(SeatsTest, UpdatesAndEmptiedTextsKeepWhatTheTableKnows) {
    table->SetOwnSeat(1);
    table->OnPlayerEntered(Record(1, "me"), 1);
    table->OnPlayerEntered(Record(2, "him", 1), 0);  // view 1
    const int picture = table->PortraitFrame(1);
    table->OnPlayerUpdate(Record(2, "renamed", 0, 2));
    EXPECT_EQ(NameAt(table, 1), "him");
    EXPECT_EQ(table->State().sexFlags[1], 1);
    EXPECT_EQ(table->PortraitFrame(1), picture);
    EXPECT_FALSE(table->ReadySign(1)->IsVisible());

    table->ClearSeatTexts();
    for (int v = 0; v < 4; ++v) EXPECT_EQ(NameAt(table, v), "") << v;
    EXPECT_EQ(std::string(table->State().names[0].data()), "me");
    EXPECT_EQ(std::string(table->State().names[1].data()), "him");
    EXPECT_TRUE(table->Portrait(1)->IsVisible());
}

// Departures keep the seats' scores; the own departure leaves the score history as it was.
TEST_F(SeatsTest, DeparturesKeepTheScoresAndTheOwnOneLeavesTheHistoryAlone) {
    const auto rows = [this] { return tabletest::HistoryNames(*table); };
    using Rows = std::vector<std::string>;
    table->SetOwnSeat(0);
    frame.ownSeat = 0;
    Bytes m(296);
    for (int i = 0; i < 4; ++i) {
        PutI32(m, 244 + 4 * i, 10 * (i + 1));  // last results 10, 20, 30, 40
        PutI32(m, 260 + 4 * i, -(i + 1));      // totals -1 ... -4
    }
    ASSERT_TRUE(Message(1039, m));
    table->OnPlayerEntered(Record(0, "me"), 1);
    table->OnPlayerEntered(Record(1, "a"), 0);
    table->OnPlayerEntered(Record(3, "c", 0), 0);
    table->OnPlayerStatus(Record(3, "c", 0, 2));
    ASSERT_EQ(rows(), (Rows{"me", "a", "c", ""}));

    table->OnPlayerLeft(Record(3, "c"), 0);
    EXPECT_EQ(table->State().lastResults[3], 40);
    EXPECT_EQ(table->State().totals[3], -4);
    EXPECT_EQ(table->State().sexFlags[3], 0);
    EXPECT_FALSE(table->ReadySign(3)->IsVisible());
    EXPECT_FALSE(table->Portrait(3)->IsVisible());
    EXPECT_EQ(rows(), (Rows{"me", "a", "", ""}));

    table->OnPlayerStatus(Record(1, "a", 1, 2));
    table->OnPlayerAllLeave();
    EXPECT_EQ(rows(), (Rows{"me", "a", "", ""}));  // not filled again
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(table->State().lastResults[v], 10 * (v + 1));
        EXPECT_EQ(table->State().totals[v], -(v + 1));
        EXPECT_EQ(table->State().sexFlags[v], 0);
        EXPECT_FALSE(table->ReadySign(v)->IsVisible());
        EXPECT_FALSE(table->Portrait(v)->IsVisible());
    }
}

// The ready sign by the state of a player's record: only state 2 shows it, and no state
// takes it away again.
TEST_F(SeatsTest, OnlyTheReadyStateShowsTheSignAndNoStateHidesIt) {
    table->SetOwnSeat(3);
    table->OnPlayerEntered(Record(3, "me"), 1);
    table->OnPlayerEntered(Record(1, "top"), 0);  // view 2
    const struct {
        int state;
        bool shown;
    } cases[] = {{0, false}, {1, false}, {3, false}, {5, false}, {2, true},
                 {0, true},  {3, true},  {5, true},  {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        table->OnPlayerStatus(Record(1, "top", 1, c.state));
        EXPECT_EQ(table->ReadySign(2)->IsVisible(), c.shown);
        for (std::uint8_t v : {0, 1, 3}) EXPECT_FALSE(table->ReadySign(v)->IsVisible()) << int(v);
    }
}

// The start countdown has one owner: a new owner starts it again, its owner's record of any
// state stops it and hides the clock; another seat's record leaves a turn clock shown.
TEST_F(SeatsTest, TheStartCountdownFollowsItsOneOwner) {
    using Timers = std::vector<std::pair<int, int>>;
    table->SetOwnSeat(1);
    table->OnPlayerEntered(Record(1, "me"), 1);
    table->OnPlayerEntered(Record(3, "top"), 0);  // view 2
    frame.timers.clear();
    ASSERT_TRUE(Message(1033, Bytes{1, 15, 0, 0, 0}));
    EXPECT_EQ(table->State().countdownOwner, 0);
    table->SetStartCountdown(2, 8);  // another view takes it over
    EXPECT_EQ(table->State().countdownOwner, 2);
    ASSERT_TRUE(Message(1033, Bytes{1, 30, 0, 0, 0}));  // and the own view back
    EXPECT_EQ(table->State().countdownOwner, 0);
    EXPECT_EQ(frame.timers, (Timers{{1004, 15}, {1004, 8}, {1004, 30}}));
    EXPECT_FALSE(table->Clock()->IsVisible());  // no clock for the start countdown

    table->Clock()->Show(true);
    table->OnPlayerStatus(Record(3, "top", 1, 2));
    EXPECT_TRUE(table->Clock()->IsVisible());
    EXPECT_EQ(frame.timers.size(), 3u);
    table->OnPlayerStatus(Record(1, "me", 1, 0));
    EXPECT_FALSE(table->Clock()->IsVisible());
    EXPECT_EQ(frame.timers.back(), (std::pair<int, int>{1004, 0}));
    EXPECT_EQ(table->State().countdownOwner, kNoView);
    EXPECT_FALSE(table->ReadySign(0)->IsVisible());
}

TEST_F(SeatsTest, TheStartButtonClearsTheLastSettlementAway) {
    table->SetOwnSeat(0);
    table->OnPlayerEntered(Record(0, "me"), 1);
    table->ShowStartButton(1);
    table->Settlement()->Show(true);
    table->Clock()->Show(true);
    table->OnStartButton();
    EXPECT_FALSE(table->Settlement()->IsVisible());
    EXPECT_FALSE(table->StartButton()->IsVisible());
    EXPECT_EQ(frame.readies, 1);
    EXPECT_EQ(table->State().countdownOwner, kNoView);
}

TEST_F(SeatsTest, AnEnteringPlayerGetsTheSeatsVideoButton) {
    table->SetOwnSeat(0);
    table->OnPlayerEntered(Record(3, "left"), 0);
    EXPECT_TRUE(table->VideoButton(3)->IsVisible());
    EXPECT_FALSE(table->VideoOffButton(3)->IsVisible());
    table->OnPlayerEntered(Record(1, "watcher", 1, 5), 0);  // an onlooker
    EXPECT_FALSE(table->VideoButton(1)->IsVisible());
}

}  // namespace

TEST_F(SeatsTest, IdsThatArriveAfterTheUsersEntryStillGiveTheSeatItsPicture) {
    table->SetOwnSeat(1);
    table->SetOwnMode(1);
    frame.ownSeat = 1;
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgEnterRoom, 31, 0);
    Sdk(brac::kMsgUserAtRoom, 8, 1);
    ASSERT_TRUE(videotest::PushFilled(8, 32, 24, 0xFF8040C0));
    PumpVideo();
    EXPECT_EQ(table->PanelOf(8), nullptr);  // nobody's seat yet
    Bytes ids(16);
    PutI32(ids, 4, 7);
    PutI32(ids, 8, 8);
    ASSERT_TRUE(Message(1057, ids));
    VideoPanel* right = table->PanelOf(8);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetParent(), table->SeatVideoFrame(1));
    ASSERT_NE(right->GetPicture()->GetQuad(), nullptr);
    EXPECT_EQ(GetTexturePixels(right->GetPicture()->GetQuad()->texture)[0], 0xFF8040C0u);
    ASSERT_NE(table->PanelOf(7), nullptr);
    // A user not in the room gets nothing until he enters.
    PutI32(ids, 12, 9);
    ASSERT_TRUE(Message(1057, ids));
    EXPECT_EQ(table->PanelOf(9), nullptr);
}

TEST_F(SeatsTest, ShoutSignsStandBesideTheFramesAndFollowTheCalls) {
    // 56 x 24 signs beside the frames of a 1024 x 768 table, worked out by hand.
    const POINT places[4] = {{141, 582}, {868, 202}, {580, 91}, {100, 202}};
    for (std::uint8_t v = 0; v < 4; ++v) {
        EXPECT_EQ(At(table->ShoutSign(v)).x, places[v].x) << int(v);
        EXPECT_EQ(At(table->ShoutSign(v)).y, places[v].y) << int(v);
        EXPECT_FALSE(table->ShoutSign(v)->IsVisible());
    }
    frame.ownSeat = 0;
    ASSERT_TRUE(Message(1037, Bytes{2, 0}));  // seat index 2 declines: view 2
    ASSERT_TRUE(Message(1037, Bytes{1, 1}));  // seat index 1 calls: view 1
    EXPECT_TRUE(table->ShoutSign(2)->IsVisible());
    EXPECT_TRUE(table->ShoutSign(1)->IsVisible());
    // The calls end with seat number 2 as shouter: only its sign stays.
    ASSERT_TRUE(Message(1038, Bytes{2, 2, 0}));
    EXPECT_TRUE(table->ShoutSign(1)->IsVisible());
    EXPECT_FALSE(table->ShoutSign(2)->IsVisible());
    // Nobody shouted: no sign; a new game clears them too.
    ASSERT_TRUE(Message(1038, Bytes{0, 2, 5}));
    EXPECT_FALSE(table->ShoutSign(1)->IsVisible());
    ASSERT_TRUE(Message(1037, Bytes{3, 1}));
    ASSERT_TRUE(Message(1034, Bytes{0, 2}));
    EXPECT_FALSE(table->ShoutSign(3)->IsVisible());
    // A rejoined calling phase shows who declined; the shouter's sign in any phase.
    Bytes m(296);
    m[0] = 1;
    m[10] = 4;   // shouter: seat number 4, view 3
    m[241] = 1;  // seat index 1 declined
    ASSERT_TRUE(Message(1039, m));
    EXPECT_FALSE(table->ShoutSign(0)->IsVisible());
    EXPECT_TRUE(table->ShoutSign(1)->IsVisible());
    EXPECT_TRUE(table->ShoutSign(3)->IsVisible());
    m[0] = 2;
    m[10] = 0;
    ASSERT_TRUE(Message(1039, m));
    EXPECT_FALSE(table->ShoutSign(1)->IsVisible());
    EXPECT_FALSE(table->ShoutSign(3)->IsVisible());
}
