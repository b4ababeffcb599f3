/*
 * Holds a hand of cards as child sprites, lays them out in rows and turns mouse events into
 * selection changes and play requests. The children are the only store: each sprite's record
 * carries the card's face, id and selected flag, and the other methods read or edit it there.
 * Sprites are created for SetCards and handed back on removal, so a pointer to a sprite or its
 * record lasts only until the next removal or rebuild. A caller that passes relayout as false must
 * see that Layout runs later.
 */
#include "table/HandView.h"

#include "engine/core/IntRange.h"
#include "engine/res/ReferencedResources.h"
#include "table/CardSprite.h"
#include "table/WidgetSupport.h"

using namespace res;
using namespace ui;

namespace {

// Ignores id and selection, so two copies of one card count as equal.
bool SameFace(const CardRecord& a, const CardRecord& b) {
    return a.point == b.point && a.colour == b.colour;
}

}  // namespace

bool HandView::OnCreate(int, int) {
    SetSize(FaceWidth(), FaceHeight());
    // Without a face picture there is no size to lay cards out with, so creation fails.
    return FaceWidth() > 0 && FaceHeight() > 0;
}

int HandView::FaceWidth() const {
    return AnimationSize(res_names::kGameCardFace).cx;
}

int HandView::FaceHeight() const {
    return AnimationSize(res_names::kGameCardFace).cy;
}

CardSprite* HandView::CardAt(std::uint32_t index) const {
    // The cast is unchecked: nothing but card sprites may be added as children.
    return static_cast<CardSprite*>(GetChild(index));
}

std::vector<CardRecord> HandView::Cards() const {
    std::vector<CardRecord> out;
    out.reserve(GetChildCount());
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) out.push_back(CardAt(i)->Card());
    return out;
}

std::uint32_t HandView::GetCards(CardRecord* out) const {
    const std::uint32_t n = GetChildCount();
    if (out)
        for (std::uint32_t i = 0; i < n; ++i) out[i] = CardAt(i)->Card();
    return n;
}

// Passing null for out only counts. The ids are written only together with the records, and both
// arrays need room for every selected card.
std::uint32_t HandView::GetSelectedCards(CardRecord* out, CardId* ids) const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) {
        const CardRecord& c = CardAt(i)->Card();
        if (!c.selected) continue;
        if (out) {
            out[n] = c;
            if (ids) ids[n] = c.id;
        }
        ++n;
    }
    return n;
}

std::uint32_t HandView::GetUnselectedCards(CardRecord* out, CardId* ids) const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) {
        const CardRecord& c = CardAt(i)->Card();
        if (c.selected) continue;
        if (out) {
            out[n] = c;
            if (ids) ids[n] = c.id;
        }
        ++n;
    }
    return n;
}

// Replaces the hand. The old sprites go first, so cards must not point into this view's own
// records. The result is the number really added, which is lower than count if a sprite can't be
// made.
std::uint32_t HandView::SetCards(const CardRecord* cards, std::uint32_t count, bool relayout) {
    RemoveAll(relayout);
    std::uint32_t added = 0;
    for (; cards && added < count; ++added) {
        CardSprite* sprite = CreateCardSprite(this, cards[added], nullptr);
        if (!sprite) break;
        AddChild(sprite, 0, 0);
    }
    if (relayout) Layout();
    return added;
}

std::uint32_t HandView::RemoveAll(bool relayout) {
    // The loop ends only because ReturnCardSprite takes the sprite out of this view.
    const std::uint32_t n = GetChildCount();
    while (GetChildCount() > 0) ReturnCardSprite(CardAt(0));
    pressed_ = nullptr;
    if (relayout) Layout();
    return n;
}

template <class Match>
int HandView::Find(Match match) const {
    for (std::uint32_t i = 0; i < GetChildCount(); ++i)
        if (match(CardAt(i)->Card())) return static_cast<int>(i);
    return -1;
}

void HandView::RemoveAt(int index) {
    CardSprite* sprite = CardAt(static_cast<std::uint32_t>(index));
    // A returned sprite may be used again for another card, so pressed_ must not keep pointing to
    // it.
    if (sprite == pressed_) pressed_ = nullptr;
    ReturnCardSprite(sprite);
}

