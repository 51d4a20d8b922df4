// QxSprite's culling on the headless surface (64 x 64 points): what it queues under the default camera
// as it moves off and onto the screen, and under a second camera, which every node passes.
#include "widgets/QxSprite.h"

#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "WidgetSceneTest.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "widgets/ScreenAnchors.h"

namespace tessel::test {
namespace {

class QxSpriteCulling : public WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        addFrame("tile.png", 8, 8);
        sprite = qxui::QxSprite::create("tile.png", true);
        ASSERT_NE(sprite, nullptr);
        scene()->addChild(sprite);
    }
    // Draw calls of one frame; the default camera is as the last frame left it.
    uint64_t drawnAt(float x, float y) {
        sprite->setPositionXY(x, y);
        return renderScene();
    }
    qxui::QxSprite* sprite = nullptr;
};

TEST_F(QxSpriteCulling, ASpriteOffTheScreenQueuesNothingAndOneOverlappingAnEdgeDraws) {
    ASSERT_TRUE(rectIs(ScreenAnchors::visibleRect(), 0, 0, 64, 64));
    struct Row {
        const char* what;
        float x, y;
        bool draws;
    };
    // The sprite is 8 x 8 about its position: it shows while its centre is within 4 of the rectangle.
    const Row rows[] = {{"inside", 32, 32, true},
                        {"past the right edge", 69, 32, false},
                        {"overlapping the right", 67, 32, true},
                        {"below", 32, -5, false},
                        {"on the bottom edge", 32, -4, true},
                        {"past the left", -4.5f, 32, false},
                        {"past the top", 32, 68.5f, false},
                        {"back inside", 10, 10, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(drawnAt(row.x, row.y), row.draws ? 1u : 0u);
        EXPECT_EQ(sprite->isInsideBounds(), row.draws);
        // A frame without a change keeps the answer.
        EXPECT_EQ(renderScene(), row.draws ? 1u : 0u);
    }
}

TEST_F(QxSpriteCulling, ARotatedOrScaledSpriteIsTestedByItsProjectedSize) {
    sprite->setScale(4.0f); // 32 x 32
    EXPECT_EQ(drawnAt(79, 32), 1u);
    EXPECT_EQ(drawnAt(81, 32), 0u);
    sprite->setScale(1.0f);
    sprite->setRotation(45.0f); // a diamond about 11.3 wide
    EXPECT_EQ(drawnAt(69.5f, 32), 1u);
    EXPECT_EQ(drawnAt(70, 32), 0u);
}

TEST_F(QxSpriteCulling, UnderASecondCameraEverySpriteDraws) {
    Camera* second = Camera::create();
    ASSERT_NE(second, nullptr);
    second->setCameraFlag(2); // the default camera is flag 1
    scene()->addChild(second);
    sprite->setCameraMask(2);
    EXPECT_EQ(drawnAt(200, 200), 1u);
    EXPECT_TRUE(sprite->isInsideBounds());
    // Back under the default camera it is tested again once it moves.
    sprite->setCameraMask(1);
    EXPECT_EQ(drawnAt(201, 200), 0u);
}

TEST_F(QxSpriteCulling, AMissingFrameOrFileGivesAnEmptySpriteAndALogLine) {
    qxui::QxSprite* missing = qxui::QxSprite::create("none.png", true);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(log.sawLineContaining("qxsprite: no sprite frame 'none.png'"));
    EXPECT_NE(qxui::QxSprite::create("none.png", false), nullptr);
    EXPECT_TRUE(log.sawLineContaining("qxsprite: no image file 'none.png'"));
    scene()->addChild(missing);
    renderScene();
}

} // namespace
} // namespace tessel::test
