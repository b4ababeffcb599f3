// The turn clock, the seat strip's numbers and the self-centring text label.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/SeatWidgets.h"
#include "table/WidgetSupport.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace res;
using namespace ui;

namespace {

// Each test starts with a new 1024 x 768 sink below the root and with the sounds played so far
// already discarded.
class SeatWidgetsTest : public tabletest::WidgetTest {};

// The digit elements keep the figure n in frame n of their animation, so the frame index is the
// digit on show. The element must have an animation, as the pointer is used unchecked.
int FrameOf(const GUI* g) {
    return g->GetAnimation()->GetCurrentIndex();
}

TEST_F(SeatWidgetsTest, TheClockShowsTwoDigitsAndTicksTheLastSeconds) {
    auto* clock = new ClockView;
    ASSERT_TRUE(
        clock->CreateFromAnimation("clock", res_names::kGameClockBox, 59, 60, sink, nullptr));
    sink->AddChild(clock, 10, 10);
    // The digit width comes from the resource, so the expected places follow the picture instead
    // of repeating its size.
    const int w = AnimationSize(res_names::kGameClockNumber).cx;
    // Digit places are relative to the clock, not to the sink: the clock's own offset of 10, 10
    // does not enter into them.
    EXPECT_EQ(clock->LeftDigit()->GetX(), 10);
    EXPECT_EQ(clock->LeftDigit()->GetY(), 16);
    EXPECT_EQ(clock->RightDigit()->GetX(), w + 10);
    EXPECT_EQ(clock->RightDigit()->GetY(), 16);
    EXPECT_EQ(clock->GetSeat(), 0);  // the own seat until the table points it elsewhere
    // A tick is due when the seconds mod 100 are below 5: 104 leaves 4 and ticks, while 5 and 125
    // (which leaves 25) stay silent. In the last row a signed reading would make 4294967204 into
    // -92 and lose both the digits and the tick.
    const struct {
        std::uint32_t seconds;
        int tens, ones;
        bool ticks;
    } cases[] = {{125, 2, 5, false},
                 {104, 0, 4, true},
                 {7, 0, 7, false},
                 {5, 0, 5, false},
                 {4, 0, 4, true},
                 {0, 0, 0, true},
                 {99, 9, 9, false},
                 // Only the seconds mod 100 count: 100 shows 00 and ticks, 205 shows 05.
                 {100, 0, 0, true},
                 {205, 0, 5, false},
                 {10, 1, 0, false},
                 {1, 0, 1, true},
                 {9, 0, 9, false},
                 // The largest count is still read without sign: 4294967295 mod 100 = 95.
                 {4294967295u, 9, 5, false},
                 {4294967204u, 0, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        clock->SetValue(c.seconds);
        EXPECT_EQ(FrameOf(clock->LeftDigit()), c.tens);
        EXPECT_EQ(FrameOf(clock->RightDigit()), c.ones);
        // Taking the sounds also empties the list, so each row counts its own tick and not those
        // of the rows before.
        EXPECT_EQ(TakeSounds(), c.ticks ? 1 : 0);
    }
    root->EnableSound(false);
    // 3 would tick with the sound on, so the zero below can come from the switch alone.
    clock->SetValue(3);
    EXPECT_EQ(TakeSounds(), 0);  // silent while the table's sound is off
    clock->SetSeat(3);
    EXPECT_EQ(clock->GetSeat(), 3);
}

TEST_F(SeatWidgetsTest, SeatNumbersPlaceTheirDigitsByHowManyThereAre) {
    auto* strip = new SeatNumber;
    ASSERT_TRUE(strip->CreateFromTexture("seat", res_names::kGameButtonsTexture, 255, 326, 176, 24,
                                         sink, nullptr));
    sink->AddChild(strip, 0, 0);
    const int w = AnimationSize(res_names::kGameGameNumber).cx;
    // With a width of 0 all digits would share one place and the position checks below would prove
    // nothing.
    ASSERT_GT(w, 0);
    ASSERT_LE(44 + 3 * w, 147);  // the score never runs into the cards left
    // This is the tighter of the two bounds: 29 pixels for two digits allow a width of at most 14,
    // where the score's room alone would allow 34.
    ASSERT_LE(147 + 2 * w, 176);
    // Before any number: hidden, deaf to the mouse, ones first from the left of each room.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(strip->CardDigit(i)->IsVisible());
        EXPECT_FALSE(strip->CardDigit(i)->IsInputEnabled());
        // Index 0 is the ones digit and starts at the left; showing a number with two digits moves
        // it to the right of the tens.
        EXPECT_EQ(strip->CardDigit(i)->GetX(), 147 + i * w);
        EXPECT_EQ(strip->CardDigit(i)->GetY(), 5);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(strip->ScoreDigit(i)->IsVisible());
        EXPECT_FALSE(strip->ScoreDigit(i)->IsInputEnabled());
        EXPECT_EQ(strip->ScoreDigit(i)->GetX(), 44 + i * w);
        EXPECT_EQ(strip->ScoreDigit(i)->GetY(), 5);
    }

    strip->ShowTwoDigits(5);
    EXPECT_TRUE(strip->CardDigit(0)->IsVisible());
    EXPECT_FALSE(strip->CardDigit(1)->IsVisible());
    // A lone digit sits in the middle of the room for two, half a digit in from 147. The halving
    // drops the remainder, so a width of 11 would move it by 5.
    EXPECT_EQ(strip->CardDigit(0)->GetX(), 147 + w / 2);
    EXPECT_EQ(FrameOf(strip->CardDigit(0)), 5);
    strip->ShowTwoDigits(27);
    EXPECT_TRUE(strip->CardDigit(1)->IsVisible());
    EXPECT_EQ(strip->CardDigit(1)->GetX(), 147);
    EXPECT_EQ(strip->CardDigit(0)->GetX(), 147 + w);
    EXPECT_EQ(FrameOf(strip->CardDigit(1)), 2);
    EXPECT_EQ(FrameOf(strip->CardDigit(0)), 7);
    strip->ShowTwoDigits(-3);  // never below 0
    EXPECT_EQ(FrameOf(strip->CardDigit(0)), 0);
    // The count is first held at 0 or above and then taken mod 100, so 100 gives 0 and loses its
    // tens digit, while 199 gives 99.
    const struct {
        int cardsLeft;
        bool tens;
        int onesX, onesFrame, tensFrame;
    } twoDigitCases[] = {
        {10, true, 147 + w, 0, 1},        // a 0 in the ones still shows beside the tens
        {100, false, 147 + w / 2, 0, 0},  // counted mod 100
        {199, true, 147 + w, 9, 9},
        {9, false, 147 + w / 2, 9, 0},
        {2147483647, true, 147 + w, 7, 4},  // the largest count: 47
        {INT32_MIN, false, 147 + w / 2, 0, 0},
    };
    for (const auto& c : twoDigitCases) {
        SCOPED_TRACE(c.cardsLeft);
        strip->ShowTwoDigits(c.cardsLeft);
        EXPECT_TRUE(strip->CardDigit(0)->IsVisible());
        EXPECT_EQ(strip->CardDigit(1)->IsVisible(), c.tens);
        EXPECT_EQ(strip->CardDigit(0)->GetX(), c.onesX);
        EXPECT_EQ(strip->CardDigit(0)->GetY(), 5);
        EXPECT_EQ(FrameOf(strip->CardDigit(0)), c.onesFrame);
        // A hidden tens digit has no place or frame to check here; the 0 in its column is a
        // filler.
        if (c.tens) {
            EXPECT_EQ(strip->CardDigit(1)->GetX(), 147);
            EXPECT_EQ(FrameOf(strip->CardDigit(1)), c.tensFrame);
        }
    }

    // The score is taken mod 1000 and centred in a room three digits wide. One digit stands in the
    // middle at 44 + w, two start at 44 + w / 2, and three fill the room from 44.
    const struct {
        int score;
        bool hundreds, tens;
        int hundredsX, tensX, onesX;
        int frames[3];  // ones, tens, hundreds
    } cases[] = {
        {0, false, false, 44, 44 + w / 2, 44 + w, {0, 0, 0}},
        {40, false, true, 44, 44 + w / 2, 44 + w / 2 + w, {0, 4, 0}},
        {255, true, true, 44, 44 + w, 44 + 2 * w, {5, 5, 2}},
        {1007, false, false, 44, 44 + w / 2, 44 + w, {7, 0, 0}},
        {305, true, true, 44, 44 + w, 44 + 2 * w, {5, 0, 3}},
        // Hundreds above 0 show all three digits, zeros included.
        {100, true, true, 44, 44 + w, 44 + 2 * w, {0, 0, 1}},
        {10, false, true, 44, 44 + w / 2, 44 + w / 2 + w, {0, 1, 0}},
        {1000, false, false, 44, 44 + w / 2, 44 + w, {0, 0, 0}},
        {-5, false, false, 44, 44 + w / 2, 44 + w, {0, 0, 0}},
        {2147483647, true, true, 44, 44 + w, 44 + 2 * w, {7, 4, 6}},  // 647
        {INT32_MIN, false, false, 44, 44 + w / 2, 44 + w, {0, 0, 0}},
    };
    // The order of the rows matters: 1007 follows 255, so the hidden tens and hundreds must go
    // back from frames 5 and 2 to 0, and the tens from 44 + w to 44 + w / 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        strip->ShowThreeDigits(c.score);
        EXPECT_EQ(strip->ScoreDigit(2)->IsVisible(), c.hundreds);
        EXPECT_EQ(strip->ScoreDigit(1)->IsVisible(), c.tens);
        EXPECT_TRUE(strip->ScoreDigit(0)->IsVisible());
        EXPECT_EQ(strip->ScoreDigit(2)->GetX(), c.hundredsX);
        EXPECT_EQ(strip->ScoreDigit(1)->GetX(), c.tensX);
        EXPECT_EQ(strip->ScoreDigit(0)->GetX(), c.onesX);
        // Hidden digits are compared too, so a stale frame left by the previous score fails here.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(FrameOf(strip->ScoreDigit(i)), c.frames[i]);
    }
}

