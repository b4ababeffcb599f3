// Check boxes and radio groups: toggling, group selection by class record and group number,
// the check-change notification and the frame sounds.
#include <gtest/gtest.h>

#include "engine/ui/uiPushButton.h"
#include "platform/win/Clock.h"
#include "platform/win/Input.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;
using Sounds = std::vector<DWORD>;

namespace {

constexpr DWORD kOffSound = 201, kOnSound = 202;

// A push button with the push button's record whose group and checkability a test sets.
class TestPush : public uitest::Pictured<uiPushButton> {
public:
    void Join(int g) { group = g; }
    void SetCheckable(bool on) { checkable = on; }
};

// A derived control with a record of its own: never in a push-button group.
class OwnRecordPush : public TestPush {
public:
    static const RuntimeClass classOwn;
    const RuntimeClass* GetRuntimeClass() const override { return &classOwn; }
};
const RuntimeClass OwnRecordPush::classOwn = {"OwnRecordPush", sizeof(OwnRecordPush),
                                              &uiPushButton::classuiPushButton};

class PushButtonTest : public uitest::OwnerTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(FakeSound::Load()); }
    static void TearDownTestSuite() { FakeSound::Unload(); }
    // Button i sits at (10 + 30 i, 10), 20 x 20.
    template <class T = TestPush>
    T* Add(const char* name, int group) {
        auto* b = new T;
        b->Create(name, 20, 20, nullptr, nullptr);
        b->Picture({{20, 20, kOffSound}, {20, 20, kOnSound}});
        b->Join(group);
        owner->AddChild(b, 10 + 30 * static_cast<int>(owner->GetChildCount()), 10);
        return b;
    }
    void ClickOn(const GUI* b) {
        AfterDoubleClickTime();
        Click(b->GetX() + 5, b->GetY() + 5);
    }
    // The check-change notifications as "name,state".
    static Strings Changes() {
        Strings out;
        for (const std::string& c : CallsOf("owner:Notify(")) {
            if (c.find(",529,") == std::string::npos) continue;
            const std::size_t comma = c.find(',');
            out.push_back(c.substr(0, comma) + "," + c.substr(comma + 5, 1));
        }
        ClearCalls();
        return out;
    }
    template <class... B>
    static std::vector<bool> Checks(const B*... b) {
        return {b->IsChecked()...};
    }
};

