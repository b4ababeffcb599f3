#include "table/LoadingDialog.h"

#include <cstdint>
#include <cstring>

#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/gfx/FontTypes.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "platform/win/Clock.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSurface.h"
#include "table/LoadingPicture.h"

using namespace core;
using namespace gfx;

namespace {

constexpr UINT kInitDialog = 0x0110;  // WM_INITDIALOG
constexpr char kClassName[] = "LoadingDialog";
constexpr char kPictureFile[] = "dlg_loading.bmp";
constexpr char kLoadingText[] = "正在加载资源...";
constexpr BYTE kGb2312Charset = 134;

std::unique_ptr<LoadingSplash> g_splash;
HWND g_window = nullptr;

// A bitmap file read as the system's bitmap loader reads one (every bit depth with or
// without a palette, bit-field masks, run-length coding, an image size field of 0), copied
// opaque, as it is shown.
std::unique_ptr<Texture> DecodePicture(const void* data, std::size_t size) {
    std::unique_ptr<Texture> picture(ReadBmp(data, size, BmpKinds::kSystem));
    if (!picture) return nullptr;
    for (int y = 0; y < picture->GetHeight(); ++y) {
        std::uint32_t* row = picture->Row(y);
        for (int x = 0; x < picture->GetWidth(); ++x) row[x] |= 0xFF000000u;
    }
    return picture;
}

// The file beside the program, else the built-in picture.
std::unique_ptr<Texture> LoadPicture() {
    DWORD size = 0;
    FileBufferPtr file(ReadFileToMemory(MakeAppPath(kPictureFile), &size));
    std::unique_ptr<Texture> picture = DecodePicture(file.get(), size);
    if (!picture) picture = DecodePicture(kLoadingPicture, kLoadingPictureSize);
    return picture;
}

}  // namespace

LoadingSplash::LoadingSplash() = default;
LoadingSplash::~LoadingSplash() = default;

void LoadingSplash::OnInitDialog(HWND window) {
    window_ = window;
    LOGFONTA logFont{};
    logFont.lfHeight = 12;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = kGb2312Charset;
    std::strcpy(logFont.lfFaceName, "宋体");
    font_ = std::make_unique<GlyphFont>();
    if (!font_->Create(&logFont, 0)) font_.reset();

    picture_ = std::make_unique<Texture>(kWidth, kHeight, 0xFF000000u);
    if (std::unique_ptr<Texture> source = LoadPicture())
        picture_->Blit(0, 0, *source, 0, 0, kWidth, kHeight);
    image_ = std::make_unique<Texture>(kWidth, kHeight, 0xFF000000u);
    image_->Blit(0, 0, *picture_, 0, 0, kWidth, kHeight);
    SetWindowPos(window, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
}

void LoadingSplash::OnPaint(HDC dc) {
    Present(RECT{0, 0, kWidth, kHeight});
}

void LoadingSplash::ShowProgress(WPARAM kind, LPARAM position) {
    UpdateWindow(window_);
    // The line is the same at every step: once it is in the image, the window shows it
    // (its paint copies the image), and a later step has nothing to draw or present. Each
    // redraw of the line cost two presents, about 80 microseconds per loaded resource.
    if (!lineDrawn_) {
        lineDrawn_ = true;
        DrawLine();
        Present(RECT{0, kTextRect.top - 1, kWidth, kHeight});
        InvalidateRect(window_, &kTextRect, FALSE);
    }
    // The text is on the screen already; the pause only lets other threads run, so a yield
    // serves without holding up each of the loader's steps by a millisecond.
    Sleep(0);
}

void LoadingSplash::DrawLine() {
    if (!image_ || !font_) return;
    image_->Blit(0, kTextRect.top, *picture_, 0, kTextRect.top, kWidth,
                 kTextRect.bottom - kTextRect.top);
    SIZE size;
    font_->MeasureText(&size, kLoadingText);
    const int x = kTextRect.left + (kTextRect.right - kTextRect.left - size.cx) / 2;
    font_->SetColor(0xFF000000u);
    font_->DrawText(*image_, x, kTextRect.top, kLoadingText, &kTextRect);
    const RECT shadowed{kTextRect.left - 1, kTextRect.top - 1, kTextRect.right - 1,
                        kTextRect.bottom - 1};
    font_->SetColor(0xFFFFFFFFu);
    font_->DrawText(*image_, x - 1, kTextRect.top - 1, kLoadingText, &shadowed);
}

void LoadingSplash::Present(const RECT& rect) {
    platform::WindowSurface surface;
    if (!image_ || !platform::LockWindowSurface(window_, surface)) return;
    const int right = rect.right < surface.width ? rect.right : surface.width;
    const int bottom = rect.bottom < surface.height ? rect.bottom : surface.height;
    if (rect.left >= right) return;
    for (int y = rect.top < 0 ? 0 : rect.top; y < bottom; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(surface.pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface.pitch);
        std::memcpy(row + rect.left, image_->Row(y) + rect.left,
                    static_cast<std::size_t>(right - rect.left) * sizeof(std::uint32_t));
    }
    const RECT shown{rect.left, rect.top, right, bottom};
    platform::UpdateWindowSurface(window_, &shown, 1);
}

LRESULT LoadingDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LoadingSplash* splash = g_splash.get();
    switch (message) {
        case kInitDialog:
            if (splash) splash->OnInitDialog(window);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (splash && splash->Window() == window) splash->OnPaint(dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_LOADING_STEP:
        case WM_LOADING_STEP_ALT:
            if (splash && splash->Window() == window) splash->ShowProgress(wParam, lParam);
            return 0;
        case WM_CLOSE:
            // As with a dialog, a close request (Alt+F4, the window manager) does not end it:
            // the loading goes on with it shown, and start-up hides and destroys it.
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND CreateLoadingDialog() {
    if (g_window && IsWindow(g_window)) return g_window;
    WNDCLASSEXA windowClass;
    windowClass.lpfnWndProc = LoadingDialogProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);  // fails harmlessly when registered already
    g_window =
        CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, LoadingSplash::kWidth,
                        LoadingSplash::kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!g_window) return nullptr;
    g_splash = std::make_unique<LoadingSplash>();
    SendMessageA(g_window, kInitDialog, 0, 0);
    return g_window;
}

void DestroyLoadingDialog() {
    if (g_window && IsWindow(g_window)) DestroyWindow(g_window);
    g_window = nullptr;
    g_splash.reset();
}

LoadingSplash* GetLoadingSplash() {
    return g_splash.get();
}
