// The frame's chat and players with its parts built: chat relays and server lines in the
// chat view with their colours, relays handed to the table view, the word filter on sent
// text, and the seats and rows that player records make.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/media/HtmlView.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiListCtrl.h"
#include "engine/ui/uiRichView.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/view/GameFrame.h"
#include "frame/view/InnerMessages.h"
#include "platform/html/Browser.h"
#include "tests/frame/view/FrameFixture.h"
#include "tests/frame/view/Records.h"

using namespace media;
using namespace ui;

namespace frametest {
namespace {

using viewtest::Put;
using viewtest::Record;

// A zip archive of stored entries, written byte by byte.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto crc32 = [](const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : data) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        return ~crc;
    };
    std::string out, directory;
    auto put = [](std::string& to, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (const auto& [name, data] : entries) {
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(data);
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto nameLength = static_cast<std::uint32_t>(name.size());
        put(out, 0x04034b50, 4);
        put(out, 10, 2);  // version needed
        put(out, 0, 2);   // flags
        put(out, 0, 2);   // stored
        put(out, 0, 4);   // time and date
        put(out, crc, 4);
        put(out, size, 4);
        put(out, size, 4);
        put(out, nameLength, 2);
        put(out, 0, 2);
        out += name + data;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 10, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, size, 4);
        put(directory, size, 4);
        put(directory, nameLength, 2);
        put(directory, 0, 2);  // extra
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory += name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, static_cast<std::uint32_t>(entries.size()), 2);
    put(out, static_cast<std::uint32_t>(entries.size()), 2);
    put(out, static_cast<std::uint32_t>(directory.size()), 4);
    put(out, directoryOffset, 4);
    put(out, 0, 2);
    return out;
}

class FrameChat : public FrameTest {
protected:
    void Deliver(std::uint16_t id, const Record& record) {
        frame->QueuePacket(id, record.data(), static_cast<std::uint16_t>(record.size()));
        frame->DispatchQueuedMessage();
    }
    void Player(const viewtest::Player& p) {
        const PlayerInfo info = viewtest::MakePlayer(p);
        Deliver(FWXY_PLAYERINFO, Record(info.bytes, info.bytes + PlayerInfo::kSize));
    }
    static Record Relay(std::int32_t code, std::uint8_t seat, const std::string& text) {
        const auto bytes = inner::WriteChatRelay({0, code, seat, text});
        return Record(bytes.begin(), bytes.end());
    }
    static Record WebUrl(std::uint32_t kind, const std::string& address) {
        Record r(260);
        Put(r, 0, kind);
        viewtest::PutText(r, 4, address);
        return r;
    }
    std::string LastLine() const {
        const auto& lines = frame->TextView()->Lines();
        return lines.empty() ? "" : lines.back();
    }
    std::size_t LineCount() const { return frame->TextView()->Lines().size(); }
    RecordingView* View() const { return static_cast<RecordingView*>(frame->GameView()); }
    std::size_t Relays() const {
        std::size_t n = 0;
        for (const auto& p : View()->packets) n += p.id == FWXY_CHATRELAY;
        return n;
    }
    void Pass() {
        while (View()->PendingCount()) View()->DispatchOnePacket();
    }
};

TEST_F(FrameChat, TypedTextFromASeatAndFromAnEmptySeat) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 31, "ann", 0, 1});
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 1, "hi"));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#433d32\">ann说道:hi</FONT><BR>");
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 2, "yo"));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#433d32\">说道:yo</FONT><BR>");
    Pass();
    EXPECT_EQ(Relays(), 2u);
}

TEST_F(FrameChat, APhraseIsSaidInTheSendersName) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 31, "ann", 0, 1});
    const PhraseRecord phrase = frame->Emotes()->GetPhrase(kVoiceNormalMale, 0);
    ASSERT_NE(phrase.say[0], 0) << "the phrase sets beside the program";
    const auto bytes = inner::WriteChatRelay({kVoiceNormalMale, 1, 1, ""});
    Deliver(FWXY_CHATRELAY, Record(bytes.begin(), bytes.end()));
    EXPECT_EQ(LastLine(),
              std::string("<FONT COLOR=\"#433d32\">ann说道:") + phrase.say + "</FONT><BR>");
    Pass();
    EXPECT_EQ(Relays(), 1u);
}

// Phrase codes past the panel's one-byte numbering name no phrase: 257 and 259 would wrap
// onto the first and third phrase. Codes of 0 and below name none either.
TEST_F(FrameChat, PhraseCodesPastOneByteShowNothingButAreQueued) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 31, "ann", 0, 1});
    ASSERT_NE(frame->Emotes()->GetPhrase(kVoiceNormalMale, 0).say[0], 0);
    ASSERT_NE(frame->Emotes()->GetPhrase(kVoiceNormalMale, 2).say[0], 0);
    const std::size_t lines = LineCount();
    for (std::int32_t code : {257, 259, 999, 0, -255, INT32_MIN}) {
        const auto bytes = inner::WriteChatRelay({kVoiceNormalMale, code, 1, ""});
        Deliver(FWXY_CHATRELAY, Record(bytes.begin(), bytes.end()));
    }
    EXPECT_EQ(LineCount(), lines);
    Pass();
    EXPECT_EQ(Relays(), 6u);
}

