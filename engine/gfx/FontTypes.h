// The GDI font records the glyph fonts are described by: the logical font a caller asks for
// and the text metrics the font reports, with the fields and meanings GDI gives them.
#pragma once

#include "platform/win/WinTypes.h"

constexpr int LF_FACESIZE = 32;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

struct LOGFONTA {
    LONG lfHeight = 0;  // > 0: cell height in pixels; < 0: character height
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};  // code page 936
};

struct TEXTMETRICA {
    LONG tmHeight = 0;  // cell height: ascent + descent
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;  // advance of the narrow (single-byte) characters
    LONG tmMaxCharWidth = 0;  // advance of the wide (double-byte) characters
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmCharSet = 0;
};

// What GetGlyphOutline reports about one character.
struct GLYPHMETRICS {
    UINT gmBlackBoxX = 0;
    UINT gmBlackBoxY = 0;
    POINT gmptGlyphOrigin;  // left and top of the black box, relative to the pen on the baseline
    short gmCellIncX = 0;
    short gmCellIncY = 0;
};

constexpr UINT GGO_BITMAP = 1;
constexpr UINT GGO_GRAY8_BITMAP = 6;
constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
