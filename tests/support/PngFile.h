// PNG files for the tests' fixtures and failure pictures, written with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::test {

/// Bytes per pixel of the rows handed to writePngFile.
enum class PngChannels { Grey = 1, Rgb = 3, Rgba = 4 };

/// Writes width x height 8-bit pixels, rows packed; the first row is the top one unless `bottomUp`.
/// False when the size is empty, the pixels are too few, or libpng fails.
bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
                  PngChannels channels, bool bottomUp = false);

/// The same with 4 bytes (RGBA) per pixel when `withAlpha`, else 3 (RGB).
inline bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
                         bool withAlpha) {
    return writePngFile(path, width, height, pixels, withAlpha ? PngChannels::Rgba : PngChannels::Rgb);
}

} // namespace tessel::test
