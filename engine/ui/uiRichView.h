// uiRichView: the chat view. An HTML view lies over the element's rectangle in the game
// window; the page starts from the template "ChatView.html" of the program directory and
// every line is appended to the open document as an HTML fragment, so the page does the
// wrapping, the fonts and the scrolling. Every text and attribute value put into a fragment
// is written as HTML text (&, <, > and " as character references); fragments have no size
// limit, so a long line arrives whole. The page keeps the last kMaxLines lines: beyond them
// it starts again from the template with the newest kKeptLines, so a long game's chat costs
// no more to lay out than a full page.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/media/HtmlView.h"
#include "engine/ui/GUI.h"

namespace ui {

// s with &, <, > and " written as character references; every other byte (code page 936
// double-byte characters included) as it is.
std::string EscapeHtml(std::string_view s);
// The longest head of a code page 936 text of at most maxBytes bytes that ends on a
// character boundary.
std::string_view CutCp936(std::string_view s, std::size_t maxBytes);

class uiRichView : public GUI, public media::HtmlViewEvents {
public:
    static constexpr char kTemplateFile[] = "ChatView.html";
    static constexpr std::size_t kMaxScheme = 31;
    static constexpr std::size_t kMaxRest = 259;
    static constexpr std::size_t kMaxLines = 600;
    static constexpr std::size_t kKeptLines = 500;

    uiRichView();
    ~uiRichView() override;

    bool OnCreate(int width, int height) override;
    void OnMove(int x, int y) override;
    void OnSize(int width, int height) override;
    void OnDetach(bool deleteFollows) override;
    // The page never leaves itself: the blank page passes, any other address shows a box
    // (the part after the first colon as its text, the scheme as its caption) and is
    // cancelled.
    void OnBeforeNavigate(const char* url, int flags, const char* targetFrame, const void* postData,
                          int postDataLength, const char* headers, int* cancel) override;

    // <FONT COLOR="#rrggbb">text</FONT>; the alpha byte of the colour is dropped.
    bool AddText(const char* text, std::uint32_t argb);
    bool AddBreak();
    bool AddLink(const char* text, const char* href);
    bool AddImage(const char* src, const char* href, const char* alt);
    bool AddFlash(const char* movie, const char* title);
    bool ScrollToTop();
    bool ScrollToEnd();
    // A fresh document holding only the template. Return 1.
    bool Reset();
    bool Clear();

    media::HtmlView* GetView() const { return view_.get(); }
    const std::string& GetTemplate() const { return template_; }
    std::size_t LineCount() const { return lines_.size(); }
    // The fragments of each finished line, oldest first.
    const std::deque<std::string>& Lines() const { return lines_; }

private:
    bool WriteFragment(const std::string& fragment);
    // Starts again from the template with the newest kKeptLines lines.
    void DropOldLines();

    std::string template_;
    std::deque<std::string> lines_;  // the fragments of each line ended by a break
    std::string pendingLine_;        // fragments since the last break
    std::unique_ptr<media::HtmlView> view_;
};

}  // namespace ui
