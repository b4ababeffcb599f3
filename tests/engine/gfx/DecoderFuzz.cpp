// Every decoder over arbitrary bytes: through the choice by first bytes, and each decoder
// directly so that inputs with a foreign start still reach all of them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"

using namespace gfx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Decoder = Texture* (*)(const void*, std::size_t);
    static constexpr Decoder kDecoders[] = {DecodeImage, DecodeQxh, DecodePng,
                                            DecodeJpeg,  DecodeBmp, DecodeTga};
    for (Decoder decode : kDecoders) {
        std::unique_ptr<Texture> texture(decode(data, size));
        if (texture && (texture->GetWidth() <= 0 || texture->GetHeight() <= 0)) __builtin_trap();
    }
    return 0;
}
