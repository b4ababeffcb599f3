// The scroll bar (parts from one animation, range, layout, arrows with auto-repeat, track
// presses, thumb drags) and the list header button (caption, visual states, three-piece
// drawing), with the list they serve.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "engine/core/EnginePools.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/TextureHandles.h"
#include "engine/res/AnimationData.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiListCtrl.h"
#include "engine/ui/uiListHeaderButton.h"
#include "engine/ui/uiScrollBar.h"
#include "engine/ui/uiTextCtrl.h"
#include "platform/win/Clock.h"
#include "platform/win/Input.h"
#include "tests/engine/ui/UiFixture.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

using uitest::CurrentPainter;
using Strings = std::vector<std::string>;

namespace {

// Registers, once per process, an animation whose frames have the given sizes, all cut from
// one texture, with the resource manager.
void RegisterAnimation(const std::string& name, const std::vector<SIZE>& frames) {
    static std::set<std::string> registered;
    if (!registered.insert(name).second) return;
    ResourceManager* manager = GetResourceManager();
    ASSERT_NE(manager, nullptr);
    static const char kTexture[] = "PUBLIC.listsparts";
    if (!manager->Exists(kResourceTexture, kTexture)) {
        auto texture = std::make_unique<ResourceSource>(kMemoryResourceName);
        texture->object = CreateTexture(64, 64, 0xFF808080);
        ASSERT_NE(texture->object, 0u);
        ASSERT_TRUE(manager->AddResource(kResourceTexture, kTexture, std::move(texture), true));
    }
    auto data = std::make_unique<AnimationData>(0, 0, 0);
    for (const SIZE& size : frames) {
        AnimationFrameRecord frame;
        std::strcpy(frame.texture, kTexture);
        frame.width = size.cx;
        frame.height = size.cy;
        frame.alpha = 255;
        data->AddFrame(frame);
    }
    auto source = std::make_unique<ResourceSource>(kMemoryResourceName);
    source->object = reinterpret_cast<std::uintptr_t>(data.release());
    ASSERT_TRUE(manager->AddResource(kResourceAnimation, QualifyResourceName(name),
                                     std::move(source), true));
}

// Arrows 16 and 18 long, a 20-pixel thumb and a track piece, 14 thick, along the bar.
std::vector<SIZE> BarFrames(bool vertical, int count) {
    std::vector<SIZE> frames;
    const int lengths[] = {16, 20, 18, 8};
    for (int i = 0; i < count; ++i) {
        const int along = lengths[std::min(i / 4, 3)];
        frames.push_back(vertical ? SIZE{14, along} : SIZE{along, 14});
    }
    return frames;
}

// Records the scroll notifications as "h 5" / "v 5".
class BarOwner : public GUI {
public:
    std::int32_t OnNotify(GUI*, int code, NotifyParam p1, NotifyParam) override {
        if (code == NotifyHScroll || code == NotifyVScroll)
            notes.push_back((code == NotifyHScroll ? "h " : "v ") + std::to_string(p1));
        else if (code == NotifyButtonClick)
            notes.push_back("click");
        return 0;
    }
    Strings Take() {
        Strings out;
        out.swap(notes);
        return out;
    }
    Strings notes;
};

class ScrollBarTest : public uitest::RootTest {
protected:
    static void SetUpTestSuite() {
        InitEnginePools();
        RegisterAnimation("lists.hbar", BarFrames(false, 13));
        RegisterAnimation("lists.vbar", BarFrames(true, 13));
        RegisterAnimation("lists.hbar12", BarFrames(false, 12));
        RegisterAnimation("lists.hbar11", BarFrames(false, 11));
    }
    void SetUp() override {
        RootTest::SetUp();
        owner = new BarOwner;
        owner->Create("owner", 400, 300, nullptr, nullptr);
        root->AddChild(owner, 0, 0);
    }
    // A bar of the animation, attached to the owner at (10, 20).
    uiScrollBar* Bar(const char* animation, bool vertical, int minLength = 100) {
        ScrollBarStyle style;
        style.vertical = vertical ? 1 : 0;
        std::strcpy(style.animation, animation);
        auto* bar = new uiScrollBar;
        EXPECT_TRUE(bar->Create("bar", &style, minLength, nullptr));
        std::memset(style.animation, 0, sizeof style.animation);  // the bar keeps a copy
        EXPECT_TRUE(owner->AddChild(bar, 10, 20));
        return bar;
    }
    // Frames at 33 ms each.
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.AdvanceMilliseconds(33);
            Frame();
        }
    }
    void AfterDoubleClickTime() { clock.AdvanceMilliseconds(platform::kDoubleClickMs + 1); }

    platform::ManualClock clock;
    platform::ScopedTimeSource source{&clock};
    BarOwner* owner = nullptr;
};

