// The SIMD kernels with SSE2 vectors of four pixels: the baseline of every x86-64 CPU.
#include "engine/gfx/BlendKernels.h"

#if defined(__SSE2__)

#include "engine/gfx/BlendSimd.h"
#include "engine/gfx/SimdSse2.h"

namespace gfx {

const BlendKernels* Sse2BlendKernels() {
    static const BlendKernels kernels = simd::Kernels<simd::Sse2>::Table();
    return &kernels;
}

}  // namespace gfx

#else

namespace gfx {
const BlendKernels* Sse2BlendKernels() {
    return nullptr;
}
}  // namespace gfx

#endif
