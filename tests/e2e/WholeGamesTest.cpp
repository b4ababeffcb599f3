// Whole games at the practice table, the own seat played through real input: the test clicks
// the table's buttons and cards in the client's window through the X server, at the places
// the table's layout gives them, whenever the server says it is the client's turn. The server
// checks every move; it must refuse none, never have to move for the client, and settle every
// game. Pictures of the dealt hand, of a turn in the middle of the game and of the settlement
// are compared with stored references. A player who leaves in the middle of a game, a game
// joined while it runs and an onlooker's game are played through as well.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Text.h"
#include "tests/e2e/PracticeFixture.h"
#include "tests/platform/win/WindowCloser.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// ---- Where things are in the window: the table view below the frame's title bar (25) and
// left of its right-hand panel (219); at the frame's normal size of 1024 x 768 the table is
// 805 x 743. Maximised, the frame fills the work area, which on the tests' X server (no
// panels) is the whole 1280 x 1024 screen. ----
constexpr int kTableX = 0, kTableY = 25, kTableW = 1024 - 219, kTableH = 768 - 25;
struct Point {
    int x, y;
};
struct Rect {
    int left, top, right, bottom;
};

// The action buttons are 80 x 30, laid out when the table takes its size: after the deal, 50
// above the dealt own hand (60 above the table's bottom), and after a game 50 above the empty
// hand (one card, 106 high). Pass, play and hint stand side by side with 4 between them around
// the middle, the shout buttons 2 either side of it, the start button 10 lower than the play
// button. The settlement panel (its picture 257 high) stands 50 below the table's centre, its
// OK button (26 high) centred 10 above the panel's bottom.
// The own hand: 14 cards a row at the normal size, 27 maximised, 18 apart, rows 40 apart, a
// last short row centred; raised cards stand 20 above the row, so the view is 20 higher than
// its rows. It is centred 30 right of the table's middle.
// In the frame's right-hand panel the chat edit (144 x 12) stands 15 in and 36 below the top of
// the chat input (64 high, at the bottom); the chat view's text 5 in, from 430 down to 10
// above the chat input.
// The side buttons (80 x 30) stand 4 from the table's right edge in a column, bottom up each 2
// above the one below: arrange with its bottom 24 above the table's bottom, then sort,
// auto-play (on and off in one place), last hand, see cards.
constexpr int kButtonW = 80, kButtonH = 30, kFaceW = 82, kFaceH = 106;
constexpr int kStepX = 18, kStepY = 40, kRaise = 20;
constexpr int kSettleH = 257, kOkH = 26;

struct Places {
    int tableW, tableH, perRow;
    Point play, pass, hint, noShout, shout, start, settleOk, chatEdit;
    Rect chatText;
    Point arrange, sort, autoPlay, lastHand, seeCards;
    // The frame's say button and the first row of the quick-phrase panel it opens (rows 20
    // apart).
    Point say, firstPhrase;

    Point Phrase(int row) const { return {firstPhrase.x, firstPhrase.y + 20 * row}; }

    // The middle of the face of the last card of a hand of `count` cards (the only card no
    // other covers).
    Point LastCard(int count) const {
        const int columns = std::min(count, perRow);
        const int rows = (count + perRow - 1) / perRow;
        const int width = (columns - 1) * kStepX + kFaceW;
        const int height = (rows - 1) * kStepY + kFaceH + kRaise;
        const int handX = kTableX + (tableW - width) / 2 + 30;
        const int handY = kTableY + tableH - height - 60;
        const int inRow = count - (rows - 1) * perRow;
        const int rowX =
            rows > 1 && inRow < perRow ? (width - ((inRow - 1) * kStepX + kFaceW)) / 2 : 0;
        return {handX + rowX + (inRow - 1) * kStepX + kFaceW / 2,
                handY + kRaise + (rows - 1) * kStepY + kFaceH / 2};
    }
};

