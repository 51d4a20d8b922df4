// The bright pattern the opaque rule puts under a screen: a checkerboard of full magenta and full lime
// in cells of 8 points from the view's top-left corner, colours a drawn screen does not have. Any pixel
// of those colours at full strength after the screen is drawn over it is a place where the screen lets
// what is under it show.
#pragma once

#include <cstdint>

#include "math/Rect.h"

namespace tessel {
class Node;
}

namespace tessel::layoutcheck {

class Picture;

class TestPattern {
public:
    static constexpr float kCellPoints = 8.0f;
    /// Per channel, what a pixel may differ from the pattern and still be the pattern at full strength.
    static constexpr int kTolerance = 12;

    /// Puts the pattern under `screen`, over everything its parent draws before it, covering `view`
    /// (world space); a screen without a parent gets it as its own lowest child. `swapped` puts lime where
    /// magenta was and magenta where lime was: a pixel that differs between the two forms is one where
    /// the screen lets what is under it show, however faintly. False (logged) when the pattern's texture
    /// cannot be made.
    bool placeUnder(Node* screen, const Rect& view, bool swapped = false);
    /// Takes the pattern out again (nothing when none was placed).
    void remove();
    ~TestPattern() { remove(); }

    /// Whether the pixel at (x, y) of a capture of `view` is the (unswapped) pattern's colour there.
    static bool showsAt(const Picture& picture, int x, int y);
    /// How much of the pattern shows at (x, y), 0 (none) .. 255 (full strength), from the same pixel of
    /// the captures over the pattern and over its swapped form.
    static int strengthAt(const Picture& overPattern, const Picture& overSwapped, int x, int y);

private:
    Node* _pattern = nullptr;
};

} // namespace tessel::layoutcheck
