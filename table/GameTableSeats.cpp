// The table's seats beyond cards and names: each seat's video frame with its player's camera
// picture and buttons, the video window's events, the info panel, the partner and prize hint
// boxes, the prize certificate, and the table's web strip and web addresses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Log.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/media/HtmlView.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiRoot.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/video/MediaWindow.h"
#include "frame/video/VideoPanel.h"
#include "platform/win/Shell.h"
#include "platform/win/Window.h"
#include "table/CardSprite.h"
#include "table/GameFlow.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/HintBoxes.h"
#include "table/PrizeDialog.h"
#include "table/SeatVideo.h"
#include "table/SettlePanel.h"
#include "table/SmallCards.h"

using namespace core;
using namespace gfx;
using namespace media;
using namespace ui;

namespace {

constexpr char kFontFace[] = "宋体";
constexpr std::uint32_t kHintColour = 0xFFEE9B0F;
// The only camera state in which OnVideoUserState and SeatVideoButton let the picture be seen. The
// code that enables the seat buttons asks merely for a state other than 0.
constexpr int kCameraOpen = 2;
constexpr int kWebStripWidth = 400, kWebStripHeight = 22;
// Where the table's rules record keeps the own video login and the table's video room.
constexpr int kVideoNameAt = 34, kVideoPasswordAt = 98, kVideoRoomAt = 162;
// The length of both text fields. Name, password and room therefore lie back to back: 34 + 64 = 98
// and 98 + 64 = 162.
constexpr int kVideoTextSize = 64;
// The video server the table connects to when the own player has entered: "host:port".
constexpr char kVideoServerVariable[] = "CLIENT_VIDEO_SERVER";
// Used when the server variable names a host without a colon and port.
constexpr int kDefaultVideoPort = 8906;

// Indexes into fonts_. The two 16 point slots are made with equal arguments but hold separate
// handles, and the destructor frees each one.
enum FontSlot { kFont12, kFont16Hint, kFont16Prize };

// Hands a new element over to its parent. Ownership passes only once AddChild has succeeded; on
// either failure the unique_ptr still owns the element and destroys it on return. The pointer
// given back is for use, not for deleting, and null means failure.
template <class T>
T* AttachTo(GUI* parent, std::unique_ptr<T> element, bool made) {
    if (!made || !parent->AddChild(element.get(), 0, 0)) return nullptr;
    return element.release();
}

// A seat's video button shown and its video-off button hidden. They work for a user with a
// camera and not for one without, whatever the seat's earlier user had.
void ShowVideoButtons(uiButton* on, uiButton* off, bool camera) {
    // Either pointer may be null when a seat's button was not made.
    for (uiButton* b : {on, off}) {
        if (!b) continue;
        b->Show(b == on);
        b->Enable(camera);
    }
}

// Reads one fixed-length text field. A field that fills all its 64 bytes has no terminator, so
// strnlen stops at the field's end: the name at 34 is read from bytes 34 to 97 and never runs on
// into the password.
std::string RulesText(const GameViewBase::TableRules& rules, int at) {
    const char* p = reinterpret_cast<const char*>(rules.bytes + at);
    return std::string(p, strnlen(p, kVideoTextSize));
}

}  // namespace

GameTable::~GameTable() {
    // The panels show the video window's pictures: those go before it. The panels themselves
    // go with the seats' frames: detaching them here would reach into a root that may be on
    // its way out (the frame's tree is taken down with the table in it).
    for (auto& [id, panel] : videoPanels_) panel->ClearQuad();
    // The map holds plain pointers, so clearing it deletes no panel.
    videoPanels_.clear();
    if (video_) {
        video_->Release();
        video_->SetListener(nullptr);
    }
    // A handle of 0 means the font was not made. Taking the slot by reference lets the loop reset
    // it, so no freed handle stays behind.
    for (std::int32_t& font : fonts_) {
        if (font) FreeXFont(font);
        font = 0;
    }
    // The card sprites and small cards that the hands and rows gave back wait unused in their
    // pools; they go with the table. Those still shown go with their hands.
    ClearCardSpritePool();
    SmallCard::ClearCache();
}