constexpr Places PlacesAt(int frameW, int frameH) {
    const int w = frameW - 219, h = frameH - 25;
    const int perRow = frameW > 1024 ? 27 : 14;
    const int dealtRows = (27 + perRow - 1) / perRow;
    const int dealtHandH = (dealtRows - 1) * kStepY + kFaceH + kRaise;
    const int playRowY = kTableY + h - dealtHandH - 60 - 50;
    const int startRowY = kTableY + h - kFaceH - 60 - 50 + 10;
    const int playX = kTableX + (w - kButtonW) / 2;
    const int rowY = playRowY + kButtonH / 2;
    return {w,
            h,
            perRow,
            {playX + kButtonW / 2, rowY},
            {playX - 4 - kButtonW / 2, rowY},
            {playX + kButtonW + 4 + kButtonW / 2, rowY},
            {kTableX + w / 2 - 2 - kButtonW / 2, rowY},
            {kTableX + w / 2 + 2 + kButtonW / 2, rowY},
            {playX + kButtonW / 2, startRowY + kButtonH / 2},
            {kTableX + w / 2, kTableY + (h - kSettleH) / 2 + 50 + kSettleH - 10 - kOkH / 2},
            {w + 15 + 144 / 2, frameH - 64 + 36 + 12 / 2},
            {w + 5, 430, w + 5 + 209, frameH - 64 - 5},
            {kTableX + w - 4 - kButtonW / 2, kTableY + h - 24 - kButtonH / 2},
            {kTableX + w - 4 - kButtonW / 2, kTableY + h - 24 - kButtonH / 2 - 32},
            {kTableX + w - 4 - kButtonW / 2, kTableY + h - 24 - kButtonH / 2 - 64},
            {kTableX + w - 4 - kButtonW / 2, kTableY + h - 24 - kButtonH / 2 - 96},
            {kTableX + w - 4 - kButtonW / 2, kTableY + h - 24 - kButtonH / 2 - 128},
            // The say button (44 x 20) sits one pixel below the emote button (24 x 20, above
            // the 20-high chat button, 8 from the bottom); the panel (180 x 225) is 20 left of
            // the side column and ends on the emote button's top, its rows 4 in and 25 + 4
            // down (below the voice buttons), 14 high.
            {w + 15 + 44 / 2, frameH - 48 + 1 + 20 / 2},
            {w - 20 - 180 + 4 + 40, frameH - 48 - 200 + 25 + 4 + 14 / 2}};
}
constexpr Places kNormal = PlacesAt(1024, 768);
constexpr Places kMaximised = PlacesAt(1280, 1024);

// ---- Pictures ----

// A window picture reduced to a quarter each way (font edges and the clock's digits blur).
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
};

Picture Reduced(const WindowPixels& in) {
    constexpr int k = 4;
    Picture out{in.width / k, in.height / k, {}};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sum[3] = {};
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += (in.At(x * k + i, y * k + j) >> (16 - 8 * c)) & 0xFF;
            std::uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c)
                rgb |= static_cast<std::uint32_t>(sum[c] / (k * k)) << (16 - 8 * c);
            out.rgb.push_back(rgb);
        }
    return out;
}

bool SavePng(const Picture& p, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_BGRA;  // 0x00RRGGBB words, little-endian
    std::vector<std::uint32_t> opaque(p.rgb);
    for (std::uint32_t& c : opaque) c |= 0xFF000000u;
    return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

bool LoadPng(const std::string& path, Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgb.assign(static_cast<std::size_t>(p.width) * p.height, 0);
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return false;
    for (std::uint32_t& c : p.rgb) c &= 0xFFFFFFu;
    return true;
}

// The seats' portraits (114 x 104, 6 right and 7 down in each seat's video frame of
// 126 x 156) play their animation at their own pace; pictures leave them out. The frames:
// own seat 10 right and 50 above the table's bottom, the right one 10 from the right edge and
// the left one 10 from the left, both 80 above the middle, the opposite one 10 below the top.
constexpr int kFrameW = 126, kFrameH = 156;
constexpr Point kVideoFrames[] = {
    {kTableX + 10, kTableY + kTableH - kFrameH - 50},
    {kTableX + kTableW - kFrameW - 10, kTableY + (kTableH - kFrameH) / 2 - 80},
    {kTableX + (kTableW - kFrameW) / 2, kTableY + 10},
    {kTableX + 10, kTableY + (kTableH - kFrameH) / 2 - 80},
};

// Whether the reduced picture's pixel (x, y) shows part of a portrait.
bool InPortrait(int x, int y) {
    for (const Point& f : kVideoFrames) {
        const Rect r{f.x + 6, f.y + 7, f.x + 6 + 114, f.y + 7 + 104};
        if ((x + 1) * 4 > r.left && x * 4 < r.right && (y + 1) * 4 > r.top && y * 4 < r.bottom)
            return true;
    }
    return false;
}

// Mean channel difference, and how many pixels differ by more than 48 in some channel,
// the portraits left out.
struct Difference {
    double mean = 0;
    int far = 0;
};

Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    double total = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        if (InPortrait(static_cast<int>(i) % a.width, static_cast<int>(i) / a.width)) continue;
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int e = std::abs(static_cast<int>((a.rgb[i] >> (8 * c)) & 0xFF) -
                                   static_cast<int>((b.rgb[i] >> (8 * c)) & 0xFF));
            total += e;
            worst = std::max(worst, e);
        }
        d.far += worst > 48;
    }
    d.mean = total / (3.0 * static_cast<double>(std::max<std::size_t>(a.rgb.size(), 1)));
    return d;
}

