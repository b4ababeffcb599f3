// HtmlView: pages rendered into the view's pixels, writing into the open document,
// scrolling, application links, navigation to local and served pages, and the registry.
#include "engine/media/HtmlView.h"

#include "tests/html/HtmlFixture.h"

using htmltest::CountColour;
using htmltest::HostMessages;
using htmltest::LinesOfColour;

namespace {

class HtmlViewTest : public htmltest::HtmlTest {
protected:
    void SetUp() override {
        HtmlTest::SetUp();
        view = CreateHtmlView();
        ASSERT_TRUE(view->Create(host, nullptr));
    }
    void TearDown() override {
        delete view;
        HtmlTest::TearDown();
    }
    html::Surface Render() {
        view->GetBrowser()->Update();
        return view->GetBrowser()->Pixels();
    }
    HtmlView* view = nullptr;
};

TEST_F(HtmlViewTest, LoadHtmlDrawsEachFontInItsColourOnItsOwnLine) {
    ASSERT_TRUE(
        view->LoadHtml("<html><body><FONT COLOR=\"#ff0000\">hello world</FONT><BR>"
                       "<FONT COLOR=\"#0000ff\">second line</FONT></body></html>"));
    const html::Surface s = Render();
    EXPECT_GT(CountColour(s, 0xFFFF0000), 40);
    EXPECT_GT(CountColour(s, 0xFF0000FF), 40);
    EXPECT_EQ(LinesOfColour(s, 0xFFFF0000), 1);
    EXPECT_EQ(LinesOfColour(s, 0xFF0000FF), 1);
    // The break puts the blue line below the red one.
    EXPECT_LT(htmltest::RowsWithColour(s, 0xFFFF0000).back(),
              htmltest::RowsWithColour(s, 0xFF0000FF).front());
}

}  // namespace