TEST_F(FrameChat, RelaysShownOrNotAndQueuedOrNot) {
    ASSERT_TRUE(StartFrame()) << Log();
    const std::size_t lines = LineCount();
    Deliver(FWXY_CHATRELAY, Relay(5000, 1, ""));                    // nothing shown, still queued
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 7, "x"));  // no such seat: dropped
    Record shortRelay = Relay(inner::kTypedTextCode, 1, "x");
    shortRelay.pop_back();
    Deliver(FWXY_CHATRELAY, shortRelay);         // wrong length: dropped
    Deliver(FWXY_CHATRELAY, Relay(999, 1, ""));  // a phrase the panel does not have
    EXPECT_EQ(LineCount(), lines);
    Pass();
    EXPECT_EQ(Relays(), 2u);
}

TEST_F(FrameChat, ServerLinesInTheirColours) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto line = [](std::uint8_t kind, const std::string& name, const std::string& text,
                   std::uint8_t flag) {
        Record r = {kind, static_cast<std::uint8_t>(name.size())};
        for (char c : name) r.push_back(static_cast<std::uint8_t>(c));
        r.push_back(0);
        r.push_back(static_cast<std::uint8_t>(text.size()));
        r.push_back(0);
        for (char c : text) r.push_back(static_cast<std::uint8_t>(c));
        r.push_back(flag);
        return r;
    };
    Deliver(FWXY_CHATLINE, line(2, "bob", "hey", 1));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#ff0000\">bob说道:hey</FONT><BR>");
    Deliver(FWXY_CHATLINE, line(1, "", "notice", 0));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#966400\">notice\n</FONT><BR>");

    Record text(331);
    Deliver(FWXY_SYSTEMTEXT, text);  // empty: the server's sensitive-word notice
    EXPECT_EQ(LastLine(),
              "<FONT COLOR=\"#ff0000\">你发的话有敏感词或者你名字里面还有敏感词</FONT><BR>");
    Put<std::uint32_t>(text, 7, 0xFF00AA00);
    viewtest::PutText(text, 11, "[a]");
    viewtest::PutText(text, 75, "b");
    Deliver(FWXY_SYSTEMTEXT, text);
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#00aa00\">[a]b</FONT><BR>");

    Record version(4);
    Put<std::uint32_t>(version, 0, 2012060502);
    Deliver(FWXY_SERVERVERSION, version);
    EXPECT_EQ(
        LastLine(),
        "<FONT COLOR=\"#ff0000\">警告:客户端于服务端版本不同，最新版本为2012060502</FONT><BR>");
}

TEST_F(FrameChat, SentTextGoesThroughTheWordList) {
    ASSERT_TRUE(StartFrame()) << Log();
    ASSERT_FALSE(frame->SensitiveWords().empty());
    uiEditCtrl* edit = frame->GetEditCtrl();
    ASSERT_TRUE(edit);
    frame->OnConnect(&socket, 0);
    Pump();
    const std::size_t sent = socket.sent.size();
    edit->InsertText("我用外挂");
    const std::size_t lines = LineCount();
    frame->SendChat();
    EXPECT_EQ(socket.sent.size(), sent);
    EXPECT_EQ(LastLine(),
              "<FONT COLOR=\"#ff0000\">非法敏感词语，无法发送，请检查后再发！</FONT><BR>");
    EXPECT_EQ(LineCount(), lines + 1);
    EXPECT_STREQ(edit->GetText(), "");
    // A clean text is sent (no line of its own until the server relays it back) and the
    // edit control is emptied.
    edit->InsertText("hello");
    frame->SendChat();
    // One relay: the packet header, the relay's id and length and the 273-byte record.
    EXPECT_GE(socket.sent.size(), sent + 4 + 4 + 273);
    EXPECT_EQ(LineCount(), lines + 1);
    EXPECT_STREQ(edit->GetText(), "");
}

TEST_F(FrameChat, APickedPhraseIsSentAndThePanelHidden) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->OnConnect(&socket, 0);
    Pump();
    frame->ShowEmotePanel();
    ASSERT_TRUE(frame->EmoteBack()->IsVisible());
    const std::size_t sent = socket.sent.size();
    frame->OnNotify(frame->Emotes(), NotifyDialogResult, kVoiceNormalMale, 0);
    EXPECT_GE(socket.sent.size(), sent + 4 + 4 + 273);
    EXPECT_FALSE(frame->EmoteBack()->IsVisible());
    // The same code from another sender sends nothing.
    const std::size_t after = socket.sent.size();
    frame->OnNotify(frame, NotifyDialogResult, kVoiceNormalMale, 0);
    EXPECT_EQ(socket.sent.size(), after);
}

