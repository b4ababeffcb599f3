// What the table makes heard and seen for a play: the seat's voice (male or female, by the
// play's pattern), the effect of a remarkable play, and where each effect moves. Pure
// functions of the play and the table's size; the table plays what they choose.
#pragma once

#include <functional>
#include <string>

#include "rules/CardRules.h"

namespace table {

// "game.snd_m_<seat number>_" for a male seat, "game.snd_g_<seat number>_" otherwise.
std::string SeatVoicePrefix(int seatIndex, bool male);
std::string SeatVoice(std::string_view suffix, int seatIndex, bool male);

// The voice suffix of a play and whether it is spoken on every play; an empty suffix for a
// play that has no voice.
struct PatternVoice {
    std::string suffix;
    bool always = false;
};
PatternVoice PatternVoiceOf(const PlayInfo& info);

// The process-wide pseudo-random draw (std::rand) unless a test injects its own.
using RandomDraw = std::function<int()>;

// The sound of a play by the seat: the seat's voice when the play always speaks or leads
// the trick; otherwise, one draw in eight (a multiple of 8) the seat's "ya", else the plain
// "game.snd_out". Empty when the play has no voice; the draw is taken only when needed.
std::string PatternVoiceSound(const PlayInfo& info, int seatIndex, bool male, bool leads,
                              const RandomDraw& draw);

// Consecutive triples carried as consecutive pairs count as consecutive pairs.
PlayInfo PlayForFlourish(const PlayInfo& classified, PlayType carried);

enum class PlayEffect { None, Plane, Hema, DaoFlash, FiveTenKing, Bomb, Lianzha, Rocket };
PlayEffect PlayEffectOf(const PlayInfo& info);

// The voice suffix of a server event (1-5) and whether it also runs an effect.
enum class EventExtra { None, Jiefeng, WarningLight };
struct EventVoice {
    const char* suffix = nullptr;  // none for an unknown event
    EventExtra extra = EventExtra::None;
};
EventVoice EventVoiceOf(int event);

// A straight move of an effect element in table coordinates.
struct EffectMotion {
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    int frames = 0;
    bool accelerated = false;
};
// W, H the table's size, w, h the element's; divisions truncate.
EffectMotion PlaneMotion(int W, int H, int w, int h);
EffectMotion RocketMotion(int W, int H, int w, int h);
EffectMotion JiefengMotion(int W, int H, int w, int h);
EffectMotion FallingBombMotion(int W, int H, int w, int h);
// Where the swinging bomb stands once the falling bomb has landed.
void SwingingBombPlace(int W, int H, int w, int h, int& x, int& y);

// Flash file of consecutive pairs, relative to the program's folder.
inline constexpr const char* kDaoFlashFile = "flash\\dao.swf";

}  // namespace table

namespace table {

// The sound an effect starts with; none for the Flash of consecutive pairs.
const char* PlayEffectSound(PlayEffect effect);

}  // namespace table
