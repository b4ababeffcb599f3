// The platform window around the game: one element covering the whole client area. It takes
// the root's window messages, builds every part of the frame (backgrounds, title bar and its
// buttons, room label, advertisement view, player list, chat view and input, phrase panel,
// the game's table view), runs the session start, chooses the start size, lays out every part
// whenever its size changes, runs the per-frame update of the connection and the table view
// and turns presses of its buttons into actions. It is the connection to the game server and
// the services the table view reaches through IGameFrame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/GUI.h"
#include "engine/ui/uiButton.h"
#include "frame/net/GameConnection.h"
#include "frame/net/LaunchRecord.h"
#include "frame/net/PlatformSession.h"
#include "frame/net/SessionStart.h"
#include "frame/net/SharedData.h"
#include "frame/view/EmoteUI.h"
#include "frame/view/FrameCountdowns.h"
#include "frame/view/IGameFrame.h"
#include "frame/view/InnerMessages.h"
#include "frame/view/SeatTable.h"
#include "frame/view/uiTitleBar.h"
#include "frame/view/uiUserList.h"

class GameViewBase;
namespace media {
class HtmlWindow;
}  // namespace media
namespace core {
class IniFile;
}  // namespace core
namespace ui {
class uiEditCtrl;
class uiFlashCtrl;
class uiRichView;
class uiStyleCtrl;
class uiTextCtrl;
}  // namespace ui

// A button with a caption of its own, centred on it.
class txtButton : public ui::uiButton {
public:
    bool OnCreate(int width, int height) override;
    void SetCaption(const char* text);
    void SetCaptionColor(std::uint32_t argb);
    ui::uiTextCtrl* Caption() const { return caption_; }

private:
    ui::uiTextCtrl* caption_ = nullptr;
};

