#include "platform/html/Browser.h"

#include <algorithm>
#include <cctype>

#include "platform/html/PageAddress.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

namespace html {
namespace {

constexpr char kRegionClass[] = "HtmlBrowserRegion";
constexpr char kEmptyPage[] = "<html><body></body></html>";
// Appended to a page when it is parsed whole: where it lands is where text written after
// the page's end goes.
constexpr char kInsertMark[] = "<x-insert-mark></x-insert-mark>";

constexpr std::string_view kVoidElements[] = {"br",   "img",    "hr",    "input", "meta",
                                              "link", "param",  "embed", "area",  "base",
                                              "col",  "source", "wbr"};

// Walks the tags of a text: f(name (lower case), closing, void) for each; false when the
// text ends inside a tag or f says stop. Comments and declarations are skipped.
template <typename F>
bool ForEachTag(std::string_view html, F&& f) {
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos) return false;
            i = end + 3;
            continue;
        }
        std::size_t j = i + 1;
        const bool closing = j < html.size() && html[j] == '/';
        if (closing) ++j;
        std::string name;
        while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j++])));
        const std::size_t end = html.find('>', j);
        if (end == std::string_view::npos) return false;
        bool isVoid = html[end - 1] == '/';
        for (std::string_view v : kVoidElements) isVoid |= name == v;
        if (!f(std::string_view(name), closing, isVoid, j < html.size() ? html[i + 1] : '\0'))
            return false;
        i = end + 1;
    }
    return true;
}

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&names)[N]) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Where a start or end tag whose name ends at i ends (just past its '>'), reading its
// attributes as the parser does: a quoted value may hold '>'. npos when the text ends first.
std::size_t TagEnd(std::string_view html, std::size_t i) {
    const std::size_t n = html.size();
    while (i < n) {
        const char c = html[i];
        if (c == '>') return i + 1;
        if (c == '/' || IsTagSpace(c)) {
            ++i;
            continue;
        }
        // An attribute name (its first character may be anything, '=' included), then
        // perhaps '=' and a value.
        ++i;
        while (i < n && !IsTagSpace(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=')
            ++i;
        while (i < n && IsTagSpace(html[i])) ++i;
        if (i >= n || html[i] != '=') continue;
        ++i;
        while (i < n && IsTagSpace(html[i])) ++i;
        if (i >= n) return std::string_view::npos;
        if (html[i] == '"' || html[i] == '\'') {
            const std::size_t close = html.find(html[i], i + 1);
            if (close == std::string_view::npos) return std::string_view::npos;
            i = close + 1;
        } else {
            while (i < n && !IsTagSpace(html[i]) && html[i] != '>') ++i;
        }
    }
    return std::string_view::npos;
}

struct Nesting {
    int deepest = 0;
    int open = 0;  // elements still open at the text's end
};

// How deep the text's elements could nest in its page: the parser's stack of open elements,
// followed with its own tokens (a '<' that starts no tag is text, comments end as the parser
// ends them, quoted attribute values may hold '>', the text of style, script and the like
// holds no tags) and an end tag taken only where the parser takes it: when no element
// that stops it (a table, say, or for ordinary elements any block) stands above its
// element; a trailing "/>" closes only void elements. Elements whose end the parser implies
// at the next of their kind (list items, paragraphs, cells, rows, options) are not counted:
// they nest only inside counted containers, so the page gets at most about twice this depth.
// Counting stops once the depth exceeds `limit` (the result is then deeper than it), so an end
// tag looks through at most that many open elements.
Nesting NestingOf(std::string_view html, int limit) {
    static constexpr std::string_view kImpliedEnd[] = {
        "p", "li", "dt", "dd", "tr", "td", "th", "option", "thead", "tbody", "tfoot", "optgroup"};
    static constexpr std::string_view kRawText[] = {"script",   "style",    "textarea", "title",
                                                    "xmp",      "iframe",   "noembed",  "noframes",
                                                    "noscript", "plaintext"};
    // What an end tag cannot close past: the boundaries of the parser's scope, and for an
    // element that is no block itself every block.
    static constexpr std::string_view kScope[] = {
        "applet", "caption",  "html",          "table", "td",  "th", "marquee",
        "object", "template", "foreignobject", "desc",  "mi",  "mo", "mn",
        "ms",     "mtext",    "annotation",    "svg",   "math"};
    static constexpr std::string_view kBlocks[] = {
        "address",  "article", "aside",   "blockquote", "body",       "button", "center", "details",
        "dir",      "div",     "dl",      "fieldset",   "figcaption", "figure", "footer", "form",
        "frameset", "h1",      "h2",      "h3",         "h4",         "h5",     "h6",     "head",
        "header",   "hgroup",  "listing", "main",       "menu",       "nav",    "ol",     "pre",
        "section",  "select",  "summary", "ul"};
    struct Open {
        std::string name;
        bool scope;  // an end tag stops here
        bool block;  // an end tag of no block stops here
    };
    Nesting result;
    std::vector<Open> stack;
    const std::size_t n = html.size();
    std::size_t i = 0;
    // The next comment ends at or after i: each is searched again only once passed, so a page
    // without one of them is not searched to its end for every comment.
    std::size_t nextEnd = 0, nextBang = 0;
    auto findFrom = [&](std::size_t& cached, std::string_view what, std::size_t from) {
        if (cached != std::string_view::npos && cached < from) cached = html.find(what, from);
        return cached;
    };
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            // "<!-->" and "<!--->" are whole comments; others end at "-->" or "--!>".
            std::size_t end = findFrom(nextEnd, "-->", i + 2);
            const std::size_t bang = findFrom(nextBang, "--!>", i + 4);
            if (end == std::string_view::npos && bang == std::string_view::npos) break;
            end = std::min(end == std::string_view::npos ? n : end + 3,
                           bang == std::string_view::npos ? n : bang + 4);
            i = end;
            continue;
        }
        std::size_t j = i + 1;
        const bool closing = j < n && html[j] == '/';
        if (closing) ++j;
        if (j >= n) break;
        if (!IsAsciiAlpha(html[j])) {
            if (closing || html[j] == '!' || html[j] == '?') {  // ignored up to its '>'
                const std::size_t end = html.find('>', j);
                if (end == std::string_view::npos) break;
                i = end + 1;
            } else {
                i = j;  // a '<' that is text
            }
            continue;
        }
        std::string name;
        while (j < n && !IsTagSpace(html[j]) && html[j] != '/' && html[j] != '>')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j++])));
        // Names are compared by their letters and digits ("annotation-xml" as "annotation").
        name.resize(static_cast<std::size_t>(
            std::find_if(name.begin(), name.end(),
                         [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }) -
            name.begin()));
        const std::size_t end = TagEnd(html, j);
        if (end == std::string_view::npos) break;
        i = end;
        // The document's own frame never nests; its end tags close nothing.
        if (IsOneOf(name, kImpliedEnd) || name == "html" || name == "body" || name == "head")
            continue;
        if (closing) {
            const bool block = IsOneOf(name, kBlocks) || IsOneOf(name, kScope);
            for (std::size_t k = stack.size(); k-- > 0;) {
                if (stack[k].name == name) {
                    // A form's end takes only the form away: what it holds stays open.
                    if (name == "form")
                        stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(k));
                    else
                        stack.resize(k);
                    break;
                }
                if (stack[k].scope || (!block && stack[k].block)) break;
            }
            continue;
        }
        if (IsOneOf(name, kVoidElements)) continue;  // other elements stay open after "/>"
        stack.push_back(Open{name, IsOneOf(name, kScope), IsOneOf(name, kBlocks)});
        result.deepest = std::max(result.deepest, static_cast<int>(stack.size()));
        if (result.deepest > limit) break;
        if (IsOneOf(name, kRawText)) {
            // Its text runs to its end tag (or, for plaintext, to the end).
            std::size_t k = i;
            for (;;) {
                k = html.find("</", k);
                if (k == std::string_view::npos || name == "plaintext") {
                    k = n;
                    break;
                }
                std::size_t m = 0;
                while (m < name.size() && k + 2 + m < n &&
                       std::tolower(static_cast<unsigned char>(html[k + 2 + m])) == name[m])
                    ++m;
                if (m == name.size()) break;
                k += 2;
            }
            i = k;
        }
    }
    result.open = static_cast<int>(stack.size());
    return result;
}

