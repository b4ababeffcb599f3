/*
 * Turns the connection's window messages and the server's packets into chat lines, notices and
 * replies. A packet goes to OnServerMessage, which parses the payload into a local record and then
 * acts on it through the connection or the host. The server's messages drive the login: the
 * replies to its key and its login result are built from the stored client version and launch
 * record, so both must be set before those messages arrive. The keep-alive runs beside this, from
 * the clock passed in by the caller.
 */
#include "frame/net/PlatformSession.h"

#include <cstdio>
#include <cstring>

#include "frame/net/ByteStream.h"
#include "frame/net/NetTexts.h"
#include "frame/net/PlatformProtocol.h"

bool PlatformSession::HandleNetMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT* result) {
    switch (message) {
        case WM_NET_CONNECT:
            if (wParam == 1) {
                host_.AddChatText(net_text::kTextConnected, 2);
                connection_.SendHello();
            } else {
                host_.AddChatText(net_text::kTextConnectFailed, 2);
                host_.StartCloseCountdown();
            }
            break;
        case WM_NET_PACKET:
            // wParam packs two values: the message id in the low word and the payload length in
            // the high word, so a length is at most 65535. lParam is the payload's address.
            OnServerMessage(LOWORD(wParam), reinterpret_cast<const std::uint8_t*>(lParam),
                            HIWORD(wParam));
            break;
        case WM_NET_CLOSE:
            host_.AddChatText(net_text::kTextConnectionLost, 2);
            // The connection is over either way; its socket goes now, so a stream that was
            // cut by a protocol error is closed towards the server as well.
            connection_.Disconnect();
            if (host_.HasTableView()) host_.StartCloseCountdown();
            break;
        default:
            return false;
    }
    // Written for handled messages only; result may be null when the caller has no use for it.
    if (result) *result = 0;
    return true;
}

void PlatformSession::OnServerMessage(std::uint16_t id, const std::uint8_t* payload, int length) {
    // Without this check a packet handled after the socket is gone would still be acted on, with
    // replies sent through a closed connection.
    if (!connection_.GetSocket()) return;
    ByteStream in;
    in.InitRead();
    // A null payload is attached as zero bytes: a message with fields then runs short and is
    // dropped, while HELLO, which reads nothing, is still answered.
    in.Attach(static_cast<const void*>(payload), payload ? length : 0);
    // Each case reads its whole record before it acts, so an exception from parsing leaves the
    // session and the host untouched.
    try {
        switch (id) {
            case PM_HELLO:
                connection_.SendAck();
                break;
            case PM_KEY: {
                ShortString key;
                in.ReadShortString(key);
                // Swapping this call with the next would send VERSION under the previous key.
                connection_.SetKey(key.bytes, key.length);
                connection_.SendClientVersion(clientVersion_);
                break;
            }
            case PM_LOGINRESULT: {
                LoginResult result;
                ReadLoginResult(in, result);
                HandleLoginResult(result);
                break;
            }
            case PM_LOGINERROR: {
                const std::uint8_t code = in.ReadU8();
                if (code != 0) {
                    char line[64];
                    std::snprintf(line, sizeof line, net_text::kTextLoginError, code);
                    host_.AddChatText(line, 1);
                }
                break;
            }
            case PM_LISTS: {
                ServerListsRecord lists;
                ReadServerListsRecord(in, lists);
                break;
            }
            case PM_NOTICE: {
                NoticeRecord notice;
                ReadNoticeRecord(in, notice);
                // The notice is parsed either way; without a table view it is dropped, not kept
                // for later.
                if (host_.HasTableView()) host_.ShowServerNotice(notice.title, notice.text);
                break;
            }
            case PM_SERVERTEXT: {
                ServerTextRecord text;
                ReadServerTextRecord(in, text);
                // A text with TASKMSG anywhere in it, in exactly these capitals, is kept out of
                // the chat.
                if (!std::strstr(text.text, "TASKMSG")) host_.AddChatText(text.text, 1);
                break;
            }
            case PM_RELAY_IN: {
                RelayRecord relay;
                ReadRelayRecord(in, relay);
                // The length is at most 3072 here, because ReadRelayRecord throws on anything
                // longer.
                connection_.QueuePacket(relay.id, relay.data, relay.length);
                break;
            }
            default:
                break;
        }
    } catch (const biosexception&) {
        // Dropped: the packet ran short or broke a bound.
    } catch (const agproexception&) {
        // Dropped: a field is longer than the protocol allows.
    }
}

void PlatformSession::AddNoticeLines(const LoginResult& result) {
    char line[512];
    // At most 100 + 1 + 250 bytes and the terminator, 352 in all, so the line is never cut.
    std::snprintf(line, sizeof line, "%s:%s", result.notice.title, result.notice.text);
    host_.AddChatText(line, 1);
    std::snprintf(line, sizeof line, net_text::kTextVersions,
                  static_cast<int>(result.serverVersion), static_cast<int>(clientVersion_));
    host_.AddChatText(line, 1);
}

void PlatformSession::SendLogin() {
    LoginRecord login{};
    login.loginWord = record_.loginWord;
    login.userIdHigh = record_.userIdHigh;
    login.userIdLow = record_.userIdLow;
    // Copies all 32 bytes, not just up to a terminator, so the record's account field must be at
    // least that large.
    std::memcpy(login.account, record_.account, sizeof login.account);
    connection_.SendLogin(login);
}

// Result 1 shows the notice before it logs in; 2 and 3 stop after the notice, so no LOGIN follows
// and the sequence goes no further.
void PlatformSession::HandleLoginResult(const LoginResult& result) {
    switch (result.result) {
        case 0:
            SendLogin();
            host_.SetOwnUserId(record_.UserId());
            break;
        case 1:
            AddNoticeLines(result);
            SendLogin();
            break;
        case 2:
        case 3:
            AddNoticeLines(result);
            break;
        default:
            break;
    }
}

void PlatformSession::UpdateKeepAlive(std::int64_t nowMilliseconds) {
    if (!keepAliveEnabled_) return;
    const std::int64_t second = nowMilliseconds / 1000;
    // With 0 stored, a first call at 5400 ms is second 5: one is sent and 65 is stored. Second 65
    // is not yet past that, so the next goes out in the first call from second 66 on.
    if (second <= nextKeepAliveSecond_) return;
    connection_.SendKeepAlive(1);
    // Counted from the second of this call, not from the old due time, so a long pause is followed
    // by one keep-alive and not by a burst.
    nextKeepAliveSecond_ = second + kKeepAliveSeconds;
}
