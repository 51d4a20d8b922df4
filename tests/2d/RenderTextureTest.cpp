// Render textures on the headless surface: a sprite drawn into one and read back from its frame buffer
// and through its sprite, auto draw with and without a clear, an auto-draw pass left out while what it
// would draw is what the texture holds, storage sizes, the buffers it deletes,
// refused sizes, and a clipping node drawn inside one with a depth/stencil buffer.
#include "2d/RenderTexture.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ClippingNode.h"
#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

class RenderTextureTest : public SpriteSceneTest {
protected:
    // Makes a 4 x 4 white sprite centred on (x, y). A function that returns a value cannot use the
    // ASSERT macros, so a failed load records a failure and returns null; callers check the result
    // before they use it.
    Sprite* whiteSquare(float x, float y) {
        Texture2D* texture = loadSheetTexture(SheetImage(4, 4, kWhite), "white.png");
        Sprite* sprite = texture != nullptr ? Sprite::createWithTexture(texture) : nullptr;
        EXPECT_NE(sprite, nullptr);
        if (sprite != nullptr) {
            sprite->setPositionXY(x, y);
        }
        return sprite;
    }
};

// Draws into the texture by hand and reads the same picture back twice, first from the texture's
// own frame buffer and then from the screen. The two readings separate a fault in drawing into the
// texture from one in showing it, such as a picture that comes out upside down.
TEST_F(RenderTextureTest, ASpriteDrawnIntoItReadsBackFromTheFrameBufferAndShowsUprightOnScreen) {
    ASSERT_TRUE(writePng(folder.path() / "sheet.png", QuadrantSheet::image()));
    ASSERT_TRUE(writeText(folder.path() / "sheet.plist", QuadrantSheet::plist(2, "")));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("sheet.plist"));
    Sprite* quadrants = Sprite::createWithSpriteFrameName("upright.png");
    ASSERT_NE(quadrants, nullptr);
    quadrants->setScale(4); // 32 x 32 over the whole texture
    // At scale 4 the 8 x 8 frame measures 32 x 32, so centring it on (16, 16) covers the texture
    // from 0 to 32 on both axes, and each quadrant is 16 pixels wide.
    quadrants->setPositionXY(16, 16);

    RenderTexture* target = RenderTexture::create(32, 32);
    ASSERT_NE(target, nullptr);
    // The sprite is visited between beginWithClear() and end() so that its drawing goes to the
    // texture and not to the screen. The pixels are read after render(), once the renderer has
    // worked through what was queued.
    target->beginWithClear(0, 0, 0, 0);
    quadrants->visitDefault();
    target->end();
    renderer()->render();

    // glReadPixels reads from the bound frame buffer, so the texture's has to be bound for these
    // four checks. Binding 0 afterwards sends the later reads back to the surface.
    glBindFramebuffer(GL_FRAMEBUFFER, target->getFrameBufferName());
    // GL rows run bottom-up: the sprite's bottom is row 0 of the texture.
    EXPECT_EQ(pixelAt(4, 28), kRed);
    EXPECT_EQ(pixelAt(28, 28), kGreen);
    EXPECT_EQ(pixelAt(4, 4), kBlue);
    EXPECT_EQ(pixelAt(28, 4), kYellow);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Its sprite, centred on the node, shows the picture upright.
    target->setPositionXY(32, 32);
    // The 32 x 32 picture centred on (32, 32) covers 16 to 48 on the surface. Texture pixel (4,
    // 28) therefore shows at (20, 44), and (8, 8) lies outside the picture and stays clear.
    scene()->addChild(target);
    renderScene();
    EXPECT_EQ(pixelAt(20, 44), kRed);
    EXPECT_EQ(pixelAt(44, 44), kGreen);
    EXPECT_EQ(pixelAt(20, 20), kBlue);
    EXPECT_EQ(pixelAt(44, 20), kYellow);
    EXPECT_EQ(pixelAt(8, 8), kClear);
}