TEST_F(ScrollBarTest, TheBarIsBuiltFromItsAnimation) {
    ScrollBarStyle style;
    std::strcpy(style.animation, "lists.nothing");
    uiScrollBar missing;
    EXPECT_FALSE(missing.Create("bar", &style, 100, nullptr));
    EXPECT_FALSE(missing.Create("bar", nullptr, 100, nullptr));

    uiScrollBar* h = Bar("lists.hbar", false);
    EXPECT_EQ(h->GetWidth(), 100) << "at least the minimum length";
    EXPECT_EQ(h->GetHeight(), 14);
    EXPECT_FALSE(h->IsVertical());
    EXPECT_STREQ(h->GetRuntimeClass()->name, "uiScrollBar");
    ASSERT_EQ(h->GetChildCount(), 4u);
    EXPECT_STREQ(h->GetChild(0)->GetName(), "SBACK") << "the track at the back";
    EXPECT_FALSE(h->GetTrack()->IsInputEnabled());
    EXPECT_STREQ(h->GetPreviousButton()->GetName(), "SBTN_LAST");
    EXPECT_STREQ(h->GetThumb()->GetName(), "SBTN_MOVE");
    EXPECT_STREQ(h->GetNextButton()->GetName(), "SBTN_NEXT");
    EXPECT_TRUE(h->GetPreviousButton()->IsAutoRepeat());
    EXPECT_TRUE(h->GetNextButton()->IsAutoRepeat());
    EXPECT_FALSE(h->GetThumb()->IsAutoRepeat());
    EXPECT_TRUE(h->GetThumb()->GetFlags2() & kGuiDraggable);
    EXPECT_EQ(h->GetThumb()->GetWidth(), 20);

    uiScrollBar* v = Bar("lists.vbar", true, 10);
    EXPECT_EQ(v->GetWidth(), 14);
    EXPECT_EQ(v->GetHeight(), 16) << "the animation's length when longer";
    EXPECT_TRUE(v->IsVertical());

    uiScrollBar* bare = Bar("lists.hbar12", false);
    EXPECT_EQ(bare->GetChildCount(), 3u) << "twelve frames: no track";
    EXPECT_EQ(bare->GetTrack(), nullptr);

    // Too few frames: the bar does not become a child.
    std::strcpy(style.animation, "lists.hbar11");
    auto shortBar = std::make_unique<uiScrollBar>();
    EXPECT_TRUE(shortBar->Create("short", &style, 100, nullptr));
    EXPECT_FALSE(owner->AddChild(shortBar.get(), 0, 0));
    EXPECT_EQ(owner->GetChildIndex(shortBar.get()), -1);

    // A bar with a picture of its own builds no parts.
    auto pictured = std::make_unique<uiScrollBar>();
    ASSERT_TRUE(pictured->CreateFromAnimation("pictured", "lists.hbar", 0, 0, nullptr, nullptr));
    EXPECT_TRUE(owner->AddChild(pictured.get(), 0, 0));
    EXPECT_EQ(pictured->GetChildCount(), 0u);
    pictured->SetRange(10, 1, 1);
    pictured->SetPosition(4);
    EXPECT_EQ(pictured->GetPosition(), 4);
    owner->RemoveChild(pictured.get(), false);
}

