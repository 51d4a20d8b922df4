// Sprites drawn on the headless surface from a generated sheet: which way up frames, flips, rotations and
// trims show (read back by the colours of their quadrants), tinting and blending (unblended over opaque
// texels), the white image of sprites without a texture, culling, and the renderer's batching of many
// sprites.
#include "2d/Sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "NodeTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"
#include "ui/LayoutComponent.h"

namespace tessel::test {
namespace {

// Each field holds one packed pixel as the surface is read back. The member order, top row before
// bottom row and left before right, is the order in which the expected constants below are
// written.
struct Quadrants {
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
};

// The colours at the centres of the four quadrants of a box (surface pixels, origin bottom left).
Quadrants sampleQuadrants(int x, int y, int width, int height) {
    // The whole surface is read, so the box coordinates index the pixels directly and need no
    // offset. Rows count upwards, which is why the top samples use the larger y.
    const RgbaPixels pixels = readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    // Quarter points stay clear of the seam between quadrants and of the box's outline. For a box
    // at x 28 and 8 wide, left is 30 and right is 34, with the seam at 32; for a height of 4 from
    // y 30, bottom is 31 and top is 33.
    const int left = x + width / 4;
    const int right = x + width * 3 / 4;
    const int bottom = y + height / 4;
    const int top = y + height * 3 / 4;
    return {pixels.at(left, top), pixels.at(right, top), pixels.at(left, bottom), pixels.at(right, bottom)};
}

// The corners are compared one by one with non-fatal checks, so a wrong orientation reports each
// wrong corner, and the pattern of colours tells a mirror from a turn.
void expectQuadrants(const Quadrants& actual, const Quadrants& expected) {
    EXPECT_EQ(actual.topLeft, expected.topLeft) << "top left";
    EXPECT_EQ(actual.topRight, expected.topRight) << "top right";
    EXPECT_EQ(actual.bottomLeft, expected.bottomLeft) << "bottom left";
    EXPECT_EQ(actual.bottomRight, expected.bottomRight) << "bottom right";
}

// Counts the pixels of the whole surface that differ from the clear colour. Sampling four points
// cannot notice ink in the wrong place; comparing this count with the picture's area can.
int inkedPixels() {
    const RgbaPixels pixels = readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    int count = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            count += pixels.at(x, y) != kClear;
        }
    }
    return count;
}

class SpriteTest : public SpriteSceneTest {
protected:
    // The quadrant sheet in the format, its texture named after the property list.
    void loadSheet(int format) {
        // The ASSERT macros return from this helper only, and the calling test carries on after a
        // failed load. Both files must be on disk before the cache is asked to read the property
        // list.
        ASSERT_TRUE(writePng(folder.path() / "sheet.png", QuadrantSheet::image()));
        ASSERT_TRUE(writeText(folder.path() / "sheet.plist", QuadrantSheet::plist(format, "")));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("sheet.plist"));
        ASSERT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("upright.png"), nullptr);
    }
    // Returns null for an unknown frame after recording a failure; EXPECT is used because a
    // function with a result cannot use ASSERT. The scene holds the sprite afterwards, so the
    // pointer is good for as long as the sprite stays a child.
    Sprite* addSprite(const std::string& frameName, float x, float y) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frameName);
        EXPECT_NE(sprite, nullptr) << frameName;
        if (sprite != nullptr) {
            sprite->setPositionXY(x, y);
            scene()->addChild(sprite);
        }
        return sprite;
    }
};

// Members run top left, top right, bottom left, bottom right. Mirroring in x swaps the colours
// within each row, mirroring in y swaps the rows, and doing both equals a half turn.
constexpr Quadrants kUpright{kRed, kGreen, kBlue, kYellow};
constexpr Quadrants kMirroredX{kGreen, kRed, kYellow, kBlue};
constexpr Quadrants kMirroredY{kBlue, kYellow, kRed, kGreen};
constexpr Quadrants kMirroredBoth{kYellow, kBlue, kGreen, kRed};
// Turned 90 degrees clockwise: the top left corner goes to the top right.
constexpr Quadrants kTurned{kBlue, kRed, kYellow, kGreen};

TEST_F(SpriteTest, ShowsFramesUprightFlippedAndTurnedWhicheverWayTheFlipReachesThem) {
    loadSheet(3);
    struct Row {
        const char* name;
        const char* frame;
        bool flippedX, flippedY;
        float rotation;
        // This is the box after the node's rotation: the 8 x 4 picture of the rotated frame covers
        // 4 x 8 pixels once its node is turned by 90 degrees.
        int width, height; // drawn box in pixels
        Quadrants expected;
    };
    const Row rows[] = {
        {"upright", "upright.png", false, false, 0, 8, 8, kUpright},
        {"upright, flipped x", "upright.png", true, false, 0, 8, 8, kMirroredX},
        {"upright, flipped y", "upright.png", false, true, 0, 8, 8, kMirroredY},
        {"upright, flipped both", "upright.png", true, true, 0, 8, 8, kMirroredBoth},
        {"upright, node turned 90", "upright.png", false, false, 90, 8, 8, kTurned},
        {"rotated frame", "rotated.png", false, false, 0, 8, 4, kUpright},
        {"rotated frame, flipped x", "rotated.png", true, false, 0, 8, 4, kMirroredX},
        {"rotated frame, flipped y", "rotated.png", false, true, 0, 8, 4, kMirroredY},
        {"rotated frame, node turned 90", "rotated.png", false, false, 90, 4, 8, kTurned},
    };
    // Each row runs twice, once per order of flip and frame, and both must give the same picture
    // although the mirroring takes a different path.
    for (const Row& row : rows) {
        // The flip set after the frame mirrors the vertices; set before it, the texture coordinates.
        for (const bool flipFirst : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (flipFirst ? ", flip set before the frame" : ""));
            // The sprite starts without a frame so that the flip can be set before any frame is
            // known. Creating it from the frame would leave only one of the two orders to test.
            Sprite* sprite = Sprite::createEmpty();
            if (flipFirst) {
                sprite->setFlippedX(row.flippedX);
                sprite->setFlippedY(row.flippedY);
                sprite->setSpriteFrame(row.frame);
            } else {
                sprite->setSpriteFrame(row.frame);
                sprite->setFlippedX(row.flippedX);
                sprite->setFlippedY(row.flippedY);
            }
            sprite->setRotation(row.rotation);
            sprite->setPositionXY(32, 32);
            scene()->addChild(sprite);
            EXPECT_EQ(renderScene(), 1u);
            // The sprite is centred on (32, 32), so its box starts half its size below that. A
            // picture of 8 x 4 starts at (28, 30), and one of 4 x 8 at (30, 28).
            expectQuadrants(sampleQuadrants(32 - row.width / 2, 32 - row.height / 2, row.width, row.height),
                            row.expected);
            EXPECT_EQ(inkedPixels(), row.width * row.height) << "ink outside the picture";
            // The next pass counts the ink of the whole surface and expects a single draw call, so
            // the previous sprite has to be gone.
            scene()->removeChild(sprite);
        }
    }
}

