// The loading dialog: a small 136 x 130 window showing a picture with the line
// "正在加载资源..." at its foot while the program loads its resources, before the main
// window exists. The picture is "dlg_loading.bmp" from the program directory, or the one
// built into the program when that file is missing or unreadable; a picture of another size
// is cut or padded (black) to 136 x 130. The resource loader posts it a progress message
// for each step, which shows the line (no count is shown).
#pragma once

#include <memory>

#include "platform/win/WinTypes.h"

namespace gfx {
class GlyphFont;
class Texture;
}  // namespace gfx

// Progress messages of the resource loader.
inline constexpr UINT WM_LOADING_STEP = 1124;
inline constexpr UINT WM_LOADING_STEP_ALT = 1125;

class LoadingSplash {
public:
    static constexpr int kWidth = 136;
    static constexpr int kHeight = 130;
    static constexpr RECT kTextRect{0, 107, 136, 130};

    LoadingSplash();
    ~LoadingSplash();

    // Takes the window, makes the font and the picture, sizes the window to 136 x 130.
    void OnInitDialog(HWND window);
    // Copies the shown image to the window.
    void OnPaint(HDC dc);
    // Draws the loading line (black, then white one pixel up and to the left) and shows it;
    // later steps find it drawn and shown already.
    void ShowProgress(WPARAM kind, LPARAM position);

    // What the window shows: the picture, with the loading line once progress was shown.
    const gfx::Texture* Image() const { return image_.get(); }
    HWND Window() const { return window_; }

private:
    // The line into the image, over the picture's strip at the foot.
    void DrawLine();
    void Present(const RECT& rect);

    HWND window_ = nullptr;
    std::unique_ptr<gfx::GlyphFont> font_;
    std::unique_ptr<gfx::Texture> picture_;  // the padded picture, never written after loading
    std::unique_ptr<gfx::Texture> image_;    // picture plus line
    bool lineDrawn_ = false;                 // the line is in the image
};

// The dialog's window procedure: WM_INITDIALOG, WM_PAINT and the two progress messages.
LRESULT LoadingDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the dialog window, hidden, and initialises it; none when the window cannot be
// made. One dialog per process; a second call returns the first one's window.
HWND CreateLoadingDialog();
// Destroys the dialog's window and record; start-up calls it before the engine shuts down
// (the font belongs to the engine's glyph layer).
void DestroyLoadingDialog();
// The process's dialog record (for the tests), or none before CreateLoadingDialog.
LoadingSplash* GetLoadingSplash();