int NestingDepth(std::string_view html) {
    return NestingOf(html, Browser::kMaxNesting).deepest;
}

// A fragment that closes every element it opens and holds nothing that changes the page's
// frame: appending it to the insertion element gives the page a whole parse would.
bool IsSimpleFragment(std::string_view html) {
    static constexpr std::string_view kFrame[] = {"html",  "head", "body",   "style",    "script",
                                                  "table", "tr",   "td",     "th",       "tbody",
                                                  "p",     "li",   "option", "textarea", "title"};
    int depth = 0;
    const bool whole =
        ForEachTag(html, [&](std::string_view name, bool closing, bool isVoid, char first) {
            if (first == '!' || first == '?' || name.empty()) return false;
            for (std::string_view f : kFrame)
                if (name == f) return false;
            if (closing)
                --depth;
            else if (!isVoid)
                ++depth;
            return depth >= 0 && depth <= Browser::kMaxNesting;
        });
    if (!whole || depth != 0) return false;
    // The parser's own reading must agree: nothing left open, nothing nested too deep.
    const Nesting nesting = NestingOf(html, Browser::kMaxNesting);
    return nesting.open == 0 && nesting.deepest <= Browser::kMaxNesting;
}

constexpr int kWheelStep = 48;
constexpr int kMinThumb = 16;
constexpr std::uint32_t kPageColour = 0xFFFFFFFFu;
constexpr std::uint32_t kTrackColour = 0xFFF0F0F0u;
constexpr std::uint32_t kThumbColour = 0xFFC0C0C0u;
constexpr std::uint32_t kThumbEdge = 0xFF808080u;

