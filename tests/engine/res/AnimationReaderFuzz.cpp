// Animation data of any shape: the packed reader and the script reader never crash, and what
// they accept has frames whose names fit their records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/XmlReader.h"
#include "engine/res/ResourceManager.h"

using namespace core;
using namespace res;

namespace {

BYTE* NoFile(const char*, DWORD*) {
    return nullptr;
}
void NoFree(void*) {}
HTEXTURE NoTexture(const void*, DWORD) {
    return 0;
}
void FreeNothing(HTEXTURE) {}
int NoSize(HTEXTURE) {
    return 0;
}
DWORD NoSound(const void*, DWORD) {
    return 0;
}
void FreeNoSound(DWORD) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and kept, so one manager and one XML reader serve the whole run of
    // inputs.
    static ResourceManager manager(
        CreateXmlReader(), ResourceLoaders{NoFile, NoFree, NoTexture, FreeNothing, NoSize, NoSize,
                                           NoSound, FreeNoSound, NoSound, FreeNoSound});
    // Size 0 would make the script parser take the data as a path, and these bytes have no closing
    // null.
    if (size == 0) return 0;
    // The length test comes first so that memcmp stays inside the input. The literal is split
    // because a hex escape also swallows a following A. Inputs with the magic go to the packed
    // reader, the rest to the script reader.
    AnimationData* a = size >= 4 && std::memcmp(data,
                                                "\x89"
                                                "ANI",
                                                4) == 0
                           ? manager.ParseAnimationBinary("f.a", data, static_cast<DWORD>(size))
                           : manager.ParseAnimationScript("f.a", data, static_cast<DWORD>(size));
    if (a) {
        // Accepted data must hold at least one frame; the abort is what reports a breach to the
        // fuzzer.
        if (a->GetFrameCount() == 0) std::abort();
        // A name needs room for its closing null as well, so its length must stay below
        // kFrameNameSize.
        for (const AnimationFrameRecord& f : a->Frames())
            if (std::strlen(f.texture) >= kFrameNameSize ||
                std::strlen(f.effect) >= kFrameNameSize || std::strlen(f.keyword) >= kFrameNameSize)
                std::abort();
        // The parser hands ownership to the caller, so accepted data would leak without this.
        delete a;
    }
    return 0;
}