// Has to run before MakeInfoPanel and MakeHintBoxes, which hand these handles on to their elements
// as they build them.
void GameTable::MakeFonts() {
    fonts_[kFont12] = CreateXFont(kFontFace, 12, 0);
    fonts_[kFont16Hint] = CreateXFont(kFontFace, 16, 0);
    fonts_[kFont16Prize] = CreateXFont(kFontFace, 16, 0);
}

bool GameTable::MakeSeatVideo(int v) {
    auto frame = std::make_unique<VideoFrame>();
    const bool made =
        frame->CreateFromTexture("视频外框", "game.video", 5, 1, 126, 156, this, nullptr);
    videoFrame_[v] = AttachTo(this, std::move(frame), made);
    if (!videoFrame_[v]) return false;
    videoFrame_[v]->SetInner({6, 7, 114, 104});
    return true;
}

// Makes the seat's pair of buttons, both hidden until OnVideoUserEnter or ShowLateVideo has a
// picture for the seat. Each slot points to a whole member array, which lets one loop fill both.
// If the second button fails, the first stays attached and recorded.
bool GameTable::MakeSeatVideoButtons(int v) {
    for (auto [slot, animation] : {std::pair{&videoButton_, "game.buttonvideo"},
                                   std::pair{&videoOffButton_, "game.buttonvideo2"}}) {
        auto button = std::make_unique<uiButton>();
        const bool made = button->Create("视频按钮", animation, this);
        uiButton* b = AttachTo(this, std::move(button), made);
        if (!b) return false;
        b->Show(false);
        (*slot)[v] = b;
    }
    return true;
}

// The sign is only a picture: it takes no input and stays hidden until ShowShoutSign gives it a
// frame.
bool GameTable::MakeShoutSign(int v) {
    auto sign = std::make_unique<GUI>();
    const bool made = sign->CreateFromAnimation("吼牌标志", "game.houpaisign", 0, 0, this, nullptr);
    shoutSign_[v] = AttachTo(this, std::move(sign), made);
    if (!shoutSign_[v]) return false;
    shoutSign_[v]->EnableInput(false);
    shoutSign_[v]->Show(false);
    return true;
}

bool GameTable::MakeInfoPanel() {
    auto panel = std::make_unique<GameInfoPanel>(fonts_[kFont12]);
    const bool made = panel->Create("游戏信息", 1, 1, this, nullptr);
    infoPanel_ = AttachTo(this, std::move(panel), made);
    if (!infoPanel_) return false;
    infoPanel_->EnableInput(false);
    infoPanel_->Show(false);
    return true;
}

// Makes the partner hint, the prize hint and the certificate in that order. The first failure ends
// the method and leaves the later pointers unset, which is why their users test them for null.
// Unlike the info panel, the certificate takes input.
bool GameTable::MakeHintBoxes() {
    auto partner = std::make_unique<HintBox>();
    bool made = partner->Create("有朋友牌", 1, 1, this, nullptr);
    partnerHint_ = AttachTo(this, std::move(partner), made);
    if (!partnerHint_) return false;
    partnerHint_->SetTextStyle(fonts_[kFont16Hint], kHintColour);
    partnerHint_->Show(false);

    auto prize = std::make_unique<PrizeHintBox>();
    made = prize->Create("奖励提示", 1, 1, this, nullptr);
    prizeHint_ = AttachTo(this, std::move(prize), made);
    if (!prizeHint_) return false;
    prizeHint_->SetTextStyle(fonts_[kFont12], kHintColour);
    prizeHint_->Show(false);

    auto certificate = std::make_unique<PrizeDialog>(fonts_[kFont16Prize]);
    made = certificate->Create("奖状", 1, 1, this, nullptr);
    prizeCertificate_ = AttachTo(this, std::move(certificate), made);
    if (!prizeCertificate_) return false;
    prizeCertificate_->EnableInput(true);
    prizeCertificate_->Show(false);
    return true;
}

