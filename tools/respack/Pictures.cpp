/*
 * Draws the generated pictures and lists the frames to cut from them. DrawPicture checks the
 * limits for a kind, clears the sheet and hands it to one drawing function, which sets the canvas
 * and pushes the frames in index order. Effect kinds are passed on to DrawEffectPicture before the
 * others are looked at. FrameCountOf says how many frames a kind must give, and DrawPicture
 * compares that with what was pushed, so both have to change together. ThemeCardFrames draws
 * nothing and only computes the cells of a finished card sheet.
 */
#include "tools/respack/Pictures.h"

#include <algorithm>

#include "tools/respack/EffectPictures.h"

namespace respack {

namespace {

constexpr Argb kWhite = Rgb(255, 255, 255);
constexpr Argb kBlack = Rgb(20, 20, 20);
constexpr Argb kRed = Rgb(200, 30, 30);

// Uses the largest whole scale that leaves 4 pixels free in each direction, with letters 7 pixels
// high per step. A box 19 high allows scale 2, as 14 <= 15, but not 3. The scale never drops below
// 1, so a label too long for its box is still drawn and sticks out evenly on both sides.
void Centred(Canvas& c, int x, int y, int w, int h, const std::string& label, Argb colour) {
    if (label.empty()) return;
    int scale = 1;
    while (Canvas::TextWidth(label, scale + 1) <= w - 4 && 7 * (scale + 1) <= h - 4) ++scale;
    c.Text(x + (w - Canvas::TextWidth(label, scale)) / 2, y + (h - 7 * scale) / 2, label, scale,
           colour);
}

// Cuts a picture into columns x rows equal frames, row by row.
void Grid(Sheet& s, int columns, int rows, int w, int h) {
    // The frame index is r * columns + col. In a 3 x 3 grid frame 0 is the top left piece, 4 the
    // centre and 8 the bottom right.
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) s.frames.push_back({col * w, r * h, w, h});
}

void Fill(const PictureSpec& p, Sheet& s) {
    s.canvas = Canvas(p.width, p.height);
    // A second colour of 0 means none was given; the gradient then runs from the colour to itself,
    // which leaves the plate flat.
    s.canvas.Gradient(0, 0, p.width, p.height, p.colour, p.colour2 ? p.colour2 : p.colour);
    Centred(s.canvas, 0, 0, p.width, p.height, p.label, Shade(p.colour, 250));
    s.frames.push_back({0, 0, p.width, p.height});
}

// A bordered panel of three pieces a side, cut into its nine pieces.
void Panel9(const PictureSpec& p, Sheet& s) {
    // The width is that of one piece, not of the panel, and the height is not used: width 8 gives
    // a 24 x 24 canvas.
    const int piece = p.width, size = 3 * piece;
    s.canvas = Canvas(size, size);
    s.canvas.RoundRect(0, 0, size, size, piece / 2, Shade(p.colour, 60));
    s.canvas.RoundRect(2, 2, size - 4, size - 4, piece / 2 - 1, p.colour);
    s.canvas.FillRect(piece, piece, piece, piece, p.colour);
    if (p.hollow) {
        // Clears the inside to transparent, starting half a piece in. With pieces of 8 the hole
        // covers pixels 4 to 19 of 24, and the dark edge lines below lie just around it at 3 and
        // 20.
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
        // The pressed label moves one pixel right and down, so the button seems to sink. The other
        // states keep it centred.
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
    // The tick is two triangles that share the edge at 2/5 of the width. In a 20 x 20 box the
    // short arm runs from (4, 10) to (8, 16) and the long one from there up to (16, 4). Only the
    // second box, starting at x = w, gets it.
    s.canvas.Triangle(x + w / 5, h / 2, x + w * 2 / 5, h - h / 5, x + w * 2 / 5, h / 2 + h / 8,
                      tick);
    s.canvas.Triangle(x + w * 2 / 5, h - h / 5, x + w - w / 5, h / 5, x + w * 2 / 5, h / 2 + h / 8,
                      tick);
    Grid(s, 2, 1, w, h);
}

// Three states of a header bar, each cut into left cap, middle and right cap.
void Header(const PictureSpec& p, Sheet& s) {
    // The picture's width is that of the middle piece; the caps are added to it. Width 40 and
    // height 20 give caps of 10 and a bar of 60, so the canvas is 60 x 60.
    const int cap = std::max(2, p.width / 4), mid = p.width, h = p.height;
    const int bar = cap + mid + cap;
    s.canvas = Canvas(bar, 3 * h);
    for (int state = 0; state < 3; ++state) {
        const Argb face = Shade(p.colour, 100 + 20 * state);
        s.canvas.Gradient(0, state * h, bar, h, Shade(face, 130), face);
        s.canvas.FillRect(0, state * h, 1, h, Shade(face, 50));
        s.canvas.FillRect(bar - 1, state * h, 1, h, Shade(face, 50));
        s.canvas.FillRect(0, state * h + h - 1, bar, 1, Shade(face, 50));
        // Frames are pushed state by state, so the index is state * 3 + piece: the middle of the
        // second state is frame 4.
        s.frames.push_back({0, state * h, cap, h});
        s.frames.push_back({cap, state * h, mid, h});
        s.frames.push_back({cap + mid, state * h, cap, h});
    }
}

// Previous arrow, thumb and next arrow in four states each, then the track.
void Scroll(const PictureSpec& p, Sheet& s) {
    // Every cell is a square of the picture's width; the height is not used.
    const int n = p.width;
    s.canvas = Canvas(13 * n, n);
    for (int part = 0; part < 3; ++part)
        for (int state = 0; state < 4; ++state) {
            // Frames 0 to 3 are the previous arrow, 4 to 7 the thumb, 8 to 11 the next arrow, and
            // 12 is the track drawn after the loop. The fourth state of each part is grey,
            // whatever the colour.
            const int x = (part * 4 + state) * n;
            const Argb face = state == 3 ? Rgb(150, 150, 150) : Shade(p.colour, 100 + 15 * state);
            s.canvas.RoundRect(x, 0, n, n, n / 4, Shade(face, 60));
            s.canvas.RoundRect(x + 1, 1, n - 2, n - 2, n / 4, face);
            // The arrow keeps a quarter of the cell free at its tip and base. For n = 16 the
            // upward one has its tip at (8, 4) and its base from (4, 12) to (12, 12). The thumb,
            // part 1, gets no arrow.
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

// Builds the suit sign from overlapping circles and triangles around (cx, cy), reaching about r up
// and down. The numbers are those of the card ids: 1 and 3 are red, and whatever is not 1 to 3 is
// drawn as spades.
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

// Small cards, ids 1-54 and the back, frame = id - 1: the rank over the suit, large enough
// to read at a glance; jokers show "JK" (the big one red).
void SmallCards(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height;
    // 11 x 5 cells hold exactly the 55 pictures, so no cell stays empty.
    s.canvas = Canvas(11 * w, 5 * h);
    static const char* const kRanks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                         "8", "9", "10", "J", "Q", "K"};
    for (int id = 1; id <= 55; ++id) {
        // id starts at 1 and the cells at 0, hence the id - 1. Card 27 lies in column 4 of row 2,
        // since 26 = 2 * 11 + 4.
        const int x = ((id - 1) % 11) * w, y = ((id - 1) / 11) * h;
        s.frames.push_back({x, y, w, h});
        s.canvas.RoundRect(x, y, w, h, 3, Rgb(90, 90, 90));
        if (id == 55) {
            s.canvas.RoundRect(x + 1, y + 1, w - 2, h - 2, 2, Rgb(30, 60, 150));
            // Dots every 4 pixels, with every other row moved by 2: row 4 starts at 6, row 8 at 4.
            // This gives the back a staggered pattern.
            for (int j = 4; j < h - 3; j += 4)
                for (int i = 4 + (j / 4 % 2) * 2; i < w - 3; i += 4)
                    s.canvas.Set(x + i, y + j, Rgb(120, 150, 230));
            continue;
        }
        s.canvas.RoundRect(x + 1, y + 1, w - 2, h - 2, 2, kWhite);
        if (id >= 53) {
            const Argb ink = id == 54 ? kRed : kBlack;
            s.canvas.Text(x + (w - Canvas::TextWidth("JK", 1)) / 2, y + 4, "JK", 1, ink);
            s.canvas.Circle(x + w / 2, y + h * 2 / 3, w / 4, ink);
            continue;
        }
        // 13 ids make a colour, starting with the ace. Card 27 gives colour 26 / 13 + 1 = 3 and
        // rank 0, the ace of hearts. Ids from 53 up must have left the loop body before this, or
        // colour would become 5.
        const int colour = (id - 1) / 13 + 1, rank = (id - 1) % 13;
        const Argb ink = colour == 1 || colour == 3 ? kRed : kBlack;
        const std::string rankText = kRanks[rank];
        // A rank too wide for the card at double size falls back to single size.
        const int scale = Canvas::TextWidth(rankText, 2) <= w - 4 ? 2 : 1;
        s.canvas.Text(x + (w - Canvas::TextWidth(rankText, scale)) / 2, y + 3, rankText, scale,
                      ink);
        Suit(s.canvas, colour, x + w / 2, y + h - h / 4 - 1, w / 4 + 1);
    }
}

// Ten digits 0-9, frame n showing n, in the colour on a transparent ground (a second colour
// draws a rounded plate behind each).
void Digits(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height;
    s.canvas = Canvas(10 * w, h);
    // A digit is 5 x 7 pixels per scale step and keeps 2 pixels free in each direction. A 20 x 30
    // cell gets scale 3, as 15 <= 18 and 21 <= 28, while 4 would need 20 in width.
    int scale = 1;
    while (5 * (scale + 1) <= w - 2 && 7 * (scale + 1) <= h - 2) ++scale;
    for (int d = 0; d < 10; ++d) {
        const int x = d * w;
        if (p.colour2) s.canvas.RoundRect(x, 0, w, h, std::min(w, h) / 4, p.colour2);
        const std::string digit(1, static_cast<char>('0' + d));
        s.canvas.Text(x + (w - 5 * scale) / 2, (h - 7 * scale) / 2, digit, scale, p.colour);
    }
    Grid(s, 10, 1, w, h);
}

// A row of frames of one size, each a shaded plate with its own label.
void Strips(const PictureSpec& p, Sheet& s) {
    const int w = p.width, n = p.count;
    // Entries of the heights list replace the common height from the first frame on; frames beyond
    // the list keep the common one and surplus entries are ignored. Count 3, height 20 and heights
    // "30" give 30, 20 and 20, stacked at y = 0, 30 and 50. DrawPicture has already made sure that
    // the count is at least 1.
    std::vector<int> heights(static_cast<std::size_t>(n), p.height);
    for (std::size_t i = 0; i < heights.size() && i < p.heights.size(); ++i)
        heights[i] = p.heights[i];
    int total = 0;
    for (int h : heights) total += h;
    s.canvas = Canvas(w, total);
    std::vector<std::string> labels;
    // Splits the label at each '|' and keeps empty parts, so "a||c" leaves the second frame
    // without text and "c" still lands on the third.
    for (std::size_t at = 0; at <= p.label.size();) {
        const std::size_t bar = p.label.find('|', at);
        labels.push_back(
            p.label.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    int y = 0;
    for (int i = 0; i < n; ++i) {
        const int h = heights[static_cast<std::size_t>(i)];
        const Argb face = Shade(p.colour, 100 + 12 * i);
        s.canvas.RoundRect(0, y, w, h, std::min(w, h) / 5, Shade(face, 55));
        s.canvas.RoundRect(1, y + 1, w - 2, h - 2, std::min(w, h) / 5, face);
        s.canvas.Gradient(2, y + 2, w - 4, (h - 4) / 2, Shade(face, 120), face);
        if (static_cast<std::size_t>(i) < labels.size() &&
            !labels[static_cast<std::size_t>(i)].empty()) {
            const std::string& label = labels[static_cast<std::size_t>(i)];
            int scale = 1;
            // A centred label may use nearly the full width, one at the left only half of it. The
            // height is capped at 30 either way, so the scale never exceeds 3 (21 <= 22), however
            // tall the strip is.
            while (Canvas::TextWidth(label, scale + 1) <= (p.centred ? w - 12 : w / 2) &&
                   7 * (scale + 1) <= std::min(h, 30) - 8)
                ++scale;
            const int x = p.centred ? (w - Canvas::TextWidth(label, scale)) / 2 : 6;
            // A label at the left is centred within the top 24 pixels instead of the whole strip,
            // which leaves the space below it free on a tall one.
            const int ty =
                p.centred ? y + (h - 7 * scale) / 2 : y + (std::min(h, 24) - 7 * scale) / 2;
            s.canvas.Text(x, ty, label, scale, p.colour2 ? p.colour2 : kWhite);
        }
        s.frames.push_back({0, y, w, h});
        y += h;
    }
}

// The turn clock: a round face with a rim, two bells and feet, room in the middle for two
// digits.
void ClockFace(const PictureSpec& p, Sheet& s) {
    // The centre lies 3 pixels below the middle to leave room for the bells. For 60 x 60 the face
    // has its centre at (30, 33) and a radius of 26, so it spans y = 7 to 59.
    const int w = p.width, h = p.height, cx = w / 2, cy = h / 2 + 3, r = std::min(w, h) / 2 - 4;
    s.canvas = Canvas(w, h);
    const Argb rim = Shade(p.colour, 60);
    // Bells and feet come first, so that the face drawn after them covers their inner parts.
    s.canvas.Circle(cx - r + 3, cy - r + 2, 6, rim);
    s.canvas.Circle(cx + r - 3, cy - r + 2, 6, rim);
    s.canvas.FillRect(cx - r / 2 - 2, cy + r - 2, 5, 5, rim);
    s.canvas.FillRect(cx + r / 2 - 2, cy + r - 2, 5, 5, rim);
    s.canvas.Circle(cx, cy, r, rim);
    s.canvas.Circle(cx, cy, r - 3, p.colour);
    s.canvas.Circle(cx, cy, r - 6, p.colour2 ? p.colour2 : Shade(p.colour, 140));
    s.frames.push_back({0, 0, w, h});
}

// A panel of width x height with a border and a lighter table area; the column heads "SCORE"
// and "SILVER" lie beside it on the same texture, where the widgets cut them out.
void EndPanel(const PictureSpec& p, Sheet& s) {
    const int w = p.width, h = p.height;
    // The minimum holds the column heads, whose places are fixed: the right one ends at 571 + 39 =
    // 610 and both end at 221 + 22 = 243. The one frame covers only the panel, so the heads are
    // not part of it.
    s.canvas = Canvas(std::max(w, 610), std::max(h, 243));
    s.canvas.RoundRect(0, 0, w, h, 12, Shade(p.colour, 45));
    s.canvas.RoundRect(3, 3, w - 6, h - 6, 10, p.colour);
    s.canvas.Gradient(6, 6, w - 12, 30, Shade(p.colour, 130), p.colour);
    s.canvas.RoundRect(14, 96, w - 28, 118, 6, Shade(p.colour, 125));
    for (int r = 0; r < 4; ++r) s.canvas.FillRect(20, 146 + 20 * r, w - 40, 1, Shade(p.colour, 80));
    Centred(s.canvas, 0, 6, w, 30, p.label, Rgb(255, 244, 200));
    const struct {
        int x;
        const char* text;
    } heads[] = {{531, "SILVER"}, {571, "SCORE"}};
    for (const auto& head : heads) {
        s.canvas.RoundRect(head.x, 221, 39, 22, 4, Shade(p.colour, 60));
        s.canvas.RoundRect(head.x + 1, 222, 37, 20, 4, Shade(p.colour, 140));
        Centred(s.canvas, head.x, 221, 39, 22, head.text, kWhite);
    }
    s.frames.push_back({0, 0, w, h});
}

// The table's sheet of cut-out pieces, as one frame: dialog backgrounds, seat strips and the
// score history sheet at the places the table and its widgets cut them from.
void CutSheet(const PictureSpec& p, Sheet& s) {
    // The width and height can only enlarge the sheet. The pieces have fixed places and the
    // history sheet reaches x = 296 + 242 = 538, so a narrower canvas would cut it off.
    s.canvas = Canvas(std::max(p.width, 538), std::max(p.height, 668));
    // The dialogs' background.
    s.canvas.RoundRect(267, 397, 259, 150, 10, Shade(p.colour, 45));
    s.canvas.RoundRect(269, 399, 255, 146, 9, p.colour);
    s.canvas.Gradient(271, 401, 251, 22, Shade(p.colour, 140), p.colour);
    // A seat's information strip.
    s.canvas.RoundRect(255, 326, 176, 24, 6, Rgb(40, 40, 40, 200));
    s.canvas.RoundRect(256, 327, 174, 22, 5, Rgb(70, 60, 45, 220));
    // The score history sheet: paper with a header band and row lines.
    s.canvas.RoundRect(296, 129, 242, 108, 6, Rgb(120, 96, 60));
    s.canvas.RoundRect(298, 131, 238, 104, 5, Rgb(246, 238, 214));
    s.canvas.FillRect(300, 133, 234, 17, Rgb(226, 208, 160));
    for (int r = 0; r < 4; ++r)
        s.canvas.FillRect(304, 128 + 45 + 20 * r, 226, 1, Rgb(200, 184, 150));
    s.frames.push_back({0, 0, s.canvas.Width(), s.canvas.Height()});
}

}  // namespace

// Gives the frames in card order, frame = id - 1, as SmallCards does, though the sheet's first two
// rows are the other way round. With 82 x 106 cards, id 1 is at (0, 106), id 14 at (0, 0) and id
// 27 at (0, 212).
std::vector<FrameRect> ThemeCardFrames(int w, int h) {
    // Our colours 1 diamonds, 2 clubs, 3 hearts, 4 spades against the sheet's rows.
    static const int kRowOfColour[] = {1, 0, 2, 3};
    std::vector<FrameRect> frames;
    for (int id = 1; id <= 52; ++id) {
        const int row = kRowOfColour[(id - 1) / 13], column = (id - 1) % 13;
        frames.push_back({column * w, row * h, w, h});
    }
    // The last row supplies ids 53 to 55, the two jokers and the back, from its first three cells.
    // That makes 55 frames, as FrameCountOf says.
    for (int column = 0; column < 3; ++column) frames.push_back({column * w, 4 * h, w, h});
    return frames;
}

// 0 marks an unknown kind and a negative value a count that the picture itself sets; DrawPicture
// tells the two apart. Effect kinds are not listed here.
int FrameCountOf(const std::string& kind) {
    if (kind == "fill") return 1;
    if (kind == "panel9" || kind == "header") return 9;
    if (kind == "button") return 4;
    if (kind == "check") return 2;
    if (kind == "scroll") return 13;
    if (kind == "cards" || kind == "smallcards") return 55;
    if (kind == "digits") return 10;
    if (kind == "endpanel" || kind == "sheet" || kind == "clock") return 1;
    if (kind == "strips") return -1;  // as many as the picture's count
    return 0;
}

bool DrawPicture(const PictureSpec& p, Sheet& out, std::string& error) {
    if (const int effectFrames = EffectFrameCount(p)) {
        const int columns = std::min(effectFrames, 4);
        // Rounds up: 6 frames take 4 columns and (6 + 3) / 4 = 2 rows. The limits below apply to
        // this whole sheet, not to a single frame.
        const int rows = (effectFrames + columns - 1) / columns;
        if (p.width < 4 || p.height < 4 || p.count > 64 || columns * p.width > 2048 ||
            rows * p.height > 2048) {
            error = "effect picture size out of range (frames of 4 pixels up, sheets to 2048)";
            return false;
        }
        // The sheet is reset only once the checks have passed, so a refused picture leaves the
        // caller's sheet as it was.
        out = Sheet{};
        return DrawEffectPicture(p, out) && static_cast<int>(out.frames.size()) == effectFrames;
    }
    int frames = FrameCountOf(p.kind);
    if (frames < 0) {
        if (p.count < 1 || p.count > 64) {
            error = "strips need a count of 1 to 64 frames";
            return false;
        }
        frames = p.count;
        // All listed heights are checked, even those beyond the count. An empty entry in the
        // manifest's list arrives as 0 and is refused here.
        for (int h : p.heights)
            if (h < 4 || h > 2048) {
                error = "strip heights out of range (4 to 2048 pixels)";
                return false;
            }
    }
    // Needs a test of its own, because FrameCountOf knows this kind and the test for unknown kinds
    // would let it through.
    if (p.kind == "cards") {
        error = "card faces are cut from a rendered card sheet (give its file as sheet=)";
        return false;
    }
    if (!frames) {
        error = "unknown picture kind \"" + p.kind + "\"";
        return false;
    }
    // The kinds left out, panel9, scroll and sheet, draw without a given height or set a minimum
    // of their own, so they may omit it. Strips need a valid common height even when each frame
    // has one in the list.
    const bool needsHeight = p.kind == "fill" || p.kind == "button" || p.kind == "check" ||
                             p.kind == "header" || p.kind == "smallcards" || p.kind == "digits" ||
                             p.kind == "strips" || p.kind == "endpanel" || p.kind == "clock";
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
    if (p.kind == "smallcards") SmallCards(p, out);
    if (p.kind == "digits") Digits(p, out);
    if (p.kind == "strips") Strips(p, out);
    if (p.kind == "endpanel") EndPanel(p, out);
    if (p.kind == "sheet") CutSheet(p, out);
    if (p.kind == "clock") ClockFace(p, out);
    // Catches a drawing function whose frames do not match the promised count. Effects listed per
    // frame and the program's minimum frame counts rest on that number.
    return static_cast<int>(out.frames.size()) == frames;
}

}  // namespace respack
