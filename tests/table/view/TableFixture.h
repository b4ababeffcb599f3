// A table of 1024 x 768 seen from seat index 2 (a player, own mode 1) on the headless root,
// its frame recording what the table asks of it, and the server's messages fed in as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/uiTextCtrl.h"
#include "table/GameTable.h"
#include "table/HistoryPanels.h"
#include "table/SeatWidgets.h"
#include "tests/table/view/RecordingFrame.h"
#include "tests/table/widgets/WidgetFixture.h"

namespace tabletest {

using Bytes = std::vector<std::uint8_t>;

// Writes v little-endian at b[at..at + 3].
inline void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}

// The names in the score history's rows, top first.
inline std::vector<std::string> HistoryNames(GameTable& table) {
    std::vector<std::string> names;
    for (int r = 0; r < ScoreHistoryPanel::kRows; ++r)
        names.emplace_back(table.History()->Sheet()->NameLabel(r)->Text()->GetText());
    return names;
}

class TableViewTest : public WidgetTest {
protected:
    static constexpr std::uint8_t kOwnSeat = 2;  // seat index 0 is view 2 (top)

    void SetUp() override {
        WidgetTest::SetUp();
        frame.ownSeat = kOwnSeat;
        table = new GameTable(&frame);
        table->SetOwnSeat(kOwnSeat);
        table->SetOwnMode(1);
        ASSERT_TRUE(table->Create("游戏UI", 1, 1));
        ASSERT_TRUE(root->AddChild(table, 0, 0));
        table->SetSize(1024, 768);
        Pump();
    }

    bool Packet(std::uint16_t id, const Bytes& b) {
        return table->OnPacket(id, b.data(), static_cast<std::uint16_t>(b.size()));
    }
    // The messages of one id the table sent.
    std::vector<Bytes> Sent(std::uint16_t id) const {
        std::vector<Bytes> out;
        for (const auto& [sentId, bytes] : frame.sent)
            if (sentId == id) out.push_back(bytes);
        return out;
    }

    RecordingFrame frame;
    GameTable* table = nullptr;
};

}  // namespace tabletest
