// A drawn frame read back from GL: 8-bit RGBA rows, top row first, with the design points it covers, so
// that the rules can look at the pixels under a node's box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Rect.h"

namespace tessel::layoutcheck {

/// A rectangle of pixels, top-left origin, right and bottom edges excluded.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    int64_t area() const { return empty() ? 0 : int64_t(right - left) * (bottom - top); }
};

class Picture {
public:
    Picture() = default;
    /// width x height pixels, all transparent black, of a view whose bottom-left corner is the design
    /// point (0, 0), `pixelsPerPoint` pixels a point.
    Picture(int width, int height, float pixelsPerPoint);

    int width() const { return _width; }
    int height() const { return _height; }
    float pixelsPerPoint() const { return _pixelsPerPoint; }
    bool empty() const { return _width <= 0 || _height <= 0; }
    /// The four bytes of the pixel at column x, row y from the top.
    const uint8_t* at(int x, int y) const { return &_rgba[(size_t(y) * size_t(_width) + size_t(x)) * 4]; }
    uint8_t* at(int x, int y) { return &_rgba[(size_t(y) * size_t(_width) + size_t(x)) * 4]; }
    std::vector<uint8_t>& bytes() { return _rgba; }
    const std::vector<uint8_t>& bytes() const { return _rgba; }

    /// The pixels a design rectangle (points, y up) covers, clamped to the picture.
    PixelRect pixelsOf(const Rect& points) const;
    /// The design rectangle (points, y up) of a pixel rectangle.
    Rect pointsOf(const PixelRect& pixels) const;

    /// A copy `factor` times smaller on each side, each pixel the mean of its block.
    Picture scaledDown(int factor) const;
    /// Copies the picture into this one with its top-left corner at (x, y); parts outside are cut.
    void paste(const Picture& other, int x, int y);
    /// Writes an 8-bit RGBA PNG; false (logged) on failure.
    bool writePng(const std::string& path) const;

private:
    int _width = 0;
    int _height = 0;
    float _pixelsPerPoint = 1.0f;
    std::vector<uint8_t> _rgba;
};

} // namespace tessel::layoutcheck
