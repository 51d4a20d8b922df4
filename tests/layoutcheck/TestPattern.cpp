/*
 * Paints a checkerboard with one texel per cell, stretches it with a sprite set beneath a screen,
 * and later compares captured pixels with the cells they should fall in. placeUnder and showsAt
 * both take their colours from colourOfCell, so they must agree on the corner the cells count from
 * and on kCellPoints. The placed sprite stays retained in _pattern until remove, which placeUnder
 * calls first, so one object has at most one pattern in the scene.
 */
#include "layoutcheck/TestPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "layoutcheck/Picture.h"
#include "platform/PixelFormat.h"
#include "renderer/Texture2D.h"

namespace tessel::layoutcheck {

namespace {

constexpr uint8_t kMagenta[3] = {255, 0, 255};
constexpr uint8_t kLime[3] = {0, 255, 0};

// Cell (column, row) from the top-left corner: magenta where the sum is even (lime, swapped).
const uint8_t* colourOfCell(int column, int row, bool swapped = false) {
    return (((column + row) & 1) == 0) != swapped ? kMagenta : kLime;
}

} // namespace

bool TestPattern::placeUnder(Node* screen, const Rect& view, bool swapped) {
    remove();
    if (screen == nullptr) {
        return false;
    }
    // Rounding up covers a part cell at the right and bottom edges: a view 100 points wide gets 13
    // columns, 104 points, and the pattern reaches 4 points past it.
    const int columns = int(std::ceil(view.size.width / kCellPoints));
    const int rows = int(std::ceil(view.size.height / kCellPoints));
    std::vector<uint8_t> texels(size_t(columns) * size_t(rows) * 4);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            uint8_t* texel = &texels[(size_t(row) * size_t(columns) + size_t(column)) * 4];
            const uint8_t* colour = colourOfCell(column, row, swapped);
            texel[0] = colour[0];
            texel[1] = colour[1];
            texel[2] = colour[2];
            texel[3] = 255;
        }
    }
    auto* texture = new Texture2D();
    if (!texture->initWithData(texels.data(), int64_t(texels.size()), PixelFormat::RGBA8888, columns, rows,
                               Size(float(columns), float(rows)))) {
        texture->release();
        log("layout check: the test pattern's %d x %d texture cannot be made", columns, rows);
        return false;
    }
    // Smoothed sampling would blend magenta and lime along the cell borders once the tiny texture
    // is stretched, and showsAt would miss those pixels.
    texture->setAliasTexParameters();
    Sprite* pattern = Sprite::createWithTexture(texture);
    texture->release();
    if (pattern == nullptr) {
        return false;
    }
    pattern->setName("layout-check-pattern");
    // The cameras that draw the screen must draw the pattern too, or the capture would have
    // nothing under the screen.
    pattern->setCameraMask(screen->getCameraMask());
    // The top-left corner on the view's: the cells count from there, as showsAt reads them.
    Node* parent = screen->getParent();
    const Vec2 topLeft(view.getMinX(), view.getMaxY());
    const Vec2 bottomRight(view.getMinX() + float(columns) * kCellPoints,
                           view.getMaxY() - float(rows) * kCellPoints);
    Node* host = parent != nullptr ? parent : screen;
    // The corners are converted into the host's space because the sprite is placed there: under a
    // host scaled by 2, a cell of 8 world points is 4 local units.
    const Vec2 localTopLeft = host->convertToNodeSpace(topLeft);
    const Vec2 localBottomRight = host->convertToNodeSpace(bottomRight);
    pattern->setAnchorPoint(Vec2(0.0f, 1.0f));
    pattern->setPositionXY(localTopLeft.x, localTopLeft.y);
    pattern->setScaleX((localBottomRight.x - localTopLeft.x) / float(columns));
    pattern->setScaleY((localTopLeft.y - localBottomRight.y) / float(rows));
    if (parent != nullptr) {
        parent->addChildWithZ(pattern, screen->getLocalZOrder());
        // Drawn just before the screen: same z, an earlier arrival.
        pattern->setOrderOfArrival(screen->getOrderOfArrival() - 1);
    } else {
        screen->addChildWithZ(pattern, -0x40000000);
    }
    _pattern = pattern;
    // Its own reference keeps _pattern valid for remove even if the scene drops the sprite
    // earlier.
    _pattern->retain();
    return true;
}

void TestPattern::remove() {
    if (_pattern != nullptr) {
        _pattern->removeFromParentAndCleanup(true);
        _pattern->release();
        _pattern = nullptr;
    }
}

bool TestPattern::showsAt(const Picture& picture, int x, int y) {
    const float cellPixels = kCellPoints * picture.pixelsPerPoint();
    // At 2 pixels per point a cell is 16 pixels, so pixel (20, 5) falls in cell (1, 0), whose odd
    // sum means lime.
    const uint8_t* expected = colourOfCell(int(float(x) / cellPixels), int(float(y) / cellPixels));
    const uint8_t* pixel = picture.at(x, y);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pixel[c]) - int(expected[c])) > kTolerance) {
            return false;
        }
    }
    return true;
}

int TestPattern::strengthAt(const Picture& overPattern, const Picture& overSwapped, int x, int y) {
    // Magenta and lime differ by 255 in every channel: what a screen lets through of them differs by its
    // share of 255 in each.
    const uint8_t* a = overPattern.at(x, y);
    const uint8_t* b = overSwapped.at(x, y);
    // The largest channel counts, so a screen that holds back one colour still reports what the
    // others let through: a grey layer of 80% opacity gives 51.
    return std::max(
        {std::abs(int(a[0]) - int(b[0])), std::abs(int(a[1]) - int(b[1])), std::abs(int(a[2]) - int(b[2]))});
}

} // namespace tessel::layoutcheck
