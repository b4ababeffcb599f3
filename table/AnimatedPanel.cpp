/*
 * Plays a panel's show and hide runs and builds its eased moves. RunKeyframes fills separate
 * queues of alphas, positions and sizes; OnUpdate takes one alpha and one position per update,
 * while OnDraw takes the sizes, so a run with size steps also needs drawing to finish. Once all
 * three queues are found empty, OnUpdate sets the end state and notifies. The moves and the wobble
 * work apart from this, through the element's move-step queue. Growing and shrinking are computed
 * from the stored size, which must be right before such a run starts.
 */
#include "table/AnimatedPanel.h"

#include <cmath>

#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/CardRecord.h"

using namespace gfx;
using namespace ui;

namespace {

// trunc(v + 0.5) toward zero, as the runs round their offsets.
int Round(double v) {
    // The cast cuts toward zero, so 2.5 gives 3 but -3.0 gives -2.
    return static_cast<int>(v + 0.5);
}

bool HasAnchor(int anchor) {
    return anchor >= 1 && anchor <= 9;
}

}  // namespace

bool AnimatedPanel::OnCreate(int width, int height) {
    move_ = fade_ = anchor_ = 0;
    storedWidth_ = width;
    storedHeight_ = height;
    return true;
}

// The offset function gives the distance covered after i steps, and each queued step is the
// difference from the one before, so rounding does not add up. A linear move of 10 in 4 steps has
// the offsets 3, 5, 8, 10 and queues 3, 2, 3, 2. Without append the old steps are cleared before
// the start is read.
template <class Offset>
int AnimatedPanel::QueueCurve(int x, int y, int steps, bool append, Offset offset) {
    if (steps <= 0) return 0;
    if (!append) ClearMoveSteps();
    POINT start;
    GetTargetPos(&start);
    if (start.x == x && start.y == y) {
        // A panel already at the target still gets the zero step that closes the other moves.
        QueueMoveStep(0, 0);
        return 1;
    }
    const int dx = x - start.x, dy = y - start.y;
    int lastX = 0, lastY = 0;
    for (int i = 1; i <= steps; ++i) {
        // The rounding of a negative distance falls a pixel short; the last step lands on
        // the target.
        const Point at = i == steps ? Point{dx, dy} : offset(dx, dy, i, steps);
        QueueMoveStep(at.x - lastX, at.y - lastY);
        lastX = at.x;
        lastY = at.y;
    }
    QueueMoveStep(0, 0);
    return 1;
}

namespace {

int Linear(int d, int i, int n) {
    return Round(d * (static_cast<double>(i) / n));
}
// Starts slowly: 100 in 4 steps passes 6, 25, 56, 100.
int EaseIn(int d, int i, int n) {
    const double f = static_cast<double>(i) / n;
    return Round(d * f * f);
}
// Ends slowly, measured back from the target: 100 in 4 steps passes 44, 75, 94, 100.
int EaseOut(int d, int i, int n) {
    const double f = static_cast<double>(n - i) / n;
    return d - Round(d * f * f);
}
// Rounds the distance still to go: -10 in 4 steps passes -3, -6, -8, -10, where Linear gives -2,
// -4, -7 for the first three.
int ReversedLinear(int d, int i, int n) {
    return d - Round(d * (static_cast<double>(n - i) / n));
}

}  // namespace

int AnimatedPanel::MoveLinear(int x, int y, int steps, bool append) {
    return QueueCurve(x, y, steps, append, [](int dx, int dy, int i, int n) {
        return Point{Linear(dx, i, n), Linear(dy, i, n)};
    });
}

int AnimatedPanel::MoveEaseIn(int x, int y, int steps, bool append) {
    return QueueCurve(x, y, steps, append, [](int dx, int dy, int i, int n) {
        return Point{EaseIn(dx, i, n), EaseIn(dy, i, n)};
    });
}

int AnimatedPanel::MoveEaseOut(int x, int y, int steps, bool append) {
    return QueueCurve(x, y, steps, append, [](int dx, int dy, int i, int n) {
        return Point{EaseOut(dx, i, n), EaseOut(dy, i, n)};
    });
}

// x keeps an even pace while y bends the path: slow at first for dy >= 0, slow at the end for a
// negative dy.
int AnimatedPanel::MoveArc(int x, int y, int steps, bool append) {
    return QueueCurve(x, y, steps, append, [](int dx, int dy, int i, int n) {
        if (dy >= 0) return Point{Linear(dx, i, n), EaseIn(dy, i, n)};
        return Point{ReversedLinear(dx, i, n), EaseOut(dy, i, n)};
    });
}

