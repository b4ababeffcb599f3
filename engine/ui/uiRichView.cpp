/*
 * Shows a growing page of text, links, pictures and Flash movies in an embedded HTML view. The Add
 * functions build HTML fragments and pass them to WriteFragment, which appends them to the page
 * and to pendingLine_; AddBreak closes that line and stores it in lines_. From these copies
 * DropOldLines can rebuild the page once too many lines have gathered. Navigation to anything but
 * about:blank is cancelled and its address shown in a message box.
 */
#include "engine/ui/uiRichView.h"

#include <cstdio>

#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/gfx/FontResolver.h"
#include "platform/win/MessageBox.h"

using namespace core;
using namespace media;

namespace ui {

std::string EscapeHtml(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    // One pass, so the ampersands it inserts are not escaped again: a<b becomes a&lt;b. Going byte
    // by byte suits code page 936, whose trail bytes start at 0x40, above all four escaped
    // characters.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string_view CutCp936(std::string_view s, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < s.size()) {
        // A lead byte counts together with its trail byte, or alone when it ends the string. Two
        // double-byte characters cut to 3 bytes give 2, since the second would end at 4.
        const std::size_t step =
            gfx::IsCp936LeadByte(static_cast<unsigned char>(s[end])) && end + 1 < s.size() ? 2 : 1;
        if (end + step > maxBytes) break;
        end += step;
    }
    return s.substr(0, end);
}

uiRichView::uiRichView() = default;

uiRichView::~uiRichView() = default;

bool uiRichView::OnCreate(int, int) {
    view_.reset(CreateHtmlView());
    if (!view_ || !view_->Create(GetHwnd(), this)) {
        // Dropped again so that the other methods, which test view_, see no half-made view.
        view_.reset();
        return false;
    }
    view_->SetHostFlags(DOCHOSTUIFLAG_NO3DBORDER);
    DWORD size = 0;
    if (BYTE* data = LoadFile(MakeAppPath(kTemplateFile), &size)) {
        template_.assign(reinterpret_cast<const char*>(data), size);
        FreeFileBuffer(data);
    } else {
        // A missing template is no failure; the page then starts out empty.
        template_.clear();
    }
    Reset();
    return true;
}

void uiRichView::OnSize(int width, int height) {
    GUI::OnSize(width, height);
    // Leaves a border of one pixel on each side: a 200 x 100 element gets a 198 x 98 view.
    if (view_) view_->Move(GetScreenX() + 1, GetScreenY() + 1, width - 2, height - 2);
}

// After a move the view ends 21 pixels above the element's bottom edge (20 more than the
// border) until the next resize.
void uiRichView::OnMove(int x, int y) {
    GUI::OnMove(x, y);
    if (view_) view_->Move(GetScreenX() + 1, GetScreenY() + 1, GetWidth() - 2, GetHeight() - 22);
}

void uiRichView::OnDetach(bool deleteFollows) {
    view_.reset();
    GUI::OnDetach(deleteFollows);
}

void uiRichView::OnBeforeNavigate(const char* url, int, const char*, const void*, int, const char*,
                                  int* cancel) {
    if (!cancel) return;
    const std::string_view address = url ? std::string_view(url) : std::string_view();
    if (!url || address == "about:blank") {
        *cancel = 0;
        return;
    }
    // The scheme up to the first colon; the rest after it, from its first character that is
    // no white space up to the next white space.
    const std::size_t colon = address.find(':');
    // For "note: hello world" the scheme is "note" and the rest "hello". Without a colon the whole
    // address becomes the caption and the text is empty.
    const std::string_view scheme = address.substr(0, colon);
    std::string_view rest =
        colon == std::string_view::npos ? std::string_view() : address.substr(colon + 1);
    const std::size_t start = rest.find_first_not_of(" \t\r\n\v\f");
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
    rest = rest.substr(0, rest.find_first_of(" \t\r\n\v\f"));
    const std::string caption(CutCp936(scheme, kMaxScheme));
    const std::string text(CutCp936(rest, kMaxRest));
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
    *cancel = 1;
}