TEST_F(ScrollBarTest, RangesClampPageStepAndPosition) {
    uiScrollBar* bar = Bar("lists.hbar", false);
    const struct {
        int range, page, step;
        int wantRange, wantPage, wantStep;
    } cases[] = {
        {0, 10, 1, 0, 0, 0},     {-5, 10, 1, 0, 0, 0},         {5, 10, 1, 5, 5, 1},
        {100, 0, -3, 100, 1, 1}, {100, 10, 200, 100, 10, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + "," + std::to_string(c.page) + "," +
                     std::to_string(c.step));
        EXPECT_EQ(bar->SetRange(c.range, c.page, c.step), 1);
        EXPECT_EQ(bar->GetRange(), c.wantRange);
        EXPECT_EQ(bar->GetPage(), c.wantPage);
        EXPECT_EQ(bar->GetStep(), c.wantStep);
    }
    // A position beyond a new, smaller range comes back into it; none is reported.
    bar->SetRange(100, 10, 1);
    bar->SetPosition(80);
    bar->SetRange(30, 10, 1);
    EXPECT_EQ(bar->GetPosition(), 30);
    bar->SetPosition(-4);
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->SetPosition(31);
    EXPECT_EQ(bar->GetPosition(), 30);
    EXPECT_TRUE(owner->Take().empty());

    // An empty range disables the arrows, hides the thumb and sits at 0.
    bar->SetRange(0, 10, 1);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_FALSE(bar->GetPreviousButton()->IsEnabled());
    EXPECT_FALSE(bar->GetNextButton()->IsEnabled());
    EXPECT_EQ(bar->GetPreviousButton()->GetAnimation()->GetCurrentIndex(), 3);
    EXPECT_FALSE(bar->GetThumb()->IsVisible());
    bar->SetPosition(5);
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->SetRange(10, 1, 1);
    EXPECT_TRUE(bar->GetNextButton()->IsEnabled());
    EXPECT_TRUE(bar->GetThumb()->IsVisible());
    EXPECT_TRUE(bar->GetThumb()->GetFlags2() & kGuiDraggable);
}

TEST_F(ScrollBarTest, PartsAreLaidOutAlongTheBar) {
    uiScrollBar* bar = Bar("lists.hbar", false);  // 100 long: 46 pixels for the thumb to travel
    // The thumb at 16 + truncate(46 * position / range).
    const struct {
        int range, position, thumbX;
    } cases[] = {
        {100, 0, 16}, {100, 50, 39}, {100, 33, 31}, {100, 100, 62}, {7, 3, 35},  // 19.71
        {7, 6, 55},                                                              // 39.43
        {3, 1, 31},                                                              // 15.33
        {3, 2, 46},                                                              // 30.67
        {1, 1, 62},
    };
    for (const auto& c : cases) {
        bar->SetRange(c.range, 10, 1);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->GetThumb()->GetX(), c.thumbX) << c.range << " " << c.position;
        EXPECT_EQ(bar->GetThumb()->GetY(), 0);
    }
    bar->SetRange(100, 10, 1);
    EXPECT_EQ(bar->GetPreviousButton()->GetX(), 0);
    EXPECT_EQ(bar->GetNextButton()->GetX(), 82);
    EXPECT_EQ(bar->GetTrack()->GetX(), 16);
    EXPECT_EQ(bar->GetTrack()->GetWidth(), 66);
    EXPECT_TRUE(bar->GetTrack()->GetFlags() & kGuiStretch);

    // Resizing keeps the thickness and lays the parts out again.
    bar->SetPosition(50);
    EXPECT_TRUE(bar->SetSize(160, 40));
    EXPECT_EQ(bar->GetHeight(), 14);
    EXPECT_EQ(bar->GetThumb()->GetX(), 16 + 53);  // (160 - 54) / 2
    EXPECT_EQ(bar->GetNextButton()->GetX(), 142);
    EXPECT_EQ(bar->GetTrack()->GetWidth(), 126);
    bar->SetSize(55, 0);
    EXPECT_TRUE(bar->GetThumb()->IsVisible()) << "one pixel to travel";
    bar->SetSize(54, 0);
    EXPECT_FALSE(bar->GetThumb()->IsVisible()) << "no room between the arrows";
    bar->SetSize(100, 0);
    EXPECT_TRUE(bar->GetThumb()->IsVisible());

    uiScrollBar* v = Bar("lists.vbar", true);
    v->SetPosition(100);
    EXPECT_EQ(v->GetThumb()->GetY(), 62);
    EXPECT_EQ(v->GetNextButton()->GetY(), 82);
    EXPECT_EQ(v->GetTrack()->GetY(), 16);
    EXPECT_EQ(v->GetTrack()->GetHeight(), 66);
    v->SetSize(40, 120);
    EXPECT_EQ(v->GetWidth(), 14);
    EXPECT_EQ(v->GetHeight(), 120);
}

