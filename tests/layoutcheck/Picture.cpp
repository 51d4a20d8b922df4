/*
 * Holds the pixels of a frame and converts between design points, y up, and pixel rows, top row
 * first. Both conversions measure from the picture's height in points and need a scale above zero.
 * scaledDown() gives its copy the reduced scale, so the conversions work there too. paste() joins
 * pictures into a larger one and writePng() stores the result.
 */
#include "layoutcheck/Picture.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include <png.h>

namespace tessel::layoutcheck {

Picture::Picture(int width, int height, float pixelsPerPoint)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _pixelsPerPoint(pixelsPerPoint),
      _rgba(size_t(_width) * size_t(_height) * 4, 0) {}

// Near edges round down and far edges up, so a pixel touched in part counts. At 480 points and 2
// pixels a point, y 100 to 140 gives rows (480 - 140) * 2 = 680 to 760. A box wholly outside
// clamps to an empty rectangle.
PixelRect Picture::pixelsOf(const Rect& points) const {
    const float heightInPoints = float(_height) / _pixelsPerPoint;
    PixelRect out;
    out.left = int(std::floor(points.getMinX() * _pixelsPerPoint));
    out.right = int(std::ceil(points.getMaxX() * _pixelsPerPoint));
    out.top = int(std::floor((heightInPoints - points.getMaxY()) * _pixelsPerPoint));
    out.bottom = int(std::ceil((heightInPoints - points.getMinY()) * _pixelsPerPoint));
    out.left = std::clamp(out.left, 0, _width);
    out.right = std::clamp(out.right, 0, _width);
    out.top = std::clamp(out.top, 0, _height);
    out.bottom = std::clamp(out.bottom, 0, _height);
    return out;
}

Rect Picture::pointsOf(const PixelRect& pixels) const {
    const float heightInPoints = float(_height) / _pixelsPerPoint;
    return Rect(float(pixels.left) / _pixelsPerPoint, heightInPoints - float(pixels.bottom) / _pixelsPerPoint,
                float(pixels.right - pixels.left) / _pixelsPerPoint,
                float(pixels.bottom - pixels.top) / _pixelsPerPoint);
}

// A factor below 1 counts as 1. Columns and rows that do not fill a block are dropped: 321 pixels
// at factor 2 give 160.
Picture Picture::scaledDown(int factor) const {
    factor = std::max(factor, 1);
    Picture out(_width / factor, _height / factor, _pixelsPerPoint / float(factor));
    const int block = factor * factor;
    for (int y = 0; y < out._height; ++y) {
        for (int x = 0; x < out._width; ++x) {
            int sums[4] = {};
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const uint8_t* p = at(x * factor + dx, y * factor + dy);
                    for (int c = 0; c < 4; ++c) {
                        sums[c] += p[c];
                    }
                }
            }
            uint8_t* q = out.at(x, y);
            for (int c = 0; c < 4; ++c) {
                q[c] = uint8_t(sums[c] / block);
            }
        }
    }
    return out;
}

// Overwrites alpha as well, without blending. The bounds tests let x and y be negative.
void Picture::paste(const Picture& other, int x, int y) {
    for (int row = 0; row < other._height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= _height) {
            continue;
        }
        for (int column = 0; column < other._width; ++column) {
            const int tx = x + column;
            if (tx >= 0 && tx < _width) {
                std::copy_n(other.at(column, row), 4, at(tx, ty));
            }
        }
    }
}

bool Picture::writePng(const std::string& path) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(_width);
    image.height = png_uint_32(_height);
    image.format = PNG_FORMAT_RGBA;
    // A gallery writes hundreds of pictures: the fast settings make each a fifth of the time for a
    // file a little larger.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // An empty picture stops here before libpng is called, so its log line ends in an empty
    // message.
    if (empty() || png_image_write_to_file(&image, path.c_str(), 0, _rgba.data(), png_int_32(_width) * 4,
                                           nullptr) == 0) {
        log("layout check: cannot write the picture '%s' (%d x %d): %s", path.c_str(), _width, _height,
            image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace tessel::layoutcheck
