// The card table's effect pictures, drawn like the other generated pictures.
#pragma once

#include "tools/respack/Pictures.h"

namespace respack {

// The frames an effect kind draws (plane, rocket, banner, bomb: 1; sign: count; swing,
// burst, smoke, chick, hippo, alarm: count, at least 2); 0 for a kind that is no effect.
int EffectFrameCount(const PictureSpec& spec);
// Draws an effect kind; false for a kind that is no effect.
bool DrawEffectPicture(const PictureSpec& spec, Sheet& out);

}  // namespace respack