// Each step is a displacement of its own, swing plus drift, with dy subtracted. Four steps scale
// the radius by 1, -0.75, 0.5, -0.25 and queue the alphas 63, 126, 189, 255; the last is set
// outright because 255 / 4 is cut to 63.
int AnimatedPanel::Wobble(int dx, int dy, int steps, int radius, double angle, int) {
    ClearMoveSteps();
    alphas_.clear();
    if (steps <= 0) return 0;
    const double ux = radius * std::cos(angle), uy = -radius * std::sin(angle);
    for (int i = 0; i < steps; ++i) {
        // Swings to alternate sides, each smaller than the one before, while drifting.
        const double f = static_cast<double>(steps - i) / steps * (i % 2 ? -1.0 : 1.0);
        QueueMoveStep(static_cast<int>(ux * f) + dx, static_cast<int>(uy * f) - dy);
        alphas_.push_back(i + 1 == steps ? 255 : (i + 1) * (255 / steps));
    }
    QueueMoveStep(0, 0);
    return 1;
}

int AnimatedPanel::RunKeyframes(int move, int fade, int anchor, int x, int y, int n, int show) {
    // Without steps the panel is shown or hidden at once, and this call sends no notification.
    if (n <= 0) {
        Show(show != 0);
        return 1;
    }
    running_ = 1;
    RefreshUpdateWork();
    alphas_.clear();
    positions_.clear();
    sizes_.clear();
    const int x0 = GetX(), y0 = GetY();
    move_ = move;
    fade_ = fade;
    anchor_ = anchor;
    // The start is kept, not the target: after a slide from 10 to 50, Replay slides back to 10.
    runX_ = x0;
    runY_ = y0;
    runSteps_ = n;
    if (move == 1 && (x != x0 || y != y0)) {
        const int dx = x - x0, dy = y - y0;
        for (int i = 1; i <= n; ++i)
            positions_.push_back({x0 + Round(dx * static_cast<double>(i) / n),
                                  y0 + Round(dy * static_cast<double>(i) / n)});
        positions_.push_back({x, y});
    }
    if (fade == 1) {
        // Four steps appear through 0, 63, 127, 191, 255 and disappear through 255, 192, 128, 64,
        // 0.
        for (int k = 0; k < n; ++k) {
            const int a = k * 255 / n;
            alphas_.push_back(show ? a : 255 - a);
        }
        alphas_.push_back(show ? 255 : 0);
    }
    // BuildSizeSteps tests anchor_, so the member must be assigned before this call.
    if (HasAnchor(anchor)) BuildSizeSteps(storedWidth_ / n, storedHeight_ / n, n, show);
    if (HasAnchor(anchor))
        std::erase_if(sizes_, [](const Size& s) { return s.w <= 0 || s.h <= 0; });
    return 1;
}

int AnimatedPanel::BuildSizeSteps(int sw, int sh, int steps, int show) {
    if (!HasAnchor(anchor_)) return 0;
    sizes_.clear();
    // A width of 100 in 4 steps grows through 1, 26, 51, 76, 100 and shrinks through 99, 74, 49,
    // 24.
    for (int k = 1; k <= steps; ++k) {
        if (show)
            sizes_.push_back({1 + (k - 1) * sw, 1 + (k - 1) * sh});
        else
            sizes_.push_back({storedWidth_ - 1 - (k - 1) * sw, storedHeight_ - 1 - (k - 1) * sh});
    }
    if (show) sizes_.push_back({storedWidth_, storedHeight_});
    return 1;
}

int AnimatedPanel::StoreParams(int move, int fade, int anchor, int x, int y, int steps) {
    move_ = move;
    fade_ = fade;
    anchor_ = anchor;
    runX_ = x;
    runY_ = y;
    runSteps_ = steps;
    return 1;
}

int AnimatedPanel::Replay(int show) {
    return RunKeyframes(move_, fade_, anchor_, runX_, runY_, runSteps_, show);
}

int AnimatedPanel::Animate(int show, int move, int fade, int anchor, int x, int y, int steps) {
    show_ = show;
    return RunKeyframes(move, fade, anchor, x, y, steps, show);
}