// The window once it has stopped moving: two pictures 300 ms apart that (reduced) differ in
// fewer than 0.2% of their pixels; the turn clock's digits may still change.
Picture SettledWindow(WindowPixels* full = nullptr) {
    Picture last;
    for (int tries = 0; tries < 40; ++tries) {
        const WindowPixels shot =
            CaptureWindowNamed(kCaption, seconds(5), [](const WindowPixels&) { return true; });
        if (shot.width == 0) return {};
        Picture now = Reduced(shot);
        if (full) *full = shot;
        if (last.width == now.width && Compare(last, now).far * 500 < now.width * now.height)
            return now;
        last = std::move(now);
        std::this_thread::sleep_for(milliseconds(300));
    }
    return last;
}

// Leaves the window's picture in the test directory, for a failure to be looked at.
void SaveWindow(const std::string& name) {
    const WindowPixels shot =
        CaptureWindowNamed(kCaption, seconds(5), [](const WindowPixels&) { return true; });
    if (shot.width > 0)
        SavePng(Picture{shot.width, shot.height, shot.rgb},
                TestDirectory() + "e2e_" + name + ".png");
}

// Compares the settled window with tests/e2e/reference/<name>.png (written anew with
// CLIENT_UPDATE_REFERENCES=1); the whole picture taken is left in the test directory.
void ExpectLikeReference(const std::string& name) {
    WindowPixels full;
    const Picture shot = SettledWindow(&full);
    ASSERT_GT(shot.width, 0) << name;
    SavePng(Picture{full.width, full.height, full.rgb}, TestDirectory() + "e2e_" + name + ".png");
    const std::string reference = SOURCE_DIR "/tests/e2e/reference/" + name + ".png";
    if (const char* update = std::getenv("CLIENT_UPDATE_REFERENCES"); update && *update == '1') {
        ASSERT_TRUE(SavePng(shot, reference));
    }
    Picture expected;
    ASSERT_TRUE(LoadPng(reference, expected)) << reference;
    ASSERT_EQ(expected.width, shot.width);
    ASSERT_EQ(expected.height, shot.height);
    const Difference d = Compare(shot, expected);
    EXPECT_LT(d.mean, 3.0) << name;
    EXPECT_LT(d.far, shot.width * shot.height / 50) << name;
}

TEST(TableLayout, TheLastCardOfAHandLiesWhereTheHandViewPutsIt) {
    // 27 cards: 316 x 166 at (274, 542); the second row of 13 starts 9 in, its last card at
    // 9 + 12 * 18 = 225, 20 + 40 down.
    EXPECT_EQ(kNormal.LastCard(27).x, 274 + 225 + 41);
    EXPECT_EQ(kNormal.LastCard(27).y, 542 + 60 + 53);
    // 14 cards: one full row of 316 x 126 at (274, 582).
    EXPECT_EQ(kNormal.LastCard(14).x, 274 + 234 + 41);
    EXPECT_EQ(kNormal.LastCard(14).y, 582 + 20 + 53);
    // One card: 82 x 126 at (391, 582).
    EXPECT_EQ(kNormal.LastCard(1).x, 391 + 41);
    EXPECT_EQ(kNormal.LastCard(1).y, 582 + 20 + 53);
    // The buttons: the play row's top 50 above the dealt hand, the start button's 40 above
    // the empty hand at 768 - 106 - 60 = 602.
    EXPECT_EQ(kNormal.play.y, 542 - 50 + 15);
    EXPECT_EQ(kNormal.start.y, 602 - 40 + 15);
    // The OK button: the panel's top at 25 + (743 - 257) / 2 + 50 = 318.
    EXPECT_EQ(kNormal.settleOk.y, 318 + 257 - 10 - 13);
    // The portraits: the own seat's frame at (10, 25 + 743 - 156 - 50 = 562), the right one at
    // (805 - 136 = 669, 25 + 293 - 80 = 238), the opposite one at (339, 35).
    EXPECT_TRUE(InPortrait(16 / 4, 569 / 4));
    EXPECT_FALSE(InPortrait(16 / 4 - 1, 569 / 4));
    EXPECT_TRUE(InPortrait(788 / 4, 348 / 4));
    EXPECT_FALSE(InPortrait(788 / 4, 352 / 4));
    EXPECT_TRUE(InPortrait(345 / 4, 42 / 4));
    EXPECT_FALSE(InPortrait(460 / 4, 42 / 4));
    // The side column: 805 - 84 = 721 to 801; arrange's top at 25 + 743 - 24 - 30 = 714, sort's
    // 32 higher at 682, auto-play's at 650, last hand's at 618, see cards' at 586.
    EXPECT_EQ(kNormal.arrange.x, 721 + 40);
    EXPECT_EQ(kNormal.arrange.y, 714 + 15);
    EXPECT_EQ(kNormal.sort.y, 682 + 15);
    EXPECT_EQ(kNormal.autoPlay.y, 650 + 15);
    EXPECT_EQ(kNormal.lastHand.y, 618 + 15);
    EXPECT_EQ(kNormal.seeCards.x, 721 + 40);
    EXPECT_EQ(kNormal.seeCards.y, 586 + 15);
}