bool uiRichView::WriteFragment(const std::string& fragment) {
    if (!view_ || !view_->Write(fragment.c_str(), false)) return false;
    // Recorded only after the view has accepted the fragment, so a rebuild does not bring back
    // text whose write failed.
    pendingLine_ += fragment;
    return true;
}

// Needs a view: AddBreak calls it only after a successful write. The page is emptied, then gets
// the template, the kept lines and the unfinished line, in that order.
void uiRichView::DropOldLines() {
    while (lines_.size() > kKeptLines) lines_.pop_front();
    std::string kept;
    for (const std::string& line : lines_) kept += line;
    view_->LoadHtml("");
    view_->Write(template_.c_str(), false);
    view_->Write((kept + pendingLine_).c_str(), false);
}

bool uiRichView::AddText(const char* text, std::uint32_t argb) {
    char colour[8];
    // Masking off the alpha leaves at most six digits, which fit the buffer with their zero:
    // 0xFFFF8000 gives "ff8000".
    std::snprintf(colour, sizeof colour, "%06x", argb & 0xFFFFFFu);
    return WriteFragment(std::string("<FONT COLOR=\"#") + colour + "\">" +
                         EscapeHtml(text ? text : "") + "</FONT>");
}

bool uiRichView::AddBreak() {
    if (!WriteFragment("<BR>")) return false;
    lines_.push_back(std::move(pendingLine_));
    // A moved-from string has unspecified contents, so it is emptied explicitly before the next
    // line starts.
    pendingLine_.clear();
    if (lines_.size() > kMaxLines) DropOldLines();
    return true;
}

bool uiRichView::AddLink(const char* text, const char* href) {
    // The address is escaped as well, since a bare double quote in it would end the attribute.
    return WriteFragment("<A HREF=\"" + EscapeHtml(href ? href : "") + "\">" +
                         EscapeHtml(text ? text : "") + "</A>");
}

bool uiRichView::AddImage(const char* src, const char* href, const char* alt) {
    // A null or empty href gives a plain picture without an anchor.
    const bool link = href && *href;
    std::string fragment;
    if (link) fragment += "<A HREF=\"" + EscapeHtml(href) + "\">";
    fragment += "<IMG SRC=\"" + EscapeHtml(src ? src : "") + "\" ALT=\"" +
                EscapeHtml(alt ? alt : "") + "\" BORDER=\"0\" />";
    if (link) fragment += "</A>";
    return WriteFragment(fragment);
}

bool uiRichView::AddFlash(const char* movie, const char* title) {
    const std::string m = EscapeHtml(movie ? movie : "");
    const std::string t = EscapeHtml(title ? title : "");
    // The movie is named twice, once for OBJECT and once for the nested EMBED, which serves
    // browsers that do not handle the former.
    return WriteFragment(
        "<OBJECT CLASSID=\"clsid:D27CDB6E-AE6D-11CF-96B8-444553540000\" WIDTH=\"50\" "
        "HEIGHT=\"50\" TITLE=\"" +
        t + "\"><PARAM NAME=\"movie\" VALUE=\"" + m +
        "\" /><PARAM NAME=\"quality\" VALUE=\"high\" /><EMBED SRC=\"" + m +
        "\" QUALITY=\"high\" TYPE=\"application/x-shockwave-flash\" WIDTH=\"50\" "
        "HEIGHT=\"50\"></EMBED></OBJECT>");
}

bool uiRichView::ScrollToTop() {
    return view_ && view_->ScrollTo(0, 0);
}

bool uiRichView::ScrollToEnd() {
    return view_ && view_->ScrollTo(0, -1);
}

// The stored lines go together with the page; otherwise the next DropOldLines would write them
// back. Without a view only the stored text is cleared, and that counts as success.
bool uiRichView::Reset() {
    lines_.clear();
    pendingLine_.clear();
    if (!view_) return true;
    view_->LoadHtml("");
    view_->Write(template_.c_str(), false);
    return true;
}

bool uiRichView::Clear() {
    return Reset();
}

}  // namespace ui
