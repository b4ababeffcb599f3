// The table widgets' tests: a headless root of table size with the built resource pack
// loaded, and a parent element that records what the widgets report to it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/GUI.h"
#include "table/CardRecord.h"
#include "tests/engine/ui/UiFixture.h"

namespace tabletest {

struct Report {
    ui::GUI* sender;
    int code;
    ui::NotifyParam p1, p2;
    CardRecord card;  // a copy of the record p1 points to, for NotifyHandSelChanged
};

// Attached to the root; the widgets under test are its children or report to it.
class Sink : public ui::GUI {
public:
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    // The reports of one code (all when code is 0), and then forgets every report.
    std::vector<Report> Take(int code = 0);
    std::vector<Report> reports;
};

// Attaches the pack the build made and loads its description and resources (once per run;
// the resource manager does not load a description a second time).
void LoadBuiltPack();

// A card record as the table builds it from a card id.
CardRecord Card(CardId id, bool selected = false);
std::vector<CardRecord> Cards(std::initializer_list<CardId> ids);

class WidgetTest : public uitest::RootTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Mouse input at client coordinates; each press, release and move is pumped.
    void DoubleClick(int x, int y);
    // A single click on the middle of the element, never taken as the second of a double
    // click.
    void ClickOn(const ui::GUI* element);
    // Sounds played since the last call (the recording sound module tells how many, not
    // which: it gives every sample the same handle).
    int TakeSounds();

    Sink* sink = nullptr;

public:
    static core::HXFONT font12;  // the painter's default font and the table's 12-point font
    static core::HXFONT font16;
};

}  // namespace tabletest
