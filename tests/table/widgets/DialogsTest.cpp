// The prompt, confirm and settings dialogs answer by NotifyDialogResult when their buttons
// are clicked, and hide.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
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
        if (m.w >= 0) {
            EXPECT_EQ(child->GetWidth(), m.w);
        }
        if (m.h >= 0) {
            EXPECT_EQ(child->GetHeight(), m.h);
        }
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

// Each button of each dialog: what it reports, with which values, and how many sounds it
// plays. The confirm dialog answered before it was ever shown carries its initial zeros.
TEST_F(DialogsTest, EachButtonAnswersAndSoundsAsItsDialogDefines) {
    enum Kind { kPrompt, kConfirm, kConfirmNeverShown, kSettings };
    const struct {
        const char* name;
        Kind kind;
        bool ok;
        bool reports;
        NotifyParam p1;
        bool valuesInP2;  // p2 points to the two values; otherwise it is 0
        std::int32_t first, second;
        int sounds;
    } cases[] = {
        {"prompt OK", kPrompt, true, true, 1, false, 0, 0, 0},
        {"prompt Cancel", kPrompt, false, true, 0, false, 0, 0, 0},
        {"confirm OK", kConfirm, true, true, 1, true, -1, 0x7FFFFFFF, 0},
        {"confirm Cancel", kConfirm, false, true, 0, true, -1, 0x7FFFFFFF, 0},
        {"confirm OK unshown", kConfirmNeverShown, true, true, 1, true, 0, 0, 0},
        {"confirm Cancel unshown", kConfirmNeverShown, false, true, 0, true, 0, 0, 0},
        {"settings OK with sound and top", kSettings, true, true, 3, false, 0, 0, 1},
        {"settings Cancel", kSettings, false, false, 0, false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GUI* dialog = nullptr;
        GUI* button = nullptr;
        switch (c.kind) {
            case kPrompt: {
                auto* d = Make<PromptDialog>();
                d->ShowMessage("?");
                dialog = d;
                button = c.ok ? static_cast<GUI*>(d->Ok()) : d->Cancel();
                break;
            }
            case kConfirm:
            case kConfirmNeverShown: {
                auto* d = Make<ConfirmDialog>();
                if (c.kind == kConfirm)
                    d->Show("?", c.first, c.second);
                else
                    d->GUI::Show(true);
                dialog = d;
                button = c.ok ? static_cast<GUI*>(d->Ok()) : d->Cancel();
                break;
            }
            case kSettings: {
                auto* d = Make<SettingsDialog>();
                d->SetChecks(true, true, false);
                dialog = d;
                button = c.ok ? static_cast<GUI*>(d->Ok()) : d->Cancel();
                break;
            }
        }
        TakeSounds();
        sink->Take();
        ClickOn(button);
        const auto r = sink->Take();
        EXPECT_FALSE(dialog->IsVisible());
        EXPECT_EQ(TakeSounds(), c.sounds);
        if (!c.reports) {
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].sender, dialog);
        EXPECT_EQ(r[0].code, NotifyDialogResult);
        EXPECT_EQ(r[0].p1, c.p1);
        if (!c.valuesInP2) {
            EXPECT_EQ(r[0].p2, 0);
            continue;
        }
        const auto* stored = reinterpret_cast<const std::int32_t*>(r[0].p2);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored[0], c.first);
        EXPECT_EQ(stored[1], c.second);
        // The pointer points into the dialog.
        const auto* begin = reinterpret_cast<const char*>(dialog);
        const auto* at = reinterpret_cast<const char*>(stored);
        EXPECT_TRUE(at >= begin && at < begin + sizeof(ConfirmDialog));
    }
}

// Dialogs shown again before or after an answer, answered by a quick double click, and the
// settings changed and then cancelled: each showing is answered once, and the settings the
// table gives on each showing are the ones an OK reports.
TEST_F(DialogsTest, EachShowingIsAnsweredOnceWithWhatItWasShownWith) {
    auto* prompt = Make<PromptDialog>();
    prompt->ShowMessage("first");
    prompt->ShowMessage("second");
    EXPECT_STREQ(prompt->Message()->GetText(), "second");
    Click(1020, 764);
    const int okX = prompt->Ok()->GetScreenX() + prompt->Ok()->GetWidth() / 2;
    const int okY = prompt->Ok()->GetScreenY() + prompt->Ok()->GetHeight() / 2;
    Click(okX, okY);
    Click(okX, okY);  // the second press lands on what lies under the hidden dialog
    auto r = sink->Take(NotifyDialogResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 1);
    EXPECT_FALSE(prompt->IsVisible());
    prompt->ShowMessage("third");
    ClickOn(prompt->Cancel());
    r = sink->Take(NotifyDialogResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 0);

    auto* settings = Make<SettingsDialog>();
    const struct {
        const char* name;
        bool sound, top, flash;   // what the table shows
        std::vector<int> clicks;  // 0 sound, 1 top, 2 flash
        bool ok;
        int bits;  // reported on OK
    } steps[] = {
        {"sound turned off, then cancelled", true, false, true, {0}, false, 0},
        {"shown again as before", true, false, true, {}, true, 5},
        {"top turned on", true, false, true, {1}, true, 7},
        {"the table's new settings", false, true, false, {2}, true, 6},
        {"everything turned off and cancelled", true, true, true, {0, 1, 2}, false, 0},
        {"shown again with all on", true, true, true, {}, true, 7},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.name);
        settings->SetChecks(c.sound, c.top, c.flash);
        EXPECT_EQ(settings->SoundCheck()->IsChecked(), c.sound);
        EXPECT_EQ(settings->TopCheck()->IsChecked(), c.top);
        EXPECT_EQ(settings->FlashCheck()->IsChecked(), c.flash);
        for (int box : c.clicks)
            ClickOn(box == 0   ? settings->SoundCheck()
                    : box == 1 ? settings->TopCheck()
                               : settings->FlashCheck());
        ClickOn(c.ok ? settings->Ok() : settings->Cancel());
        EXPECT_FALSE(settings->IsVisible());
        r = sink->Take(NotifyDialogResult);
        if (!c.ok) {
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].p1, c.bits);
    }
    // Shown twice before an answer: the second showing's boxes count.
    settings->SetChecks(true, true, true);
    settings->SetChecks(false, false, true);
    ClickOn(settings->Ok());
    r = sink->Take(NotifyDialogResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, SettingsDialog::kFlashBit);
}