TEST_F(SpriteTest, ARotatedFrameKeepsItsUprightSizeAndTurnsItsTextureCoordinates) {
    loadSheet(2);
    Sprite* sprite = Sprite::createWithSpriteFrameName("rotated.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 8, 4));
    const TexturedQuad& quad = sprite->getQuad();
    // Stored at (16, 0), 4 wide and 8 high, in a 32 x 32 texture.
    struct Row {
        const char* corner;
        // A reference into the sprite's live quad and not a copy, so the sprite must not be
        // changed or freed while the rows are in use.
        const TexturedVertex& vertex;
        Vec2 texCoords;
        Vec3 position;
    };
    // The left edge is 16 / 32 = 0.5 and the right edge (16 + 4) / 32 = 0.625, while the vertical
    // range is 0 to 8 / 32 = 0.25. Because the frame is stored on its side, going right in the
    // picture moves along v and going up moves along u.
    const Row rows[] = {{"bottom left", quad.bl, {0.5f, 0.0f}, {0, 0, 0}},
                        {"bottom right", quad.br, {0.5f, 0.25f}, {8, 0, 0}},
                        {"top left", quad.tl, {0.625f, 0.0f}, {0, 4, 0}},
                        {"top right", quad.tr, {0.625f, 0.25f}, {8, 4, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.corner);
        EXPECT_FLOAT_EQ(row.vertex.texCoords.x, row.texCoords.x);
        EXPECT_FLOAT_EQ(row.vertex.texCoords.y, row.texCoords.y);
        EXPECT_EQ(row.vertex.vertices, row.position);
    }
}

TEST_F(SpriteTest, ATrimmedFrameFillsItsUntrimmedBoxAndSitsWhereItsOffsetSays) {
    loadSheet(1);
    Sprite* sprite = addSprite("trimmed.png", 32, 32);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 16, 16));
    // (16 - 8) / 2 + 2 and (16 - 4) / 2 - 3.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(6, 3));
    renderScene();
    // The box spans 24..40; the picture's centre is 2 right of and 3 below the box's centre.
    expectQuadrants(sampleQuadrants(30, 27, 8, 4), kUpright);
    // The trimmed picture has 32 pixels while its box has 256, so this count shows that the
    // trimmed border is left clear and not filled.
    EXPECT_EQ(inkedPixels(), 8 * 4);

    // Flipped, the picture mirrors inside the box: its centre now lies 2 to the left.
    sprite->setFlippedX(true);
    renderScene();
    // Mirroring in the 16 wide box turns the left offset of 6 into 16 - 6 - 8 = 2, so the picture
    // starts at 24 + 2 = 26. The vertical offset of 3 is untouched, which keeps y at 27.
    expectQuadrants(sampleQuadrants(26, 27, 8, 4), kMirroredX);
    EXPECT_EQ(inkedPixels(), 8 * 4);

    // A frame with offset (0, 0) sits centred.
    sprite->setFlippedX(false);
    // The offset has to be computed again with each new frame. One left over from the trimmed
    // frame would still read (6, 3) here.
    sprite->setSpriteFrame("upright.png");
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(0, 0));
}

