#include <cstdlib>
#include <new>

#include "engine/gfx/FontTypes.h"
#include "platform/ime/Imm.h"

struct ImeContext {
    HWND hwnd = nullptr;
    int caretHeight = 0;  // from the composition font; 0 until one is set
};

namespace {

// The height of the caret rectangle without a composition font: the engine's default font.
constexpr int kDefaultCaretHeight = 12;

imm::WindowLayer g_layer;

bool Bound() {
    return g_layer.isWindow && g_layer.placeCaret;
}

}  // namespace

IMM_ENTRY BOOL ImmBindWindowLayer(const imm::WindowLayer* layer) {
    if (!layer || layer->version != imm::kWindowLayerVersion || !layer->isWindow ||
        !layer->placeCaret)
        return FALSE;
    g_layer = *layer;
    return TRUE;
}

IMM_ENTRY HIMC ImmGetContext(HWND hwnd) {
    if (!Bound() || !g_layer.isWindow(hwnd)) return nullptr;
    auto* context = new (std::nothrow) ImeContext;
    if (context) context->hwnd = hwnd;
    return context;
}

IMM_ENTRY BOOL ImmReleaseContext(HWND hwnd, HIMC context) {
    if (!context || context->hwnd != hwnd) return FALSE;
    delete context;
    return TRUE;
}

IMM_ENTRY BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA* font) {
    if (!context || !font) return FALSE;
    // A negative height is the character height; either way it is the line the caret spans.
    context->caretHeight = static_cast<int>(std::abs(font->lfHeight));
    return TRUE;
}

IMM_ENTRY BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
    if (!context || !form || !Bound()) return FALSE;
    if (!(form->dwStyle & (CFS_POINT | CFS_RECT | CFS_FORCE_POSITION))) return TRUE;
    const int height = context->caretHeight > 0 ? context->caretHeight : kDefaultCaretHeight;
    const RECT caret{form->ptCurrentPos.x, form->ptCurrentPos.y, form->ptCurrentPos.x + 1,
                     form->ptCurrentPos.y + height};
    g_layer.placeCaret(context->hwnd, &caret);
    return TRUE;
}