// Draws one moving spot for two frames. Whether its first place is still white in the second frame
// tells if the texture was cleared in between.
TEST_F(RenderTextureTest, AutoDrawRedrawsItsChildrenEachFrameAndAccumulatesWithoutAClear) {
    const struct {
        const char* name;
        GLbitfield clearFlags;
        bool firstSpotKept;
    } rows[] = {{"clear flags 0", 0, true}, {"transparent colour clear", GL_COLOR_BUFFER_BIT, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RenderTexture* target = RenderTexture::create(64, 64);
        ASSERT_NE(target, nullptr);
        target->setPositionXY(32, 32);
        target->setAutoDraw(true);
        target->setClearFlags(row.clearFlags);
        target->setClearColor(ColorRGBAF(0, 0, 0, 0));
        // Children sit in the node's space: its origin is the centre of the surface.
        Sprite* spot = whiteSquare(-22, -22);
        ASSERT_NE(spot, nullptr);
        target->addChild(spot);
        scene()->addChild(target);
        renderScene();
        // The target stands at (32, 32), so a child at (-22, -22) lands on surface pixel (10, 10),
        // and one at (18, 18) lands on (50, 50).
        EXPECT_EQ(pixelAt(10, 10), kWhite) << "the first frame shows its own drawing";
        spot->setPositionXY(18, 18);
        renderScene();
        EXPECT_EQ(pixelAt(50, 50), kWhite);
        EXPECT_EQ(pixelAt(10, 10), row.firstSpotKept ? kWhite : kClear);
        // The spot was never here, so this pixel has to be clear in both rows, whether or not old
        // drawing is kept.
        EXPECT_EQ(pixelAt(30, 30), kClear);
        // Takes this row's target out of the scene, or it would be drawn along with the next row's
        // and its spots would show there.
        scene()->removeAllChildren();
    }
}

// Uses the number renderScene() returns to see whether the pass ran: 2 when the spot is drawn into
// the texture and the texture onto the screen, 1 when only the texture is shown. Each change is
// followed by a further frame or a pixel check, so both a pass wrongly left out and a pass wrongly
// repeated are caught.
TEST_F(RenderTextureTest, AnAutoDrawPassIsLeftOutWhileItWouldDrawWhatTheTextureHolds) {
    RenderTexture* target = RenderTexture::create(64, 64);
    ASSERT_NE(target, nullptr);
    target->setPositionXY(32, 32);
    target->setAutoDraw(true);
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    target->setClearColor(ColorRGBAF(0, 0, 0, 0));
    Sprite* spot = whiteSquare(-22, -22);
    ASSERT_NE(spot, nullptr);
    target->addChild(spot);
    scene()->addChild(target);

    // The pass (the spot) and the texture's sprite on screen.
    EXPECT_EQ(renderScene(), 2u);
    EXPECT_EQ(pixelAt(10, 10), kWhite);
    // Unchanged: only the sprite that shows the texture, and the same picture.
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_EQ(pixelAt(10, 10), kWhite);
    EXPECT_EQ(pixelAt(30, 30), kClear);

    spot->setPositionXY(18, 18);
    EXPECT_EQ(renderScene(), 2u) << "a moved child is drawn again";
    EXPECT_EQ(pixelAt(50, 50), kWhite);
    EXPECT_EQ(pixelAt(10, 10), kClear);
    EXPECT_EQ(renderScene(), 1u);

    // The pixels of a texture the pass draws from changed: drawn again, showing them.
    const std::vector<uint32_t> red(16, kRed);
    // The sprite itself is not touched here; only its texture gets 16 new pixels, 4 x 4. A check
    // that compared just the children's positions and colours would miss this and keep showing
    // white.
    ASSERT_TRUE(spot->getTexture()->updateWithData(red.data(), 0, 0, 4, 4));
    EXPECT_EQ(renderScene(), 2u);
    EXPECT_EQ(pixelAt(50, 50), kRed);
    EXPECT_EQ(renderScene(), 1u);

    // Drawn into by hand: the next pass draws its own picture again.
    target->setAutoDraw(false);
    target->beginWithClear(0, 1, 0, 1);
    target->end();
    renderScene();
    EXPECT_EQ(pixelAt(10, 10), kGreen);
    target->setClearColor(ColorRGBAF(0, 0, 0, 0)); // beginWithClear kept its own
    target->setAutoDraw(true);
    // The spot has not changed since the last pass, yet the pass must run, because the texture now
    // holds the green fill and not what that pass drew.
    EXPECT_EQ(renderScene(), 2u);
    EXPECT_EQ(pixelAt(50, 50), kRed);
    EXPECT_EQ(pixelAt(10, 10), kClear);

    // With skipping off, two frames in a row with nothing changed both cost the full 2 draws.
    target->setSkippingUnchangedContent(false);
    EXPECT_EQ(renderScene(), 2u);
    EXPECT_EQ(renderScene(), 2u);
    EXPECT_EQ(pixelAt(50, 50), kRed);
}

// A pass may be left out only if running it again would give the same result. Here it starts from
// something the last frame left behind: the old colours in the first row, the old depth and
// stencil values in the second, as the colour bit alone clears neither. Both rows must draw every
// frame.
TEST_F(RenderTextureTest, AnAutoDrawPassThatDoesNotClearTheWholeTextureIsDrawnEveryFrame) {
    const struct {
        const char* name;
        GLbitfield clearFlags;
        GLenum depthStencilFormat;
    } rows[] = {{"clear flags 0", 0, 0},
                {"colour only, with a depth/stencil buffer", GL_COLOR_BUFFER_BIT, GL_DEPTH24_STENCIL8_OES}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RenderTexture* target = RenderTexture::create(64, 64, PixelFormat::RGBA8888, row.depthStencilFormat);
        ASSERT_NE(target, nullptr);
        target->setPositionXY(32, 32);
        target->setAutoDraw(true);
        target->setClearFlags(row.clearFlags);
        Sprite* spot = whiteSquare(-22, -22);
        ASSERT_NE(spot, nullptr);
        target->addChild(spot);
        scene()->addChild(target);
        EXPECT_EQ(renderScene(), 2u);
        // Nothing changed since the frame before, so a 1 here would mean that the pass was
        // skipped.
        EXPECT_EQ(renderScene(), 2u);
        EXPECT_EQ(pixelAt(10, 10), kWhite);
        scene()->removeAllChildren();
    }
}

TEST_F(RenderTextureTest, StorageIsRoundedToPowersOfTwoOnlyWithoutNonPowerOfTwoTextures) {
    Director* director = Director::getInstance();
    Configuration* configuration = Configuration::getInstance();
    // Configuration is shared by the whole process, so its real setting is kept here and put back
    // at the end of the test.
    const bool npot = configuration->supportsNPOT();
    const struct {
        bool npot;
        int storageWidth;
        int storageHeight;
    } rows[] = {{false, 256, 128}, {true, 200, 100}};
    // At scale factor 2 a 100 x 50 target needs 200 x 100 pixels. Without NPOT support these round
    // up to 256 x 128; the viewport stays 200 x 100 in both rows, as rounding adds storage and not
    // drawing area.
    director->setContentScaleFactor(2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.npot ? "with NPOT" : "without NPOT");
        configuration->setSupportsNPOT(row.npot);
        RenderTexture* target = RenderTexture::create(100, 50);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(rectIs(target->getFullViewport(), 0, 0, 200, 100));
        EXPECT_EQ(target->getTexture()->getPixelsWide(), row.storageWidth);
        EXPECT_EQ(target->getTexture()->getPixelsHigh(), row.storageHeight);
    }
    director->setContentScaleFactor(1);
    configuration->setSupportsNPOT(npot);
}

