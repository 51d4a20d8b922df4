// Progress timers on the headless surface: radial sweeps and bars read back as pixels, the geometry
// they build, the clamped percentage, and a rotated sheet frame.
#include "2d/ProgressTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "SpriteTestSupport.h"

namespace tessel::test {
namespace {

using Point = std::pair<int, int>;

// Centres of the quadrants of a 32 x 32 timer centred on the surface (it covers 16 to 48).
constexpr Point kTopRight{40, 40};
constexpr Point kTopLeft{24, 40};
constexpr Point kBottomLeft{24, 24};
constexpr Point kBottomRight{40, 24};

// Each test adds its own timer to the fixture's scene, changes it, renders, and then reads single
// pixels back. Pixel (x, y) spans x to x + 1 with y counted upwards, so the timer's 16 to 48 means
// pixels 16 to 47.
class ProgressTimerTest : public SpriteSceneTest {
protected:
    // Reports a failed load with EXPECT, because ASSERT cannot be used in a function that returns
    // a value. The result may therefore be null, and each caller checks it with ASSERT before
    // using it.
    ProgressTimer* addTimer() {
        Texture2D* texture = loadSheetTexture(SheetImage(32, 32, kWhite), "white.png");
        Sprite* sprite = texture != nullptr ? Sprite::createWithTexture(texture) : nullptr;
        ProgressTimer* timer = sprite != nullptr ? ProgressTimer::create(sprite) : nullptr;
        EXPECT_NE(timer, nullptr);
        if (timer != nullptr) {
            timer->setPositionXY(32, 32);
            scene()->addChild(timer);
        }
        return timer;
    }