// Removes one sprite for each listed face, whatever its id. A face that isn't in the hand is
// skipped, and the result is still count.
std::uint32_t HandView::RemoveCards(const CardRecord* cards, std::uint32_t count, bool relayout) {
    for (std::uint32_t i = 0; cards && i < count; ++i) {
        const int at = Find([&](const CardRecord& c) { return SameFace(c, cards[i]); });
        if (at >= 0) RemoveAt(at);
    }
    if (relayout) Layout();
    return count;
}

// Takes the selected cards if their ids account for every played card. Otherwise it removes by
// face and makes up the number from the front of the hand: three played with two faces found
// removes one more card, unless the hand is empty.
void HandView::RemovePlayed(const CardRecord* played, std::uint32_t count, bool relayout) {
    if (!played) count = 0;
    std::vector<CardRecord> selected(GetChildCount());
    std::vector<CardId> ids(GetChildCount());
    selected.resize(GetSelectedCards(selected.data(), ids.data()));
    // Lets a selected card match only once. Id 7 played twice against one selected 7 gives one
    // match, not two, and leads to the removal by face.
    std::vector<bool> used(selected.size(), false);
    std::uint32_t matched = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::size_t s = 0; s < selected.size(); ++s)
            if (!used[s] && selected[s].id == played[i].id) {
                used[s] = true;
                ++matched;
                break;
            }
    if (matched == count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Searched anew for each card, because every removal shifts the indexes behind it.
            const int at =
                Find([&](const CardRecord& c) { return c.selected && c.id == played[i].id; });
            if (at >= 0) RemoveAt(at);
        }
    } else {
        std::uint32_t removed = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const int at = Find([&](const CardRecord& c) { return SameFace(c, played[i]); });
            if (at >= 0) {
                RemoveAt(at);
                ++removed;
            }
        }
        for (; removed < count && GetChildCount() > 0; ++removed) RemoveAt(0);
    }
    if (relayout) Layout();
}

bool HandView::SelectCards(const CardRecord* cards, std::uint32_t count) {
    // An empty request leaves the present selection as it is.
    if (count == 0 || !cards) return false;
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) CardAt(i)->Card().selected = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Skipping cards already selected makes a pair in the request pick two different sprites.
        const int at =
            Find([&](const CardRecord& c) { return !c.selected && SameFace(c, cards[i]); });
        if (at >= 0) CardAt(static_cast<std::uint32_t>(at))->Card().selected = 1;
    }
    Layout();
    return true;
}

int HandView::ClearSelection(bool relayout) {
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) CardAt(i)->Card().selected = 0;
    if (relayout) Layout();
    return 0;
}

void HandView::SetSteps(int xStep, int yStep) {
    xStep_ = xStep ? xStep : 1;
    yStep_ = yStep ? yStep : 1;
    Layout();
}

void HandView::SetPerRow(std::uint32_t count) {
    // Layout divides by this number, so it may not be 0.
    perRow_ = count ? count : 1;
    Layout();
}

void HandView::SetAlign(int align) {
    align_ = align;
    Layout();
}

void HandView::Layout() {
    Invalidate(nullptr, true);
    const int faceW = FaceWidth(), faceH = FaceHeight();
    // Counted in 64 bits, the element's coordinates held to the int range: a per row count
    // above INT_MAX still means one row.
    const std::int64_t count = GetChildCount();
    const std::int64_t perRow = perRow_;
    if (count == 0) {
        SetSize(faceW, faceH);
        Invalidate(nullptr, true);
        return;
    }
    const std::int64_t columns = count < perRow ? count : perRow;
    // Rounds up: 27 cards at 10 per row give (27 + 9) / 10 = 3 rows. The height gets kRaise on
    // top, so a selected card in the first row still fits.
    const std::int64_t rows = (count + perRow - 1) / perRow;
    SetSize(core::ClampToInt((columns - 1) * xStep_ + faceW),
            core::ClampToInt((rows - 1) * yStep_ + faceH + kRaise));
    std::int64_t x = 0, y = kRaise;
    for (std::int64_t i = 0; i < count; ++i) {
        CardSprite* card = CardAt(static_cast<std::uint32_t>(i));
        // Drops a move still in progress, so it can't carry the card away from its new place.
        card->ClearMoveSteps();
        card->MoveTo(core::ClampToInt(x), core::ClampToInt(card->Card().selected ? y - kRaise : y));
        x += xStep_;
        if ((i + 1) % perRow == 0) {
            y += yStep_;
            x = 0;
            const std::int64_t remaining = count - i - 1;
            // Only a shorter last row is aligned. With a step of 20 and a face of 70, ten columns
            // are 250 wide and seven cards 190, so x becomes 30 when centred and 60 at the right.
            if (remaining > 0 && remaining < perRow && align_ != 0) {
                const std::int64_t rowWidth = (remaining - 1) * xStep_ + faceW;
                x = align_ == 1 ? (GetWidth() - rowWidth) / 2 : GetWidth() - rowWidth;
            }
        }
    }
    Invalidate(nullptr, true);
}