TEST_F(FrameChat, OwnOnlookerRecordAndTheOwnLeave) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 40, "ann", 0, 0});
    Player({0, 0, "me", 5, 2});  // the own user (the launch record's id 0) watches seat 2
    EXPECT_EQ(View()->GetOwnMode(), 3);
    EXPECT_EQ(View()->GetOwnSeat(), 2);
    EXPECT_STREQ(View()->GetOwnName(), "me");
    EXPECT_EQ(frame->Seats().Onlookers().size(), 1u);
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::EmoteButton)->IsEnabled());
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::kSayButtonIndex)->IsVisible());
    EXPECT_EQ(frame->PlayerList()->UserCount(), 2u);
    // Seat 0 is view 2 from own seat 2.
    EXPECT_EQ(frame->GetSeatRecordByView(2)->userId, 40u);

    Record leave(72);
    Deliver(FWXY_PLAYERLEAVE, leave);  // the own id: every row and seat cleared
    EXPECT_EQ(frame->PlayerList()->UserCount(), 0u);
    EXPECT_EQ(frame->GetSeatRecord(0)->userId, 0u);
}

// The view hears of a leave while the frame's seat still holds the player; then the seat
// is emptied.
TEST_F(FrameChat, ALeaveIsToldBeforeTheSeatIsEmptied) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 40, "ann", 0, 2});
    Record leave(72);
    Put<std::uint32_t>(leave, 4, 40);
    Deliver(FWXY_PLAYERLEAVE, leave);
    ASSERT_EQ(View()->seatsAtLeft.size(), 1u);
    EXPECT_EQ(View()->seatsAtLeft[0].userId, 40u);
    EXPECT_STREQ(View()->seatsAtLeft[0].nickname, "ann");
    EXPECT_EQ(View()->calls.back(), "left 2 ann own=0");
    EXPECT_EQ(frame->GetSeatRecord(2)->userId, 0u);
    EXPECT_STREQ(frame->GetSeatRecord(2)->nickname, "");
    EXPECT_EQ(frame->GetPlayerCount(), 0);
}

TEST_F(FrameChat, WebAddressesEnableTheirButtons) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto url = [](std::uint32_t kind, const std::string& address) {
        Record r(260);
        Put(r, 0, kind);
        viewtest::PutText(r, 4, address);
        return r;
    };
    Deliver(FWXY_WEBURL, url(inner::kPayPage, "https://pay.example/"));
    EXPECT_TRUE(frame->GetFrameButton(GameFrame::PayButton)->IsEnabled());
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::ShopButton)->IsEnabled());
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::HelpButton)->IsEnabled());
    Deliver(FWXY_WEBURL, url(inner::kShopPage, "https://shop.example/"));
    Deliver(FWXY_WEBURL, url(inner::kPayPage, ""));
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::PayButton)->IsEnabled());
    EXPECT_TRUE(frame->GetFrameButton(GameFrame::ShopButton)->IsEnabled());
    Deliver(FWXY_WEBURL, url(inner::kAdPage, "http://127.0.0.1:9/ad.html"));
    EXPECT_EQ(frame->AdAddress(), "http://127.0.0.1:9/ad.html");
}

// The ad view opens the server's address only when it is http or https; any other is kept as
// the address but refused with a log line, on every address message.
TEST_F(FrameChat, TheAdViewOpensOnlyWebAddressesFromTheServer) {
    ASSERT_TRUE(StartFrame()) << Log();
    HtmlView* view = FindHtmlView(frame->AdView()->GetHwnd());
    ASSERT_NE(view, nullptr);
    const html::Browser* browser = view->GetBrowser();
    const std::string start = browser->GetUrl();
    const std::string refused = "FWXY_WEBURL: 广告地址不是http或https,不打开";
    auto refusals = [&] {
        std::size_t n = 0;
        const std::string log = Log();
        for (auto at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1))
            ++n;
        return n;
    };
    const char* const bad[] = {"file:///etc/passwd",  "FILE:///etc/passwd", "/etc/passwd",
                               "javascript:alert(1)", "about:blank",        "http:// 127.0.0.1/"};
    std::size_t n = 0;
    for (const char* address : bad) {
        SCOPED_TRACE(address);
        Deliver(FWXY_WEBURL, WebUrl(inner::kAdPage, address));
        EXPECT_EQ(frame->AdAddress(), address);
        EXPECT_EQ(browser->GetUrl(), start);
        EXPECT_EQ(refusals(), ++n);
    }
    Deliver(FWXY_WEBURL, WebUrl(inner::kHelpPage, "https://help.example/"));
    EXPECT_EQ(refusals(), ++n);  // the refused ad address is not opened again either
    EXPECT_EQ(browser->GetUrl(), start);
    Deliver(FWXY_WEBURL, WebUrl(inner::kAdPage, "HTTPS://127.0.0.1:9/ad.html"));
    EXPECT_EQ(refusals(), n);
    EXPECT_EQ(browser->GetReadyState(), READYSTATE_LOADING);  // fetching it
}

