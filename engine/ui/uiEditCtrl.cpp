/*
 * Edits one line of code page 936 text in place: keys move a byte-offset caret, characters change
 * the buffer, and drawing shows a copy of it. A typed character passes OnChar, AcceptChar and
 * InsertText before OnTextChange; deletions and direct InsertText calls do not reach OnTextChange.
 * UpdateDisplay must follow a change to text, or the old content stays on screen. caretX and
 * textOffsetX move together, so that caretX minus textOffsetX is the measured width of the text
 * before the caret. Gaining the focus asks for the keyboard role, and blinking and text input
 * follow that role.
 */
#include "engine/ui/uiEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/gfx/FontResolver.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/ui/ImeModule.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/Clock.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/Message.h"

using namespace core;
using namespace gfx;

namespace ui {

const RuntimeClass uiEditCtrl::classuiEditCtrl = {"uiEditCtrl", sizeof(uiEditCtrl), &GUI::classGUI};

namespace {

bool IsLead(char c) {
    return gfx::IsCp936LeadByte(static_cast<unsigned char>(c));
}

bool IsTrail(char c) {
    return gfx::IsCp936TrailByte(static_cast<unsigned char>(c));
}

// The next character boundary after i; never past the terminator.
std::size_t Next(const char* t, std::size_t i) {
    if (!t[i]) return i;
    // A lead byte right before the terminator counts as one byte, so the step cannot jump over the
    // terminator.
    return IsLead(t[i]) && t[i + 1] ? i + 2 : i + 1;
}

// The character boundary before i (i itself a boundary), found from the start.
std::size_t Prev(const char* t, std::size_t i) {
    // Looking one byte back is not enough, because a trail byte can have the value of a lead byte
    // or of an ASCII letter. For the bytes 61 B0 A1 and i = 3 the walk visits 0, 1 and 3, and
    // returns 1.
    std::size_t p = 0;
    for (std::size_t q = 0; q < i; q = Next(t, q)) p = q;
    return p;
}

// The text input stops once the window's waiting messages are handled, unless an edit
// control holds the keyboard again by then: a press inside the control takes the keyboard
// away and gives it back, which must not end a composition under way.
constexpr UINT_PTR kTextInputTimer = 0x7E17;

void StopTextInputUnlessHeld(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    // A window timer repeats until it is killed, and this check is wanted once for each loss of
    // the keyboard.
    KillTimer(hwnd, id);
    uiRoot* root = uiRoot::FromWindow(hwnd);
    GUI* holder = root ? root->GetRoleHolder(kRoleKeyboardControl) : nullptr;
    // Any edit control counts as a holder, so moving from one field to another leaves the text
    // input on. A missing root or holder gives null here and ends it.
    if (!dynamic_cast<uiEditCtrl*>(holder)) platform::SetTextInputWindow(hwnd, false, nullptr);
}

}  // namespace

uiEditCtrl::uiEditCtrl() = default;
uiEditCtrl::~uiEditCtrl() = default;

const RuntimeClass* uiEditCtrl::GetRuntimeClass() const {
    return &classuiEditCtrl;
}

bool uiEditCtrl::AcceptChar(std::uint16_t, bool) {
    return true;
}

void uiEditCtrl::OnTextChange() {}

std::size_t uiEditCtrl::Length() const {
    return std::strlen(text);
}

std::size_t uiEditCtrl::Capacity() const {
    // A negative maxLength gives 0, with which InsertText refuses everything; one above the buffer
    // size gives 1024.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(maxLength, 0, kBufferSize));
}

void uiEditCtrl::UpdateDisplay() {
    // The mask replaces byte for byte, so display keeps the length of text. Copying the whole
    // buffer brings the terminator along.
    std::memcpy(display, text, sizeof display);
    if (mask)
        for (char* p = display; *p; ++p) *p = mask;
}

bool uiEditCtrl::HoldsKeyboard() const {
    return GetRootRole(kRoleKeyboardControl) == this;
}

RECT uiEditCtrl::CaretRect() const {
    const int x = GetScreenX() + caretX;
    return RECT{x, GetScreenY(), x + 1, GetScreenY() + caretHeight + 1};
}

void uiEditCtrl::PlaceComposition() {
    // The composition window belongs to the whole window, so a control without the keyboard must
    // not move it.
    if (HoldsKeyboard())
        SetImeCompositionWindow(GetHwnd(), GetScreenX() + caretX, GetScreenY(),
                                GetXFontLogFont(font));
}

int uiEditCtrl::Clear() {
    // The caret and scroll fields are reset directly, since there is no text left to measure.
    // OnTextChange is not called.
    std::memset(text, 0, sizeof text);
    std::memset(display, 0, sizeof display);
    textOffsetX = 0;
    caretX = 0;
    caret = 0;
    Invalidate(nullptr, false);
    PlaceComposition();
    return 1;
}

std::uint32_t uiEditCtrl::SetTextColor(std::uint32_t argb) {
    textColour = argb;
    Invalidate(nullptr, false);
    return textColour;
}

std::uint32_t uiEditCtrl::SetCaretColor(std::uint32_t argb) {
    caretColour = argb;
    Invalidate(nullptr, false);
    return caretColour;
}

std::uint16_t uiEditCtrl::ReadChar(const char* p, std::int32_t* isDouble) {
    std::int32_t dbl = 0;
    std::uint16_t ch = 0;
    if (p && *p) {
        const auto lead = static_cast<unsigned char>(p[0]);
        // The bytes B0 A1 give 176 * 256 + 161 = 45217 (0xB0A1). A lead byte with nothing after it
        // is returned as a single byte.
        if (IsLead(p[0]) && p[1]) {
            dbl = 1;
            ch = static_cast<std::uint16_t>(lead * 256 + static_cast<unsigned char>(p[1]));
        } else {
            ch = lead;
        }
    }
    if (isDouble) *isDouble = dbl;
    return ch;
}

std::int32_t uiEditCtrl::InsertText(const char* s) {
    // The font is chosen on the first call that finds a painter, even when s is null or empty.
    // Until then it stays 0 and the next call tries again. The caret height is kept below both the
    // font's and the element's height.
    if (font == 0) {
        Painter* painter = GetPainter();
        font = painter ? painter->GetDefaultFont() : 0;
        if (font) caretHeight = std::min(GetXFontHeight(font) - 1, GetHeight() - 1);
        Invalidate(nullptr, false);
    }
    if (!s || !*s) return 0;
    // Whole characters only: control bytes go, and so does a lead byte without its trail
    // byte, which would otherwise pair with whatever follows it in the text.
    std::string kept;
    int characters = 0;
    for (const char* p = s; *p;) {
        const auto b = static_cast<unsigned char>(*p);
        if (IsLead(*p)) {
            // At the end of s, p[1] is the terminator, which is no trail byte, so the loop does
            // not run past it.
            const bool whole = IsTrail(p[1]);
            if (whole && !mask) {
                kept.append(p, 2);
                ++characters;
            }
            // A pair refused because of the mask is still skipped whole; otherwise its trail byte
            // could be taken for a printable ASCII character. After a broken pair only the lead
            // byte is skipped, and the next byte is judged by itself.
            p += whole ? 2 : 1;
            continue;
        }
        if (mask ? (b >= 0x20 && b <= 0x7E) : b >= 0x20) {
            kept.push_back(*p);
            ++characters;
        }
        ++p;
    }
    const std::size_t n = kept.size();
    const std::size_t length = Length();
    // Capacity includes the terminator, so the new length must stay below it. With 1024 and a text
    // of 1000 bytes, 23 more bytes fit and 24 are refused.
    if (length + n >= Capacity()) return 0;
    // The ranges overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(text + caret + n, text + caret, length - caret + 1);
    std::memcpy(text + caret, kept.data(), n);
    UpdateDisplay();
    // CaretRight steps over and measures what is already in text, so it must come after the copy.
    // It takes characters, not bytes.
    CaretRight(characters);
    return characters;
}

void uiEditCtrl::CaretLeft(int count) {
    // The length in bytes is at least the number of characters, so it serves as a count that
    // reaches the start; the loop below stops there.
    if (count < 0) count = static_cast<int>(Length());
    if (caret == 0) return;
    if (count >= 1) {
        const std::size_t from = caret;
        for (int i = 0; i < count && caret > 0; ++i) caret = Prev(text, caret);
        caretX -= MeasureXFontText(font, std::string(text + caret, from - caret).c_str()).cx;
        // The caret left the element on the left, so the text scrolls right by the overshoot. With
        // caretX at -7 and textOffsetX at -20, they become 0 and -13.
        if (caretX < 0) {
            textOffsetX -= caretX;
            caretX = 0;
        }
        PlaceComposition();
    }
    Invalidate(nullptr, false);
}

void uiEditCtrl::CaretRight(int count) {
    if (count < 0) count = static_cast<int>(Length());
    if (!text[caret]) return;
    if (count >= 1) {
        const std::size_t from = caret;
        for (int i = 0; i < count && text[caret]; ++i) caret = Next(text, caret);
        caretX += MeasureXFontText(font, std::string(text + from, caret - from).c_str()).cx;
        // The last column that still shows the caret. In an element 100 wide it is 99: a caretX of
        // 107 moves textOffsetX by -8 and becomes 99.
        const int last = GetWidth() - 1;
        if (caretX > last) {
            textOffsetX += last - caretX;
            caretX = last;
        }
        PlaceComposition();
    }
    Invalidate(nullptr, false);
}

void uiEditCtrl::DeleteChar(bool backspace) {
    if (backspace) {
        if (caret == 0) return;
        // Stepping back first turns a backspace into a forward delete, so both directions share
        // the code below.
        CaretLeft(1);
    } else if (!text[caret]) {
        return;
    }
    const std::size_t size = Next(text, caret) - caret;
    const std::size_t length = Length();
    std::memmove(text + caret, text + caret + size, length - caret - size + 1);
    // Clears everything from the new end of the text, so no deleted bytes remain behind the
    // terminator.
    std::memset(text + length - size, 0, sizeof text - (length - size));
    UpdateDisplay();
    // Keep some of the text beside the caret in view: two characters out and back, or as many
    // as there are, so that the caret ends where it was.
    const auto charactersBetween = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from; i < to; i = Next(text, i)) ++n;
        return n;
    };
    const std::size_t at = caret;
    // Repeated backspaces at the left edge would otherwise leave the caret at x 0 with the
    // remaining text hidden to its left. Going left scrolls that text in, and going right returns
    // the caret to the same byte offset at a larger x.
    if (backspace && caret != 0 && caretX == 0) {
        CaretLeft(2);
        CaretRight(charactersBetween(caret, at));
    } else if (!backspace && caretX == GetWidth() - 1) {
        CaretRight(2);
        CaretLeft(charactersBetween(at, caret));
    }
    Invalidate(nullptr, false);
}

