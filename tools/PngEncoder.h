// PNG writing for the build tools that draw the engine's built-in images.
#pragma once

#include <cstdint>
#include <vector>

namespace tessel::tools {

/// Encodes width x height RGBA8 pixels (rows top first) as a PNG file in memory. False (with a line on
/// stderr) when zlib fails.
bool encodeRgbaPng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>* outPng);

} // namespace tessel::tools
