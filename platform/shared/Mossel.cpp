// The module's entry points.
#include "platform/shared/ShmStore.h"

namespace {
mossel::ShmStore& Store() {
    // Constructed on the first call and shared by both entry points, so QWMRemove also unmaps
    // blocks opened through QWMInterface.
    static mossel::ShmStore store;
    return store;
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) SharedStore* QWMInterface() {
    return &Store();
}

__attribute__((visibility("default"))) int QWMRemove(const char* name) {
    return Store().Remove(name);
}
}
