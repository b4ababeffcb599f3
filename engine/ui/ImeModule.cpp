/*
 * Loads the input-method module at run time and uses its entry points to place the composition
 * window. The functions share one state object, which holds the module and four function pointers.
 * LoadImeModule has to succeed before SetImeCompositionWindow has any effect, and FreeImeModule
 * undoes it.
 */
#include "engine/ui/ImeModule.h"

#include <string>

#include "engine/core/AsciiCase.h"
#include "platform/ime/Imm.h"
#include "platform/module/Module.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

using namespace core;

namespace ui {

namespace {

struct ImeState {
    platform::Module module;
    decltype(&ImmGetContext) getContext = nullptr;
    decltype(&ImmReleaseContext) releaseContext = nullptr;
    decltype(&ImmSetCompositionFontA) setCompositionFont = nullptr;
    decltype(&ImmSetCompositionWindow) setCompositionWindow = nullptr;

    bool Complete() const {
        return getContext && releaseContext && setCompositionFont && setCompositionWindow;
    }
    void Forget() {
        getContext = nullptr;
        releaseContext = nullptr;
        setCompositionFont = nullptr;
        setCompositionWindow = nullptr;
    }
};

ImeState& State() {
    static ImeState state;
    return state;
}

void PlaceCaret(HWND hwnd, const RECT* caret) {
    platform::SetTextInputWindow(hwnd, true, caret);
}

template <class Fn>
void Fetch(const platform::Module& module, Fn& entry, const char* name) {
    // Entries already known are kept, so a repeated load looks up only what is absent.
    if (!entry) entry = module.Entry<Fn>(name);
}

}  // namespace

bool LoadImeModule(const char* path) {
    ImeState& s = State();
    if (!s.module.IsOpen()) {
        const std::string name = path && *path ? path : imm::kModuleName;
        std::string lower = name;
        for (char& c : lower) c = AsciiLower(c);
        // The second try with a lower-case name matters where file names are case-sensitive.
        if (!s.module.Open(name) && !s.module.Open(lower)) return false;
    }
    Fetch(s.module, s.getContext, "ImmGetContext");
    Fetch(s.module, s.releaseContext, "ImmReleaseContext");
    Fetch(s.module, s.setCompositionFont, "ImmSetCompositionFontA");
    Fetch(s.module, s.setCompositionWindow, "ImmSetCompositionWindow");
    // The module learns how to reach the window layer once it is loaded.
    const auto bind = s.module.Entry<decltype(&ImmBindWindowLayer)>("ImmBindWindowLayer");
    imm::WindowLayer layer;
    layer.isWindow = &IsWindow;
    layer.placeCaret = &PlaceCaret;
    if (s.Complete() && bind && bind(&layer)) return true;
    // The pointers are all-or-nothing: a failed binding drops them too. The module stays open, so
    // the next call skips opening and fetches again.
    s.Forget();
    return false;
}

int FreeImeModule() {
    ImeState& s = State();
    // The pointers lead into the module, so they are dropped before it is closed.
    s.Forget();
    s.module.Close();
    return 1;
}

bool IsImeModuleLoaded() {
    return State().module.IsOpen();
}

bool SetImeCompositionWindow(HWND hwnd, int x, int y, const LOGFONTA* font) {
    const ImeState& s = State();
    if (!s.Complete()) return false;
    HIMC context = s.getContext(hwnd);
    if (!context) return true;
    if (font) s.setCompositionFont(context, font);
    COMPOSITIONFORM form;
    form.dwStyle = CFS_RECT;
    form.ptCurrentPos = POINT{x, y};
    s.setCompositionWindow(context, &form);
    // Each context obtained must be given back, so nothing may return between getContext and here.
    s.releaseContext(hwnd, context);
    return true;
}

}  // namespace ui
