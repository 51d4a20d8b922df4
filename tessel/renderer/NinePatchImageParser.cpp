/*
 * Finds the stretchable middle of a nine-patch frame by scanning the alpha of its top and left
 * border lines. All checks sit in parseCapInset: the scan helpers index the pixel data without
 * bounds tests and rely on it having accepted the image, format and frame first. A rotated frame
 * keeps its unrotated size but lies on its side in the image, so the helpers swap width and height
 * for it. The image is only borrowed and must outlive the parsing.
 */
#include "renderer/NinePatchImageParser.h"

#include "base/Director.h"
#include "base/Log.h"
#include "platform/Image.h"

namespace tessel {

bool NinePatchImageParser::isNinePatchImage(const std::string& path) {
    static const std::string kSuffix = ".9.png";
    // The length test comes first so that the subtraction cannot wrap below zero; it also rejects
    // a path that is just the suffix.
    return path.size() > kSuffix.size() &&
           path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _frame(frame), _rotated(rotated) {}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated) {
    _image = image;
    _frame = frame;
    _rotated = rotated;
}

int NinePatchImageParser::scanOriginOffset(bool vertical) const {
    int x = static_cast<int>(_frame.origin.x);
    const int y = static_cast<int>(_frame.origin.y);
    if (vertical && _rotated) {
        // On its side the frame is size.height pixels wide. In an image 100 pixels wide, a rotated
        // 30 x 40 frame at (10, 20) gives x = 10 + 40 - 1 = 49 and an offset of (20 * 100 + 49) *
        // 4 = 8196.
        x += static_cast<int>(_frame.size.height) - 1;
    }
    return (y * _image->getWidth() + x) * 4;
}

NinePatchImageParser::BorderRun NinePatchImageParser::scanBorder(int originOffset, int stepBytes,
                                                                 int length) const {
    BorderRun run;
    const unsigned char* alphaAt = _image->getData() + originOffset + 3;
    // Seeding with the first pixel means that position 0 never counts as a change; a run that
    // begins there keeps the default start of 0. Alphas 0, 255, 255, 0 give start 1 and end 3, and
    // the scan stops at that end, so later runs are ignored.
    unsigned char previous = alphaAt[0];
    for (int i = 0; i < length; ++i) {
        const unsigned char alpha = alphaAt[static_cast<ptrdiff_t>(i) * stepBytes];
        if (alpha != previous) {
            if (alpha != 0) {
                run.start = i;
            } else {
                run.end = i;
                break;
            }
        }
        previous = alpha;
    }
    return run;
}

NinePatchImageParser::BorderRun NinePatchImageParser::scanTopBorder() const {
    const int length = static_cast<int>(_rotated ? _frame.size.height : _frame.size.width);
    return scanBorder(scanOriginOffset(false), 4, length);
}

NinePatchImageParser::BorderRun NinePatchImageParser::scanLeftBorder() const {
    const int length = static_cast<int>(_rotated ? _frame.size.width : _frame.size.height);
    // One step down a column is a whole image row, not a frame row, because the frame's pixels lie
    // inside the larger image.
    return scanBorder(scanOriginOffset(true), _image->getWidth() * 4, length);
}

Rect NinePatchImageParser::parseCapInset() const {
    if (_image == nullptr || _image->getData() == nullptr) {
        log("ninepatch: no image to parse");
        return Rect::ZERO;
    }
    // The border is read as 4-byte pixels: any other layout would be misread, or read past the end.
    if (_image->getRenderFormat() != PixelFormat::RGBA8888) {
        log("ninepatch: '%s' decodes to pixel format %d, not RGBA8888: no cap inset read",
            _image->getFilePath().c_str(), static_cast<int>(_image->getRenderFormat()));
        return Rect::ZERO;
    }
    // Fractions are cut off just as in the scan helpers, so the range checked here is the range
    // they read.
    const int x = static_cast<int>(_frame.origin.x);
    const int y = static_cast<int>(_frame.origin.y);
    const int w = static_cast<int>(_frame.size.width);
    const int h = static_cast<int>(_frame.size.height);
    // The frame's extent in the image: a rotated frame lies on its side.
    const int spanX = _rotated ? h : w;
    const int spanY = _rotated ? w : h;
    // Spans must be at least 1 because scanBorder reads the first pixel before its loop. Touching
    // the edge is allowed: x 90 with a span of 10 fits a width of 100.
    if (x < 0 || y < 0 || spanX <= 0 || spanY <= 0 || x + spanX > _image->getWidth() ||
        y + spanY > _image->getHeight()) {
        log("ninepatch: frame (%d, %d, %d, %d)%s lies outside '%s' (%d x %d)", x, y, w, h,
            _rotated ? " rotated" : "",
            _image->getFilePath().empty() ? "(memory)" : _image->getFilePath().c_str(), _image->getWidth(),
            _image->getHeight());
        return Rect::ZERO;
    }

    const BorderRun horizontal = scanTopBorder();
    const BorderRun vertical = scanLeftBorder();
    Rect inset;
    // For a rotated frame the horizontal scan gives the inset's height, and its y is counted back
    // from h: with h = 40 and a run from 10 to 25, both y and height are 15.
    if (_rotated) {
        inset = Rect(float(vertical.end), float(h - horizontal.end), float(vertical.end - vertical.start),
                     float(horizontal.end - horizontal.start));
    } else {
        inset = Rect(float(horizontal.start), float(vertical.start), float(horizontal.end - horizontal.start),
                     float(vertical.end - vertical.start));
    }
    // Does not create a director just for parsing; without one, pixels count as points. At a scale
    // of 2, an inset 20 pixels wide becomes 10 points.
    const Director* director = Director::getInstanceIfExists();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    return Rect(inset.origin.x / scale, inset.origin.y / scale, inset.size.width / scale,
                inset.size.height / scale);
}

} // namespace tessel
