// The byte a colour or opacity key frame sets between two values: truncated toward zero like the
// editor's preview, then held to 0..255 so that an overshooting curve cannot wrap 260 round to 4.
#pragma once

#include <algorithm>
#include <cstdint>

namespace mosaic::timeline {

inline uint8_t channelAt(uint8_t from, int between, float percent) {
    const float value = std::clamp(float(from) + float(between) * percent, 0.0f, 255.0f);
    return static_cast<uint8_t>(static_cast<int>(value));
}

} // namespace mosaic::timeline