void RegisterRegionClass() {
    static const bool registered = [] {
        WNDCLASSEXA wc;
        wc.lpfnWndProc = &Browser::WindowProc;
        wc.lpszClassName = kRegionClass;
        RegisterClassExA(&wc);
        return true;
    }();
    (void)registered;
}

HWND TopLevelOf(HWND hwnd) {
    while (hwnd && (static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

}  // namespace

Browser::Browser(HWND host, FontBackend& fonts, ImageDecoder* images, BrowserEvents* events)
    : host_(host), events_(events), container_(fonts, images) {
    context_.load_master_stylesheet(HtmlContainer::MasterStyleSheet());
    container_.SetLinkHandler([this](const std::string& url) {
        pendingLinks_.push_back(url);
        if (window_) PostMessageA(window_, kLinkMessage, 0, 0);
    });
    container_.SetImageFetcher([this](const std::string& url) { FetchImage(url); });
    if (!IsWindow(host)) return;
    RegisterRegionClass();
    RECT client;
    GetClientRect(host, &client);
    CreateWindowExA(0, kRegionClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                    host, nullptr, nullptr, this);
    if (window_) platform::SetRegionContent(window_, this);
}

Browser::~Browser() {
    fetch_.reset();
    imageFetches_.clear();
    if (window_ && IsWindow(window_)) {
        const HWND window = window_;
        platform::SetRegionContent(window, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        window_ = nullptr;
        DestroyWindow(window);
        // What the region covered is the parent's again.
        if (const HWND top = TopLevelOf(host_)) InvalidateRect(top, nullptr, FALSE);
    }
}

bool Browser::IsValid() const {
    return window_ && IsWindow(window_);
}

LRESULT Browser::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* self = static_cast<Browser*>(cs->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (self) self->window_ = hwnd;
        return TRUE;
    }
    auto* self = reinterpret_cast<Browser*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT Browser::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case kUpdateMessage:
            updatePosted_ = false;
            Update();
            return 0;
        case kFetchMessage:
            FetchDone();
            return 0;
        case kImageMessage:
            ImagesDone();
            return 0;
        case kLinkMessage: {
            std::vector<std::string> links;
            links.swap(pendingLinks_);
            for (const std::string& link : links) FollowLink(link);
            return 0;
        }
        case WM_SIZE:
            layoutChanged_ = true;
            MarkChanged();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window_, &ps);
            EndPaint(window_, &ps);
            MarkChanged();
            return 0;
        }
        case WM_MOUSEMOVE:
            OnMouseMove(x, y);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnLButtonDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(x, y);
            return 0;
        case WM_RBUTTONUP: {
            POINT cursor;
            GetCursorPos(&cursor);
            PostMessageA(host_, kContextMenuMessage, static_cast<WPARAM>(cursor.x), cursor.y);
            return 0;
        }
        case WM_MOUSEWHEEL:
            ScrollBy(-static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA * kWheelStep);
            return 0;
        case WM_DESTROY: {
            const HWND window = window_;
            platform::SetRegionContent(window, nullptr);
            const LRESULT r = DefWindowProcA(window, message, wParam, lParam);
            window_ = nullptr;
            return r;
        }
        default:
            return DefWindowProcA(window_, message, wParam, lParam);
    }
}

