// Skinned panels laid out from their frame count, and the texture-rectangle control.
#include <gtest/gtest.h>

#include "engine/ui/uiQuadCtrl.h"
#include "engine/ui/uiStyleCtrl.h"
#include "tests/engine/ui/UiFixture.h"

using namespace core;
using namespace ui;

using uitest::CurrentPainter;

namespace {

// Checks which rectangles a skinned panel paints for a given number of frames, and how a
// texture-rectangle control accepts, refuses, sizes and draws its quad. Controls are hung under
// the fixture's root at (20, 30), a frame is run, and the blits recorded by the fake painter are
// compared with expected positions. Layout cases attach and delete their own panel in turn, while
// the quad tests share one control that the fixture creates after the base setup.
class TestStyle : public uitest::Pictured<uiStyleCtrl> {
public:
    // Sets the inherited flag directly. Two or three frames can run across or down, and the count
    // alone does not say which.
    void SetVertical(bool on) { vertical = on; }
};

// One drawn piece: texture (frame + 1) and its rectangle.
struct Drawn {
    HTEXTURE texture;
    int x, y, w, h;
    // Lets EXPECT_EQ compare whole vectors of pieces, so a missing, extra or reordered piece fails
    // as well as a misplaced one.
    bool operator==(const Drawn&) const = default;
};
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as Drawn; a failure then shows readable rectangles instead of raw bytes.
void PrintTo(const Drawn& d, std::ostream* os) {
    *os << "{tex " << d.texture << ": " << d.x << "," << d.y << " " << d.w << "x" << d.h << "}";
}

class StyleTest : public uitest::RootTest {
protected:
    // Runs a frame before reading, so the panel must already be attached. Pieces keep the
    // painter's order. An unexpected clip is reported without stopping, and the rectangle is still
    // collected.
    std::vector<Drawn> DrawnPieces() {
        Frame();
        std::vector<Drawn> out;
        for (const auto& b : CurrentPainter()->blits) {
            EXPECT_FALSE(b.clipped);
            out.push_back({b.texture, b.x, b.y, b.w, b.h});
        }
        return out;
    }
};

// Far pieces are placed back from the right and bottom edges, and stretched ones fill what their
// own neighbours leave. In the case of different sizes, the top edge is 60 - 4 - 8 = 48 wide, but
// the centre is 60 - 3 - 5 = 52, because it lies between frames 4 and 6 and not between the
// corners. When two 10-pixel corners use up a side of 20, nothing is left for edges or centre, so
// pieces 2, 4, 5, 6 and 8 are absent.
TEST_F(StyleTest, TheFrameCountChoosesTheLayout) {
    using uitest::TestFrame;
    const std::vector<TestFrame> nine(9, TestFrame{10, 10});
    const struct {
        const char* name;
        std::vector<TestFrame> frames;
        bool vertical;
        int width, height;  // at (20, 30)
        std::vector<Drawn> pieces;
    } cases[] = {
        {"nine on 100 x 40",
         nine,
         false,
         100,
         40,
         {{1, 20, 30, 10, 10},
          {2, 30, 30, 80, 10},
          {3, 110, 30, 10, 10},
          {4, 20, 40, 10, 20},
          {5, 30, 40, 80, 20},
          {6, 110, 40, 10, 20},
          {7, 20, 60, 10, 10},
          {8, 30, 60, 80, 10},
          {9, 110, 60, 10, 10}}},
        {"nine of different sizes: each piece takes its own frame's width and height",
         {{4, 5}, {6, 7}, {8, 9}, {3, 11}, {2, 2}, {5, 13}, {7, 6}, {9, 8}, {11, 10}},
         false,
         60,
         50,
         {{1, 20, 30, 4, 5},
          {2, 24, 30, 48, 7},
          {3, 72, 30, 8, 9},
          {4, 20, 35, 3, 39},
          {5, 23, 37, 52, 35},
          {6, 75, 39, 5, 31},
          {7, 20, 74, 7, 6},
          {8, 27, 72, 42, 8},
          {9, 69, 70, 11, 10}}},
        {"eight: no centre, the right edge is frame 4",
         {{4, 5}, {6, 5}, {8, 5}, {4, 6}, {8, 6}, {4, 7}, {6, 7}, {8, 7}},
         false,
         50,
         30,
         {{1, 20, 30, 4, 5},
          {2, 24, 30, 38, 5},
          {3, 62, 30, 8, 5},
          {4, 20, 35, 4, 18},
          {5, 62, 35, 8, 18},
          {6, 20, 53, 4, 7},
          {7, 24, 53, 38, 7},
          {8, 62, 53, 8, 7}}},
        {"four corners",
         {{5, 6}, {7, 8}, {9, 10}, {11, 12}},
         false,
         60,
         40,
         {{1, 20, 30, 5, 6}, {2, 73, 30, 7, 8}, {3, 20, 60, 9, 10}, {4, 69, 58, 11, 12}}},
        {"three across",
         {{5, 20}, {1, 20}, {7, 20}},
         false,
         100,
         20,
         {{1, 20, 30, 5, 20}, {2, 25, 30, 88, 20}, {3, 113, 30, 7, 20}}},
        {"three across of different heights",
         {{5, 20}, {1, 10}, {7, 15}},
         false,
         100,
         20,
         {{1, 20, 30, 5, 20}, {2, 25, 30, 88, 10}, {3, 113, 30, 7, 15}}},
        {"three down",
         {{16, 4}, {16, 1}, {16, 6}},
         true,
         16,
         50,
         {{1, 20, 30, 16, 4}, {2, 20, 34, 16, 40}, {3, 20, 74, 16, 6}}},
        {"two across: the second at X + 80",
         {{10, 15}, {20, 15}},
         false,
         100,
         15,
         {{1, 20, 30, 10, 15}, {2, 100, 30, 20, 15}}},
        {"two down", {{8, 3}, {8, 5}}, true, 8, 30, {{1, 20, 30, 8, 3}, {2, 20, 55, 8, 5}}},
        {"no room for the edges and the centre",
         nine,
         false,
         20,
         20,
         {{1, 20, 30, 10, 10}, {3, 30, 30, 10, 10}, {7, 20, 40, 10, 10}, {9, 30, 40, 10, 10}}},
        // Five frames have no layout: the current frame at its own size, as a plain element.
        {"five: plain",
         std::vector<TestFrame>(5, TestFrame{10, 10}),
         false,
         100,
         40,
         {{1, 20, 30, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = new TestStyle;
        s->Create("skin", c.width, c.height, nullptr, nullptr);
        s->Picture(c.frames);
        s->SetVertical(c.vertical);
        root->AddChild(s, 20, 30);
        EXPECT_EQ(DrawnPieces(), c.pieces);
        // Detaching with false leaves the panel to the test, which deletes it on the next line.
        // The extra frame afterwards runs without the panel, before the next case attaches its
        // own.
        root->RemoveChild(s, false);
        delete s;
        Frame();
    }
}

// Honouring the offsets would put the first piece at (23, 34) instead of (20, 30). Selecting frame
// 2 as current must not replace the three-part layout either: the middle is still 40 - 10 - 10 =
// 20 wide.
TEST_F(StyleTest, OffsetsMethodsAndTheCurrentFrameDoNotMoveThePieces) {
    auto* s = new TestStyle;
    s->Create("skin", 40, 30, nullptr, nullptr);
    s->Picture({{10, 10}, {10, 10}, {10, 10}});
    for (int i = 0; i < 3; ++i) {
        s->GetAnimation()->GetFrame(i)->offsetX = 3;
        s->GetAnimation()->GetFrame(i)->offsetY = 4;
        s->GetAnimation()->GetFrame(i)->method = 1;
    }
    s->SetFrame(2, true, true);
    root->AddChild(s, 20, 30);
    EXPECT_EQ(DrawnPieces(),
              (std::vector<Drawn>{{1, 20, 30, 10, 10}, {2, 30, 30, 20, 10}, {3, 50, 30, 10, 10}}));
    // The frames were given method 1 above, yet the pieces are expected with blend mode 0.
    for (const auto& b : CurrentPainter()->blits) EXPECT_EQ(b.blendMode, 0);
}

// Uses a bare control that was neither created nor attached, so the name, the direction and the
// class relation must hold straight from construction.
TEST_F(StyleTest, AStyleControlNamesItselfByItsRecord) {
    uiStyleCtrl s;
    EXPECT_STREQ(s.SetName(nullptr), "uiStyleCtrl");
    EXPECT_FALSE(s.IsVertical());
    EXPECT_TRUE(s.IsKindOf(&GUI::classGUI));
}

class QuadTest : public uitest::RootTest {
protected:
    // The control starts at 10 x 10, so a later 40 x 30 or 16 x 8 can only come from an accepted
    // quad.
    void SetUp() override {
        RootTest::SetUp();
        q = new uiQuadCtrl;
        q->Create("quad", 10, 10, nullptr, nullptr);
        root->AddChild(q, 20, 30);
    }
    // Invalidates first, so that an empty result means the control had nothing to draw and not
    // that it was left unpainted. Returns a copy, which stays valid when a later frame replaces
    // the painter's list.
    std::vector<uitest::FakePainter::Blit> Draw() {
        q->Invalidate(nullptr, false);
        Frame();
        return CurrentPainter()->blits;
    }
    uiQuadCtrl* q = nullptr;
};

// Accepting a quad resizes the control to the quad's 40 x 30. Unstretched, the blit carries 0 x 0,
// meaning the piece's own size; with stretching on, it carries the control's current size, here
// 100 x 50.
TEST_F(QuadTest, AQuadIsShownAtItsSizeOrStretched) {
    EXPECT_TRUE(q->SetQuadRect(5, 2, 3, 40, 30, 255));
    ASSERT_NE(q->GetQuad(), nullptr);
    EXPECT_EQ(q->GetQuad()->x, 2);
    EXPECT_EQ(q->GetWidth(), 40);
    EXPECT_EQ(q->GetHeight(), 30);
    auto blits = Draw();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].texture, 5);
    EXPECT_EQ((std::vector<int>{blits[0].x, blits[0].y, blits[0].w, blits[0].h}),
              (std::vector<int>{20, 30, 0, 0}));
    EXPECT_FALSE(blits[0].clipped);
    q->SetStretch(true);
    q->SetSize(100, 50);
    blits = Draw();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ((std::vector<int>{blits[0].w, blits[0].h}), (std::vector<int>{100, 50}));
}

// Zero or negative sizes and negative origins are refused. Texture 6 is offered each time, so
// still finding texture 5 shows that nothing was stored before the check failed.
TEST_F(QuadTest, ABadRectangleIsRefusedAndChangesNothing) {
    ASSERT_TRUE(q->SetQuadRect(5, 0, 0, 40, 30, 255));
    const struct {
        int x, y, w, h;
    } bad[] = {{0, 0, 0, 30}, {0, 0, 40, 0}, {-1, 0, 40, 30}, {0, -1, 40, 30}, {0, 0, -5, 30}};
    for (const auto& b : bad) {
        EXPECT_FALSE(q->SetQuadRect(6, b.x, b.y, b.w, b.h, 255));
        ASSERT_NE(q->GetQuad(), nullptr);
        EXPECT_EQ(q->GetQuad()->texture, 5);
        EXPECT_EQ(q->GetWidth(), 40);
    }
}

TEST_F(QuadTest, ACopiedQuadIsTheCallersAndABadOneLeavesACleared) {
    gfx::TextureQuad given;
    given.texture = 9;
    given.x = 4;
    given.y = 6;
    given.width = 16;
    given.height = 8;
    given.alpha = 128;
    ASSERT_TRUE(q->SetQuad(&given));
    given.x = 99;  // the control keeps its own copy
    ASSERT_NE(q->GetQuad(), nullptr);
    EXPECT_EQ((std::vector<int>{q->GetQuad()->x, q->GetQuad()->y, q->GetQuad()->width,
                                q->GetQuad()->height, q->GetQuad()->alpha}),
              (std::vector<int>{4, 6, 16, 8, 128}));
    EXPECT_EQ((std::vector<int>{q->GetWidth(), q->GetHeight()}), (std::vector<int>{16, 8}));
    ASSERT_TRUE(q->SetQuad(nullptr));
    // A zero width is refused while no quad is held, so the control must stay empty, with the 16 x
    // 8 left from the earlier quad.
    EXPECT_FALSE(q->SetQuadRect(7, 0, 0, 0, 5, 255));
    EXPECT_EQ(q->GetQuad(), nullptr);
    EXPECT_EQ((std::vector<int>{q->GetWidth(), q->GetHeight()}), (std::vector<int>{16, 8}));
    EXPECT_TRUE(Draw().empty());
}

TEST_F(QuadTest, ClearingKeepsTheSizeAndDrawsNothing) {
    ASSERT_TRUE(q->SetQuadRect(5, 0, 0, 40, 30, 255));
    EXPECT_TRUE(q->SetQuad(nullptr));
    EXPECT_EQ(q->GetQuad(), nullptr);
    EXPECT_EQ(q->GetWidth(), 40);
    EXPECT_EQ(q->GetHeight(), 30);
    EXPECT_TRUE(Draw().empty());
    ASSERT_TRUE(q->SetQuadRect(5, 0, 0, 40, 30, 255));
    // Unlike a bad rectangle, texture 0 counts as a valid request to clear: the call returns true
    // and the quad held until now is dropped.
    EXPECT_TRUE(q->SetQuadRect(0, 1, 1, 1, 1, 255));  // no texture: cleared too
    EXPECT_EQ(q->GetQuad(), nullptr);
    EXPECT_TRUE(Draw().empty());
}

}  // namespace
