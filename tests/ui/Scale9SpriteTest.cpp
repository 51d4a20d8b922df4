// Nine-slice sprites by pixels: a generated image with one colour per region, drawn at 300 x 120 points
// (scaled down to fit the 64 x 64 surface), from a file and from a ".9.png" with its marker border.
#include "ui/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using ui::Scale9Sprite;

// The colour of region (row, column), row 0 the top.
constexpr uint32_t kRegion[3][3] = {
    {0xFF0000FF, 0x00FF00FF, 0x0000FFFF},
    {0xFFFF00FF, 0xFF00FFFF, 0x00FFFFFF},
    {0x800000FF, 0x008000FF, 0x000080FF},
};

// 90 x 90 pixels in 30-pixel regions; with `border`, 92 x 92 with a one-pixel ".9.png" border whose top
// and left markers cover the centre region.
SheetImage nineRegions(bool border) {
    const int b = border ? 1 : 0;
    SheetImage image(90 + 2 * b, 90 + 2 * b, kClear);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            image.fill(b + column * 30, b + row * 30, 30, 30, kRegion[row][column]);
        }
    }
    if (border) {
        image.fill(31, 0, 30, 1, 0x000000FF);
        image.fill(0, 31, 1, 30, 0x000000FF);
    }
    return image;
}

class Scale9Drawing : public SpriteSceneTest {
protected:
    // Shows the sprite at 300 x 120 points, scaled by 0.2 with its lower-left corner at pixel (2, 2):
    // corners of 6 x 6 pixels, the centre 48 x 12.
    void show(Scale9Sprite* sprite) {
        ASSERT_NE(sprite, nullptr);
        sprite->setContentSize(Size(300, 120));
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPositionXY(2, 2);
        sprite->setScale(0.2f);
        scene()->addChild(sprite);
        renderScene();
    }
    // One sample inside each region: columns at x 4, 30, 59 and rows (from the top) at y 23, 14, 4.
    void expectRegions(uint32_t (*transform)(uint32_t) = nullptr) {
        const int xs[3] = {4, 30, 59};
        const int ys[3] = {23, 14, 4};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
                const uint32_t want = transform ? transform(kRegion[row][column]) : kRegion[row][column];
                EXPECT_TRUE(colourNear(pixelAt(xs[column], ys[row]), want, 2))
                    << std::hex << pixelAt(xs[column], ys[row]) << " instead of " << want;
            }
        }
        // Corners keep their size: the 6th pixel is still the corner; the edge starts at the 7th (whose
        // first and last pixels blend with the corner texels under linear filtering, so one in).
        auto colour = [transform](uint32_t rgba) { return transform ? transform(rgba) : rgba; };
        EXPECT_TRUE(colourNear(pixelAt(7, 3), colour(kRegion[2][0]), 2));
        EXPECT_TRUE(colourNear(pixelAt(9, 3), colour(kRegion[2][1]), 2));
        EXPECT_TRUE(colourNear(pixelAt(54, 3), colour(kRegion[2][1]), 2));
        EXPECT_TRUE(colourNear(pixelAt(56, 3), colour(kRegion[2][2]), 2));
        EXPECT_EQ(pixelAt(62, 14), kClear) << "nothing past the content size";
        EXPECT_EQ(pixelAt(30, 26), kClear);
    }
};

