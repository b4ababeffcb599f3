/*
 * Answers the callbacks litehtml makes while it parses, lays out and paints a page. Fonts and text
 * go to the FontBackend, while rectangles, borders and pictures are drawn into the Surface whose
 * address arrives as hdc, cut to the top of the clip stack that set_clip and del_clip keep.
 * Pictures are registered by load_image and can be drawn once their bytes decode, at once for
 * local files or later through SetImageBytes. create_element puts in its own style and html
 * elements, which estimate the cost of selector matching and of layout before litehtml starts on
 * either.
 */
#include "platform/html/HtmlContainer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <litehtml/el_style.h>

#include "platform/html/PageAddress.h"

namespace html {
namespace {

// Gives the Surface format, alpha in the top byte. The channels are widened before the shift
// because an alpha of 128 or more shifted by 24 does not fit an int.
std::uint32_t ToArgb(const litehtml::web_color& c) {
    return (std::uint32_t{c.alpha} << 24) | (std::uint32_t{c.red} << 16) |
           (std::uint32_t{c.green} << 8) | c.blue;
}

// Page coordinates come from whatever sizes a page declares: sums are taken wide and kept
// inside the int range.
int Saturate(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

RECT ToRect(const litehtml::position& p) {
    return RECT{p.x, p.y, Saturate(std::int64_t{p.x} + p.width),
                Saturate(std::int64_t{p.y} + p.height)};
}

// Rectangles that do not meet give an inverted result (left >= right or top >= bottom), which the
// drawing code takes as empty. Cutting such a result again keeps it empty.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// src over an opaque dst by src's alpha; the result is opaque.
std::uint32_t BlendOver(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t a = src >> 24;
    auto mix = [&](int shift) {
        const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value instead of down. With s = 200, d = 100 and a =
        // 128 this is (25600 + 12700 + 127) / 255 = 150.
        return ((s * a + d * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// The hdc litehtml hands through is the address of a Surface given to the document's draw call;
// the Surface must outlive that call.
Surface& SurfaceOf(litehtml::uint_ptr hdc) {
    return *reinterpret_cast<Surface*>(hdc);
}

// The HTML defaults of the elements the pages use; litehtml brings none of its own.
constexpr char kMasterCss[] = R"css(
html, address, blockquote, body, center, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, hr, menu, noframes, ol, p, pre, ul, dir, section, article, header,
footer, nav, aside { display: block; }
head, script, style, title, meta, link, base, param, noscript, object, embed, iframe,
template { display: none; }
html { background-color: #ffffff; color: #000000; }
body { margin: 8px; }
li { display: list-item; }
ul, ol, menu, dir { padding-left: 40px; margin-top: 1em; margin-bottom: 1em; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
p, blockquote, dl { margin-top: 1em; margin-bottom: 1em; }
blockquote { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4 { margin: 1.12em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
nobr { white-space: nowrap; }
center { text-align: center; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
hr { border: 1px inset #808080; margin: .5em auto; height: 0; }
a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
col { display: table-column; }
colgroup { display: table-column-group; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
br { display: block; }
)css";

// C(n, k), or more than `cap` when it is larger than that.
double Choose(int n, int k, double cap) {
    if (k <= 0) return 1;
    if (k > n) return 0;
    double c = 1;
    for (int i = 1; i <= k; ++i) {
        // Multiplying before dividing keeps each step a whole binomial: C(5, 2) goes 1 * 4 / 1 =
        // 4, then 4 * 5 / 2 = 10. As n >= k, no step makes c smaller, so once c passes the cap the
        // final value would too and the loop can stop.
        c = c * (n - k + i) / i;
        if (c > cap) return cap * 2;
    }
    return c;
}

// The measures of a page's tree that MatchCost multiplies by.
struct TreeShape {
    int elements = 0;
    int depth = 0;     // the longest path from the root
    int siblings = 0;  // the most children of one element
};

// Climbs from any element to the root, then walks the whole tree with a stack of its own, so a
// deeply nested page does not use up the call stack. The root has depth 1; a null element gives a
// shape of zeros.
TreeShape ShapeOf(litehtml::element::ptr el) {
    while (el && el->have_parent()) el = el->parent();
    TreeShape shape;
    std::vector<std::pair<litehtml::element::ptr, int>> pending{{el, 1}};
    while (!pending.empty()) {
        auto [e, depth] = std::move(pending.back());
        pending.pop_back();
        if (!e) continue;
        ++shape.elements;
        shape.depth = std::max(shape.depth, depth);
        const int children = static_cast<int>(e->get_children_count());
        shape.siblings = std::max(shape.siblings, children);
        for (int i = 0; i < children; ++i) pending.emplace_back(e->get_child(i), depth + 1);
    }
    return shape;
}

// What matching a style sheet's selectors may cost on a tree of this shape. A selector is
// matched from its right end; on a failure each descendant combinator tries every ancestor
// and each '~' every earlier sibling again, so a selector with k of them can take up to
// C(depth, k) (or C(siblings, k)) steps on every element.
double MatchCost(std::string_view css, const TreeShape& shape, double cap) {
    // Reads the sheet once, a character at a time, without building selectors. For "div p a" it
    // counts 3 parts and 2 descendant combinators; on a tree 10 deep, with no '~', that adds C(10,
    // 2) = 45 steps for each element.
    double total = 0;
    constexpr int kMaxSelectorParts = 64;
    int descendants = 0, generals = 0, parts = 0;
    bool inPart = false, spaced = false, other = false;  // the boundary seen since the part
    bool atRule = false, started = false, inBlock = false;
    int brackets = 0;
    // Forgets the selector being read; total and inBlock stay as they are.
    auto reset = [&] {
        descendants = generals = parts = 0;
        inPart = spaced = other = atRule = started = false;
        brackets = 0;
    };
    auto endSelector = [&] {
        // Selectors are also parsed a part at a time, each part again from the text left.
        if (!atRule && parts > kMaxSelectorParts) total = cap * 2;
        if (!atRule)
            total += Choose(shape.depth, descendants, cap) * Choose(shape.siblings, generals, cap) *
                     shape.elements;
        // A comma in an at-rule's prelude, as in "@media screen, print", must not turn the rest
        // into a selector, so the at-rule state outlives the reset.
        const bool at = atRule;
        reset();
        atRule = at;
        started = at;
    };
    // The scan ends as soon as the total passes the cap, since the caller only asks whether it
    // does.
    for (std::size_t i = 0; i < css.size() && total <= cap; ++i) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            // The loop's own increment then steps past the closing slash. A comment after a part
            // counts as a space, which can only raise the estimate.
            i = end + 1;
            spaced = inPart;
            continue;
        }
        if (inBlock) {  // declarations: only their end matters
            if (c == '}') {
                inBlock = false;
                reset();
            }
            continue;
        }
        // Text inside [] or () is skipped, so a comma, '~' or space in an attribute value or an
        // argument is not taken for a combinator.
        if (brackets > 0) {
            if (c == ']' || c == ')') --brackets;
            if (c == '[' || c == '(') ++brackets;
            continue;
        }
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (!started && !space) {
            started = true;
            atRule = c == '@';
        }
        switch (c) {
            case '{':
                // A rule's declarations follow; an at-rule's block holds rules again.
                inBlock = !atRule;
                endSelector();
                // Rules inside the at-rule's block start afresh, so their selectors are counted
                // like those outside it.
                if (!inBlock) reset();
                break;
            case ',':
                endSelector();
                break;
            case '}':
            case ';':
                // Ends an at-rule without a block, or the block of one; whatever was gathered so
                // far is dropped uncounted.
                reset();
                break;
            case '~':
                // Counted only directly after a part. Clearing inPart here makes the next
                // character start a new part.
                if (inPart) ++generals;
                other = true;
                spaced = inPart = false;
                break;
            case '>':
            case '+':
                other = true;
                spaced = inPart = false;
                break;
            default:
                if (space) {
                    // A space only counts after a part, and whether it is a descendant combinator
                    // shows at the next character: in "a > b" the '>' clears spaced and sets
                    // other, so b adds a part but no descendant.
                    spaced = inPart;
                    break;
                }
                // An opening bracket belongs to the part it stands in, so "[href]" alone still
                // counts as one part; its contents are skipped from the next character on.
                if (c == '[' || c == '(') ++brackets;
                if (!inPart || (spaced && !other)) ++parts;
                if (spaced && !other) ++descendants;
                inPart = true;
                spaced = other = false;
                break;
        }
    }
    return total;
}

// A style element whose sheet is used only when matching its selectors against the page
// costs at most HtmlContainer::kMaxMatchCost: a few hundred bytes of selectors with many
// combinators over a deep page would otherwise take hours.
class CheckedStyle final : public litehtml::el_style {
public:
    explicit CheckedStyle(const std::shared_ptr<litehtml::document>& doc) : el_style(doc) {}

    bool appendChild(const ptr& el) override {
        // The children are kept here as well, so that the sheet's text can be put together and
        // priced before the base class reads it.
        if (el) children_.push_back(el);
        return el_style::appendChild(el);
    }
    void parse_attributes() override {
        std::string text;
        for (const auto& el : children_) el->get_text(text);
        // The tree is whole and stays as it is while its style elements are read: its shape
        // is taken once per document.
        thread_local std::weak_ptr<litehtml::document> shapeOf;
        thread_local TreeShape shape;
        const std::shared_ptr<litehtml::document> doc = get_document();
        // The weak pointer does not keep the page alive. It yields null once that document is
        // gone, so a new document at the same address is measured again.
        if (!doc || shapeOf.lock() != doc) {
            shape = ShapeOf(parent());
            shapeOf = doc;
        }
        const double cap = HtmlContainer::kMaxMatchCost;
        // Above the cap the base class is not called, and the page is shown without this sheet.
        if (MatchCost(text, shape, cap) <= cap) el_style::parse_attributes();
    }

private:
    litehtml::elements_vector children_;
};

}  // namespace

const char* HtmlContainer::MasterStyleSheet() {
    return kMasterCss;
}

// Asks the backend for the font and hands its metrics to litehtml. Of the decorations only the
// underline is passed on; a result of 0 means no font, which text_width and draw_text accept.
litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size,
                                              int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
    FontMetrics metrics;
    const FontBackend::Font font = fonts_.CreateFont(
        faceName ? faceName : "", size, weight, italic == litehtml::fontStyleItalic,
        (decoration & litehtml::font_decoration_underline) != 0, metrics);
    if (fm) {
        fm->height = metrics.height;
        fm->ascent = metrics.ascent;
        fm->descent = metrics.descent;
        fm->x_height = metrics.xHeight;
        // Spaces are drawn only in underlined fonts, where skipping them would leave gaps in the
        // line.
        fm->draw_spaces = (decoration & litehtml::font_decoration_underline) != 0;
    }
    // Handles may be shared between documents: the metrics stay known while any uses them.
    if (font) fontMetrics_[font] = metrics;
    return font;
}

void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
    fonts_.DeleteFont(hFont);
}

// A failed font measures 0, in step with draw_text, which draws nothing for it.
int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    return text && hFont ? fonts_.TextWidth(hFont, text) : 0;
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr hFont, litehtml::web_color color,
                              const litehtml::position& pos) {
    if (!text || !hFont || color.alpha == 0) return;
    Surface& target = SurfaceOf(hdc);
    const auto known = fontMetrics_.find(hFont);
    // The height comes from the metrics kept by create_font, since the box may be taller than the
    // font: a 20 pixel box with a 16 pixel font starts its text 4 pixels lower. An unknown font is
    // taken to fill the box.
    const int height = known != fontMetrics_.end() ? known->second.height : pos.height;
    // The text box ends with the font's descent below the baseline.
    fonts_.DrawText(target, hFont, text, ToArgb(color), pos.x,
                    Saturate(std::int64_t{pos.y} + pos.height - height), CurrentClip(target));
}

int HtmlContainer::pt_to_px(int pt) const {
    // 96 pixels and 72 points to the inch: 9pt gives 12 pixels. The fraction is dropped.
    return Saturate(std::int64_t{pt} * 96 / 72);
}

int HtmlContainer::get_default_font_size() const {
    return 12;
}

const litehtml::tchar_t* HtmlContainer::get_default_font_name() const {
    return "宋体";
}

// Draws the marker as a square centred in its box, half as wide as the box's shorter side and at
// least 2 pixels. In a 10 by 10 box the side is 5 and the offset (10 - 5) / 2 = 2. A circle is
// drawn as the outline only, "none" not at all, and the other types as a filled square.
void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    Surface& target = SurfaceOf(hdc);
    const RECT clip = CurrentClip(target);
    const int side = std::max(2, std::min(marker.pos.width, marker.pos.height) / 2);
    const RECT box = ToRect(marker.pos);
    const int x = Saturate(box.left + (std::int64_t{box.right} - box.left - side) / 2);
    const int y = Saturate(box.top + (std::int64_t{box.bottom} - box.top - side) / 2);
    // The rectangles below add side to x and y as plain ints, so a marker too near the end of the
    // int range is left out.
    if (x > INT_MAX - side || y > INT_MAX - side) return;
    const std::uint32_t argb = ToArgb(marker.color);
    if (marker.marker_type == litehtml::list_style_type_circle) {
        FillRect(target, RECT{x, y, x + side, y + 1}, argb, clip);
        FillRect(target, RECT{x, y + side - 1, x + side, y + side}, argb, clip);
        FillRect(target, RECT{x, y, x + 1, y + side}, argb, clip);
        FillRect(target, RECT{x + side - 1, y, x + side, y + side}, argb, clip);
    } else if (marker.marker_type != litehtml::list_style_type_none) {
        FillRect(target, RECT{x, y, x + side, y + side}, argb, clip);
    }
}

// Makes the key of images_. load_image and FindImage both go through here, so a picture is found
// under the address it was asked for. An empty base falls back to the page's own.
std::string HtmlContainer::ImageUrl(const litehtml::tchar_t* src,
                                    const litehtml::tchar_t* baseurl) const {
    return ResolveLink(baseurl && *baseurl ? std::string_view(baseurl) : baseUrl_, src ? src : "");
}

// Null until the picture's bytes have been decoded; callers then treat it as having no size and
// draw nothing.
const Image* HtmlContainer::FindImage(const litehtml::tchar_t* src,
                                      const litehtml::tchar_t* baseurl) const {
    const auto it = images_.find(ImageUrl(src, baseurl));
    return it != images_.end() && it->second.ready ? &it->second.image : nullptr;
}

// Registers a picture the first time the page names it and starts getting its bytes. Local files
// are read and decoded before this returns, while web addresses go to the fetchImage_ callback,
// whose result comes back through SetImageBytes.
void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                               bool) {
    if (!decoder_ || !src || !*src || images_.size() >= kMaxImages) return;
    const std::string url = ImageUrl(src, baseurl);
    // The entry goes in before the bytes are there, because SetImageBytes accepts only known
    // addresses. It stays when the picture cannot be had, so a repeated or broken address is not
    // tried again, though it counts towards kMaxImages.
    if (!images_.try_emplace(url).second) return;
    switch (ClassifyAddress(url)) {
        case AddressKind::Local: {
            const auto path = ResolveLocalPage(url);
            const auto bytes = path ? ReadFileBytes(*path, kMaxImageBytes) : std::nullopt;
            if (bytes) SetImageBytes(url, *bytes);
            break;
        }
        case AddressKind::Web:
            if (fetchImage_) fetchImage_(url);
            break;
        default:
            break;
    }
}

// Returns true only when a waiting picture became ready, in which case its size changes from 0 by
// 0 and the page needs a new layout. Unknown addresses, pictures already there and bytes that do
// not decode change nothing.
bool HtmlContainer::SetImageBytes(const std::string& url, std::string_view bytes) {
    const auto it = images_.find(url);
    if (it == images_.end() || it->second.ready || !decoder_) return false;
    Image image;
    // The decoder's result is checked against its own dimensions because DrawImage indexes pixels
    // by width and height alone. The product is taken in 64 bits so that large sides cannot wrap
    // round.
    if (!decoder_->Decode(bytes, image) || image.width <= 0 || image.height <= 0 ||
        static_cast<std::int64_t>(image.width) * image.height > ImageDecoder::kMaxPixels ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        return false;
    it->second.image = std::move(image);
    it->second.ready = true;
    return true;
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
    const Image* image = FindImage(src, baseurl);
    sz.width = image ? image->width : 0;
    sz.height = image ? image->height : 0;
}

// Paints the colour first and the picture over it, both kept inside the border box, the clip box
// and the current clip.
void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    Surface& target = SurfaceOf(hdc);
    const RECT clip = Intersect(CurrentClip(target), ToRect(bg.border_box));
    if (bg.color.alpha != 0) FillRect(target, ToRect(bg.clip_box), ToArgb(bg.color), clip);
    const Image* image =
        bg.image.empty() ? nullptr : FindImage(bg.image.c_str(), bg.baseurl.c_str());
    if (!image) return;
    // A size the style leaves at zero falls back to the picture's own.
    const int w = bg.image_size.width > 0 ? bg.image_size.width : image->width;
    const int h = bg.image_size.height > 0 ? bg.image_size.height : image->height;
    const RECT area = Intersect(clip, ToRect(bg.clip_box));
    if (w <= 0 || h <= 0 || area.left >= area.right || area.top >= area.bottom) return;
    const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                         bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                         bg.repeat == litehtml::background_repeat_repeat_y;
    // Tiles start at the image's place and cover the area in the repeated directions.
    // Positions are taken wide: a tile that starts or ends beyond the int range is not drawn.
    auto firstTile = [](std::int64_t origin, std::int64_t low, std::int64_t size) {
        // The division rounds down for negative values too, giving the last tile start at or
        // before low. With size 20 and low 35, an origin of 50 gives back = 34 and a start of 30;
        // an origin of 10 gives back = -6, a quotient of -1 and again 30.
        const std::int64_t back = origin - low + size - 1;
        return origin - (back >= 0 ? back / size : (back - size + 1) / size) * size;
    };
    const std::int64_t x0 = repeatX ? firstTile(bg.position_x, area.left, w) : bg.position_x;
    const std::int64_t y0 = repeatY ? firstTile(bg.position_y, area.top, h) : bg.position_y;
    // Without repetition the end lies one past the start, so the loop runs exactly once in that
    // direction.
    const std::int64_t xEnd = repeatX ? area.right : x0 + 1;
    const std::int64_t yEnd = repeatY ? area.bottom : y0 + 1;
    for (std::int64_t y = y0; y < yEnd; y += h)
        for (std::int64_t x = x0; x < xEnd; x += w)
            if (x >= INT_MIN && y >= INT_MIN && x + w <= INT_MAX && y + h <= INT_MAX)
                DrawImage(target, *image, static_cast<int>(x), static_cast<int>(y), w, h, area);
}

// Each visible border is a solid bar along the inside of its edge of draw_pos. Left and right are
// painted last and run the full height, so they own the corners.
void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool) {
    Surface& target = SurfaceOf(hdc);
    const RECT clip = CurrentClip(target);
    const RECT r = ToRect(draw_pos);
    auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none &&
               b.style != litehtml::border_style_hidden && b.color.alpha != 0;
    };
    auto plus = [](int a, int b) { return Saturate(std::int64_t{a} + b); };
    if (visible(borders.top))
        FillRect(target, RECT{r.left, r.top, r.right, plus(r.top, borders.top.width)},
                 ToArgb(borders.top.color), clip);
    if (visible(borders.bottom))
        FillRect(target, RECT{r.left, plus(r.bottom, -borders.bottom.width), r.right, r.bottom},
                 ToArgb(borders.bottom.color), clip);
    if (visible(borders.left))
        FillRect(target, RECT{r.left, r.top, plus(r.left, borders.left.width), r.bottom},
                 ToArgb(borders.left.color), clip);
    if (visible(borders.right))
        FillRect(target, RECT{plus(r.right, -borders.right.width), r.top, r.right, r.bottom},
                 ToArgb(borders.right.color), clip);
}

void HtmlContainer::set_caption(const litehtml::tchar_t*) {}

// An empty address keeps the base the page already has.
void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url) {
    if (base_url && *base_url) baseUrl_ = base_url;
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>&,
                         const litehtml::element::ptr&) {}

// Passes the address on as the page wrote it; resolving it is left to the onLink_ callback.
void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    if (url && onLink_) onLink_(url);
}

void HtmlContainer::set_cursor(const litehtml::tchar_t* cursor) {
    cursor_ = cursor ? cursor : "";
}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (text.empty()) return;
    // The text is UTF-8, so its bytes can be negative as char, which toupper and tolower do not
    // accept; hence the step through unsigned char.
    auto upper = [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    switch (tt) {
        case litehtml::text_transform_capitalize:
            // Only the first byte of the piece of text changes.
            text[0] = upper(text[0]);
            break;
        case litehtml::text_transform_uppercase:
            for (char& c : text) c = upper(c);
            break;
        case litehtml::text_transform_lowercase:
            for (char& c : text) c = lower(c);
            break;
        default:
            break;
    }
}

// Pages get their own style sheets only; linked ones are not fetched.
void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring&,
                               litehtml::tstring&) {
    text.clear();
}