void uiEditCtrl::OnChar(WPARAM ch, LPARAM) {
    switch (ch) {
        case 13:
            // The second parameter points into the live buffer, so it shows later edits too. The
            // text is not cleared here.
            Notify(NotifyEditEnter, static_cast<NotifyParam>(Length()),
                   reinterpret_cast<NotifyParam>(text));
            return;
        case 9:
            Notify(NotifyEditTab, 0, 0);
            return;
        case 27:
            Notify(NotifyEditEscape, 0, 0);
            return;
        case 8:
            DeleteChar(true);
            return;
        default:
            break;
    }
    if (ch > 0xFFFF) return;
    // A byte from 0x80 up arriving alone (half of a double-byte character) makes an empty
    // string: double-byte characters come whole, as one input-method character.
    char s[3] = {};
    if (ch < 0x80) {
        s[0] = static_cast<char>(ch);
    } else {
        // An input-method character carries the lead byte in its high half: 0xB0A1 becomes B0,
        // then A1, the order in which text stores it.
        s[0] = static_cast<char>(ch / 256);
        s[1] = static_cast<char>(ch % 256);
    }
    std::int32_t isDouble = 0;
    const std::uint16_t k = ReadChar(s, &isDouble);
    // The filter runs before the text changes. A character that InsertText drops, or that no
    // longer fits, does not count as a change.
    if (AcceptChar(k, isDouble != 0) && InsertText(s) >= 1) OnTextChange();
}

