// uiEditCtrl: the engine's one-line text input. The text is code page 936 in a fixed buffer
// with a caret that always sits between whole characters (a double-byte character is passed
// in one step), horizontal scrolling that keeps the caret inside the element, and a caret
// that blinks while the control holds the keyboard. It notifies its owner of Enter, Tab,
// Escape and keyboard gains and losses. While it holds the keyboard the window's text input
// is on and the input method's composition window follows the caret.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/EnginePools.h"
#include "engine/ui/GUI.h"

namespace ui {

class uiEditCtrl : public GUI {
public:
    static const RuntimeClass classuiEditCtrl;
    static constexpr std::size_t kBufferSize = 1024;  // the text and its terminator
    static constexpr DWORD kBlinkMs = 500;

    uiEditCtrl();
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiEditCtrl() override;
    bool OnDraw(int x, int y, int width, int height) override;
    void OnRoleChange(RootRole role, bool gained) override;
    void OnKey(WPARAM key, LPARAM lParam, bool down) override;
    void OnChar(WPARAM ch, LPARAM lParam) override;
    std::int32_t OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A filter for typed characters (the byte, or lead * 256 + trail); true accepts.
    virtual bool AcceptChar(std::uint16_t character, bool isDouble);
    // Called after typed characters were inserted.
    virtual void OnTextChange();

    const char* GetText() const { return text; }
    // Empties the text and puts the caret and the scrolling back to the start. Returns 1.
    int Clear();
    std::uint32_t SetTextColor(std::uint32_t argb);
    std::uint32_t SetCaretColor(std::uint32_t argb);
    // Inserts at the caret what the text can take of s: control characters are dropped (with
    // a mask, everything but printable ASCII), and an insertion that would not fit is refused
    // whole. The caret goes behind the inserted text. Returns the characters inserted.
    std::int32_t InsertText(const char* s);
    // Removes the character before (backspace) or after the caret.
    void DeleteChar(bool backspace);
    // Moves the caret by count characters (-1: to the start or the end).
    void CaretLeft(int count);
    void CaretRight(int count);
    // The character at p: 0 for null or an empty string, lead * 256 + trail (isDouble 1) for a
    // double-byte character, else the byte.
    static std::uint16_t ReadChar(const char* p, std::int32_t* isDouble);

    // Where the caret is: a byte offset into the text (always a character boundary), and its x
    // relative to the element.
    std::size_t GetCaret() const { return caret; }
    std::int32_t GetCaretX() const { return caretX; }
    std::int32_t GetTextOffsetX() const { return textOffsetX; }
    bool IsCaretShown() const { return caretOn; }
    core::HXFONT GetFont() const { return font; }

protected:
    std::size_t Length() const;
    // The buffer's usable size including the terminator (maxLength, at most the buffer).
    std::size_t Capacity() const;
    void UpdateDisplay();
    bool HoldsKeyboard() const;
    // The caret line in the window's client coordinates.
    RECT CaretRect() const;
    // The window's text input follows the caret while the control holds the keyboard.
    void PlaceComposition();

    char text[kBufferSize] = {};
    char display[kBufferSize] = {};
    std::int32_t textOffsetX = 0;
    std::int32_t caretX = 0;
    std::size_t caret = 0;
    std::int32_t caretHeight = 11;
    char mask = 0;  // not 0: a password field showing this byte for every byte
    std::int32_t maxLength = static_cast<std::int32_t>(kBufferSize);
    std::uint32_t textColour = 0xFFFFFFFFu;
    core::HXFONT font = 0;
    bool caretOn = false;
    std::uint32_t caretColour = 0xFFFFFFFFu;
    std::int64_t nextBlink = 0;  // when the caret toggles next (milliseconds of the clock)
};

}  // namespace ui