// Pushes a clip already cut by the one below it, so the top of the stack stands for all the nested
// clips and drawing need look at no other.
void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&,
                             bool valid_x, bool valid_y) {
    RECT r = ToRect(pos);
    if (!valid_x) {
        // An axis that is not limited gets bounds far beyond any surface, yet small enough that
        // right - left = 0x7FFFFFFE still fits an int.
        r.left = -0x3FFFFFFF;
        r.right = 0x3FFFFFFF;
    }
    if (!valid_y) {
        r.top = -0x3FFFFFFF;
        r.bottom = 0x3FFFFFFF;
    }
    clips_.push_back(clips_.empty() ? r : Intersect(clips_.back(), r));
}

// Undoes the latest set_clip; with nothing on the stack it does nothing.
void HtmlContainer::del_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, viewWidth_, viewHeight_);
}

namespace {

bool IsTable(litehtml::style_display d) {
    return d == litehtml::display_table || d == litehtml::display_inline_table;
}

bool IsRowGroup(litehtml::style_display d) {
    return d == litehtml::display_table_row_group || d == litehtml::display_table_header_group ||
           d == litehtml::display_table_footer_group;
}

// A span as the table's grid reads it (atoi, then at least one place).
std::uint64_t Span(const litehtml::element& cell, const char* name) {
    const char* value = cell.get_attr(name, "1");
    return static_cast<std::uint64_t>(
        std::max(1, static_cast<int>(std::strtol(value ? value : "1", nullptr, 10))));
}

// The entries of a table's grid, at most: its rows (directly or in row groups) times its
// widest row, a row's width being its cells' column spans plus every column a cell spanning
// rows can push it by.
std::uint64_t GridEntries(const litehtml::element& table) {
    // Counts are held at 2^31 (far past any bound), so that their product cannot overflow.
    static constexpr std::uint64_t kHeld = std::uint64_t{1} << 31;
    const auto add = [](std::uint64_t& count, std::uint64_t n) {
        count = std::min(count + n, kHeld);
    };
    std::uint64_t rows = 0, widest = 0, pushed = 0;
    // Adds one row: its cells' column spans make its width, and cells that span rows also add
    // their columns to pushed, since they can shift cells in later rows.
    auto row = [&](const litehtml::element& r) {
        add(rows, 1);
        std::uint64_t width = 0;
        for (std::size_t i = 0; i < r.get_children_count(); ++i) {
            const litehtml::element::ptr cell = r.get_child(static_cast<int>(i));
            if (cell->get_display() != litehtml::display_table_cell) continue;
            const std::uint64_t span = Span(*cell, "colspan");
            add(width, span);
            if (Span(*cell, "rowspan") > 1) add(pushed, span);
        }
        widest = std::max(widest, width);
    };
    for (std::size_t i = 0; i < table.get_children_count(); ++i) {
        const litehtml::element::ptr child = table.get_child(static_cast<int>(i));
        const litehtml::style_display d = child->get_display();
        if (d == litehtml::display_table_row) {
            row(*child);
        } else if (IsRowGroup(d)) {
            for (std::size_t k = 0; k < child->get_children_count(); ++k) {
                const litehtml::element::ptr r = child->get_child(static_cast<int>(k));
                if (r->get_display() == litehtml::display_table_row) row(*r);
            }
        }
    }
    // Both factors are at most 2^31, so the product fits 64 bits. Two rows, the first with a 2 by
    // 2 spanning cell and a plain one, the second with one plain cell, give 2 * (3 + 2) = 10.
    return rows * std::min(widest + pushed, kHeld);
}

}  // namespace

