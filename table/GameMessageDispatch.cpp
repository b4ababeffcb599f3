/*
 * Turns an id and its raw bytes into a typed message and one virtual handler call, whose answer
 * becomes the result. The length check runs before the switch and each decoder repeats it, so a
 * handler is called only with a fully filled message. Nothing is kept between calls.
 */
#include "table/GameMessageDispatch.h"

#include "table/SeatView.h"

namespace {

// Msg is deduced from the handler's parameter and in turn picks the Decode overload, so a case
// names only its handler. The member pointer still reaches a derived class's override.
template <class Msg>
bool Route(std::span<const std::uint8_t> in, GameMessageHandler& h,
           bool (GameMessageHandler::*handle)(const Msg&)) {
    Msg m;
    // m ends with this call, so a handler must copy what it wants to keep.
    return Decode(in, m) && (h.*handle)(m);
}

}  // namespace

bool DispatchGameMessage(std::uint16_t id, const std::uint8_t* data, std::size_t length,
                         GameMessageHandler& h) {
    if (!IsAcceptedLength(id, data, length)) return false;
    // Null data gets past the check above only for ids of any length; its length becomes 0 because
    // a null span must be empty.
    const std::span<const std::uint8_t> in(data, data ? length : 0);
    using H = GameMessageHandler;
    switch (static_cast<GameMsgId>(id)) {
        case GameMsgId::GameRule:
            return Route(in, h, &H::OnMsgGameRule);
        case GameMsgId::Deal:
            return Route(in, h, &H::OnMsgDeal);
        case GameMsgId::SeeCards:
            return Route(in, h, &H::OnMsgSeeCards);
        case GameMsgId::WatchedHand:
            return Route(in, h, &H::OnMsgWatchedHand);
        case GameMsgId::AutoPlay:
            return Route(in, h, &H::OnMsgAutoPlay);
        case GameMsgId::TimerStart:
            return Route(in, h, &H::OnMsgTimerStart);
        case GameMsgId::StartGame:
            return Route(in, h, &H::OnMsgStartGame);
        case GameMsgId::Turn:
            return Route(in, h, &H::OnMsgTurn);
        // Play bypasses Route because the seat check has to fall between decoding and the handler.
        case GameMsgId::Play: {
            MsgPlay m;
            return Decode(in, m) && IsSeatIndex(m.seat) && h.OnMsgPlay(m);
        }
        case GameMsgId::Shout:
            return Route(in, h, &H::OnMsgShout);
        case GameMsgId::ShoutEnd:
            return Route(in, h, &H::OnMsgShoutEnd);
        case GameMsgId::Reconnect:
            return Route(in, h, &H::OnMsgReconnect);
        case GameMsgId::NewTrick:
            return Route(in, h, &H::OnMsgNewTrick);
        case GameMsgId::SmallCards:
            return Route(in, h, &H::OnMsgSmallCards);
        case GameMsgId::SeatScores:
            return Route(in, h, &H::OnMsgSeatScores);
        case GameMsgId::CardCounts:
            return Route(in, h, &H::OnMsgCardCounts);
        case GameMsgId::InfoValue:
            return Route(in, h, &H::OnMsgInfoValue);
        case GameMsgId::FinishOrder:
            return Route(in, h, &H::OnMsgFinishOrder);
        case GameMsgId::EndGame:
            return Route(in, h, &H::OnMsgEndGame);
        case GameMsgId::PartnerRevealed:
            return Route(in, h, &H::OnMsgPartnerRevealed);
        case GameMsgId::EventVoice:
            return Route(in, h, &H::OnMsgEventVoice);
        case GameMsgId::VideoUserId:
            return Route(in, h, &H::OnMsgVideoUserId);
        case GameMsgId::VideoUserIds:
            return Route(in, h, &H::OnMsgVideoUserIds);
        case GameMsgId::Ignored1049:
        case GameMsgId::Ignored1050:
        case GameMsgId::Ignored1054:
        case GameMsgId::Ignored1055:
            return true;
        // A new id needs an entry in IncomingRule and a case here; with the entry alone it passes
        // the length check and still ends here.
        default:
            return false;
    }
}
