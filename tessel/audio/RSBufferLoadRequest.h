// One entry of an asynchronous buffer load.
#pragma once

#include <string>

namespace Resonar {

struct RSBufferLoadRequest {
    /// The sound file, as loadBuffer takes it.
    std::string filePath;
    /// The buffer slot to fill.
    int soundId = 0;
};

} // namespace Resonar
