// The render-texture node on the headless surface: it shows its children through its sprite, moves and
// animates the sprite, switches looks, and rebuilds itself when the renderer is re-created.
#include "widgets/RTTNode.h"

#include <gtest/gtest.h>

#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ShaderFixture.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "widgets/QxProgramMgr.h"

namespace tessel::test {
namespace {

class RTTNodes : public ShaderFixture {
protected:
    // A 64 x 64 texture shown over the whole surface, with a white 16 x 16 square at its centre.
    RTTNode* squareTexture() {
        RTTNode* rtt = RTTNode::create(64, 64);
        EXPECT_NE(rtt, nullptr);
        if (rtt == nullptr) {
            return nullptr;
        }
        Sprite* square = Sprite::createWithTexture(loadSheetTexture(SheetImage(16, 16, kWhite), "white.png"));
        square->setPositionXY(32, 32);
        rtt->addChild(square);
        rtt->setPositionXY(32, 32);
        scene()->addChild(rtt);
        return rtt;
    }
    static void recreateRenderer() {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
    }
};

TEST_F(RTTNodes, ItShowsItsChildrenEveryFrameAlsoAfterTheRendererIsRecreated) {
    RTTNode* rtt = squareTexture();
    ASSERT_NE(rtt, nullptr);
    EXPECT_TRUE(rtt->isAutoDraw());
    EXPECT_EQ(rtt->getClearFlags(), GLbitfield(GL_COLOR_BUFFER_BIT));
    EXPECT_EQ(rtt->getPosition(), Vec2::ZERO); // the sprite moved, not the node
    EXPECT_EQ(rtt->getSprite()->getPosition(), Vec2(32, 32));
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kWhite, 4)) << std::hex << pixelAt(32, 32);
    EXPECT_EQ(pixelAt(4, 4) & 0xFF, 0u); // the transparent clear

    rtt->setShaderMode(1, false);
    GLProgram* blur = QxProgramMgr::getInstance()->getProgram(kShaderBlur);
    recreateRenderer();
    EXPECT_EQ(rtt->getSprite()->getPosition(), Vec2(32, 32));
    EXPECT_TRUE(rtt->isAutoDraw());
    EXPECT_EQ(rtt->getShaderMode(), 1);
    EXPECT_EQ(rtt->getSprite()->getGLProgramState()->getGLProgram(), blur);
    ASSERT_EQ(rtt->getChildrenCount(), 2); // the square and the new sprite
    rtt->setShaderMode(0, false);
    rtt->getChildren().at(0)->setColor(ColorRGB(0, 0, 255)); // this frame's drawing shows
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kBlue, 4)) << std::hex << pixelAt(32, 32);
}

TEST_F(RTTNodes, ModesInstallTheirLooksAndOnlyForceRepeatsTheCurrentOne) {
    RTTNode* rtt = squareTexture();
    ASSERT_NE(rtt, nullptr);
    Sprite* sprite = rtt->getSprite();
    rtt->setShaderMode(2, false);
    GLProgramState* sweep = sprite->getGLProgramState();
    EXPECT_EQ(sweep->getGLProgram(), QxProgramMgr::getInstance()->getProgram(kShaderGradualAlpha));
    EXPECT_FLOAT_EQ(uniformFloat(sweep, "time"), 0.0f);
    rtt->setShaderMode(2, false);
    EXPECT_EQ(sprite->getGLProgramState(), sweep);
    rtt->setShaderMode(2, true);
    EXPECT_NE(sprite->getGLProgramState(), sweep);
    rtt->setShaderMode(9, false);
    EXPECT_EQ(rtt->getShaderMode(), 9);
    rtt->setShaderMode(0, false);
    EXPECT_EQ(sprite->getGLProgramState(), QxProgramMgr::getInstance()->getDefaultProgramState());
}

TEST_F(RTTNodes, ActionsRunOnTheSprite) {
    RTTNode* rtt = squareTexture();
    ASSERT_NE(rtt, nullptr);
    rtt->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    frame(0.0f);
    frames(0.2f);
    EXPECT_EQ(rtt->getSprite()->getPosition(), Vec2(42, 32));
    EXPECT_EQ(rtt->getPosition(), Vec2::ZERO);
}

TEST_F(RTTNodes, AGoneNodeNoLongerHearsTheRenderer) {
    RTTNode* rtt = squareTexture();
    ASSERT_NE(rtt, nullptr);
    rtt->removeFromParent();
    endFrame();
    recreateRenderer(); // would reach the freed node if its listener stayed
}

} // namespace
} // namespace tessel::test