    // Colours are compared exactly, so the points must lie clear of slanted edges. It reads what
    // was last drawn, so renderScene has to come first.
    static void expectCovered(const std::vector<Point>& covered, const std::vector<Point>& empty) {
        for (auto [x, y] : covered) {
            EXPECT_EQ(pixelAt(x, y), kWhite) << "covered at (" << x << ", " << y << ")";
        }
        for (auto [x, y] : empty) {
            EXPECT_EQ(pixelAt(x, y), kClear) << "empty at (" << x << ", " << y << ")";
        }
    }
};

TEST_F(ProgressTimerTest, RadialSweepsCoverTheQuartersOfTheClock) {
    const struct {
        const char* name;
        float percentage;
        bool reversed;
        // The counts fit a fan of centre, start point and hand, plus one vertex for each corner
        // the hand has passed: 25 % passes one corner (4), 75 % three (6) and 100 % all four (7).
        int vertexCount;
        // Points such as (33, 46) and (46, 33) sit one pixel inside the two straight edges of the
        // sweep, so a start or a hand that is a few degrees out shows up as well as a wrong
        // quarter.
        std::vector<Point> covered;
        std::vector<Point> empty;
    } rows[] = {
        {"25 %: 12 to 3 o'clock",
         25,
         false,
         4,
         {kTopRight, {33, 46}, {46, 33}},
         {kTopLeft, kBottomLeft, kBottomRight}},
        {"reversed 25 %: 12 to 9 o'clock",
         25,
         true,
         4,
         {kTopLeft, {31, 46}, {18, 33}},
         {kTopRight, kBottomLeft, kBottomRight}},
        {"75 %: all but 9 to 12", 75, false, 6, {kTopRight, kBottomRight, kBottomLeft}, {kTopLeft}},
        {"100 %: the whole sprite",
         100,
         false,
         7,
         {kTopRight, kTopLeft, kBottomLeft, kBottomRight, {17, 17}, {47, 47}},
         {{12, 32}, {52, 32}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProgressTimer* timer = addTimer();
        ASSERT_NE(timer, nullptr);
        timer->setReverseDirection(row.reversed);
        // The percentage is set last because a changed percentage builds the geometry, which
        // should then see the direction already chosen.
        timer->setPercentage(row.percentage);
        EXPECT_EQ(timer->getVertexCount(), row.vertexCount);
        EXPECT_EQ(renderScene(), 1u);
        expectCovered(row.covered, row.empty);
        // Without this the next row would draw over the timers of the rows before it, and its
        // empty points could be white. The timer must not be used after this.
        scene()->removeAllChildren();
    }
}

TEST_F(ProgressTimerTest, RadialAtZeroBuildsADegenerateFanAndDrawsNothing) {
    ProgressTimer* timer = addTimer();
    ASSERT_NE(timer, nullptr);
    renderScene();
    EXPECT_EQ(timer->getVertexCount(), 0) << "nothing is built before the first change";
    // Passing through 50 makes the 0 a real change, since a percentage equal to the stored one
    // builds nothing.
    timer->setPercentage(50);
    timer->setPercentage(0);
    ASSERT_EQ(timer->getVertexCount(), 3);
    // At 0 the hand still lies on the start point, so the two outer vertices are equal and the
    // only triangle has no area.
    const ColoredVertex2D* v = timer->getVertexData();
    EXPECT_EQ(v[1].vertices, v[2].vertices);
    renderScene();
    expectCovered({}, {kTopRight, kTopLeft, kBottomLeft, kBottomRight, {32, 40}});
}

TEST_F(ProgressTimerTest, BarsGrowFromTheMidpointByTheChangeRate) {
    const struct {
        const char* name;
        // The midpoint is a fraction of the sprite, with (0, 0) at the bottom left. The rate says
        // how far each axis follows the percentage: at 1 the bar's side is the percentage of the
        // sprite's side, at 0 it stays full. With rate (1, 1), 50 % of 32 is 16 on both axes, so
        // the centred bar covers 24 to 40 each way.
        Vec2 midpoint;
        Vec2 rate;
        float percentage;
        bool reversed;
        // A plain bar is one quad of 4 vertices. Reversed, the bar is what is left out: at 50 %
        // the gap is x 24 to 40, which leaves two strips, 16 to 24 and 40 to 48, hence 8 vertices
        // and 2 draws.
        int vertexCount;
        uint64_t draws;
        std::vector<Point> covered;
        std::vector<Point> empty;
    } rows[] = {
        {"left half at full height",
         {0, 0.5f},
         {1, 0},
         50,
         false,
         4,
         1,
         {{17, 17}, {30, 47}, {17, 47}},
         {{34, 32}, {46, 17}}},
        // Centred on the right edge, the bar is pushed back inside: the right 30 % (x 38.4 to 48).
        {"right 30 %", {1, 0.5f}, {1, 0}, 30, false, 4, 1, {{40, 17}, {47, 47}}, {{36, 32}, {24, 32}}},
        {"both axes from the centre",
         {0.5f, 0.5f},
         {1, 1},
         50,
         false,
         4,
         1,
         {{32, 32}, {25, 25}, {39, 39}},
         {{20, 20}, {44, 44}, {20, 32}}},
        {"reversed: all but the middle half",
         {0.5f, 0.5f},
         {1, 0},
         50,
         true,
         8,
         2,
         {{18, 32}, {46, 32}, {23, 47}},
         {{32, 32}, {26, 17}, {38, 47}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProgressTimer* timer = addTimer();
        ASSERT_NE(timer, nullptr);
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(row.midpoint);
        timer->setBarChangeRate(row.rate);
        timer->setReverseDirection(row.reversed);
        // This has to follow setType, which drops the geometry; the changed percentage then builds
        // it for the bar.
        timer->setPercentage(row.percentage);
        EXPECT_EQ(timer->getVertexCount(), row.vertexCount);
        EXPECT_EQ(renderScene(), row.draws);
        expectCovered(row.covered, row.empty);
        scene()->removeAllChildren();
    }
}

TEST_F(ProgressTimerTest, PercentageAndMidpointAreClampedAndAnUnchangedValueRebuildsNothing) {
    ProgressTimer* timer = addTimer();
    ASSERT_NE(timer, nullptr);
    const struct {
        float given;
        float stored;
    } rows[] = {{150, 100}, {-5, 0}, {42.5f, 42.5f}, {100, 100}};
    for (const auto& row : rows) {
        timer->setPercentage(row.given);
        EXPECT_EQ(timer->getPercentage(), row.stored) << "given " << row.given;
    }
    // Each axis is clamped to 0 to 1 by itself: -1 becomes 0 and 2 becomes 1.
    timer->setMidpoint(Vec2(-1, 2));
    EXPECT_EQ(timer->getMidpoint(), Vec2(0, 1));

    // The table left 100 stored, so 50 is a change and builds the radial geometry that the change
    // of type is to drop.
    timer->setPercentage(50);
    EXPECT_GT(timer->getVertexCount(), 0);
    // A change of type drops the geometry; the same percentage again does not build it.
    timer->setType(ProgressTimer::Type::BAR);
    EXPECT_EQ(timer->getVertexCount(), 0);
    timer->setPercentage(50);
    EXPECT_EQ(timer->getVertexCount(), 0);
    // The stored 50 survived the change of type, which is why only a different value such as 60
    // brings the geometry back, now as the 4 vertices of a bar.
    timer->setPercentage(60);
    EXPECT_EQ(timer->getVertexCount(), 4);
}

TEST_F(ProgressTimerTest, AReversedSweepNearlyDoneWithAnOffCentreMidpointCoversNearlyEverything) {
    ProgressTimer* timer = addTimer();
    ASSERT_NE(timer, nullptr);
    // This puts the midpoint at x 16 + 0.25 * 32 = 24, y 32, so 12 o'clock is the point (24, 48)
    // on the top edge.
    timer->setMidpoint(Vec2(0.25f, 0.5f));
    timer->setReverseDirection(true);
    // The hand is back on the top edge just right of 12 o'clock: every corner lies behind it.
    timer->setPercentage(99);
    // The missing 1 % is 3.6 degrees, which at the top edge, 16 above the midpoint, is a gap only
    // about 1 wide, from x 24 to 25. All four corners are passed, so the count is 3 + 4 = 7, as
    // for a full sweep.
    EXPECT_EQ(timer->getVertexCount(), 7);
    renderScene();
    // (24, 40) lies on the 12 o'clock line of this midpoint; (20, 40) is left of it.
    expectCovered({kTopRight, {20, 40}, kBottomLeft, kBottomRight}, {});
}

TEST_F(ProgressTimerTest, ARotatedSheetFrameShowsUpright) {
    // Both files must be on disk before the cache is asked to load them.
    ASSERT_TRUE(writePng(folder.path() / "sheet.png", QuadrantSheet::image()));
    ASSERT_TRUE(writeText(folder.path() / "sheet.plist", QuadrantSheet::plist(2, "")));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("rotated.png");
    ASSERT_NE(sprite, nullptr);
    // If the frame were not rotated, the pixel checks below could pass without testing the
    // rotation.
    ASSERT_TRUE(sprite->isTextureRectRotated());
    ProgressTimer* timer = ProgressTimer::create(sprite);
    ASSERT_NE(timer, nullptr);
    // The 8 x 4 picture scaled to 32 x 16, over x 16 to 48 and y 24 to 40.
    timer->setScale(4);
    timer->setPositionXY(32, 32);
    scene()->addChild(timer);
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    // Half of the width shows x 16 to 32. The points at x 20 fall in it, one above and one below
    // the middle line y 32, so a bar that filled along the sheet's axes instead of the picture's
    // would give other colours.
    timer->setPercentage(50);
    renderScene();
    EXPECT_EQ(pixelAt(20, 36), kRed) << "top left of the picture";
    EXPECT_EQ(pixelAt(20, 28), kBlue) << "bottom left";
    EXPECT_EQ(pixelAt(44, 36), kClear) << "the right half is not shown";
}

} // namespace
} // namespace tessel::test