TEST_F(Scale9Drawing, ZeroInsetsMeanThirdsWithUnscaledCornersAndStretchedEdges) {
    writePng(folder.file("nine.png"), nineRegions(false));
    Scale9Sprite* sprite = Scale9Sprite::createWithFile(folder.file("nine.png"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(rectIs(sprite->getCapInsets(), 0, 0, 0, 0));
    EXPECT_EQ(sprite->getSlices().size(), 9u);
    show(sprite);
    expectRegions();
}

TEST_F(Scale9Drawing, ANinePatchImageGivesTheSamePixelsWithoutItsMarkers) {
    writePng(folder.file("nine.9.png"), nineRegions(true));
    Scale9Sprite* sprite = Scale9Sprite::createWithFile(folder.file("nine.9.png"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 90, 90)) << "the marker border is not content";
    show(sprite);
    expectRegions();
}

TEST_F(Scale9Drawing, ARotatedSheetFrameGivesTheSamePixelsAsTheFile) {
    // The 90 x 90 picture stored turned 90 degrees clockwise at (3, 5) of a sheet: its top row is the
    // stored right column.
    const SheetImage picture = nineRegions(false);
    SheetImage sheet(128, 128, kClear);
    for (int sy = 0; sy < 90; ++sy) {
        for (int sx = 0; sx < 90; ++sx) {
            sheet.at(3 + sx, 5 + sy) = picture.pixels[size_t((89 - sx) * 90 + sy)];
        }
    }
    ASSERT_TRUE(writePng(folder.path() / "nine-sheet.png", sheet));
    const std::string frame = plistDict({{"frame", plistString("{{3,5},{90,90}}")},
                                         {"offset", plistString("{0,0}")},
                                         {"rotated", plistBool(true)},
                                         {"sourceSize", plistString("{90,90}")}});
    const std::string metadata = plistDict({{"format", plistInteger(2)}, {"size", plistString("{128,128}")}});
    ASSERT_TRUE(writeText(
        folder.path() / "nine-sheet.plist",
        plistDocument(plistDict({{"frames", plistDict({{"nine.png", frame}})}, {"metadata", metadata}}))));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("nine-sheet.plist"));
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("nine.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 90, 90));
    show(sprite);
    expectRegions();
}

// A trimmed frame draws where its untrimmed picture would: the picture's top 6 rows and right 4 columns
// are transparent, so the sheet stores the 86 x 84 rest, turned 90 degrees clockwise, with the offset
// (-2, -3) (y up) that places it back in the 90 x 90 box.
TEST_F(Scale9Drawing, ARotatedTrimmedSheetFrameDrawsLikeItsUntrimmedPicture) {
    SheetImage picture = nineRegions(false);
    picture.fill(0, 0, 90, 6, kClear);
    picture.fill(86, 0, 4, 90, kClear);
    writePng(folder.file("margins.png"), picture);
    show(Scale9Sprite::createWithFile(folder.file("margins.png")));
    std::vector<uint32_t> untrimmed;
    for (int y = 0; y < GlTestContext::kHeightInPixels; ++y) {
        for (int x = 0; x < GlTestContext::kWidthInPixels; ++x) {
            untrimmed.push_back(pixelAt(x, y));
        }
    }
    scene()->removeAllChildren();

    constexpr int kTrimmedWidth = 86, kTrimmedHeight = 84;
    SheetImage sheet(128, 128, kClear);
    for (int sy = 0; sy < kTrimmedWidth; ++sy) {
        for (int sx = 0; sx < kTrimmedHeight; ++sx) {
            sheet.at(3 + sx, 5 + sy) = picture.at(sy, 6 + (kTrimmedHeight - 1 - sx));
        }
    }
    ASSERT_TRUE(writePng(folder.path() / "trim-sheet.png", sheet));
    const std::string frame = plistDict({{"frame", plistString("{{3,5},{86,84}}")},
                                         {"offset", plistString("{-2,-3}")},
                                         {"rotated", plistBool(true)},
                                         {"sourceSize", plistString("{90,90}")}});
    const std::string metadata = plistDict({{"format", plistInteger(2)}, {"size", plistString("{128,128}")}});
    ASSERT_TRUE(writeText(
        folder.path() / "trim-sheet.plist",
        plistDocument(plistDict({{"frames", plistDict({{"margins.png", frame}})}, {"metadata", metadata}}))));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("trim-sheet.plist"));
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("margins.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 90, 90));
    show(sprite);
    int differing = 0;
    for (int y = 0; y < GlTestContext::kHeightInPixels; ++y) {
        for (int x = 0; x < GlTestContext::kWidthInPixels; ++x) {
            const uint32_t want = untrimmed[size_t(y * GlTestContext::kWidthInPixels + x)];
            if (!colourNear(pixelAt(x, y), want, 2) && ++differing <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixelAt(x, y)
                              << " instead of " << want;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

uint32_t grey(uint32_t rgba) {
    const float r = float(rgba >> 24 & 0xFF);
    const float g = float(rgba >> 16 & 0xFF);
    const float b = float(rgba >> 8 & 0xFF);
    const auto v = uint32_t(std::lround(0.2126f * r + 0.7152f * g + 0.0722f * b));
    return v << 24 | v << 16 | v << 8 | 0xFF;
}

TEST_F(Scale9Drawing, TheGreyStateOutlivesSwitchingNineSliceOffAndOn) {
    writePng(folder.file("nine.png"), nineRegions(false));
    Scale9Sprite* sprite = Scale9Sprite::createWithFile(folder.file("nine.png"));
    ASSERT_NE(sprite, nullptr);
    sprite->setState(Scale9Sprite::State::GRAY);
    sprite->setScale9Enabled(false);
    sprite->setScale9Enabled(true);
    show(sprite);
    expectRegions(grey);
}

TEST_F(Scale9Drawing, ColourReachesTheSlicesAndNewInsetsKeepTheContentSize) {
    writePng(folder.file("nine.png"), nineRegions(false));
    Scale9Sprite* sprite = Scale9Sprite::createWithFile(folder.file("nine.png"));
    ASSERT_NE(sprite, nullptr);
    sprite->setContentSize(Size(300, 120));
    sprite->setCapInsets(Rect(30, 30, 30, 30));
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 300, 120));
    sprite->setColor(ColorRGB{0, 255, 255}); // takes the red away
    sprite->setContentSize(Size(0, 0));
    sprite->setContentSize(Size(300, 120));
    show(sprite);
    EXPECT_TRUE(colourNear(pixelAt(30, 14), 0x0000FFFF, 2)) << "magenta without red is blue";
    EXPECT_TRUE(colourNear(pixelAt(4, 23), 0x000000FF, 2)) << "red without red is black";
}

TEST_F(Scale9Drawing, ASizeBelowTheCornersHidesTheStretchInsteadOfMirroringIt) {
    writePng(folder.file("nine.png"), nineRegions(false));
    Scale9Sprite* sprite = Scale9Sprite::createWithFile(folder.file("nine.png"));
    ASSERT_NE(sprite, nullptr);
    sprite->setContentSize(Size(40, 40));
    sprite->prepareSlicesForVisit();
    for (Sprite* slice : sprite->getSlices()) {
        EXPECT_GE(slice->getScaleX(), 0.0f);
        EXPECT_GE(slice->getScaleY(), 0.0f);
        EXPECT_TRUE(std::isfinite(slice->getPositionX()) && std::isfinite(slice->getPositionY()));
    }
}

TEST_F(Scale9Drawing, AMissingFileOrFrameGivesNullWithALogLine) {
    LogCapture capture;
    EXPECT_EQ(Scale9Sprite::createWithFile(folder.file("none.png")), nullptr);
    EXPECT_TRUE(capture.sawLineContaining("none.png"));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-frame"), nullptr);
    EXPECT_TRUE(capture.sawLineContaining("Could not allocate Scale9Sprite()"));
}

} // namespace
} // namespace tessel::test
