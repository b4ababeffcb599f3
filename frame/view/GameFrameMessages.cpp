// The frame's inner messages and its chat: routing of the connection's queued records,
// players and seats, server texts, the table's data, web addresses, chat relays and lines,
// and sending typed text and phrases.
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/media/HtmlView.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiFlashCtrl.h"
#include "engine/ui/uiRichView.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/view/ChatText.h"
#include "frame/view/GameFrame.h"
#include "frame/view/GameViewBase.h"
#include "frame/view/SensitiveWords.h"
#include "platform/win/Shell.h"

using namespace core;

namespace {

// A null pointer yields an empty record whatever length claims, so the readers' size checks refuse
// it before any byte is read.
inner::Bytes Record(const std::uint8_t* data, std::uint16_t length) {
    return {data, data ? length : 0u};
}

}  // namespace

// Handles at most one packet a call. Ids 0 and 1024 match neither branch and are dropped
// unhandled. The handlers' results are ignored, so a malformed or unknown record is popped like
// the others and cannot hold up those behind it.
void GameFrame::DispatchQueuedMessage() {
    std::uint16_t id = 0, length = 0;
    const std::uint8_t* data = PeekPacket(&id, &length);
    if (!data) return;
    if (id >= 1 && id <= 1023)
        OnFrameMessage(id, data, length);
    else if (id > 1024)
        OnRelayMessage(id, data, length);
    // The pop comes last because data points at the queued packet, and the handlers read through
    // that pointer until they return.
    PopPacket();
}

// Returns whether the record was known and well formed, not whether anything was shown: a good
// record returns true even when no view, player list or text view exists to receive it. Each case
// checks the size, through its reader or directly, before it touches any state, so a refused
// record changes nothing.
bool GameFrame::OnFrameMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
    const inner::Bytes record = Record(data, length);
    switch (id) {
        case FWXY_SYSTEMTEXT: {
            auto text = inner::ReadSystemText(record);
            if (!text) return false;
            const ColoredLine line = SystemTextLine(*text);
            AddChatLine(line.color, line.text.c_str());
            return true;
        }
        case FWXY_TABLEDATA: {
            auto table = inner::ReadTableData(record);
            if (!table) return false;
            tableData_ = *table;
            // Kept for the room label, which OnPlayerInfo builds from the number held at that
            // moment. Nothing here redraws the label, so the table data has to arrive before the
            // own player's record for its number to appear.
            tableNumber_ = table->tableNumber;
            if (m_pGameView) {
                GameViewBase::TableData bytes;
                std::memcpy(bytes.bytes, table->bytes.data(), sizeof bytes.bytes);
                m_pGameView->SetTableData(bytes);
            }
            LogPrintf(0, "FWXY_TABLEDATA: %d", tableNumber_);
            return true;
        }
        case FWXY_PLAYERINFO: {
            auto info = inner::ReadPlayerInfo(record);
            if (!info) return false;
            OnPlayerInfo(*info);
            return true;
        }
        case FWXY_PLAYERLEAVE: {
            auto leaving = inner::ReadPlayerLeave(record);
            if (!leaving) return false;
            OnPlayerLeave(*leaving);
            return true;
        }
        case FWXY_PLAYERREADY: {
            auto ready = inner::ReadPlayerReady(record);
            if (!ready) return false;
            const int seat = seats_.FindSeatByUserId(*ready);
            // A ready notice for a player who holds no seat is accepted and ignored. The test also
            // keeps -1 away from SetPlayerReady, whose cast would turn it into seat 255.
            if (seat < 0) return true;
            SetPlayerReady(seat);
            if (m_pPlayerList)
                m_pPlayerList->UpdateUser(*ready, seats_.ownMode() == kOwnModeOnlooker ? 5 : 2);
            return true;
        }
        case FWXY_GAMESTART: {
            if (!inner::IsGameStart(record)) return false;
            gameRunning_ = 1;
            // Seats with user id 0 are empty and have no row to update. The view's seats are reset
            // after the loop, once the rows have changed.
            for (std::uint8_t i = 0; i < seats_.SeatCount(); ++i) {
                const SeatRecord* seat = seats_.GetSeatRecord(i);
                if (seat->userId != 0 && m_pPlayerList) m_pPlayerList->UpdateUser(seat->userId, 3);
            }
            if (m_pGameView) m_pGameView->ResetSeats();
            return true;
        }
        case FWXY_GAMEEND:
            if (!inner::IsGameEnd(record)) return false;
            gameRunning_ = 0;
            return true;
        case FWXY_SERVERVERSION: {
            auto version = inner::ReadServerVersion(record);
            if (!version) return false;
            // Only a version that produces a warning adds a chat line; any other is accepted
            // silently.
            if (auto warning = ServerVersionWarning(*version))
                AddChatText(warning->c_str(), kChatWarning);
            return true;
        }
        case FWXY_CHATLINE: {
            auto line = inner::ReadChatLine(record);
            if (!line) return false;
            const ChatLineText text = ChatLineFor(*line);
            AddChatText(text.text.c_str(), text.kind);
            return true;
        }
        case FWXY_TABLERULES: {
            // This record is copied whole without a reader, so its size is checked here. The
            // expected 166 bytes equal kTableRulesSize, which keeps the copy below inside the
            // record.
            if (static_cast<int>(record.size()) != inner::ExpectedLength(FWXY_TABLERULES))
                return false;
            if (m_pGameView) {
                GameViewBase::TableRules rules;
                std::memcpy(rules.bytes, record.data(), sizeof rules.bytes);
                m_pGameView->SetTableRules(rules);
            }
            return true;
        }
        case FWXY_TABLEFLAGS: {
            auto flags = inner::ReadTableFlags(record);
            if (!flags) return false;
            // The flag can only show the button: when it is not set, the button is left as it is,
            // not hidden.
            if (flags->ShowsStartButton() && m_pGameView) m_pGameView->ShowStartButton(1);
            return true;
        }
        default:
            return false;
    }
}