TEST(TableLayout, TheMaximisedTableHasItsPartsWhereTheLayoutPutsThem) {
    // The table is 1061 x 999; the dealt hand one row of 27, 550 x 126 at
    // ((1061 - 550) / 2 + 30 = 285, 25 + 999 - 126 - 60 = 838), its last card 26 * 18 in.
    EXPECT_EQ(kMaximised.LastCard(27).x, 285 + 468 + 41);
    EXPECT_EQ(kMaximised.LastCard(27).y, 838 + 20 + 53);
    // One card: 82 x 126 at ((1061 - 82) / 2 + 30 = 519, 838).
    EXPECT_EQ(kMaximised.LastCard(1).x, 519 + 41);
    EXPECT_EQ(kMaximised.LastCard(1).y, 838 + 20 + 53);
    // The play row 50 above the hand, the play button at (1061 - 80) / 2 = 490, pass 84 left
    // of it, the shout button 2 right of the middle (530).
    EXPECT_EQ(kMaximised.play.x, 490 + 40);
    EXPECT_EQ(kMaximised.play.y, 838 - 50 + 15);
    EXPECT_EQ(kMaximised.pass.x, 490 - 84 + 40);
    EXPECT_EQ(kMaximised.shout.x, 532 + 40);
    // The start button 40 above the empty hand at 25 + 999 - 106 - 60 = 858.
    EXPECT_EQ(kMaximised.start.y, 858 - 40 + 15);
    // The OK button: the panel's top at 25 + (999 - 257) / 2 + 50 = 446.
    EXPECT_EQ(kMaximised.settleOk.x, 530);
    EXPECT_EQ(kMaximised.settleOk.y, 446 + 257 - 10 - 13);
    // The chat edit at (1076, 1024 - 64 + 36 = 996), the chat view's text at (1066, 430),
    // 209 x (1024 - 425 - 64 - 10 = 525).
    EXPECT_EQ(kMaximised.chatEdit.x, 1076 + 72);
    EXPECT_EQ(kMaximised.chatEdit.y, 996 + 6);
    EXPECT_EQ(kMaximised.chatText.left, 1066);
    EXPECT_EQ(kMaximised.chatText.bottom, 430 + 525);
    // The side column at 1061 - 84 = 977, arrange's top at 25 + 999 - 54 = 970.
    EXPECT_EQ(kMaximised.arrange.x, 977 + 40);
    EXPECT_EQ(kMaximised.arrange.y, 970 + 15);
    EXPECT_EQ(kMaximised.seeCards.y, 970 - 128 + 15);
    EXPECT_EQ(kNormal.chatEdit.x, 820 + 72);
    // The say button at (820, 721, 44 x 20), the panel at (605, 520, 180 x 225).
    EXPECT_EQ(kNormal.say.x, 842);
    EXPECT_EQ(kNormal.say.y, 731);
    EXPECT_EQ(kNormal.Phrase(2).x, 605 + 4 + 40);
    EXPECT_EQ(kNormal.Phrase(2).y, 520 + 25 + 4 + 40 + 7);
    EXPECT_EQ(kNormal.chatText.bottom, 430 + 269);
}

// ---- Playing ----

enum class Way {
    HintThenPlay,   // HINT, then PLAY (HINT passes by itself when nothing beats)
    CardsThenPass,  // a free lead plays the hand's last card, clicked; a trick is passed
};

constexpr char kOwnTurn[] = "seat 0 to ";
constexpr char kOwnMove[] = "seat 0 p";  // "seat 0 plays ..." or "seat 0 passes"

class WholeGames : public PracticeTable {
protected:
    // The positions below are those of the frame's normal size: the settings file says so.
    void SetUp() override {
        PracticeTable::SetUp();
        if (!dir_.empty()) WriteNormalSizeSettings(dir_);
    }
    bool Click(Point p) { return ClickWindowNamed(kCaption, p.x, p.y, seconds(5)); }

    // Waits for the server's next line of `kind` after the `seen`th; the game's end also ends
    // the wait. False on timeout.
    bool WaitForLine(const char* kind, int seen, int gameOver, milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = ServerLog();
            if (Occurrences(log, kind) > seen || Occurrences(log, " over, results") > gameOver)
                return true;
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }

