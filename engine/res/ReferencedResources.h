// The resource names the program's code asks for, with their type and the number of frames
// their users take. Code names these resources through this table's constants; the pack tool
// refuses to build a pack that lacks one of them, and the pack test checks that each
// resolves in the built pack.
#pragma once

#include <array>

#include "engine/res/ResourceName.h"

namespace res {

struct ReferencedResource {
    int type;          // ResourceType
    const char* name;  // qualified
    int minFrames;     // animations: frames the users index (0 otherwise)
};

namespace res_names {

// The platform frame: backgrounds and bars (one-frame pictures), nine-piece panels, the
// four-frame buttons, list headers (three pieces in three states) and scroll bars (three
// four-frame parts and the track).
inline constexpr char kFrameBackFill[] = "frame.backfill";
inline constexpr char kFrameCenterLogo[] = "frame.centerlogo";
inline constexpr char kFrameAlphaFill[] = "frame.alphafill";
inline constexpr char kFrameChatInput[] = "frame.chatinput";
inline constexpr char kFrameTitleLeft[] = "frame.titleleft";
inline constexpr char kFrameTitleCenter[] = "frame.titlecenter";
inline constexpr char kFrameTitleRight[] = "frame.titleright";
inline constexpr char kFramePlayerListTop[] = "frame.playerlisttop";
inline constexpr char kFramePlayerListCenter[] = "frame.playerlistcenter";
inline constexpr char kFramePlayerListBottom[] = "frame.playerlistbottom";
inline constexpr char kFrameNinePanel[] = "frame.frame9gong";
inline constexpr char kFrameAd[] = "frame.ad";
inline constexpr char kFrameChatView[] = "frame.chatview";
inline constexpr char kFrameButtonClose[] = "frame.buttonclose";
inline constexpr char kFrameButtonRestore[] = "frame.buttonrestore";
inline constexpr char kFrameButtonMax[] = "frame.buttonmax";
inline constexpr char kFrameButtonMin[] = "frame.buttonmin";
inline constexpr char kFrameButtonPay[] = "frame.buttonpay";
inline constexpr char kFrameButtonShop[] = "frame.buttonshop";
inline constexpr char kFrameButtonHelp[] = "frame.buttonhelp";
inline constexpr char kFrameButtonSetup[] = "frame.buttonsetup";
inline constexpr char kFrameButtonSendChat[] = "frame.buttonsendchat";
inline constexpr char kFrameButtonEmote[] = "frame.buttonemote";
inline constexpr char kFrameButtonJoke[] = "frame.buttonjoke";
inline constexpr char kFrameListHeaderL[] = "frame.ListHeaderL";
inline constexpr char kFrameListHeaderM[] = "frame.ListHeaderM";
inline constexpr char kFrameListHeaderR[] = "frame.ListHeaderR";
inline constexpr char kFrameHorzScroll[] = "frame.horzscroll";
// The sounds of the frame's buttons' hover and pressed frames.
inline constexpr char kFrameSoundHover[] = "frame.snd_hover";
inline constexpr char kFrameSoundPress[] = "frame.snd_press";
inline constexpr char kFrameVertScroll[] = "frame.vertscroll";
// The phrase panel: its skin, the highlight of a row, the voice and page buttons.
inline constexpr char kFrameEmoteBack[] = "frame.emoteback";
inline constexpr char kFrameEmoteMoveBack[] = "frame.emotemoveback";
inline constexpr char kFrameEmoteDialectButton[] = "frame.emotefybutton";
inline constexpr char kFrameEmoteNormalButton[] = "frame.emotenormalbutton";
inline constexpr char kFrameEmoteUpButton[] = "frame.emoteupbutton";
inline constexpr char kFrameEmoteDownButton[] = "frame.emotedownbutton";

// The card table: the card faces (frame = card id - 1, the back last), the dialog buttons and
// the sounds every button and the game's start play.
inline constexpr char kGameCardFace[] = "game.cardface";
inline constexpr char kGameButtonOk[] = "game.buttonok";
inline constexpr char kGameButtonCancel[] = "game.buttoncancel";
inline constexpr char kGameDlgPushButton[] = "game.dlgpushbutton";  // check box: off, on
inline constexpr char kGameSoundSelect[] = "game.snd_select";
inline constexpr char kGameSoundStart[] = "game.snd_start";
inline constexpr char kGameSoundClock[] = "game.snd_clock";
// The table's other sounds: a lost game, a play not announced, the last seconds of the turn
// clock, and the effects of remarkable plays.
inline constexpr char kGameSoundLost[] = "game.snd_lost";
inline constexpr char kGameSoundOut[] = "game.snd_out";
inline constexpr char kGameSoundFive[] = "game.snd_5";
inline constexpr char kGameSoundFour[] = "game.snd_4";
inline constexpr char kGameSoundThree[] = "game.snd_3";
inline constexpr char kGameSoundTwo[] = "game.snd_2";
inline constexpr char kGameSoundOne[] = "game.snd_1";
inline constexpr char kGameSoundZero[] = "game.snd_0";
inline constexpr char kGameSoundHema[] = "game.snd_hema";
inline constexpr char kGameSoundPlane[] = "game.snd_plane";
inline constexpr char kGameSoundRocket[] = "game.snd_rocket";
inline constexpr char kGameSoundJiefeng[] = "game.snd_jiefeng";
inline constexpr char kGameSoundLianzha[] = "game.snd_lianzha";
inline constexpr char kGameSoundChick[] = "game.snd_chick";
inline constexpr char kGameSound510K[] = "game.snd_510k";
inline constexpr char kGameSoundBomb1[] = "game.snd_bomb1";
// The table's widgets: digits (frame n shows n), the clock face, the settlement panel (also a
// texture holding the column heads), its bonus marks and won/lost sign, the small cards
// (frame = card id - 1, the back last), the info panel's three strips, the hint and prize
// backgrounds, and the sheet the table cuts its dialogs, seat strips and history sheet from.
inline constexpr char kGameClockNumber[] = "game.clocknumber";
inline constexpr char kGameGameNumber[] = "game.gamenumber";
inline constexpr char kGameClockBox[] = "game.clockbox";
inline constexpr char kGameEndPanel[] = "game.endpanel";
inline constexpr char kGameEndPanelTexture[] = "game.endpanel";
inline constexpr char kGameCheckButton[] = "game.checkbutton";
inline constexpr char kGameEndSign[] = "game.endsign";
inline constexpr char kGameSmallCard[] = "game.s_card";
inline constexpr char kGameGameInfo[] = "game.gameinfo";
inline constexpr char kGameHintBack[] = "game.hintback";
inline constexpr char kGameHintBack2[] = "game.hintback2";
inline constexpr char kGameGiftBack[] = "game.giftback";
inline constexpr char kGameButtonsTexture[] = "game.buttons";
// The table's effects: textures cut by rectangle, animations played once (the warning light
// loops).
inline constexpr char kGameAirplaneTexture[] = "game.airplane";
inline constexpr char kGameRocketTexture[] = "game.rocket";
inline constexpr char kGameJiefengTexture[] = "game.jiefeng";
inline constexpr char kGameFallingBombTexture[] = "game.bomb_0";
inline constexpr char kGameSwingingBomb[] = "game.yaobai_bomb";
inline constexpr char kGameChick[] = "game.chick";
inline constexpr char kGame510K[] = "game.510k";
inline constexpr char kGameDao[] = "game.dao";
inline constexpr char kGameHema[] = "game.hema";
inline constexpr char kGameBomb[] = "game.bomb";
inline constexpr char kGameBombFollowUp[] = "game.bomb2";
inline constexpr char kGameAlarm[] = "game.alarmAni";

}  // namespace res_names

// The seats' voices: effect prefix + suffix, male (m) or female (g) by seat number 1-4.
inline constexpr const char* kSeatVoicePrefixes[] = {
    "game.snd_m_1_", "game.snd_m_2_", "game.snd_m_3_", "game.snd_m_4_",
    "game.snd_g_1_", "game.snd_g_2_", "game.snd_g_3_", "game.snd_g_4_",
};
inline constexpr const char* kSeatVoiceSuffixes[] = {
    "one_1",
    "one_2",
    "one_3",
    "one_4",
    "one_5",
    "one_6",
    "one_7",
    "one_8",
    "one_9",
    "one_10",
    "one_11",
    "one_12",
    "one_13",
    "two_1",
    "two_2",
    "two_3",
    "two_4",
    "two_5",
    "two_6",
    "two_7",
    "two_8",
    "two_9",
    "two_10",
    "two_11",
    "two_12",
    "two_13",
    "three_1",
    "three_2",
    "three_3",
    "three_4",
    "three_5",
    "three_6",
    "three_7",
    "three_8",
    "three_9",
    "three_10",
    "three_11",
    "three_12",
    "three_13",
    "twostr_678",
    "twostr_789",
    "twostr_910",
    "twostr_10j",
    "twostr_qk",
    "twostr_ka",
    "twostr_normal",
    "threestr_1",
    "threestr_2",
    "bomb_fangk105",
    "bomb_meik105",
    "bomb_hongk105",
    "bomb_heik105",
    "bomb_k105",
    "bomb_normal",
    "bomb_str",
    "bomb_7xi",
    "bomb_8xi",
    "bomb_kingbomb",
    "ya",
    "pass",
    "hou",
    "nohou",
    "win",
    "bomb_king_beep",
    "bomb_8xi_beep",
    "bomb_7xi_beep",
    "jiefeng",
    "chadi",
};
static_assert(std::size(kSeatVoicePrefixes) * std::size(kSeatVoiceSuffixes) == 544);

inline constexpr auto kReferencedResources = std::to_array<ReferencedResource>({
    {kResourceAnimation, res_names::kFrameBackFill, 1},
    {kResourceAnimation, res_names::kFrameCenterLogo, 1},
    {kResourceAnimation, res_names::kFrameAlphaFill, 1},
    {kResourceAnimation, res_names::kFrameChatInput, 1},
    {kResourceAnimation, res_names::kFrameTitleLeft, 1},
    {kResourceAnimation, res_names::kFrameTitleCenter, 1},
    {kResourceAnimation, res_names::kFrameTitleRight, 1},
    {kResourceAnimation, res_names::kFramePlayerListTop, 1},
    {kResourceAnimation, res_names::kFramePlayerListCenter, 1},
    {kResourceAnimation, res_names::kFramePlayerListBottom, 1},
    {kResourceAnimation, res_names::kFrameNinePanel, 9},
    {kResourceAnimation, res_names::kFrameAd, 9},
    {kResourceAnimation, res_names::kFrameChatView, 9},
    {kResourceAnimation, res_names::kFrameButtonClose, 4},
    {kResourceAnimation, res_names::kFrameButtonRestore, 4},
    {kResourceAnimation, res_names::kFrameButtonMax, 4},
    {kResourceAnimation, res_names::kFrameButtonMin, 4},
    {kResourceAnimation, res_names::kFrameButtonPay, 4},
    {kResourceAnimation, res_names::kFrameButtonShop, 4},
    {kResourceAnimation, res_names::kFrameButtonHelp, 4},
    {kResourceAnimation, res_names::kFrameButtonSetup, 4},
    {kResourceAnimation, res_names::kFrameButtonSendChat, 4},
    {kResourceAnimation, res_names::kFrameButtonEmote, 4},
    {kResourceAnimation, res_names::kFrameButtonJoke, 4},
    {kResourceAnimation, res_names::kFrameListHeaderL, 9},
    {kResourceAnimation, res_names::kFrameListHeaderM, 9},
    {kResourceAnimation, res_names::kFrameListHeaderR, 9},
    {kResourceAnimation, res_names::kFrameHorzScroll, 13},
    {kResourceAnimation, res_names::kFrameVertScroll, 13},
    {kResourceAnimation, res_names::kFrameEmoteBack, 9},
    {kResourceAnimation, res_names::kFrameEmoteMoveBack, 1},
    {kResourceAnimation, res_names::kFrameEmoteDialectButton, 4},
    {kResourceAnimation, res_names::kFrameEmoteNormalButton, 4},
    {kResourceAnimation, res_names::kFrameEmoteUpButton, 4},
    {kResourceAnimation, res_names::kFrameEmoteDownButton, 4},
    {kResourceAnimation, res_names::kGameCardFace, 55},
    {kResourceAnimation, res_names::kGameButtonOk, 4},
    {kResourceAnimation, res_names::kGameButtonCancel, 4},
    {kResourceAnimation, res_names::kGameDlgPushButton, 2},
    {kResourceAnimation, res_names::kGameClockNumber, 10},
    {kResourceAnimation, res_names::kGameGameNumber, 10},
    {kResourceAnimation, res_names::kGameClockBox, 1},
    {kResourceAnimation, res_names::kGameEndPanel, 1},
    {kResourceTexture, res_names::kGameEndPanelTexture, 0},
    {kResourceAnimation, res_names::kGameCheckButton, 2},
    {kResourceAnimation, res_names::kGameEndSign, 2},
    {kResourceAnimation, res_names::kGameSmallCard, 55},
    {kResourceAnimation, res_names::kGameGameInfo, 3},
    {kResourceAnimation, res_names::kGameHintBack, 1},
    {kResourceAnimation, res_names::kGameHintBack2, 1},
    {kResourceAnimation, res_names::kGameGiftBack, 1},
    {kResourceTexture, res_names::kGameButtonsTexture, 0},
    {kResourceTexture, res_names::kGameAirplaneTexture, 0},
    {kResourceTexture, res_names::kGameRocketTexture, 0},
    {kResourceTexture, res_names::kGameJiefengTexture, 0},
    {kResourceTexture, res_names::kGameFallingBombTexture, 0},
    {kResourceAnimation, res_names::kGameSwingingBomb, 1},
    {kResourceAnimation, res_names::kGameChick, 1},
    {kResourceAnimation, res_names::kGame510K, 1},
    {kResourceAnimation, res_names::kGameDao, 1},
    {kResourceAnimation, res_names::kGameHema, 1},
    {kResourceAnimation, res_names::kGameBomb, 1},
    {kResourceAnimation, res_names::kGameBombFollowUp, 1},
    {kResourceAnimation, res_names::kGameAlarm, 1},
    {kResourceEffect, res_names::kFrameSoundHover, 0},
    {kResourceEffect, res_names::kFrameSoundPress, 0},
    {kResourceEffect, res_names::kGameSoundSelect, 0},
    {kResourceEffect, res_names::kGameSoundStart, 0},
    {kResourceEffect, res_names::kGameSoundClock, 0},
    {kResourceEffect, res_names::kGameSoundLost, 0},
    {kResourceEffect, res_names::kGameSoundOut, 0},
    {kResourceEffect, res_names::kGameSoundFive, 0},
    {kResourceEffect, res_names::kGameSoundFour, 0},
    {kResourceEffect, res_names::kGameSoundThree, 0},
    {kResourceEffect, res_names::kGameSoundTwo, 0},
    {kResourceEffect, res_names::kGameSoundOne, 0},
    {kResourceEffect, res_names::kGameSoundZero, 0},
    {kResourceEffect, res_names::kGameSoundHema, 0},
    {kResourceEffect, res_names::kGameSoundPlane, 0},
    {kResourceEffect, res_names::kGameSoundRocket, 0},
    {kResourceEffect, res_names::kGameSoundJiefeng, 0},
    {kResourceEffect, res_names::kGameSoundLianzha, 0},
    {kResourceEffect, res_names::kGameSoundChick, 0},
    {kResourceEffect, res_names::kGameSound510K, 0},
    {kResourceEffect, res_names::kGameSoundBomb1, 0},
});

}  // namespace res