// Two ids belong to the frame; the rest go to the view's queue and wait for DispatchOnePacket.
// With no view they are lost and the result is false. A chat relay returns true even if
// OnChatRelay refuses its contents.
bool GameFrame::OnRelayMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
    if (id == FWXY_WEBURL) {
        auto url = inner::ReadWebUrl(Record(data, length));
        if (!url) return false;
        OnWebUrl(*url);
        return true;
    }
    if (id == FWXY_CHATRELAY) {
        OnChatRelay(data, length);
        return true;
    }
    return m_pGameView && m_pGameView->QueuePacket(id, data, length);
}

// Expects a seat already found to be non-negative. The state is written before the view is called,
// because OnPlayerStatus takes the record by value and would otherwise receive the old state.
void GameFrame::SetPlayerReady(int seat) {
    SeatRecord* record = seats_.GetSeatRecord(static_cast<std::uint8_t>(seat));
    if (!record) return;
    record->state = SeatTable::kReadyState;
    if (m_pGameView) m_pGameView->OnPlayerStatus(*record);
}

// Works from the seat table outwards: the table is updated first, then the view learns its own
// mode, seat, name and id, and only then hears that a player entered or changed. A view can
// therefore rely on its own identity inside OnPlayerEntered. The player list and OnPlayerRecord
// follow, for own and other players alike.
void GameFrame::OnPlayerInfo(const PlayerInfo& info) {
    // The first player record switches keep-alive on; later ones find it enabled and leave it
    // alone.
    if (!session_.KeepAliveEnabled()) session_.EnableKeepAlive();
    const SeatTable::Entry entry = seats_.ApplyPlayerInfo(info);
    if (entry.isOwn) {
        const bool onlooker = seats_.ownMode() == kOwnModeOnlooker;
        if (m_pGameView) {
            m_pGameView->SetOwnMode(static_cast<std::uint8_t>(seats_.ownMode()));
            m_pGameView->SetOwnSeat(seats_.ownSeat());
            m_pGameView->SetOwnName(seats_.ownName().c_str());
            m_pGameView->SetOwnUserId(info.UserIdLow(), info.UserIdHigh());
            m_pGameView->SetSexFlag(info.Sex());
        }
        if (m_pRoomName) {
            m_pRoomName->MoveTo(115, 7);
            m_pRoomName->SetFont(frameFont_);
            const std::string room(record_.RoomName());
            m_pRoomName->SetText(FormatString("%s-第%d桌", room.c_str(), tableNumber_));
        }
        const bool dialect = m_lpDialectButton && m_lpDialectButton->IsEnabled();
        const bool normal = m_lpNormalSpeechButton && m_lpNormalSpeechButton->IsEnabled();
        // An onlooker loses both the emote and the say button. A seated player gets the say
        // button, unless neither speech button is enabled, in which case the last test hides it
        // again.
        if (m_lpSayButton) {
            if (onlooker) {
                if (m_pFrameButton[EmoteButton]) m_pFrameButton[EmoteButton]->Enable(false);
                m_lpSayButton->Show(false);
            } else {
                m_lpSayButton->Show(true);
            }
            if (!dialect && !normal) m_lpSayButton->Show(false);
        }
        if (m_lpEmoteUI && (dialect || normal)) {
            const bool female = info.Sex() == 0;
            // Dialect wins when both speech buttons are enabled, and sex 0 selects the female
            // voice. With dialect on and Sex() returning 0 the kind is kVoiceDialectFemale; with
            // only normal speech on and Sex() returning 1 it is kVoiceNormalMale.
            m_lpEmoteUI->SetVoiceKind(dialect ? (female ? kVoiceDialectFemale : kVoiceDialectMale)
                                              : (female ? kVoiceNormalFemale : kVoiceNormalMale));
        }
    }
    if (entry.kind == SeatTable::Entry::kUpdated && m_pGameView)
        m_pGameView->OnPlayerUpdate(entry.record);
    if (entry.kind == SeatTable::Entry::kEntered && m_pGameView)
        m_pGameView->OnPlayerEntered(entry.record, entry.isOwn ? 1 : 0);
    if (m_pPlayerList) {
        if (PlayerRow* row = m_pPlayerList->AddUser(info.UserId(), true)) row->SetPlayerInfo(info);
        m_pPlayerList->RefreshUser(info.UserId());
    }
    OnPlayerRecord();
}