void Browser::Move(int x, int y, int width, int height) {
    if (!IsValid()) return;
    RECT before;
    GetWindowRect(window_, &before);
    MoveWindow(window_, x, y, width, height, TRUE);
    RECT after;
    GetWindowRect(window_, &after);
    if (before.left != after.left || before.top != after.top || before.right != after.right ||
        before.bottom != after.bottom) {
        layoutChanged_ = true;
        if (const HWND top = TopLevelOf(host_)) InvalidateRect(top, nullptr, FALSE);
    }
    MarkChanged();
}

bool Browser::Navigate(std::string_view url) {
    if (!IsValid()) return false;
    while (!url.empty() && (url.front() == ' ' || url.front() == '\t')) url.remove_prefix(1);
    if (url.empty()) return false;
    return Go(std::string(url), true);
}

bool Browser::Go(const std::string& url, bool record) {
    if (const auto number = ParseAppLink(url)) {
        // The host hears the number; the page stays where it is.
        PostMessageA(host_, WM_APP, *number, 0);
        bool ignored = false;
        if (events_) events_->BeforeNavigate("about:blank", ignored);
        return true;
    }
    bool cancel = false;
    if (events_) events_->BeforeNavigate(url.c_str(), cancel);
    if (cancel || !IsValid()) return true;
    fetch_.reset();
    if (record) {
        history_.resize(historyAt_);
        history_.push_back(url);
        // Views that are navigated for as long as the program runs keep the newest only.
        if (history_.size() > kMaxHistory)
            history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(
                                                                    history_.size() - kMaxHistory));
        historyAt_ = history_.size();
    }
    if (events_) events_->DownloadBegin();
    switch (ClassifyAddress(url)) {
        case AddressKind::Web: {
            readyState_ = kReadyLoading;
            fetchUrl_ = url;
            const HWND window = window_;
            fetch_ = std::make_unique<PageFetch>(url, timeoutMs_, kMaxPageBytes, [window] {
                PostMessageA(window, kFetchMessage, 0, 0);
            });
            break;
        }
        case AddressKind::Local: {
            const auto path = ResolveLocalPage(url);
            const auto bytes = path ? ReadFileBytes(*path, kMaxPageBytes) : std::nullopt;
            ShowPage(bytes ? PageToUtf8(*bytes, {}) : std::string(), url);
            break;
        }
        default:  // the blank page, and addresses of schemes that are never followed
            ShowPage(std::string(), url);
            break;
    }
    return true;
}

void Browser::FetchDone() {
    if (!fetch_ || !fetch_->Finished()) return;
    FetchResult result = fetch_->Take();
    fetch_.reset();
    const std::string page = result.ok ? PageToUtf8(result.body, result.contentType) : "";
    if (events_)
        events_->ProgressChange(static_cast<int>(result.body.size()),
                                static_cast<int>(result.body.size()));
    ShowPage(page, fetchUrl_);
    if (!result.finalUrl.empty()) container_.ResetBaseUrl(result.finalUrl);
}

void Browser::FetchImage(const std::string& url) {
    const HWND window = window_;
    imageFetches_.emplace_back(
        url, std::make_unique<PageFetch>(url, timeoutMs_, HtmlContainer::kMaxImageBytes,
                                         [window] { PostMessageA(window, kImageMessage, 0, 0); }));
}

void Browser::ImagesDone() {
    bool changed = false;
    for (auto it = imageFetches_.begin(); it != imageFetches_.end();) {
        if (!it->second->Finished()) {
            ++it;
            continue;
        }
        const FetchResult result = it->second->Take();
        if (result.ok) changed |= container_.SetImageBytes(it->first, result.body);
        it = imageFetches_.erase(it);
    }
    if (changed) {  // the pictures' sizes change the layout
        layoutChanged_ = true;
        MarkChanged();
    }
}

void Browser::ForgetPageImages() {
    imageFetches_.clear();
    container_.ClearImages();
}