TEST_F(ScrollBarTest, ArrowsStepAndAlwaysReport) {
    uiScrollBar* bar = Bar("lists.hbar", false);  // at (10, 20)
    bar->SetRange(20, 10, 5);
    Click(15, 25);  // the previous arrow, at 0
    EXPECT_EQ(owner->Take(), (Strings{"h 0"}));
    AfterDoubleClickTime();
    Click(100, 25);  // the next arrow
    AfterDoubleClickTime();
    Click(100, 25);
    AfterDoubleClickTime();
    Click(100, 25);
    AfterDoubleClickTime();
    Click(100, 25);
    AfterDoubleClickTime();
    Click(100, 25);
    EXPECT_EQ(owner->Take(), (Strings{"h 5", "h 10", "h 15", "h 20", "h 20"}));
    AfterDoubleClickTime();
    Click(15, 25);
    EXPECT_EQ(owner->Take(), (Strings{"h 15"}));

    uiScrollBar* v = Bar("lists.vbar", true);  // at (10, 20), 100 high
    AfterDoubleClickTime();
    Click(15, 110);
    EXPECT_EQ(owner->Take(), (Strings{"v 1"}));

    // A disabled bar reports nothing.
    bar->SetRange(0, 0, 0);
    v->Show(false);
    AfterDoubleClickTime();
    Click(100, 25);
    EXPECT_TRUE(owner->Take().empty());
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsAfterHalfASecond) {
    uiScrollBar* bar = Bar("lists.hbar", false);
    Move(100, 25);
    Press(1, 100, 25);
    RunFrames(15);  // 495 ms
    EXPECT_TRUE(owner->Take().empty());
    RunFrames(15);  // 528 ms to 990 ms: once a frame
    EXPECT_EQ(owner->Take().size(), 15u);
    Release(1, 100, 25);
    EXPECT_EQ(owner->Take(), (Strings{"h 16"}));
    EXPECT_EQ(bar->GetPosition(), 16);
}

TEST_F(ScrollBarTest, TrackPressesMoveByAPage) {
    // 160 long at screen x 10: 106 pixels of travel, the thumb at 16 + 106 * position / 100.
    uiScrollBar* bar = Bar("lists.hbar", false, 160);
    bar->SetRange(100, 30, 1);
    bar->SetPosition(50);  // thumb at 69
    const struct {
        int x;
        const char* note;
    } presses[] = {
        {40, "h 20"},   // left of the thumb: it goes to 37
        {30, "h 0"},    // left again, clamped: 16
        {140, "h 30"},  // right of it: 47
        {140, "h 60"},  // 79
    };
    for (const auto& p : presses) {
        AfterDoubleClickTime();
        Click(p.x, 25);
        EXPECT_EQ(owner->Take(), (Strings{p.note})) << p.x;
    }
    // With presses on the thumb reaching the bar: up to the end, and at the end once more.
    bar->GetThumb()->EnableInput(false);
    for (const char* note : {"h 90", "h 100", "h 100"}) {
        AfterDoubleClickTime();
        Click(150, 25);
        EXPECT_EQ(owner->Take(), (Strings{note}));
    }
    // Exactly on the thumb's left edge: no change, reported all the same.
    bar->SetPosition(50);  // thumb at 69, screen 79
    AfterDoubleClickTime();
    Click(79, 25);
    EXPECT_EQ(owner->Take(), (Strings{"h 50"}));
    // Only while there is a range.
    bar->SetRange(0, 0, 0);
    AfterDoubleClickTime();
    Click(120, 25);
    EXPECT_TRUE(owner->Take().empty());

    // A vertical bar at screen y 50 compares y with the thumb's top, 16 + 46 * position / 100
    // into the bar; the arrows cover 50 to 66 and 132 to 150.
    uiScrollBar* v = Bar("lists.vbar", true);
    v->MoveTo(200, 50);
    v->SetRange(100, 30, 1);
    v->SetPosition(50);  // thumb top at 89
    const struct {
        int y;
        const char* note;
    } vertical[] = {
        {70, "v 20"},   // above it: the thumb goes to 75
        {120, "v 50"},  // below it: back to 89
    };
    for (const auto& p : vertical) {
        AfterDoubleClickTime();
        Click(205, p.y);
        EXPECT_EQ(owner->Take(), (Strings{p.note})) << p.y;
    }
    v->GetThumb()->EnableInput(false);
    AfterDoubleClickTime();
    Click(205, 89);
    EXPECT_EQ(owner->Take(), (Strings{"v 50"})) << "on the thumb's top edge";
}

