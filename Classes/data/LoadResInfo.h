// One resource to load: the loading scene and the characters' skill-sheet preloader fill these, the
// loading scene and the level screen's texture completion read them.
#pragma once

#include <cstdint>
#include <string>

struct _LoadResInfo {
    /// 0 and 1 an image file (PNG, JPEG); 2 a sheet with a PNG texture; 3 a sheet with a compressed
    /// texture archive; 4 a skill sheet.
    int32_t type = 0;
    /// The image file, or the sheet's path without extension.
    std::string name;
    /// Never read.
    std::string name2;
};
