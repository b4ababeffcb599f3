// The loading dialog's built-in picture (a 136 x 130 BMP), compiled into the program from
// table/res/dlg_loading.bmp.
#pragma once

#include <cstddef>
#include <cstdint>

extern const std::uint8_t kLoadingPicture[];
extern const std::size_t kLoadingPictureSize;