    // Plays the own seat through the games until the server has settled `games` of them:
    // answers each turn the server announces, clicking until the server takes the move.
    // `atTurn(n)` runs before the client's n-th move (counted from 1 over all games).
    // With `shout`, the own seat shouts at its call instead of letting the call pass.
    void PlayGames(int games, Way way, const std::function<void(int)>& atTurn = {},
                   bool shout = false) {
        const char* const answer = shout ? "seat 0 shouts" : "seat 0 does not shout";
        int turns = 0, moves = 0, calls = 0, over = 0, handSize = 27;
        int offers = Occurrences(ServerLog(), "start offered");
        int readies = Occurrences(ServerLog(), "client ready");
        while (over < games) {
            ASSERT_TRUE(WaitForLine(kOwnTurn, turns, over, seconds(60))) << ServerLog();
            const std::string log = ServerLog();
            if (Occurrences(log, " over, results") > over) {
                ++over;
                handSize = 27;
                if (over == games) break;
                // The settlement stays over the table until it is taken away; the next game
                // starts once the own start button is pressed.
                std::this_thread::sleep_for(milliseconds(500));
                Click(at_.settleOk);
                ASSERT_TRUE(ServerSaid("start offered", seconds(30), ++offers)) << ServerLog();
                ++readies;
                for (int tries = 0;
                     tries < 20 && Occurrences(ServerLog(), "client ready") < readies; ++tries) {
                    Click(at_.start);
                    ServerSaid("client ready", milliseconds(500), readies);
                }
                if (Occurrences(ServerLog(), "client ready") < readies) SaveWindow("no_start");
                ASSERT_EQ(Occurrences(ServerLog(), "client ready"), readies) << ServerLog();
                continue;
            }
            ++turns;
            const std::size_t at = log.rfind(kOwnTurn);
            const std::string kind = log.substr(at + sizeof kOwnTurn - 1, 4);
            if (kind == "call") {
                for (int tries = 0; tries < 10; ++tries) {
                    if (Occurrences(ServerLog(), answer) > calls) break;
                    Click(shout ? at_.shout : at_.noShout);
                    ServerSaid(answer, milliseconds(700), calls + 1);
                }
                ++calls;
                if (Occurrences(ServerLog(), answer) < calls) SaveWindow("no_call");
                ASSERT_EQ(Occurrences(ServerLog(), answer), calls) << ServerLog();
                continue;
            }
            if (atTurn) atTurn(moves + 1);
            for (int tries = 0; tries < 10 && Occurrences(ServerLog(), kOwnMove) == moves;
                 ++tries) {
                if (way == Way::HintThenPlay) {
                    Click(at_.hint);
                    if (!ServerSaid(kOwnMove, milliseconds(300), moves + 1)) Click(at_.play);
                } else if (kind == "lead") {
                    Click(at_.LastCard(handSize));
                    Click(at_.play);
                } else {
                    Click(at_.pass);
                }
                ServerSaid(kOwnMove, milliseconds(700), moves + 1);
            }
            const std::string after = ServerLog();
            ASSERT_EQ(Occurrences(after, kOwnMove), moves + 1)
                << "no move at turn " << turns << "\n"
                << after;
            ++moves;
            const std::size_t move = after.rfind(kOwnMove);
            const std::string line = after.substr(move, after.find('\n', move) - move);
            if (line.rfind("seat 0 plays", 0) == 0) {
                std::istringstream cards(line.substr(12));
                int card = 0, count = 0;
                while (cards >> card) ++count;
                if (way == Way::CardsThenPass) {
                    EXPECT_EQ(kind == "lead" ? 1 : 0, count) << line;
                }
                handSize -= count;
            } else if (way == Way::CardsThenPass) {
                EXPECT_EQ(kind, "beat") << line;  // a pass only where there is a trick to beat
            }
        }
        moves_ = moves;
    }

    // What every whole run must show: the settlements, no refusal, no move the server made for
    // the client, no error line in the client's log.
    void ExpectSettled(int games) {
        const std::string server = ServerLog();
        for (int g = 1; g <= games; ++g) {
            const std::string over = "game " + std::to_string(g) + " over, results ";
            const std::size_t at = server.find(over);
            ASSERT_NE(at, std::string::npos) << server;
            std::istringstream results(server.substr(at + over.size(), 60));
            int sum = 0;
            for (int seat = 0, r = 0; seat < 4 && results >> r; ++seat) sum += r;
            EXPECT_EQ(sum, 0) << "game " << g << " does not add up";
        }
        EXPECT_EQ(server.find("refused"), std::string::npos) << server;
        EXPECT_EQ(server.find("seat 0 timed out"), std::string::npos) << server;
        EXPECT_EQ(ErrorLines(Log()), std::vector<std::string>{}) << Log();
    }