// Players at the seats: a first record enters, a second one updates, a seat outside the
// table changes no seat but still gets a row, ids with the low half's top bit are found
// again by ready and leave, and every seated record counts.
TEST_F(FrameChat, PlayerRecordsFillSeatsAndRows) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto& calls = View()->calls;
    const struct {
        viewtest::Player player;
        const char* call;  // the view's call, or null for none
        int seated;
        std::size_t rows;
    } steps[] = {
        {{0, 40, "ann", 0, 1}, "entered 1 ann own=0", 1, 1},
        {{0, 40, "ann2", 0, 1}, "update 1 ann2", 2, 1},
        {{0, 41, "bob", 0, 4}, nullptr, 3, 2},
        {{0, 42, "cat", 0, -1}, nullptr, 4, 3},
        {{1, 0x80000001u, "top", 0, 3}, "entered 3 top own=0", 5, 4},
        {{0, 43, "dan", 0, 0x0100}, nullptr, 6, 5},  // seat 256, not seat 0
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.player.nickname);
        const std::size_t before = calls.size();
        Player(step.player);
        if (step.call) {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back(), step.call);
        } else {
            EXPECT_EQ(calls.size(), before);
        }
        EXPECT_EQ(frame->GetPlayerCount(), step.seated);
        EXPECT_EQ(frame->PlayerList()->UserCount(), step.rows);
    }
    EXPECT_EQ(frame->GetSeatRecord(0)->userId, 0u);
    EXPECT_STREQ(frame->GetSeatRecord(1)->nickname, "ann2");

    Record ready(12);
    Put<std::uint32_t>(ready, 0, 1);
    Put<std::uint32_t>(ready, 4, 0x80000001u);
    Deliver(FWXY_PLAYERREADY, ready);
    EXPECT_EQ(calls.back(), "status 3 top");
    EXPECT_EQ(frame->GetSeatRecord(3)->state, 2);
    // A second record keeps the seat's state.
    Player({1, 0x80000001u, "top2", 0, 3});
    EXPECT_EQ(calls.back(), "update 3 top2");
    EXPECT_EQ(View()->records.back().state, 2);

    // Ready and leave of ids on no seat change nothing; the leave removes the row.
    const std::size_t before = calls.size();
    Record nobody(12);
    Put<std::uint32_t>(nobody, 4, 41);
    Deliver(FWXY_PLAYERREADY, nobody);
    Record leave41(72);
    Put<std::uint32_t>(leave41, 4, 41);
    Deliver(FWXY_PLAYERLEAVE, leave41);
    EXPECT_EQ(calls.size(), before);
    EXPECT_EQ(frame->GetPlayerCount(), 7);
    EXPECT_EQ(frame->PlayerList()->UserCount(), 4u);

    Record leave(72);
    Put<std::uint32_t>(leave, 0, 1);
    Put<std::uint32_t>(leave, 4, 0x80000001u);
    Deliver(FWXY_PLAYERLEAVE, leave);
    EXPECT_EQ(calls.back(), "left 3 top2 own=0");
    EXPECT_EQ(frame->GetSeatRecord(3)->userId, 0u);
    EXPECT_EQ(frame->GetSeatRecord(3)->state, 0);
    EXPECT_EQ(frame->GetPlayerCount(), 6);
    EXPECT_EQ(frame->PlayerList()->UserCount(), 3u);
}