void GameFrame::OnPlayerLeave(std::uint64_t id) {
    // Only the low 32 bits are logged, to fit %d: id 0x100000005 appears as 5.
    LogPrintf(0, "FWXY_PLAYERLEAVE: %d", static_cast<int>(static_cast<std::uint32_t>(id)));
    // The view hears of the leave while the seat still holds the player, since it may read
    // the seat table; the seat is emptied afterwards. A player whose records named another
    // seat without a leave between them holds each of those seats: every one is emptied, or
    // the player would stay at the table after leaving it.
    SeatTable::Leave leave;
    // The body runs at least once, so leave is filled in even for a player without a seat. A
    // player held in two seats takes two passes, and the view hears of each seat. Testing
    // leave.seated ends the loop when a pass has emptied nothing.
    do {
        const int seat = seats_.FindSeatByUserId(id);
        if (seat >= 0 && m_pGameView)
            m_pGameView->OnPlayerLeft(*seats_.GetSeatRecord(static_cast<std::uint8_t>(seat)),
                                      id == seats_.ownUserId() ? 1 : 0);
        leave = seats_.ApplyLeave(id);
        if (leave.watchedPlayerLeft) StartOnlookerCountdown();
    } while (leave.seated && seats_.FindSeatByUserId(id) >= 0);
    // The own player's leave ends the whole table for this client: the list is cleared rather than
    // losing one row, and the view is told that everyone has gone.
    if (leave.isOwn) {
        if (m_pPlayerList) m_pPlayerList->Clear();
        if (m_pGameView) m_pGameView->OnPlayerAllLeave();
    } else if (m_pPlayerList) {
        m_pPlayerList->RemoveUser(id);
    }
}

// The view receives every address, including kinds the switch does not know; the frame stores only
// the four it has a use for. A later address of the same kind replaces the earlier one.
void GameFrame::OnWebUrl(const inner::WebUrl& url) {
    if (m_pGameView) m_pGameView->ShowWebPage(url.address, static_cast<int>(url.kind));
    switch (url.kind) {
        case inner::kHelpPage:
            helpAddress_ = url.address;
            break;
        case inner::kPayPage:
            payAddress_ = url.address;
            break;
        case inner::kShopPage:
            shopAddress_ = url.address;
            break;
        case inner::kAdPage:
            adAddress_ = url.address;
            break;
        default:
            break;
    }
    // A server's address opens in the ad view only as a web page: never a local file or
    // another scheme.
    if (!adAddress_.empty() && m_lpAdView) {
        if (platform::IsWebAddress(adAddress_.c_str()))
            m_lpAdView->Navigate(adAddress_.c_str());
        else
            LogPrintf(0, "FWXY_WEBURL: 广告地址不是http或https,不打开");
    }
    // An empty address disables its button, so the server can withdraw a page by sending its kind
    // with no text.
    if (m_pFrameButton[ShopButton]) m_pFrameButton[ShopButton]->Enable(!shopAddress_.empty());
    if (m_pFrameButton[PayButton]) m_pFrameButton[PayButton]->Enable(!payAddress_.empty());
    if (m_pFrameButton[HelpButton]) m_pFrameButton[HelpButton]->Enable(!helpAddress_.empty());
}

