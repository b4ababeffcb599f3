// HTML views: one page in a region of a host window (the platform's HTML browser, drawn with
// the engine's fonts), the process-wide registry that finds views by their host window, and
// HtmlWindow, a child window of the game window that shows one registered view.
//
// Texts crossing these interfaces are code page 936. Everything runs on the host window's
// thread. A page that navigates to "app:" followed by a number makes the host window
// receive WM_APP with that number as wParam and stays where it is.
#pragma once

#include <memory>

#include "platform/html/Browser.h"
#include "platform/win/WinTypes.h"

// Host flags (the values the views are given).
enum : DWORD {
    DOCHOSTUIFLAG_NO3DBORDER = 0x4,
    DOCHOSTUIFLAG_SCROLL_NO = 0x8,
    DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE = 0x10,
};

// Ready states of a view's page.
enum : int { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_COMPLETE = 4 };

namespace media {

// What a view tells its listener; every operation does nothing unless overridden.
class HtmlViewEvents {
public:
    virtual ~HtmlViewEvents() = default;
    // Before each navigation of the page: flags is 0, the strings are null when not given;
    // setting *cancel keeps the page.
    virtual void OnBeforeNavigate(const char* url, int flags, const char* targetFrame,
                                  const void* postData, int postDataLength, const char* headers,
                                  int* cancel);
    virtual void OnProgressChange(int progress, int progressMax);
    virtual void OnDownloadBegin();
    virtual void OnDownloadComplete();
    virtual void OnNavigateComplete(const char* url);
};

class HtmlView : private html::BrowserEvents {
public:
    virtual ~HtmlView();

    // Makes the page region over the host's client area; false when the handle is not a
    // window, a page exists already, or the region cannot be made.
    virtual bool Create(HWND host, HtmlViewEvents* events);
    // Ends the page and forgets the host and the listener. Returns true.
    virtual bool Destroy();
    // Host-window client coordinates. Returns true.
    virtual bool Move(int x, int y, int width, int height);
    virtual bool Navigate(const char* url);
    // A fresh blank page with the text written into it and closed.
    virtual bool LoadHtml(const char* html);
    // Writes into the open document (a closed one is replaced first); true when there was a
    // document.
    virtual bool Write(const char* html, bool close);
    // Closes the document and opens an empty one. Returns true.
    virtual bool Clear();
    // A negative coordinate is the far end of the page.
    virtual bool ScrollTo(int x, int y);
    virtual bool GetScrollSize(int* width, int* height);
    // Browser properties by kind: 0 Offline, 1 Silent, 2 MenuBar, 3 ToolBar, 4 StatusBar,
    // 5 AddressBar, 6 FullScreen, 7 Resizable; other kinds return false.
    virtual bool SetFlag(int kind, bool on);
    virtual bool GetFlag(int kind, int* on);
    // DOCHOSTUIFLAG bits; set them before a navigation. Set returns the previous ones.
    virtual DWORD SetHostFlags(DWORD flags);
    virtual DWORD GetHostFlags();
    // The host window (0 while there is no page).
    virtual HWND GetHwnd();
    virtual void GoBack();
    virtual void GoForward();
    virtual void GoHome();
    virtual void GoSearch();
    virtual void Refresh();
    virtual void Stop();

    // The page behind the view (null before Create), and how long a web page may take.
    html::Browser* GetBrowser() const { return browser_.get(); }
    void SetLoadTimeout(int ms);

private:
    friend HtmlView* CreateHtmlView();
    HtmlView() = default;

    void BeforeNavigate(const char* url, bool& cancel) override;
    void DownloadBegin() override;
    void ProgressChange(int progress, int progressMax) override;
    void DownloadComplete() override;
    void NavigateComplete(const char* url) override;

    std::unique_ptr<html::Browser> browser_;
    HtmlViewEvents* listener_ = nullptr;
    DWORD hostFlags_ = 0;
    int timeoutMs_ = html::Browser::kDefaultTimeoutMs;
};

// A new view without a page (null when memory runs out).
HtmlView* CreateHtmlView();

// Waits, up to timeoutMs (0: no limit), until the view's page has reached the ready state,
// running only the view's own messages meanwhile: 0 when reached, -1 after the time-out, -2
// when the host window is gone.
int WaitReadyState(HWND host, int wanted, DWORD timeoutMs, HtmlView* view);

// The registry: views kept by host window, first registered first found. Every function
// returns 0 for a window without a view.
bool HtmlViewOleInit();
int HtmlViewOleUninit();
bool AttachHtmlView(HWND hwnd, HtmlViewEvents* events, HtmlView** out);
bool DetachHtmlView(HWND hwnd);
// A view is appended; null deletes and removes the window's first view.
bool RegisterHtmlView(HWND hwnd, HtmlView* view);
HtmlView* FindHtmlView(HWND hwnd);
// Host flags NO3DBORDER | DISABLE_SCRIPT_INACTIVE (plus SCROLL_NO without scroll bars),
// Silent = (flag == 0), then the navigation.
bool HtmlViewNavigate(HWND hwnd, const char* url, bool scrollBars, bool flag);
// As HtmlViewNavigate with host flags NO3DBORDER (plus SCROLL_NO), then LoadHtml.
bool HtmlViewLoadHtml(HWND hwnd, const char* html, bool scrollBars, bool flag);
bool HtmlViewMove(HWND hwnd, int x, int y, int width, int height);
bool HtmlViewGoBack(HWND hwnd);
bool HtmlViewGoForward(HWND hwnd);
bool HtmlViewGoHome(HWND hwnd);
bool HtmlViewGoSearch(HWND hwnd);
bool HtmlViewRefresh(HWND hwnd);
bool HtmlViewStop(HWND hwnd);

// A plain child window ("static") of its parent holding one registered view.
class HtmlWindow {
public:
    HtmlWindow() = default;
    virtual ~HtmlWindow();
    HtmlWindow(const HtmlWindow&) = delete;
    HtmlWindow& operator=(const HtmlWindow&) = delete;

    // A visible child window of parent over rect (null: empty) with a view in it; the class
    // name, style and id are not used. False when the window or its view cannot be made;
    // later operations then do nothing.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                        const RECT* rect, HWND parent, UINT id);
    BOOL Create(const char* windowName, DWORD style, const RECT* rect, HWND parent, UINT id);

    // Nothing for a null or empty address; else without scroll bars and silently.
    void Navigate(const char* url);
    void Move(int x, int y, int width, int height, bool repaint);
    HWND GetHwnd() const { return hwnd_; }
    // The window stays as it was created (visible, no border): these change nothing.
    void Show(bool visible);
    void ModifyStyle(DWORD remove, DWORD add, UINT flags);

private:
    HWND hwnd_ = nullptr;
};

}  // namespace media