// Sequences at the seats, each step with the view's calls it makes, the seat's record and
// the rows afterwards: a player who joins, readies, leaves, chats from the empty seat and
// rejoins it; two players who swap seats without leaving (the seat keeps its state, the
// players their rows); and what arrives after the own leave.
TEST_F(FrameChat, JoinLeaveRejoinSwapAndAfterTheOwnLeave) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto& calls = View()->calls;
    Record ready40(12), leave40(72), ready41(12);
    Put<std::uint32_t>(ready40, 4, 40);
    Put<std::uint32_t>(leave40, 4, 40);
    Put<std::uint32_t>(ready41, 4, 41);
    const auto ann = [&] { Player({0, 40, "ann", 0, 1}); };
    const auto annAt0 = [&] { Player({0, 40, "ann", 0, 0}); };
    const auto bob = [&] { Player({0, 41, "bob", 0, 0}); };
    const auto bobAt1 = [&] { Player({0, 41, "bob", 0, 1}); };
    const auto say1 = [&] { Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 1, "hi")); };
    const auto say0 = [&] { Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 0, "yo")); };
    const auto own = [&] { Deliver(FWXY_PLAYERLEAVE, Record(72)); };  // the launch id 0
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> calls;  // the view's new calls
        std::uint64_t seat0, seat1;      // the ids on seats 0 and 1 afterwards
        std::int32_t state0, state1;
        std::size_t rows;
        const char* line;  // the chat view's last line afterwards, or null when unchanged
    } steps[] = {
        {"join", ann, {"entered 1 ann own=0"}, 0, 40, 0, 0, 1, nullptr},
        {"ready",
         [&] { Deliver(FWXY_PLAYERREADY, ready40); },
         {"status 1 ann"},
         0,
         40,
         0,
         2,
         1,
         nullptr},
        {"chat", say1, {}, 0, 40, 0, 2, 1, "ann说道:hi"},
        {"leave",
         [&] { Deliver(FWXY_PLAYERLEAVE, leave40); },
         {"left 1 ann own=0"},
         0,
         0,
         0,
         0,
         0,
         nullptr},
        {"chat from the empty seat", say1, {}, 0, 0, 0, 0, 0, "说道:hi"},
        {"ready of nobody",
         [&] { Deliver(FWXY_PLAYERREADY, ready40); },
         {},
         0,
         0,
         0,
         0,
         0,
         nullptr},
        {"rejoin", ann, {"entered 1 ann own=0"}, 0, 40, 0, 0, 1, nullptr},
        {"chat again", say1, {}, 0, 40, 0, 0, 1, "ann说道:hi"},
        {"second joins", bob, {"entered 0 bob own=0"}, 41, 40, 0, 0, 2, nullptr},
        {"second ready",
         [&] { Deliver(FWXY_PLAYERREADY, ready41); },
         {"status 0 bob"},
         41,
         40,
         2,
         0,
         2,
         nullptr},
        // Swapped: each record lands on an occupied seat and updates it; the seat's state
        // stays with the seat.
        {"first to seat 0", annAt0, {"update 0 ann"}, 40, 40, 2, 0, 2, nullptr},
        {"chat from seat 0", say0, {}, 40, 40, 2, 0, 2, "ann说道:yo"},
        {"second to seat 1", bobAt1, {"update 1 bob"}, 40, 41, 2, 0, 2, nullptr},
        {"chat from seat 1", say1, {}, 40, 41, 2, 0, 2, "bob说道:hi"},
        {"first leaves",
         [&] { Deliver(FWXY_PLAYERLEAVE, leave40); },
         {"left 0 ann own=0"},
         0,
         41,
         0,
         0,
         1,
         nullptr},
        {"rejoin at 0", annAt0, {"entered 0 ann own=0"}, 40, 41, 0, 0, 2, nullptr},
        // The own leave empties every seat and row; later records are taken as ever.
        {"own leave", own, {"all-leave"}, 0, 0, 0, 0, 0, nullptr},
        {"chat after the own leave", say0, {}, 0, 0, 0, 0, 0, "说道:yo"},
        {"ready after the own leave",
         [&] { Deliver(FWXY_PLAYERREADY, ready41); },
         {},
         0,
         0,
         0,
         0,
         0,
         nullptr},
        {"join after the own leave", bob, {"entered 0 bob own=0"}, 41, 0, 0, 0, 1, nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const std::size_t before = calls.size();
        const std::string lineBefore = LastLine();
        s.step();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
                  s.calls);
        EXPECT_EQ(frame->GetSeatRecord(0)->userId, s.seat0);
        EXPECT_EQ(frame->GetSeatRecord(1)->userId, s.seat1);
        EXPECT_EQ(frame->GetSeatRecord(0)->state, s.state0);
        EXPECT_EQ(frame->GetSeatRecord(1)->state, s.state1);
        EXPECT_EQ(frame->PlayerList()->UserCount(), s.rows);
        if (s.line) {
            EXPECT_EQ(LastLine(), std::string("<FONT COLOR=\"#433d32\">") + s.line + "</FONT><BR>");
        } else {
            EXPECT_EQ(LastLine(), lineBefore);
        }
    }
    // Every relay from a seat went on to the view, shown or not.
    Pass();
    EXPECT_EQ(Relays(), 6u);
}

// A nickname that fills its 64 bytes with double-byte characters is shown without the half
// character the 63-byte cut leaves, so the rest of a said line is read as written.
TEST_F(FrameChat, AFullNicknameIsSaidInWholeCharacters) {
    ASSERT_TRUE(StartFrame()) << Log();
    std::string name;
    for (int i = 0; i < 32; ++i) name += "\xD6\xD0";
    Player({0, 31, name, 0, 1});
    EXPECT_EQ(std::string(frame->GetSeatRecord(1)->nickname), name.substr(0, 62));
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 1, "hi"));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#433d32\">" + name.substr(0, 62) + "说道:hi</FONT><BR>");
}

// The own seated record: mode, seat, name and sex for the view, the room label with the
// table number, and the say button and voice kind from the two speech buttons.
TEST_F(FrameChat, OwnSeatedRecordAndTheSpeechButtons) {
    ASSERT_TRUE(StartFrame()) << Log();
    Record table(16);
    Put<std::uint16_t>(table, 8, 12);
    Deliver(FWXY_TABLEDATA, table);
    ui::GUI* say = frame->GetFrameButton(GameFrame::kSayButtonIndex);
    ASSERT_TRUE(say);
    const struct {
        bool dialect, normal;
        std::uint8_t sex;
        int kind;  // the voice kind afterwards
        bool sayShown;
    } cases[] = {
        {true, false, 0, kVoiceDialectFemale, true}, {true, true, 0, kVoiceDialectFemale, true},
        {false, true, 0, kVoiceNormalFemale, true},  {true, false, 1, kVoiceDialectMale, true},
        {false, true, 1, kVoiceNormalMale, true},    {false, true, 7, kVoiceNormalMale, true},
        {false, false, 0, kVoiceNormalMale, false},  // neither: the kind stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dialect << c.normal << int(c.sex));
        frame->DialectButton()->Enable(c.dialect);
        frame->NormalSpeechButton()->Enable(c.normal);
        Player({0, 0, "me", 0, 2, c.sex});  // the own user: the launch record's id 0
        EXPECT_EQ(frame->Emotes()->GetVoiceKind(), c.kind);
        EXPECT_EQ(say->IsVisible(), c.sayShown);
    }
    EXPECT_EQ(View()->GetOwnMode(), 1);
    EXPECT_EQ(View()->GetOwnSeat(), 2);
    EXPECT_STREQ(View()->GetOwnName(), "me");
    EXPECT_EQ(View()->GetSexFlag(), 0);
    EXPECT_TRUE(frame->GetFrameButton(GameFrame::EmoteButton)->IsEnabled());
    auto* room = static_cast<uiTextCtrl*>(frame->FindPart("房间名"));
    EXPECT_EQ(room->GetText(), std::string("Room 3-第12桌"));
    EXPECT_EQ(room->GetX(), 115);
    EXPECT_EQ(room->GetY(), 7);
    // The launch record's id is 0, so the own seat keeps looking empty to each record.
    EXPECT_EQ(View()->calls.back(), "entered 2 me own=1");
}