TEST_F(SpriteTest, ColourAndOpacityTintThePremultipliedPictureAndBlendAsPremultiplied) {
    loadSheet(0);
    // The two sprites are far enough apart not to overlap, so each pixel read below shows one
    // sprite over the clear surface.
    Sprite* white = addSprite("white.png", 16, 16);
    Sprite* translucent = addSprite("translucent.png", 48, 48);
    ASSERT_NE(white, nullptr);
    ASSERT_NE(translucent, nullptr);
    EXPECT_TRUE(white->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(white->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(white->isOpacityModifyRGB());

    white->setColor(ColorRGB(255, 0, 0));
    renderScene();
    EXPECT_EQ(pixelAt(16, 16), kRed);
    // The texel is white at alpha 128, stored premultiplied: one-minus-source-alpha blending over the
    // clear surface leaves half grey at half alpha (straight blending would halve it once more).
    EXPECT_TRUE(colourNear(pixelAt(48, 48), 0x80808080, 2)) << std::hex << pixelAt(48, 48);

    white->setOpacity(128);
    // With opacity folded in, each colour channel is scaled by it: red becomes 255 * 128 / 255 =
    // 128 and the zero channels stay zero. The quad holds the new colour as soon as the setter
    // returns, before any rendering.
    EXPECT_EQ(white->getQuad().tl.colors, ColorRGBA(128, 0, 0, 128));
    renderScene();
    // The packed pixel has alpha in its highest byte and red in its lowest, so 0x80000080 is red
    // 128 at alpha 128. The tolerance allows for rounding in the blend.
    EXPECT_TRUE(colourNear(pixelAt(16, 16), 0x80000080, 2)) << std::hex << pixelAt(16, 16);

    // Without the opacity folded in, the colour stays and only alpha carries the opacity.
    white->setOpacityModifyRGB(false);
    // The switch alone must rebuild the vertex colours, since neither colour nor opacity is set
    // again after it. Red goes back from 128 to 255 and alpha keeps 128.
    EXPECT_EQ(white->getQuad().br.colors, ColorRGBA(255, 0, 0, 128));
}

TEST_F(SpriteTest, TheBlendFunctionFollowsWhetherTheTextureIsPremultiplied) {
    struct Row {
        const char* name;
        bool premultiplied;
        BlendFunc blend;
        bool opacityModifiesRGB;
        ColorRGBA halfOpaqueColour;
    };
    const Row rows[] = {
        {"premultiplied", true, BlendFunc::ALPHA_PREMULTIPLIED, true, {128, 128, 128, 128}},
        {"straight alpha", false, BlendFunc::ALPHA_NON_PREMULTIPLIED, false, {255, 255, 255, 128}},
    };
    // Opaque white has the same bytes whether premultiplied or straight, so the flag given to the
    // image is the only thing that differs between the two rows.
    const unsigned char pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* image = new Image();
        ASSERT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, row.premultiplied));
        // The row name serves as the cache key. The names differ, so the second row gets a texture
        // of its own and not the cached one with the other alpha flag.
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, row.name);
        // Gives up the reference that came with new; the test goes on with the texture alone.
        image->release();
        ASSERT_NE(texture, nullptr);
        Sprite* sprite = Sprite::createWithTexture(texture);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getBlendFunc(), row.blend);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), row.opacityModifiesRGB);
        EXPECT_TRUE(sizeIs(sprite->getContentSize(), 2, 2));
        sprite->setOpacity(128);
        EXPECT_EQ(sprite->getQuad().tl.colors, row.halfOpaqueColour);
    }
}

// A sprite that tells the blend function its last draw was queued with.
class BlendProbe : public Sprite {
public:
    // Creation has two stages. A probe whose initialisation fails was not yet handed to the
    // autorelease pool and is deleted here; a successful one belongs to the pool until a parent
    // takes it.
    static BlendProbe* create(Texture2D* texture, const Rect& rect) {
        auto* probe = new BlendProbe();
        if (!probe->initWithTexture(texture, rect)) {
            delete probe;
            return nullptr;
        }
        probe->autorelease();
        return probe;
    }
    // Reads the sprite's own draw command, so it is meaningful only after a render that drew the
    // sprite. Without one it tells the value left from before.
    const BlendFunc& drawnBlend() const { return _trianglesCommand.getBlendType(); }
};

