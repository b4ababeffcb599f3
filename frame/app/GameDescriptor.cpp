#include "frame/app/GameDescriptor.h"

namespace {

// Function-local, so that registrations from other translation units' static
// initialisation find it constructed.
GameDescriptor& Registered() {
    static GameDescriptor descriptor{};
    return descriptor;
}

const GameCreator*& RegisteredCreator() {
    static const GameCreator* creator = nullptr;
    return creator;
}

}  // namespace

void RegisterGame(const GameDescriptor& descriptor, const GameCreator* creator) {
    Registered() = descriptor;
    RegisteredCreator() = creator;
}

const GameDescriptor& GetGameDescriptor() {
    return Registered();
}

const GameCreator* GetGameCreator() {
    return RegisteredCreator();
}
