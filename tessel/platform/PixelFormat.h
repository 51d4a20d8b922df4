// The engine's pixel formats and the table of their GL properties. Texture2D exposes both as
// Texture2D::PixelFormat and Texture2D::getPixelFormatInfoMap; they live here, below the renderer, because
// image decoding answers its bits-per-pixel, alpha and compressed questions from the same table.
#pragma once

#include <cstdint>
#include <map>

namespace tessel {

/// Formats of pixel data and of compressed texture levels. The values are stored nowhere, but stay fixed.
enum class PixelFormat : int32_t {
    NONE = -1, // no format
    AUTO = 0,  // take the format of the source image
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4, // red in the top 5 bits, host (little-endian) byte order
    A8 = 5,
    I8 = 6,
    AI88 = 7,     // luminance byte, then alpha byte
    RGBA4444 = 8, // red in the top 4 bits, host byte order
    RGB5A1 = 9,   // red in the top 5 bits, alpha in bit 0, host byte order
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

/// How a format is handed to GL ES 2.0. Compressed formats have 0xFFFFFFFF as format and type.
struct PixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int bitsPerPixel;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

/// The 13 formats that can become textures. ETC, S3TC and ATC have no row: their data is decoded in
/// software first. Built on first use, read-only afterwards; any thread.
const PixelFormatInfoMap& getPixelFormatInfoMap();

/// The row of a format, or null when the format cannot become a texture.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

} // namespace tessel