TEST_F(RenderTextureTest, DeletesItsFrameBufferAndOnlyTheRenderBufferItMade) {
    const struct {
        const char* name;
        GLenum depthStencilFormat;
    } rows[] = {{"no depth/stencil", 0}, {"depth 24, stencil 8", GL_DEPTH24_STENCIL8_OES}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RenderTexture* target = RenderTexture::create(16, 16, PixelFormat::RGBA8888, row.depthStencilFormat);
        ASSERT_NE(target, nullptr);
        // The GL names are copied now because the target is gone after endFrame() and can no
        // longer be asked for them.
        const GLuint fbo = target->getFrameBufferName();
        const GLuint depth = target->getDepthStencilBufferName();
        EXPECT_TRUE(glIsFramebuffer(fbo));
        // The buffer name is 0 exactly when no depth/stencil format was asked for.
        EXPECT_EQ(depth != 0, row.depthStencilFormat != 0);
        endFrame(); // the only reference goes
        EXPECT_FALSE(glIsFramebuffer(fbo));
        if (depth != 0) {
            EXPECT_FALSE(glIsRenderbuffer(depth));
        }
    }
}

TEST_F(RenderTextureTest, RefusesSizesOutsideOneToTheMaximumTextureSize) {
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    // With a maximum of 0 the last row would ask for a width of 1, which is no longer a size above
    // the limit.
    ASSERT_GT(maxSize, 0);
    const struct {
        int width;
        int height;
    } rows[] = {{0, 16}, {16, -3}, {maxSize + 1, 16}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        // A new capture for each row keeps a message logged by an earlier row from satisfying this
        // one.
        LogCapture log;
        EXPECT_EQ(RenderTexture::create(row.width, row.height), nullptr);
        EXPECT_TRUE(log.sawLineContaining("rendertexture: "));
    }
}

TEST_F(RenderTextureTest, AClippingNodeClipsInsideOneWithADepthStencilBuffer) {
    // The clipping node masks its children with the stencil buffer, so the texture needs stencil
    // bits of its own; the screen's do not apply while drawing goes into the texture.
    RenderTexture* target = RenderTexture::create(64, 64, PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(target, nullptr);
    target->setPositionXY(32, 32);
    target->setAutoDraw(true);
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    DrawNode* stencil = DrawNode::create();
    const Vec2 corners[] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    stencil->drawPolygon(corners, 4, ColorRGBAF(1, 0, 0, 1), 0, ColorRGBAF(0, 0, 0, 0));
    ClippingNode* clipper = ClippingNode::createWithStencil(stencil);
    ASSERT_NE(clipper, nullptr);
    // Placed in the render texture's space, whose origin is the node's position.
    clipper->setPositionXY(-32, -32);
    clipper->addChild(LayerColor::createWithColor(ColorRGBA(0, 255, 0, 255)));
    target->addChild(clipper);
    scene()->addChild(target);
    renderScene();
    EXPECT_EQ(pixelAt(8, 8), kGreen);
    // Pixel (32, 32) is outside the stencil on both axes. Pixel (8, 40) is inside it horizontally
    // and above it vertically, so the clip is seen to hold in height as well.
    EXPECT_EQ(pixelAt(32, 32), kClear);
    EXPECT_EQ(pixelAt(8, 40), kClear);
}

} // namespace
} // namespace tessel::test
