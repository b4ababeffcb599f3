/*
 * Places an HTML browser in a host window and offers it by object or by window handle. An HtmlView
 * owns the html::Browser, receives its events and passes them to an optional listener. A
 * process-wide list owns the attached views, and the functions taking an HWND search it by each
 * browser's host window, so AttachHtmlView has to come before them. HtmlWindow builds on this with
 * a child window of its own.
 */
#include "engine/media/HtmlView.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "engine/media/HtmlFonts.h"
#include "engine/media/HtmlImages.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace media {

// Listener defaults.
void HtmlViewEvents::OnBeforeNavigate(const char*, int, const char*, const void*, int, const char*,
                                      int*) {}
void HtmlViewEvents::OnProgressChange(int, int) {}
void HtmlViewEvents::OnDownloadBegin() {}
void HtmlViewEvents::OnDownloadComplete() {}
void HtmlViewEvents::OnNavigateComplete(const char*) {}

HtmlView* CreateHtmlView() {
    return new (std::nothrow) HtmlView;
}

HtmlView::~HtmlView() {
    Destroy();
}

bool HtmlView::Create(HWND host, HtmlViewEvents* events) {
    // A view holds one browser at a time, so Destroy must come before a second Create.
    if (!IsWindow(host) || browser_) return false;
    html::BrowserEvents* sink = this;
    auto browser =
        std::make_unique<html::Browser>(host, HtmlFonts::Shared(), &HtmlImages::Shared(), sink);
    if (!browser->IsValid()) return false;
    // Flags and timeout may have been set before there was a browser; the view remembers them and
    // hands them over here. browser_ is assigned only after the validity check, so a failed Create
    // leaves the view empty.
    browser->SetHostFlags(hostFlags_);
    browser->SetLoadTimeout(timeoutMs_);
    browser_ = std::move(browser);
    listener_ = events;
    return true;
}

bool HtmlView::Destroy() {
    // The listener is cleared after the browser, so an event raised while the browser is being
    // destroyed can still reach it.
    browser_.reset();
    listener_ = nullptr;
    return true;
}

bool HtmlView::Move(int x, int y, int width, int height) {
    if (browser_) browser_->Move(x, y, width, height);
    return true;
}

bool HtmlView::Navigate(const char* url) {
    return browser_ && url && browser_->Navigate(url);
}

bool HtmlView::LoadHtml(const char* html) {
    if (!browser_) return false;
    // Ends a write in progress, then waits up to a second for a blank page to take the text. Only
    // a lost window or browser (-2) gives up; after a timeout (-1) the text is written anyway.
    browser_->Close();
    browser_->Navigate("about:blank");
    if (WaitReadyState(browser_->GetHost(), READYSTATE_COMPLETE, 1000, this) == -2) return false;
    return Write(html ? html : "", true);
}

bool HtmlView::Write(const char* html, bool close) {
    if (!browser_ || !html) return false;
    const bool written = browser_->Write(html);
    // The document is closed even when the write failed, and the result tells only about the
    // write.
    if (close) browser_->Close();
    return written;
}

bool HtmlView::Clear() {
    if (!browser_) return true;
    browser_->Close();
    if (browser_->Open()) browser_->Refresh();
    return true;
}

bool HtmlView::ScrollTo(int x, int y) {
    return browser_ && browser_->ScrollTo(x, y);
}

bool HtmlView::GetScrollSize(int* width, int* height) {
    int w = 0, h = 0;
    // The outputs are set only on success, so a caller's values survive a false result.
    if (!browser_ || !width || !height || !browser_->GetScrollSize(w, h)) return false;
    *width = w;
    *height = h;
    return true;
}

bool HtmlView::SetFlag(int kind, bool on) {
    return browser_ && browser_->SetProperty(kind, on);
}

bool HtmlView::GetFlag(int kind, int* on) {
    bool value = false;
    if (!browser_ || !on || !browser_->GetProperty(kind, value)) return false;
    *on = value ? 1 : 0;
    return true;
}

DWORD HtmlView::SetHostFlags(DWORD flags) {
    // The flags are stored even without a browser, for the next Create. The old value is returned
    // so that a caller can restore it.
    const DWORD previous = hostFlags_;
    hostFlags_ = flags;
    if (browser_) browser_->SetHostFlags(flags);
    return previous;
}

DWORD HtmlView::GetHostFlags() {
    return hostFlags_;
}

HWND HtmlView::GetHwnd() {
    return browser_ ? browser_->GetHost() : nullptr;
}