void Browser::ShowPage(std::string source, const std::string& url) {
    ForgetPageImages();
    source_ = std::move(source);
    url_ = url;
    hasDocument_ = true;
    open_ = false;
    readyState_ = kReadyComplete;
    container_.ResetBaseUrl(url);
    scrollX_ = scrollY_ = 0;
    scrollXToEnd_ = scrollYToEnd_ = false;
    sourceChanged_ = true;
    MarkChanged();
    if (events_) events_->DownloadComplete();
    if (events_) events_->NavigateComplete(url.c_str());
    if (events_) events_->NavigateComplete(url.c_str());
}

void Browser::FollowLink(const std::string& utf8Url) {
    if (!IsValid()) return;
    const std::string& base = container_.BaseUrl().empty() ? url_ : container_.BaseUrl();
    Go(platform::Utf8ToCp936(ResolveLink(base, utf8Url)), true);
}

bool Browser::Write(std::string_view html) {
    if (!hasDocument_) return false;
    if (!open_) {
        fetch_.reset();
        ForgetPageImages();
        source_.clear();
        open_ = true;
        readyState_ = kReadyComplete;
        sourceChanged_ = true;
    }
    const std::string utf8 = platform::Cp936ToUtf8(html);
    source_ += utf8;
    if (doc_ && insertion_ && !sourceChanged_ && IsSimpleFragment(utf8))
        AppendFragment(utf8);
    else
        sourceChanged_ = true;
    MarkChanged();
    return true;
}

void Browser::AppendFragment(const std::string& utf8) {
    // The fragment is parsed as a document of its own (html > head, body > content); its
    // body's content moves to the insertion element and takes its styles from there.
    const int before = static_cast<int>(insertion_->get_children_count());
    doc_->append_children_from_utf8(*insertion_, utf8.c_str());
    std::vector<litehtml::element::ptr> wrappers;
    for (int i = before; i < static_cast<int>(insertion_->get_children_count()); ++i)
        wrappers.push_back(insertion_->get_child(i));
    // A fragment too costly to lay out is left unfinished: the page is made again whole,
    // and shows as such a page does.
    const bool refused = container_.TakeRefusedTree();
    for (const auto& wrapper : wrappers) {
        insertion_->removeChild(wrapper);
        if (refused) continue;
        for (int i = 0; i < static_cast<int>(wrapper->get_children_count()); ++i) {
            const litehtml::element::ptr part = wrapper->get_child(i);
            if (std::string_view(part->get_tagName()) != "body") continue;
            std::vector<litehtml::element::ptr> content;
            for (int k = 0; k < static_cast<int>(part->get_children_count()); ++k)
                content.push_back(part->get_child(k));
            for (const auto& el : content) {
                insertion_->appendChild(el);
                el->parse_styles();  // inherited values now come from the insertion element
            }
        }
    }
    // Inside the page's tables the fragment costs more than on its own: a page that now
    // costs more than the bound is made again whole too.
    if (refused || HtmlContainer::LayoutCostsTooMuch(doc_->root())) sourceChanged_ = true;
    layoutChanged_ = true;
}

bool Browser::Close() {
    if (!hasDocument_) return false;
    open_ = false;
    return true;
}

bool Browser::Open() {
    if (!hasDocument_) return false;
    fetch_.reset();
    ForgetPageImages();
    source_.clear();
    open_ = true;
    readyState_ = kReadyComplete;
    scrollX_ = scrollY_ = 0;
    sourceChanged_ = true;
    MarkChanged();
    return true;
}

bool Browser::ScrollTo(int x, int y) {
    if (!hasDocument_) return false;
    scrollXToEnd_ = x < 0;
    scrollYToEnd_ = y < 0;
    if (x >= 0) scrollX_ = x;
    if (y >= 0) scrollY_ = y;
    MarkChanged();
    return true;
}

bool Browser::GetScrollSize(int& width, int& height) {
    if (!hasDocument_ || !IsValid()) return false;
    EnsureLayout();
    width = contentWidth_;
    height = contentHeight_;
    return true;
}

bool Browser::GetScrollPos(int& x, int& y) {
    if (!hasDocument_ || !IsValid()) return false;
    EnsureLayout();
    x = scrollX_;
    y = scrollY_;
    return true;
}