TEST_F(SpriteTest, ASpriteAtLeastATileInSizeOverOpaqueTexelsAtFullOpacityDrawsUnblended) {
    // 32 x 32 opaque red texels but the bottom-right one, transparent. What is known is known of 8 x 8
    // blocks.
    SheetImage image(32, 32, kRed);
    // The index is row 31 times 32 pixels plus column 31, which is 1023, the last pixel of the
    // image. Rows count down from the top in the image, so this is the bottom right.
    image.pixels[31 * 32 + 31] = kClear;
    Texture2D* texture = loadSheetTexture(image, "opaque.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isOpaqueIn(Rect(0, 0, 8, 8)));
    EXPECT_TRUE(texture->isOpaqueIn(Rect(0, 0, 14, 14)))
        << "with the texel around it, short of the clear one";
    EXPECT_FALSE(texture->isOpaqueIn(Rect(24, 24, 7, 7))) << "the texel around it is the clear one";
    struct Row {
        const char* name;
        Rect rect;
        float scale;
        uint8_t opacity;
        bool additive;
        bool unblended;
    };
    // Each row after the first breaks one condition and keeps the rest. Size alone fails at 8 *
    // 7.9 = 63.2 points, against 64 in the first row. The 7 x 7 rectangle is scaled by 9.2 to 64.4
    // points, so it is large enough and only its neighbouring texel can rule it out.
    const Row rows[] = {
        {"opaque texels, 64 x 64 points", Rect(0, 0, 8, 8), 8, 255, false, true},
        {"a texel around them is not opaque", Rect(24, 24, 7, 7), 9.2f, 255, false, false},
        {"smaller than a tile", Rect(0, 0, 8, 8), 7.9f, 255, false, false},
        {"not at full opacity", Rect(0, 0, 8, 8), 8, 254, false, false},
        {"another blend function", Rect(0, 0, 8, 8), 8, 255, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BlendProbe* sprite = BlendProbe::create(texture, row.rect);
        ASSERT_NE(sprite, nullptr);
        // With the anchor at the corner and the position at the origin, the sprite grows up and
        // right from (0, 0), so pixel (4, 4) lies inside it at each of these scales.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(row.scale);
        sprite->setOpacity(row.opacity);
        if (row.additive) {
            sprite->setBlendFunc(BlendFunc::ADDITIVE);
        }
        scene()->addChild(sprite);
        renderScene();
        EXPECT_EQ(sprite->drawnBlend() == BlendFunc::DISABLE, row.unblended);
        // Plain red is expected only where an opaque texel is drawn at full opacity with the
        // default blend function. It must come out the same whether or not blending was switched
        // off.
        if (row.opacity == 255 && !row.additive) {
            EXPECT_EQ(pixelAt(4, 4), kRed) << "what source-over blending of an opaque texel shows";
        }
        // Leaves the next row's probe alone on the surface, so the pixel read there cannot come
        // from an earlier sprite.
        scene()->removeAllChildren();
    }

    // Pixels put in place: nothing is known to be opaque any more.
    BlendProbe* sprite = BlendProbe::create(texture, Rect(0, 0, 8, 8));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(8);
    scene()->addChild(sprite);
    renderScene();
    EXPECT_EQ(sprite->drawnBlend(), BlendFunc::DISABLE);
    const std::vector<uint32_t> green(4, kGreen);
    // The new texels are opaque green and cover only 2 x 2 of the 8 x 8 rectangle, so the
    // rectangle is in fact still opaque. The texture nevertheless gives up its claim, because it
    // does not examine data put in place.
    ASSERT_TRUE(texture->updateWithData(green.data(), 0, 0, 2, 2));
    EXPECT_FALSE(texture->isOpaqueIn(Rect(0, 0, 8, 8)));
    // The same, otherwise unchanged sprite is drawn again. It must ask the texture anew, and not
    // reuse the choice made for its previous draw, or it would stay unblended.
    renderScene();
    EXPECT_NE(sprite->drawnBlend(), BlendFunc::DISABLE);
    scene()->removeAllChildren();
}

TEST_F(SpriteTest, WithoutATextureASpriteShowsTheCachedTwoByTwoWhiteImage) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // The image is made on first need. This check relies on the cache holding no white image when
    // the test starts, and so has to come before the first sprite is created.
    EXPECT_EQ(cache->getTextureForKey("/ts_2x2_white_image"), nullptr);
    Sprite* empty = Sprite::createEmpty();
    ASSERT_NE(empty, nullptr);
    Texture2D* white = cache->getTextureForKey("/ts_2x2_white_image");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(empty->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_EQ(white->getPixelsHigh(), 2);
    EXPECT_FALSE(white->hasPremultipliedAlpha());
    EXPECT_EQ(empty->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(rectIs(empty->getTextureRect(), 0, 0, 0, 0));
    EXPECT_TRUE(sizeIs(empty->getContentSize(), 0, 0));
    EXPECT_EQ(Sprite::createEmpty()->getTexture(), white) << "the image is made once and shared";

    empty->setPositionXY(20, 20);
    scene()->addChild(empty);
    renderScene();
    EXPECT_EQ(inkedPixels(), 0) << "a zero rectangle shows nothing";

    // Given a rectangle, it shows white; so does a sprite whose texture is taken away.
    empty->setTextureRect(Rect(0, 0, 6, 6));
    loadSheet(1);
    Sprite* upright = addSprite("upright.png", 44, 44);
    // The cast picks the overload that takes a texture pointer. The sprite keeps its 8 x 8
    // rectangle when the texture goes, which is why it shows as a white square below and not as
    // nothing.
    upright->setTexture(static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(upright->getTexture(), white);
    renderScene();
    EXPECT_EQ(pixelAt(20, 20), kWhite);
    EXPECT_EQ(pixelAt(44, 44), kWhite);
    // The two squares do not touch, so the total is 36 + 64 = 100 pixels. A larger number would
    // mean that one of them had taken the size of another rectangle.
    EXPECT_EQ(inkedPixels(), 6 * 6 + 8 * 8);
}

TEST_F(SpriteTest, CreatorsAnswerNullForWhatCannotBeShown) {
    LogCapture logs;
    EXPECT_EQ(Sprite::create(folder.file("missing.png")), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("no-such-frame.png"));
    PolygonInfo polygon;
    // Only the file name is set, so the missing file is what makes the creation fail.
    polygon.setFilename(folder.file("missing.png"));
    EXPECT_EQ(Sprite::createWithPolygon(polygon), nullptr);

    // The counterpart to the failures above: with a file that exists, the sprite takes the full 32
    // x 32 image as both its texture rectangle and its content size.
    ASSERT_TRUE(writePng(folder.path() / "image.png", QuadrantSheet::image()));
    Sprite* sprite = Sprite::create(folder.file("image.png"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 32, 32));
    EXPECT_TRUE(rectIs(sprite->getTextureRect(), 0, 0, 32, 32));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    sprite->setTag(7);
    // The texture's name is a number given out at run time, so the expected text is built from the
    // texture itself and not written as a constant.
    EXPECT_EQ(sprite->getDescription(),
              tessel::joinText("<Sprite | Tag = 7, TextureID = ", sprite->getTexture()->getName(), ">"));
}

TEST_F(SpriteTest, OnlySpritesInsideTheVisibleRectangleQueueTheirTriangles) {
    loadSheet(1);
    // The surface ends at 64, so a sprite centred at 200 is far outside from the very first frame,
    // before any earlier answer could have been remembered.
    Sprite* sprite = addSprite("upright.png", 200, 200);
    EXPECT_EQ(renderScene(), 0u);
    EXPECT_FALSE(sprite->isInsideBounds());
    EXPECT_EQ(inkedPixels(), 0);

    struct Row {
        const char* name;
        float x, y;
        bool drawn;
    };
    // The sprite reaches 4 to each side of its centre. At x 1 it spans -3 to 5 and shows; at 68.5
    // it starts at 64.5, past the edge at 64; at y -10 it ends at -6. The last row checks that a
    // culled sprite can return.
    const Row rows[] = {{"inside", 32, 32, true},
                        {"half over the left edge", 1, 32, true},
                        {"just beyond the right edge", 68.5f, 32, false},
                        {"below", 32, -10, false},
                        {"back inside", 60, 60, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sprite->setPositionXY(row.x, row.y);
        EXPECT_EQ(renderScene(), row.drawn ? 1u : 0u);
        EXPECT_EQ(sprite->isInsideBounds(), row.drawn);
    }
    // Unmoved, the last answer stands and it draws again.
    EXPECT_EQ(renderScene(), 1u);
}

TEST_F(SpriteTest, CullingFollowsEveryMoveOfTheSpriteItsParentAndTheCamera) {
    // Each step changes one thing, and the sprite's answer must follow it: a stale cached bound would
    // keep the previous one.
    loadSheet(1);
    // The parent starts at the origin, so the sprite's position is also its place in the world
    // until a step moves the parent.
    Node* parent = Node::create();
    scene()->addChild(parent);
    Sprite* sprite = Sprite::createWithSpriteFrameName("upright.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPositionXY(32, 32);
    parent->addChild(sprite);
    Camera* camera = scene()->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    // The camera's moves are given relative to where it started, so the steps do not depend on
    // where the default camera is placed.
    const Vec2 cameraHome = camera->getPosition();
    struct Step {
        const char* name;
        std::function<void()> change;
        bool drawn;
    };
    // The steps build on one another and must stay in this order. With the camera moved by 200 the
    // view spans 200 to 264, so a sprite at 232 shows, and it is lost again when the camera goes
    // home. At x -40 a scale of 12 gives a half extent of 48, so the sprite reaches to 8 and
    // shows.
    const Step steps[] = {
        {"inside", [] {}, true},
        {"the sprite moved out", [&] { sprite->setPositionXY(200, 32); }, false},
        {"the sprite moved back", [&] { sprite->setPositionXY(32, 32); }, true},
        {"the parent moved out", [&] { parent->setPositionXY(200, 0); }, false},
        {"the parent moved back", [&] { parent->setPositionXY(0, 0); }, true},
        {"the camera moved away", [&] { camera->setPositionXY(cameraHome.x + 200, cameraHome.y); }, false},
        {"the sprite followed the camera", [&] { sprite->setPositionXY(232, 32); }, true},
        {"the camera moved home", [&] { camera->setPositionXY(cameraHome.x, cameraHome.y); }, false},
        {"the sprite left of the screen", [&] { sprite->setPositionXY(-40, 32); }, false},
        {"the sprite scaled over the edge", [&] { sprite->setScale(12.0f); }, true},
        {"the sprite scaled back", [&] { sprite->setScale(1.0f); }, false},
        {"nothing changed", [] {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(renderScene(), step.drawn ? 1u : 0u);
        EXPECT_EQ(sprite->isInsideBounds(), step.drawn);
    }
}

TEST_F(SpriteTest, CullingKeepsEverySpriteThatShowsAndOnlyThoseUnderEachKindOfCamera) {
    // An 8 x 8 sprite (half extent 4) on the 64 x 64 surface. The 2D camera tests world bounds against
    // its world rectangle, the 3D one projects: both give the answers of the content box's bounds. The
    // zoomed camera shows the world from 0 to 32: a sprite over its edge still shows and is drawn.
    loadSheet(1);
    Sprite* sprite = addSprite("upright.png", 32, 32);
    ASSERT_NE(sprite, nullptr);
    Camera* camera = scene()->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    enum class View { TwoD, ThreeD, Zoomed };
    struct Row {
        const char* name;
        View view;
        float x, y, rotation, scale;
        bool drawn;
    };
    // A turn of 45 degrees raises the reach from 4 to about 5.66: from -4.5 it gets to 1.16 and
    // shows, from -6 only to -0.34. Scaled by 2 the reach is 8, and -7 + 8 = 1 shows; scaled by
    // 0.5 it is 2, and -3 + 2 = -1 does not. Zoomed, 35 - 4 = 31 is inside the edge at 32 and 36.5
    // - 4 = 32.5 is not.
    const Row rows[] = {
        {"inside", View::TwoD, 32, 32, 0, 1, true},
        {"beyond the left edge", View::TwoD, -4.5f, 32, 0, 1, false},
        {"over the left edge", View::TwoD, -3, 32, 0, 1, true},
        {"beyond the right edge", View::TwoD, 68.5f, 32, 0, 1, false},
        {"over the right edge", View::TwoD, 67, 32, 0, 1, true},
        {"beyond the bottom edge", View::TwoD, 32, -4.5f, 0, 1, false},
        {"over the bottom edge", View::TwoD, 32, -3, 0, 1, true},
        {"beyond the top edge", View::TwoD, 32, 68.5f, 0, 1, false},
        {"over the top edge", View::TwoD, 32, 67, 0, 1, true},
        {"turned 45 degrees, its corner over the edge", View::TwoD, -4.5f, 32, 45, 1, true},
        {"turned 45 degrees, beyond the edge", View::TwoD, -6, 32, 45, 1, false},
        {"scaled up over the edge", View::TwoD, -7, 32, 0, 2, true},
        {"scaled down beyond the edge", View::TwoD, -3, 32, 0, 0.5f, false},
        {"3D camera, inside", View::ThreeD, 32, 32, 0, 1, true},
        {"3D camera, beyond the left edge", View::ThreeD, -4.5f, 32, 0, 1, false},
        {"3D camera, over the left edge", View::ThreeD, -3, 32, 0, 1, true},
        {"3D camera, turned over the edge", View::ThreeD, -4.5f, 32, 45, 1, true},
        {"zoomed camera, inside", View::Zoomed, 16, 16, 0, 1, true},
        {"zoomed camera, over the right edge", View::Zoomed, 35, 16, 0, 1, true},
        {"zoomed camera, beyond the right edge", View::Zoomed, 36.5f, 16, 0, 1, false},
        {"zoomed camera, over the bottom edge", View::Zoomed, 16, -3, 0, 1, true},
    };
    Director* director = Director::getInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto projection =
            row.view == View::ThreeD ? Director::Projection::ThreeD : Director::Projection::TwoD;
        // The camera is set up again only when the projection changes, and after the director has
        // been told, so that it is built for the new projection. The scale is applied later
        // because it differs from row to row.
        if (director->getProjection() != projection) {
            director->setProjection(projection);
            camera->initDefault();
        }
        // The camera's scale 0.5 makes its view scale the world by 2.
        camera->setScale(row.view == View::Zoomed ? 0.5f : 1.0f);
        // A null rectangle marks the camera that must project the bounds instead of comparing
        // rectangles. This confirms that each row really takes the path its view is meant to test.
        EXPECT_EQ(camera->getVisibleRectInWorld() != nullptr, row.view != View::ThreeD);
        sprite->setPositionXY(row.x, row.y);
        sprite->setRotation(row.rotation);
        sprite->setScale(row.scale);
        EXPECT_EQ(renderScene(), row.drawn ? 1u : 0u);
        EXPECT_EQ(sprite->isInsideBounds(), row.drawn);
        if (row.drawn) {
            // A sprite kept is one that shows.
            EXPECT_GT(inkedPixels(), 0);
        }
    }
    // The director is shared by the whole process, so the projection is put back before the test
    // ends; otherwise it would stay at the last one used.
    director->setProjection(Director::Projection::TwoD);
    camera->initDefault();
    camera->setScale(1.0f);
}

// A sprite that shows whether it believes its quad spans its content box.
class SpanReportingSprite : public Sprite {
public:
    // Hides the base class's creator of the same name, so that the object made is of this type. A
    // failed initialisation is recorded as a test failure, but the sprite is still returned.
    static SpanReportingSprite* createWithSpriteFrameName(const std::string& frameName) {
        auto* sprite = new SpanReportingSprite();
        EXPECT_TRUE(sprite->initWithSpriteFrameName(frameName)) << frameName;
        sprite->autorelease();
        return sprite;
    }
    // Makes the sprite's own answer callable from the test, where it is compared with the one
    // worked out from the vertices.
    bool believesQuadSpansContentBox() const { return quadSpansContentBox(); }
};

// The same answer read from what the sprite shows: its own quad drawn, corners on the content box.
bool quadCornersSpanContentBox(const Sprite* sprite) {
    // The positions are compared exactly and by corner name, so a flipped quad fails even though
    // it covers the same area: its bottom left vertex then lies on the right or at the top.
    const TexturedQuad& quad = sprite->getQuad();
    const Size& size = sprite->getContentSize();
    const auto at = [](const TexturedVertex& v, float x, float y) { return v.vertices == Vec3(x, y, 0.0f); };
    // The address check comes first because a sprite showing a polygon draws other vertices than
    // its quad. The corners left in the quad would then say nothing about what is drawn.
    return sprite->getPolygonInfo().getTriangles().verts == &quad.tl && at(quad.bl, 0, 0) &&
           at(quad.br, size.width, 0) && at(quad.tl, 0, size.height) && at(quad.tr, size.width, size.height);
}

TEST_F(SpriteTest, EveryChangeOfTheQuadOrTheContentSizeIsReflectedInWhetherTheQuadSpansTheBox) {
    // One sprite through the changes in turn: each can break the answer or restore it, and a change
    // that forgot to refresh it would leave the previous answer standing.
    loadSheet(3);
    Node* parent = Node::create();
    // The width of 40 is what the layout steps divide up, so their margins and expected results
    // depend on it.
    parent->setContentSize(Size(40, 40));
    scene()->addChild(parent);
    SpanReportingSprite* sprite = SpanReportingSprite::createWithSpriteFrameName("upright.png");
    // Held here while it moves between parents.
    sprite->retain();
    parent->addChild(sprite);
    // The batch is made from the sprite's own texture, so the sprite can join it later without
    // changing what it shows.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sprite->getTexture(), 0);
    ASSERT_NE(batch, nullptr);
    // The batch is never added to the scene, so this reference is what keeps it alive until the
    // release at the end.
    batch->retain();
    ui::LayoutComponent* layout = ui::LayoutComponent::bindLayoutComponent(sprite);
    ASSERT_NE(layout, nullptr);
    // With both edges bound and stretching enabled, the width becomes the parent's width less the
    // margins. Margins of 4 and 20 leave 40 - 24 = 16, wider than the quad of 8; margins of 4 and
    // 28 leave exactly 8.
    auto stretchBetween = [&](float left, float right) {
        layout->setHorizontalEdge(ui::LayoutComponent::HorizontalEdge::BOTH);
        layout->setStretchWidthEnabled(true);
        layout->setLeftMargin(left);
        layout->setRightMargin(right);
        layout->refreshLayout();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool spans;
    };
    // The order matters, since each step starts from the state the previous one left. The content
    // size steps, for example, work on the 6 x 6 rectangle set earlier: 10 x 6 no longer matches
    // the quad, and 6 x 6 matches again.
    const Step steps[] = {
        {"a whole frame", [] {}, true},
        {"a trimmed frame", [&] { sprite->setSpriteFrame("trimmed.png"); }, false},
        {"a whole frame again", [&] { sprite->setSpriteFrame("upright.png"); }, true},
        {"a rectangle inside a larger untrimmed box",
         [&] { sprite->setTextureRect(Rect(0, 0, 8, 8), false, Size(16, 16)); }, false},
        {"a rectangle of the box's size", [&] { sprite->setTextureRect(Rect(0, 0, 6, 6)); }, true},
        {"flipped in x", [&] { sprite->setFlippedX(true); }, false},
        {"flipped back in x", [&] { sprite->setFlippedX(false); }, true},
        {"flipped in y", [&] { sprite->setFlippedY(true); }, false},
        {"flipped back in y", [&] { sprite->setFlippedY(false); }, true},
        {"a larger content size", [&] { sprite->setContentSize(Size(10, 6)); }, false},
        {"the quad's size again", [&] { sprite->setContentSize(Size(6, 6)); }, true},
        {"a polygon frame", [&] { sprite->setSpriteFrame("white.png"); }, false},
        {"a rectangle after the polygon", [&] { sprite->setTextureRect(Rect(0, 0, 4, 4)); }, true},
        {"a polygon given as it is",
         [&] { sprite->setPolygonInfo(sprite->getSpriteFrame()->getPolygonInfo()); }, false},
        {"a whole frame after the polygon", [&] { sprite->setSpriteFrame("upright.png"); }, true},
        {"stretched wider by its layout", [&] { stretchBetween(4, 20); }, false},
        {"stretched to the quad's width", [&] { stretchBetween(4, 28); }, true},
        {"joined a batch, its quad in the batch's space",
         [&] {
             sprite->removeFromParentAndCleanup(false);
             // Away from the origin, the vertices in the batch's space differ from those in the
             // sprite's own. Centred at (20, 20), an 8 x 8 sprite has its bottom left at (16, 16)
             // and not at (0, 0).
             sprite->setPositionXY(20, 20);
             batch->addChild(sprite);
             // The batch is visited by hand because it is not part of the scene, and a rendered
             // frame would not reach it.
             batch->visitDefault();
         },
         false},
        {"left the batch", [&] { batch->removeChild(sprite, false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The vertices are checked against the table before the sprite's belief is. If this line
        // fails, the step did not have the effect the table claims; if only the next one fails,
        // the sprite's answer is stale.
        EXPECT_EQ(quadCornersSpanContentBox(sprite), step.spans) << "the fixture";
        EXPECT_EQ(sprite->believesQuadSpansContentBox(), step.spans);
    }
    // Balances the two retain calls above.
    batch->release();
    sprite->release();
}

TEST_F(SpriteTest, AThousandSpritesOfOneSheetDrawInOneCallAndOtherTexturesBreakTheBatch) {
    loadSheet(3);
    const char* frames[] = {"upright.png", "rotated.png", "trimmed.png"};
    std::vector<Sprite*> sprites;
    // The remainders keep the centres between 4 and 59 in both directions, so no sprite is culled
    // and all thousand count. Cycling through the frames mixes rotated and trimmed pictures within
    // one texture.
    for (int i = 0; i < 1000; ++i) {
        sprites.push_back(addSprite(frames[i % 3], float(4 + (i * 7) % 56), float(4 + (i * 13) % 56)));
    }
    EXPECT_EQ(renderScene(), 1u);
    // Six indices per quad.
    EXPECT_EQ(renderer()->getDrawnVertices(), 1000u * 6);

    // The last sprite on top is the one to see at its place.
    Sprite* top = addSprite("white.png", 60, 4);
    top->setColor(ColorRGB(0, 0, 255));
    // The white picture is 4 x 4, so at scale 2 it covers 56 to 64 across and 0 to 8 up. Pixel
    // (58, 5) is 2 right of and 5 above its lower left corner, on the upper left side of the
    // diagonal.
    top->setScale(2.0f);
    renderScene();
    EXPECT_EQ(pixelAt(58, 5), kBlue) << "inside the white polygon's upper left triangle";

    // Ten runs of a hundred sprites, alternating between two textures: ten draw calls.
    SheetImage other(4, 4, kMagenta);
    Texture2D* magenta = loadSheetTexture(other, "magenta.png");
    ASSERT_NE(magenta, nullptr);
    for (int i = 0; i < 1000; ++i) {
        // Integer division numbers the runs 0 to 9, and the odd ones change texture. Sprites are
        // drawn in the order they were added, so the texture changes at each hundred and
        // neighbouring runs cannot merge.
        if ((i / 100) % 2 == 1) {
            sprites[size_t(i)]->setTexture(magenta);
        }
    }
    // The white sprite uses the sheet's texture and would be drawn after the last magenta run,
    // adding an eleventh call.
    scene()->removeChild(top);
    EXPECT_EQ(renderScene(), 10u);
}

TEST_F(SpriteTest, FlippingTwiceRestoresTheVerticesAndBuildsNoNewTextureCoordinates) {
    loadSheet(1);
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    // A copy, because the quad the sprite returns is its live one and the flips below would change
    // it.
    const TexturedQuad before = sprite->getQuad();
    // The trimmed frame's bottom left vertex starts at (6, 3), its offset. Both flips together
    // take it to (16 - 6, 16 - 3) = (10, 13).
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    const TexturedQuad flipped = sprite->getQuad();
    // Mirrored about the 16 x 16 box: x becomes 16 - x, y becomes 16 - y.
    EXPECT_EQ(flipped.bl.vertices, Vec3(16 - before.bl.vertices.x, 16 - before.bl.vertices.y, 0));
    // A flip after the frame is set moves the vertices and leaves each one its texture
    // coordinates. Were both mirrored, the two would cancel out and the picture would look
    // unflipped.
    EXPECT_EQ(flipped.bl.texCoords, before.bl.texCoords);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    const TexturedQuad after = sprite->getQuad();
    // Exact comparison works because the positions are small whole numbers: 16 - (16 - 6) is 6
    // again with no rounding.
    for (const auto& [was, is] : {std::pair{before.bl, after.bl}, std::pair{before.br, after.br},
                                  std::pair{before.tl, after.tl}, std::pair{before.tr, after.tr}}) {
        EXPECT_EQ(was.vertices, is.vertices);
        EXPECT_EQ(was.texCoords, is.texCoords);
    }
}

TEST_F(SpriteTest, APolygonFrameDrawsOnlyItsTrianglesAndMirrorsWithTheFlip) {
    loadSheet(3);
    Sprite* sprite = addSprite("white.png", 32, 32);
    ASSERT_NE(sprite, nullptr);
    // A fatal check, since the samples below make sense only for a single triangle and not for a
    // quad.
    ASSERT_EQ(sprite->getPolygonInfo().getVertCount(), 3);
    sprite->setScale(4.0f); // 16 x 16 pixels, from 24 to 40
    renderScene();
    EXPECT_EQ(pixelAt(26, 37), kWhite) << "inside the upper left triangle";
    EXPECT_EQ(pixelAt(37, 26), kClear) << "the lower right half is not part of the polygon";
    sprite->setColor(ColorRGB(0, 255, 0));
    // Mirroring turns a distance x from the left of the 16 wide box into 16 - x. Pixel (37, 37) is
    // at (13, 13) in the box and shows what was at (3, 13), inside the triangle; (26, 26) is at
    // (2, 2) and shows what was at (14, 2), outside it.
    sprite->setFlippedX(true);
    renderScene();
    EXPECT_EQ(pixelAt(37, 37), kGreen) << "mirrored to the upper right, tinted";
    EXPECT_EQ(pixelAt(26, 26), kClear);
}

TEST_F(SpriteTest, TheShownFrameIsKnownAndOneIsDescribedWhenNoneWasSet) {
    loadSheet(2);
    SpriteFrame* upright = SpriteFrameCache::getInstance()->getSpriteFrameByName("upright.png");
    SpriteFrame* trimmed = SpriteFrameCache::getInstance()->getSpriteFrameByName("trimmed.png");
    Sprite* sprite = Sprite::createWithSpriteFrame(trimmed);
    EXPECT_EQ(sprite->getSpriteFrame(), trimmed);
    EXPECT_TRUE(sprite->isFrameDisplayed(trimmed));
    EXPECT_FALSE(sprite->isFrameDisplayed(upright));
    sprite->setDisplayFrame(upright);
    EXPECT_TRUE(sprite->isFrameDisplayed(upright));
    // The sprite joins the scene before the frame ends, so that it outlives the emptying of the
    // autorelease pool. Once the pool has let go of its references, only the lasting owners are
    // left to count.
    scene()->addChild(sprite);
    endFrame();
    EXPECT_EQ(upright->getReferenceCount(), 2u) << "the cache and the sprite";

    // Created from a bare texture rectangle, this sprite has no frame to return, so the getter has
    // to make one from the rectangle and the texture.
    Sprite* plain = Sprite::createWithTextureRect(upright->getTexture(), Rect(0, 8, 8, 4), false);
    SpriteFrame* described = plain->getSpriteFrame();
    ASSERT_NE(described, nullptr);
    EXPECT_TRUE(rectIs(described->getRectInPixels(), 0, 8, 8, 4));
    EXPECT_TRUE(sizeIs(described->getOriginalSizeInPixels(), 8, 4));
    EXPECT_EQ(described->getTexture(), upright->getTexture());
    // The frame was made on request and is not held by the sprite, so a true answer means that
    // frames are compared by what they describe and not by their address.
    EXPECT_TRUE(plain->isFrameDisplayed(described));
    EXPECT_NE(plain->getSpriteFrame(), described) << "a new frame each time: it is not stored";
}

// A sprite that notes the top of the model-view stack when it draws.
class StackReadingSprite : public Sprite {
public:
    static StackReadingSprite* create() {
        auto* sprite = new StackReadingSprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        // The stack is read before the base class draws, so the note shows what the visit left
        // there and not anything the drawing might do.
        stackTopAtDraw = _director->getMatrix(MatrixStackType::ModelView);
        Sprite::draw(renderer, transform, flags);
    }
    Mat4 stackTopAtDraw;
};

TEST_F(SpriteTest, ASpriteVisitLeavesTheModelViewStackAloneAndNodesBelowItStillFindTheirOwnMatrix) {
    Director* director = Director::getInstance();
    StackReadingSprite* sprite = StackReadingSprite::create();
    RecordingNode* below = RecordingNode::create("below", nullptr);
    sprite->addChild(below);
    // The position must not be the origin, or the sprite's own matrix could equal the one already
    // on the stack, and the inequality checked below would prove nothing.
    sprite->setPositionXY(5.0f, 7.0f);
    below->setPositionXY(1.0f, 2.0f);
    scene()->addChild(sprite);
    // Taken outside any visit, this is the value the stack must return to once the whole scene has
    // been rendered.
    const Mat4 stackBefore = director->getMatrix(MatrixStackType::ModelView);
    renderScene();
    EXPECT_EQ(below->drawCount, 1);
    EXPECT_EQ(below->stackTopAtDraw, below->getModelViewTransform()) << "a node whose draw reads the stack";
    // Element 12 is the x translation: the sprite's 5 plus the child's 1 gives 6. The child's
    // matrix therefore includes its parent's move, even though the parent did not put its own
    // matrix on the stack.
    EXPECT_FLOAT_EQ(below->stackTopAtDraw.m[12], 6.0f);
    EXPECT_NE(sprite->stackTopAtDraw, sprite->getModelViewTransform()) << "the sprite's visit loaded nothing";
    EXPECT_EQ(director->getMatrix(MatrixStackType::ModelView), stackBefore) << "balanced";
}

} // namespace
} // namespace tessel::test
