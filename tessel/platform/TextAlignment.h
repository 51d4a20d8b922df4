// Horizontal and vertical text alignment, shared by labels, text widgets and the system-font renderer.
#pragma once

#include <cstdint>

namespace tessel {

enum class TextHAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

enum class TextVAlignment : int32_t { Top = 0, Center = 1, Bottom = 2 };

} // namespace tessel