std::uint32_t Browser::SetHostFlags(std::uint32_t flags) {
    const std::uint32_t previous = hostFlags_;
    hostFlags_ = flags;
    if ((previous ^ flags) & kHostScrollNo) {
        layoutChanged_ = true;
        MarkChanged();
    }
    return previous;
}

bool Browser::SetProperty(int kind, bool on) {
    if (kind < 0 || kind >= static_cast<int>(Property::Count)) return false;
    properties_[static_cast<std::size_t>(kind)] = on;
    return true;
}

bool Browser::GetProperty(int kind, bool& on) const {
    if (kind < 0 || kind >= static_cast<int>(Property::Count)) return false;
    on = properties_[static_cast<std::size_t>(kind)];
    return true;
}

void Browser::GoBack() {
    if (historyAt_ < 2 || !IsValid()) return;
    --historyAt_;
    Go(history_[historyAt_ - 1], false);
}

void Browser::GoForward() {
    if (historyAt_ >= history_.size() || !IsValid()) return;
    ++historyAt_;
    Go(history_[historyAt_ - 1], false);
}

void Browser::GoHome() {
    if (IsValid()) Go("about:blank", true);
}

// There is no search page to go to.
void Browser::GoSearch() {}

void Browser::Refresh() {
    if (!IsValid() || fetch_) return;
    const AddressKind kind = ClassifyAddress(url_);
    if (kind == AddressKind::Web || kind == AddressKind::Local) Go(url_, false);
}

void Browser::Stop() {
    if (!fetch_) return;
    fetch_.reset();
    ShowPage(std::string(), fetchUrl_);
}

void Browser::MarkChanged() {
    pixelsChanged_ = true;
    if (!updatePosted_ && window_) updatePosted_ = PostMessageA(window_, kUpdateMessage, 0, 0);
}

int Browser::ViewWidth() const {
    RECT client;
    GetClientRect(window_, &client);
    return client.right;
}

void Browser::EnsureLayout() {
    if (!IsValid()) return;
    RECT client;
    GetClientRect(window_, &client);
    const int viewW = client.right, viewH = client.bottom;
    if (sourceChanged_) {
        // A page nested deeper than any real one would exhaust the parser's memory and the
        // layout's stack: it shows as an empty page. So does a page too costly to lay out:
        // each table lays its cells out several times over, so the cost grows by that factor
        // with every table inside a table, and a span or a row count can ask a table's grid
        // for billions of entries (the parse measures the tree before the grids are made).
        const bool usable = !source_.empty() && NestingDepth(source_) <= kMaxNesting;
        for (const std::string& page : {(usable ? source_ : std::string(kEmptyPage)) + kInsertMark,
                                        kEmptyPage + std::string(kInsertMark)}) {
            doc_ = litehtml::document::createFromUTF8(page.c_str(), &container_, &context_);
            if (!container_.TakeRefusedTree()) break;
        }
        insertion_.reset();
        if (doc_ && doc_->root()) {
            if (const auto mark = doc_->root()->select_one("x-insert-mark")) {
                insertion_ = mark->parent();
                if (insertion_) insertion_->removeChild(mark);
            }
        }
        layoutChanged_ = true;
        sourceChanged_ = false;
    }
    if (doc_ && (layoutChanged_ || layoutWidth_ < 0)) {
        container_.SetViewport(viewW, viewH);
        // Laid out beside the scroll bar when the page needed one before (a growing chat
        // page keeps needing it); once more at the other width when that changed.
        const bool bars = !(hostFlags_ & kHostScrollNo) && viewW > kScrollBarWidth * 2;
        auto widthFor = [&](bool bar) {
            return std::max(bar ? viewW - kScrollBarWidth : viewW, 1);
        };
        barShown_ = bars && barShown_;
        int width = widthFor(barShown_);
        doc_->render(width);
        const bool needed = bars && doc_->height() > viewH;
        if (needed != barShown_) {
            barShown_ = needed;
            width = widthFor(barShown_);
            doc_->render(width);
        }
        layoutWidth_ = width;
        contentWidth_ = std::max(doc_->width(), width);
        contentHeight_ = std::max(doc_->height(), viewH);
        layoutChanged_ = false;
    }
    ClampScroll();
}