TEST_F(SeatWidgetsTest, ALabelKeepsItsSizeAndCentresEachText) {
    auto* label = new TextLabel(0);
    ASSERT_TRUE(label->Create("label", 150, 12, sink, nullptr));
    sink->AddChild(label, 20, 30);
    EXPECT_FALSE(label->Text()->IsInputEnabled());
    label->SetText("ab");
    Frame();
    auto* painter = uitest::CurrentPainter();
    // Gives the left edge of the first drawn text that matches, or -1000 if it was not drawn,
    // which no text of a plausible width could produce.
    const auto textAt = [&](const char* text) {
        for (const auto& t : painter->texts)
            if (t.text == text) return t.x;
        return -1000;
    };
    const int shortWidth = label->Text()->GetTextSize().cx;
    EXPECT_EQ(label->GetWidth(), 150);
    EXPECT_EQ(label->Text()->GetWidth(), 150);
    // Painter positions are in window coordinates, so the label's own 20 is added: a text 30 wide
    // would start at 20 + 60 = 80.
    EXPECT_EQ(textAt("ab"), 20 + (150 - shortWidth) / 2);
    label->SetText("a longer name");
    // Drops what earlier frames drew, so the match below comes from the new frame.
    painter->texts.clear();
    Frame();
    const int longWidth = label->Text()->GetTextSize().cx;
    // Guards the check after it: if the size of the old text were kept, drawing and expectation
    // could agree on the same wrong width.
    EXPECT_GT(longWidth, shortWidth);
    EXPECT_EQ(label->GetWidth(), 150);
    EXPECT_EQ(textAt("a longer name"), 20 + (150 - longWidth) / 2);
}

