// The card game's table view: the one view the game gives the frame. It keeps the game's
// state (TableState), routes the server's game messages to its handlers, shows the players at
// the seats by view, and runs the own start button and start countdown.
//
// It makes and places the action buttons, the seats' strips, names, portraits, signs and hand
// views, the clock, the dialogs, the settlement panel, the history box and the small-card
// rows. Messages are refused at any length but their own; of their handlers it has the start
// countdown's, the others take an accepted message without effect so far.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frame/view/GameViewBase.h"
#include "table/GameMessageDispatch.h"
#include "table/TableCountdowns.h"
#include "table/TableEffects.h"
#include "table/TableSettings.h"
#include "table/TableState.h"

class CardSprite;
class ClockView;
class GameInfoPanel;
class HintBox;
namespace media {
class HtmlWindow;
}  // namespace media
class MediaWindow;
class PrizeDialog;
class PrizeHintBox;
class VideoFrame;
class VideoPanel;
struct VideoSdkApi;
struct HintEntry;
struct SelectionCheck;
struct TrickState;
class ConfirmDialog;
class HandView;
class HistoryBox;
class PromptDialog;
class SettingsDialog;
class SettlePanel;
class SmallCardRow;
class SeatNumber;
namespace ui {
class uiButton;
class uiTextCtrl;
}  // namespace ui

// The table's own action buttons, in the order they are made.
enum class TableButton {
    Start,
    Play,
    Hint,
    Pass,
    Shout,
    NoShout,
    Arrange,
    Sort,
    SeeCards,
    AutoPlayOn,
    AutoPlayOff,
    LastHand,
    HistoryOpen,
    HistoryClose,
    Count,
};

class GameTable : public GameViewBase, private GameMessageHandler {
public:
    static constexpr int kClientVersion = 120081117;
    static constexpr int kStartCountdownTimer = 1004;
    // The seat's video frame, whose rectangle places the seat's name and portrait.
    static constexpr int kVideoFrameWidth = 126;
    static constexpr int kVideoFrameHeight = 156;

    // frame: the frame's services; null takes the frame's own at each use. videoSdk: the video
    // chat module's entry points; null loads the module.
    explicit GameTable(IGameFrame* frame = nullptr, const VideoSdkApi* videoSdk = nullptr);
    ~GameTable() override;