bool GameTable::MakeVideoWindow() {
    auto video = std::make_unique<MediaWindow>(videoSdk_);
    HWND main = GetRoot() ? GetRoot()->GetWindow() : nullptr;
    if (!video->Create("多媒体窗口", main)) {
        LogPrintf(1, "Can't create MediaWindow.");
        return false;
    }
    // The table becomes the listener only after Create has succeeded. A window that failed is
    // destroyed with the local pointer, and video_ stays unset.
    video->SetListener(this);
    video_ = std::move(video);
    return true;
}

// Reports no failure, because the table works without the web strip. Its users test both the
// object and its window handle, since the object can exist without a window when there is no main
// window or Create fails.
void GameTable::MakeWebView() {
    HWND main = GetRoot() ? GetRoot()->GetWindow() : nullptr;
    webView_.reset(new (std::nothrow) HtmlWindow);
    if (!webView_ || !main) return;
    if (webView_->Create("", WS_CHILD | WS_VISIBLE, nullptr, main, 0)) {
        // The strip holds a blank page and stays hidden until ShowWebPage accepts an address.
        webView_->Navigate("about:blank");
        if (HWND w = webView_->GetHwnd()) ShowWindow(w, SW_HIDE);
    }
}

void GameTable::TakeFrameParts() {
    // The keyboard role comes from the root and is taken even when there is no frame; only the
    // buttons below need the frame.
    if (uiRoot* root = GetRoot()) root->SetRoleHolder(kRoleKeyboardControl, this);
    IGameFrame* f = Frame();
    if (!f) return;
    // Pay, shop, emote and help wait for their page addresses, which enable them again.
    for (int index : {5, 3, 4, 2}) {
        if (uiButton* b = f->GetFrameButton(index)) b->Enable(false);
    }
}

void GameTable::LayoutTableBoxes(int W, int H) {
    if (infoPanel_) infoPanel_->MoveTo(3, 3);
    if (partnerHint_) partnerHint_->CenterIn(this, 30, H);
    if (prizeHint_) prizeHint_->CenterIn(this, 30, -(H / 2));
    if (prizeCertificate_) {
        // A visible settlement panel pushes the certificate up by its own height less 47, so one
        // that is 247 high gets an offset of -200. Otherwise the offset is 0. The result depends
        // on the settlement's state at this moment, so a change there needs a new layout.
        const bool aboveSettlement = settlement_ && settlement_->IsVisible();
        prizeCertificate_->CenterIn(this, 0,
                                    aboveSettlement ? 47 - prizeCertificate_->GetHeight() : 0);
    }
    if (webView_ && webView_->GetHwnd()) {
        // Centred across the table with its top edge at H: a width of 1000 puts the left edge at
        // (1000 - 400) / 2 = 300.
        webView_->Move((W - kWebStripWidth) / 2, H, kWebStripWidth, kWebStripHeight, true);
    }
}

// Places everything that belongs to one seat's video from a single rectangle, so the frame, the
// buttons and the shout sign move together.
void GameTable::LayoutSeatVideo(int W, int H, std::uint8_t view) {
    VideoFrame* vf = videoFrame_[view];
    if (!vf) return;
    const RECT r = VideoFrameRect(W, H, view);
    vf->MoveTo(r.left, r.top);
    // Both buttons get the same place at the frame's right edge, because they take turns there:
    // showing one goes with hiding the other.
    for (uiButton* b : {videoButton_[view], videoOffButton_[view]}) {
        if (b) b->MoveTo(r.right - b->GetWidth(), r.bottom - 44);
    }
    if (GUI* shout = shoutSign_[view]) {
        const int w = shout->GetWidth(), h = shout->GetHeight();
        const int vw = r.right - r.left, vh = r.bottom - r.top;
        // The sign sits to the right of the frame for views 0 and 2, and above it for the others.
        // In view 2 it is centred on the frame's height and then lowered by 15: a frame 156 high
        // and a sign 40 high give (156 - 40) / 2 + 15 = 73 below the top.
        switch (view) {
            case 0:
                shout->MoveTo(r.right + 5, r.top + 20);
                break;
            case 1:
                shout->MoveTo(r.left - 20, r.top - h);
                break;
            case 2:
                shout->MoveTo(r.right + 5, r.top + (vh - h) / 2 + 15);
                break;
            default:
                shout->MoveTo(r.left + vw - w + 20, r.top - h);
                break;
        }
    }
}

