// The prompt, confirm and settings dialogs answer by NotifyDialogResult when their buttons
// are clicked, and hide.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiPushButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/TableDialogs.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace res;
using namespace ui;

namespace {

class DialogsTest : public tabletest::WidgetTest {
protected:
    // The table cuts the dialogs' background from its sheet and creates them hidden.
    template <class Dialog>
    Dialog* Make() {
        auto* d = new Dialog;
        EXPECT_TRUE(d->CreateFromTexture("dialog", res_names::kGameButtonsTexture, 267, 397, 259,
                                         150, sink, nullptr));
        sink->AddChild(d, 300, 200);
        d->GUI::Show(false);
        return d;
    }
};

// One member of a dialog: its name, place and, for texts, size, text and colour.
struct Member {
    const char* name;
    int x, y;
    int w = -1, h = -1;          // -1: the picture's size, not checked
    const char* text = nullptr;  // texts only
};

// The dialog's children in order against the expected members.
void ExpectMembers(const GUI* dialog, const std::vector<Member>& members) {
    ASSERT_EQ(dialog->GetChildCount(), members.size());
    for (std::uint32_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const GUI* child = dialog->GetChild(i);
        SCOPED_TRACE(std::string(m.name) + " #" + std::to_string(i));
        EXPECT_STREQ(child->GetName(), m.name);
        EXPECT_EQ(child->GetX(), m.x);
        EXPECT_EQ(child->GetY(), m.y);
        if (m.w >= 0) EXPECT_EQ(child->GetWidth(), m.w);
        if (m.h >= 0) EXPECT_EQ(child->GetHeight(), m.h);
        if (m.text) {
            const auto* text = dynamic_cast<const uiTextCtrl*>(child);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text->GetText(), m.text);
            EXPECT_EQ(text->GetTextColor(), 0xFFFFFFFFu);
            EXPECT_FALSE(text->IsInputEnabled());
        }
    }
}

TEST_F(DialogsTest, EachDialogPlacesItsMembers) {
    ExpectMembers(Make<PromptDialog>(), {{"提示", 95, 5, 180, 12, ""},
                                         {"提示", 25, 50, 210, 30, ""},
                                         {"确认", 40, 90},
                                         {"取消", 150, 90}});
    ExpectMembers(Make<ConfirmDialog>(),
                  {{"提示", 30, 50, 210, 30, ""}, {"确认", 40, 90}, {"取消", 150, 90}});
    ExpectMembers(Make<SettingsDialog>(), {{"声音", 30, 32},
                                           {"置顶", 30, 55},
                                           {"提示", 30, 78},
                                           {"确认", 40, 100},
                                           {"取消", 150, 100},
                                           {"文本", 60, 33, 80, 12, "是否打开声音"},
                                           {"文本", 60, 56, 80, 12, "是否窗口前置"},
                                           {"文本", 60, 79, 80, 12, "是否窗口提示"}});
}

TEST_F(DialogsTest, ThePromptAnswersYesOrNoAndHides) {
    auto* d = Make<PromptDialog>();
    EXPECT_EQ(d->Ok()->GetX(), 40);
    EXPECT_EQ(d->Cancel()->GetX(), 150);
    EXPECT_EQ(d->Message()->GetX(), 25);
    EXPECT_TRUE(d->GetFlags2() & kGuiDraggable);
    for (const auto& [button, answer] : {std::pair{0, 1}, std::pair{1, 0}}) {
        d->ShowMessage("leave now?");
        EXPECT_TRUE(d->IsVisible());
        EXPECT_STREQ(d->Message()->GetText(), "leave now?");
        ClickOn(button == 0 ? static_cast<GUI*>(d->Ok()) : d->Cancel());
        const auto r = sink->Take(NotifyDialogResult);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].sender, d);
        EXPECT_EQ(r[0].p1, answer);
        EXPECT_EQ(r[0].p2, 0);
        EXPECT_FALSE(d->IsVisible());
    }
    EXPECT_STREQ(d->Title()->GetText(), "");  // the title stays empty
    EXPECT_EQ(d->Title()->GetTextColor(), 0xFFFFFFFFu);
}

TEST_F(DialogsTest, TheConfirmDialogCarriesTheValuesOfItsLastShowing) {
    auto* d = Make<ConfirmDialog>();
    d->Show("see cards?", 1, 2);
    d->Show("see cards?", 0x12345678, -7);
    ClickOn(d->Ok());
    auto r = sink->Take(NotifyDialogResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 1);
    const auto* values = reinterpret_cast<const std::int32_t*>(r[0].p2);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 0x12345678);
    EXPECT_EQ(values[1], -7);
    EXPECT_FALSE(d->IsVisible());
    d->Show("again?", 3, 4);
    ClickOn(d->Cancel());
    r = sink->Take(NotifyDialogResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 0);
    values = reinterpret_cast<const std::int32_t*>(r[0].p2);
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 4);
}

TEST_F(DialogsTest, SettingsReportTheirBoxesAsBitsAndCancelSendsNothing) {
    auto* d = Make<SettingsDialog>();
    EXPECT_EQ(d->SoundCheck()->GetY(), 32);
    EXPECT_EQ(d->FlashCheck()->GetY(), 78);
    EXPECT_EQ(d->Ok()->GetY(), 100);
    // Every combination of the boxes, set by the table, gives its bits.
    for (int bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        d->SetChecks(bits & 1, bits & 2, bits & 4);
        EXPECT_TRUE(d->IsVisible());
        TakeSounds();
        ClickOn(d->Ok());
        const auto r = sink->Take(NotifyDialogResult);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].p1, bits);
        EXPECT_EQ(r[0].p2, 0);
        EXPECT_FALSE(d->IsVisible());
        EXPECT_EQ(TakeSounds(), 1);
    }
    // The user's clicks toggle the boxes one by one.
    d->SetChecks(false, false, false);
    ClickOn(d->FlashCheck());
    ClickOn(d->Ok());
    auto r = sink->Take(NotifyDialogResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, SettingsDialog::kFlashBit);
    d->SetChecks(true, true, true);
    TakeSounds();
    ClickOn(d->Cancel());
    EXPECT_TRUE(sink->Take(NotifyDialogResult).empty());
    EXPECT_FALSE(d->IsVisible());
    EXPECT_EQ(TakeSounds(), 1);
}

}  // namespace
