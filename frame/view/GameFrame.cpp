/*
 * Builds the game's main frame, lays out its parts and links the user, the session and the table
 * view. OnCreate makes the parts in a fixed order, then starts the session and does the first
 * layout; OnSize places everything again from the window size and the game descriptor. On each
 * update a queued message, the keep-alive and a packet for the table view get their turn, while
 * window messages go to the session first and timer ticks to countdowns_. Presses and picks arrive
 * in OnNotify and become actions. The later methods are services for the table view, mostly passed
 * on to seats_, countdowns_, session_ or a part, with a null test where a part may not exist.
 */
#include "frame/view/GameFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/IniFile.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/media/HtmlView.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiFlashCtrl.h"
#include "engine/ui/uiRichView.h"
#include "engine/ui/uiRoot.h"
#include "engine/ui/uiStyleCtrl.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/app/GameDescriptor.h"
#include "frame/view/ChatText.h"
#include "frame/view/GameViewBase.h"
#include "frame/view/SensitiveWords.h"
#include "platform/win/Clock.h"
#include "platform/win/Message.h"
#include "platform/win/Shell.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace media;
using namespace ui;

namespace {

// The current frame, not owned: set by the constructor and cleared by the destructor.
GameFrame* g_frame = nullptr;

constexpr char kGameViewName[] = "游戏UI";

// A descriptor without a positive player count is taken as a table of four.
int RegisteredPlayers() {
    return GetGameDescriptor().playerCount > 0 ? GetGameDescriptor().playerCount : 4;
}

}  // namespace

// Null before a frame is constructed and after it is destroyed.
IGameFrame* GetFrameInterface() {
    return g_frame;
}

const RuntimeClass GameFrame::classGameFrame = {"GameFrame", sizeof(GameFrame), &GUI::classGUI};

const RuntimeClass* GameFrame::GetRuntimeClass() const {
    return &classGameFrame;
}

// --- txtButton ------------------------------------------------------------------------------

bool txtButton::OnCreate(int width, int height) {
    auto caption = std::unique_ptr<uiTextCtrl>(new (std::nothrow) uiTextCtrl);
    // The caption is 12 high and centred below: in a button 18 high it starts at y 3.
    if (!caption || !caption->Create("caption", width, 12, nullptr, nullptr)) return false;
    caption->SetAutoSize(false);
    caption->SetAlign(0, 0);
    caption->EnableInput(false);
    if (!AddChild(caption.get(), 0, (height - 12) / 2)) return false;
    // caption_ is set only once the child is in the tree; until then the setters do nothing.
    caption_ = caption.release();
    return true;
}

void txtButton::SetCaption(const char* text) {
    if (caption_) caption_->SetText(text);
}

void txtButton::SetCaptionColor(std::uint32_t argb) {
    if (caption_) caption_->SetTextColor(argb);
}

// --- Construction ---------------------------------------------------------------------------

GameFrame::GameFrame(std::vector<std::string> tokens, QVZInterfaceProc createSocket)
    : GameConnection(createSocket),
      tokens_(std::move(tokens)),
      session_(*this, sessionHost_),
      seats_(RegisteredPlayers(), 0) {
    // Set before any part is made, so the table view created in OnCreate can already reach the
    // frame through GetFrameInterface.
    g_frame = this;
    frameFont_ = CreateXFont("宋体", 13, 4);
    // Queued messages, the keep-alive and the packets are looked at every frame.
    SetProcess(true);
}

GameFrame::~GameFrame() {
    // The socket goes first, so no hand-over of the network thread reaches a half-destroyed
    // frame. The root is being torn down around this element; the window's timers end with
    // the window.
    Disconnect();
    // The test leaves the pointer alone if a newer frame has taken it over.
    if (g_frame == this) g_frame = nullptr;
    if (frameFont_) FreeXFont(frameFont_);
    if (iniFile_) iniFile_->Release();
    // The ad window is held by this pointer and is not an element of the tree, so the removal of
    // the children does not cover it.
    m_lpAdView.reset();
}

bool GameFrame::Create(int width, int height) {
    return GUI::Create("主游戏框架", width, height, nullptr, nullptr);
}

// --- Creation -------------------------------------------------------------------------------

bool GameFrame::CreateImage(GUI*& member, GUI* element, const char* memberName,
                            const char* className, const char* name, const char* animation,
                            const char* failure) {
    // Ownership is taken at once, so every failing return frees the element; the caller must not
    // touch it again. A null element is the caller's failed allocation and is logged as such.
    std::unique_ptr<GUI> owned(element);
    if (!owned) {
        LogPrintf(1, "error: %s = new %s 时", memberName, className);
        return false;
    }
    if (!owned->CreateFromAnimation(name, animation, 0, 0, this, nullptr) ||
        !AddChild(owned.get(), 0, 0)) {
        // A null failure text means the failure is not logged.
        if (failure) LogPrintf(0, "%s", failure);
        return false;
    }
    // The member is written only on success, after the tree has taken the element.
    member = owned.release();
    return true;
}

// parent decides only where the button hangs. Create is given the frame in either case, and the
// frame's OnNotify handles the buttons inside the emote panel too.
bool GameFrame::CreateButton(uiButton*& member, const char* memberName, const char* name,
                             const char* animation, const char* failure, GUI* parent) {
    auto button = std::unique_ptr<uiButton>(new (std::nothrow) uiButton);
    if (!button) {
        LogPrintf(1, "error: %s = new %s 时", memberName, "uiButton");
        return false;
    }
    if (!button->Create(name, animation, this) || !parent->AddChild(button.get(), 0, 0)) {
        if (failure) LogPrintf(0, "%s", failure);
        return false;
    }
    member = button.release();
    return true;
}

// Shared by controls made by size instead of from an animation. The class name is passed as text
// because the log needs it and the template argument cannot supply it.
template <class Control>
bool GameFrame::CreateControl(Control*& member, const char* memberName, const char* className,
                              const char* name, int width, int height) {
    auto control = std::unique_ptr<Control>(new (std::nothrow) Control);
    if (!control) {
        LogPrintf(1, "error: %s = new %s 时", memberName, className);
        return false;
    }
    if (!control->Create(name, width, height, this, nullptr) || !AddChild(control.get(), 0, 0)) {
        LogPrintf(1, "error: %s->Create(),uiname=%s,w=%d,h=%d", memberName, name, width, height);
        return false;
    }
    member = control.release();
    return true;
}

