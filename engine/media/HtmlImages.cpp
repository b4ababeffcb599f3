/*
 * Decodes images for the HTML views: the engine's decoder makes a temporary Texture, whose pixels
 * are copied into an html::Image without gaps between rows.
 */
#include "engine/media/HtmlImages.h"

#include <algorithm>
#include <memory>

#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"

using namespace gfx;

namespace media {

HtmlImages& HtmlImages::Shared() {
    static HtmlImages images;
    return images;
}

bool HtmlImages::Decode(std::string_view bytes, html::Image& out) {
    std::unique_ptr<Texture> texture(DecodeImage(bytes.data(), bytes.size()));
    if (!texture) return false;
    const int w = texture->GetWidth(), h = texture->GetHeight();
    // The product is taken in 64 bits so that large sides cannot overflow it. A refused image
    // leaves out untouched.
    if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > kMaxPixels) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(texture->Row(y), w, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
    return true;
}

}  // namespace media