// Every element counts once for each time its tables (block or inline) lay it out, three
// times for each table it is in; a table's grid counts as many again as it has entries.
bool HtmlContainer::LayoutCostsTooMuch(const litehtml::element::ptr& root) {
    if (!root) return false;
    constexpr std::uint64_t budget = kMaxLayoutCost;
    std::uint64_t cost = 0;
    std::vector<std::pair<litehtml::element::ptr, std::uint64_t>> pending{{root, 1}};
    while (!pending.empty()) {
        auto [el, weight] = std::move(pending.back());
        pending.pop_back();
        if (IsTable(el->get_display())) {
            weight *= 3;
            const std::uint64_t entries = GridEntries(*el);
            // Dividing the budget instead of multiplying the entries keeps the product from
            // overflowing.
            if (entries > budget / weight) return true;
            cost += entries * weight;
        }
        cost += weight;
        // Children are only queued while the cost is within the budget, which also bounds the
        // weight they inherit and multiply further.
        if (cost > budget) return true;
        for (std::size_t i = 0; i < el->get_children_count(); ++i)
            pending.emplace_back(el->get_child(static_cast<int>(i)), weight);
    }
    return false;
}

// The root of every tree the parser makes (a page, or a fragment written into one). Its
// tree is measured once the styles are known and before the tables' grids are made; a tree
// too costly to lay out is left unfinished and the container told.
class CheckedRoot final : public litehtml::html_tag {
public:
    // Keeps a reference to the container, which must therefore outlive the elements of its pages.
    CheckedRoot(const std::shared_ptr<litehtml::document>& doc, HtmlContainer& container)
        : html_tag(doc), container_(container) {}

