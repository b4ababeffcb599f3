#include "platform/win/BoxWindow.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "platform/win/DisplayLoss.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SdlWindow.h"

namespace platform {
namespace {

constexpr int kFontSize = 16;
constexpr int kMargin = 20;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 480;
constexpr int kMinWidth = 240;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kFooterHeight = kButtonHeight + 2 * 12;

constexpr std::uint32_t kBackground = 0xFFFFFFFFu;
constexpr std::uint32_t kFooter = 0xFFF0F0F0u;
constexpr std::uint32_t kText = 0x000000u;
constexpr std::uint32_t kButtonFace = 0xFFE1E1E1u;
constexpr std::uint32_t kButtonBorder = 0xFFADADADu;
constexpr std::uint32_t kFocusBorder = 0xFF0078D7u;

// Splits text at line breaks and wraps each line to maxWidth: after a blank where one is
// near, else between any two characters (Chinese text has no blanks).
std::vector<std::u32string> WrapText(BoxFont& font, const std::u32string& text, int maxWidth) {
    std::vector<std::u32string> lines;
    std::u32string line;
    int width = 0;
    std::size_t lastBlank = std::u32string::npos;
    for (const char32_t c : text) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            lines.push_back(std::move(line));
            line.clear();
            width = 0;
            lastBlank = std::u32string::npos;
            continue;
        }
        const int advance = font.Advance(c);
        if (width + advance > maxWidth && !line.empty()) {
            std::u32string rest;
            if (lastBlank != std::u32string::npos && lastBlank > 0) {
                rest = line.substr(lastBlank + 1);
                line.resize(lastBlank);
            }
            lines.push_back(std::move(line));
            line = std::move(rest);
            width = 0;
            for (const char32_t r : line) width += font.Advance(r);
            lastBlank = std::u32string::npos;
        }
        if (c == U' ') lastBlank = line.size();
        line.push_back(c);
        width += advance;
    }
    lines.push_back(std::move(line));
    return lines;
}

int LineWidth(BoxFont& font, const std::u32string& line) {
    int width = 0;
    for (const char32_t c : line) width += font.Advance(c);
    return width;
}

void FillRect(std::uint32_t* pixels, int pitch, const BoxRect& r, std::uint32_t argb) {
    for (int y = r.y; y < r.y + r.height; ++y)
        std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.x, r.width, argb);
}

void FrameRect(std::uint32_t* pixels, int pitch, const BoxRect& r, std::uint32_t argb) {
    FillRect(pixels, pitch, {r.x, r.y, r.width, 1}, argb);
    FillRect(pixels, pitch, {r.x, r.y + r.height - 1, r.width, 1}, argb);
    FillRect(pixels, pitch, {r.x, r.y, 1, r.height}, argb);
    FillRect(pixels, pitch, {r.x + r.width - 1, r.y, 1, r.height}, argb);
}

// The icon: a disc in the kind's colour with its sign in white.
void PaintIcon(BoxFont& font, const BoxLayout& layout, UINT type, std::uint32_t* pixels,
               int pitch) {
    const BoxRect& r = layout.icon;
    if (r.width == 0) return;
    std::uint32_t colour = 0xFF0067C0u;  // information, question
    const char32_t* sign = U"i";
    switch (type & 0xF0) {
        case MB_ICONERROR:
            colour = 0xFFC42B1Cu;
            sign = U"\u00D7";
            break;
        case MB_ICONWARNING:
            colour = 0xFFE8A200u;
            sign = U"!";
            break;
        case MB_ICONQUESTION:
            sign = U"?";
            break;
        default:
            break;
    }
    const int radius2 = (r.width / 2) * (r.width / 2);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const int dx = 2 * x + 1 - r.width, dy = 2 * y + 1 - r.height;
            if (dx * dx + dy * dy <= 4 * radius2)
                pixels[static_cast<std::ptrdiff_t>(r.y + y) * pitch + r.x + x] = colour;
        }
    }
    const std::u32string text(sign);
    const int x = r.x + (r.width - LineWidth(font, text)) / 2;
    const int baseline = r.y + (r.height + font.Ascent()) / 2 - 2;
    for (const char32_t c : text)
        font.Draw(pixels, r.x + r.width, r.y + r.height, pitch, x, baseline, c, 0xFFFFFF);
}

