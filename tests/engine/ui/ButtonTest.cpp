// The four-state button driven by mouse sequences: frames, frame sounds, notifications,
// disabled buttons, double clicks and auto-repeat on an injected clock.
#include <gtest/gtest.h>

#include "engine/ui/uiButton.h"
#include "platform/win/Clock.h"
#include "platform/win/Input.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;
using Sounds = std::vector<DWORD>;

namespace {

// Frame i plays sample 101 + i.
constexpr DWORD kNormalSound = 101, kHoverSound = 102, kPressedSound = 103;

// Drives one button through the fixture's mouse and clock helpers and checks three results: the
// frame shown, the samples played and the notifications its owner received. The last two are
// records that empty when read, so each check sees only what came since the one before, and a
// skipped read leaks into the next. Notifications are compared as text: 257 for entering, 258 for
// leaving, 259 with the mouse kind, and 528 for a click. Tests that press twice at one place must
// let the double-click time pass in between, or the second press arrives as a double click.
class TestButton : public uitest::Pictured<uiButton> {};

class ButtonTest : public uitest::OwnerTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(FakeSound::Load()); }
    static void TearDownTestSuite() { FakeSound::Unload(); }
    void SetUp() override {
        // The base comes first: it has to provide the owner that the button is added to below.
        OwnerTest::SetUp();
        button = new TestButton;
        button->Create("btn", 40, 20, nullptr, nullptr);
        button->Picture({{40, 20, 101}, {40, 20, 102}, {40, 20, 103}, {40, 20, 104}});
        owner->AddChild(button, 50, 50);  // covers (50, 50) to (90, 70)
        // The mouse starts off the button, so a test's first move onto it counts as entering.
        // Whatever the setup itself caused is then dropped from both records.
        Move(200, 150);
        ClearCalls();
        FakeSound::TakePlayed();
    }
    // The owner's notifications from the button as "code,p1".
    static Strings Notes() {
        Strings out;
        for (const std::string& c : CallsOf("owner:Notify(btn,")) {
            // Cuts at the second comma, so "257,0,..." becomes "257,0". Without a second comma,
            // find gives npos and the whole text stays.
            const std::size_t second = c.find(',', c.find(',') + 1);
            out.push_back(c.substr(0, second));
        }
        // Empties the whole call record, not just the button's entries.
        ClearCalls();
        return out;
    }
    TestButton* button = nullptr;
};

