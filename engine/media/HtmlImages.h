// The images of the HTML views, read by the engine's image decoders.
#pragma once

#include "platform/html/HtmlCanvas.h"

namespace media {

class HtmlImages final : public html::ImageDecoder {
public:
    // The instance the views of this process share (it keeps no state).
    static HtmlImages& Shared();

    bool Decode(std::string_view bytes, html::Image& out) override;
};

}  // namespace media
