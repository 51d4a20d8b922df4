// Reads the cap insets of a nine-patch image from the alpha of its one-pixel border: the top row and the
// left column of a frame mark, by their opaque run, the stretchable middle.
#pragma once

#include <string>

#include "math/Rect.h"

namespace tessel {

class Image;

/// For the texture cache (whole ".9.png" files) and the sprite-frame cache (frames of a nine-patch
/// sheet). Reads only RGBA8888 images. Any thread, one parser per thread.
class NinePatchImageParser {
public:
    /// True when the path is longer than 6 characters and ends with ".9.png" (case-sensitive).
    static bool isNinePatchImage(const std::string& path);

    /// No image, a zero frame, not rotated.
    NinePatchImageParser() = default;
    /// A parser for one frame (in image pixels) of the image; the image is not owned.
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser();

    void setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated);

    /// The cap inset in points (pixels divided by the director's content scale factor). Zero, logged,
    /// without an RGBA8888 image or for a frame that does not lie inside the image.
    Rect parseCapInset() const;

private:
    // The opaque run along a border: (first opaque position, first transparent position after it).
    struct BorderRun {
        int start = 0;
        int end = 0;
    };

    // Byte offset of the scan origin: the frame's top-left pixel, or for the vertical scan of a rotated
    // frame the top pixel of its last column.
    int scanOriginOffset(bool vertical) const;
    BorderRun scanTopBorder() const;
    BorderRun scanLeftBorder() const;
    BorderRun scanBorder(int originOffset, int stepBytes, int length) const;

    Image* _image = nullptr;
    Rect _frame;
    bool _rotated = false;
};

} // namespace tessel