TEST_F(FrameChat, GameStartFlagsAndAddresses) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto& calls = View()->calls;
    Player({0, 40, "ann", 0, 1});
    Deliver(FWXY_GAMESTART, Record(4));
    EXPECT_EQ(frame->IsGameRunning(), 1);
    EXPECT_EQ(calls.back(), "reset-seats");
    Deliver(FWXY_GAMEEND, Record(4));
    EXPECT_EQ(frame->IsGameRunning(), 0);

    const struct {
        std::int32_t a, b;
        bool shows;
    } flags[] = {{1, 0, false}, {0, 1, false}, {2, 3, false}, {1, 1, true}, {3, -1, true}};
    for (const auto& f : flags) {
        const std::size_t before = calls.size();
        Record r(16);
        Put(r, 8, f.a);
        Put(r, 12, f.b);
        Deliver(FWXY_TABLEFLAGS, r);
        ASSERT_EQ(calls.size(), before + (f.shows ? 1 : 0)) << f.a << " " << f.b;
        if (f.shows) {
            EXPECT_EQ(calls.back(), "start-button 1");
        }
    }

    // Every address goes to the view; a kind without an address of its own stores nothing.
    Deliver(FWXY_WEBURL, WebUrl(7, "https://other.example/"));
    EXPECT_EQ(calls.back(), "web 7 https://other.example/");
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::PayButton)->IsEnabled());
    Deliver(FWXY_WEBURL, WebUrl(inner::kHelpPage, "https://help.example/"));
    EXPECT_EQ(calls.back(), "web 0 https://help.example/");
    EXPECT_EQ(frame->HelpAddress(), "https://help.example/");
    EXPECT_TRUE(frame->GetFrameButton(GameFrame::HelpButton)->IsEnabled());
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::ShopButton)->IsEnabled());
    // Relayed records are not queued to the view.
    Pass();
    for (const auto& p : View()->packets) EXPECT_NE(p.id, FWXY_WEBURL);
}

// Leaves while the own user watches: each seat is emptied and told with its record, the own
// onlooker record stays, and the rows of those who left go.
TEST_F(FrameChat, LeavesWhileTheOwnUserWatches) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 40, "ann", 0, 1});
    Player({0, 41, "bob", 0, 2});
    Player({0, 0, "me", 5, 2});
    EXPECT_EQ(View()->calls.back(), "entered 2 me own=1");
    EXPECT_EQ(View()->records.back().state, 5);
    Record leave(72);
    Put<std::uint32_t>(leave, 4, 41);
    Deliver(FWXY_PLAYERLEAVE, leave);
    EXPECT_EQ(View()->calls.back(), "left 2 bob own=0");
    Put<std::uint32_t>(leave, 4, 40);
    Deliver(FWXY_PLAYERLEAVE, leave);
    EXPECT_EQ(View()->calls.back(), "left 1 ann own=0");
    EXPECT_EQ(frame->GetPlayerCount(), 0);
    EXPECT_EQ(frame->Seats().Onlookers().size(), 1u);
    EXPECT_EQ(frame->PlayerList()->UserCount(), 1u);  // the own row
    EXPECT_EQ(View()->GetOwnMode(), 3);
}

// A typed text is cut to whole characters within 254 bytes and checked as cut.
TEST_F(FrameChat, TypedTextAtTheSendLimit) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 31, "ann", 0, 1});
    std::string text(252, 'a');
    text += "\xC4\xE3";  // ends at byte 254
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 1, text));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#433d32\">ann说道:" + text + "</FONT><BR>");
    Deliver(FWXY_CHATRELAY, Relay(10002, 1, "b"));  // any code from 10001 up is typed text
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#433d32\">ann说道:b</FONT><BR>");
    const std::size_t lines = LineCount();
    Deliver(FWXY_CHATRELAY, Relay(10000, 1, "c"));
    Deliver(FWXY_CHATRELAY, Relay(1000, 1, "c"));
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 4, "c"));  // seat 4 of 4: none
    EXPECT_EQ(LineCount(), lines);
    Pass();
    EXPECT_EQ(Relays(), 4u);
}