// Shifts the card by the same kRaise that Layout uses, so no new layout is needed. The
// notification goes out even if the state did not change.
void HandView::SetRaised(CardSprite* card, bool selected) {
    if ((card->Card().selected != 0) != selected) {
        card->MoveTo(card->GetX(), card->GetY() + (selected ? -kRaise : kRaise));
        card->Card().selected = selected ? 1 : 0;
    }
    OnSelChanged(&card->Card(), GetChildIndex(card));
}

void HandView::OnSelChanged(const CardRecord* card, int index) {
    // The record is passed by address and lives in the sprite, so a receiver must copy what it
    // wants to keep.
    Notify(NotifyHandSelChanged, reinterpret_cast<NotifyParam>(card), index);
}

void HandView::OnPlayRequest() {
    Notify(NotifyHandPlayRequest, 0, 0);
}

// Extends the selection from the clicked card to its neighbours of the same point. In 5 8 8 8 9 a
// double click on the middle 8 takes both others. Each direction stops at another point or at a
// card already selected. Returns 1 if nothing was added.
int HandView::OnDoubleClick(const CardRecord* card, int index) {
    std::vector<CardRecord> cards = Cards();
    if (cards.empty() || !card) return 1;
    bool marked = false;
    const auto take = [&](CardRecord& c) {
        if (c.point != card->point || c.selected) return false;
        c.selected = 1;
        marked = true;
        return true;
    };
    for (int i = index - 1; i >= 0 && take(cards[static_cast<std::size_t>(i)]); --i) {
    }
    for (int i = index + 1;
         i < static_cast<int>(cards.size()) && take(cards[static_cast<std::size_t>(i)]); ++i) {
    }
    if (!marked) return 1;
    const CardRecord given = *card;  // the record lives in a sprite the rebuild recycles
    SetCards(cards.data(), static_cast<std::uint32_t>(cards.size()), true);
    Layout();
    Notify(NotifyHandSelChanged, reinterpret_cast<NotifyParam>(&given), index);
    return 0;
}

std::int32_t HandView::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam) {
    if (!sender) return 0;
    // The sender may be something other than a card; it is cast only once it is known to be a
    // child.
    auto* card = HasChild(sender, false) ? static_cast<CardSprite*>(sender) : nullptr;
    switch (code) {
        case NotifyLButton:
            if (p1 == kMouseDown && card) {
                SetRaised(card, card->Card().selected == 0);
                pressed_ = card;
            } else if (p1 == kMouseDoubleClick) {
                // A double click acts on the card of the preceding press, not on the sender, and
                // only if it is still in the hand.
                CardSprite* pressed = pressed_;
                pressed_ = nullptr;
                if (pressed && HasChild(pressed, false)) {
                    const int index = GetChildIndex(pressed);
                    // A result of 0 means the hand was rebuilt, so pressed may be touched again
                    // only after a non-zero one, which left the sprites alone.
                    if (OnDoubleClick(&pressed->Card(), index) != 0)
                        SetRaised(pressed, pressed->Card().selected == 0);
                }
            }
            break;
        case NotifyCardWheel:
            if (wheelSelect_ && card) SetRaised(card, p1 != 0);
            break;
        case NotifyRButton:
            // A right press asks to play whether or not it came from a card.
            if (p1 == kMouseDown) OnPlayRequest();
            break;
        default:
            break;
    }
    return 0;
}