void uiEditCtrl::OnKey(WPARAM key, LPARAM, bool down) {
    if (!down) return;
    switch (key) {
        case VK_PRIOR:
        case VK_HOME:
            CaretLeft(-1);
            break;
        case VK_NEXT:
        case VK_END:
            CaretRight(-1);
            break;
        case VK_LEFT:
        case VK_UP:
            CaretLeft(1);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            CaretRight(1);
            break;
        case VK_DELETE:
            DeleteChar(false);
            break;
        default:
            break;
    }
}

std::int32_t uiEditCtrl::OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Input-method characters take the same path as typed ones, so AcceptChar filters both.
    if (message == WM_IME_CHAR)
        OnChar(wParam, lParam);
    else if (message == WM_IME_COMPOSITION)
        SetImeCompositionWindow(GetHwnd(), GetScreenX() + caretX, GetScreenY(),
                                GetXFontLogFont(font));
    return 0;
}

void uiEditCtrl::OnRoleChange(RootRole role, bool gained) {
    if (role == kRoleFocus) {
        // The focus only passes the keyboard role on; the caret, text input and notification are
        // handled in the branch for that role.
        if (gained)
            SetRootRole(kRoleKeyboardControl);
        else
            ClearRootRole(kRoleKeyboardControl);
    } else if (role == kRoleKeyboardControl) {
        Invalidate(nullptr, false);  // the caret shows or goes at the next walk
        // A hidden caret shows at the next walk, however long ago it last turned; a shown one
        // (the keyboard given up and taken back by a press inside) keeps its times.
        if (gained && !caretOn) nextBlink = 0;
        if (HWND hwnd = GetHwnd()) {
            if (gained) {
                // Cancels a stop still pending from a recent loss, so that a quick loss and regain
                // does not interrupt the text input.
                KillTimer(hwnd, kTextInputTimer);
                const RECT rect = CaretRect();
                platform::SetTextInputWindow(hwnd, true, &rect);
                PlaceComposition();
            } else {
                // WM_TIMER comes only when no other messages wait in the queue, which gives a new
                // holder time to take over. Setting the same id again replaces the timer instead
                // of adding one.
                SetTimer(hwnd, kTextInputTimer, 0, &StopTextInputUnlessHeld);
            }
        }
        Notify(NotifyEditFocus, gained, 0);
    }
}