// ---- Messages that fill the info panel and the hint boxes ----

bool GameTable::OnMsgInfoValue(const MsgInfoValue& m) {
    if (infoPanel_) infoPanel_->SetA(m.value);
    return true;
}

void GameTable::ShowDealPrizeHint(std::span<const CardId, kCardSlots> dealt) {
    char text[128];
    // The order of the tests matters: text holds nothing until DealPrizeHint has run, and it is
    // shown only when that call returned true.
    if (prizeHint_ && !IsOnlooker() && DealPrizeHint(dealt, text)) prizeHint_->ShowText(text);
}

// Shows one of two outcomes. With a valid shouter his seat gets the sign and the panel the plain
// rule mode. Without one no seat has a sign, and the panel shows the called card with the mode
// raised by 3.
void GameTable::ShowCallResult(std::uint8_t shouterSeatNumber) {
    const std::uint8_t shouter = SeatNumberToView(shouterSeatNumber, GetOwnSeat());
    // Goes through every seat, so a sign left from an earlier call disappears as well.
    for (std::uint8_t v = 0; v < kSeatCount; ++v) ShowShoutSign(v, v == shouter ? 0 : -1);
    if (!infoPanel_) return;
    if (IsView(shouter)) {
        infoPanel_->SetMode(state_.ruleMode);
        return;
    }
    infoPanel_->SetSmallCard(state_.calledCard);
    infoPanel_->SetMode(state_.ruleMode + 3);
    // bankerSeat counts from 1 and the own seat from 0: own seat 2 is the banker when bankerSeat
    // is 3.
    const bool ownBanker = state_.bankerSeat == GetOwnSeat() + 1;
    // The banker gets no partner hint, and a called card outside 1 to 54 stands for no card to
    // look for.
    if (ownBanker || !partnerHint_ || !hand_[0] || state_.calledCard < 1 ||
        state_.calledCard > 54) {
        return;
    }
    for (const CardRecord& card : hand_[0]->Cards()) {
        if (card.id == state_.calledCard) {
            partnerHint_->ShowText("【温馨提示】您手中有\n明鸡牌！");
            return;
        }
    }
}

// A negative frame hides the sign. A view outside the table is ignored, so callers may pass the
// result of a failed seat conversion.
void GameTable::ShowShoutSign(std::uint8_t view, int frame) {
    GUI* sign = IsView(view) ? shoutSign_[view] : nullptr;
    if (!sign) return;
    if (frame >= 0) sign->SetFrame(frame, true, false);
    sign->Show(frame >= 0);
}

void GameTable::ShowEndPrize() {
    if (!prizeCertificate_ || IsOnlooker() || !state_.prizeFeature) return;
    // The result is read out of packet_, so this must run while packet_ still holds the end of
    // game message.
    const std::optional<EndGameResult> end = ReadEndGame(packet_, GetOwnSeat());
    if (!end || !end->ownPrize) return;
    char pattern[64];
    // Entry 0 belongs to the own seat, in these counts as in the names used below.
    PrizePatternText(end->skyBombs[0] != 0, end->eights[0] != 0, end->sevens[0] != 0, pattern);
    prizeCertificate_->Fill(state_.names[0].data(), pattern, state_.prizeAddress.data(),
                            state_.telephoneLine.data(), state_.date.data());
}

void GameTable::ReportDisconnected(const MsgReconnect& m) {
    // The message is indexed by seat, the name controls by view, hence the conversion. Two lost
    // players give two chat lines.
    for (int i = 0; i < kSeatCount; ++i) {
        if (!m.disconnected[i]) continue;
        // Only rule mode 0 names the player; in the other modes the line says no more than that
        // somebody is gone.
        if (state_.ruleMode == 0) {
            const std::uint8_t v = SeatIndexToView(i, GetOwnSeat());
            char line[128];
            std::snprintf(line, sizeof line, "%s正在断线等待重连中，请稍后。",
                          nameText_[v] ? nameText_[v]->GetText() : "");
            ChatLine(line);
        } else {
            ChatLine("有人断线等待重连中，等稍后。");
        }
    }
}