// The window an event is about, 0 for events about none (quit, user events, devices).
Uint32 EventWindow(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_TEXTEDITING:
            return e.edit.windowID;
        case SDL_TEXTINPUT:
            return e.text.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_MOUSEWHEEL:
            return e.wheel.windowID;
        default:
            return 0;
    }
}

// What the user does to a window: keys, text, mouse, touch, and asking it to close. While a
// box is up the other windows get none of it, as a window that a box disables gets none (a
// press or a close answered after the box would act on what the user did before it).
bool IsUserAction(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) return e.window.event == SDL_WINDOWEVENT_CLOSE;
    return (e.type >= SDL_KEYDOWN && e.type < SDL_JOYAXISMOTION && e.type != SDL_KEYMAPCHANGED) ||
           (e.type >= SDL_FINGERDOWN && e.type < SDL_CLIPBOARDUPDATE);
}

// The events the box's loop takes from SDL's queue that belong to the program's own pump.
// They go back into the queue, in the order they came and ahead of whatever is still in it,
// when the box ends: changes of the other windows' state (restored, minimised, focus lost,
// uncovered) and the quit request. The user's actions on the other windows are dropped.
class SetAside {
public:
    ~SetAside() {
        SDL_Event rest[64];
        for (int n;
             (n = SDL_PeepEvents(rest, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;)
            events_.insert(events_.end(), rest, rest + n);
        // Added as they are: pushing would run SDL's event watchers a second time.
        if (!events_.empty())
            SDL_PeepEvents(events_.data(), static_cast<int>(events_.size()), SDL_ADDEVENT,
                           SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void Keep(const SDL_Event& e) { events_.push_back(e); }

private:
    std::vector<SDL_Event> events_;
};

}  // namespace

BoxLayout LayOutBox(BoxFont& font, std::string_view utf8Text, UINT type) {
    BoxLayout layout;
    layout.lines = WrapText(font, DecodeUtf8(utf8Text), kMaxTextWidth);
    int textWidth = 0;
    for (const std::u32string& line : layout.lines)
        textWidth = std::max(textWidth, LineWidth(font, line));
    const int textHeight = static_cast<int>(layout.lines.size()) * font.LineHeight();

    const bool icon = (type & 0xF0) != 0;
    if (icon) layout.icon = {kMargin, kMargin, kIconSize, kIconSize};
    layout.textX = kMargin + (icon ? kIconSize + 12 : 0);
    const int bodyHeight = std::max(textHeight, icon ? kIconSize : 0);
    layout.textY = kMargin + (bodyHeight - textHeight) / 2;

    switch (type & 0x0F) {
        case MB_OKCANCEL:
            layout.buttons = {{IDOK, "确定", {}}, {IDCANCEL, "取消", {}}};
            layout.escapeId = IDCANCEL;
            break;
        case MB_YESNO:
            layout.buttons = {{IDYES, "是", {}}, {IDNO, "否", {}}};
            layout.escapeId = IDNO;
            break;
        default:
            layout.buttons = {{IDOK, "确定", {}}};
            layout.escapeId = IDOK;
            break;
    }
    const int count = static_cast<int>(layout.buttons.size());
    const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    layout.width =
        std::max({kMinWidth, layout.textX + textWidth + kMargin, buttonsWidth + 2 * kMargin});
    layout.height = 2 * kMargin + bodyHeight + kFooterHeight;
    int x = layout.width - kMargin - buttonsWidth;
    for (BoxButton& b : layout.buttons) {
        b.rect = {x, layout.height - kFooterHeight + (kFooterHeight - kButtonHeight) / 2,
                  kButtonWidth, kButtonHeight};
        x += kButtonWidth + kButtonGap;
    }
    return layout;
}

void PaintBox(BoxFont& font, const BoxLayout& layout, UINT type, int focused, std::uint32_t* pixels,
              int pitch) {
    const int w = layout.width, h = layout.height;
    FillRect(pixels, pitch, {0, 0, w, h - kFooterHeight}, kBackground);
    FillRect(pixels, pitch, {0, h - kFooterHeight, w, kFooterHeight}, kFooter);
    PaintIcon(font, layout, type, pixels, pitch);
    int baseline = layout.textY + font.Ascent();
    for (const std::u32string& line : layout.lines) {
        int x = layout.textX;
        for (const char32_t c : line) x += font.Draw(pixels, w, h, pitch, x, baseline, c, kText);
        baseline += font.LineHeight();
    }
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const BoxButton& b = layout.buttons[i];
        FillRect(pixels, pitch, b.rect, kButtonFace);
        const bool focus = static_cast<int>(i) == focused;
        FrameRect(pixels, pitch, b.rect, focus ? kFocusBorder : kButtonBorder);
        if (focus)
            FrameRect(pixels, pitch,
                      {b.rect.x + 1, b.rect.y + 1, b.rect.width - 2, b.rect.height - 2},
                      kFocusBorder);
        const std::u32string label = DecodeUtf8(b.label);
        int x = b.rect.x + (b.rect.width - LineWidth(font, label)) / 2;
        const int labelBaseline = b.rect.y + (b.rect.height + font.Ascent()) / 2 - 2;
        for (const char32_t c : label)
            x += font.Draw(pixels, w, h, pitch, x, labelBaseline, c, kText);
    }
}

int ShowBoxWindow(const std::string& utf8Caption, const std::string& utf8Text, UINT type) {
    std::unique_ptr<BoxFont> font = BoxFont::Open(kFontSize);
    if (!font) return -1;
    // SDL installs no handlers for SIGTERM and SIGINT: they end the process, box or not
    // (at once, or through the window layer's handling when that is in place).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A plain window surface: no GL renderer (and no GL driver loaded) for a small box.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    WatchDisplayConnection();  // before as well: the handler SDL puts back when its video ends
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    struct VideoRef {
        ~VideoRef() {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            // With nothing else of SDL running, its own helpers go too.
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        }
    } video;
    // Drivers without a screen have nobody to show the box to.
    if (IsScreenlessDriver(SDL_GetCurrentVideoDriver())) return -1;
    WatchDisplayConnection();

    const BoxLayout layout = LayOutBox(*font, utf8Text, type);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> canvas(
        SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32,
                                       SDL_PIXELFORMAT_ARGB8888),
        SDL_FreeSurface);
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(
        SDL_CreateWindow(utf8Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         layout.width, layout.height, SDL_WINDOW_ALWAYS_ON_TOP),
        SDL_DestroyWindow);
    if (!canvas || !window) return -1;
    const Uint32 id = SDL_GetWindowID(window.get());
    const int count = static_cast<int>(layout.buttons.size());
    int focused = 0;
    int pressed = 0;  // a button held down by the mouse, by index + 1
    const auto present = [&] {
        PaintBox(*font, layout, type, focused, static_cast<std::uint32_t*>(canvas->pixels),
                 canvas->pitch / 4);
        if (SDL_Surface* surface = SDL_GetWindowSurface(window.get())) {
            SDL_BlitSurface(canvas.get(), nullptr, surface, nullptr);
            SDL_UpdateWindowSurface(window.get());
        }
    };
    present();
    SDL_RaiseWindow(window.get());
    SetAside aside;  // ends before the window goes, whose last events then come after
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 200)) continue;
        if (EventWindow(e) != id) {
            if (!IsUserAction(e)) aside.Keep(e);
            continue;
        }
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.windowID != id) break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return layout.escapeId;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    present();
                break;
            case SDL_KEYDOWN:
                if (e.key.windowID != id) break;
                switch (e.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                    case SDLK_SPACE:
                        return layout.buttons[static_cast<std::size_t>(focused)].id;
                    case SDLK_ESCAPE:
                        return layout.escapeId;
                    case SDLK_TAB:
                    case SDLK_RIGHT:
                        focused = (focused + 1) % count;
                        present();
                        break;
                    case SDLK_LEFT:
                        focused = (focused + count - 1) % count;
                        present();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
                for (int i = 0; i < count; ++i) {
                    if (!layout.buttons[static_cast<std::size_t>(i)].rect.Contains(e.button.x,
                                                                                   e.button.y))
                        continue;
                    if (e.type == SDL_MOUSEBUTTONDOWN) {
                        pressed = i + 1;
                        focused = i;
                        present();
                    } else if (pressed == i + 1) {
                        return layout.buttons[static_cast<std::size_t>(i)].id;
                    }
                }
                if (e.type == SDL_MOUSEBUTTONUP) pressed = 0;
                break;
            default:
                break;
        }
    }
}

}  // namespace platform
