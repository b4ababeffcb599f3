/*
 * Turns a classified play, or an event number, into names of sounds, effects and start and end
 * positions. Voices are built in two steps: the pattern gives a suffix, and the seat and sex give
 * the prefix in front of it. Effects are chosen separately from the same play, and each effect
 * then maps to its own starting sound. Nothing is kept between calls, and the random draw is
 * passed in.
 */
#include "table/PlayFlourish.h"

#include <cstdio>

namespace table {

namespace {

// The point 1-13 whose rank the card has, jokers counting as threes; 0 for none.
int SpokenPoint(CardId k) {
    if (CardRules::IsJoker(k)) return 3;
    // Ids 1 to 13 serve as sample cards, one per point, so the loop finds the point by comparing
    // ranks and does not depend on how ranks are numbered.
    const int rank = CardRules::CardRankValue(k);
    for (int p = 1; p <= 13; ++p)
        if (CardRules::CardRankValue(static_cast<CardId>(p)) == rank) return p;
    return 0;
}

bool HasRankOf(CardId k, int point) {
    return CardRules::CardRankValue(k) == CardRules::CardRankValue(static_cast<CardId>(point));
}

// The count and the deciding card together name the run: six cards decided by an 8 give
// "twostr_678", four decided by a 10 give "twostr_910". Any other length or rank falls through to
// the general voice.
const char* PairStraightSuffix(const PlayInfo& info) {
    const CardId k = info.DecidingCard();
    if (info.count == 6) {
        if (HasRankOf(k, 8)) return "twostr_678";
        if (HasRankOf(k, 9)) return "twostr_789";
    } else if (info.count == 4) {
        if (HasRankOf(k, 10)) return "twostr_910";
        if (HasRankOf(k, 11)) return "twostr_10j";
        if (HasRankOf(k, 13)) return "twostr_qk";
        if (HasRankOf(k, 1)) return "twostr_ka";
    }
    return "twostr_normal";
}

}  // namespace

std::string SeatVoicePrefix(int seatIndex, bool male) {
    char prefix[32];
    // Seats count from 0 but sound names from 1, so male seat 0 gives "game.snd_m_1_".
    std::snprintf(prefix, sizeof prefix, male ? "game.snd_m_%d_" : "game.snd_g_%d_", seatIndex + 1);
    return prefix;
}

std::string SeatVoice(std::string_view suffix, int seatIndex, bool male) {
    std::string name = SeatVoicePrefix(seatIndex, male);
    name.append(suffix);
    return name;
}

PatternVoice PatternVoiceOf(const PlayInfo& info) {
    switch (info.type) {
        case PlayType::Single:
        case PlayType::Pair:
        case PlayType::Triple: {
            const int n = SpokenPoint(info.DecidingCard());
            if (n == 0) return {};
            const char* head = info.type == PlayType::Single ? "one_"
                               : info.type == PlayType::Pair ? "two_"
                                                             : "three_";
            // Points 3, 4 and 6 to 9 are left to the lead or chance. A single 7 gives "one_7" with
            // always false, a single king "one_13" with always true. Jokers arrive as 3 and so are
            // not always spoken.
            const bool always = n == 1 || n == 2 || n == 5 || n >= 10;
            return {head + std::to_string(n), always};
        }
        case PlayType::PairStraight:
            return {PairStraightSuffix(info), true};
        case PlayType::TripleStraight:
            return {info.count == 6 ? "threestr_1" : "threestr_2", true};
        case PlayType::FiveTenKing:
            switch (info.Color()) {
                case 1:
                    return {"bomb_fangk105", true};
                case 2:
                    return {"bomb_meik105", true};
                case 3:
                    return {"bomb_hongk105", true};
                case 4:
                    return {"bomb_heik105", true};
                default:
                    return {"bomb_k105", true};
            }
        case PlayType::Bomb:
            return {"bomb_normal", true};
        case PlayType::BombStraight:
            return {"bomb_str", true};
        case PlayType::SevenOfAKind:
            return {"bomb_7xi", true};
        case PlayType::EightOfAKind:
            return {"bomb_8xi", true};
        case PlayType::FourJokers:
            return {"bomb_kingbomb", true};
        default:
            return {};
    }
}

std::string PatternVoiceSound(const PlayInfo& info, int seatIndex, bool male, bool leads,
                              const RandomDraw& draw) {
    const PatternVoice voice = PatternVoiceOf(info);
    // An empty suffix must stop here, or the seat prefix alone would be returned as a sound name.
    if (voice.suffix.empty()) return {};
    if (voice.always || leads) return SeatVoice(voice.suffix, seatIndex, male);
    // Reached only by a play that neither always speaks nor leads. A draw of 16 gives "ya", 17 the
    // plain sound.
    if (draw() % 8 == 0) return SeatVoice("ya", seatIndex, male);
    return "game.snd_out";
}

// Only the type changes; count and deciding card stay as classified. Six cards changed this way no
// longer get Hema from PlayEffectOf but are judged as a pair straight.
PlayInfo PlayForFlourish(const PlayInfo& classified, PlayType carried) {
    PlayInfo info = classified;
    if (info.type == PlayType::TripleStraight && carried == PlayType::PairStraight)
        info.type = PlayType::PairStraight;
    return info;
}

PlayEffect PlayEffectOf(const PlayInfo& info) {
    const CardId k = info.DecidingCard();
    switch (info.type) {
        case PlayType::TripleStraight:
            if (info.count >= 9) return PlayEffect::Plane;
            return info.count == 6 ? PlayEffect::Hema : PlayEffect::None;
        case PlayType::PairStraight: {
            // The plays with a voice of their own show no Flash.
            const bool ownVoice = (info.count == 6 && (HasRankOf(k, 8) || HasRankOf(k, 9))) ||
                                  (info.count == 4 && (HasRankOf(k, 10) || HasRankOf(k, 11) ||
                                                       HasRankOf(k, 13) || HasRankOf(k, 1)));
            return ownVoice ? PlayEffect::None : PlayEffect::DaoFlash;
        }
        case PlayType::FiveTenKing:
            return PlayEffect::FiveTenKing;
        case PlayType::Bomb:
            // A bomb of four cards has its voice but no effect; the effect starts at five.
            return info.count >= 5 ? PlayEffect::Bomb : PlayEffect::None;
        case PlayType::BombStraight:
            return PlayEffect::Lianzha;
        case PlayType::FourJokers:
            return PlayEffect::Rocket;
        default:
            return PlayEffect::None;
    }
}

EventVoice EventVoiceOf(int event) {
    switch (event) {
        case 1:
            return {"bomb_king_beep", EventExtra::None};
        case 2:
            return {"bomb_8xi_beep", EventExtra::None};
        case 3:
            return {"bomb_7xi_beep", EventExtra::None};
        case 4:
            return {"jiefeng", EventExtra::Jiefeng};
        case 5:
            return {"chadi", EventExtra::WarningLight};
        default:
            return {};
    }
}

// Enters from just beyond the right edge and leaves 20 pixels past the left one. With W 800 and w
// 100, x runs from 800 to -120.
EffectMotion PlaneMotion(int W, int H, int w, int h) {
    return {W, (H - h) / 2, -w - 20, (H - h) / 2, 50, false};
}

EffectMotion RocketMotion(int W, int H, int w, int h) {
    return {(W - w) / 2, H, (W - w) / 2, -h - 20, 50, false};
}

EffectMotion JiefengMotion(int W, int H, int w, int h) {
    return {-w, (H - h) / 2, W + 20, (H - h) / 2, 50, false};
}

// The end puts the element's bottom edge two thirds down the table: with H 600 and h 90, y runs
// from -90 to 310, and 310 + 90 is 400.
EffectMotion FallingBombMotion(int W, int H, int w, int h) {
    return {(W - w) / 2, -h, (W - w) / 2, 2 * H / 3 - h, 30, true};
}

void SwingingBombPlace(int W, int H, int w, int h, int& x, int& y) {
    x = (W - w) / 2;
    // Here the element's middle, not its bottom, sits on the two-thirds line: H 600 and h 90 give
    // 355. Multiplying before dividing keeps precision, as 2 * 500 / 3 is 333 while 500 / 3 * 2 is
    // 332.
    y = 2 * H / 3 - h / 2;
}

}  // namespace table

namespace table {

const char* PlayEffectSound(PlayEffect effect) {
    switch (effect) {
        case PlayEffect::Plane:
            return "game.snd_plane";
        case PlayEffect::Hema:
            return "game.snd_hema";
        case PlayEffect::FiveTenKing:
            return "game.snd_510k";
        case PlayEffect::Bomb:
            return "game.snd_bomb1";
        case PlayEffect::Lianzha:
            return "game.snd_lianzha";
        case PlayEffect::Rocket:
            return "game.snd_rocket";
        default:
            // None and DaoFlash both end here, so a caller has to check for null before using the
            // name.
            return nullptr;
    }
}

}  // namespace table
