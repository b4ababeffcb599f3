/*
 * Carries out the window layer's operations on SDL windows and turns SDL's events into
 * NativeEvents. Creating a window or asking for the screen starts the video subsystem on first
 * need. The map keyed by SDL's window id owns the native records, while each Window holds a bare
 * pointer to its own. A frame goes through LockSurface, then UpdateSurface, with a 32-bit shadow
 * between them when the window's format differs. WaitNative notes whether the display was quiet,
 * and Poll skips pumps on the strength of that note.
 */
#include "platform/win/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/win/DisplayLoss.h"
#include "platform/win/Keys.h"
#include "platform/win/SdlWait.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Termination.h"
#include "platform/win/Text.h"

namespace platform {
namespace {

// Held by a unique_ptr in Entry, so its address stays the same when ownership moves into the map;
// Window::native relies on that.
struct NativeWindow {
    SDL_Window* window = nullptr;
    SDL_Surface* shadow = nullptr;  // when the window surface is not 32-bit xRGB
};

// Letters, digits and punctuation go by keysym, so by the user's layout; the keypad goes by
// scancode, so by position whatever Num Lock says. 0 means the key has no counterpart, and
// Translate then drops the event.
int VirtualKeyOf(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    // SDL's letter keycodes are the lowercase ASCII codes, so SDLK_c gives 'A' + 2 = 'C', the
    // virtual key of that letter.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + (sym - SDLK_F1);
    // SDL numbers the keypad from 1 to 9 in a row with 0 after the 9, so KP_3 gives VK_NUMPAD0 + 1
    // + 2, while KP_0 needs its own case below.
    if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (key.scancode - SDL_SCANCODE_KP_1);
    switch (key.scancode) {
        case SDL_SCANCODE_KP_0:
            return VK_NUMPAD0;
        case SDL_SCANCODE_KP_ENTER:
            return VK_RETURN;
        case SDL_SCANCODE_KP_PLUS:
            return VK_ADD;
        case SDL_SCANCODE_KP_MINUS:
            return VK_SUBTRACT;
        case SDL_SCANCODE_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDL_SCANCODE_KP_DIVIDE:
            return VK_DIVIDE;
        case SDL_SCANCODE_KP_PERIOD:
            return VK_DECIMAL;
        default:
            break;
    }
    switch (sym) {
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        // Left and right share one code here. For Ctrl and Alt the extended flag still tells them
        // apart; for Shift only the scan code does.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_LGUI:
            return VK_LWIN;
        case SDLK_RGUI:
            return VK_RWIN;
        case SDLK_APPLICATION:
            return VK_APPS;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_PRINTSCREEN:
            return VK_SNAPSHOT;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_NUMLOCKCLEAR:
            return VK_NUMLOCK;
        case SDLK_SCROLLLOCK:
            return VK_SCROLL;
        // Punctuation goes by the unshifted symbol the layout puts on the key, so a key with an
        // accented letter on it matches nothing here and ends as 0.
        case SDLK_SEMICOLON:
            return VK_OEM_1;
        case SDLK_EQUALS:
            return VK_OEM_PLUS;
        case SDLK_COMMA:
            return VK_OEM_COMMA;
        case SDLK_MINUS:
            return VK_OEM_MINUS;
        case SDLK_PERIOD:
            return VK_OEM_PERIOD;
        case SDLK_SLASH:
            return VK_OEM_2;
        case SDLK_BACKQUOTE:
            return VK_OEM_3;
        case SDLK_LEFTBRACKET:
            return VK_OEM_4;
        case SDLK_BACKSLASH:
            return VK_OEM_5;
        case SDLK_RIGHTBRACKET:
            return VK_OEM_6;
        case SDLK_QUOTE:
            return VK_OEM_7;
        default:
            return 0;
    }
}

// The keys Windows reports with the extended bit. It separates keys that share a virtual key: both
// Enter keys arrive as VK_RETURN, and the flag is set for the keypad one alone.
bool IsExtendedKey(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_INSERT:
        case SDL_SCANCODE_DELETE:
        case SDL_SCANCODE_HOME:
        case SDL_SCANCODE_END:
        case SDL_SCANCODE_PAGEUP:
        case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_KP_DIVIDE:
            return true;
        default:
            return false;
    }
}

// Unlisted ids give the arrow, and so does 32512, the id CursorId uses for a null cursor.
SDL_SystemCursor SystemCursorOf(int id) {
    switch (id) {
        case 32513:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case 32514:
            return SDL_SYSTEM_CURSOR_WAIT;
        case 32515:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case 32646:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case 32648:
            return SDL_SYSTEM_CURSOR_NO;
        case 32649:
            return SDL_SYSTEM_CURSOR_HAND;
        case 32650:
            return SDL_SYSTEM_CURSOR_WAITARROW;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Turns edges into the origin and size SDL works with. The two screen queries start from this
// value and keep it when the video cannot be started.
SDL_Rect AssumedScreen() {
    return SDL_Rect{kAssumedScreen.left, kAssumedScreen.top,
                    kAssumedScreen.right - kAssumedScreen.left,
                    kAssumedScreen.bottom - kAssumedScreen.top};
}

class SdlBackend;
// The backend constructed last; the free functions at the end of the file look windows up through
// it.
SdlBackend* g_sdl = nullptr;

// Methods that work on one window reach SDL through Window::native and do nothing (LockSurface
// returns false) while it is null.
class SdlBackend : public WindowBackend {
public:
    SdlBackend() { g_sdl = this; }
    ~SdlBackend() override {
        // A backend that replaces this one was made first and is the current one already.
        if (g_sdl == this) g_sdl = nullptr;
        // The wait was attached to SDL windows and the cursors belong to the video subsystem, so
        // both are let go while it is still up. A cursor that could not be made is stored as null,
        // which SDL_FreeCursor ignores.
        wait_.Detach();
        for (auto& [id, cursor] : cursors_) SDL_FreeCursor(cursor);
        // SDL counts the starts of a subsystem, so this takes back just the one made by
        // EnsureVideo; any other user keeps the video running.
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // With nothing else of SDL running, its own helpers go too.
        if (videoUp_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    // Only success is remembered: after a failure the next window or screen query tries again. The
    // hints must come before SDL_InitSubSystem, since SDL reads the one about signal handlers
    // while it starts.
    bool EnsureVideo() {
        if (videoUp_) return true;
        // A plain window surface: with acceleration SDL redraws the whole window through a
        // texture on every update.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A request to close the last window then arrives as Close alone, without a Quit from SDL
        // behind it.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // The click that activates a window is also delivered as a button event, as on Windows.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Unfinished input method text then comes as SDL_TEXTEDITING, which Translate passes on as
        // Editing.
        SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
        // SIGTERM and SIGINT close the windows, and end the process in any state soon after
        // (Termination.h), not through SDL's quit event alone.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Before the video starts as well: SDL puts its own error handler in front of the one
        // it finds and puts that one back when the video ends, just before its connection
        // closes, where a late error would otherwise meet Xlib's handler, which exits.
        WatchDisplayConnection();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // Without a display SDL falls back to a driver that shows nothing: the program would
        // run on with windows nobody can see. Such a driver serves only when asked for.
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        // An unset and an empty variable count alike as not asked; a screenless driver named in it
        // is kept.
        if ((!asked || !*asked) && IsScreenlessDriver(SDL_GetCurrentVideoDriver())) {
            // Takes back the start made above, so SDL's count stays balanced and a later call
            // begins afresh.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        videoUp_ = true;
        WatchDisplayConnection();
        CatchTermination();
        // SDL turns text input on by itself when the video starts on a desktop; here it stays off
        // until SetTextInput asks for it.
        SDL_StopTextInput();
        return true;
    }

    // The map is keyed by SDL's id, so finding a window by handle walks through it; HwndOf, the
    // other direction, is a direct lookup.
    SDL_Window* WindowOf(HWND hwnd) const {
        for (const auto& [id, entry] : byId_)
            if (entry.hwnd == hwnd) return entry.native->window;
        return nullptr;
    }

    // On failure window.native is left as it was and nothing enters the map.
    bool CreateNative(Window& window) override {
        if (!EnsureVideo()) return false;
        // The window stays invisible until SetShowState shows it.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set for a title bar; a
        // plain & test would also accept a window with just a thin border.
        if ((window.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
        if (window.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        if (window.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        const std::string title = Cp936ToUtf8(window.title);
        auto native = std::make_unique<NativeWindow>();
        native->window =
            SDL_CreateWindow(title.c_str(), window.rect.left, window.rect.top,
                             std::max(1, window.Width()), std::max(1, window.Height()), flags);
        if (!native->window) return false;
        // Taken before the record is moved into the map below, which leaves the local pointer
        // empty.
        window.native = native.get();
        wait_.Attach(native->window);
        const Uint32 id = SDL_GetWindowID(native->window);
        byId_[id] = {window.handle, std::move(native)};
        return true;
    }

    void DestroyNative(Window& window) override {
        for (auto it = byId_.begin(); it != byId_.end(); ++it) {
            if (it->second.hwnd != window.handle) continue;
            if (it->second.native->shadow) SDL_FreeSurface(it->second.native->shadow);
            SDL_DestroyWindow(it->second.native->window);
            // This frees the record that window.native still points to, so the pointer is cleared
            // right after. It also ends the iterator's life, so the loop must stop here.
            byId_.erase(it);
            break;
        }
        window.native = nullptr;
    }

    void SetShowState(Window& window, ShowState state) override {
        SDL_Window* w = Native(window);
        if (!w) return;
        // Read once, before any call changes them: a window that is both minimised and hidden is
        // restored and then shown.
        const Uint32 flags = SDL_GetWindowFlags(w);
        switch (state) {
            case ShowState::Hidden:
                SDL_HideWindow(w);
                break;
            case ShowState::Minimized:
                if (flags & SDL_WINDOW_HIDDEN) SDL_ShowWindow(w);
                SDL_MinimizeWindow(w);
                break;
            case ShowState::Normal:
            case ShowState::Maximized:
                // Maximising is done by the layer's geometry, the same without a window
                // manager.
                if (flags & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
                if (flags & SDL_WINDOW_HIDDEN) SDL_ShowWindow(w);
                // A window manager may place a window where it likes when it appears; this asks
                // for the layer's position again.
                SDL_SetWindowPosition(w, window.rect.left, window.rect.top);
                break;
        }
    }

    void SetGeometry(Window& window, const RECT& rect) override {
        SDL_Window* w = Native(window);
        if (!w) return;
        SDL_SetWindowPosition(w, rect.left, rect.top);
        // SDL refuses a width or height of 0, so a rectangle from 300 to 300 becomes one pixel
        // wide.
        SDL_SetWindowSize(w, std::max(1, static_cast<int>(rect.right - rect.left)),
                          std::max(1, static_cast<int>(rect.bottom - rect.top)));
    }

    // Window titles are kept in CP936, while SDL expects UTF-8.
    void SetTitle(Window& window) override {
        if (SDL_Window* w = Native(window))
            SDL_SetWindowTitle(w, Cp936ToUtf8(window.title).c_str());
    }

    void Raise(Window& window) override {
        if (SDL_Window* w = Native(window)) SDL_RaiseWindow(w);
    }

    void SetTopmost(Window& window, bool on) override {
        if (SDL_Window* w = Native(window)) SDL_SetWindowAlwaysOnTop(w, on ? SDL_TRUE : SDL_FALSE);
    }

    void Flash(Window& window) override {
        if (SDL_Window* w = Native(window)) SDL_FlashWindow(w, SDL_FLASH_BRIEFLY);
    }

    void Poll(std::vector<NativeEvent>& events) override {
        if (!videoUp_) return;
        // Becomes the same Quit event as SDL's own, and goes ahead of whatever the display adds in
        // this call.
        if (TakeTerminationRequest()) {
            NativeEvent quit;
            quit.type = NativeEvent::Type::Quit;
            events.push_back(quit);
        }
        // While the waits find the display quiet (they look at what it has sent before they
        // block), the pump itself runs only now and then, for SDL's own work. A termination
        // request is looked for on every call.
        constexpr int kQuietPumpEvery = 8;
        // While quiet_ is set, seven calls in a row return here and the eighth pumps and restarts
        // the count. Otherwise every call pumps.
        if (quiet_ && ++quietPolls_ < kQuietPumpEvery) return;
        quietPolls_ = 0;
        // Empties SDL's queue, so one call can add several events, or none when Translate drops
        // them all.
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e, events);
    }

    // Besides waiting, this decides how the following Polls behave. Unsupported, given without
    // video too, leaves quiet_ as it was.
    WaitResult WaitNative(int timeoutMs) override {
        if (!videoUp_) return WaitResult::Unsupported;
        switch (wait_.Wait(timeoutMs)) {
            case SdlWait::Result::TimedOut:
                quiet_ = true;
                return WaitResult::TimedOut;
            case SdlWait::Result::Called:
                // Another thread's message: the display had nothing, so the pumps that
                // follow (one per packet while packets stream in) need not read it.
                quiet_ = true;
                return WaitResult::Woken;
            case SdlWait::Result::Woken:
                // Makes the next Poll pump at once; with quiet_ left set, the event could lie
                // unread for up to seven calls.
                quiet_ = false;
                return WaitResult::Woken;
            default:
                return WaitResult::Unsupported;
        }
    }

    void WakeNative() override { wait_.Wake(); }

    // Answers 0, 0 until the video is up; asking for the pointer does not start it.
    POINT CursorPosition() override {
        int x = 0, y = 0;
        if (!videoUp_) return POINT{x, y};
        // Over one of the program's windows SDL knows the pointer from its events; only
        // outside them is the display asked (a round trip).
        if (SDL_Window* focus = SDL_GetMouseFocus()) {
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(focus, &wx, &wy);
            SDL_GetMouseState(&x, &y);
            // SDL_GetMouseState counts from the focused window's corner: a window at 200, 100 with
            // the pointer at 15, 20 inside it gives 215, 120.
            return POINT{wx + x, wy + y};
        }
        SDL_GetGlobalMouseState(&x, &y);
        return POINT{x, y};
    }

    void WarpCursor(POINT screen) override {
        if (videoUp_) SDL_WarpMouseGlobal(screen.x, screen.y);
    }

    void CaptureMouse(bool on) override {
        // SDL captures on its own while a button is held; a failure changes nothing.
        if (videoUp_) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    }

    // Each id's cursor is made once and kept until the destructor. A failed creation is kept too,
    // as null, so it is not tried again and the pointer keeps its present shape.
    void ApplyCursor(HCURSOR cursor) override {
        if (!videoUp_) return;
        const int id = CursorId(cursor);
        auto it = cursors_.find(id);
        if (it == cursors_.end())
            it = cursors_.emplace(id, SDL_CreateSystemCursor(SystemCursorOf(id))).first;
        if (it->second) SDL_SetCursor(it->second);
    }

    // May start the video even though no window exists yet. Covers display 0 only; right and
    // bottom lie one past the last pixel, so x 0 and width 1920 give right 1920.
    RECT ScreenBounds() override {
        SDL_Rect r = AssumedScreen();
        if (EnsureVideo()) SDL_GetDisplayBounds(0, &r);
        return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    }

    // Falls back in steps: the usable area, then the whole of display 0, then the assumed screen
    // when there is no video.
    RECT WorkArea() override {
        SDL_Rect r = AssumedScreen();
        if (EnsureVideo() && SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
        return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    }

    // The window is not used, because SDL's text input is switched for the whole program rather
    // than per window.
    void SetTextInput(Window*, bool on, const RECT& caret) override {
        if (!videoUp_) return;
        if (!on) {
            SDL_StopTextInput();
            return;
        }
        // A caret without width or height is widened to one pixel. The rectangle is set on every
        // call with text input on, so the input method can follow the caret.
        SDL_Rect r{caret.left, caret.top, std::max(1, static_cast<int>(caret.right - caret.left)),
                   std::max(1, static_cast<int>(caret.bottom - caret.top))};
        SDL_SetTextInputRect(&r);
        // When text input is running already, the call just moves the rectangle.
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    }

    // The pixels may belong to SDL's window surface, which a resize invalidates, so the pointer
    // must not be kept from one frame to the next. The pitch counts bytes, not pixels.
    bool LockSurface(Window& window, WindowSurface& surface) override {
        auto* native = static_cast<NativeWindow*>(window.native);
        if (!native) return false;
        SDL_Surface* s = SDL_GetWindowSurface(native->window);
        if (!s) return false;
        // Both formats hold red, green and blue in the same bits of a 32-bit pixel and differ only
        // in the top byte, so the same drawing serves both without conversion.
        if (s->format->format == SDL_PIXELFORMAT_ARGB8888 ||
            s->format->format == SDL_PIXELFORMAT_RGB888) {
            surface = WindowSurface{static_cast<std::uint32_t*>(s->pixels), s->pitch, s->w, s->h};
            return true;
        }
        // Another pixel format: draw into a shadow surface and convert on update.
        if (!native->shadow || native->shadow->w != s->w || native->shadow->h != s->h) {
            // The size no longer fits. The new shadow starts out zeroed, so nothing of the old
            // picture carries over.
            if (native->shadow) SDL_FreeSurface(native->shadow);
            native->shadow =
                SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
            // The shadow is null now, so the next call tries to make it again.
            if (!native->shadow) return false;
        }
        surface = WindowSurface{static_cast<std::uint32_t*>(native->shadow->pixels),
                                native->shadow->pitch, s->w, s->h};
        return true;
    }

    void UpdateSurface(Window& window, const RECT* rects, int count) override {
        auto* native = static_cast<NativeWindow*>(window.native);
        if (!native) return;
        // Each rectangle is cut to the window as SDL knows its size now: a resize may have
        // come in since the frame was drawn, and SDL hands a rectangle that lies beyond a
        // shrunken window on to the display with a negative size, an error that ends the
        // program.
        int width = 0, height = 0;
        SDL_GetWindowSize(native->window, &width, &height);
        std::vector<SDL_Rect> sdlRects;
        for (int i = 0; i < count; ++i) {
            // In a window 800 wide, a rectangle from 700 to 900 is cut to 700..800. One from 820
            // to 900 becomes 820..800, turned inside out, and the test below drops it.
            const int left = std::max(0, static_cast<int>(rects[i].left));
            const int top = std::max(0, static_cast<int>(rects[i].top));
            const int right = std::min(width, static_cast<int>(rects[i].right));
            const int bottom = std::min(height, static_cast<int>(rects[i].bottom));
            if (left < right && top < bottom)
                sdlRects.push_back({left, top, right - left, bottom - top});
        }
        // Covers a count of 0 as well as rectangles that all lay outside the window.
        if (sdlRects.empty()) return;
        if (native->shadow) {
            SDL_Surface* s = SDL_GetWindowSurface(native->window);
            // r is a copy on purpose: SDL_BlitSurface writes the clipped rectangle back through
            // its last argument, and sdlRects is still needed for the update below.
            for (SDL_Rect r : sdlRects) SDL_BlitSurface(native->shadow, &r, s, &r);
        }
        SDL_UpdateWindowSurfaceRects(native->window, sdlRects.data(),
                                     static_cast<int>(sdlRects.size()));
    }

private:
    // Keeps the handle beside the native record, so an event's window id leads to the handle
    // without a Window at hand.
    struct Entry {
        HWND hwnd = nullptr;
        std::unique_ptr<NativeWindow> native;
    };

    static int CursorId(HCURSOR cursor) { return cursor ? cursor->id : 32512; }

    static SDL_Window* Native(Window& window) {
        auto* native = static_cast<NativeWindow*>(window.native);
        return native ? native->window : nullptr;
    }

    // Null for an id not in the map, such as that of an event still queued when its window was
    // destroyed. Translate drops window events without a handle but passes mouse, key and text
    // events on with a null window.
    HWND HwndOf(Uint32 windowId) const {
        auto it = byId_.find(windowId);
        return it == byId_.end() ? nullptr : it->second.hwnd;
    }

    // Client coordinates to the screen, from the native window's position.
    void Globalise(Uint32 windowId, int x, int y, NativeEvent& out) const {
        out.x = x;
        out.y = y;
        int wx = 0, wy = 0;
        // For an unknown window the offset stays 0, and the global position equals the client one.
        auto it = byId_.find(windowId);
        if (it != byId_.end()) SDL_GetWindowPosition(it->second.native->window, &wx, &wy);
        out.globalX = wx + x;
        out.globalY = wy + y;
    }

    // Adds one event at most. A break leads to the push at the end, while a return drops the
    // event.
    void Translate(const SDL_Event& e, std::vector<NativeEvent>& events) {
        using T = NativeEvent::Type;
        NativeEvent out;
        switch (e.type) {
            case SDL_QUIT:
                out.type = T::Quit;
                break;
            case SDL_WINDOWEVENT:
                out.window = HwndOf(e.window.windowID);
                // These carry a position for Moved and a size for Resized; for the other window
                // events they are copied along without such a meaning.
                out.x = e.window.data1;
                out.y = e.window.data2;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        out.type = T::Close;
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        out.type = T::Moved;
                        break;
                    // SDL sends this for every change of size, the program's own included.
                    // SDL_WINDOWEVENT_RESIZED comes in addition for changes from outside and falls
                    // to the default, so a resize is not reported twice.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out.type = T::Resized;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        out.type = T::Minimized;
                        break;
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        out.type = T::Maximized;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        out.type = T::Restored;
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                        out.type = T::Shown;
                        break;
                    case SDL_WINDOWEVENT_HIDDEN:
                        out.type = T::Hidden;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        out.type = T::Exposed;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.type = T::FocusGained;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.type = T::FocusLost;
                        break;
                    case SDL_WINDOWEVENT_ENTER:
                        out.type = T::PointerEnter;
                        break;
                    case SDL_WINDOWEVENT_LEAVE:
                        out.type = T::PointerLeave;
                        break;
                    default:
                        return;
                }
                if (!out.window) return;
                break;
            case SDL_MOUSEMOTION:
                out.type = T::MouseMove;
                out.window = HwndOf(e.motion.windowID);
                Globalise(e.motion.windowID, e.motion.x, e.motion.y, out);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                out.type = e.type == SDL_MOUSEBUTTONDOWN ? T::ButtonDown : T::ButtonUp;
                out.window = HwndOf(e.button.windowID);
                Globalise(e.button.windowID, e.button.x, e.button.y, out);
                switch (e.button.button) {
                    case SDL_BUTTON_LEFT:
                        out.button = 1;
                        break;
                    case SDL_BUTTON_RIGHT:
                        out.button = 2;
                        break;
                    case SDL_BUTTON_MIDDLE:
                        out.button = 3;
                        break;
                    // Side buttons have no number here, so both their press and their release are
                    // dropped.
                    default:
                        return;
                }
                break;
            case SDL_MOUSEWHEEL:
                out.type = T::Wheel;
                out.window = HwndOf(e.wheel.windowID);
                Globalise(e.wheel.windowID, e.wheel.mouseX, e.wheel.mouseY, out);
                // SDL's positive y means away from the user; in the flipped direction the sign is
                // reversed, and negating it restores that meaning.
                out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                // Purely sideways scrolling has y 0 and is dropped here.
                if (out.wheel == 0) return;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
                out.window = HwndOf(e.key.windowID);
                out.virtualKey = VirtualKeyOf(e.key.keysym);
                out.scanCode = static_cast<int>(e.key.keysym.scancode);
                out.extended = IsExtendedKey(e.key.keysym.scancode);
                out.repeat = e.key.repeat != 0;
                if (!out.virtualKey) return;
                break;
            case SDL_TEXTINPUT:
                out.type = T::Text;
                out.window = HwndOf(e.text.windowID);
                // SDL delivers UTF-8, and one event may hold several characters; it is passed on
                // without conversion to CP936.
                out.text = e.text.text;
                break;
            case SDL_TEXTEDITING:
                out.type = T::Editing;
                out.window = HwndOf(e.edit.windowID);
                out.text = e.edit.text;
                break;
            default:
                return;
        }
        events.push_back(std::move(out));
    }

    // Set by EnsureVideo alone and never reset, so a backend starts the video successfully at most
    // once.
    bool videoUp_ = false;
    SdlWait wait_;
    bool quiet_ = false;  // the last wait ended with nothing from the display
    // Polls skipped since the last pump, 0 to 7 between calls.
    int quietPolls_ = 0;
    // Owns the records but not the SDL windows inside them: erasing an entry does not close its
    // window, which DestroyNative does first.
    std::map<Uint32, Entry> byId_;
    std::map<int, SDL_Cursor*> cursors_;
};

}  // namespace

std::unique_ptr<WindowBackend> CreateSdlBackend() {
    return std::make_unique<SdlBackend>();
}

// Null without a backend, or when the current one has no window for the handle.
SDL_Window* SdlWindowOf(HWND hwnd) {
    return g_sdl ? g_sdl->WindowOf(hwnd) : nullptr;
}

// Reads the window's own surface, not the shadow, so drawing shows up here only once UpdateSurface
// has copied it over. Without a window or surface the image comes back as constructed.
WindowImage ReadWindowImage(HWND hwnd) {
    WindowImage image;
    SDL_Window* window = SdlWindowOf(hwnd);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return image;
    image.width = surface->w;
    image.height = surface->h;
    // The cast comes before the multiplication, so the product is computed in size_t rather than
    // int.
    image.argb.reserve(static_cast<std::size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        // The pitch is in bytes and may include padding, so the row is found by byte arithmetic
        // before the cast to pixels.
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], surface->format, &r, &g, &b);
            // Alpha is forced to opaque, whatever the surface's top byte holds: red 0x12, green
            // 0x34 and blue 0x56 give 0xFF123456.
            image.argb.push_back(0xFF000000u | (Uint32(r) << 16) | (Uint32(g) << 8) | b);
        }
    }
    return image;
}

}  // namespace platform