// Shows a relayed phrase or typed line, then passes the raw record on to the view. A record of the
// wrong size, or one naming a seat without a record, is dropped before either happens.
void GameFrame::OnChatRelay(const std::uint8_t* data, std::uint16_t length) {
    auto relay = inner::ReadChatRelay(Record(data, length));
    if (!relay) return;
    const SeatRecord* sender = seats_.GetSeatRecord(relay->seat);
    if (!sender) return;
    if (relay->IsPhrase()) {
        const int kind = static_cast<int>(relay->voiceKind);
        // The panel numbers its phrases in one byte: a code past that range names no phrase
        // (rather than wrapping onto another one).
        if (m_lpEmoteUI && relay->code >= 1 && relay->code - 1 <= 0xFF) {
            // Codes count from 1 and panel indexes from 0, so code 1 is phrase 0 and code 256 is
            // phrase 255. SendEmote adds the same 1.
            const auto index = static_cast<std::uint8_t>(relay->code - 1);
            const char* animation = m_lpEmoteUI->GetAnimRes(kind, index);
            if (animation && *animation && m_lpJokeFlash && m_pGameView) {
                // The rectangle starts at zero, so a view that leaves it untouched gives the
                // animation no size instead of a random one.
                RECT rect{};
                m_pGameView->GetEmoteRect(*sender, &rect);
                m_lpJokeFlash->SetSize(rect.right - rect.left, rect.bottom - rect.top);
                m_lpJokeFlash->MoveTo(rect.left, rect.top);
                m_lpJokeFlash->Show(true);
                m_lpJokeFlash->Play(MakeAppPath(animation), 1, true, false);
            }
            const PhraseRecord phrase = m_lpEmoteUI->GetPhrase(kind, index);
            // The phrase's text decides the sound too: without text, nothing is printed or played.
            // Neither depends on the animation above having been found.
            if (phrase.say[0]) {
                AddChatText(SaidLine(sender->nickname, phrase.say).c_str(), kChatSaid);
                PlaySound(phrase.ogg_res, 100, 0, 1.0f, false);
            }
        }
    } else if (relay->IsTypedText()) {
        AddChatText(SaidLine(sender->nickname, relay->text).c_str(), kChatSaid);
    }
    // QueuePacket copies the bytes, so the view can handle them after DispatchQueuedMessage has
    // popped the original.
    if (m_pGameView) m_pGameView->QueuePacket(FWXY_CHATRELAY, data, length);
}

// False means only that text was null. Empty text adds no blank line and, like a missing text
// view, still counts as success.
bool GameFrame::AddChatLine(std::uint32_t argb, const char* text) {
    if (!text) return false;
    if (*text && m_lpTextView) {
        m_lpTextView->AddText(text, argb);
        m_lpTextView->AddBreak();
        m_lpTextView->ScrollToEnd();
    }
    return true;
}

// GetText is tested first because a string cannot be built from a null pointer. The result is a
// copy, so clearing the edit control later does not affect it.
std::string GameFrame::GetChatText() const {
    return m_lpEditCtrl && m_lpEditCtrl->GetText() ? m_lpEditCtrl->GetText() : "";
}

// The text is cut before the word check, so the check sees exactly what would be sent. Refused and
// sent text both clear the edit control, while empty text returns early. The line is not added to
// the chat here; OnChatRelay adds lines when a relay arrives.
void GameFrame::SendChat() {
    std::string text = GetChatText();
    // The cut keeps whole characters, so the server never relays half of one.
    text.resize(Cp936Prefix(text, inner::kChatRelayMaxText));
    if (text.empty()) return;
    if (FindSensitiveWord(text, sensitiveWords_)) {
        AddChatText(RefusedTextLine(), kChatWarning);
        if (m_lpEditCtrl) m_lpEditCtrl->Clear();
        return;
    }
    // The view's own seat is preferred; the seat table answers only while no view exists.
    const std::uint8_t seat = m_pGameView ? m_pGameView->GetOwnSeat() : seats_.ownSeat();
    const auto record = inner::WriteChatRelay({0, inner::kTypedTextCode, seat, text});
    Send(FWXY_CHATRELAY, record.data(), static_cast<std::uint16_t>(record.size()));
    if (m_lpEditCtrl) m_lpEditCtrl->Clear();
}

// The sum phraseIndex + 1 is computed as int, so index 255 becomes code 256 instead of wrapping to
// 0, and OnChatRelay accepts that code. The panel is hidden and its highlight cleared whether or
// not the send succeeded.
void GameFrame::SendEmote(std::uint8_t voiceKind, std::uint8_t phraseIndex) {
    const std::uint8_t seat = m_pGameView ? m_pGameView->GetOwnSeat() : seats_.ownSeat();
    const auto record = inner::WriteChatRelay({voiceKind, phraseIndex + 1, seat, ""});
    Send(FWXY_CHATRELAY, record.data(), static_cast<std::uint16_t>(record.size()));
    if (m_pEmoteBack) m_pEmoteBack->Show(false);
    if (m_lpEmoteUI) m_lpEmoteUI->ClearHighlight();
}
