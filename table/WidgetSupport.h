// Small helpers the table's widgets share.
#pragma once

#include <cstring>

#include "engine/res/AnimationData.h"
#include "engine/res/ResourceManager.h"
#include "platform/win/WinTypes.h"

// The image size of an animation resource; 0 x 0 when it is missing.
inline SIZE AnimationSize(const char* animation) {
    const res::AnimationData* data = res::GetAnimationData(animation);
    return data ? SIZE{data->GetWidth(), data->GetHeight()} : SIZE{0, 0};
}

// The length of a fixed-size text field that need not hold its terminator.
template <std::size_t N>
std::size_t FieldLength(const char (&field)[N]) {
    return strnlen(field, N);
}