TEST_F(ButtonTest, MouseSequencesGiveTheirStatesSoundsAndNotifications) {
    struct Step {
        char action;  // m move, p press, r release, f frame
        int x, y;
        int frame;  // shown afterwards
        // Sounds and notes are those of this one step, in order of arrival.
        Sounds sounds;
        Strings notes;
    };
    const struct {
        const char* name;
        // A completed click gives three notes at the release: the release, 528, then the click
        // kind. Leaving while held keeps frame 2, and coming back plays nothing. The second press
        // of a double click comes as "259,3", leaves frame 1 showing, and its release brings no
        // 528.
        std::vector<Step> steps;
    } cases[] = {
        {"hover and leave",
         {{'m', 60, 60, 1, {kHoverSound}, {"257,0"}}, {'m', 200, 60, 0, {}, {"258,0"}}}},
        {"click",
         {{'m', 60, 60, 1, {kHoverSound}, {"257,0"}},
          {'p', 60, 60, 2, {kPressedSound}, {"259,1"}},
          {'r', 60, 60, 1, {}, {"259,0", "528,1", "259,2"}}}},
        {"press, leave and release elsewhere",
         {{'m', 60, 60, 1, {kHoverSound}, {"257,0"}},
          {'p', 60, 60, 2, {kPressedSound}, {"259,1"}},
          {'m', 200, 60, 2, {}, {"258,0"}},
          {'r', 200, 60, 0, {}, {"259,4"}}}},
        {"press, leave and come back",
         {{'m', 60, 60, 1, {kHoverSound}, {"257,0"}},
          {'p', 60, 60, 2, {kPressedSound}, {"259,1"}},
          {'m', 200, 60, 2, {}, {"258,0"}},
          {'m', 61, 61, 2, {}, {"257,0"}},
          {'r', 61, 61, 1, {}, {"259,0", "528,1", "259,2"}}}},
        {"double click clicks once",
         {{'m', 60, 60, 1, {kHoverSound}, {"257,0"}},
          {'p', 60, 60, 2, {kPressedSound}, {"259,1"}},
          {'r', 60, 60, 1, {}, {"259,0", "528,1", "259,2"}},
          {'p', 60, 60, 1, {}, {"259,3"}},
          {'r', 60, 60, 1, {}, {"259,0"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(testing::Message() << s.action << " " << s.x << "," << s.y);
            if (s.action == 'm') Move(s.x, s.y);
            if (s.action == 'p') Press(1, s.x, s.y);
            if (s.action == 'r') Release(1, s.x, s.y);
            EXPECT_EQ(button->ShownFrame(), s.frame);
            EXPECT_EQ(FakeSound::TakePlayed(), s.sounds);
            EXPECT_EQ(Notes(), s.notes);
        }
        // Back to the starting state: off the button, with empty records and no recent press.
        // Otherwise the next case would miss its hover sound, or its press at the same place would
        // count as a double click.
        Move(200, 150);
        Frame();
        ClearCalls();
        FakeSound::TakePlayed();
        AfterDoubleClickTime();
    }
}

TEST_F(ButtonTest, AMutedRootShowsTheFramesWithoutSound) {
    root->EnableSound(false);
    Move(60, 60);
    EXPECT_EQ(button->ShownFrame(), 1);
    Press(1, 60, 60);
    EXPECT_EQ(button->ShownFrame(), 2);
    Release(1, 60, 60);
    EXPECT_TRUE(FakeSound::TakePlayed().empty());
    // The same notes as for an audible click: muting affects only the samples.
    EXPECT_EQ(Notes(), (Strings{"257,0", "259,1", "259,0", "528,1", "259,2"}));
}

TEST_F(ButtonTest, ADisabledButtonShowsFrameThreeAndDoesNotClick) {
    button->Enable(false);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->ShownFrame(), 3);
    Move(60, 60);
    Press(1, 60, 60);
    Release(1, 60, 60);
    EXPECT_EQ(button->ShownFrame(), 3);
    // The owner still hears of the presses, but of no click; nothing plays.
    EXPECT_EQ(Notes(), (Strings{"257,0", "259,1", "259,0", "259,2"}));
    EXPECT_TRUE(FakeSound::TakePlayed().empty());
    // Enabling takes the state the mouse gives, silently.
    button->Enable(true);
    EXPECT_EQ(button->ShownFrame(), 1);
    // The press on the disabled button was at this same place, so without the wait this one would
    // be a double click.
    AfterDoubleClickTime();
    Press(1, 60, 60);
    button->Enable(false);
    button->Enable(true);
    // The press is still held, so enabling returns to frame 2 and not to the hover frame.
    EXPECT_EQ(button->ShownFrame(), 2);
    // Just the press itself is heard. Going back to frame 2 by enabling adds no second sample.
    EXPECT_EQ(FakeSound::TakePlayed(), (Sounds{kPressedSound}));
    Release(1, 60, 60);
    Move(200, 150);
    button->Enable(false);
    button->Enable(true);
    // Released and with the mouse away, enabling gives the normal frame.
    EXPECT_EQ(button->ShownFrame(), 0);
    EXPECT_TRUE(FakeSound::TakePlayed().empty());
}

// Checks the frame after every step, including a press that is dragged off and released elsewhere,
// so a brief change between steps would show. The notes are those of an enabled button, as this
// sequence contains no click.
TEST_F(ButtonTest, ADisabledButtonKeepsFrameThreeAsTheMouseComesAndGoes) {
    button->Enable(false);
    const struct {
        char action;
        int x, y;
        Strings notes;
    } steps[] = {
        {'m', 60, 60, {"257,0"}}, {'m', 200, 60, {"258,0"}}, {'m', 61, 61, {"257,0"}},
        {'p', 61, 61, {"259,1"}}, {'m', 200, 60, {"258,0"}}, {'r', 200, 60, {"259,4"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.action << " " << s.x << "," << s.y);
        if (s.action == 'm') Move(s.x, s.y);
        if (s.action == 'p') Press(1, s.x, s.y);
        if (s.action == 'r') Release(1, s.x, s.y);
        EXPECT_EQ(button->ShownFrame(), 3);
        EXPECT_EQ(Notes(), s.notes);
    }
    EXPECT_TRUE(FakeSound::TakePlayed().empty());
}

TEST_F(ButtonTest, EachMouseKindGivesItsFrameWhereverTheMouseIs) {
    // The kinds as the routing hands them over, with the mouse on the button or elsewhere.
    const struct {
        GuiMouseKind kind;
        bool mouseOn;
        int frame;
    } cases[] = {
        {kMouseDown, true, 2},        {kMouseDown, false, 2},
        {kMouseUp, true, 1},          {kMouseUp, false, 1},
        {kMouseCancel, true, 0},      {kMouseCancel, false, 0},
        {kMouseDoubleClick, true, 1}, {kMouseDoubleClick, false, 0},
        {kMouseClick, true, 3},  // a click changes no frame: the one shown before stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.mouseOn ? " on" : " off"));
        // Only the double click depends on where the mouse is: frame 1 on the button, frame 0 off
        // it.
        Move(c.mouseOn ? 60 : 200, 60);
        // Frame 3 is the start because no kind in the table leads to it, so an unchanged frame can
        // be told from a changed one. The true keeps the change silent.
        button->SetState(3, true);
        // Drops the entering or leaving note that the move may have caused.
        ClearCalls();
        // Called directly, past the mouse routing, so each kind arrives alone and without a press
        // before it.
        button->OnLButton(5, 6, c.kind);
        EXPECT_EQ(button->ShownFrame(), c.frame);
        Strings expected;
        // The click is notified before the mouse kind that caused it.
        if (c.kind == kMouseClick) expected.push_back("528,1");
        expected.push_back("259," + std::to_string(c.kind));
        EXPECT_EQ(Notes(), expected);
    }
}

TEST_F(ButtonTest, StatesOutsideTheFourChangeNothing) {
    button->SetState(2, true);
    // 4 and -1 lie just outside the valid 0 to 3. They are set with sound allowed, so a state
    // wrongly accepted would be heard as well as seen.
    for (int state : {4, -1, 100}) {
        button->SetState(state, false);
        EXPECT_EQ(button->ShownFrame(), 2);
    }
    EXPECT_TRUE(FakeSound::TakePlayed().empty());
    button->SetState(0, false);
    EXPECT_EQ(FakeSound::TakePlayed(), (Sounds{kNormalSound}));
}

TEST_F(ButtonTest, EnablingOrHidingDuringAPressDecidesTheRelease) {
    // Each sequence starts with the mouse on the button; 'd'/'e' disable/enable, 'h' hides.
    struct Step {
        char action;  // p press, r release, m move, d disable, e enable, h hide
        int x, y;
        int frame;
        Strings notes;
    };
    // What counts is whether the button is enabled at the release, not at the press. Disabled at
    // the release, it gives no 528; pressed while disabled but enabled before the release, it
    // clicks as usual.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"disabled while held, released over it: no click",
         {{'p', 60, 60, 2, {"259,1"}},
          {'d', 0, 0, 3, {}},
          {'r', 60, 60, 3, {"259,0", "259,2"}},
          {'e', 0, 0, 1, {}}}},
        {"disabled and enabled while held: pressed again, the release clicks",
         {{'p', 60, 60, 2, {"259,1"}},
          {'d', 0, 0, 3, {}},
          {'e', 0, 0, 2, {}},
          {'r', 60, 60, 1, {"259,0", "528,1", "259,2"}}}},
        {"disabled while held off it, enabled after the release elsewhere",
         {{'p', 60, 60, 2, {"259,1"}},
          {'m', 200, 60, 2, {}},
          {'d', 0, 0, 3, {}},
          {'r', 200, 60, 3, {"259,4"}},
          {'e', 0, 0, 0, {}}}},
        {"enabled while held after a press on the disabled button",
         {{'d', 0, 0, 3, {}},
          {'p', 60, 60, 3, {"259,1"}},
          {'e', 0, 0, 2, {}},
          {'r', 60, 60, 1, {"259,0", "528,1", "259,2"}}}},
        {"hidden while held: the release over its place cancels it",
         {{'p', 60, 60, 2, {"259,1"}}, {'h', 0, 0, 2, {}}, {'r', 60, 60, 0, {"259,4"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case assumes the mouse is already on the button, and the note of its arrival is
        // not part of the case.
        Move(60, 60);
        ClearCalls();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(testing::Message() << s.action << " " << s.x << "," << s.y);
            if (s.action == 'm') Move(s.x, s.y);
            if (s.action == 'p') Press(1, s.x, s.y);
            if (s.action == 'r') Release(1, s.x, s.y);
            if (s.action == 'd') button->Enable(false);
            if (s.action == 'e') button->Enable(true);
            if (s.action == 'h') button->Show(false);
            EXPECT_EQ(button->ShownFrame(), s.frame);
            Strings notes = Notes();
            // Entering and leaving are the other tests' business.
            std::erase_if(notes, [](const std::string& n) {
                return n.rfind("257,", 0) == 0 || n.rfind("258,", 0) == 0;
            });
            EXPECT_EQ(notes, s.notes);
        }
        // The last case hides the button. Showing and enabling it here keeps the cases independent
        // of their order.
        button->Show(true);
        button->Enable(true);
        Move(200, 150);
        Frame();
        ClearCalls();
        FakeSound::TakePlayed();
        AfterDoubleClickTime();
    }
}

TEST(ButtonRecordTest, AButtonIsAKindOfElementAndNamesItselfByItsRecord) {
    uiButton b;
    EXPECT_STREQ(b.GetRuntimeClass()->name, "uiButton");
    EXPECT_TRUE(b.IsKindOf(&uiButton::classuiButton));
    EXPECT_TRUE(b.IsKindOf(&GUI::classGUI));
    // A null name falls back to the class name in the record.
    EXPECT_STREQ(b.SetName(nullptr), "uiButton");
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_FALSE(b.IsAutoRepeat());
}

class AutoRepeatTest : public ButtonTest {
protected:
    // Frames at 33 ms each: counts the clicks among the owner's notifications.
    int RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Time moves before the frame, so the first frame runs 33 ms after the call and not at
            // once.
            clock.AdvanceMilliseconds(33);
            Frame();
        }
        int clicks = 0;
        // Reading the notes also drops those from before the frames. A click left unread earlier
        // would be counted here.
        for (const std::string& n : Notes()) clicks += n == "528,1";
        return clicks;
    }
    int ReleaseClicks(int x, int y) {
        Release(1, x, y);
        // No time passes and no frame runs here, so only the release itself can add a click.
        int clicks = 0;
        for (const std::string& n : Notes()) clicks += n == "528,1";
        return clicks;
    }
};

TEST_F(AutoRepeatTest, AHeldButtonRepeatsAfterHalfASecondOncePerFrame) {
    button->SetAutoRepeat(true);
    Move(60, 60);
    Press(1, 60, 60);
    // Frames at 33, 66, ... 990 ms: those past 500 ms (528 ms, the 16th, to the 30th) click.
    EXPECT_EQ(RunFrames(15), 0);
    EXPECT_EQ(RunFrames(15), 15);
    // The release still clicks once, on top of the repeats.
    EXPECT_EQ(ReleaseClicks(60, 60), 1);
    EXPECT_EQ(RunFrames(5), 0);
}

TEST_F(AutoRepeatTest, TheRepeatStartsOnlyPastTheDelay) {
    button->SetAutoRepeat(true);
    Move(60, 60);
    Press(1, 60, 60);
    // Drops the notes of entering and pressing, so that the checks below see only repeats.
    Notes();
    clock.AdvanceMilliseconds(500);
    Frame();
    // Exactly 500 ms is not yet enough; at 501 ms the first repeat comes.
    EXPECT_TRUE(Notes().empty());
    clock.AdvanceMilliseconds(1);
    Frame();
    EXPECT_EQ(Notes(), (Strings{"528,1"}));
}

TEST_F(AutoRepeatTest, MovingOffPausesTheRepeat) {
    button->SetAutoRepeat(true);
    Move(60, 60);
    Press(1, 60, 60);
    EXPECT_EQ(RunFrames(20), 5);  // 528 to 660 ms
    Move(200, 60);
    EXPECT_EQ(RunFrames(10), 0);
    Move(60, 60);
    // Three frames are only 99 ms, yet each one clicks: coming back does not start the half second
    // again.
    EXPECT_EQ(RunFrames(3), 3);
    EXPECT_EQ(ReleaseClicks(60, 60), 1);
}

TEST_F(AutoRepeatTest, WithoutAutoRepeatAHeldButtonClicksOnlyAtTheRelease) {
    Move(60, 60);
    Press(1, 60, 60);
    EXPECT_EQ(RunFrames(30), 0);
    EXPECT_EQ(ReleaseClicks(60, 60), 1);
    // A disabled auto-repeat button does not repeat either.
    button->SetAutoRepeat(true);
    // The release above was a click at this same place, so the next press has to wait to count as
    // a plain one.
    AfterDoubleClickTime();
    Press(1, 60, 60);
    button->Enable(false);
    // 30 frames are 990 ms, well past the delay, with the button held but disabled.
    EXPECT_EQ(RunFrames(30), 0);
}

}  // namespace
