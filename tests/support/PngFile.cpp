/*
 * Checks the pixel buffer against the size asked for, then has libpng's simplified API write it in
 * one call.
 */
#include "support/PngFile.h"

#include <png.h>

namespace tessel::test {

bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
                  PngChannels channels, bool bottomUp) {
    // The channel's enum value is its byte count: 2 x 2 Rgb pixels need 12 bytes. Extra bytes are
    // accepted and ignored.
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height) * size_t(channels)) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == PngChannels::Grey  ? PNG_FORMAT_GRAY
                   : channels == PngChannels::Rgb ? PNG_FORMAT_RGB
                                                  : PNG_FORMAT_RGBA;
    // A negative stride tells libpng the rows are stored bottom-up.
    const auto stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // For 64 Rgba pixels a row the stride is 256, or -256 bottom-up; data() is the buffer's start
    // either way.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), bottomUp ? -stride : stride,
                                   nullptr) != 0;
}

} // namespace tessel::test