// Showing the prompt or the confirm dialog lifts it above its siblings; every dialog can be
// dragged.
TEST_F(DialogsTest, ShowingBringsTheDialogToTheFront) {
    for (const GUI* d :
         {static_cast<GUI*>(Make<PromptDialog>()), static_cast<GUI*>(Make<ConfirmDialog>()),
          static_cast<GUI*>(Make<SettingsDialog>())})
        EXPECT_TRUE(d->GetFlags2() & kGuiDraggable) << d->GetName();
    auto* prompt = Make<PromptDialog>();
    auto* confirm = Make<ConfirmDialog>();
    auto* later = new GUI;
    ASSERT_TRUE(later->Create("later", 10, 10, sink, nullptr));
    sink->AddChild(later, 0, 0);
    const auto last = [&] { return sink->GetChild(sink->GetChildCount() - 1); };
    prompt->ShowMessage("first");
    EXPECT_EQ(last(), prompt);
    confirm->Show("second", 1, 2);
    EXPECT_EQ(last(), confirm);
    prompt->ShowMessage("again");
    EXPECT_EQ(last(), prompt);
    EXPECT_STREQ(prompt->Message()->GetText(), "again");
    EXPECT_STREQ(confirm->Message()->GetText(), "second");
}

// The check boxes toggle on their own clicks and report nothing beyond the dialog; only
// clicks of OK and Cancel answer.
TEST_F(DialogsTest, SettingsBoxesToggleAloneAndOnlyTheButtonsAnswer) {
    auto* d = Make<SettingsDialog>();
    // Each row: the boxes the table sets, the boxes the user clicks (in order), the bits.
    const struct {
        bool sound, top, flash;
        std::vector<int> clicks;  // 0 sound, 1 top, 2 flash
        int bits;
    } cases[] = {
        {false, false, false, {0}, 1},    {false, false, false, {1, 2}, 6},
        {true, true, true, {0}, 6},       {true, false, true, {1, 1}, 5},
        {true, true, true, {0, 1, 2}, 0}, {false, true, false, {2, 0, 0}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        d->SetChecks(c.sound, c.top, c.flash);
        // Frame 0 shows a box off, frame 1 on.
        EXPECT_EQ(d->SoundCheck()->GetAnimation()->GetCurrentIndex(), c.sound ? 1 : 0);
        EXPECT_EQ(d->TopCheck()->GetAnimation()->GetCurrentIndex(), c.top ? 1 : 0);
        EXPECT_EQ(d->FlashCheck()->GetAnimation()->GetCurrentIndex(), c.flash ? 1 : 0);
        sink->Take();
        for (int box : c.clicks) {
            ClickOn(box == 0 ? d->SoundCheck() : box == 1 ? d->TopCheck() : d->FlashCheck());
            EXPECT_TRUE(d->IsVisible());
        }
        EXPECT_TRUE(sink->Take().empty());
        ClickOn(d->Ok());
        const auto r = sink->Take();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].code, NotifyDialogResult);
        EXPECT_EQ(r[0].p1, c.bits);
    }
    // Other codes, even from the OK buttons, and clicks from elsewhere are ignored.
    auto* prompt = Make<PromptDialog>();
    auto* confirm = Make<ConfirmDialog>();
    const std::pair<GUI*, GUI*> dialogs[] = {
        {d, d->Ok()}, {prompt, prompt->Ok()}, {confirm, confirm->Ok()}};
    for (const auto& [dialog, ok] : dialogs) {
        SCOPED_TRACE(dialog->GetChildCount());
        dialog->GUI::Show(true);
        for (int code : {NotifyCheckChange, NotifyMoveDone, NotifyDialogResult})
            EXPECT_EQ(dialog->OnNotify(ok, code, 1, 0), 0);
        EXPECT_EQ(dialog->OnNotify(dialog, NotifyButtonClick, 0, 0), 0);
        EXPECT_EQ(dialog->OnNotify(nullptr, NotifyButtonClick, 0, 0), 0);
        EXPECT_TRUE(sink->Take().empty());
        EXPECT_TRUE(dialog->IsVisible());
    }
}

}  // namespace
