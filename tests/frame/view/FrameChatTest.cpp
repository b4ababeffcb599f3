// The frame's chat and players with its parts built: chat relays and server lines in the
// chat view with their colours, relays handed to the table view, the word filter on sent
// text, and the seats and rows that player records make.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/media/HtmlView.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiRichView.h"
#include "frame/view/InnerMessages.h"
#include "tests/frame/view/FrameFixture.h"
#include "tests/frame/view/Records.h"

using namespace media;
using namespace ui;

namespace frametest {
namespace {

using viewtest::Put;
using viewtest::Record;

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

}  // namespace
}  // namespace frametest