    // With no game running, closing the window ends the client normally, the script with it.
    // (While the client has not taken the game's end yet, it would ask first.)
    void EndClient() {
        std::this_thread::sleep_for(milliseconds(1500));
        ASSERT_TRUE(CloseWindowNamed(kCaption, seconds(5)));
        const ChildResult run = WaitChild(script_, seconds(60));
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(LinesInOrder(Log(), {"CommandLine:", "Successful release."})) << Log();
        ExpectCleanEnd(run);
    }

    int moves_ = 0;
    Places at_ = kNormal;  // where the parts are at the window's size
};

// Computer players that think for 60 ms; the first game starts at once.
std::string Table(int games, int seed) {
    return "--practice --games " + std::to_string(games) + " --seed " + std::to_string(seed) +
           " --bot-delay-ms 60 --turn-seconds 30 --call-seconds 30";
}

TEST_F(WholeGames, TwoGamesPlayedWithHintAndPlayAreSettledWithPicturesAtFixedPoints) {
    const Child script = Start(Table(2, 1));
    ASSERT_TRUE(ServerSaid(kFirstDeal, seconds(30))) << Diagnosis(script);
    // The dealt hand: the first turn of the client is its call.
    ASSERT_TRUE(ServerSaid("seat 0 to call", seconds(30))) << Diagnosis(script);
    ExpectLikeReference("dealt");
    PlayGames(2, Way::HintThenPlay, [this](int move) {
        if (move == 6) ExpectLikeReference("midgame");
    });
    ExpectSettled(2);
    EXPECT_GT(moves_, 10);
    EndClient();
}

TEST_F(WholeGames, AGameWithCardsClickedInTheHandAndPassesIsSettled) {
    Start(Table(1, 7));
    PlayGames(1, Way::CardsThenPass);
    ExpectSettled(1);
    // The settlement panel, once the game is over and the panel has come up.
    std::this_thread::sleep_for(milliseconds(1500));
    ExpectLikeReference("settlement");
    EndClient();
}

// How many pixels of `r` differ between two pictures of the window.
int ChangedPixels(const WindowPixels& a, const WindowPixels& b, const Rect& r) {
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) changed += a.At(x, y) != b.At(x, y);
    return changed;
}

WindowPixels WindowNow() {
    return CaptureWindowNamed(kCaption, seconds(5), [](const WindowPixels&) { return true; });
}

// At its call, the client's player types a chat line into the frame's chat edit (key presses
// through the X server, ASCII and Chinese, ended by Enter); the server relays it back and the
// chat view shows it. Then the player shouts and plays the solo game to its end.
TEST_F(WholeGames, ChatTypedAtTheCallAndASoloGameAfterTheOwnShout) {
    const Child script = Start(Table(1, 5));
    ASSERT_TRUE(ServerSaid("seat 0 to call", seconds(30))) << Diagnosis(script);
    std::this_thread::sleep_for(milliseconds(500));
    const WindowPixels before = WindowNow();
    ASSERT_GT(before.width, at_.chatText.right);
    ASSERT_TRUE(Click(at_.chatEdit));
    ASSERT_TRUE(TypeKeys("Hi, all: 2 jokers? 你好"));
    // The server logs the line as sent, in the client's code page.
    ASSERT_TRUE(ServerSaid("chat from seat 0: Hi, all: 2 jokers? " + platform::Utf8ToCp936("你好"),
                           seconds(5)))
        << platform::Cp936ToUtf8(ServerLog());
    // The line comes back into the chat view: its text area is drawn anew.
    const WindowPixels after = CaptureWindowNamed(kCaption, seconds(5), [&](const WindowPixels& p) {
        return ChangedPixels(before, p, at_.chatText) > 100;
    });
    if (after.width == 0) SaveWindow("no_chat_line");
    EXPECT_GT(after.width, 0) << "the chat view did not change";

    // A phrase picked in the quick-phrase panel goes to the table as its code and voice kind
    // (the first set until a voice button is pressed) and comes back as a chat line.
    const WindowPixels withLine = WindowNow();
    ASSERT_TRUE(Click(at_.say));
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_TRUE(Click(at_.Phrase(2)));
    if (!ServerSaid("phrase 3 of voice kind 0 from seat 0", seconds(5))) SaveWindow("no_phrase");
    ASSERT_TRUE(ServerSaid("phrase 3 of voice kind 0 from seat 0", milliseconds(1)))
        << platform::Cp936ToUtf8(ServerLog());
    const WindowPixels phrased = CaptureWindowNamed(
        kCaption, seconds(5),
        [&](const WindowPixels& p) { return ChangedPixels(withLine, p, at_.chatText) > 100; });
    EXPECT_GT(phrased.width, 0) << "the picked phrase did not reach the chat view";

    PlayGames(1, Way::HintThenPlay, {}, true);
    const std::string server = ServerLog();
    // A solo game: class 2, the multiple 4 or more, after the own shout.
    const std::size_t shout = server.find("seat 0 shouts");
    const std::size_t settled = server.find("game 1 settled as class 2, multiple ");
    ASSERT_NE(shout, std::string::npos) << server;
    ASSERT_NE(settled, std::string::npos) << server;
    EXPECT_LT(shout, settled);
    EXPECT_GE(std::stoi(server.substr(settled + 36)), 4) << server;
    EXPECT_EQ(Occurrences(server, "shouts"), 1) << server;
    ExpectSettled(1);
    EndClient();
}

