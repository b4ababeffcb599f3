#pragma once
// A card combination of the hand analysis and of the hint candidates.

#include <cstdint>
#include <vector>

using CardId = std::uint8_t;  // the card byte of CardRules.h

// In the analysis, main is the point (1-13, 14 small joker, 15 big joker) and color the colour
// of a 5, 10 or king record. In a hint candidate main is the deciding card or point and color
// the colour of a five-ten-king. A consecutive-bomb candidate keeps its number of groups in
// main, its largest group size in color and its top point in spare. The card table uses only
// the ids.
struct CardCombo {
    std::uint8_t main = 0;
    std::uint8_t color = 0;
    std::uint8_t count = 0;  // the number of cards the combination stands for
    std::uint8_t spare = 0;
    std::vector<CardId> ids;

    bool operator==(const CardCombo&) const = default;
};

using CardComboList = std::vector<CardCombo>;