TEST_F(PushButtonTest, AnUngroupedButtonTogglesOnEachClick) {
    TestPush* b = Add("box", -1);
    ClearCalls();
    FakeSound::TakePlayed();
    ClickOn(b);
    EXPECT_TRUE(b->IsChecked());
    EXPECT_EQ(b->ShownFrame(), 1);
    EXPECT_EQ(Changes(), (Strings{"box,1"}));
    EXPECT_EQ(FakeSound::TakePlayed(), (Sounds{kOnSound}));
    ClickOn(b);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_EQ(b->ShownFrame(), 0);
    EXPECT_EQ(Changes(), (Strings{"box,0"}));
    EXPECT_EQ(FakeSound::TakePlayed(), (Sounds{kOffSound}));
    // SetCheck sets the state without a notification.
    EXPECT_EQ(b->SetCheck(true), 1);
    EXPECT_EQ(b->ShownFrame(), 1);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(PushButtonTest, AMutedRootChecksWithoutSound) {
    TestPush* b = Add("box", -1);
    root->EnableSound(false);
    FakeSound::TakePlayed();
    ClickOn(b);
    b->SetCheck(false);
    EXPECT_EQ(b->ShownFrame(), 0);
    EXPECT_TRUE(FakeSound::TakePlayed().empty());
}

TEST_F(PushButtonTest, AGroupHasExactlyOneButtonOn) {
    TestPush* a = Add("a", 1);
    TestPush* b = Add("b", 1);
    TestPush* c = Add("c", 1);
    TestPush* other = Add("other", 2);
    auto* own = Add<OwnRecordPush>("own", 1);
    other->SetCheck(true);
    own->SetCheck(true);
    ClearCalls();
    ClickOn(a);
    EXPECT_EQ(Checks(a, b, c), (std::vector<bool>{true, false, false}));
    ClickOn(c);
    EXPECT_EQ(Checks(a, b, c), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Changes(), (Strings{"a,1", "c,1"}));
    EXPECT_EQ(c->ShownFrame(), 1);
    EXPECT_EQ(a->ShownFrame(), 0);
    // Clicking the one that is on leaves it on and still notifies.
    ClickOn(c);
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(Changes(), (Strings{"c,1"}));
    // Off never comes from SetCheck on a grouped button; on selects it.
    EXPECT_EQ(c->SetCheck(false), 1);
    EXPECT_EQ(Checks(a, b, c), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(b->SetCheck(true), 1);
    EXPECT_EQ(Checks(a, b, c), (std::vector<bool>{false, true, false}));
    // Another group number and another class record are untouched throughout.
    EXPECT_TRUE(other->IsChecked());
    EXPECT_TRUE(own->IsChecked());
    EXPECT_TRUE(Changes().empty());
}

TEST_F(PushButtonTest, HiddenMembersStayInTheGroupAndRemovedOnesLeaveIt) {
    TestPush* a = Add("a", 1);
    TestPush* b = Add("b", 1);
    TestPush* c = Add("c", 1);
    b->SetCheck(true);
    // A hidden member is still a child of the parent: selecting another switches it off.
    b->Show(false);
    ClickOn(a);
    EXPECT_EQ(Checks(a, b, c), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(b->ShownFrame(), 0);
    // Clicking where the hidden one sits reaches the owner, not the button.
    ClickOn(b);
    EXPECT_EQ(Checks(a, b, c), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Changes(), (Strings{"a,1"}));
    // The selected member taken out and deleted: the group goes on without it, none on.
    owner->RemoveChild(a, false);
    delete a;
    EXPECT_EQ(Checks(b, c), (std::vector<bool>{false, false}));
    ClickOn(c);
    EXPECT_EQ(Checks(b, c), (std::vector<bool>{false, true}));
    EXPECT_EQ(Changes(), (Strings{"c,1"}));
    // A member taken out but kept is alone: selecting it leaves the group as it was.
    owner->RemoveChild(b, false);
    EXPECT_EQ(b->SetCheck(true), 1);
    EXPECT_TRUE(c->IsChecked());
    // Put back, it is a member again.
    owner->AddChild(b, 200, 10);
    EXPECT_EQ(b->SetCheck(true), 1);
    EXPECT_EQ(Checks(b, c), (std::vector<bool>{true, false}));
}

TEST_F(PushButtonTest, AGroupIsMadeOnlyOfSiblings) {
    TestPush* a = Add("a", 1);
    RecordingElement* plain = Make("plain", 20, 20);  // not a push button: passed over
    owner->AddChild(plain, 10 + 30 * static_cast<int>(owner->GetChildCount()), 10);
    TestPush* b = Add("b", 1);
    TestPush* fixed = Add("fixed", 1);
    fixed->SetCheckable(false);
    // The same group number under another parent is another group.
    RecordingElement* panel = Make("panel", 100, 40);
    owner->AddChild(panel, 0, 100);
    auto* cousin = new TestPush;
    cousin->Create("cousin", 20, 20, nullptr, nullptr);
    cousin->Picture({{20, 20}, {20, 20}});
    cousin->Join(1);
    panel->AddChild(cousin, 10, 110);
    cousin->SetCheck(true);
    ClearCalls();
    const struct {
        GUI* clicked;
        std::vector<bool> checks;  // a, b, fixed, cousin
        Strings changes;
    } steps[] = {
        {b, {false, true, false, true}, {"b,1"}},
        {a, {true, false, false, true}, {"a,1"}},
        {fixed, {true, false, false, true}, {}},  // not checkable: not selected either
        {a, {true, false, false, true}, {"a,1"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.clicked->GetName());
        ClickOn(s.clicked);
        EXPECT_EQ(Checks(a, b, fixed, cousin), s.checks);
        EXPECT_EQ(Changes(), s.changes);
        EXPECT_EQ(b->ShownFrame(), b->IsChecked() ? 1 : 0);
        EXPECT_EQ(cousin->ShownFrame(), 1);
    }
}

TEST_F(PushButtonTest, AGroupedButtonWithoutParentSwitchesOnlyItself) {
    TestPush lone;
    lone.Create("lone", 20, 20, nullptr, nullptr);
    lone.Picture({{20, 20}, {20, 20}});
    lone.Join(3);
    EXPECT_EQ(lone.SetCheck(true), 1);
    EXPECT_EQ(lone.ShownFrame(), 1);
}

TEST_F(PushButtonTest, AButtonThatIsNotCheckableOnlyReportsTheMouse) {
    TestPush* b = Add("box", -1);
    b->SetCheckable(false);
    ClearCalls();
    ClickOn(b);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_EQ(b->ShownFrame(), 0);
    EXPECT_EQ(CallsOf("owner:Notify(box,259,").size(), 3u);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(PushButtonTest, EveryMouseKindStillReachesTheOwner) {
    TestPush* b = Add("box", -1);
    ClearCalls();
    ClickOn(b);
    Strings kinds;
    for (const std::string& c : CallsOf("owner:Notify(box,259,")) kinds.push_back(c.substr(0, 1));
    EXPECT_EQ(kinds, (Strings{"1", "0", "2"}));
    EXPECT_STREQ(b->GetRuntimeClass()->name, "uiPushButton");
    EXPECT_TRUE(b->IsKindOf(&GUI::classGUI));
}

}  // namespace