    void init() override {
        // Returning before html_tag::init is what saves the work: the base call goes on into the
        // children and makes the table grids. The flag tells the container's user that the tree
        // must not be laid out.
        if (HtmlContainer::LayoutCostsTooMuch(shared_from_this())) {
            container_.refusedTree_ = true;
            return;
        }
        html_tag::init();
    }

private:
    HtmlContainer& container_;
};

// Called for every tag. Only style and html get elements of their own; nullptr leaves the others
// to litehtml's own types.
std::shared_ptr<litehtml::element> HtmlContainer::create_element(
    const litehtml::tchar_t* tag_name, const litehtml::string_map&,
    const std::shared_ptr<litehtml::document>& doc) {
    const std::string_view tag = tag_name ? tag_name : "";
    if (tag == "style") return std::make_shared<CheckedStyle>(doc);
    if (tag == "html") return std::make_shared<CheckedRoot>(doc, *this);
    return nullptr;
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    // The same size as get_client_rect reports, so media queries and layout agree on the width.
    media.width = viewWidth_;
    media.height = viewHeight_;
    media.device_width = 1280;
    media.device_height = 1024;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    // Matches the 96 pixels to the inch that pt_to_px reckons with.
    media.resolution = 96;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "zh";
    culture = "zh-CN";
}