// The table's side buttons in one game: at the call, sort and arrange (a card raised first)
// reorder the dealt hand; auto-play on lets the server answer the call, auto-play off hands the
// seat back; after four own moves, last hand shows the previous trick for two seconds; auto-play
// on again lets the server play the game to its end.
TEST_F(WholeGames, TheSideButtonsReorderTheHandHandOverTheSeatAndShowTheLastTrick) {
    const Child script = Start(Table(1, 9));
    ASSERT_TRUE(ServerSaid("seat 0 to call", seconds(30))) << Diagnosis(script);
    std::this_thread::sleep_for(milliseconds(500));
    const Rect hand{274, 542, 590, 708};  // the dealt hand of 27 at the normal size
    const auto handChangedFrom = [&](const WindowPixels& before) {
        return CaptureWindowNamed(kCaption, seconds(3), [&](const WindowPixels& p) {
            return ChangedPixels(before, p, hand) > 2000;
        });
    };
    ASSERT_TRUE(Click({200, 150}));  // the bare table: the window takes the focus
    std::this_thread::sleep_for(milliseconds(300));
    const WindowPixels dealt = WindowNow();
    ASSERT_GT(dealt.width, hand.right);
    ASSERT_TRUE(Click(at_.sort));
    const WindowPixels sorted = handChangedFrom(dealt);
    if (sorted.width == 0) SaveWindow("no_sort");
    ASSERT_GT(sorted.width, 0) << "sort left the hand as it was";
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_TRUE(Click(at_.LastCard(27)));
    std::this_thread::sleep_for(milliseconds(300));
    const WindowPixels raised = WindowNow();
    ASSERT_TRUE(Click(at_.arrange));
    const WindowPixels arranged = handChangedFrom(raised);
    if (arranged.width == 0) SaveWindow("no_arrange");
    ASSERT_GT(arranged.width, 0) << "arrange left the hand as it was";

    // The server answers the call for the seat (and plays while the seat is its own) until the
    // seat is handed back; the client's own turns come again.
    const int turns = Occurrences(ServerLog(), kOwnTurn);
    ASSERT_TRUE(Click(at_.autoPlay));
    ASSERT_TRUE(ServerSaid("seat 0 auto-play on", seconds(5))) << ServerLog();
    // The off button takes the on button's place once the server has answered.
    for (int tries = 0; tries < 10 && !ServerSaid("seat 0 auto-play off", milliseconds(500));
         ++tries)
        Click(at_.autoPlay);
    ASSERT_EQ(Occurrences(ServerLog(), "seat 0 auto-play off"), 1) << ServerLog();
    EXPECT_EQ(Occurrences(ServerLog(), "seat 0 does not shout") +
                  Occurrences(ServerLog(), "seat 0 shouts"),
              0)
        << "the client answered a call it had handed over";
    // Four own moves by hint and play, for a trick to be over.
    for (int move = 1; move <= 4; ++move) {
        ASSERT_TRUE(WaitForLine(kOwnTurn, turns + move - 1, 0, seconds(10))) << ServerLog();
        ASSERT_EQ(Occurrences(ServerLog(), " over, results"), 0) << ServerLog();
        for (int tries = 0; tries < 10 && Occurrences(ServerLog(), kOwnMove) < move; ++tries) {
            Click(at_.hint);
            if (!ServerSaid(kOwnMove, milliseconds(300), move)) Click(at_.play);
            ServerSaid(kOwnMove, milliseconds(700), move);
        }
        ASSERT_EQ(Occurrences(ServerLog(), kOwnMove), move) << ServerLog();
    }
    ASSERT_TRUE(WaitForLine(kOwnTurn, turns + 4, 0, seconds(10))) << ServerLog();
    ASSERT_EQ(Occurrences(ServerLog(), " over, results"), 0) << ServerLog();
    // The played areas between the hands, once still (a shown play's banner has gone), show
    // the previous trick, then the current one again.
    const Rect played{140, 180, 660, 540};
    WindowPixels current = WindowNow();
    for (int tries = 0; tries < 20; ++tries) {
        std::this_thread::sleep_for(milliseconds(300));
        WindowPixels now = WindowNow();
        const bool still = ChangedPixels(current, now, played) < 200;
        current = std::move(now);
        if (still) break;
    }
    ASSERT_TRUE(Click(at_.lastHand));
    const WindowPixels last = CaptureWindowNamed(kCaption, seconds(2), [&](const WindowPixels& p) {
        return ChangedPixels(current, p, played) > 2000;
    });
    if (last.width == 0) SaveWindow("no_last_hand");
    ASSERT_GT(last.width, 0) << "last hand left the played areas as they were";
    std::this_thread::sleep_for(milliseconds(2500));
    const WindowPixels back = WindowNow();
    EXPECT_LT(ChangedPixels(current, back, played), ChangedPixels(current, last, played) / 4);
    if (ChangedPixels(current, back, played) * 4 >= ChangedPixels(current, last, played)) {
        for (const auto& [name, p] :
             {std::pair<const char*, const WindowPixels*>{"current", &current},
              {"last", &last},
              {"back", &back}})
            SavePng(Picture{p->width, p->height, p->rgb},
                    TestDirectory() + "e2e_last_hand_" + name + ".png");
    }
    // The seat waited for the client all along.
    EXPECT_EQ(Occurrences(ServerLog(), kOwnMove), 4) << ServerLog();

    const int ons = Occurrences(ServerLog(), "seat 0 auto-play on");
    ASSERT_TRUE(Click(at_.autoPlay));
    ASSERT_TRUE(ServerSaid("seat 0 auto-play on", seconds(5), ons + 1)) << ServerLog();
    ASSERT_TRUE(ServerSaid("game 1 over, results", seconds(60))) << ServerLog();
    EXPECT_EQ(Occurrences(ServerLog(), "auto-play off"), 1) << ServerLog();
    ExpectSettled(1);
    EndClient();
}