void GameTable::ChatLine(const char* text) {
    if (IGameFrame* f = Frame()) f->AddChatText(text, 1);
}

void GameTable::OpenPrizeLink() {
    if (state_.prizeFeature) platform::OpenWebAddress(state_.prizeAddress.data());
}

void GameTable::OpenUrl(const char* url) {
    if (url && *url) platform::OpenWebAddress(url);
}

void GameTable::ShowWebPage(std::string url, int kind) {
    // The address comes from the server: only web pages, never a local file or an
    // application link.
    if (kind != 3 || !platform::IsWebAddress(url.c_str()) || !webView_ || !webView_->GetHwnd())
        return;
    // The new page is requested before the strip appears, since MakeWebView left it hidden on a
    // blank page.
    webView_->Navigate(url.c_str());
    ShowWindow(webView_->GetHwnd(), SW_SHOW);
}

// ---- Video at the seats ----

VideoPanel* GameTable::PanelOf(int videoUserId) const {
    // find is used because operator[] would add a null entry for an unknown user, and the loops
    // over videoPanels_ use each panel without testing it.
    const auto it = videoPanels_.find(videoUserId);
    return it == videoPanels_.end() ? nullptr : it->second;
}

// When two seats carry the same id the lowest view wins. ShowLateVideo relies on this to serve
// such a user at one seat only.
std::uint8_t GameTable::VideoViewOf(int videoUserId) const {
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        if (state_.videoUserIds[v] == videoUserId) return v;
    }
    return kNoView;
}

// Starts the video sign-in, which then runs through the listener: OnVideoConnect logs in and
// OnVideoLogin enters the room. It does nothing without a video window, without a configured
// server, or once a connect has been accepted.
void GameTable::ConnectVideo() {
    if (!video_ || videoConnecting_) return;
    const char* server = std::getenv(kVideoServerVariable);
    if (!server || !*server) return;
    std::string host = server;
    int port = kDefaultVideoPort;
    // The last colon divides host and port, so "host:9000" gives port 9000. The port must be read
    // before resize cuts it off the string.
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
        port = std::atoi(host.c_str() + colon + 1);
        host.resize(colon);
    }
    // A refused connect leaves the flag false, so a later call can try again.
    videoConnecting_ = video_->Connect(host.c_str(), port);
}

void GameTable::OnVideoConnect(int ok) {
    if (!ok) {
        LogPrintf(0, "连接服务器失败...");
        return;
    }
    if (!video_) return;
    std::string name = RulesText(GetTableRules(), kVideoNameAt);
    // Without a video login in the table's rules the own nickname is the login name.
    if (name.empty()) name = GetOwnName();
    // The temporary password string lives until the end of this statement, long enough for the
    // call.
    video_->Login(name.c_str(), RulesText(GetTableRules(), kVideoPasswordAt).c_str());
}

void GameTable::OnVideoLogin(int userId, int error) {
    if (error) {
        LogPrintf(0, "登录服务器失败，出错代码为： %d", error);
        return;
    }
    LogPrintf(0, "登录服务器成功，自己的用户编号为：%d", userId);
    std::int32_t room = 0;
    // Offset 162 is not a multiple of four, so the number is copied out instead of being read
    // through an int pointer.
    std::memcpy(&room, GetTableRules().bytes + kVideoRoomAt, sizeof room);
    if (video_) video_->EnterRoom(room, nullptr);
    // An onlooker's seat index is the watched player's: telling the server would give that
    // seat the onlooker's video.
    if (!IsOnlooker()) SendMessage(MsgVideoUserId{1, userId, GetOwnSeat()});
    // Kept for an onlooker too; OnOwnVideoButton finds the own panel by this id.
    state_.ownVideoUserId = userId;
}

