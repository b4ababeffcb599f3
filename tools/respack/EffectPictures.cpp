// The card table's effect pictures: a plane and a rocket that fly across, a wind banner, a
// bomb that falls and rocks, an explosion and its smoke, a chick, a hippo, text signs and a
// blinking warning light. Multi-frame ones lie in rows of at most four frames.
#include "tools/respack/EffectPictures.h"

#include <algorithm>
#include <functional>

namespace respack {

namespace {

constexpr Argb kWhite = Rgb(255, 255, 255);
constexpr Argb kInk = Rgb(30, 30, 30);

using FramePainter = std::function<void(Canvas&, int x, int y, int frame)>;

// n frames of the picture's size in rows of up to four, each drawn by paint.
void Frames(const PictureSpec& p, Sheet& s, int n, const FramePainter& paint) {
    const int columns = std::min(n, 4), rows = (n + columns - 1) / columns;
    s.canvas = Canvas(columns * p.width, rows * p.height);
    for (int i = 0; i < n; ++i) {
        const int x = (i % columns) * p.width, y = (i / columns) * p.height;
        paint(s.canvas, x, y, i);
        s.frames.push_back({x, y, p.width, p.height});
    }
}

void Label(Canvas& c, int x, int y, int w, int h, const std::string& text, Argb colour) {
    if (text.empty()) return;
    int scale = 1;
    while (Canvas::TextWidth(text, scale + 1) <= w - 8 && 7 * (scale + 1) <= h - 8) ++scale;
    const int tx = x + (w - Canvas::TextWidth(text, scale)) / 2, ty = y + (h - 7 * scale) / 2;
    c.Text(tx + scale / 2 + 1, ty + scale / 2 + 1, text, scale, Rgb(0, 0, 0, 160));
    c.Text(tx, ty, text, scale, colour);
}

// A plane seen from the side flying left: fuselage, nose, wings, tail fin and windows.
void Plane(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height, body = h / 4, cy = h / 2;
    s.canvas = Canvas(w, h);
    Canvas& c = s.canvas;
    const Argb hull = p.colour, dark = Shade(p.colour, 60);
    c.RoundRect(w / 8, cy - body / 2, w * 3 / 4, body, body / 2, hull);
    c.Triangle(0, cy, w / 8 + body / 2, cy - body / 2, w / 8 + body / 2, cy + body / 2, hull);
    c.Triangle(w * 3 / 8, cy, w * 5 / 8, cy, w * 9 / 16, h - 4, dark);          // lower wing
    c.Triangle(w * 3 / 8, cy, w * 5 / 8, cy, w * 9 / 16, cy - body, dark);      // far wing
    c.Triangle(w * 3 / 4, cy, w * 7 / 8, cy - body / 2, w * 15 / 16, 4, dark);  // fin
    c.FillRect(w / 8, cy - 1, w * 3 / 4, 3, p.colour2);                         // stripe
    for (int x = w / 6; x < w * 3 / 4; x += w / 20) c.Circle(x, cy - body / 5, body / 8, kWhite);
    Label(c, w * 5 / 8, cy + body / 2, w / 3, h / 2 - body / 2, p.label, p.colour2);
}

// A rocket standing upright in the texture below a top margin: nose cone, body, fins and a
// flame underneath.
void Rocket(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height, top = 44, cx = w / 2, bw = w / 2;
    s.canvas = Canvas(w, h);
    Canvas& c = s.canvas;
    const int noseEnd = top + h / 6, bodyEnd = h - h / 5;
    c.Triangle(cx, top, cx - bw / 2, noseEnd, cx + bw / 2, noseEnd, p.colour2);
    c.FillRect(cx - bw / 2, noseEnd, bw, bodyEnd - noseEnd, p.colour);
    c.FillRect(cx - bw / 2, noseEnd, bw / 6, bodyEnd - noseEnd, Shade(p.colour, 120));
    c.Circle(cx, noseEnd + bw, bw / 3, Rgb(120, 190, 240));
    c.Triangle(cx - bw / 2, bodyEnd - h / 8, 0, bodyEnd, cx - bw / 2, bodyEnd, p.colour2);
    c.Triangle(cx + bw / 2, bodyEnd - h / 8, w - 1, bodyEnd, cx + bw / 2, bodyEnd, p.colour2);
    c.Triangle(cx - bw / 2, bodyEnd, cx + bw / 2, bodyEnd, cx, h - 1, Rgb(255, 150, 20));
    c.Triangle(cx - bw / 4, bodyEnd, cx + bw / 4, bodyEnd, cx, h - h / 12, Rgb(255, 240, 120));
}

// A banner with the label between two sets of wind streaks; the left margin stays empty.
void Banner(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height, left = 31;
    s.canvas = Canvas(w, h);
    Canvas& c = s.canvas;
    c.RoundRect(left + w / 8, h / 6, w - left - w / 4, h * 2 / 3, h / 4, Shade(p.colour, 60));
    c.RoundRect(left + w / 8 + 3, h / 6 + 3, w - left - w / 4 - 6, h * 2 / 3 - 6, h / 4, p.colour);
    for (int i = 0; i < 3; ++i) {
        const int y = h / 4 + i * h / 4;
        c.FillRect(left, y, w / 10 - i * 6, 3, p.colour2);
        c.FillRect(w - w / 10 + i * 6, y, w / 10 - i * 6, 3, p.colour2);
    }
    Label(c, left + w / 8, h / 6, w - left - w / 4, h * 2 / 3, p.label, p.colour2);
}

// A round black bomb at (cx, cy) of radius r with a highlight, a fuse and a spark.
void BombShape(Canvas& c, int cx, int cy, int r, int sparkPhase) {
    c.FillRect(cx + r / 2, cy - r - r / 6, r / 3, r / 3, Rgb(90, 90, 90));
    c.Circle(cx, cy, r, Rgb(35, 35, 45));
    c.Circle(cx - r / 3, cy - r / 3, r / 5, Rgb(110, 110, 130));
    const int fx = cx + r / 2 + r / 6, fy = cy - r - r / 6;
    c.FillRect(fx, fy - r / 3, 3, r / 3, Rgb(160, 120, 60));
    const Argb spark = sparkPhase % 2 ? Rgb(255, 230, 80) : Rgb(255, 120, 20);
    c.Circle(fx + 1, fy - r / 3, std::max(3, r / 8 + (sparkPhase % 2) * 2), spark);
}

void FallingBomb(const PictureSpec& p, Sheet& s) {
    s.canvas = Canvas(p.width, p.height);
    const int r = std::min(p.width, p.height) * 2 / 5;
    // Motion streaks above the bomb: it is falling.
    for (int i = -2; i <= 2; ++i)
        s.canvas.FillRect(p.width / 2 + i * r / 3, 0, 3, p.height / 2 - r, Rgb(200, 200, 220, 150));
    BombShape(s.canvas, p.width / 2, p.height - r - 4, r, 1);
}

// The landed bomb rocking from side to side with its fuse burning.
void SwingingBomb(const PictureSpec& p, Sheet& s) {
    const int n = std::max(2, p.count);
    Frames(p, s, n, [&](Canvas& c, int x, int y, int i) {
        static const int kSway[] = {0, 1, 2, 1, 0, -1, -2, -1};
        // Small enough that the spark stays inside the frame.
        const int r = std::min(p.width, p.height) / 3;
        const int shift = kSway[i % 8] * p.width / 16;
        BombShape(c, x + p.width / 2 + shift, y + p.height - r - 4, r, i);
    });
}

// An explosion: a flash that grows into rings of fire, each frame larger.
void Burst(const PictureSpec& p, Sheet& s) {
    const int n = std::max(2, p.count);
    Frames(p, s, n, [&](Canvas& c, int x, int y, int i) {
        const int cx = x + p.width / 2, cy = y + p.height / 2;
        const int r = std::min(p.width, p.height) / 2 * (i + 1) / n;
        c.Circle(cx, cy, r, Rgb(200, 40, 10));
        c.Circle(cx, cy, r * 3 / 4, Rgb(255, 140, 20));
        c.Circle(cx, cy, r / 2, Rgb(255, 230, 90));
        for (int k = 0; k < 8; ++k) {  // sparks flying out
            static const int kDx[] = {10, 7, 0, -7, -10, -7, 0, 7};
            static const int kDy[] = {0, 7, 10, 7, 0, -7, -10, -7};
            c.Circle(cx + kDx[k] * r / 10, cy + kDy[k] * r / 10, std::max(2, r / 10),
                     Rgb(255, 250, 200));
        }
        if (i + 1 == n) Label(c, x, y + p.height / 3, p.width, p.height / 3, p.label, kWhite);
    });
}

// The smoke after the blast: grey puffs that spread and fade.
void Smoke(const PictureSpec& p, Sheet& s) {
    const int n = std::max(2, p.count);
    Frames(p, s, n, [&](Canvas& c, int x, int y, int i) {
        const int cx = x + p.width / 2, cy = y + p.height / 2;
        const int alpha = 230 - 180 * i / n, spread = p.width / 6 + i * p.width / (4 * n);
        const int r = std::min(p.width, p.height) / 5;
        const Argb grey = Rgb(120, 120, 120, alpha);
        c.Circle(cx, cy, r, grey);
        c.Circle(cx - spread, cy + r / 3, r * 4 / 5, grey);
        c.Circle(cx + spread, cy + r / 3, r * 4 / 5, grey);
        c.Circle(cx, cy - spread * 2 / 3, r * 3 / 4, grey);
        Label(c, x, y + p.height * 3 / 4, p.width, p.height / 4, p.label, Rgb(255, 220, 80, alpha));
    });
}

// A yellow chick that hops: body, head, eye, beak, wing and feet.
void Chick(const PictureSpec& p, Sheet& s) {
    const int n = std::max(2, p.count);
    Frames(p, s, n, [&](Canvas& c, int x, int y, int i) {
        const int w = p.width, h = p.height, hop = (i % 2) * h / 10;
        const int bx = x + w / 2, by = y + h * 5 / 8 - hop, r = std::min(w, h) / 4;
        const Argb body = p.colour, beak = Rgb(240, 130, 20);
        c.FillRect(bx - r / 2, by + r - 2, 3, r / 3 + hop, beak);
        c.FillRect(bx + r / 3, by + r - 2, 3, r / 3 + hop, beak);
        c.Circle(bx, by, r, body);
        c.Circle(bx + r * 2 / 3, by - r, r * 2 / 3, body);
        c.Circle(bx + r, by - r - r / 6, r / 8 + 1, kInk);
        c.Triangle(bx + r + r / 3, by - r, bx + r + r / 3, by - r + r / 3, bx + r * 2,
                   by - r + r / 6, beak);
        c.Circle(bx - r / 4, by + (i % 2 ? -r / 4 : r / 6), r / 2, Shade(body, 85));  // wing
        Label(c, x, y, w, h / 5, p.label, p.colour2);
    });
}

// A hippo's head that opens and closes its mouth.
void Hippo(const PictureSpec& p, Sheet& s) {
    const int n = std::max(2, p.count);
    Frames(p, s, n, [&](Canvas& c, int x, int y, int i) {
        const int w = p.width, h = p.height, cx = x + w / 2;
        const int open = (i < n / 2 ? i : n - i) * h / (3 * n);
        const Argb skin = p.colour, dark = Shade(p.colour, 70);
        c.Circle(cx - w / 5, y + h / 5, w / 12, dark);  // ears
        c.Circle(cx + w / 5, y + h / 5, w / 12, dark);
        c.Circle(cx, y + h * 2 / 5, h / 4, skin);                                      // head
        c.RoundRect(x + w / 6, y + h / 2 - open / 2, w * 2 / 3, h / 5, h / 10, skin);  // upper jaw
        c.RoundRect(x + w / 5, y + h / 2 + h / 6, w * 3 / 5, open + 2, 4, Rgb(150, 40, 50));
        c.RoundRect(x + w / 6, y + h / 2 + h / 6 + open, w * 3 / 5 + w / 15, h / 6, h / 12, dark);
        c.Circle(cx - w / 10, y + h / 3, w / 30 + 2, kInk);  // eyes
        c.Circle(cx + w / 10, y + h / 3, w / 30 + 2, kInk);
        c.Circle(cx - w / 6, y + h / 2, w / 40 + 1, dark);  // nostrils
        c.Circle(cx + w / 6, y + h / 2, w / 40 + 1, dark);
        Label(c, x, y + h * 5 / 6, w, h / 6, p.label, p.colour2);
    });
}

// A text sign on a plate whose colours pulse from frame to frame.
void Sign(const PictureSpec& p, Sheet& s) {
    const int n = std::max(1, p.count);
    Frames(p, s, n, [&](Canvas& c, int x, int y, int i) {
        const int glow = 80 + 60 * (i % 3);
        const Argb plate = Shade(p.colour, glow);
        c.RoundRect(x, y, p.width, p.height, p.height / 4, Shade(plate, 50));
        c.RoundRect(x + 3, y + 3, p.width - 6, p.height - 6, p.height / 4, plate);
        for (int k = 0; k < 6; ++k) {  // stars around the text
            const int sx = x + 8 + k * (p.width - 16) / 5, sy = y + (k % 2 ? p.height - 10 : 9);
            c.Circle(sx, sy, 2 + (i + k) % 3, p.colour2);
        }
        Label(c, x + 6, y + 6, p.width - 12, p.height - 12, p.label,
              i % 2 ? p.colour2 : Shade(p.colour2, 130));
    });
}

// A warning lamp on a stand, lit and dark in turn.
void Alarm(const PictureSpec& p, Sheet& s) {
    const int n = std::max(2, p.count);
    Frames(p, s, n, [&](Canvas& c, int x, int y, int i) {
        const int w = p.width, h = p.height, r = std::min(w, h) * 2 / 5;
        const bool lit = i % 2 == 0;
        c.FillRect(x + w / 2 - r, y + h - 8, 2 * r, 8, Rgb(70, 70, 80));
        if (lit) c.Circle(x + w / 2, y + h - 8 - r / 2, r + 4, Rgb(255, 80, 60, 110));
        c.Circle(x + w / 2, y + h - 8 - r / 2, r, lit ? p.colour : Shade(p.colour, 45));
        c.Circle(x + w / 2 - r / 3, y + h - 8 - r, r / 4, lit ? kWhite : Shade(p.colour, 70));
    });
}

}  // namespace

int EffectFrameCount(const PictureSpec& p) {
    if (p.kind == "plane" || p.kind == "rocket" || p.kind == "banner" || p.kind == "bomb") return 1;
    if (p.kind == "sign") return std::max(1, p.count);
    if (p.kind == "swing" || p.kind == "burst" || p.kind == "smoke" || p.kind == "chick" ||
        p.kind == "hippo" || p.kind == "alarm")
        return std::max(2, p.count);
    return 0;
}

bool DrawEffectPicture(const PictureSpec& p, Sheet& out) {
    static const std::pair<const char*, void (*)(const PictureSpec&, Sheet&)> kPainters[] = {
        {"plane", Plane},        {"rocket", Rocket}, {"banner", Banner}, {"bomb", FallingBomb},
        {"swing", SwingingBomb}, {"burst", Burst},   {"smoke", Smoke},   {"chick", Chick},
        {"hippo", Hippo},        {"sign", Sign},     {"alarm", Alarm},
    };
    for (const auto& [kind, paint] : kPainters) {
        if (p.kind == kind) {
            paint(p, out);
            // The one-frame pictures are the whole texture.
            if (out.frames.empty()) out.frames.push_back({0, 0, p.width, p.height});
            return true;
        }
    }
    return false;
}

}  // namespace respack