// Tries the picture button first and falls back to a text button of 150 by 18. Only a failure of
// the second attempt, or of an allocation, makes the creation fail.
bool GameFrame::CreateSayButton() {
    auto say = std::unique_ptr<txtButton>(new (std::nothrow) txtButton);
    if (!say) {
        LogPrintf(1, "error: %s = new %s 时", "m_lpSayButton", "txtButton");
        return false;
    }
    if (say->Create("俏皮话按钮", res_names::kFrameButtonJoke, this) && AddChild(say.get(), 0, 0)) {
        m_lpSayButton = say.release();
        return true;
    }
    // No picture: a text button in its place, hidden until the phrases are shown.
    say.reset(new (std::nothrow) txtButton);
    if (!say) {
        LogPrintf(1, "error: %s = new %s 时", "m_lpSayButton", "txtButton");
        return false;
    }
    // The qualified call takes GUI's Create by size, which needs no animation, in place of the
    // button's own.
    if (!say->GUI::Create("俏皮话", 150, 18, this, nullptr) || !AddChild(say.get(), 0, 0)) {
        LogPrintf(1, "error: %s->Create(),uiname=%s,w=%d,h=%d", "m_lpSayButton", "俏皮话", 150, 18);
        return false;
    }
    m_lpSayButton = say.release();
    m_lpSayButton->Show(false);
    m_lpSayButton->SetCaption("点击发送俏皮话            ");
    m_lpSayButton->SetCaptionColor(0xFF000000);
    return true;
}

// Builds a hidden container with the two speech buttons on top and the phrase panel below them,
// then loads all four sets. Missing phrases are no failure: the buttons for them just stay hidden.
bool GameFrame::CreateEmotePanel() {
    auto back = std::unique_ptr<GUI>(new (std::nothrow) GUI);
    if (!back) {
        LogPrintf(1, "error: %s = new %s 时", "m_pEmoteBack", "GUI");
        return false;
    }
    if (!back->Create("表情背景框架", 180, 225, this, nullptr) || !AddChild(back.get(), 0, 0)) {
        LogPrintf(0, "创建表情背景失败!");
        return false;
    }
    m_pEmoteBack = back.release();
    m_pEmoteBack->Show(false);
    m_pEmoteBack->SetRootRole(kRoleDropDown);

    if (!CreateButton(m_lpDialectButton, "m_lpDialectButton", "方言按钮",
                      res_names::kFrameEmoteDialectButton, nullptr, m_pEmoteBack))
        return false;
    // Both speech buttons start off and hidden and are switched on further down, once it is known
    // which sets have phrases.
    m_lpDialectButton->Enable(false);
    m_lpDialectButton->Show(false);
    if (!CreateButton(m_lpNormalSpeechButton, "m_lpNormalSpeechButton", "普通话按钮",
                      res_names::kFrameEmoteNormalButton, nullptr, m_pEmoteBack))
        return false;
    // Beside the dialect button for now; moved to the left edge at the end if that button is not
    // offered.
    m_lpNormalSpeechButton->MoveTo(m_lpDialectButton->GetWidth(), 0);
    m_lpNormalSpeechButton->Enable(false);
    m_lpNormalSpeechButton->Show(false);

    auto emotes = std::unique_ptr<EmoteUI>(new (std::nothrow) EmoteUI);
    if (!emotes) {
        LogPrintf(1, "error: %s = new %s 时", "m_lpEmoteUI", "EmoteUI");
        return false;
    }
    if (!emotes->CreateFromAnimation("表情背景", res_names::kFrameEmoteBack, 180, 200, this,
                                     nullptr) ||
        !m_pEmoteBack->AddChild(emotes.get(), 0, m_lpNormalSpeechButton->GetHeight())) {
        LogPrintf(0, "创建表情背景失败!");
        return false;
    }
    // Must be set before the load below, which writes straight into the panel's arrays.
    m_lpEmoteUI = emotes.release();

    const char* path = MakeAppPath("Emote.xml");
    // The result is not needed, since each count is read back below; a set that cannot be read
    // leaves its count at 0.
    for (int kind = 0; kind < kVoiceKinds; ++kind)
        LoadEmoteSet(path, m_lpEmoteUI->Phrases(kind), m_lpEmoteUI->Count(kind), kind);
    // Fills the rows with the first page of kind 0, the panel's starting kind, and sets the page
    // buttons to match.
    m_lpEmoteUI->RefreshPage();
    // Sets 0 and 1 are the dialect voices. One of the two with phrases is enough to offer the
    // button.
    if (m_lpEmoteUI->GetCount(0) || m_lpEmoteUI->GetCount(1)) {
        m_lpDialectButton->Show(true);
        m_lpDialectButton->Enable(true);
    }
    // The same for the standard voices, sets 2 and 3.
    if (m_lpEmoteUI->GetCount(2) || m_lpEmoteUI->GetCount(3)) {
        m_lpNormalSpeechButton->Show(true);
        m_lpNormalSpeechButton->Enable(true);
    }
    // Without the dialect button the standard one would stand behind a gap, so it takes the left
    // edge.
    if (!(m_lpDialectButton->IsVisible() && m_lpDialectButton->IsEnabled()))
        m_lpNormalSpeechButton->MoveTo(0, 0);
    return true;
}

