// The litehtml document container of an HTML view: fonts and text through the view's font
// backend, boxes, borders and list markers as fills of the view's pixel surface, clipping,
// the viewport, link clicks handed to the view, and images: local ones read at once, web
// ones asked of the view (which fetches them in the background and hands the bytes back).
// At most kMaxImages images a page; without a decoder pages show none.
#pragma once

#include <litehtml.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/html/HtmlCanvas.h"

namespace html {

class HtmlContainer final : public litehtml::document_container {
public:
    static constexpr std::size_t kMaxImages = 32;
    static constexpr std::size_t kMaxImageBytes = 1u << 20;
    // A page's style sheet whose selectors could cost more steps than this to match against
    // the page is not used.
    static constexpr double kMaxMatchCost = 1e9;
    // Pages that cost more than this to lay out show as empty pages: each element and each
    // entry of a table's grid (a spanned column or row makes one per place it covers) counts
    // 3^n, n being the number of tables it is in.
    static constexpr std::uint64_t kMaxLayoutCost = 1u << 19;

    // Whether laying out the tree under `root` costs more than kMaxLayoutCost.
    static bool LayoutCostsTooMuch(const litehtml::element::ptr& root);
    // Whether a tree parsed since the last call (a page, or a fragment written into one)
    // cost more than kMaxLayoutCost and was left unfinished: its tables' grids were never
    // made. Such a tree is not to be laid out.
    bool TakeRefusedTree() { return std::exchange(refusedTree_, false); }

    HtmlContainer(FontBackend& fonts, ImageDecoder* images) : fonts_(fonts), decoder_(images) {}

    // The visible part of the page, for media queries and the initial containing block.
    void SetViewport(int width, int height) {
        viewWidth_ = width;
        viewHeight_ = height;
    }
    // Called with the link's address (UTF-8) when a link is clicked.
    void SetLinkHandler(std::function<void(const std::string&)> handler) {
        onLink_ = std::move(handler);
    }
    // Called with the address of each web image a page wants.
    void SetImageFetcher(std::function<void(const std::string&)> fetch) {
        fetchImage_ = std::move(fetch);
    }
    // The bytes of a fetched image; true when the page now has a picture for it.
    bool SetImageBytes(const std::string& url, std::string_view bytes);
    // A new page starts without images.
    void ClearImages() { images_.clear(); }
    std::size_t ImageCount() const { return images_.size(); }
    const std::string& BaseUrl() const { return baseUrl_; }
    void ResetBaseUrl(std::string url) { baseUrl_ = std::move(url); }
    const std::string& Cursor() const { return cursor_; }

    // The master style sheet every page starts from.
    static const char* MasterStyleSheet();

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc,
              const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                  bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct ImageSlot {
        bool ready = false;
        Image image;
    };
    RECT CurrentClip(const Surface& target) const;
    std::string ImageUrl(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
    const Image* FindImage(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;

    FontBackend& fonts_;
    ImageDecoder* decoder_;
    std::unordered_map<std::string, ImageSlot> images_;
    std::function<void(const std::string&)> fetchImage_;
    std::vector<RECT> clips_;
    std::unordered_map<FontBackend::Font, FontMetrics> fontMetrics_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    std::string baseUrl_;
    std::string cursor_;
    std::function<void(const std::string&)> onLink_;
    bool refusedTree_ = false;

    friend class CheckedRoot;
};

}  // namespace html