// Limits the innermost clip to the surface, so nothing is drawn outside its pixels even when the
// clip's bounds are far larger.
RECT HtmlContainer::CurrentClip(const Surface& target) const {
    const RECT all{0, 0, target.width, target.height};
    return clips_.empty() ? all : Intersect(all, clips_.back());
}

// Scales by taking the nearest source pixel at or before each target pixel, with no smoothing.
void DrawImage(Surface& target, const Image& image, int x, int y, int w, int h, const RECT& clip) {
    if (w <= 0 || h <= 0 || image.width <= 0 || image.height <= 0) return;
    const RECT r = Intersect(
        Intersect(RECT{x, y, Saturate(std::int64_t{x} + w), Saturate(std::int64_t{y} + h)}, clip),
        RECT{0, 0, target.width, target.height});
    for (int dy = r.top; dy < r.bottom; ++dy) {
        // The cut rectangle lies within y to y + h, so sy stays between 0 and image.height - 1. A
        // picture 4 rows high drawn 8 high takes row 5 * 4 / 8 = 2 for the sixth target row.
        const int sy = static_cast<int>((std::int64_t{dy} - y) * image.height / h);
        const std::uint32_t* src =
            image.pixels.data() + static_cast<std::ptrdiff_t>(sy) * image.width;
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(dy) * target.pitch;
        for (int dx = r.left; dx < r.right; ++dx) {
            const std::uint32_t s = src[(std::int64_t{dx} - x) * image.width / w];
            const std::uint32_t a = s >> 24;
            // Opaque pixels are copied and fully transparent ones skipped; only those between need
            // the blend.
            if (a == 255) {
                row[dx] = s;
            } else if (a != 0) {
                row[dx] = BlendOver(row[dx], s);
            }
        }
    }
}

void FillRect(Surface& target, RECT rect, std::uint32_t argb, const RECT& clip) {
    const RECT r = Intersect(Intersect(rect, clip), RECT{0, 0, target.width, target.height});
    // An inverted rectangle must stop here: the std::fill below needs its start at or before its
    // end.
    if (r.left >= r.right || r.top >= r.bottom) return;
    const std::uint32_t a = argb >> 24;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        if (a == 255) {
            std::fill(row + r.left, row + r.right, argb);
            continue;
        }
        // Blending leaves the target pixels opaque, whatever the colour's alpha is.
        for (int x = r.left; x < r.right; ++x) row[x] = BlendOver(row[x], argb);
    }
}

}  // namespace html
