/*
 * Buffers game messages between the frame and a game's OnPacket, and carries the view's requests
 * back to the frame. QueuePacket copies a message into a record and appends it to the pending
 * list; DispatchOnePacket takes the oldest, hands it over and moves the record to the free list
 * for reuse. New records are therefore allocated only when the free list is empty. The forwarders
 * look the frame up on each call and fall back to nothing, zero or null without one.
 */
#include "frame/view/GameViewBase.h"

#include <cstring>
#include <new>

#include "engine/ui/uiButton.h"
#include "platform/win/MessageBox.h"

using namespace ui;

GameViewBase::GameViewBase() = default;

GameViewBase::~GameViewBase() = default;

bool GameViewBase::Create(const char* name, int width, int height) {
    return GUI::Create(name, width, height, nullptr, nullptr);
}

// A game that does not override this gives an empty rectangle, so the frame sizes its phrase
// animation to 0 by 0.
void GameViewBase::GetEmoteRect(SeatRecord, RECT* out) {
    if (out) *out = RECT{0, 0, 0, 0};
}

void GameViewBase::ShowMessage(const char* caption, const char* text) {
    MessageBoxA(GetHwnd(), text, caption, MB_OK);
    // The frame is looked up after the box closes, because a modal box runs a message loop and the
    // frame may have gone by then.
    if (IGameFrame* frame = GetFrameInterface()) frame->ExitGame();
}

bool GameViewBase::QueuePacket(std::uint16_t id, const void* data, std::uint16_t length) {
    // A record holds 2048 bytes; anything longer is refused rather than cut.
    if (length == 0 || length > PacketRecord::kMaxData || !data) return false;
    std::unique_ptr<PacketRecord> record;
    if (!free_.empty()) {
        record = std::move(free_.front());
        free_.pop_front();
    } else {
        // The non-throwing form turns a failed allocation into a false result, with both lists
        // unchanged.
        record.reset(new (std::nothrow) PacketRecord);
        if (!record) return false;
    }
    // A reused record still holds its last message. Without the clearing, a 10-byte message after
    // a 100-byte one would leave 90 old bytes behind it.
    std::memset(record.get(), 0, sizeof(PacketRecord));
    record->id = id;
    record->length = length;
    std::memcpy(record->data, data, length);
    pending_.push_back(std::move(record));
    return true;
}

// The record leaves the pending list before OnPacket runs, so a handler may queue further
// messages. It joins the free list only afterwards; earlier, such a call could reuse it and
// overwrite the data being read. The data pointer is valid only during OnPacket.
bool GameViewBase::DispatchOnePacket() {
    if (pending_.empty()) return true;
    std::unique_ptr<PacketRecord> record = std::move(pending_.front());
    pending_.pop_front();
    OnPacket(record->id, record->data, record->length);
    free_.push_back(std::move(record));
    return true;
}

void GameViewBase::SetOwnName(const char* name) {
    if (!name) name = "";
    std::strncpy(ownName_, name, sizeof ownName_ - 1);
    // strncpy writes no terminator when the name fills the space: a 300-byte name keeps its first
    // 255 bytes and ends here.
    ownName_[sizeof ownName_ - 1] = 0;
}

namespace {

// The method's parameter types and the given arguments are deduced separately, so an argument may
// convert to the parameter's type instead of failing to match. R{} supplies the result without a
// frame: 0 for an int, null for a pointer.
template <class R, class... Args, class... Given>
R Forward(R (IGameFrame::*op)(Args...), Given... args) {
    IGameFrame* frame = GetFrameInterface();
    if constexpr (std::is_void_v<R>) {
        if (frame) (frame->*op)(args...);
    } else {
        return frame ? (frame->*op)(args...) : R{};
    }
}

}  // namespace

int GameViewBase::AddChatText(const char* text, int kind) {
    return Forward(&IGameFrame::AddChatText, text, kind);
}
void GameViewBase::SetStartMaximized(int on) {
    Forward(&IGameFrame::SetStartMaximized, on);
}
void GameViewBase::SetClientVersion(int version) {
    Forward(&IGameFrame::SetClientVersion, version);
}
void GameViewBase::SetSizeLocked(int locked) {
    Forward(&IGameFrame::SetSizeLocked, locked);
}
void GameViewBase::SetReservedFlag(int flag) {
    Forward(&IGameFrame::SetReservedFlag, flag);
}
void GameViewBase::SetRoomNameColor(std::uint32_t argb) {
    Forward(&IGameFrame::SetRoomNameColor, argb);
}
void GameViewBase::CallFrameReserved(int value) {
    Forward(&IGameFrame::ReservedOperation, value);
}
// Null can mean that no frame exists as well as that the index names no button, so callers must
// test the result.
uiButton* GameViewBase::GetFrameButton(int index) {
    return Forward(&IGameFrame::GetFrameButton, index);
}
uiEditCtrl* GameViewBase::FindEditCtrl(int id) {
    return Forward(&IGameFrame::FindEditCtrl, id);
}
GUI* GameViewBase::FindChatInputFrame(int id) {
    return Forward(&IGameFrame::FindChatInputFrame, id);
}
uiEditCtrl* GameViewBase::GetEditCtrl() {
    return Forward(&IGameFrame::GetEditCtrl);
}
void GameViewBase::CreateLogo(const char* texture, int x, int y, int width, int height) {
    Forward(&IGameFrame::CreateLogo, texture, x, y, width, height);
}
void GameViewBase::SetRoomName(const char* name) {
    Forward(&IGameFrame::SetRoomName, name);
}
void GameViewBase::MoveRoomName(int x, int y) {
    Forward(&IGameFrame::MoveRoomName, x, y);
}
void GameViewBase::SetUserListOffset(int x, int y) {
    Forward(&IGameFrame::SetUserListOffset, x, y);
}
void GameViewBase::SetUserListSizeDelta(int dw, int dh) {
    Forward(&IGameFrame::SetUserListSizeDelta, dw, dh);
}
void GameViewBase::SetUserListHScrollOffset(int dx, int dy) {
    Forward(&IGameFrame::SetUserListHScrollOffset, dx, dy);
}
void GameViewBase::SetUserListHScrollSizeDelta(int dw, int dh) {
    Forward(&IGameFrame::SetUserListHScrollSizeDelta, dw, dh);
}
void GameViewBase::SetUserListVScrollOffset(int dx, int dy) {
    Forward(&IGameFrame::SetUserListVScrollOffset, dx, dy);
}
void GameViewBase::SetUserListVScrollSizeDelta(int dw, int dh) {
    Forward(&IGameFrame::SetUserListVScrollSizeDelta, dw, dh);
}
void GameViewBase::SetAdViewOffset(int dx, int dy) {
    Forward(&IGameFrame::SetAdViewOffset, dx, dy);
}
void GameViewBase::SetAdViewSizeDelta(int dw, int dh) {
    Forward(&IGameFrame::SetAdViewSizeDelta, dw, dh);
}
void GameViewBase::SetEditCtrlOffset(int dx, int dy) {
    Forward(&IGameFrame::SetEditCtrlOffset, dx, dy);
}
void GameViewBase::SetEditCtrlSizeDelta(int dw, int dh) {
    Forward(&IGameFrame::SetEditCtrlSizeDelta, dw, dh);
}