TEST_F(ScrollBarTest, DraggingTheThumbMapsItsPlaceToThePosition) {
    uiScrollBar* bar = Bar("lists.hbar", false);  // screen 10..110; thumb 26..46 at 0
    // Pressed 5 pixels into the thumb; its left edge follows the mouse - 5.
    Press(1, 31, 25);
    Move(54, 30);  // thumb at 49: offset 23 of 46
    Frame();
    EXPECT_EQ(owner->Take(), (Strings{"h 50"}));
    EXPECT_EQ(bar->GetThumb()->GetScreenX(), 49);
    EXPECT_EQ(bar->GetThumb()->GetScreenY(), 20) << "held at the bar";
    Move(55, 40);  // offset 24: 52.17 -> 52
    Frame();
    EXPECT_EQ(owner->Take(), (Strings{"h 52"}));
    Move(56, 25);  // 54.3: 54, then no change, no report
    Frame();
    Move(56, 20);
    Frame();
    EXPECT_EQ(owner->Take(), (Strings{"h 54"}));
    Move(300, 25);  // past the end: stops at the next arrow
    Frame();
    EXPECT_EQ(owner->Take(), (Strings{"h 100"}));
    EXPECT_EQ(bar->GetThumb()->GetScreenX(), 72);
    Move(0, 25);  // past the start
    Frame();
    EXPECT_EQ(owner->Take(), (Strings{"h 0"}));
    EXPECT_EQ(bar->GetThumb()->GetScreenX(), 26);
    Release(1, 0, 25);
    EXPECT_EQ(bar->GetPosition(), 0);

    // A bar too short for its thumb has no track to map a drag onto: nothing changes.
    bar->SetPosition(50);
    bar->SetSize(54, 0);
    POINT p{40, 20};
    bar->OnChildDrag(bar->GetThumb(), &p);
    EXPECT_EQ(bar->GetPosition(), 50);
    EXPECT_TRUE(owner->Take().empty());
    bar->SetSize(100, 0);

    // Range 7 over 46 pixels of travel: the drag step at screen x P is clamped to 26 ... 72
    // and maps to truncate((P - 26) / 46 * 7); only a change is reported.
    bar->SetRange(7, 1, 1);
    bar->SetPosition(0);
    const struct {
        LONG x, placedX;
        int position;
        const char* note;
    } steps[] = {
        {26, 26, 0, nullptr}, {33, 33, 1, "h 1"},    {32, 32, 0, "h 0"}, {71, 71, 6, "h 6"},
        {72, 72, 7, "h 7"},   {200, 72, 7, nullptr}, {0, 26, 0, "h 0"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        POINT at{step.x, 20};
        bar->OnChildDrag(bar->GetThumb(), &at);
        EXPECT_EQ(at.x, step.placedX);
        EXPECT_EQ(bar->GetPosition(), step.position);
        EXPECT_EQ(owner->Take(), step.note ? Strings{step.note} : Strings{});
    }
    bar->SetRange(100, 10, 1);

    // A vertical bar drags along y, holding x.
    uiScrollBar* v = Bar("lists.vbar", true);
    v->MoveTo(200, 50);  // screen y 50..150, thumb 66..86
    v->SetRange(10, 1, 1);
    AfterDoubleClickTime();
    Press(1, 205, 70);
    Move(230, 96);  // thumb at 92: offset 26 of 46 -> 5.65 -> 5
    Frame();
    EXPECT_EQ(owner->Take(), (Strings{"v 5"}));
    EXPECT_EQ(v->GetThumb()->GetScreenX(), 200);
    Release(1, 230, 96);
}

TEST_F(ScrollBarTest, BarsOfOddLengthsPlaceTheThumbByTruncation) {
    // The thumb at 16 + truncate((length - 54) * position / range); shown only while it has
    // at least one pixel to travel.
    const struct {
        int length, range, position, thumbX;
        bool shown;
    } cases[] = {
        {101, 100, 50, 39, true},   // 23.5
        {101, 3, 1, 31, true},      // 15.67
        {101, 3, 2, 47, true},      // 31.33
        {101, 3, 3, 63, true},      // the whole 47
        {57, 100, 99, 18, true},    // 2.97
        {57, 100, 100, 19, true},   // 3
        {55, 100, 99, 16, true},    // 0.99
        {55, 100, 100, 17, true},   // 1
        {54, 100, 100, 16, false},  // nothing to travel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.range) + " " +
                     std::to_string(c.position));
        uiScrollBar* bar = Bar("lists.hbar", false, c.length);
        ASSERT_EQ(bar->GetWidth(), c.length);
        bar->SetRange(c.range, 1, 1);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->GetThumb()->GetX(), c.thumbX);
        EXPECT_EQ(bar->GetThumb()->IsVisible(), c.shown);
        EXPECT_EQ(bar->GetNextButton()->GetX(), c.length - 18);
        owner->RemoveChild(bar, true);
    }
}