void Browser::ClampScroll() {
    RECT client;
    GetClientRect(window_, &client);
    const int maxX = std::max(0, contentWidth_ - layoutWidth_);
    const int maxY = std::max(0, contentHeight_ - client.bottom);
    scrollX_ = scrollXToEnd_ ? maxX : std::clamp(scrollX_, 0, maxX);
    scrollY_ = scrollYToEnd_ ? maxY : std::clamp(scrollY_, 0, maxY);
    scrollXToEnd_ = scrollYToEnd_ = false;
}

RECT Browser::ThumbRect() const {
    const int viewH = pixelsHeight_, viewW = pixelsWidth_;
    const int range = std::max(1, contentHeight_ - viewH);
    const int thumbH =
        std::clamp(contentHeight_ > 0 ? viewH * viewH / contentHeight_ : viewH, kMinThumb, viewH);
    const int top = static_cast<int>(static_cast<long long>(viewH - thumbH) * scrollY_ / range);
    return RECT{viewW - kScrollBarWidth, top, viewW, top + thumbH};
}

void Browser::Paint() {
    RECT client;
    GetClientRect(window_, &client);
    const int viewW = std::max<int>(client.right, 0), viewH = std::max<int>(client.bottom, 0);
    pixelsWidth_ = viewW;
    pixelsHeight_ = viewH;
    pixels_.assign(static_cast<std::size_t>(viewW) * static_cast<std::size_t>(viewH), kPageColour);
    pixelsChanged_ = false;
    if (viewW == 0 || viewH == 0) return;
    Surface surface{pixels_.data(), viewW, viewW, viewH};
    const int pageW = barShown_ ? viewW - kScrollBarWidth : viewW;
    if (doc_) {
        litehtml::position clip(0, 0, pageW, viewH);
        doc_->draw(reinterpret_cast<litehtml::uint_ptr>(&surface), -scrollX_, -scrollY_, &clip);
    }
    if (barShown_) {
        const RECT all{0, 0, viewW, viewH};
        FillRect(surface, RECT{pageW, 0, viewW, viewH}, kTrackColour, all);
        const RECT thumb = ThumbRect();
        FillRect(surface, thumb, kThumbEdge, all);
        FillRect(surface, RECT{thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1},
                 kThumbColour, all);
    }
}

void Browser::Update() {
    if (!IsValid()) return;
    EnsureLayout();
    Paint();
    platform::ShowRegion(window_);
}

Surface Browser::Pixels() {
    return Surface{pixels_.data(), pixelsWidth_, pixelsWidth_, pixelsHeight_};
}

bool Browser::GetRegionPixels(platform::RegionPixels& out) {
    if (pixels_.empty()) return false;
    out = platform::RegionPixels{pixels_.data(), pixelsWidth_, pixelsWidth_, pixelsHeight_};
    return true;
}

void Browser::ScrollBy(int dy) {
    if (!hasDocument_) return;
    EnsureLayout();
    scrollY_ += dy;
    ClampScroll();
    MarkChanged();
}

void Browser::OnLButtonDown(int x, int y) {
    if (barShown_ && x >= pixelsWidth_ - kScrollBarWidth) {
        const RECT thumb = ThumbRect();
        if (y >= thumb.top && y < thumb.bottom) {
            dragging_ = true;
            dragOffset_ = y - thumb.top;
            SetCapture(window_);
        } else {
            ScrollBy(y < thumb.top ? -pixelsHeight_ : pixelsHeight_);
        }
        return;
    }
    litehtml::position::vector boxes;
    if (doc_ && doc_->on_lbutton_down(x + scrollX_, y + scrollY_, x, y, boxes)) MarkChanged();
}

void Browser::OnMouseMove(int x, int y) {
    if (dragging_) {
        const RECT thumb = ThumbRect();
        const int travel = std::max(1, pixelsHeight_ - (thumb.bottom - thumb.top));
        const int range = std::max(0, contentHeight_ - pixelsHeight_);
        scrollY_ = static_cast<int>(static_cast<long long>(y - dragOffset_) * range / travel);
        ClampScroll();
        MarkChanged();
        return;
    }
    litehtml::position::vector boxes;
    if (doc_ && doc_->on_mouse_over(x + scrollX_, y + scrollY_, x, y, boxes)) MarkChanged();
}

void Browser::OnLButtonUp(int x, int y) {
    if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
        return;
    }
    litehtml::position::vector boxes;
    if (doc_ && doc_->on_lbutton_up(x + scrollX_, y + scrollY_, x, y, boxes)) MarkChanged();
}

}  // namespace html