// Order matters here: the level tables are loaded before the list that uses them, the table view
// is made before the flash that hangs in it, and the session and start size come after the parts
// they work on. A false return leaves the parts already added in the tree.
bool GameFrame::OnCreate(int width, int height) {
    SetRootRole(kRoleMessageHandler);
    std::string line;
    // Joined by single spaces, with none before the first token.
    for (const std::string& token : tokens_) line += (line.empty() ? "" : " ") + token;
    if (!line.empty()) LogPrintf(0, "CommandLine:%s", line.c_str());

    // One row of the tables below: where the pointer goes, the new element, and the names for
    // creation and log.
    struct Image {
        GUI** member;
        GUI* element;
        const char* memberName;
        const char* className;
        const char* name;
        const char* animation;
        const char* failure;
    };
    const Image backgrounds[] = {
        {&m_lpFrameBackFill, new (std::nothrow) GUI, "m_lpFrameBackFill", "GUI", "BackFill",
         res_names::kFrameBackFill, "创建m_lpFrameBackFill失败!"},
        {&m_lpFrameCenterLogo, new (std::nothrow) GUI, "m_lpFrameCenterLogo", "GUI", "CenterLogo",
         res_names::kFrameCenterLogo, "创建m_lpFrameCenterLogo失败!"},
        {&m_lpFrameAlphaFill, new (std::nothrow) GUI, "m_lpFrameAlphaFill", "GUI", "AlphaFill",
         res_names::kFrameAlphaFill, "创建m_lpFrameAlphaFill失败!"},
        {&m_lpFrameChatInput, new (std::nothrow) GUI, "m_lpFrameChatInput", "GUI", "ChatInput",
         res_names::kFrameChatInput, "创建m_lpFrameChatInput失败!"},
        {&m_lpFrameTitleLeft, new (std::nothrow) GUI, "m_lpFrameTitleLeft", "GUI", "TitleLeft",
         res_names::kFrameTitleLeft, "创建m_lpFrameTitleLeft失败!"},
        {&m_lpFrameTitleCenter, new (std::nothrow) GUI, "m_lpFrameTitleCenter", "GUI",
         "TitleCenter", res_names::kFrameTitleCenter, "创建m_lpFrameTitleCenter失败!"},
        {&m_lpFrameTitleRight, new (std::nothrow) GUI, "m_lpFrameTitleRight", "GUI", "TitleRight",
         res_names::kFrameTitleRight, "创建m_lpFrameTitleRight失败!"},
        {reinterpret_cast<GUI**>(&m_lpFrameBack9G), new (std::nothrow) uiStyleCtrl,
         "m_lpFrameBack9G", "uiStyleCtrl", "Frame9宫", res_names::kFrameNinePanel,
         "创建frame边框失败!"},
    };
    // Every element above is made first; those not taken are freed here.
    std::size_t made = 0;
    bool ok = true;
    // made also counts the element that failed, because CreateImage has freed it. If the third of
    // eight fails, made is 3 and the loop below deletes indices 3 to 7.
    for (const Image& image : backgrounds) {
        ++made;
        GUI* member = nullptr;
        if (!CreateImage(member, image.element, image.memberName, image.className, image.name,
                         image.animation, image.failure)) {
            ok = false;
            break;
        }
        *image.member = member;
        // Backgrounds are decoration only and must not take the mouse from the controls.
        member->EnableInput(false);
    }
    for (std::size_t i = made; i < std::size(backgrounds); ++i) delete backgrounds[i].element;
    if (!ok) return false;

    // Only a missing reader object stops the creation. The result of LoadFile is ignored, and an
    // absent key gives an empty address.
    iniFile_ = CreateIniFile();
    if (!iniFile_) return false;
    iniFile_->LoadFile(MakeAppPath("Config.ini"), 0);
    const char* ad = iniFile_->GetValue("WEB", "ADURL", "");
    adAddress_ = ad ? ad : "";

    // The ad view is optional: if its allocation fails, the frame goes on and OnSize skips it.
    m_lpAdView.reset(new (std::nothrow) HtmlWindow);
    if (m_lpAdView) {
        m_lpAdView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, nullptr, GetHwnd(), 0);
        m_lpAdView->Show(true);
        m_lpAdView->ModifyStyle(WS_BORDER, 0, 0);
        // Without an address a blank page is opened.
        m_lpAdView->Navigate(adAddress_.empty() ? "about:blank" : adAddress_.c_str());
    }

    const Image band[] = {
        {&m_lpUserListTop, new (std::nothrow) GUI, "m_lpUserListTop", "GUI", "playerlisttop",
         res_names::kFramePlayerListTop, "创建playerlisttop失败!"},
        {&m_lpUserListCenter, new (std::nothrow) GUI, "m_lpUserListCenter", "GUI",
         "playerlistcenter", res_names::kFramePlayerListCenter, "创建playerlistcenter失败!"},
        {&m_lpUserListBottom, new (std::nothrow) GUI, "m_lpUserListBottom", "GUI",
         "playerlistbottom", res_names::kFramePlayerListBottom, "创建playerlistbottom失败!"},
        {reinterpret_cast<GUI**>(&m_lpAD), new (std::nothrow) uiStyleCtrl, "m_lpAD", "uiStyleCtrl",
         "广告边框", res_names::kFrameAd, "创建广告边框失败!"},
        {reinterpret_cast<GUI**>(&m_lpChatViewBack), new (std::nothrow) uiStyleCtrl,
         "m_lpChatViewBack", "uiStyleCtrl", "聊天框边框9宫", res_names::kFrameChatView, nullptr},
    };
    // Counted afresh for the second table; ok is still true, or the method would have returned
    // above.
    made = 0;
    for (const Image& image : band) {
        ++made;
        GUI* member = nullptr;
        if (!CreateImage(member, image.element, image.memberName, image.className, image.name,
                         image.animation, image.failure)) {
            ok = false;
            break;
        }
        *image.member = member;
        // Only the ad border and the chat border lose their input; the three pieces behind the
        // player list keep it.
        if (image.member == reinterpret_cast<GUI**>(&m_lpAD) ||
            image.member == reinterpret_cast<GUI**>(&m_lpChatViewBack))
            member->EnableInput(false);
    }
    for (std::size_t i = made; i < std::size(band); ++i) delete band[i].element;
    if (!ok) return false;

    const GameDescriptor& d = GetGameDescriptor();
    // The height of 100 is provisional. OnSize gives the view its real size, as it does for the
    // title bar made 1 wide below.
    if (!CreateControl(m_lpTextView, "m_lpTextView", "uiRichView", "文本视图", d.rightPanelWidth,
                       100))
        return false;
    if (!CreateControl(m_lpChatName, "m_lpChatName", "uiTextCtrl", "聊天对象", 75, 12))
        return false;
    m_lpChatName->SetTextColor(0xFFE7DFCB);
    if (!CreateControl(m_lpEditCtrl, "m_lpEditCtrl", "uiEditCtrl", "编辑输入框", 144, 12))
        return false;
    m_lpEditCtrl->SetTextColor(0xFF000000);
    m_lpEditCtrl->SetCaretColor(0xFF000000);

    {
        // The title bar gets a reference to the frame. It must exist before ChooseStartSize, which
        // uses it without a test.
        auto bar = std::unique_ptr<uiTitleBar>(new (std::nothrow) uiTitleBar(*this));
        if (!bar) {
            LogPrintf(1, "error: %s = new %s 时", "m_pTitleBar", "uiTitleBar");
            return false;
        }
        if (!bar->Create("窗口标题栏", 1, d.titleBarHeight, this, nullptr) ||
            !AddChild(bar.get(), 0, 0)) {
            LogPrintf(1, "error: %s->Create(),uiname=%s,w=%d,h=%d", "m_pTitleBar", "窗口标题栏", 1,
                      d.titleBarHeight);
            return false;
        }
        m_pTitleBar = bar.release();
    }
    {
        auto room = std::unique_ptr<uiTextCtrl>(new (std::nothrow) uiTextCtrl);
        if (!room) {
            LogPrintf(1, "error: %s = new %s 时", "m_pRoomName", "uiText");
            return false;
        }
        if (!room->Create("房间名", 1, 1, this, nullptr) || !AddChild(room.get(), 0, 0)) {
            LogPrintf(1, "error: %s->Create(),uiname=%s,w=%d,h=%d", "m_pRoomName", "房间名", 1, 1);
            return false;
        }
        m_pRoomName = room.release();
        m_pRoomName->EnableInput(false);
    }

    // Carries its own index into m_pFrameButton, so the order of the table need not follow the
    // numbering.
    struct Button {
        int index;
        const char* name;
        const char* animation;
        const char* failure;
    };
    static constexpr Button kButtons[] = {
        {CloseButton, "关闭按钮", res_names::kFrameButtonClose, "创建buttonclose失败!"},
        {RestoreButton, "最大化按钮", res_names::kFrameButtonRestore, "创建buttonrestore失败!"},
        {MaxButton, "最大化按钮", res_names::kFrameButtonMax, "创建buttonmax失败!"},
        {MinButton, "最小化按钮", res_names::kFrameButtonMin, "创建buttonmin失败!"},
        {PayButton, "充值按钮", res_names::kFrameButtonPay, "创建buttonpay失败!"},
        {ShopButton, "商城按钮", res_names::kFrameButtonShop, "创建buttonshop失败!"},
        {HelpButton, "帮助按钮", res_names::kFrameButtonHelp, "创建buttonhelp失败!"},
        {SetUpButton, "设置按钮", res_names::kFrameButtonSetup, "创建buttonsetup失败!"},
        {ChatButton, "发送聊天按钮", res_names::kFrameButtonSendChat, "创建buttonsendchat失败!"},
        {EmoteButton, "表情按钮", res_names::kFrameButtonEmote, "创建buttonemote失败!"},
    };
    for (const Button& b : kButtons)
        if (!CreateButton(m_pFrameButton[b.index], "m_pFrameButton", b.name, b.animation, b.failure,
                          this))
            return false;
    // These three start disabled, and OnNotify ignores a press on a disabled button.
    m_pFrameButton[PayButton]->Enable(false);
    m_pFrameButton[ShopButton]->Enable(false);
    m_pFrameButton[HelpButton]->Enable(false);

    if (!CreateSayButton()) return false;

    // The result is not checked: creation goes on whatever was loaded, and the list gets the
    // tables with the counts as they stand.
    LoadGameLevels(MakeAppPath("GameLevel.xml"), levels_, &levelCount_, titles_, &titleCount_);
    if (!CreateControl(m_pPlayerList, "m_pPlayerList", "uiUserList", "玩家列表", d.rightPanelWidth,
                       kPlayerBandHeight))
        return false;
    // The tables are members of the frame, so they are still there after OnCreate returns.
    m_pPlayerList->SetLevelTable(levels_, levelCount_);
    m_pPlayerList->SetTitleTable(titles_, titleCount_);

    const GameCreator* creator = GetGameCreator();
    // Without a creator or its function the view is null, which ends the creation just like a view
    // that fails to create; deleting null does nothing.
    GameViewBase* view = creator && creator->createView ? creator->createView() : nullptr;
    if (!view || !view->Create(kGameViewName, 1, 1)) {
        delete view;
        LogPrintf(0, "创建游戏UI失败!");
        return false;
    }
    if (AddChild(view, 0, 0))
        m_pGameView = view;
    else
        delete view;  // its creation refused it; the frame goes on without a table view

    if (!CreateEmotePanel()) return false;

    auto joke = std::unique_ptr<uiFlashCtrl>(new (std::nothrow) uiFlashCtrl);
    // The flash belongs to the table view when there is one, otherwise to the frame.
    GUI* jokeParent = m_pGameView ? static_cast<GUI*>(m_pGameView) : this;
    if (!joke || !joke->Create("俏皮话动画flash", 200, 200, this, nullptr) ||
        !jokeParent->AddChild(joke.get(), 0, 0))
        return false;
    m_lpJokeFlash = joke.release();
    // Shown over the table, it must not take the mouse; it stays hidden until a phrase is played.
    m_lpJokeFlash->EnableInput(false);
    m_lpJokeFlash->Show(false);

    // Comes after the parts because the session is handed this frame, and methods such as
    // InitGameUI write to the room name, the player list and the table view.
    if (!StartSession(tokens_, shared_, record_, *this, *this)) return false;
    session_.SetLaunchRecord(record_);

    ChooseStartSize();
    // The result is ignored: a frame without a word list is still created.
    LoadSensitiveWords(kSensitiveWordFile);
    return true;
}