TEST_F(ScrollBarTest, VeryLargeRangesNeitherOverflowNorLosePrecision) {
    constexpr int kMax = 2147483647;
    uiScrollBar* bar = Bar("lists.hbar", false);  // screen 10..110, 46 pixels of travel
    ASSERT_EQ(bar->SetRange(kMax, kMax, kMax), 1);
    EXPECT_EQ(bar->GetPage(), kMax);
    EXPECT_EQ(bar->GetStep(), kMax);

    // The thumb at 16 + truncate(46 * position / range), the ratio in double precision.
    const struct {
        int position, thumbX;
    } places[] = {
        {1, 16}, {1073741823, 38}, {1073741824, 39}, {kMax - 1, 61}, {kMax, 62},
    };
    for (const auto& c : places) {
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->GetThumb()->GetX(), c.thumbX) << c.position;
    }

    // Arrows and track presses step by the whole range and stop at its ends.
    bar->GetThumb()->EnableInput(false);  // presses on the thumb reach the bar
    const struct {
        int from, x;
        const char* note;
    } presses[] = {
        {kMax, 100, "h 2147483647"},      // the next arrow at the end
        {kMax - 1, 100, "h 2147483647"},  // one short of it
        {kMax, 15, "h 0"},                // the previous arrow
        {0, 15, "h 0"},
        {1073741823, 80, "h 2147483647"},  // right of the thumb's edge (48 on screen)
        {kMax, 30, "h 0"},                 // left of it (72)
        {1, 30, "h 2147483647"},           // right of it (26), from the start
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(std::to_string(p.from) + " at " + std::to_string(p.x));
        bar->SetPosition(p.from);
        AfterDoubleClickTime();
        Click(p.x, 25);
        EXPECT_EQ(owner->Take(), (Strings{p.note}));
        EXPECT_EQ(bar->GetPosition(), std::stoi(p.note + 2));
    }

    // A drag to offset d of 46 maps to truncate(d / 46 * range).
    bar->SetPosition(0);
    const struct {
        LONG offset;
        int position;
    } drags[] = {
        {1, 46684427}, {23, 1073741823}, {45, 2100799219}, {46, kMax}, {0, 0},
    };
    for (const auto& d : drags) {
        POINT at{26 + d.offset, 20};
        bar->OnChildDrag(bar->GetThumb(), &at);
        EXPECT_EQ(bar->GetPosition(), d.position) << d.offset;
    }
    owner->Take();

    // The same along a vertical bar.
    uiScrollBar* v = Bar("lists.vbar", true);  // screen y 20..120
    v->SetRange(kMax, kMax, kMax);
    v->SetPosition(kMax);
    AfterDoubleClickTime();
    Click(15, 110);
    EXPECT_EQ(owner->Take(), (Strings{"v 2147483647"}));
}

// The list with a vertical bar as its owner wires them: the bar's range follows the list's
// content, the list's offset follows the bar.
class ScrolledList : public GUI {
public:
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam) override {
        if (code == NotifyListEvent && p1 == ContentChanged && bar) {
            SIZE range;
            list->GetScrollRange(&range);
            bar->SetRange(range.cy, 10, 1);
        } else if (code == NotifyVScroll && sender == bar) {
            list->SetScrollOffset(0, -bar->GetPosition());
        }
        return 0;
    }
    uiListCtrl* list = nullptr;
    uiScrollBar* bar = nullptr;
};

TEST_F(ScrollBarTest, TheBarScrollsAListToItsLastRow) {
    auto* panel = new ScrolledList;
    panel->Create("panel", 300, 200, nullptr, nullptr);
    root->AddChild(panel, 0, 0);
    ScrollBarStyle style;
    std::strcpy(style.animation, "lists.vbar");
    auto* bar = new uiScrollBar;
    ASSERT_TRUE(bar->Create("bar", &style, 100, nullptr));
    ASSERT_TRUE(panel->AddChild(bar, 200, 0));  // screen y 0..100, travel 46
    panel->bar = bar;
    auto* list = new uiListCtrl;
    list->Create("uiListCtrl", 200, 100, nullptr, nullptr);
    panel->list = list;
    panel->AddChild(list, 0, 0);
    list->SetColumnWidth(list->AddColumn(nullptr), 200);
    for (int i = 0; i < 30; ++i) list->AddRow("row", false);
    EXPECT_EQ(bar->GetRange(), 30 * 18 - 82) << "the rows below the 82 visible pixels";

    Press(1, 205, 20);  // on the thumb (16..36), 4 pixels in
    Move(205, 200);     // far past the end
    Frame();
    EXPECT_EQ(bar->GetPosition(), 458);
    EXPECT_EQ(list->GetScrollOffset().y, -458);
    Release(1, 205, 200);
    // The last row ends on the list's bottom edge.
    ListRow* last = list->GetPrevRow(nullptr);
    const POINT bottom{5, 99}, below{5, 100};
    EXPECT_EQ(list->RowAtPoint(&bottom), last);
    EXPECT_EQ(list->RowAtPoint(&below), nullptr);

    // Fewer rows: the range shrinks and pulls the position back; the owner follows on the
    // next report.
    list->DeleteAllRows();
    EXPECT_EQ(bar->GetRange(), 0);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_FALSE(bar->GetThumb()->IsVisible());
}

