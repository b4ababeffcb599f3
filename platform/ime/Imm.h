// The input-method module "IMM32.DLL" (imm32.so beside the program): input contexts of the
// program's windows and the placement of the input method's composition window at the caret.
// The module reaches the program's window layer through the table the loader binds once,
// which turns a placement into the caret rectangle of the text input.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

#if defined(IMM_MODULE_BUILD)
#define IMM_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define IMM_ENTRY extern "C"
#endif

struct LOGFONTA;

// An input context; null is none.
using HIMC = struct ImeContext*;

// Styles of a composition form.
enum : DWORD {
    CFS_DEFAULT = 0x0000,
    CFS_RECT = 0x0001,
    CFS_POINT = 0x0002,
    CFS_FORCE_POSITION = 0x0020,
};

struct COMPOSITIONFORM {
    DWORD dwStyle = CFS_DEFAULT;
    POINT ptCurrentPos{};  // client coordinates of the context's window
    RECT rcArea{};
};

namespace imm {

// The module's file name as the engine asks for it.
inline constexpr char kModuleName[] = "IMM32.DLL";
inline constexpr std::uint32_t kWindowLayerVersion = 1;

// What the module needs of the program's window layer.
struct WindowLayer {
    std::uint32_t version = kWindowLayerVersion;
    BOOL (*isWindow)(HWND hwnd) = nullptr;
    // Places the text input's caret rectangle, in client coordinates of hwnd.
    void (*placeCaret)(HWND hwnd, const RECT* caret) = nullptr;
};

}  // namespace imm

// Binds the window layer (a table of another version is refused); without it the module has
// no contexts.
IMM_ENTRY BOOL ImmBindWindowLayer(const imm::WindowLayer* layer);
// The context of a window of the program, or null; each is released with ImmReleaseContext.
IMM_ENTRY HIMC ImmGetContext(HWND hwnd);
IMM_ENTRY BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// The composition font: its height is the height of the caret rectangle.
IMM_ENTRY BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA* font);
// Places the composition window at the form's position (CFS_POINT, CFS_RECT or
// CFS_FORCE_POSITION); CFS_DEFAULT leaves it where it is.
IMM_ENTRY BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