void GameFrame::ChooseStartSize() {
    // One short side is enough: a 1280 by 720 screen fails the height test and gets the maximized,
    // fixed frame.
    if (GetSystemMetrics(SM_CXSCREEN) < 1024 || GetSystemMetrics(SM_CYSCREEN) < 768) {
        startMaximized_ = true;
        // ToggleMaximize inverts the flag, so it is first set to the opposite of the size wanted:
        // normal here, to end up maximized.
        m_pTitleBar->SetNormalFlag(true);
        ToggleMaximize();
        // With all three size buttons and the double click off, the user cannot leave the
        // maximized size.
        m_pFrameButton[MinButton]->Enable(false);
        m_pFrameButton[MaxButton]->Enable(false);
        m_pFrameButton[RestoreButton]->Enable(false);
        m_pTitleBar->EnableDoubleClick(false);
    } else {
        // The same inversion: with startMaximized_ false the flag begins as not normal and the
        // toggle makes it normal.
        m_pTitleBar->SetNormalFlag(startMaximized_);
        ToggleMaximize();
    }
    // The frame is not yet among the root's children while it is created, so it takes the
    // window's new size itself; this is the first layout.
    if (uiRoot* root = GetRoot()) SetSize(root->GetWidth(), root->GetHeight());
    // Called outright and outside the test above, so the layout is done even without a root.
    OnSize(GetWidth(), GetHeight());
}

bool GameFrame::LoadGameLevels(const char* path, LevelEntry* levels, int* levelCount,
                               LevelEntry* titles, int* titleCount) {
    // The leading :: reaches the free function; without it the method would call itself.
    return ::LoadGameLevels(path, levels, levelCount, titles, titleCount);
}