// --- The list header button ----------------------------------------------------------------

class TestHeader : public uitest::Pictured<uiListHeaderButton> {};

constexpr int kPieceWidths[] = {4, 2, 5};  // left cap, middle, right cap

class HeaderTest : public uitest::RootTest {
protected:
    static void SetUpTestSuite() { InitEnginePools(); }
    void SetUp() override {
        RootTest::SetUp();
        font = CreateXFont("宋体", 12, 0);  // 6 pixels a byte, 12 high
        ASSERT_NE(font, 0);
        CurrentPainter()->defaultFont = font;
        list = new uiListCtrl;
        list->Create("uiListCtrl", 300, 120, nullptr, nullptr);
        root->AddChild(list, 10, 20);
    }
    void TearDown() override {
        RootTest::TearDown();
        FreeXFont(font);
    }
    // A header of nine pictures: caps 4 and 5 wide, a 2-pixel middle, all 18 high.
    TestHeader* Header(const char* title, int frames = 9, int width = 50, int height = 18) {
        auto* h = new TestHeader;
        std::vector<uitest::TestFrame> pictures;
        for (int i = 0; i < frames; ++i) pictures.push_back({kPieceWidths[i % 3], 18});
        h->Picture(pictures);
        h->Create(title, width, height, nullptr, nullptr);
        return h;
    }
    // The header's pictures drawn: "texture@x,y wxh".
    static Strings Pieces() {
        Strings out;
        for (const auto& b : CurrentPainter()->blits)
            out.push_back(std::to_string(b.texture) + "@" + std::to_string(b.x) + "," +
                          std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
                          std::to_string(b.h));
        return out;
    }
    void DrawAll() {
        root->Invalidate(nullptr, true);
        Frame();
    }

    HXFONT font = 0;
    uiListCtrl* list = nullptr;
};

TEST_F(HeaderTest, TheCaptionIsTheTitleCentredOnTheButton) {
    TestHeader* header = Header("会员");
    const ListHeaderItem item{0, header, 0};
    ASSERT_EQ(list->AddColumn(&item), 0);
    uiTextCtrl* caption = header->GetCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetParent(), header);
    EXPECT_STREQ(caption->GetName(), "标题栏内容");
    EXPECT_STREQ(caption->GetText(), "会员");
    EXPECT_EQ(caption->GetTextColor(), 0xFF000000u);
    EXPECT_FALSE(caption->IsInputEnabled()) << "presses reach the header";
    // 24 x 12 of text on 50 x 18: (26 / 2, 6 / 2).
    EXPECT_EQ(caption->GetX(), 13);
    EXPECT_EQ(caption->GetY(), 3);
    EXPECT_EQ(caption->GetWidth(), 50) << "the caption takes the button's size";
    list->SetColumnWidth(0, 80);
    EXPECT_EQ(caption->GetWidth(), 80);
    EXPECT_EQ(caption->GetHeight(), 18);
    EXPECT_STREQ(header->GetRuntimeClass()->name, "uiButton");
    DrawAll();
    ASSERT_FALSE(CurrentPainter()->texts.empty());
    const auto& text = CurrentPainter()->texts.back();
    EXPECT_EQ(text.text, "会员");
    EXPECT_EQ(text.argb, 0xFF000000u);
    EXPECT_EQ(text.x, 10 + 13);
    EXPECT_EQ(text.y, 20 + 3);
}

