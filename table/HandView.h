// HandView: a row-by-row fan of card sprites. Child order is display order; the view keeps
// which cards are raised (selected), lays them out, and reports selection changes
// (NotifyHandSelChanged) and play requests (NotifyHandPlayRequest) to its notify target.
// A left press toggles the card under it (and only that card: the pointer entering other
// cards with the button held changes nothing), a double click extends the selection to the
// run of equal points around the pressed card, and a right press asks for the play.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/GUI.h"
#include "table/CardRecord.h"

class CardSprite;

class HandView : public ui::GUI {
public:
    static constexpr int kRaise = 20;  // pixels a selected card stands above the others

    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    virtual void OnSelChanged(const CardRecord* card, int index);
    // 0 when the selection grew, 1 when there was nothing to add.
    virtual int OnDoubleClick(const CardRecord* card, int index);
    virtual void OnPlayRequest();

    std::uint32_t GetCardCount() const { return GetChildCount(); }
    std::uint32_t GetCards(CardRecord* out) const;
    // With out null only the count is returned.
    std::uint32_t GetSelectedCards(CardRecord* out, CardId* ids) const;
    std::uint32_t GetUnselectedCards(CardRecord* out, CardId* ids) const;
    std::vector<CardRecord> Cards() const;

    // Replaces the cards; stops at the first refused record and returns how many were added.
    std::uint32_t SetCards(const CardRecord* cards, std::uint32_t count, bool relayout);
    std::uint32_t RemoveAll(bool relayout);
    // For each record the first card of equal point and colour goes back to the pool.
    std::uint32_t RemoveCards(const CardRecord* cards, std::uint32_t count, bool relayout);
    // Takes out a play of this seat: the selected cards when all of them match by id, else
    // cards of equal point and colour, then cards from the front until count are gone.
    void RemovePlayed(const CardRecord* played, std::uint32_t count, bool relayout);
    bool SelectCards(const CardRecord* cards, std::uint32_t count);
    int ClearSelection(bool relayout);

    void SetSteps(int xStep, int yStep);
    void SetPerRow(std::uint32_t count);
    void SetAlign(int align);
    void SetWheelSelect(bool on) { wheelSelect_ = on ? 1 : 0; }
    int GetXStep() const { return xStep_; }
    int GetYStep() const { return yStep_; }
    std::uint32_t GetPerRow() const { return perRow_; }
    void Layout();

    CardSprite* CardAt(std::uint32_t index) const;

private:
    void SetRaised(CardSprite* card, bool selected);
    int FaceWidth() const;
    int FaceHeight() const;
    // The index of the first card that matches, or -1.
    template <class Match>
    int Find(Match match) const;
    void RemoveAt(int index);

    std::int32_t xStep_ = 18;
    std::int32_t yStep_ = 20;
    std::uint32_t perRow_ = 14;
    std::int32_t autoLayout_ = 1;
    std::int32_t wheelSelect_ = 0;
    std::int32_t align_ = 0;
    CardSprite* pressed_ = nullptr;
};