void HtmlView::GoBack() {
    if (browser_) browser_->GoBack();
}
void HtmlView::GoForward() {
    if (browser_) browser_->GoForward();
}
void HtmlView::GoHome() {
    if (browser_) browser_->GoHome();
}
void HtmlView::GoSearch() {
    if (browser_) browser_->GoSearch();
}
void HtmlView::Refresh() {
    if (browser_) browser_->Refresh();
}
void HtmlView::Stop() {
    if (browser_) browser_->Stop();
}

void HtmlView::SetLoadTimeout(int ms) {
    // Zero and negative times select the browser's default instead of meaning no limit.
    timeoutMs_ = ms > 0 ? ms : html::Browser::kDefaultTimeoutMs;
    if (browser_) browser_->SetLoadTimeout(timeoutMs_);
}

// Of the listener's arguments only the address and the cancel flag carry anything. A nonzero flag
// cancels; without a listener, cancel keeps the value it came with.
void HtmlView::BeforeNavigate(const char* url, bool& cancel) {
    if (!listener_) return;
    int c = 0;
    listener_->OnBeforeNavigate(url, 0, nullptr, nullptr, 0, nullptr, &c);
    cancel = c != 0;
}

void HtmlView::DownloadBegin() {
    if (listener_) listener_->OnDownloadBegin();
}

void HtmlView::ProgressChange(int progress, int progressMax) {
    if (listener_) listener_->OnProgressChange(progress, progressMax);
}

void HtmlView::DownloadComplete() {
    if (listener_) listener_->OnDownloadComplete();
}

void HtmlView::NavigateComplete(const char* url) {
    if (listener_) listener_->OnNavigateComplete(url);
}