// Gives a user who entered the room a panel in his seat's frame. If his id has not yet been
// matched to a seat, no view fits and nothing is made; ShowLateVideo calls this again when the ids
// arrive. A user who already has a panel is left alone.
void GameTable::OnVideoUserEnter(int userId, int error) {
    if (error || PanelOf(userId) || !video_) return;
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        if (state_.videoUserIds[v] != userId || !videoFrame_[v]) continue;
        VideoPanel* panel = video_->CreateVideoPanel();
        if (!panel) continue;
        if (!videoFrame_[v]->AddChild(panel, 0, 0)) {  // not attached: still ours
            delete panel;
            continue;
        }
        videoFrame_[v]->CenterChild(panel);
        // Recorded only after the panel was attached, so an entry in the map is always owned by a
        // frame.
        videoPanels_[userId] = panel;
        ShowVideoButtons(videoButton_[v], videoOffButton_[v], panel->GetCameraState(userId) != 0);
        return;
    }
}

void GameTable::OnVideoFirstFrame(int userId, int) {
    VideoPanel* panel = PanelOf(userId);
    const std::uint8_t v = VideoViewOf(userId);
    // kNoView must not get past this test, as v indexes the seat arrays below.
    if (!panel || v == kNoView) return;
    panel->ShowUser(userId);
    videoFrame_[v]->CenterChild(panel);
    if (video_) video_->GetCameraState(userId);
}

void GameTable::OnVideoUserState(int userId, int cameraState) {
    VideoPanel* panel = PanelOf(userId);
    const std::uint8_t v = VideoViewOf(userId);
    if (!panel || v == kNoView) return;
    GUI* portrait = portrait_[v];
    // The portrait hides the picture by lying in front of it, so showing it without raising it
    // would not be enough.
    const auto cover = [portrait] {
        if (!portrait) return;
        portrait->Show(true);
        portrait->BringToFront();
    };
    if (cameraState == kCameraOpen) {
        panel->OpenCamera(true);
        // The own seat's buttons are left to OnOwnVideoButton.
        if (v == 0) return;
        for (uiButton* b : {videoButton_[v], videoOffButton_[v]}) {
            if (b) b->Enable(true);
        }
        // The visible button remembers the viewer's choice. While videoButton_ is shown the
        // picture may be seen; after SeatVideoButton has covered the seat it is hidden, and the
        // portrait stays in front although the camera is open.
        if (videoButton_[v] && videoButton_[v]->IsVisible()) {
            if (portrait) portrait->Show(false);
        } else {
            cover();
        }
        return;
    }
    cover();
    panel->CloseCamera();
    if (v == 0) return;
    // The buttons are disabled but not hidden, so the viewer's choice is still there when the
    // camera opens again.
    for (uiButton* b : {videoButton_[v], videoOffButton_[v]}) {
        if (b) b->Enable(false);
    }
}

void GameTable::OnVideoUserLeave(int userId, int error) {
    VideoPanel* panel = PanelOf(userId);
    if (error || !panel) return;
    panel->ClearQuad();
    // The entry goes before the panel is deleted, so PanelOf can't return a dead pointer. The seat
    // keeps the user's id, which lets him find his place if he enters again.
    videoPanels_.erase(userId);
    delete panel->Detach(false);
    const std::uint8_t v = VideoViewOf(userId);
    if (v == kNoView) return;
    for (uiButton* b : {videoButton_[v], videoOffButton_[v]}) {
        if (b) b->Show(false);
    }
}

void GameTable::OnVideoLinkClose() {
    LogPrintf(0, "网络连接已关闭（断开）");
}

bool GameTable::OnMsgVideoUserId(const MsgVideoUserId& m) {
    // Only type 1 assigns an id to a seat. OnOwnVideoButton sends types 2 and 3, which change
    // nothing here.
    if (IsOnlooker() || m.type != 1) return true;
    const std::uint8_t v = SeatIndexToView(m.seat, GetOwnSeat());
    if (IsView(v)) state_.videoUserIds[v] = m.videoUserId;
    ShowLateVideo();
    return true;
}

bool GameTable::OnMsgVideoUserIds(const MsgVideoUserIds& m) {
    if (IsOnlooker()) return true;
    for (int i = 0; i < kSeatCount; ++i) {
        // The ids come in seat order and are stored by view. Zeros are stored too, so a seat that
        // became empty loses its old id.
        state_.videoUserIds[SeatIndexToView(i, GetOwnSeat())] = m.ids[i];
    }
    ShowLateVideo();
    return true;
}