class GameFrame : public ui::GUI,
                  public GameConnection,
                  public IGameFrame,
                  public uiTitleBar::Owner,
                  private SessionStartHost {
public:
    static const ui::RuntimeClass classGameFrame;

    // Indices of m_pFrameButton (1 to 10), as GetFrameButton numbers them.
    enum FrameButton : int {
        SetUpButton = 1,
        HelpButton,
        ShopButton,
        EmoteButton,
        PayButton,
        ChatButton,
        CloseButton,
        RestoreButton,
        MaxButton,
        MinButton,
        kFrameButtonCount = MinButton
    };
    static constexpr int kSayButtonIndex = 11;
    static constexpr int kPlayerBandHeight = 150;
    // Window timer of the close countdown and its length in seconds.
    static constexpr UINT_PTR kCloseTimer = 10;
    static constexpr int kCloseSeconds = 10;
    // The table's countdown of id N runs as window timer N + 100.
    static constexpr int kCountdownTimerBase = 100;

    // tokens: the process's command line, the program first. createSocket makes the
    // connection's socket objects (null: the network library's entry).
    explicit GameFrame(std::vector<std::string> tokens, QVZInterfaceProc createSocket = nullptr);
    ~GameFrame() override;

    const ui::RuntimeClass* GetRuntimeClass() const override;
    bool Create(int width, int height);
    using ui::GUI::Create;
    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    void OnSize(int width, int height) override;
    void OnLButton(int, int, ui::GuiMouseKind) override {}
    void OnRButton(int, int, ui::GuiMouseKind) override {}
    void OnMButton(int, int, ui::GuiMouseKind) override {}
    void OnParentSize(int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Moves a proposed position of a child inside the table view's screen rectangle.
    virtual void ClampChildPos(ui::GUI* child, int* x, int* y);
    virtual void ReservedHook() {}

    // uiTitleBar::Owner
    int GetDefaultWidth() override;
    int GetDefaultHeight() override;
    void ToggleMaximize() override;

    void Minimize();
    void PostClose();
    void OpenPayPage();
    void OpenShopPage();
    void ShowGameSettings();
    void ShowHelp();
    // The phrase panel, refreshed and in front; the two voice buttons choose the set by the
    // own user's sex first.
    void ShowEmotePanel();
    void SelectDialectEmotes();
    void SelectNormalEmotes();
    // True lets the window close: at once while the close countdown runs, otherwise after
    // the leave message (and the table view's consent, when it exists).
    bool QueryClose();
    bool IsCountdownRunning() const { return countdowns_.IsCountdownRunning(); }

    // IGameFrame
    SeatRecord* GetSeatRecordByView(std::uint8_t view) override;
    SeatRecord* GetSeatRecord(std::uint8_t seat) override;
    void OnPlayerRecord() override {}
    void SendReady() override;
    int IsGameRunning() override { return gameRunning_; }
    void SetGameRunning(int running) override { gameRunning_ = running; }
    int SetTimer(int id, int seconds) override;
    void SetSeatCount(std::uint8_t count) override;
    void SetReservedValue(int value) override { reservedValue_ = value; }
    int GetSeatCount() override { return seats_.SeatCount(); }
    int GetPlayerCount() override { return seats_.SeatedPlayers(); }
    std::uint8_t SeatToView(std::uint8_t seat) override;
    std::uint8_t ViewToSeat(std::uint8_t view) override;
    int AddChatText(const char* text, int kind) override;
    void ExitGame() override;
    void Quit() override;
    void ExitAfterCountdown(int seconds) override;
    int IsMaximized() override;
    bool Send(std::uint16_t id, const void* data, std::uint16_t length) override;
    void SetStartMaximized(int on) override { startMaximized_ = on != 0; }
    void SetClientVersion(int version) override;
    void SetSizeLocked(int locked) override { sizeLocked_ = locked != 0; }
    void SetReservedFlag(int flag) override { reservedFlag_ = flag; }
    void SetRoomNameColor(std::uint32_t argb) override;
    void ReservedOperation(int) override {}
    ui::uiButton* GetFrameButton(int index) override;
    ui::uiEditCtrl* FindEditCtrl(int id) override;
    ui::GUI* FindChatInputFrame(int id) override;
    ui::uiEditCtrl* GetEditCtrl() override { return m_lpEditCtrl; }
    void CreateLogo(const char* texture, int x, int y, int width, int height) override;
    void SetRoomName(const char* name) override;
    void MoveRoomName(int x, int y) override;
    void SetUserListOffset(int x, int y) override;
    void SetUserListSizeDelta(int dw, int dh) override;
    void SetUserListHScrollOffset(int dx, int dy) override;
    void SetUserListHScrollSizeDelta(int dw, int dh) override;
    void SetUserListVScrollOffset(int dx, int dy) override;
    void SetUserListVScrollSizeDelta(int dw, int dh) override;
    void SetAdViewOffset(int dx, int dy) override;
    void SetAdViewSizeDelta(int dw, int dh) override;
    void SetEditCtrlOffset(int dx, int dy) override;
    void SetEditCtrlSizeDelta(int dw, int dh) override;

    // Reads the two lookup tables and the phrase sets (both formats: see their parts).
    static bool LoadGameLevels(const char* path, LevelEntry* levels, int* levelCount,
                               LevelEntry* titles, int* titleCount);
    static int LoadEmoteSet(const char* path, PhraseRecord* phrases, int* count, int kind);
    // The sensitive-word list (words each ended by a comma); a missing file leaves it empty.
    bool LoadSensitiveWords(const char* path);

    // The inner messages: once per frame the oldest record of the connection's queue is
    // routed to the frame's own handlers or the table view, and removed.
    void DispatchQueuedMessage();
    bool OnFrameMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length);
    bool OnRelayMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length);
    void ResetSeats() { seats_.ResetSeats(); }
    void SetPlayerReady(int seat);
    const SeatTable& Seats() const { return seats_; }
    int GetTableNumber() const { return tableNumber_; }

    // Chat: a line in a colour, the edit control's text sent through the word filter, a
    // phrase sent.
    bool AddChatLine(std::uint32_t argb, const char* text);
    std::string GetChatText() const;
    void SendChat();
    void SendEmote(std::uint8_t voiceKind, std::uint8_t phraseIndex);
    const std::string& PayAddress() const { return payAddress_; }
    const std::string& ShopAddress() const { return shopAddress_; }
    const std::string& HelpAddress() const { return helpAddress_; }
    const std::vector<std::string>& SensitiveWords() const { return sensitiveWords_; }

    PlatformSession& Session() { return session_; }
    GameViewBase* GameView() const { return m_pGameView; }
    uiTitleBar* TitleBar() const { return m_pTitleBar; }
    uiUserList* PlayerList() const { return m_pPlayerList; }
    EmoteUI* Emotes() const { return m_lpEmoteUI; }
    ui::GUI* EmoteBack() const { return m_pEmoteBack; }
    ui::uiButton* DialectButton() const { return m_lpDialectButton; }
    ui::uiButton* NormalSpeechButton() const { return m_lpNormalSpeechButton; }
    ui::uiRichView* TextView() const { return m_lpTextView; }
    media::HtmlWindow* AdView() const { return m_lpAdView.get(); }
    const std::string& AdAddress() const { return adAddress_; }
    bool IsSizeLocked() const { return sizeLocked_; }
    bool IsStartMaximized() const { return startMaximized_; }
    // The named part, for tests and tools: its element name as created.
    ui::GUI* FindPart(const char* member) const;

