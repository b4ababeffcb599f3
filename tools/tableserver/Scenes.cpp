/*
 * Fills a server scenario for one named scene. SceneByName turns the name into a Scene, and
 * ApplyScene then takes one of two ways: scenes with a real game set options of the scenario's
 * table, the others append timed steps to its script. A scripted scene starts with the table
 * records and the own player, then lets computer players join, leave or talk by relaying records
 * built with the message encoders. The Script helper writes straight into the scenario's step
 * list, so the order of its calls is the order of the steps.
 */
#include "tools/tableserver/Scenes.h"

#include "tools/tableserver/Messages.h"
#include "tools/tableserver/ServerTexts.h"

namespace tableserver {

namespace {

using Kind = ScriptStep::Kind;

// Holds a reference to the scenario's step list, so it must not outlive the scenario. `step` is
// the time given to every step that waits.
struct Script {
    std::vector<ScriptStep>& steps;
    std::chrono::milliseconds step;

    // With `wait` false the step gets the time 0, which keeps it together with the step before it.
    void Relay(std::uint16_t id, Bytes data, bool wait = true) {
        steps.push_back(
            {wait ? step : std::chrono::milliseconds(0), Kind::Relay, id, std::move(data)});
    }
    // The frame's table records and the own player at `seat` (state 5: watching it).
    void Table(int ownSeat, std::uint8_t state = 0) {
        Relay(kServerVersion, EncodeServerVersion(2012060501), false);
        Relay(kTableData, EncodeTableData(7), false);
        Relay(kTableRules, EncodeTableRules(), false);
        // This kind of step uses the fields in its own way: the id field carries the seat number
        // and the single data byte the player's state.
        steps.push_back({std::chrono::milliseconds(0), Kind::Own,
                         static_cast<std::uint16_t>(ownSeat), Bytes{state}});
    }
    void Join(int seat, bool wait = true) {
        Relay(kPlayerInfo, EncodePlayerInfo(TableSession::ComputerPlayer(seat)), wait);
    }
    // The leave record names the player by id, not by seat, so the ids come from the same
    // ComputerPlayer call that Join uses.
    void Leave(int seat) {
        const PlayerRecord p = TableSession::ComputerPlayer(seat);
        Relay(kPlayerLeave, EncodePlayerLeave(p.idHigh, p.idLow));
    }
    void Ready(int seat) {
        const PlayerRecord p = TableSession::ComputerPlayer(seat);
        Relay(kPlayerReady, EncodePlayerReady(p.idHigh, p.idLow));
    }
    // The client's own ready or leave (the record with the login's user id).
    void Own(std::uint16_t id, Bytes data) {
        steps.push_back({step, Kind::OwnRelay, id, std::move(data)});
    }
};

// Seat 3's player after a few games: a member with wealth, score and results.
PlayerRecord Veteran() {
    // Starts from seat 3's usual record and so keeps its ids: the record sent in the table-state
    // scene is about a player who has joined already.
    PlayerRecord p = TableSession::ComputerPlayer(3);
    p.member = 1;
    p.wealth = 123456;
    p.score = 2500;
    p.wins = 3;
    p.losses = 1;
    p.escapes = 2;
    return p;
}

// The ids are fixed, so the join, the request to see cards and the leave all speak of the same
// person. The seat is 1, which a computer player may hold as well; the state tells the two apart.
PlayerRecord Onlooker() {
    PlayerRecord p;
    p.idHigh = 0;
    p.idLow = 9100;
    p.nickname = texts::kOnlooker;
    p.state = kOnlookerState;
    p.seat = 1;
    return p;
}

// Works in both directions: it cuts the player record from 322 to 321 bytes and lengthens the
// leave record from 72 to 73 with a zero.
Bytes Resized(Bytes data, std::size_t size) {
    data.resize(size);
    return data;
}

}  // namespace

std::optional<Scene> SceneByName(std::string_view name) {
    static constexpr std::pair<std::string_view, Scene> kNames[] = {
        {"practice", Scene::Practice},
        {"game", Scene::Game},
        {"onlooker", Scene::Onlooker},
        {"join-leave", Scene::JoinLeave},
        {"chat", Scene::Chat},
        {"system-texts", Scene::SystemTexts},
        {"drop", Scene::Drop},
        {"rejoin", Scene::Rejoin},
        {"malformed", Scene::Malformed},
        {"table-state", Scene::TableState},
        {"watched-gone", Scene::WatchedPlayerGone}};
    // The name must match exactly, including case and hyphens; any other name gives nullopt.
    for (const auto& [n, scene] : kNames)
        if (n == name) return scene;
    return std::nullopt;
}

// Sets only the options a scene needs and leaves the others as the caller had them. Script steps
// are appended, so steps already in the scenario come first.
void ApplyScene(Scene scene, Scenario& scenario, std::chrono::milliseconds step) {
    TableSetup& t = scenario.table;
    Script s{scenario.script, step};
    switch (scene) {
        case Scene::Practice:
            t.enabled = true;
            t.startAtOnce = true;
            t.games = 0;
            t.turnSeconds = 20;
            t.botDelay = std::chrono::milliseconds(700);
            t.pause = std::chrono::milliseconds(5000);
            break;
        case Scene::Game:
            t.enabled = true;
            t.games = 1;
            break;
        case Scene::Onlooker:
            t.enabled = true;
            t.onlooker = true;
            t.ownSeat = 2;
            t.games = 1;
            break;
        // `games` is not set here or in the rejoin scene, so the scenario's own value holds.
        case Scene::Drop:
            t.enabled = true;
            t.startAtOnce = true;
            t.dropAfterPlays = 6;
            break;
        case Scene::Rejoin:
            t.enabled = true;
            t.joinAfterPlays = 12;
            break;
        case Scene::JoinLeave:
            s.Table(0);
            // Seat 1 arrives together with the table records; the next players come one step
            // apart.
            s.Join(1, false);
            s.Join(2);
            s.Join(3);
            s.Relay(kPlayerInfo, EncodePlayerInfo(Onlooker()));
            // The onlooker asks to see the client's cards.
            s.Relay(kSeeCards,
                    EncodeSeeCards({2, Onlooker().idLow, Onlooker().idHigh, Onlooker().nickname}));
            s.Leave(2);
            s.Relay(kPlayerLeave, EncodePlayerLeave(Onlooker().idHigh, Onlooker().idLow));
            // The same player returns to the seat left two steps before, with the same ids.
            s.Join(2);
            s.Relay(kPlayerReady, EncodePlayerReady(0, 9001));
            s.Leave(1);
            break;
        case Scene::Chat:
            s.Table(0);
            for (int seat = 1; seat < 4; ++seat) s.Join(seat, false);
            // The four chat lines cover the kinds 1, 2 and 0, and the third one also has its flag
            // set.
            s.Relay(kChatLine, EncodeChatLine(1, "", "", texts::kWelcome, 0));
            s.Relay(kChatLine, EncodeChatLine(2, texts::ComputerName(1), "", texts::kHello, 0));
            s.Relay(kChatLine, EncodeChatLine(2, texts::ComputerName(2), "", texts::kHurry, 1));
            s.Relay(kChatLine, EncodeChatLine(0, "", "", texts::kPlainLine, 0));
            s.Relay(kChatRelay, EncodeChatRelay({0, 10001, 1, texts::kRelayText}));
            // Code 3 is a phrase, not typed text: codes are the phrase index + 1, so this is index
            // 2 and the text stays empty.
            s.Relay(kChatRelay, EncodeChatRelay({2, 3, 2, ""}));
            // 5000 would be phrase index 4999; it is not the 10001 that marks typed text.
            s.Relay(kChatRelay, EncodeChatRelay({0, 5000, 3, ""}));
            // Seats run from 0 to 3, so seat 7 belongs to no player.
            s.Relay(kChatRelay, EncodeChatRelay({0, 10001, 7, "nobody sits here"}));
            break;
        case Scene::SystemTexts:
            s.Table(0);
            s.Relay(kSystemText,
                    EncodeSystemText(0xFF0000FF, texts::kNoticePrefix, texts::kNoticeText));
            s.Relay(kSystemText, EncodeSystemText(0xFF00FF00, "", ""));
            // A second version record, one higher than the one Table has sent.
            s.Relay(kServerVersion, EncodeServerVersion(2012060502));
            s.Relay(kWebUrl, EncodeWebUrl(0, "http://127.0.0.1/help.html"));
            s.Relay(kWebUrl, EncodeWebUrl(1, "https://127.0.0.1/pay.html"));
            s.Relay(kWebUrl, EncodeWebUrl(2, "file:///etc/passwd"));
            s.Relay(kWebUrl, EncodeWebUrl(3, "http://127.0.0.1/ad.html"));
            // This text is a packet of its own, not a record inside a relay, so it is pushed as a
            // step directly.
            s.steps.push_back(
                {step, Kind::Packet, kServerText, ServerTextPayload(1, texts::kServerMessage)});
            break;
        case Scene::Malformed:
            s.Table(0);
            s.Join(1, false);
            // The broken records come once the client has taken the first ones (its
            // keep-alive starts with the first player record), however slow its start.
            s.steps.push_back({std::chrono::seconds(20), Kind::Await, kKeepAlive, {}});
            // From here on each fixed-length record is off by exactly one byte, some too short and
            // some too long, so a check that only asks for a minimum length would let the longer
            // ones through.
            s.Relay(kPlayerInfo, Resized(EncodePlayerInfo(TableSession::ComputerPlayer(2)), 321));
            s.Relay(kPlayerLeave, Resized(EncodePlayerLeave(0, 9001), 73));
            s.Relay(kSystemText, Resized(EncodeSystemText(0xFF000000, "", "short"), 330));
            s.Relay(kChatLine, Bytes{2, 40, 'a', 'b'});  // a name that runs past the end
            s.Relay(kPlay, Resized(EncodePlay({1, 1, 0, 1, {5}, {}}), 41));
            s.Relay(kEndGame, Resized(EncodeEndGame({}), 160));
            s.Relay(kTurn, Resized(EncodeTurn(1, 15, 2), 10));
            // A relay whose length field claims more than it carries.
            s.steps.push_back({step, Kind::Packet, kRelayIn, Bytes{4, 0, 100, 0, 1, 2, 3, 4}});
            // A header that promises 65535 bytes, then the server goes away.
            s.steps.push_back({step, Kind::Raw, 0, Bytes{0xFF, 0xFF, 0xC0, 0x2B, 1, 2, 3}});
            // Has to stay the last step, since it ends the connection.
            s.steps.push_back({step, Kind::Close, 0, {}});
            break;
        // The braces are needed: without them the next case label would jump over the initialised
        // `rules` array, which does not compile.
        case Scene::TableState: {
            s.Table(1);
            // Rules of a body of their own: the frame passes the whole record on.
            const std::uint8_t rules[] = {1, 2, 3, 4, 5, 6, 7, 8};
            // Follows the all-zero rules that Table has sent; the 8 bytes are padded to 166.
            s.Relay(kTableRules, EncodeTableRules(rules), false);
            for (int seat : {0, 2, 3}) s.Join(seat, false);
            s.Relay(kTableFlags, EncodeTableFlags(1, 0));  // no start button
            s.Relay(kTableFlags, EncodeTableFlags(0, 1));  // no start button
            s.Relay(kTableFlags, EncodeTableFlags(3, 1));  // the start button
            s.Ready(0);
            s.Own(kPlayerReady, EncodePlayerReady(0, 0));
            s.Ready(3);
            // The start is a step of the script and not a result of the ready records: seat 2 has
            // sent none.
            s.Relay(kGameStart, EncodeGameStart());
            s.Relay(kPlayerInfo, EncodePlayerInfo(Veteran()));
            s.Relay(kGameEnd, EncodeGameEnd());
            s.Leave(2);
            s.Own(kPlayerLeave, EncodePlayerLeave(0, 0));
            break;
        }
        case Scene::WatchedPlayerGone:
            // The own player is an onlooker at seat 2, and the computer player who joins there
            // next is the one being watched.
            s.Table(2, static_cast<std::uint8_t>(kOnlookerState));
            for (int seat = 0; seat < 4; ++seat) s.Join(seat, false);
            s.Leave(1);  // someone else: nothing ends
            // Now the watched player goes, the case this scene is for. It comes after the leave of
            // seat 1 so that the two can be told apart.
            s.Leave(2);
            break;
    }
}

}  // namespace tableserver