// Returns 0 once the wanted state is reached, -1 without a browser or after the timeout, and -2
// when the window or the browser disappears during the wait. A timeout of 0 waits without limit.
int WaitReadyState(HWND host, int wanted, DWORD timeoutMs, HtmlView* view) {
    html::Browser* browser = view ? view->GetBrowser() : nullptr;
    if (!browser) return -1;
    if (browser->GetReadyState() >= wanted) return 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Only the page's own messages: nothing else of the host runs inside the wait.
        const HWND region = browser->GetWindow();
        // The region is tested for null because PeekMessageA with a null window would take
        // messages of every window of this thread.
        MSG msg;
        while (region && PeekMessageA(&msg, region, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // A dispatched message can run code that destroys the window or the browser. Both are
        // therefore checked again, the window before the view is touched, and the browser pointer
        // is fetched anew in each round.
        if (!IsWindow(host)) return -2;
        if (!(browser = view->GetBrowser())) return -2;
        if (browser->GetReadyState() >= wanted) return 0;
        // The pause keeps the loop from spinning. The limit is checked after it, so even a timeout
        // of 1 ms dispatches waiting messages and looks at the state once more.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (timeoutMs != 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return -1;
    }
}

// The registry.
namespace {

std::vector<HtmlView*>& Views() {
    static std::vector<HtmlView*> views;
    return views;
}

}  // namespace

bool HtmlViewOleInit() {
    return false;  // there is no component system to start
}

int HtmlViewOleUninit() {
    return 0;
}

bool AttachHtmlView(HWND hwnd, HtmlViewEvents* events, HtmlView** out) {
    std::unique_ptr<HtmlView> view(CreateHtmlView());
    if (!view || !view->Create(hwnd, events)) return false;
    // The caller only borrows this pointer: the list takes ownership on the next line, and
    // DetachHtmlView deletes the view.
    if (out) *out = view.get();
    return RegisterHtmlView(hwnd, view.release());
}

bool DetachHtmlView(HWND hwnd) {
    return RegisterHtmlView(hwnd, nullptr);
}

// With a view this adds it and takes ownership; with null it removes and deletes the first view
// found for hwnd, or returns false. Adding does not use hwnd, since lookups ask each view for its
// own window.
bool RegisterHtmlView(HWND hwnd, HtmlView* view) {
    auto& views = Views();
    if (view) {
        views.push_back(view);
        return true;
    }
    const auto it =
        std::find_if(views.begin(), views.end(), [&](HtmlView* v) { return v->GetHwnd() == hwnd; });
    if (it == views.end()) return false;
    HtmlView* gone = *it;
    // The entry leaves the list before the view is deleted, so a lookup made during the
    // destruction cannot return a dying view.
    views.erase(it);
    delete gone;
    return true;
}

HtmlView* FindHtmlView(HWND hwnd) {
    for (HtmlView* v : Views())
        if (v->GetHwnd() == hwnd) return v;
    return nullptr;
}

namespace {

// Applies the options of the coming page before it is loaded. The host flags are replaced, not
// merged, so nothing stays from the page before, and a true flag turns the Silent property off.
HtmlView* Prepare(HWND hwnd, DWORD hostFlags, bool scrollBars, bool flag) {
    HtmlView* view = FindHtmlView(hwnd);
    if (!view) return nullptr;
    view->SetHostFlags(hostFlags | (scrollBars ? 0u : DWORD{DOCHOSTUIFLAG_SCROLL_NO}));
    view->SetFlag(static_cast<int>(html::Property::Silent), !flag);
    return view;
}

}  // namespace

bool HtmlViewNavigate(HWND hwnd, const char* url, bool scrollBars, bool flag) {
    HtmlView* view = Prepare(hwnd, DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE,
                             scrollBars, flag);
    return view && view->Navigate(url);
}

bool HtmlViewLoadHtml(HWND hwnd, const char* html, bool scrollBars, bool flag) {
    HtmlView* view = Prepare(hwnd, DOCHOSTUIFLAG_NO3DBORDER, scrollBars, flag);
    return view && view->LoadHtml(html);
}

bool HtmlViewMove(HWND hwnd, int x, int y, int width, int height) {
    HtmlView* view = FindHtmlView(hwnd);
    return view && view->Move(x, y, width, height);
}

namespace {

// The member function is a template argument, so the six commands below share one lookup. True
// means that a view was found, not that the command had an effect.
template <void (HtmlView::*Op)()>
bool CallView(HWND hwnd) {
    HtmlView* view = FindHtmlView(hwnd);
    if (!view) return false;
    (view->*Op)();
    return true;
}

}  // namespace

bool HtmlViewGoBack(HWND hwnd) {
    return CallView<&HtmlView::GoBack>(hwnd);
}
bool HtmlViewGoForward(HWND hwnd) {
    return CallView<&HtmlView::GoForward>(hwnd);
}
bool HtmlViewGoHome(HWND hwnd) {
    return CallView<&HtmlView::GoHome>(hwnd);
}
bool HtmlViewGoSearch(HWND hwnd) {
    return CallView<&HtmlView::GoSearch>(hwnd);
}
bool HtmlViewRefresh(HWND hwnd) {
    return CallView<&HtmlView::Refresh>(hwnd);
}
bool HtmlViewStop(HWND hwnd) {
    return CallView<&HtmlView::Stop>(hwnd);
}

// HtmlWindow.

HtmlWindow::~HtmlWindow() {
    if (!hwnd_) return;
    // The view goes while its host window may still exist. The window itself may already have been
    // destroyed along with its parent, hence the test before DestroyWindow.
    DetachHtmlView(hwnd_);
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

BOOL HtmlWindow::Create(const char*, const char* windowName, DWORD, const RECT* rect, HWND parent,
                        UINT) {
    // The class name, style and id are not used; the window is a plain visible child. A rectangle
    // from (10, 20) to (210, 170) gives 200 by 150, and a null one an empty window at the origin.
    const RECT r = rect ? *rect : RECT{};
    hwnd_ = CreateWindowExA(0, "static", windowName ? windowName : "", WS_CHILD | WS_VISIBLE,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, parent, nullptr,
                            nullptr, nullptr);
    if (!hwnd_) return FALSE;
    // When attaching fails, hwnd_ stays set and the destructor destroys the window.
    return AttachHtmlView(hwnd_, nullptr, nullptr) ? TRUE : FALSE;
}

BOOL HtmlWindow::Create(const char* windowName, DWORD style, const RECT* rect, HWND parent,
                        UINT id) {
    return Create(nullptr, windowName, style, rect, parent, id);
}

void HtmlWindow::Navigate(const char* url) {
    if (!url || !*url || !hwnd_) return;
    HtmlViewNavigate(hwnd_, url, false, false);
}

void HtmlWindow::Move(int x, int y, int width, int height, bool repaint) {
    if (!hwnd_) return;
    MoveWindow(hwnd_, x, y, width, height, repaint ? TRUE : FALSE);
    // The view lies inside the window just moved, so it goes to (0, 0) at the full size and not to
    // (x, y).
    HtmlViewMove(hwnd_, 0, 0, width, height);
}

void HtmlWindow::Show(bool) {}

void HtmlWindow::ModifyStyle(DWORD, DWORD, UINT) {}

}  // namespace media