int GameFrame::LoadEmoteSet(const char* path, PhraseRecord* phrases, int* count, int kind) {
    // Qualified for the same reason as in LoadGameLevels.
    return ::LoadEmoteSet(path, phrases, count, kind);
}

// Replaces the whole list: a null path empties it, and an empty result returns false.
bool GameFrame::LoadSensitiveWords(const char* path) {
    sensitiveWords_ = path ? ::LoadSensitiveWords(path) : std::vector<std::string>{};
    return !sensitiveWords_.empty();
}

// --- Layout ---------------------------------------------------------------------------------

void GameFrame::OnParentSize(int width, int height) {
    // The frame always fills its parent.
    SetSize(width, height);
}

// The window is split into a title strip T high, a right column R wide and the table area in the
// rest. The column holds, from the top, the ad (A high), the player band, the chat view and the
// chat input. For W 1000, H 700, T 30 and R 200, the table area is 800 by 670 at (0, 30). Some
// parts are placed from others' new positions, so the order of the steps counts. Missing parts are
// skipped.
void GameFrame::OnSize(int W, int H) {
    GUI::OnSize(W, H);
    const GameDescriptor& d = GetGameDescriptor();
    const int T = d.titleBarHeight, R = d.rightPanelWidth, A = d.adHeight;
    const int band = kPlayerBandHeight;
    // The ad window sits inside its border: with zero offsets it is 5 in from the left and 6 from
    // the top, 10 narrower and 12 lower than the R by A area.
    if (m_lpAdView)
        m_lpAdView->Move(W - R + adDx_ + 5, T + adDy_ + 6, R + adDw_ - 10, A + adDy_ - 12, true);
    if (m_pTitleBar) {
        m_pTitleBar->MoveTo(0, 0);
        m_pTitleBar->SetSize(W, m_pTitleBar->GetHeight());
    }
    if (m_lpAD) {
        m_lpAD->MoveTo(W - R, T);
        m_lpAD->SetSize(R, A);
    }
    // The three pieces are placed only together, since the centre is the rest between the ends:
    // with W 1000 and ends of 100 and 150 it is 750 wide at x 100.
    if (m_lpFrameTitleLeft && m_lpFrameTitleCenter && m_lpFrameTitleRight) {
        m_lpFrameTitleLeft->MoveTo(0, 0);
        m_lpFrameTitleCenter->MoveTo(m_lpFrameTitleLeft->GetWidth(), 0);
        m_lpFrameTitleCenter->SetStretch(true);
        m_lpFrameTitleCenter->SetSize(
            W - m_lpFrameTitleLeft->GetWidth() - m_lpFrameTitleRight->GetWidth(),
            m_lpFrameTitleCenter->GetHeight());
        m_lpFrameTitleRight->MoveTo(W - m_lpFrameTitleRight->GetWidth(), 0);
    }
    if (m_lpFrameBack9G) {
        m_lpFrameBack9G->MoveTo(0, T);
        m_lpFrameBack9G->SetSize(W - R, H - T);
    }
    // Both fills cover the whole window, not just the table area.
    for (GUI* fill : {m_lpFrameBackFill, m_lpFrameAlphaFill}) {
        if (!fill) continue;
        fill->MoveTo(0, 0);
        fill->SetStretch(true);
        fill->SetSize(W, H);
    }
    // Centred in the table area, so the right column and the title strip are taken off first.
    if (m_lpFrameCenterLogo)
        m_lpFrameCenterLogo->MoveTo((W - R - m_lpFrameCenterLogo->GetWidth()) / 2,
                                    T + (H - T - m_lpFrameCenterLogo->GetHeight()) / 2);
    if (m_lpUserListTop) m_lpUserListTop->MoveTo(W - m_lpUserListTop->GetWidth(), T + A);
    // The middle piece takes what the top and bottom leave of the band; it reads the top's
    // position, so the top must be moved before it.
    if (m_lpUserListCenter && m_lpUserListTop && m_lpUserListBottom) {
        m_lpUserListCenter->MoveTo(W - m_lpUserListCenter->GetWidth(),
                                   m_lpUserListTop->GetY() + m_lpUserListTop->GetHeight());
        m_lpUserListCenter->SetStretch(true);
        m_lpUserListCenter->SetSize(
            R, band - m_lpUserListTop->GetHeight() - m_lpUserListBottom->GetHeight());
    }
    if (m_lpUserListBottom)
        m_lpUserListBottom->MoveTo(W - m_lpUserListBottom->GetWidth(),
                                   T + A + band - m_lpUserListBottom->GetHeight());
    // Placed relative to the top piece, which has just been moved, and kept at a fixed height of
    // 137.
    if (m_pPlayerList && m_lpUserListTop) {
        m_pPlayerList->MoveTo(m_lpUserListTop->GetX() + 5, m_lpUserListTop->GetY() + 8);
        m_pPlayerList->SetSize(R - 15, 137);
    }
    if (m_lpFrameChatInput)
        m_lpFrameChatInput->MoveTo(W - m_lpFrameChatInput->GetWidth(),
                                   H - m_lpFrameChatInput->GetHeight());
    {
        // x runs from right to left, starting 3 from the edge; a step first takes off the button's
        // own width. A button that does not exist takes no room, so the next one closes up.
        int x = W - 3;
        auto place = [&](int index, bool step) {
            uiButton* b = m_pFrameButton[index];
            if (!b) return;
            if (step) x -= b->GetWidth();
            b->MoveTo(x, 3);
        };
        place(CloseButton, true);
        place(RestoreButton, true);
        // No step: the maximize button lies exactly on the restore button, and ToggleMaximize
        // shows one of the two. With W 1000 and buttons 30 wide, close is at 967 and both of these
        // at 937.
        place(MaxButton, false);
        for (int index : {MinButton, SetUpButton, PayButton, ShopButton, HelpButton})
            place(index, true);
    }
    // 0 without the input picture, and the chat view then reaches down to the window's edge.
    const int chatInputHeight = m_lpFrameChatInput ? m_lpFrameChatInput->GetHeight() : 0;
    if (m_lpChatViewBack) {
        m_lpChatViewBack->MoveTo(W - R, T + A + band);
        m_lpChatViewBack->SetSize(R, H - T - A - band - chatInputHeight);
    }
    // Takes its height from the chat border, so it must follow the border's SetSize.
    if (m_lpTextView && m_lpChatViewBack) {
        m_lpTextView->MoveTo(W - R + 5, T + A + 155);
        m_lpTextView->SetSize(R - 10, m_lpChatViewBack->GetHeight() - 10);
    }
    if (m_lpChatName) m_lpChatName->MoveTo(W - 199, H - 43);
    // Hangs on the chat input picture and reads its Y, which was set further up in this pass. Only
    // the place is set here; the size comes from SetEditCtrlSizeDelta.
    if (m_lpEditCtrl && m_lpFrameChatInput)
        m_lpEditCtrl->MoveTo(W - R + editDx_ + 15, m_lpFrameChatInput->GetY() + editDy_ + 36);
    uiButton* chat = m_pFrameButton[ChatButton];
    uiButton* emote = m_pFrameButton[EmoteButton];
    if (chat) chat->MoveTo(W - chat->GetImageWidth() - 25, H - chat->GetImageHeight() - 8);
    // Stacked directly above the send button, hence that button's image height in the sum.
    if (emote && chat)
        emote->MoveTo(W - emote->GetImageWidth() - 25,
                      H - emote->GetImageHeight() - chat->GetImageHeight() - 8);
    // Opens to the left of the right column, its height measured up from the emote button, which
    // must already be in place.
    if (m_pEmoteBack && m_lpEmoteUI && emote)
        m_pEmoteBack->MoveTo(W - R - m_lpEmoteUI->GetWidth() - 20,
                             emote->GetY() - m_lpEmoteUI->GetHeight());
    if (m_lpSayButton && emote) m_lpSayButton->MoveTo(W - R + 15, emote->GetY() + 1);
    if (m_pGameView) {
        m_pGameView->MoveTo(0, T);
        m_pGameView->SetStretch(true);
        m_pGameView->SetSize(W - R, H - T);
    }
    // Kept at the left edge and centred in the height of the title strip.
    if (m_lpLogo) m_lpLogo->MoveTo(0, (T - m_lpLogo->GetHeight()) / 2);
}