// A text keeps its colour and changes only the top byte: alpha 128 turns 0xFF102030 into
// 0x80102030.
int AnimatedPanel::SetAlphaAll(int alpha, GUI* element) {
    if (!element) return 0;
    element->SetAlpha(alpha, 0, -1);
    if (auto* text = dynamic_cast<uiTextCtrl*>(element))
        text->SetTextColor((text->GetTextColor() & 0x00FFFFFFu) |
                           (static_cast<std::uint32_t>(alpha & 0xFF) << 24));
    for (std::uint32_t i = 0; i < element->GetChildCount(); ++i)
        SetAlphaAll(alpha, element->GetChild(i));
    return 1;
}

int AnimatedPanel::SetStoredSize(int width, int height) {
    storedWidth_ = width;
    storedHeight_ = height;
    return 1;
}

// Drops the remaining keyframes without notifying; position, alpha and visibility stay as the last
// frame left them.
int AnimatedPanel::Stop() {
    alphas_.clear();
    positions_.clear();
    sizes_.clear();
    running_ = 0;
    RefreshUpdateWork();
    return 1;
}

bool AnimatedPanel::OnUpdate(float dt) {
    if (running_) {
        // Read before anything is taken, so the last keyframe stays for one update before the run
        // ends.
        const bool allEmpty = alphas_.empty() && positions_.empty() && sizes_.empty();
        // The clip sizes are taken one a walk: each frame of the run walks the tree.
        if (!sizes_.empty())
            if (uiRoot* root = GetRoot()) root->RedrawAt(0);
        if (!IsVisible()) Show(true);
        if (fade_ == 1 && !alphas_.empty()) {
            SetAlphaAll(alphas_.front(), this);
            alphas_.pop_front();
            Invalidate(nullptr, true);
        }
        if (move_ == 1 && !positions_.empty()) {
            MoveTo(positions_.front().x, positions_.front().y);
            positions_.pop_front();
        }
        if (allEmpty) {
            // Cleared before Notify, so a run started by the receiver is not ended here.
            running_ = 0;
            RefreshUpdateWork();
            if (show_ == 0) {
                // Full alpha and size are restored before hiding, so a later plain show does not
                // find a faded panel.
                SetAlphaAll(255, this);
                if (storedWidth_ > 0 && storedHeight_ > 0) SetSize(storedWidth_, storedHeight_);
                Show(false);
            } else {
                Show(true);
            }
            Notify(NotifyPanelAnimDone, show_, 0);
        }
    }
    return GUI::OnUpdate(dt);
}

bool AnimatedPanel::OnDraw(int x, int y, int width, int height) {
    if (!HasAnchor(anchor_) || !running_) return GUI::OnDraw(x, y, width, height);
    Size clip{0, 0};
    if (!sizes_.empty()) {
        clip = sizes_.front();
        sizes_.pop_front();
    }
    const int W = storedWidth_, H = storedHeight_;
    int cx = x, cy = y;
    // The clip sits at the anchor: 1 top left, 2 left middle, 3 bottom left, 4 bottom centre, 5
    // bottom right, 6 and 9 centre, 7 top right, 8 top centre. With anchor 5, a width of 100 and a
    // clip of 26, the clip starts at x + 74.
    switch (anchor_) {
        case 2:
            cy = y + H / 2 - clip.h / 2;
            break;
        case 3:
            cy = y + H - clip.h;
            break;
        case 4:
            cx = x + W / 2 - clip.w / 2;
            cy = y + H - clip.h;
            break;
        case 5:
            cx = x + W - clip.w;
            cy = y + H - clip.h;
            break;
        case 6:
        case 9:
            cx = x + W / 2 - clip.w / 2;
            cy = y + H / 2 - clip.h / 2;
            break;
        case 7:
            cx = x + W - clip.w;
            break;
        case 8:
            cx = x + W / 2 - clip.w / 2;
            break;
        default:
            break;
    }
    Painter* painter = GetPainter();
    if (!painter) return false;
    RECT saved;
    painter->GetClip(&saved);
    // An empty clip would mean no clipping: a run's first frame of nothing draws nothing.
    if (clip.w > 0 && clip.h > 0) {
        painter->SetClip(cx, cy, clip.w, clip.h);
        // The picture itself goes to the clip's place, at its size when the panel stretches.
        GUI::OnDraw(cx, cy, clip.w, clip.h);
        DrawChildren();
    }
    // GetClip fills in edges but SetClip wants a width and height, hence the subtraction.
    painter->SetClip(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
    return false;
}
