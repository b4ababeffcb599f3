// Classify and CanPlay on arbitrary bytes: the production joker expansion must agree with the
// exhaustive one, and nothing may touch more than the 27 bytes of a record.
//
// Input: [count] [hint] [flags] then up to 27 bytes of the selection and 27 of the last play.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "rules/CardRules.h"
#include "rules/ReferenceRules.h"

namespace {

// A record on the heap of exactly 27 bytes, so that the sanitizer sees any access beyond it.
std::unique_ptr<CardId[]> MakeRecord(const uint8_t* data, size_t size) {
    auto r = std::make_unique<CardId[]>(kCardSlots);
    std::memcpy(r.get(), data, size < kCardSlots ? size : kCardSlots);
    return r;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int n = data[0];
    const auto hint = static_cast<PlayType>(static_cast<int8_t>(data[1]));
    const bool freeLead = data[2] & 1;
    data += 3;
    size -= 3;
    const size_t selSize = size < kCardSlots ? size : kCardSlots;
    auto sel = MakeRecord(data, selSize);
    auto last = MakeRecord(data + selSize, size - selSize);

    // The exhaustive search is slow with four jokers; the fuzzer's time goes further without.
    int jokers = 0;
    for (int i = 0; i < kCardSlots; ++i)
        jokers += CardRules::IsJoker(sel[i]) + CardRules::IsJoker(last[i]);
    if (jokers > 5) return 0;

    {
        auto a = MakeRecord(sel.get(), kCardSlots), b = MakeRecord(sel.get(), kCardSlots);
        JokerSubstitution sa, sb;
        const PlayInfo pa = CardRules::Classify(a.get(), n, hint, &sa);
        const PlayInfo pb = ReferenceRules::Classify(b.get(), n, hint, &sb);
        Check(pa == pb && sa == sb && std::memcmp(a.get(), b.get(), kCardSlots) == 0);
        Check(pa.count >= 0 && pa.count <= kCardSlots);

        // The expansion on its own, also for plays classified before it (few jokers only, the
        // classification above already ran the costly searches).
        JokerSubstitution ids;
        const int k = CardRules::CollectJokers(a.get(), n, &ids);
        const int m = n < kCardSlots ? n : kCardSlots;
        if (k <= 2) {
            Check(CardRules::ExpandJokers(a.get(), m, k, ids, hint) ==
                  ReferenceRules::ExpandJokers(a.get(), m, k, ids, hint));
        }
    }
    {
        auto la = MakeRecord(last.get(), kCardSlots), lb = MakeRecord(last.get(), kCardSlots);
        auto sa = MakeRecord(sel.get(), kCardSlots), sb = MakeRecord(sel.get(), kCardSlots);
        PlayType oa = PlayType::Invalid, ob = PlayType::Invalid;
        JokerSubstitution ja, jb;
        const bool ra = CardRules::CanPlay(la.get(), sa.get(), hint, oa, freeLead, &ja);
        const bool rb = ReferenceRules::CanPlay(lb.get(), sb.get(), hint, ob, freeLead, &jb);
        Check(ra == rb && oa == ob && ja == jb);
        Check(ra || oa == PlayType::Empty);
    }
    return 0;
}