// Keeps a child inside the table view's screen rectangle, with a margin of 10 at the left and at
// the bottom. The left and top limits are applied last and win when the child is too big. For a
// view from 0 to 800, a child 100 wide at 750 moves to 700; one 900 wide first gets -100, then 10.
void GameFrame::ClampChildPos(GUI* child, int* x, int* y) {
    if (!child || !m_pGameView || !x || !y) return;
    RECT r;
    m_pGameView->GetScreenRect(&r);
    const int w = child->GetWidth(), h = child->GetHeight();
    if (*x > r.right - w) *x = r.right - w;
    if (*x < r.left + 10) *x = r.left + 10;
    if (*y > r.bottom - h - 10) *y = r.bottom - h - 10;
    if (*y < r.top) *y = r.top;
}

// --- Per frame, messages and notifications ---------------------------------------------------

bool GameFrame::OnUpdate(float dt) {
    DispatchQueuedMessage();
    // The keep-alive gets the clock, not dt, so it can go by real time whatever the frame rate.
    session_.UpdateKeepAlive(platform::NowMilliseconds());
    if (m_pGameView) m_pGameView->DispatchOnePacket();
    return GUI::OnUpdate(dt);
}

LRESULT GameFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The session sees each message first; one it handles goes no further, and its result is
    // returned.
    if (session_.HandleNetMessage(message, wParam, lParam, &result)) return result;
    // No return here: the base class gets the timer message as well.
    if (message == WM_TIMER) OnTimer(wParam);
    return GUI::WndProc(message, wParam, lParam);
}

void GameFrame::OnTimer(WPARAM id) {
    countdowns_.OnTimer(static_cast<int>(id));
}

// Presses act on mouse down and are matched by sender. All other codes go through the switch
// below.
std::int32_t GameFrame::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) {
    if (code == NotifyLButton && p1 == kMouseDown) {
        auto* button = dynamic_cast<uiButton*>(sender);
        // The cast gives null for a null sender or one that is no button. Past this point sender
        // is not null, so it cannot match a button pointer that is still null.
        if (!button || !button->IsEnabled()) return 0;
        if (sender == m_pFrameButton[PayButton])
            OpenPayPage();
        else if (sender == m_pFrameButton[ShopButton])
            OpenShopPage();
        else if (sender == m_pFrameButton[SetUpButton])
            ShowGameSettings();
        else if (sender == m_pFrameButton[HelpButton])
            ShowHelp();
        else if (sender == m_pFrameButton[MinButton])
            Minimize();
        else if (sender == m_pFrameButton[MaxButton] || sender == m_pFrameButton[RestoreButton])
            ToggleMaximize();
        else if (sender == m_pFrameButton[CloseButton])
            PostClose();
        else if (sender == m_pFrameButton[ChatButton])
            SendChat();
        else if (sender == m_lpNormalSpeechButton)
            SelectNormalEmotes();
        else if (sender == m_lpDialectButton)
            SelectDialectEmotes();
        else if (sender == m_lpSayButton)
            ShowEmotePanel();
        return 0;
    }
    switch (code) {
        case NotifyDialogResult:
            // A pick in the phrase panel: p1 is the set and p2 the number in it, both small enough
            // for a byte.
            if (sender == m_lpEmoteUI)
                SendEmote(static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2));
            break;
        case NotifyEditEnter:
            SendChat();
            break;
        case NotifyRButton:
            // A right click on the chat name clears it.
            if (sender == m_lpChatName && m_lpChatName) m_lpChatName->SetText("");
            break;
        case NotifyMouseEnter:
        case NotifyMouseLeave:
            // The caption turns red under the mouse and black again when it leaves.
            if (sender == m_lpSayButton)
                m_lpSayButton->SetCaptionColor(code == NotifyMouseEnter ? 0xFFFF0000 : 0xFF000000);
            break;
        default:
            break;
    }
    return 0;
}

void GameFrame::ShowEmotePanel() {
    if (!m_lpEmoteUI || !m_pEmoteBack) return;
    // Refreshed before it is shown, because SetVoiceKind leaves the rows on the old set.
    m_lpEmoteUI->RefreshPage();
    m_pEmoteBack->Show(true);
    m_pEmoteBack->BringToFront();
}

// A sex flag of 0 picks the female set; any other value, or no table view, picks the male one.
void GameFrame::SelectVoice(int female, int male) {
    if (!m_lpEmoteUI) return;
    const bool isFemale = m_pGameView && m_pGameView->GetSexFlag() == 0;
    m_lpEmoteUI->SetVoiceKind(isFemale ? female : male);
    ShowEmotePanel();
}

void GameFrame::SelectDialectEmotes() {
    // The female kind comes first, as SelectVoice expects; swapped arguments would still compile.
    SelectVoice(kVoiceDialectFemale, kVoiceDialectMale);
}