    bool OnCreate(int width, int height) override;
    void OnSize(int width, int height) override;
    // The table's picture and its children, clipped to the table's rectangle so that nothing
    // sliding in from outside is drawn over the frame around it; 0, so the children are not
    // drawn a second time.
    bool OnDraw(int x, int y, int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    // A right button on the background clears the own hand's selection and disables the
    // play button.
    void OnRButton(int x, int y, ui::GuiMouseKind kind) override;
    // Keeps a dragged settlement panel or settings dialog inside the table.
    void OnChildDrag(ui::GUI* child, POINT* position) override;

    bool OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override;
    void SetStartCountdown(std::uint8_t view, int seconds) override;
    void ClearSeatTexts() override;
    void OnPlayerEntered(SeatRecord record, int isOwn) override;
    void OnPlayerLeft(SeatRecord record, int isOwn) override;
    void OnPlayerUpdate(SeatRecord record) override;
    void OnPlayerStatus(SeatRecord record) override;
    void ShowStartButton(int show) override;
    void OnPlayerAllLeave() override;
    void ResetSeats() override;
    // A tick of one of the table's countdowns (turn clock, last trick, settlement, see-cards
    // answer, start countdown) as the frame reports it.
    void OnTimer(int id, int remaining) override;
    // The user closes the window: false keeps it open and asks first (a player in a running
    // game); otherwise the settings are saved.
    bool QueryExit() override;
    void ShowSettings() override;

    // ---- The game's course ----
    // Clears the state of one game.
    void ResetRoundState();
    // Clears the table's signs, buttons and cards for a new game.
    void HideTableSigns();
    // The view's hand sorted by rank for display, the highest card first.
    void SortSeatHand(std::uint8_t view);

    // ---- The player's actions ----
    void OnPlayButton();
    void OnHintButton();
    void OnPassButton();
    void OnShoutButton();
    void OnNoShoutButton();
    void OnArrangeButton();
    void OnSortButton();
    void OnAutoPlayOnButton();
    void OnAutoPlayOffButton();
    void OnLastHandButton();
    void OnSeeCardsButton();
    void OpenHistory();
    void CloseHistory();
    // Shows the action buttons that fit the own auto-play state and the phase.
    void UpdateAutoPlayButtons(bool on);
    // Shows the buttons of a player or of an onlooker.
    void UpdateModeButtons(std::uint8_t ownMode);
    // The play check of the own hand's selection against the trick.
    SelectionCheck CanPlaySelection();
    const std::vector<HintEntry>& Hints() const { return hints_; }

    // ---- Settings ----
    // The settings file; "Config.ini" in the working folder unless set.
    void SetConfigPath(std::string path);
    table::TableSettings& Settings() { return config_.Settings(); }
    // Plays a seat's voice: "<prefix by the seat's voice and number><suffix>".
    void PlaySeatVoice(const char* suffix, int seatIndex);
    // The names of the sounds the table played, newest last (kept for the last 64).
    const std::vector<std::string>& PlayedSounds() const { return playedSounds_; }

    // The effect elements, the dao player and the seats' warning lights.
    const table::TableEffects& Effects() const { return effects_; }

    // Places the controls of one seat (views 0-3 only) for a table of W x H.
    void LayoutSeat(int width, int height, std::uint8_t view);
    // Where the seat's video frame stands for a table of W x H; empty for no view.
    static RECT VideoFrameRect(int width, int height, std::uint8_t view);
    // Where the clock stands for a view; (0, 0) for no view.
    POINT SignPosition(int width, int height, std::uint8_t view) const;
    // The banker sign at a seat number's video frame; hidden for a number outside 1-4.
    void PlaceBankerSign(int seatNumber);
    // The partner sign beside a seat number's video frame; unchanged for a number outside 1-4.
    void PlacePartnerSign(int seatNumber);
    // Senders of the own seat's messages, each a zeroed record of the message's length.
    void SendSeeCards(std::uint8_t type, std::uint32_t askerLow, std::uint32_t askerHigh);
    void SendAutoPlay(std::uint8_t state);
    // count 0 is a pass: the own seat index and zeros.
    void SendPlay(const CardId* cards, int count, PlayType type, const JokerSubstitution& jokers);
    void SendOutOfCards();
    // Fills the small-card row of view 1 (right, 7 a row), 2 (top, 27 a row) or 3 (left, 7 a
    // row) from the small cards, places it below that view's seat number and shows it.
    void ShowSmallCards(std::uint8_t view);
    // The first-out and second-out signs at the view of their seats and shown; hidden for a
    // seat number outside 1-4.
    void PlaceFirstOutSign();
    void PlaceSecondOutSign();
    // The start button's action: ready sent, the own countdown defused, the button hidden.
    void OnStartButton();

    // ---- Video at the seats, the info panel, the hint boxes and the web view ----
    void OnVideoConnect(int ok) override;
    void OnVideoLinkClose() override;
    void OnVideoLogin(int userId, int error) override;
    void OnVideoUserState(int userId, int cameraState) override;
    void OnVideoUserEnter(int userId, int error) override;
    void OnVideoUserLeave(int userId, int error) override;
    void OnVideoFirstFrame(int userId, int reserved) override;
    // Either button of the own seat: the own camera off or on, the other seats told.
    void OnOwnVideoButton();
    // Web addresses (http and https only) open in the desktop's browser; kind 3 shows the
    // page in the table's own web strip.
    void OpenUrl(const char* url) override;
    void ShowWebPage(std::string url, int kind) override;
    // The prize address opened when the prize feature is on.
    void OpenPrizeLink();

    GameInfoPanel* InfoPanel() const { return infoPanel_; }
    HintBox* PartnerHint() const { return partnerHint_; }
    PrizeHintBox* PrizeHint() const { return prizeHint_; }
    PrizeDialog* PrizeCertificate() const { return prizeCertificate_; }
    VideoFrame* SeatVideoFrame(std::uint8_t view) const { return videoFrame_[view & 3]; }
    ui::uiButton* VideoButton(std::uint8_t view) const { return videoButton_[view & 3]; }
    ui::uiButton* VideoOffButton(std::uint8_t view) const { return videoOffButton_[view & 3]; }
    ui::GUI* ShoutSign(std::uint8_t view) const { return shoutSign_[view & 3]; }
    MediaWindow* VideoWindow() const { return video_.get(); }
    // The panel of a video user, or null.
    VideoPanel* PanelOf(int videoUserId) const;
    media::HtmlWindow* WebView() const { return webView_.get(); }

    const TableState& State() const { return state_; }
    ui::uiButton* StartButton() const { return Button(TableButton::Start); }
    ui::uiButton* Button(TableButton b) const { return buttons_[static_cast<int>(b)]; }
    HandView* Hand(std::uint8_t view) const { return hand_[view & 3]; }
    HandView* Remaining(std::uint8_t view) const { return remaining_[view & 3]; }
    HandView* Played(std::uint8_t view) const { return played_[view & 3]; }
    HandView* LastTrick(std::uint8_t view) const { return lastTrick_[view & 3]; }
    SeatNumber* SeatStrip(std::uint8_t view) const { return seatNumber_[view & 3]; }
    ui::GUI* BankerSign() const { return bankerSign_; }
    ui::GUI* PartnerSign() const { return partnerSign_; }
    SettingsDialog* SettingsBox() const { return settings_; }
    SettlePanel* Settlement() const { return settlement_; }
    PromptDialog* ExitPrompt() const { return exitPrompt_; }
    ConfirmDialog* SeeCardsDialog() const { return seeCardsDialog_; }
    HistoryBox* History() const { return history_; }
    SmallCardRow* SmallCards(std::uint8_t view) const;  // views 1-3
    CardSprite* SingleCard() const { return singleCard_; }
    ui::GUI* FirstOutSign() const { return firstOutSign_; }
    ui::GUI* SecondOutSign() const { return secondOutSign_; }
    ui::GUI* PassSign(std::uint8_t view) const { return passSign_[view & 3]; }
    ui::GUI* LastTrickPassSign(std::uint8_t view) const { return lastTrickPassSign_[view & 3]; }
    ui::GUI* AutoPlaySign(std::uint8_t view) const { return autoPlaySign_[view & 3]; }
    ClockView* Clock() const { return clock_; }
    ui::uiTextCtrl* NameText(std::uint8_t view) const { return nameText_[view & 3]; }
    ui::GUI* Portrait(std::uint8_t view) const { return portrait_[view & 3]; }
    ui::GUI* ReadySign(std::uint8_t view) const { return readySign_[view & 3]; }
    // The frame of "game.sex" the view's portrait shows: 0-3 male, 4-7 female.
    int PortraitFrame(std::uint8_t view) const { return portraitFrame_[view & 3]; }

private:
    IGameFrame* Frame() const { return frame_ ? frame_ : GetFrameInterface(); }
    std::uint8_t ViewOf(const SeatRecord& record) const;
    template <class Msg>
    void SendMessage(const Msg& m);
    void RefreshSeat(std::uint8_t view);
    // The score history filled with the names, last-game results and running totals.
    void FillHistory();
    bool OnMsgTimerStart(const MsgTimerStart& m) override;
    bool OnMsgGameRule(const MsgGameRule& m) override;
    bool OnMsgStartGame(const MsgStartGame& m) override;
    bool OnMsgDeal(const MsgDeal& m) override;
    bool OnMsgWatchedHand(const MsgWatchedHand& m) override;
    bool OnMsgSmallCards(const MsgSmallCards& m) override;
    bool OnMsgTurn(const MsgTurn& m) override;
    bool OnMsgShout(const MsgShout& m) override;
    bool OnMsgShoutEnd(const MsgShoutEnd& m) override;
    bool OnMsgPlay(const MsgPlay& m) override;
    bool OnMsgNewTrick(const MsgNewTrick& m) override;
    bool OnMsgCardCounts(const MsgCardCounts& m) override;
    bool OnMsgSeatScores(const MsgSeatScores& m) override;
    bool OnMsgInfoValue(const MsgInfoValue& m) override;
    bool OnMsgFinishOrder(const MsgFinishOrder& m) override;
    bool OnMsgPartnerRevealed(const MsgPartnerRevealed& m) override;
    bool OnMsgReconnect(const MsgReconnect& m) override;
    bool OnMsgEndGame(const MsgEndGame& m) override;
    bool OnMsgAutoPlay(const MsgAutoPlay& m) override;
    bool OnMsgSeeCards(const MsgSeeCards& m) override;
    bool OnMsgEventVoice(const MsgEventVoice& m) override;
    bool OnMsgVideoUserId(const MsgVideoUserId& m) override;
    bool OnMsgVideoUserIds(const MsgVideoUserIds& m) override;
    // Creation and layout of the seats' video, the info panel, the hint boxes, the prize
    // certificate, the video window and the web view. The fonts are made by the constructor,
    // before any element that writes in them.
    void MakeFonts();
    bool MakeSeatVideo(int view);
    bool MakeSeatVideoButtons(int view);
    bool MakeShoutSign(int view);
    // The view's shout sign showing frame 0 (called) or 1 (declined); hidden for frame < 0.
    void ShowShoutSign(std::uint8_t view, int frame);
    bool MakeInfoPanel();
    bool MakeHintBoxes();
    bool MakeVideoWindow();
    void MakeWebView();
    // Takes the root's keyboard role and disables the frame's buttons that wait for their
    // page addresses.
    void TakeFrameParts();
    void LayoutTableBoxes(int width, int height);
    void LayoutSeatVideo(int width, int height, std::uint8_t view);
    // Game messages' effects on the info panel and the hint boxes.
    void ShowDealPrizeHint(std::span<const CardId, kCardSlots> dealt);
    // Connects the video window once, to the server the environment names.
    void ConnectVideo();
    // The end of the calls: the shouter's sign, or the called card in the info panel.
    void ShowCallResult(std::uint8_t shouterSeatNumber);
    void ShowEndPrize();
    void ReportDisconnected(const MsgReconnect& m);
    void SeatVideoButton(std::uint8_t view, bool on);
    std::uint8_t VideoViewOf(int videoUserId) const;
    // Seats whose video user id arrived after the user entered the video room (or after his
    // first frame) get their panel and picture now.
    void ShowLateVideo();
    void ChatLine(const char* text);
    bool IsOnlooker() const;
    bool OwnTurn() const;
    TrickState Trick();
    void PrepareOwnTurn();
    void EnableSortButtons();
    void ShowButton(TableButton b, bool shown);
    void Sound(const char* name);
    void PlayFlourishOf(const MsgPlay& m, const CardId* ordered, bool leads);
    void Shout(bool shouts);
    void SelectionChanged();
    // On the own turn of play, the play button is enabled when the selection can be played.
    void PlayButtonFollowsSelection();
    void PlayRequest();
    void OnDialogResult(ui::GUI* dialog, ui::NotifyParam p1, ui::NotifyParam p2);
    void ShowClockAt(std::uint8_t view, int seconds);
    void ReturnCurrentTrick();
    // Makes the effect elements; false when one cannot be made.
    bool CreateEffects();
    // The settings read at construction take effect: the frame's start size, sound and the
    // window kept on top.
    void ApplyStartSettings();

    IGameFrame* frame_;
    TableState state_;
    bool MakeButton(TableButton which, const char* name, const char* animation, bool shown,
                    bool enabled);
    HandView* MakeHand(const char* format, int view, int perRow, int align, bool input);
    ui::GUI* MakeSign(const char* name, int x, int y, int w, int h);

    std::array<ui::uiButton*, static_cast<int>(TableButton::Count)> buttons_{};
    std::array<SeatNumber*, 4> seatNumber_{};
    std::array<HandView*, 4> hand_{}, remaining_{}, played_{}, lastTrick_{};
    ui::GUI* bankerSign_ = nullptr;
    ui::GUI* partnerSign_ = nullptr;
    ui::GUI* firstOutSign_ = nullptr;
    SettingsDialog* settings_ = nullptr;
    SettlePanel* settlement_ = nullptr;
    PromptDialog* exitPrompt_ = nullptr;
    ConfirmDialog* seeCardsDialog_ = nullptr;
    HistoryBox* history_ = nullptr;
    std::array<SmallCardRow*, 3> smallCardRows_{};  // right, top, left
    CardSprite* singleCard_ = nullptr;
    ui::GUI* secondOutSign_ = nullptr;
    std::array<ui::GUI*, 4> passSign_{}, lastTrickPassSign_{}, autoPlaySign_{};
    void PlaceOutSign(ui::GUI* sign, int seatNumber);
    ClockView* clock_ = nullptr;
    std::array<ui::uiTextCtrl*, 4> nameText_{};
    std::array<ui::GUI*, 4> portrait_{};
    std::array<ui::GUI*, 4> readySign_{};
    std::array<int, 4> portraitFrame_{};
    std::vector<HintEntry> hints_;
    table::TableConfig config_;
    std::vector<std::string> playedSounds_;
    // The raw bytes of the message being handled, for handlers that read it whole.
    std::span<const std::uint8_t> packet_;
    std::array<std::int32_t, 4> skyBombs_{};
    table::TableEffects effects_;

    // The info panel's and prize hint's 12-pixel font, the partner hint's and the prize
    // certificate's 16-pixel fonts; 0 until made, released with the table.
    std::array<std::int32_t, 3> fonts_{};
    const VideoSdkApi* videoSdk_;
    std::unique_ptr<MediaWindow> video_;
    std::map<int, VideoPanel*> videoPanels_;  // attached to the seats' frames; the tree owns them
    std::array<VideoFrame*, 4> videoFrame_{};
    std::array<ui::uiButton*, 4> videoButton_{}, videoOffButton_{};
    std::array<ui::GUI*, 4> shoutSign_{};
    GameInfoPanel* infoPanel_ = nullptr;
    HintBox* partnerHint_ = nullptr;
    PrizeHintBox* prizeHint_ = nullptr;
    PrizeDialog* prizeCertificate_ = nullptr;
    std::unique_ptr<media::HtmlWindow> webView_;
    bool videoConnecting_ = false;
};

template <class Msg>
void GameTable::SendMessage(const Msg& m) {
    const Encoded<Msg> bytes = Encode(m);
    if (IGameFrame* f = Frame()) {
        f->Send(static_cast<std::uint16_t>(Msg::kId), bytes.data(),
                static_cast<std::uint16_t>(bytes.size()));
    }
}

// The game's creator: a new table, or none when it cannot be allocated.
GameViewBase* CreateGameTable();