// Both ways centred, whatever size the label is given later: the text element follows it.
TEST_F(SeatWidgetsTest, ALabelCentresItsTextBothWaysAtEverySize) {
    auto* label = new TextLabel(0);
    ASSERT_TRUE(label->Create("label", 150, 12, sink, nullptr));
    sink->AddChild(label, 20, 30);
    label->SetText("name");
    auto* painter = uitest::CurrentPainter();
    // The sizes change height alone, then shrink the width, then grow it past the first one, so a
    // text that follows in one direction only is caught.
    const struct { int width, height; } sizes[] = {{150, 40}, {60, 25}, {200, 12}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        label->SetSize(c.width, c.height);
        EXPECT_EQ(label->Text()->GetWidth(), c.width);
        EXPECT_EQ(label->Text()->GetHeight(), c.height);
        EXPECT_EQ(label->Text()->GetX(), 0);
        EXPECT_EQ(label->Text()->GetY(), 0);
        // The check below wants exactly one text, so those of the previous size must go first.
        painter->texts.clear();
        Frame();
        const SIZE t = label->Text()->GetTextSize();
        ASSERT_GT(t.cx, 0);
        // Stops the test before the list is indexed, if nothing was drawn.
        ASSERT_EQ(painter->texts.size(), 1u);
        // Width 60 with a text 24 wide gives 20 + 18 = 38. The division rounds toward zero, so a
        // text one pixel larger than the label would stay at its edge.
        EXPECT_EQ(painter->texts[0].x, 20 + (c.width - t.cx) / 2);
        EXPECT_EQ(painter->texts[0].y, 30 + (c.height - t.cy) / 2);
    }
    // A new text keeps the last size.
    label->SetText("another name");
    // 200 x 12 is the last row of the sizes above; falling back to the created width would give
    // 150.
    EXPECT_EQ(label->GetWidth(), 200);
    EXPECT_EQ(label->Text()->GetWidth(), 200);
    EXPECT_EQ(label->Text()->GetHeight(), 12);
    EXPECT_EQ(std::string(label->Text()->GetText()), "another name");
}

}  // namespace
