#include "tools/respack/Pictures.h"

#include <algorithm>

namespace respack {

namespace {

constexpr Argb kWhite = Rgb(255, 255, 255);
constexpr Argb kBlack = Rgb(20, 20, 20);
constexpr Argb kRed = Rgb(200, 30, 30);

void Centred(Canvas& c, int x, int y, int w, int h, const std::string& label, Argb colour) {
    if (label.empty()) return;
    int scale = 1;
    while (Canvas::TextWidth(label, scale + 1) <= w - 4 && 7 * (scale + 1) <= h - 4) ++scale;
    c.Text(x + (w - Canvas::TextWidth(label, scale)) / 2, y + (h - 7 * scale) / 2, label, scale,
           colour);
}

// Cuts a picture into columns x rows equal frames, row by row.
void Grid(Sheet& s, int columns, int rows, int w, int h) {
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) s.frames.push_back({col * w, r * h, w, h});
}

void Fill(const PictureSpec& p, Sheet& s) {
    s.canvas = Canvas(p.width, p.height);
    s.canvas.Gradient(0, 0, p.width, p.height, p.colour, p.colour2 ? p.colour2 : p.colour);
    Centred(s.canvas, 0, 0, p.width, p.height, p.label, Shade(p.colour, 250));
    s.frames.push_back({0, 0, p.width, p.height});
}

// A bordered panel of three pieces a side, cut into its nine pieces.
void Panel9(const PictureSpec& p, Sheet& s) {
    const int piece = p.width, size = 3 * piece;
    s.canvas = Canvas(size, size);
    s.canvas.RoundRect(0, 0, size, size, piece / 2, Shade(p.colour, 60));
    s.canvas.RoundRect(2, 2, size - 4, size - 4, piece / 2 - 1, p.colour);
    s.canvas.FillRect(piece, piece, piece, piece, p.colour);
    if (p.hollow) {
        s.canvas.FillRect(piece / 2, piece / 2, size - piece, size - piece, 0);
        // The inner edge, so the border reads as one.
        s.canvas.FillRect(piece / 2 - 1, piece / 2 - 1, size - piece + 2, 1, Shade(p.colour, 60));
        s.canvas.FillRect(piece / 2 - 1, size - piece / 2, size - piece + 2, 1,
                          Shade(p.colour, 60));
        s.canvas.FillRect(piece / 2 - 1, piece / 2, 1, size - piece, Shade(p.colour, 60));
        s.canvas.FillRect(size - piece / 2, piece / 2, 1, size - piece, Shade(p.colour, 60));
    }
    Grid(s, 3, 3, piece, piece);
}

// Normal, hover, pressed and disabled, side by side.
void Button(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height;
    s.canvas = Canvas(4 * w, h);
    const Argb faces[4] = {p.colour, Shade(p.colour, 130), Shade(p.colour, 70), Rgb(140, 140, 140)};
    for (int i = 0; i < 4; ++i) {
        const int x = i * w;
        s.canvas.RoundRect(x, 0, w, h, std::min(w, h) / 4, Shade(faces[i], 55));
        s.canvas.RoundRect(x + 1, 1, w - 2, h - 2, std::min(w, h) / 4, faces[i]);
        s.canvas.Gradient(x + 2, 2, w - 4, (h - 4) / 2, Shade(faces[i], 125), faces[i]);
        const int shift = i == 2 ? 1 : 0;
        Centred(s.canvas, x + shift, shift, w, h, p.label,
                i == 3 ? Rgb(200, 200, 200) : Rgb(255, 255, 240));
    }
    Grid(s, 4, 1, w, h);
}

// A check box off and on, side by side: a white box, then the same box with a tick.
void Check(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height;
    s.canvas = Canvas(2 * w, h);
    for (int i = 0; i < 2; ++i) {
        const int x = i * w;
        s.canvas.FillRect(x, 0, w, h, Shade(p.colour, 60));
        s.canvas.FillRect(x + 1, 1, w - 2, h - 2, kWhite);
        s.canvas.Frame(x + 2, 2, w - 4, h - 4, Shade(p.colour, 120));
    }
    const int x = w;
    const Argb tick = p.colour;
    s.canvas.Triangle(x + w / 5, h / 2, x + w * 2 / 5, h - h / 5, x + w * 2 / 5, h / 2 + h / 8,
                      tick);
    s.canvas.Triangle(x + w * 2 / 5, h - h / 5, x + w - w / 5, h / 5, x + w * 2 / 5, h / 2 + h / 8,
                      tick);
    Grid(s, 2, 1, w, h);
}

// Three states of a header bar, each cut into left cap, middle and right cap.
void Header(const PictureSpec& p, Sheet& s) {
    const int cap = std::max(2, p.width / 4), mid = p.width, h = p.height;
    const int bar = cap + mid + cap;
    s.canvas = Canvas(bar, 3 * h);
    for (int state = 0; state < 3; ++state) {
        const Argb face = Shade(p.colour, 100 + 20 * state);
        s.canvas.Gradient(0, state * h, bar, h, Shade(face, 130), face);
        s.canvas.FillRect(0, state * h, 1, h, Shade(face, 50));
        s.canvas.FillRect(bar - 1, state * h, 1, h, Shade(face, 50));
        s.canvas.FillRect(0, state * h + h - 1, bar, 1, Shade(face, 50));
        s.frames.push_back({0, state * h, cap, h});
        s.frames.push_back({cap, state * h, mid, h});
        s.frames.push_back({cap + mid, state * h, cap, h});
    }
}

// Previous arrow, thumb and next arrow in four states each, then the track.
void Scroll(const PictureSpec& p, Sheet& s) {
    const int n = p.width;
    s.canvas = Canvas(13 * n, n);
    for (int part = 0; part < 3; ++part)
        for (int state = 0; state < 4; ++state) {
            const int x = (part * 4 + state) * n;
            const Argb face = state == 3 ? Rgb(150, 150, 150) : Shade(p.colour, 100 + 15 * state);
            s.canvas.RoundRect(x, 0, n, n, n / 4, Shade(face, 60));
            s.canvas.RoundRect(x + 1, 1, n - 2, n - 2, n / 4, face);
            const int c = n / 2, a = n / 4;
            const Argb arrow = Rgb(250, 250, 250);
            if (part == 0 && p.vertical)
                s.canvas.Triangle(x + c, a, x + c - a, n - a, x + c + a, n - a, arrow);
            if (part == 0 && !p.vertical)
                s.canvas.Triangle(x + a, c, x + n - a, c - a, x + n - a, c + a, arrow);
            if (part == 2 && p.vertical)
                s.canvas.Triangle(x + c, n - a, x + c - a, a, x + c + a, a, arrow);
            if (part == 2 && !p.vertical)
                s.canvas.Triangle(x + n - a, c, x + a, c - a, x + a, c + a, arrow);
        }
    s.canvas.FillRect(12 * n, 0, n, n, Shade(p.colour, 40));
    Grid(s, 13, 1, n, n);
}

void Suit(Canvas& c, int colour, int cx, int cy, int r) {
    const Argb ink = colour == 1 || colour == 3 ? kRed : kBlack;
    switch (colour) {
        case 1:  // diamonds
            c.Triangle(cx, cy - r, cx - r * 3 / 4, cy, cx + r * 3 / 4, cy, ink);
            c.Triangle(cx, cy + r, cx - r * 3 / 4, cy, cx + r * 3 / 4, cy, ink);
            break;
        case 2:  // clubs
            c.Circle(cx, cy - r / 2, r / 2, ink);
            c.Circle(cx - r / 2, cy + r / 6, r / 2, ink);
            c.Circle(cx + r / 2, cy + r / 6, r / 2, ink);
            c.Triangle(cx, cy, cx - r / 3, cy + r, cx + r / 3, cy + r, ink);
            break;
        case 3:  // hearts
            c.Circle(cx - r / 2, cy - r / 4, r / 2, ink);
            c.Circle(cx + r / 2, cy - r / 4, r / 2, ink);
            c.Triangle(cx - r, cy - r / 8, cx + r, cy - r / 8, cx, cy + r, ink);
            break;
        default:  // spades
            c.Circle(cx - r / 2, cy + r / 5, r / 2, ink);
            c.Circle(cx + r / 2, cy + r / 5, r / 2, ink);
            c.Triangle(cx - r, cy + r / 8, cx + r, cy + r / 8, cx, cy - r, ink);
            c.Triangle(cx, cy, cx - r / 3, cy + r, cx + r / 3, cy + r, ink);
            break;
    }
}

// Card ids 1-54 (four colours ace to king, small and big joker) and the back, frame = id - 1.
void Cards(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height;
    s.canvas = Canvas(11 * w, 5 * h);
    static const char* const kRanks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                         "8", "9", "10", "J", "Q", "K"};
    for (int id = 1; id <= 55; ++id) {
        const int x = ((id - 1) % 11) * w, y = ((id - 1) / 11) * h;
        s.frames.push_back({x, y, w, h});
        s.canvas.RoundRect(x, y, w, h, 5, Rgb(90, 90, 90));
        if (id == 55) {
            s.canvas.RoundRect(x + 1, y + 1, w - 2, h - 2, 4, Rgb(30, 60, 150));
            for (int j = 6; j < h - 6; j += 6)
                for (int i = 6 + (j / 6 % 2) * 3; i < w - 6; i += 6)
                    s.canvas.Circle(x + i, y + j, 1, Rgb(120, 150, 230));
            continue;
        }
        s.canvas.RoundRect(x + 1, y + 1, w - 2, h - 2, 4, kWhite);
        if (id >= 53) {
            const Argb ink = id == 54 ? kRed : kBlack;
            s.canvas.Text(x + 4, y + 4, "JOKER", 1, ink);
            s.canvas.Circle(x + w / 2, y + h / 2, w / 4, ink);
            s.canvas.Circle(x + w / 2, y + h / 2, w / 6, kWhite);
            s.canvas.Text(x + w - 4 - Canvas::TextWidth("JOKER", 1), y + h - 11, "JOKER", 1, ink);
            continue;
        }
        const int colour = (id - 1) / 13 + 1, rank = (id - 1) % 13;
        const Argb ink = colour == 1 || colour == 3 ? kRed : kBlack;
        s.canvas.Text(x + 4, y + 4, kRanks[rank], 2, ink);
        Suit(s.canvas, colour, x + 10, y + 28, 6);
        Suit(s.canvas, colour, x + w / 2, y + h / 2 + 8, w / 4);
        s.canvas.Text(x + w - 4 - Canvas::TextWidth(kRanks[rank], 2), y + h - 18, kRanks[rank], 2,
                      ink);
    }
}

}  // namespace