// Brings the panels into line with the seat ids, which may arrive after the video events they
// belong to. A user with a panel is moved to his present seat; one the video window already knows
// gets the events he missed.
void GameTable::ShowLateVideo() {
    if (!video_) return;
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        const int id = state_.videoUserIds[v];
        if (id == 0 || VideoViewOf(id) != v) continue;
        if (VideoPanel* panel = PanelOf(id)) {
            // A user who changed seats takes his picture along to his new seat's frame.
            GUI* from = panel->GetParent();
            if (!videoFrame_[v] || from == videoFrame_[v]) continue;
            // The panel has to leave its old frame first. Between Detach and AddChild no frame
            // owns it, so a failed AddChild must clear, unlist and delete it here.
            panel->Detach(false);
            if (!videoFrame_[v]->AddChild(panel, 0, 0)) {
                panel->ClearQuad();
                videoPanels_.erase(id);
                delete panel;
                continue;
            }
            videoFrame_[v]->CenterChild(panel);
            ShowVideoButtons(videoButton_[v], videoOffButton_[v], panel->GetCameraState(id) != 0);
            // The seat he left keeps its buttons only while another user's picture is there.
            for (std::uint8_t u = 0; u < kSeatCount; ++u) {
                if (videoFrame_[u] != from) continue;
                // Matters when two users swap views 1 and 2. The first move empties frame 2 and
                // hides its buttons. The second move shows them again, and frame 1 keeps its own
                // because the first user's panel is already there.
                bool pictured = false;
                for (const auto& entry : videoPanels_) {
                    pictured = pictured || entry.second->GetParent() == from;
                }
                if (pictured) continue;
                for (uiButton* b : {videoButton_[u], videoOffButton_[u]}) {
                    if (b) b->Show(false);
                }
            }
            continue;
        }
        if (!video_->GetUserQuad(id)) continue;
        OnVideoUserEnter(id, 0);
        // A texture means the first picture has already arrived, so that event is replayed as
        // well.
        const TextureQuad* picture = video_->GetUserQuad(id);
        if (picture && picture->texture) OnVideoFirstFrame(id, 0);
    }
}

void GameTable::OnOwnVideoButton() {
    VideoPanel* panel = PanelOf(state_.ownVideoUserId);
    if (!panel) return;
    // Taken before the switch; everything below works from the old state. A camera that was open
    // ends with the video-off button shown and type 3 sent, a closed one with the video button and
    // type 2.
    const bool open = panel->IsCameraOpen();
    if (open) {
        panel->CloseCamera();
    } else {
        panel->OpenCamera(true);
    }
    if (videoButton_[0]) videoButton_[0]->Show(!open);
    if (videoOffButton_[0]) videoOffButton_[0]->Show(open);
    SendMessage(MsgVideoUserId{static_cast<std::uint8_t>(open ? 3 : 2), state_.ownVideoUserId,
                               GetOwnSeat()});
}

// Covers or uncovers another player's picture on this screen only: the camera is not touched and
// no message is sent.
void GameTable::SeatVideoButton(std::uint8_t v, bool uncover) {
    GUI* portrait = portrait_[v];
    if (!uncover) {
        if (portrait) {
            portrait->Show(true);
            portrait->BringToFront();
        }
    } else if (VideoPanel* panel = PanelOf(state_.videoUserIds[v])) {
        // Uncovering takes effect only while the camera is open; otherwise the portrait stays in
        // front.
        if (panel->GetCameraState(state_.videoUserIds[v]) == kCameraOpen) {
            if (portrait) portrait->Show(false);
        } else if (portrait) {
            portrait->Show(true);
            portrait->BringToFront();
        }
    }
    // The buttons change even if the picture could not be uncovered. OnVideoUserState reads this
    // choice when the camera opens later.
    if (videoButton_[v]) videoButton_[v]->Show(uncover);
    if (videoOffButton_[v]) videoOffButton_[v]->Show(!uncover);
}