TEST_F(HeaderTest, TheCaptionIsCentredWithHalvesTruncatedTowardsZero) {
    // Text 6 pixels a byte and 12 high: ((width - 6n) / 2, (height - 12) / 2).
    const struct {
        const char* title;
        int width, height, x, y;
    } cases[] = {
        {"abc", 50, 18, 16, 3},          // even halves
        {"a", 51, 19, 22, 3},            // 22.5 and 3.5
        {"abcdefghijk", 51, 18, -7, 3},  // 66 wide: -7.5 towards zero, not -8
        {"abcdefghijk", 50, 9, -8, -1},  // -8 exactly; -1.5 towards zero, not -2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + std::string(" on ") + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        TestHeader* header = Header(c.title, 9, c.width, c.height);
        ASSERT_TRUE(root->AddChild(header, 0, 0));
        uiTextCtrl* caption = header->GetCaption();
        ASSERT_NE(caption, nullptr);
        EXPECT_STREQ(caption->GetText(), c.title);
        EXPECT_EQ(caption->GetX(), c.x);
        EXPECT_EQ(caption->GetY(), c.y);
        root->RemoveChild(header, true);
    }
}

TEST_F(HeaderTest, AHeaderMadeFromItsAnimationResourceHeadsAColumn) {
    // The way an owner makes one: all frames of the animation, 50 wide, the picture's height.
    RegisterAnimation("lists.header", std::vector<SIZE>(9, SIZE{6, 20}));
    auto* header = new uiListHeaderButton;
    ASSERT_TRUE(header->CreateFromAnimation("昵称", "lists.header", 50, 0, nullptr, nullptr));
    EXPECT_EQ(header->GetHeight(), 20);
    EXPECT_EQ(header->GetFrameCount(), 9u);
    const ListHeaderItem item{0, header, 0};
    ASSERT_EQ(list->AddColumn(&item), 0);
    EXPECT_EQ(list->SetColumnWidth(0, 80), 50);
    EXPECT_EQ(list->GetHeaderHeight(), 20);
    EXPECT_STREQ(header->GetCaption()->GetText(), "昵称");
    DrawAll();
    EXPECT_EQ(CurrentPainter()->blits.size(), 3u);
}

TEST_F(HeaderTest, StatesFollowTheMouseAndTheDisabledStateShowsAsNormal) {
    TestHeader* header = Header("h");
    const struct {
        int state, shown;
    } states[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 0}, {-1, 0}, {2, 2}};
    for (const auto& s : states) {
        header->SetState(s.state, true);
        EXPECT_EQ(header->GetVisualState(), s.shown) << s.state;
    }
    header->SetState(0, true);
    const ListHeaderItem item{0, header, 0};
    list->AddColumn(&item);
    Move(30, 25);
    EXPECT_EQ(header->GetVisualState(), 1);
    Press(1, 30, 25);
    EXPECT_EQ(header->GetVisualState(), 2);
    Release(1, 30, 25);
    EXPECT_EQ(header->GetVisualState(), 1);
    EXPECT_EQ(list->GetSortState(0), 1) << "the list heard the click";
    Move(200, 100);
    EXPECT_EQ(header->GetVisualState(), 0);
    header->Enable(false);
    EXPECT_EQ(header->GetVisualState(), 0);

    // The button's own click says nothing.
    uitest::RecordingElement* target = uitest::Make("target");
    root->AddChild(target, 0, 0);
    header->SetNotifyTarget(target);
    uitest::ClearCalls();
    header->OnClick();
    EXPECT_TRUE(uitest::CallsOf("target:").empty());
}

TEST_F(HeaderTest, ThreePiecesAreDrawnForTheVisualState) {
    TestHeader* header = Header("h");
    const ListHeaderItem item{0, header, 0};
    list->AddColumn(&item);  // at screen (10, 20), 50 wide
    DrawAll();
    // Caps 4 and 5 wide at their own size, the middle repeated over the 41 pixels between.
    EXPECT_EQ(Pieces(), (Strings{"1@10,20 0x0", "2@14,20 41x18", "3@55,20 0x0"}));
    header->SetState(2, true);
    DrawAll();
    EXPECT_EQ(Pieces(), (Strings{"7@10,20 0x0", "8@14,20 41x18", "9@55,20 0x0"}));
    list->SetColumnWidth(0, 8);  // narrower than its caps: no middle
    DrawAll();
    EXPECT_EQ(Pieces(), (Strings{"7@10,20 0x0", "9@13,20 0x0"}));

    // Fewer than nine pictures: only the caption.
    list->DeleteAllRows();
    TestHeader* few = Header("few", 8);
    const ListHeaderItem second{0, few, 0};
    list->AddColumn(&second);
    DrawAll();
    for (const auto& b : CurrentPainter()->blits) EXPECT_LT(b.x, 18) << "nothing from the second";
}

}  // namespace