// The word list is checked against the text as it is sent: cut to 254 bytes first, so a word
// that the cut removes no longer refuses the text.
TEST_F(FrameChat, WordsAtTheEndsOfTheSentText) {
    ASSERT_TRUE(StartFrame()) << Log();
    uiEditCtrl* edit = frame->GetEditCtrl();
    ASSERT_TRUE(edit);
    frame->OnConnect(&socket, 0);
    Pump();
    const struct {
        std::string text;
        bool refused;
    } cases[] = {
        {"外挂", true},
        {"外挂x", true},
        {"x外挂", true},
        {std::string(250, 'a') + "外挂", true},   // the word ends at byte 254
        {std::string(251, 'a') + "外挂", false},  // the cut leaves half of it
        {"外 挂", false},
        {"赌博,诈骗", true},  // a word of the second line of the list
        {std::string(300, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        edit->InsertText(c.text.c_str());
        ASSERT_EQ(frame->GetChatText(), c.text);
        const std::size_t sent = socket.sent.size();
        const std::size_t lines = LineCount();
        frame->SendChat();
        EXPECT_STREQ(edit->GetText(), "");
        if (c.refused) {
            EXPECT_EQ(socket.sent.size(), sent);
            EXPECT_EQ(LineCount(), lines + 1);
            EXPECT_EQ(LastLine(),
                      "<FONT COLOR=\"#ff0000\">非法敏感词语，无法发送，请检查后再发！</FONT><BR>");
        } else {
            EXPECT_GE(socket.sent.size(), sent + 4 + 4 + 273);
            EXPECT_EQ(LineCount(), lines);
        }
    }
    // An empty text sends nothing and shows nothing.
    const std::size_t sent = socket.sent.size();
    const std::size_t lines = LineCount();
    frame->SendChat();
    EXPECT_EQ(socket.sent.size(), sent);
    EXPECT_EQ(LineCount(), lines);
}

// The word list is looked up like every data file: on disk first, then in the attached
// packs. Here the work directory holds everything but the list, which only a pack has.
TEST_F(FrameChat, AWordListThatOnlyAPackHoldsIsRead) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("frame_chat_words_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{dir};
    for (const auto& entry : fs::directory_iterator(RuntimeDir()))
        if (entry.path().filename() != "Data")
            fs::create_symlink(entry.path(), dir / entry.path().filename());
    const fs::path pack = dir / "words.dat";
    {
        std::ofstream out(pack, std::ios::binary);
        out << StoredZip({{"Data/minganci.txt", "zzbad,\r\nqqbad,"}});
    }
    ASSERT_TRUE(core::AttachPack(pack.c_str(), nullptr));
    ASSERT_TRUE(core::SetWorkDirectory(dir.c_str()));
    ASSERT_TRUE(StartFrame()) << Log();
    EXPECT_EQ(frame->SensitiveWords(), (std::vector<std::string>{"zzbad", "qqbad"}));
}

// A phrase of a voice kind the panel does not have shows and plays nothing but still reaches
// the table view.
TEST_F(FrameChat, PhrasesOfUnknownVoiceKindsShowNothing) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 31, "ann", 0, 1});
    const std::size_t lines = LineCount();
    for (std::uint32_t kind : {4u, 7u, 0x80000000u, 0xFFFFFFFFu}) {
        const auto bytes = inner::WriteChatRelay({kind, 1, 1, ""});
        Deliver(FWXY_CHATRELAY, Record(bytes.begin(), bytes.end()));
    }
    EXPECT_EQ(LineCount(), lines);
    Pass();
    EXPECT_EQ(Relays(), 4u);
}

// A player whose records named a second seat without a leave between them holds both seats;
// the leave empties both, each told to the view, so nobody stays at the table after leaving
// and the next player on either seat enters it.
TEST_F(FrameChat, APlayerOnTwoSeatsLeavesBoth) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto& calls = View()->calls;
    Player({0, 40, "ann", 0, 1});
    Player({0, 40, "ann", 0, 2});
    ASSERT_EQ(frame->GetSeatRecord(1)->userId, 40u);
    ASSERT_EQ(frame->GetSeatRecord(2)->userId, 40u);
    const std::size_t before = calls.size();
    Record leave(72);
    Put<std::uint32_t>(leave, 4, 40);
    Deliver(FWXY_PLAYERLEAVE, leave);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
              (std::vector<std::string>{"left 1 ann own=0", "left 2 ann own=0"}));
    for (std::uint8_t seat = 0; seat < 4; ++seat)
        EXPECT_EQ(frame->GetSeatRecord(seat)->userId, 0u) << int(seat);
    EXPECT_EQ(frame->PlayerList()->UserCount(), 0u);
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 2, "hi"));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#433d32\">说道:hi</FONT><BR>");
    Player({0, 41, "bob", 0, 2});
    EXPECT_EQ(calls.back(), "entered 2 bob own=0");
}