void GameFrame::SelectNormalEmotes() {
    SelectVoice(kVoiceNormalFemale, kVoiceNormalMale);
}

// --- Window size, buttons -------------------------------------------------------------------

int GameFrame::GetDefaultWidth() {
    return GetGameDescriptor().windowWidth;
}

int GameFrame::GetDefaultHeight() {
    return GetGameDescriptor().windowHeight;
}

void GameFrame::Minimize() {
    // sizeLocked_ blocks this and ToggleMaximize alike.
    if (!sizeLocked_) MinimizeWindow();
}

// The title bar holds the size state; it is flipped and then read back, so the two buttons show
// what it really took. The button shown is the one for the other size.
void GameFrame::ToggleMaximize() {
    if (sizeLocked_ || !m_pTitleBar) return;
    m_pTitleBar->SetNormalSize(!m_pTitleBar->IsNormalSize());
    const bool normal = m_pTitleBar->IsNormalSize();
    if (m_pFrameButton[MaxButton]) m_pFrameButton[MaxButton]->Show(normal);
    if (m_pFrameButton[RestoreButton]) m_pFrameButton[RestoreButton]->Show(!normal);
}

void GameFrame::PostClose() {
    // Posted, not sent, so the handler of the press returns before the window deals with the
    // close.
    if (HWND window = GetHwnd()) PostMessageA(window, WM_CLOSE, 0, 0);
}

void GameFrame::OpenAddress(const std::string& address) {
    // An empty address opens nothing, so the pay and shop pages need no test of their own.
    if (!address.empty()) platform::OpenWebAddress(address.c_str());
}

void GameFrame::OpenPayPage() {
    OpenAddress(payAddress_);
}

void GameFrame::OpenShopPage() {
    OpenAddress(shopAddress_);
}

void GameFrame::ShowGameSettings() {
    if (m_pGameView) m_pGameView->ShowSettings();
}

void GameFrame::ShowHelp() {
    // Help is opened by the table view, unlike the pay and shop pages, and needs one to be shown.
    if (m_pGameView) m_pGameView->OpenUrl(helpAddress_.c_str());
}

