// Routes a received game message to its handler: the id picks the message, the payload must
// have the message's exact length, and only then is it decoded and handed on. A refused
// message reaches no handler, so nothing of the table changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table/GameMessages.h"

class GameMessageHandler {
public:
    // Each returns whether it accepted the message (an audience that a message is not for
    // may refuse it).
    virtual bool OnMsgGameRule(const MsgGameRule&) { return true; }
    virtual bool OnMsgDeal(const MsgDeal&) { return true; }
    virtual bool OnMsgSeeCards(const MsgSeeCards&) { return true; }
    virtual bool OnMsgWatchedHand(const MsgWatchedHand&) { return true; }
    virtual bool OnMsgAutoPlay(const MsgAutoPlay&) { return true; }
    virtual bool OnMsgTimerStart(const MsgTimerStart&) { return true; }
    virtual bool OnMsgStartGame(const MsgStartGame&) { return true; }
    virtual bool OnMsgTurn(const MsgTurn&) { return true; }
    virtual bool OnMsgPlay(const MsgPlay&) { return true; }
    virtual bool OnMsgShout(const MsgShout&) { return true; }
    virtual bool OnMsgShoutEnd(const MsgShoutEnd&) { return true; }
    virtual bool OnMsgReconnect(const MsgReconnect&) { return true; }
    virtual bool OnMsgNewTrick(const MsgNewTrick&) { return true; }
    virtual bool OnMsgSmallCards(const MsgSmallCards&) { return true; }
    virtual bool OnMsgSeatScores(const MsgSeatScores&) { return true; }
    virtual bool OnMsgCardCounts(const MsgCardCounts&) { return true; }
    virtual bool OnMsgInfoValue(const MsgInfoValue&) { return true; }
    virtual bool OnMsgFinishOrder(const MsgFinishOrder&) { return true; }
    virtual bool OnMsgEndGame(const MsgEndGame&) { return true; }
    virtual bool OnMsgPartnerRevealed(const MsgPartnerRevealed&) { return true; }
    virtual bool OnMsgEventVoice(const MsgEventVoice&) { return true; }
    virtual bool OnMsgVideoUserId(const MsgVideoUserId&) { return true; }
    virtual bool OnMsgVideoUserIds(const MsgVideoUserIds&) { return true; }

protected:
    ~GameMessageHandler() = default;
};

// True when the message was accepted: an id the table handles, at its exact length (ids
// 1049, 1054 and 1055 at any length, 1050 at 64 bytes, all without effect), taken by its
// handler. A play of a seat index of 4 or more is refused before its handler.
bool DispatchGameMessage(std::uint16_t id, const std::uint8_t* data, std::size_t length,
                         GameMessageHandler& handler);