// Floods of players: ten thousand enter, enter again without leaving, unknown ids leave, then
// everyone leaves. The list holds one row per user present and none afterwards.
TEST_F(FrameChat, PlayerFloodsKeepOneRowPerUserPresent) {
    ASSERT_TRUE(StartFrame()) << Log();
    constexpr std::uint32_t kUsers = 10000;
    auto rows = [&] { return frame->PlayerList()->List()->GetRowCount(); };
    for (int round = 0; round < 2; ++round)
        for (std::uint32_t id = 1; id <= kUsers; ++id)
            Player({0, id, "p", static_cast<std::int16_t>(id % 3 ? 0 : 5),
                    static_cast<std::int16_t>(id % 4)});
    EXPECT_EQ(frame->PlayerList()->UserCount(), kUsers);
    EXPECT_EQ(rows(), static_cast<int>(kUsers));
    Record leave(72);
    for (std::uint32_t id = kUsers + 1; id <= 2 * kUsers; ++id) {
        Put<std::uint32_t>(leave, 4, id);
        Deliver(FWXY_PLAYERLEAVE, leave);
    }
    EXPECT_EQ(frame->PlayerList()->UserCount(), kUsers);
    for (std::uint32_t id = 1; id <= kUsers; ++id) {
        Put<std::uint32_t>(leave, 4, id);
        Deliver(FWXY_PLAYERLEAVE, leave);
    }
    EXPECT_EQ(frame->PlayerList()->UserCount(), 0u);
    EXPECT_EQ(rows(), 0);
    for (std::uint8_t seat = 0; seat < 4; ++seat)
        EXPECT_EQ(frame->GetSeatRecord(seat)->userId, 0u) << int(seat);
}

// Markup in names and texts is shown as text: every '<', '>', '&' and '"' of a line is
// written as a character reference, and a lone lead byte before one takes nothing of the
// markup with it on the page.
TEST_F(FrameChat, MarkupInNamesAndTextsIsShownAsText) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 31, "a<&\">", 0, 1});
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 1, "<b>x\xFF<i>\x80"));
    EXPECT_EQ(LastLine(),
              "<FONT COLOR=\"#433d32\">a&lt;&amp;&quot;&gt;说道:&lt;b&gt;x\xFF&lt;i&gt;\x80</FONT>"
              "<BR>");
    // A lone lead byte at the end of the text is half a character and is dropped.
    Deliver(FWXY_CHATRELAY, Relay(inner::kTypedTextCode, 1, "y\xC4"));
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#433d32\">a&lt;&amp;&quot;&gt;说道:y</FONT><BR>");

    Record text(331);
    Put<std::uint32_t>(text, 7, 0xFF00AA00);
    viewtest::PutText(text, 11, "<p>");
    viewtest::PutText(text, 75, "&amp;");
    Deliver(FWXY_SYSTEMTEXT, text);
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#00aa00\">&lt;p&gt;&amp;amp;</FONT><BR>");

    const Record chatLine = {2, 3, '<', 'n', '>', 0, 4, 0, 'x', 0xC4, '<', 'y', 1};
    Deliver(FWXY_CHATLINE, chatLine);
    EXPECT_EQ(LastLine(), "<FONT COLOR=\"#ff0000\">&lt;n&gt;说道:x\xC4&lt;y</FONT><BR>");
    // On the page the lone lead byte is one unknown character; the markup after it stands.
    const html::Browser* browser = frame->TextView()->GetView()->GetBrowser();
    ASSERT_NE(browser, nullptr);
    const std::string& page = browser->Source();
    EXPECT_NE(page.find("x?&lt;y</FONT><BR>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<p>"), std::string::npos);
}

// Floods of chat: relays and server lines by the ten thousand keep the chat view to its last
// lines, in the lines it stores and in the page it writes.
TEST_F(FrameChat, ChatFloodsKeepTheViewToItsLastLines) {
    ASSERT_TRUE(StartFrame()) << Log();
    Player({0, 31, "ann", 0, 1});
    const html::Browser* browser = frame->TextView()->GetView()->GetBrowser();
    ASSERT_NE(browser, nullptr);
    const Record relay = Relay(inner::kTypedTextCode, 1, std::string(254, 'x'));
    const Record chatLine = [] {
        Record r = {1, 0, 0};
        const std::int16_t n = 1000;
        r.push_back(static_cast<std::uint8_t>(n & 0xFF));
        r.push_back(static_cast<std::uint8_t>(n >> 8));
        r.insert(r.end(), n, '<');
        r.push_back(0);
        return r;
    }();
    std::size_t largestPage = 0;
    for (int i = 0; i < 100000; ++i) {
        Deliver(FWXY_CHATRELAY, relay);
        if (i % 10 == 0) Deliver(FWXY_CHATLINE, chatLine);
        largestPage = std::max(largestPage, browser->Source().size());
        if (i % 100 == 0) Pass();  // the table view takes its relays
    }
    Pass();
    EXPECT_LE(LineCount(), uiRichView::kMaxLines);
    EXPECT_GE(LineCount(), uiRichView::kKeptLines);
    // The widest line is the server's: 1000 '<' as "&lt;", its font tag and break.
    const std::size_t widest = 1000 * 4 + 64;
    EXPECT_LE(largestPage,
              frame->TextView()->GetTemplate().size() * 2 + (uiRichView::kMaxLines + 1) * widest);
    EXPECT_EQ(LastLine(),
              "<FONT COLOR=\"#433d32\">ann说道:" + std::string(254, 'x') + "</FONT><BR>");
}

}  // namespace
}  // namespace frametest