private:
    // SessionStartHost
    bool InitGameUI(const LaunchRecord& record) override;
    HWND NotifyWindow() override { return GetHwnd(); }
    // What the platform session asks of the frame (its chat line has no result, so it is
    // a member rather than a base).
    class SessionHost final : public PlatformSessionHost {
    public:
        explicit SessionHost(GameFrame& frame) : frame_(frame) {}
        void AddChatText(const char* text, int kind) override { frame_.AddChatText(text, kind); }
        bool HasTableView() override { return frame_.m_pGameView != nullptr; }
        void ShowServerNotice(const char* title, const char* text) override;
        void SetOwnUserId(std::uint64_t userId) override;
        void StartCloseCountdown() override { frame_.StartCloseCountdown(); }

    private:
        GameFrame& frame_;
    };
    void StartCloseCountdown();
    // The countdowns' window timers, lines and quit message.
    class CountdownHost final : public FrameCountdowns::Host {
    public:
        explicit CountdownHost(GameFrame& frame) : frame_(frame) {}
        void StartWindowTimer(int id, int periodMs) override;
        void StopWindowTimer(int id) override;
        void AddCountdownLine(int secondsLeft) override;
        void PostQuit() override;
        void OnViewTimer(int id, int remaining) override;

    private:
        GameFrame& frame_;
    };

    void OnPlayerInfo(const PlayerInfo& info);
    void OnPlayerLeave(std::uint64_t id);
    void OnChatRelay(const std::uint8_t* data, std::uint16_t length);
    void OnWebUrl(const inner::WebUrl& url);
    void StartOnlookerCountdown();

    bool CreateImage(ui::GUI*& member, ui::GUI* element, const char* memberName,
                     const char* className, const char* name, const char* animation,
                     const char* failure);
    bool CreateButton(ui::uiButton*& member, const char* memberName, const char* name,
                      const char* animation, const char* failure, ui::GUI* parent);
    template <class Control>
    bool CreateControl(Control*& member, const char* memberName, const char* className,
                       const char* name, int width, int height);
    bool CreateSayButton();
    bool CreateEmotePanel();
    void ChooseStartSize();
    void SelectVoice(int female, int male);

public:
    // A window timer's tick: the close countdown or one of the table's countdowns.
    void OnTimer(WPARAM id);

private:
    void OpenAddress(const std::string& address);

    std::vector<std::string> tokens_;
    SharedData shared_;
    LaunchRecord record_{};
    SessionHost sessionHost_{*this};
    PlatformSession session_;

    ui::GUI* m_lpFrameBackFill = nullptr;
    ui::GUI* m_lpFrameCenterLogo = nullptr;
    ui::GUI* m_lpFrameAlphaFill = nullptr;
    ui::GUI* m_lpFrameChatInput = nullptr;
    ui::GUI* m_lpFrameTitleLeft = nullptr;
    ui::GUI* m_lpFrameTitleCenter = nullptr;
    ui::GUI* m_lpFrameTitleRight = nullptr;
    ui::uiStyleCtrl* m_lpFrameBack9G = nullptr;
    std::unique_ptr<media::HtmlWindow> m_lpAdView;
    ui::GUI* m_lpUserListTop = nullptr;
    ui::GUI* m_lpUserListCenter = nullptr;
    ui::GUI* m_lpUserListBottom = nullptr;
    ui::uiStyleCtrl* m_lpAD = nullptr;
    ui::uiStyleCtrl* m_lpChatViewBack = nullptr;
    ui::uiRichView* m_lpTextView = nullptr;
    ui::uiTextCtrl* m_lpChatName = nullptr;
    ui::uiEditCtrl* m_lpEditCtrl = nullptr;
    uiTitleBar* m_pTitleBar = nullptr;
    ui::uiTextCtrl* m_pRoomName = nullptr;
    ui::uiButton* m_pFrameButton[kFrameButtonCount + 1] = {};
    txtButton* m_lpSayButton = nullptr;
    uiUserList* m_pPlayerList = nullptr;
    GameViewBase* m_pGameView = nullptr;
    ui::GUI* m_pEmoteBack = nullptr;
    ui::uiButton* m_lpDialectButton = nullptr;
    ui::uiButton* m_lpNormalSpeechButton = nullptr;
    EmoteUI* m_lpEmoteUI = nullptr;
    ui::uiFlashCtrl* m_lpJokeFlash = nullptr;
    ui::GUI* m_lpLogo = nullptr;

    core::IniFile* iniFile_ = nullptr;
    std::string adAddress_;
    bool startMaximized_ = false;
    bool sizeLocked_ = false;
    int adDx_ = 0, adDy_ = 0, adDw_ = 0, adDh_ = 0;
    int editDx_ = 0, editDy_ = 0, editDw_ = 0, editDh_ = 0;
    core::HXFONT frameFont_ = 0;

    SeatTable seats_;
    inner::TableData tableData_{};
    int tableNumber_ = 0;
    int gameRunning_ = 0;
    int reservedValue_ = 1;
    int reservedFlag_ = 0;
    std::string payAddress_, shopAddress_, helpAddress_;
    std::vector<std::string> sensitiveWords_;
    LevelEntry levels_[kMaxLevels] = {};
    int levelCount_ = 0;
    LevelEntry titles_[kMaxLevels] = {};
    int titleCount_ = 0;
    CountdownHost countdownHost_{*this};
    FrameCountdowns countdowns_{countdownHost_};
};
