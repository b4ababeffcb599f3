// The HTML browser of the window layer: one page shown in a child region of a host window,
// rendered by litehtml into the region's own pixels with the fonts the caller supplies.
//
// Pages come from the blank page, from text written into the open document, from local files
// below the program directory, and from http and https addresses, which are fetched in the
// background with a time-out. A page that cannot be had shows as an empty page; the browser
// never shows a box of its own. Scripts are never run.
//
// Links: an address of the form "app:" followed by a number is not followed; the number is
// posted to the host window as WM_APP (wParam = the number, lParam 0) and the page stays.
// A right click posts kContextMenuMessage to the host with the cursor's screen position.
//
// Changes are laid out and painted once per pump of the window's messages, so writing many
// fragments costs one layout; every operation runs on the host window's thread.
#pragma once

#include <litehtml.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/HtmlCanvas.h"
#include "platform/html/HtmlContainer.h"
#include "platform/html/PageFetch.h"
#include "platform/win/ChildRegion.h"
#include "platform/win/WinTypes.h"

namespace html {

inline constexpr UINT kContextMenuMessage = 0x007B;

// Host flags: what the host asks of the page's frame.
enum : std::uint32_t {
    kHostNo3dBorder = 0x4,
    kHostScrollNo = 0x8,
    kHostDisableScriptInactive = 0x10,
};

// The browser's boolean properties.
enum class Property : int {
    Offline,
    Silent,
    MenuBar,
    ToolBar,
    StatusBar,
    AddressBar,
    FullScreen,
    Resizable,
    Count
};

enum ReadyState : int {
    kReadyUninitialized = 0,
    kReadyLoading = 1,
    kReadyComplete = 4,
};

// What the browser tells its host about navigation. Addresses are code page 936 texts.
class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    // Before every navigation of the page; setting cancel keeps the page where it is.
    virtual void BeforeNavigate(const char* url, bool& cancel) {
        (void)url;
        (void)cancel;
    }
    virtual void DownloadBegin() {}
    virtual void ProgressChange(int progress, int progressMax) {
        (void)progress;
        (void)progressMax;
    }
    virtual void DownloadComplete() {}
    // Twice for each page: when it is navigated to and when its document is complete.
    virtual void NavigateComplete(const char* url) { (void)url; }
};

class Browser final : private platform::RegionContent {
public:
    static constexpr int kDefaultTimeoutMs = 15000;
    static constexpr std::size_t kMaxPageBytes = 1u << 20;  // larger pages show empty
    static constexpr int kScrollBarWidth = 16;
    // Pages whose elements nest deeper than this show as empty pages, as do pages that cost
    // more than HtmlContainer::kMaxLayoutCost to lay out.
    static constexpr int kMaxNesting = 512;
    // Back and forward reach this many pages at most.
    static constexpr std::size_t kMaxHistory = 100;

    // Makes the browser's region over the host's client area; pages show images when a
    // decoder is given. Check IsValid.
    Browser(HWND host, FontBackend& fonts, ImageDecoder* images, BrowserEvents* events);
    ~Browser() override;
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    bool IsValid() const;
    HWND GetHost() const { return host_; }
    HWND GetWindow() const { return window_; }
    void SetEvents(BrowserEvents* events) { events_ = events; }

    // Places the region in the host's client coordinates.
    void Move(int x, int y, int width, int height);

    // Navigates to an address (code page 936); false for an empty one.
    bool Navigate(std::string_view url);
    const std::string& GetUrl() const { return url_; }
    int GetReadyState() const { return readyState_; }
    void SetLoadTimeout(int ms) { timeoutMs_ = ms > 0 ? ms : kDefaultTimeoutMs; }

    // The document, once a navigation has made one (false before). Writing into a closed
    // document opens a new one first; the text is code page 936 HTML.
    bool HasDocument() const { return hasDocument_; }
    bool Write(std::string_view html);
    bool Close();
    bool Open();
    // The page's source as written or loaded (UTF-8).
    const std::string& Source() const { return source_; }

    // A negative coordinate is the far end; positions are kept inside the page.
    bool ScrollTo(int x, int y);
    bool GetScrollSize(int& width, int& height);
    bool GetScrollPos(int& x, int& y);

    std::uint32_t SetHostFlags(std::uint32_t flags);
    std::uint32_t GetHostFlags() const { return hostFlags_; }
    bool SetProperty(int kind, bool on);
    bool GetProperty(int kind, bool& on) const;

    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Stop();

    // Lays out and paints what changed, now (otherwise it happens at the next pump).
    void Update();
    // The region's pixels, as last painted.
    Surface Pixels();

    // The region's window procedure.
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    enum : UINT { kUpdateMessage = 0x0400 + 0x120, kFetchMessage, kLinkMessage, kImageMessage };

    bool GetRegionPixels(platform::RegionPixels& out) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Navigation without history bookkeeping; `record` adds the address to the history.
    bool Go(const std::string& url, bool record);
    void ShowPage(std::string source, const std::string& url);
    void FetchDone();
    void FetchImage(const std::string& url);
    void ImagesDone();
    // What belongs to the page shown: its image fetches and pictures.
    void ForgetPageImages();
    void FollowLink(const std::string& utf8Url);
    // Adds a written fragment to the laid-out page without parsing the page again.
    void AppendFragment(const std::string& utf8);
    void MarkChanged();
    void EnsureLayout();
    void Paint();
    void ClampScroll();
    int ViewWidth() const;
    bool ScrollBarShown() const { return barShown_; }
    RECT ThumbRect() const;
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    void ScrollBy(int dy);

    HWND host_ = nullptr;
    HWND window_ = nullptr;
    BrowserEvents* events_ = nullptr;
    HtmlContainer container_;
    litehtml::context context_;
    litehtml::document::ptr doc_;
    litehtml::element::ptr insertion_;  // where text written at the page's end goes

    std::string url_;
    std::string source_;
    bool hasDocument_ = false;
    bool open_ = false;
    int readyState_ = kReadyUninitialized;
    int timeoutMs_ = kDefaultTimeoutMs;
    std::unique_ptr<PageFetch> fetch_;
    std::vector<std::pair<std::string, std::unique_ptr<PageFetch>>> imageFetches_;
    std::string fetchUrl_;
    std::vector<std::string> history_;
    std::size_t historyAt_ = 0;
    std::vector<std::string> pendingLinks_;

    std::uint32_t hostFlags_ = 0;
    std::array<bool, static_cast<int>(Property::Count)> properties_{};

    // Layout and painting.
    bool sourceChanged_ = true;
    bool layoutChanged_ = true;
    bool pixelsChanged_ = true;
    bool updatePosted_ = false;
    int layoutWidth_ = -1;
    int contentWidth_ = 0;
    int contentHeight_ = 0;
    bool barShown_ = false;
    int scrollX_ = 0;
    int scrollY_ = 0;
    bool scrollXToEnd_ = false;
    bool scrollYToEnd_ = false;
    bool dragging_ = false;
    int dragOffset_ = 0;
    std::vector<std::uint32_t> pixels_;
    int pixelsWidth_ = 0;
    int pixelsHeight_ = 0;
};

}  // namespace html