// No settings file: the frame starts maximised, filling the 1280 x 1024 screen, and
// the table lays its parts out for that size.
class MaximisedGames : public WholeGames {
protected:
    void SetUp() override {
        PracticeTable::SetUp();
        at_ = kMaximised;
    }
};

TEST_F(MaximisedGames, TwoGamesWithCardsClickedAndPassesAreSettled) {
    Start(Table(2, 11));
    const WindowPixels dealt = WindowAfterTheFirstDeal();
    ASSERT_EQ(dealt.width, 1280);
    ASSERT_EQ(dealt.height, 1024);
    PlayGames(2, Way::CardsThenPass);
    ExpectSettled(2);
    EndClient();
}

TEST_F(WholeGames, APlayerWhoLeavesInTheMiddleOfTheGameLeavesNoFault) {
    Start(Table(1, 3) + " --leave-after 20");
    PlayGames(1, Way::HintThenPlay);
    EXPECT_TRUE(ServerSaid("seat 1 leaves the table", seconds(1))) << ServerLog();
    ExpectSettled(1);
    EndClient();
}

// The client joins a game twelve moves old (as after a lost connection) and plays it out.
TEST_F(WholeGames, AClientThatJoinsARunningGamePlaysItToTheEnd) {
    Start("--scene rejoin --bot-delay-ms 60 --turn-seconds 30");
    PlayGames(1, Way::HintThenPlay);
    EXPECT_TRUE(ServerSaid("client joins the running game after 12 plays", seconds(1)))
        << ServerLog();
    ExpectSettled(1);
    EndClient();
}

// The client watches seat 2 of four computer players through a whole game.
TEST_F(WholeGames, AnOnlookerWatchesAWholeGame) {
    const Child script = Start("--scene onlooker --bot-delay-ms 40");
    // The onlooker asks the watched player to see its cards; the computer player agrees.
    ASSERT_TRUE(ServerSaid(kFirstDeal, seconds(30))) << Diagnosis(script);
    for (int tries = 0; tries < 10 && !ServerSaid("see-cards request agreed", milliseconds(700));
         ++tries)
        Click(at_.seeCards);
    if (Occurrences(ServerLog(), "see-cards request agreed") == 0) SaveWindow("no_see_cards");
    EXPECT_EQ(Occurrences(ServerLog(), "see-cards request agreed"), 1) << ServerLog();
    ASSERT_TRUE(ServerSaid("game 1 over, results", seconds(90))) << Diagnosis(script);
    const std::string server = ServerLog();
    EXPECT_EQ(server.find("refused"), std::string::npos) << server;
    EXPECT_EQ(server.find(kOwnTurn), std::string::npos) << server;
    EXPECT_EQ(ErrorLines(Log()), std::vector<std::string>{}) << Log();
    EndClient();
}

}  // namespace