int FrameCountOf(const std::string& kind) {
    if (kind == "fill") return 1;
    if (kind == "panel9" || kind == "header") return 9;
    if (kind == "button") return 4;
    if (kind == "check") return 2;
    if (kind == "scroll") return 13;
    if (kind == "cards") return 55;
    return 0;
}

bool DrawPicture(const PictureSpec& p, Sheet& out, std::string& error) {
    const int frames = FrameCountOf(p.kind);
    if (!frames) {
        error = "unknown picture kind \"" + p.kind + "\"";
        return false;
    }
    const bool needsHeight = p.kind == "fill" || p.kind == "button" || p.kind == "check" ||
                             p.kind == "header" || p.kind == "cards";
    if (p.width < 4 || p.width > 2048 || (needsHeight && (p.height < 4 || p.height > 2048))) {
        error = "picture size out of range (4 to 2048 pixels)";
        return false;
    }
    out = Sheet{};
    if (p.kind == "fill") Fill(p, out);
    if (p.kind == "panel9") Panel9(p, out);
    if (p.kind == "button") Button(p, out);
    if (p.kind == "check") Check(p, out);
    if (p.kind == "header") Header(p, out);
    if (p.kind == "scroll") Scroll(p, out);
    if (p.kind == "cards") Cards(p, out);
    return static_cast<int>(out.frames.size()) == frames;
}

}  // namespace respack
