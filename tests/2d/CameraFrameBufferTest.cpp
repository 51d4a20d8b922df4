// A camera with a frame buffer draws the scene's nodes it shows into that buffer, and the cameras
// without one keep drawing into the window: read back pixel by pixel on the headless surface.
#include <gtest/gtest.h>

#include <cstdint>

#include "2d/Camera.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "SpriteTestSupport.h"
#include "renderer/FrameBuffer.h"
#include "renderer/RenderTarget.h"
#include "support/SurfaceView.h"

namespace tessel::test {
namespace {

using experimental::FrameBuffer;
using experimental::RenderTarget;

constexpr int kSize = GlTestContext::kWidthInPixels;
constexpr uint32_t kFrameRed = 0xFF0000FFu;
constexpr uint32_t kFrameBlue = 0x0000FFFFu;
constexpr uint16_t kOffScreenFlag = 2;

RgbaPixels readFrameBuffer(FrameBuffer* frameBuffer) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getFBO());
    RgbaPixels pixels = readPixels(0, 0, frameBuffer->getWidth(), frameBuffer->getHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

class CameraFrameBufferTest : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The window's frame buffer, as the director wraps it when it installs a view.
        _default = FrameBuffer::getOrCreateDefaultFBO(&_view);
        ASSERT_NE(_default, nullptr);
        _default->retain();
    }
    void TearDown() override {
        if (_default) {
            _default->release();
        }
        SpriteSceneTest::TearDown();
    }

    // An off-screen frame buffer of the surface's size, cleared to transparent black.
    static FrameBuffer* offScreen() {
        FrameBuffer* frameBuffer = FrameBuffer::create(kSize, kSize);
        EXPECT_NE(frameBuffer, nullptr);
        if (frameBuffer) {
            EXPECT_TRUE(frameBuffer->attachRenderTarget(RenderTarget::create(kSize, kSize)));
            frameBuffer->setClearColor(ColorRGBAF(0, 0, 0, 0));
            frameBuffer->clearFBO();
        }
        return frameBuffer;
    }

private:
    SurfaceView _view;
    FrameBuffer* _default = nullptr;
};

TEST_F(CameraFrameBufferTest, ACameraWithAFrameBufferDrawsItsNodesIntoItAndTheDefaultCameraIntoTheWindow) {
    FrameBuffer* frameBuffer = offScreen();
    ASSERT_NE(frameBuffer, nullptr);
    Camera* camera = Camera::create();
    ASSERT_NE(camera, nullptr);
    camera->setCameraFlag(kOffScreenFlag);
    camera->setBackgroundBrush(nullptr);
    camera->setFrameBufferObject(frameBuffer);
    EXPECT_EQ(camera->getFrameBufferObject(), frameBuffer);
    // Depth 1: after the default camera, so that a camera that did not bind its own draws into the window.
    camera->setDepth(1);
    scene()->addChild(camera);

    LayerColor* red = LayerColor::createWithColor(ColorRGBA(255, 0, 0, 255));
    red->setCameraMask(kOffScreenFlag);
    scene()->addChild(red);
    LayerColor* blue = LayerColor::createWithColor(ColorRGBA(0, 0, 255, 255));
    scene()->addChild(blue);

    renderScene();

    EXPECT_TRUE(pixelsMatch(readFrameBuffer(frameBuffer), RgbaPixels::filled(kSize, kSize, kFrameRed), 0))
        << "the camera's own frame buffer holds the red layer only";
    EXPECT_TRUE(pixelsMatch(readPixels(0, 0, kSize, kSize), RgbaPixels::filled(kSize, kSize, kFrameBlue), 0))
        << "the window holds the blue layer of the default camera and nothing of the red one";
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), FrameBuffer::getOrCreateDefaultFBO(nullptr)->getFBO())
        << "the window's frame buffer is bound again after the camera drew";

    camera->setFrameBufferObject(nullptr);
    scene()->removeChild(camera);
}

} // namespace
} // namespace tessel::test