// Returns true if the window may close. It is restored and raised first, so that a question asked
// by the table view can be seen.
bool GameFrame::QueryClose() {
    HWND window = GetHwnd();
    if (window && IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (window) BringWindowToTop(window);
    // The frame is closing already, so the player is not asked and no leave is sent from here;
    // ExitAfterCountdown has sent its own.
    if (IsCountdownRunning()) return true;
    // The table view can refuse; then nothing has been sent and the game goes on.
    if (m_pGameView && !m_pGameView->QueryExit()) return false;
    SendLeave();
    return true;
}

// --- Session --------------------------------------------------------------------------------

bool GameFrame::InitGameUI(const LaunchRecord& record) {
    // Table data, seats and the running flag are cleared before the new user is set, so nothing
    // from an earlier table is carried over.
    tableData_ = {};
    seats_.ResetSeats();
    gameRunning_ = 0;
    // The own user is the launch record's from here on, whatever the login answers later:
    // the ready message and the own player's records depend on it.
    seats_.SetOwnUserId(record.UserId());
    if (m_pGameView) {
        m_pGameView->SetOwnMode(static_cast<std::uint8_t>(seats_.ownMode()));
        m_pGameView->SetOwnName(seats_.ownName().c_str());
        m_pGameView->SetOwnSeat(seats_.ownSeat());
        // The 64-bit id goes over as low half, then high half: 0x100000005 becomes 5 and 1.
        const std::uint64_t id = seats_.ownUserId();
        m_pGameView->SetOwnUserId(static_cast<std::uint32_t>(id),
                                  static_cast<std::uint32_t>(id >> 32));
    }
    if (HWND window = GetHwnd()) {
        SetForegroundWindow(window);
        const std::string caption(record.Caption());
        SetWindowTextA(window, caption.c_str());
    }
    if (m_pRoomName) m_pRoomName->SetText(std::string(record.RoomName()).c_str());
    // The table view starts last, when its own mode, name, seat and user id are set. Having no
    // view counts as success.
    return !m_pGameView || m_pGameView->InitGame();
}

void GameFrame::SessionHost::ShowServerNotice(const char* title, const char* text) {
    // Without a table view the notice is dropped.
    if (frame_.m_pGameView) frame_.m_pGameView->ShowMessage(title, text);
}

// Seats and player list each hold the own id, so both are set together.
void GameFrame::SessionHost::SetOwnUserId(std::uint64_t userId) {
    frame_.seats_.SetOwnUserId(userId);
    if (frame_.m_pPlayerList) frame_.m_pPlayerList->SetOwnUserId(userId);
}

void GameFrame::StartCloseCountdown() {
    HWND window = GetHwnd();
    // The countdown runs on a window timer, so without a window there is nothing to start.
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
    countdowns_.StartClose();
}

void GameFrame::StartOnlookerCountdown() {
    countdowns_.StartOnlooker();
}

// Starting an id that is already running replaces that timer. The :: picks the Windows function
// over the frame's own SetTimer.
void GameFrame::CountdownHost::StartWindowTimer(int id, int periodMs) {
    if (HWND window = frame_.GetHwnd())
        ::SetTimer(window, static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr);
}

void GameFrame::CountdownHost::StopWindowTimer(int id) {
    // KillTimer leaves a tick already in the message queue; FrameCountdowns allows for one that
    // arrives late.
    if (HWND window = frame_.GetHwnd()) KillTimer(window, static_cast<UINT_PTR>(id));
}

void GameFrame::CountdownHost::AddCountdownLine(int secondsLeft) {
    frame_.AddChatText(CountdownLine(secondsLeft).c_str(), kChatSystem);
}

void GameFrame::CountdownHost::PostQuit() {
    PostQuitMessage(0);
}

void GameFrame::CountdownHost::OnViewTimer(int id, int remaining) {
    // The id is the table view's own: its timer 3 runs as window timer 103 and is reported as 3
    // again.
    if (frame_.m_pGameView) frame_.m_pGameView->OnTimer(id, remaining);
}

// --- Frame services -------------------------------------------------------------------------

SeatRecord* GameFrame::GetSeatRecord(std::uint8_t seat) {
    return seats_.GetSeatRecord(seat);
}

SeatRecord* GameFrame::GetSeatRecordByView(std::uint8_t view) {
    return seats_.GetSeatRecordByView(view);
}

void GameFrame::SendReady() {
    // The message carries the own user id that InitGameUI took from the launch record, so sending
    // it earlier would give the wrong user.
    const auto record = inner::WritePlayerReady(seats_.ownUserId());
    Send(FWXY_PLAYERREADY, record.data(), static_cast<std::uint16_t>(record.size()));
}

int GameFrame::SetTimer(int id, int seconds) {
    return countdowns_.SetTimer(id, seconds);
}

void GameFrame::SetSeatCount(std::uint8_t count) {
    seats_.SetSeatCount(count);
}

std::uint8_t GameFrame::SeatToView(std::uint8_t seat) {
    return seats_.SeatToView(seat);
}

std::uint8_t GameFrame::ViewToSeat(std::uint8_t view) {
    return seats_.ViewToSeat(view);
}

int GameFrame::AddChatText(const char* text, int kind) {
    // The kind only chooses the colour; the result is 1 if the line was added.
    return AddChatLine(ChatKindColor(kind), text) ? 1 : 0;
}

void GameFrame::ExitGame() {
    // The leave goes out before the quit message ends the loop. Quit below sends none.
    SendLeave();
    PostQuitMessage(0);
}

void GameFrame::Quit() {
    PostQuitMessage(0);
}

// Leaves at once and closes later. With 5 seconds, the ticks write lines for 4, 3, 2 and 1, and
// the fifth tick quits.
void GameFrame::ExitAfterCountdown(int seconds) {
    SendLeave();
    countdowns_.StartClose(seconds);
}

// Without a title bar the answer is 0.
int GameFrame::IsMaximized() {
    return m_pTitleBar && !m_pTitleBar->IsNormalSize() ? 1 : 0;
}

bool GameFrame::Send(std::uint16_t id, const void* data, std::uint16_t length) {
    // Refuses to send without a socket, above the record's capacity, or with a length but no data.
    // Null data with length 0 is allowed and sends the id alone.
    if (!GetSocket() || length > kMaxRelayData || (length && !data)) return false;
    auto relay = std::make_unique<RelayRecord>();
    relay->id = id;
    relay->length = length;
    if (length) std::memcpy(relay->data, data, length);
    // The record is freed when this returns; SendRelay gets it by reference only.
    return SendRelay(*relay);
}

void GameFrame::SetClientVersion(int version) {
    session_.SetClientVersion(static_cast<std::uint32_t>(version));
}

void GameFrame::SetRoomNameColor(std::uint32_t argb) {
    if (m_pRoomName) m_pRoomName->SetTextColor(argb);
}

uiButton* GameFrame::GetFrameButton(int index) {
    // Button numbers start at 1. The say button is no member of the array and has an index of its
    // own.
    if (index >= 1 && index <= kFrameButtonCount) return m_pFrameButton[index];
    return index == kSayButtonIndex ? m_lpSayButton : nullptr;
}

uiEditCtrl* GameFrame::FindEditCtrl(int id) {
    // Answers for id 2 alone; callers must expect null for others.
    return id == 2 ? m_lpEditCtrl : nullptr;
}

GUI* GameFrame::FindChatInputFrame(int id) {
    return id == 14 ? m_lpFrameChatInput : nullptr;
}

void GameFrame::CreateLogo(const char* texture, int x, int y, int width, int height) {
    auto logo = std::unique_ptr<GUI>(new (std::nothrow) GUI);
    if (!logo || !logo->CreateFromTexture("LOGO", texture, x, y, width, height, this, nullptr) ||
        !AddChild(logo.get(), 0, 0)) {
        // A failed logo is logged and not fatal; m_lpLogo is left as it was.
        LogPrintf(0, "创建logo失败");
        return;
    }
    m_lpLogo = logo.release();
    m_lpLogo->EnableInput(false);
    // The layout is run again at once, because OnSize is what places the logo.
    OnSize(GetWidth(), GetHeight());
}

void GameFrame::SetRoomName(const char* name) {
    if (m_pRoomName) m_pRoomName->SetText(name);
}

void GameFrame::MoveRoomName(int x, int y) {
    if (m_pRoomName) m_pRoomName->MoveTo(x, y);
}

// This and the next five setters hand the values straight to the list and are lost if it does not
// exist yet.
void GameFrame::SetUserListOffset(int x, int y) {
    if (m_pPlayerList) m_pPlayerList->SetListOffset(x, y);
}
void GameFrame::SetUserListSizeDelta(int dw, int dh) {
    if (m_pPlayerList) m_pPlayerList->SetListSizeDelta(dw, dh);
}
void GameFrame::SetUserListHScrollOffset(int dx, int dy) {
    if (m_pPlayerList) m_pPlayerList->SetHScrollOffset(dx, dy);
}
void GameFrame::SetUserListHScrollSizeDelta(int dw, int dh) {
    if (m_pPlayerList) m_pPlayerList->SetHScrollSizeDelta(dw, dh);
}
void GameFrame::SetUserListVScrollOffset(int dx, int dy) {
    if (m_pPlayerList) m_pPlayerList->SetVScrollOffset(dx, dy);
}
void GameFrame::SetUserListVScrollSizeDelta(int dw, int dh) {
    if (m_pPlayerList) m_pPlayerList->SetVScrollSizeDelta(dw, dh);
}
// Only stored: the ad window moves at the next OnSize.
void GameFrame::SetAdViewOffset(int dx, int dy) {
    adDx_ = dx;
    adDy_ = dy;
}
void GameFrame::SetAdViewSizeDelta(int dw, int dh) {
    adDw_ = dw;
    adDh_ = dh;
}
// Stored for the next OnSize as well, which adds them to the edit control's place.
void GameFrame::SetEditCtrlOffset(int dx, int dy) {
    editDx_ = dx;
    editDy_ = dy;
}
void GameFrame::SetEditCtrlSizeDelta(int dw, int dh) {
    editDw_ = dw;
    editDh_ = dh;
    // Applied at once, since OnSize only moves this control. The deltas count from the created
    // size of 144 by 12 and do not add up: 10 passed twice gives 154, not 164.
    if (m_lpEditCtrl) m_lpEditCtrl->SetSize(144 + dw, 12 + dh);
}

// Searches direct children only, so buttons inside the emote panel are not found. The first match
// wins; the restore and maximize buttons share one name and cannot be told apart here.
GUI* GameFrame::FindPart(const char* name) const {
    for (std::uint32_t i = 0; i < GetChildCount(); ++i)
        if (GUI* child = GetChild(i); child && std::strcmp(child->GetName(), name) == 0)
            return child;
    return nullptr;
}