bool uiEditCtrl::OnDraw(int x, int y, int width, int height) {
    Painter* painter = GetPainter();
    if (!painter) return true;
    RECT& drawn = Attributes().drawnRect;
    const RECT rect{x, y, x + width, y + height};
    if (rect.left != drawn.left || rect.top != drawn.top || rect.right != drawn.right ||
        rect.bottom != drawn.bottom) {
        // Both places need repainting after a move or resize: the old one to remove the text, the
        // new one to show it.
        painter->Invalidate(&drawn);
        painter->Invalidate(&rect);
        drawn = rect;
    }
    const HXFONT previous = painter->SetFont(font);
    painter->DrawText(&rect, x + textOffsetX, y, 0, 0, textColour, display);
    painter->SetFont(previous);
    // Shown at once on getting the keyboard, then 500 ms on and 500 ms off.
    const std::int64_t now = platform::NowMilliseconds();
    if (HoldsKeyboard()) {
        if (now >= nextBlink) {
            // Counted from now rather than from the old nextBlink, so a late draw causes one
            // toggle and not a run of them to catch up.
            nextBlink = now + kBlinkMs;
            caretOn = !caretOn;
            Invalidate(nullptr, false);
        }
        // Asks for a draw at the next toggle, since the caret changes only inside OnDraw.
        if (uiRoot* root = GetRoot()) root->RedrawAt(nextBlink);
    } else if (caretOn) {
        caretOn = false;
        Invalidate(nullptr, false);
    }
    if (caretOn)
        painter->DrawLine(nullptr, x + caretX, y, x + caretX, y + caretHeight, caretColour);
    return true;
}

}  // namespace ui
