// The sprite batch node: atlas growth, slots in drawing order as z-orders change, removal, one draw call
// for the whole tree with the pixels of the same sprites drawn on their own, and what it refuses.
#include "2d/SpriteBatchNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Gives each test a sheet whose frames all lie on one texture, because a batch takes only sprites
// that use its own texture.
class SpriteBatchNodeTest : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so control still arrives
        // here. Going on would use a scene or folder that may not have been set up.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(writePng(folder.path() / "sheet.png", QuadrantSheet::image()));
        ASSERT_TRUE(writeText(folder.path() / "sheet.plist", QuadrantSheet::plist(2, "")));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("sheet.plist"));
        sheet = SpriteFrameCache::getInstance()->getSpriteFrameByName("upright.png")->getTexture();
    }
    void TearDown() override {
        // One test registers an animation that refers to frames of this sheet. Destroying the
        // cache keeps that animation from reaching later tests.
        AnimationCache::destroyInstance();
        SpriteSceneTest::TearDown();
    }
    static Sprite* sprite(const char* frame = "upright.png") {
        return Sprite::createWithSpriteFrameName(frame);
    }
    // Atlas index of each sprite, in the order given.
    static std::vector<int64_t> indices(const std::vector<Sprite*>& sprites) {
        std::vector<int64_t> out;
        for (Sprite* s : sprites) {
            out.push_back(s->getAtlasIndex());
        }
        return out;
    }

    // The texture shared by all frames of the sheet, set in SetUp and only borrowed here. Tests
    // hand it to createWithTexture() so that the batch and the sprites agree.
    Texture2D* sheet = nullptr;
};

// Asking for capacity 0 gives 29 slots. The new sizes match (capacity + 1) * 4 / 3 in whole
// numbers: the 30th sprite finds 29 slots full and gives 30 * 4 / 3 = 40, and the 41st finds 40
// full and gives 41 * 4 / 3 = 54.
TEST_F(SpriteBatchNodeTest, GrowsTheAtlasByAThirdWhenItIsFull) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    ASSERT_NE(batch, nullptr);
    TextureAtlas* atlas = batch->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 29);
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    for (int i = 0; i < 30; ++i) {
        batch->addChild(sprite());
    }
    EXPECT_EQ(atlas->getCapacity(), 40);
    EXPECT_EQ(atlas->getTotalQuads(), 30);
    for (int i = 0; i < 11; ++i) {
        batch->addChild(sprite());
    }
    EXPECT_EQ(atlas->getCapacity(), 54);
    EXPECT_EQ(batch->getDescendants().size(), 41u);
    // After two growths each sprite's slot must still equal its place in the list of descendants,
    // as the batch uses the two side by side.
    for (size_t i = 0; i < batch->getDescendants().size(); ++i) {
        ASSERT_EQ(batch->getDescendants()[i]->getAtlasIndex(), int64_t(i));
    }
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}

// Drawing order goes by z-order at each level, with children below zero placed ahead of their
// parent. The parent at 0 comes before the first sprite at 5, and around the parent stand its
// children at -1 and 1, which gives below, parent, above, first.
TEST_F(SpriteBatchNodeTest, NumbersChildrenOfNegativeZOrderBeforeTheirParentAndTheOthersAfter) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    Sprite* first = sprite();
    Sprite* parent = sprite();
    Sprite* below = sprite();
    Sprite* above = sprite();
    batch->addChildWithZ(first, 5);
    batch->addChildWithZ(parent, 0);
    // The upper child is added before the lower one, so that the order of arrival differs from the
    // drawing order and the renumbering has something to do.
    parent->addChildWithZ(above, 1);
    parent->addChildWithZ(below, -1);
    scene()->addChild(batch);
    // Appended in arrival order; the visit renumbers to drawing order.
    EXPECT_EQ(indices({first, parent, above, below}), (std::vector<int64_t>{0, 1, 2, 3}));
    renderScene();
    EXPECT_EQ(indices({below, parent, above, first}), (std::vector<int64_t>{0, 1, 2, 3}));
    const std::vector<Sprite*> expected = {below, parent, above, first};
    EXPECT_EQ(batch->getDescendants(), expected);

    // Moving the first to the back renumbers every slot; the atlas quads move with their sprites.
    batch->reorderChild(first, -3);
    renderScene();
    EXPECT_EQ(indices({first, below, parent, above}), (std::vector<int64_t>{0, 1, 2, 3}));
    // Fetched after the render, when the slots have their final order. Each slot is then compared
    // with the quad its sprite holds, which fails if sprites were renumbered without their quads
    // being moved too.
    const TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
    for (Sprite* s : {first, below, parent, above}) {
        EXPECT_EQ(quads[s->getAtlasIndex()].tl.vertices, s->getQuad().tl.vertices);
    }

    // Reordering to the z-order a child has already changes nothing.
    const int arrival = parent->getOrderOfArrival();
    batch->reorderChild(parent, 0);
    EXPECT_EQ(parent->getOrderOfArrival(), arrival);
}

TEST_F(SpriteBatchNodeTest, RemovingSpritesClosesTheGapAndGivesThemBackTheirOwnQuads) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    Sprite* a = sprite();
    Sprite* b = sprite();
    Sprite* c = sprite();
    Sprite* child = sprite();
    // The child is attached before its parent joins the batch. Adding the parent must then bring
    // in both, which makes 4 quads from three addChild() calls.
    c->addChild(child);
    for (Sprite* s : {a, b, c}) {
        batch->addChild(s);
    }
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4);
    // Without this reference the sprite could be freed on removal, and it is still examined and
    // drawn below. It is released once the scene holds it.
    a->retain();
    batch->removeChild(a);
    // The removed sprite had slot 0, so the other three move down by one, from 1, 2, 3 to 0, 1, 2.
    EXPECT_EQ(indices({b, c, child}), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    // Out of the batch, the quad is the sprite's own again, drawable without a new texture rectangle.
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(a->getAtlasIndex(), Sprite::kIndexNotInitialized);
    // While batched, the quad held corners in the batch's space. Now it is the plain 8 x 8 frame
    // again, with its top right corner at (8, 8).
    EXPECT_EQ(a->getQuad().tr.vertices, Vec3(8, 8, 0));
    a->setPositionXY(10, 10);
    scene()->addChild(a);
    a->release();
    renderScene();
    // Centred on (10, 10), the 8 x 8 sprite covers 6 to 14, so (7, 12) falls in its upper left
    // quadrant, which is red.
    EXPECT_EQ(pixelAt(7, 12), kRed);

    // A sprite child leaves the atlas with its parent's removal of it.
    c->removeChild(child);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(child->getBatchNode(), nullptr);

    batch->removeAllChildrenWithCleanup(true);
    for (Sprite* s : {b, c}) {
        EXPECT_EQ(s->getBatchNode(), nullptr);
        EXPECT_EQ(s->getAtlasIndex(), Sprite::kIndexNotInitialized);
    }
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
}

// Draws the same sprites twice, first as children of the scene and then through a batch, and
// compares the whole surfaces. The setups cover the cases where batched corners are worked out
// differently: flips, rotated and trimmed frames, and a turn with scaling.
TEST_F(SpriteBatchNodeTest, DrawsTheTreeInOneCallLookingAsTheSpritesDoOnTheirOwn) {
    struct Setup {
        const char* name;
        const char* frame;
        bool flippedX, flippedY;
        float rotation, scale;
        // Tells whether the batched sprite is flipped before or after addChild(). A flip made
        // afterwards has to reach a quad that is already in the atlas.
        bool flipAfterJoining;
    };
    const Setup setups[] = {
        {"upright", "upright.png", false, false, 0, 1, false},
        {"flipped x before joining", "upright.png", true, false, 0, 1, false},
        {"flipped y after joining", "upright.png", false, true, 0, 1, true},
        {"rotated frame, turned and scaled", "rotated.png", false, false, 90, 2, false},
        {"trimmed frame flipped after joining", "trimmed.png", true, true, 0, 1, true},
    };
    // Lays the sprites out in three columns, 20 apart across and 24 apart upwards, so that none
    // hides another. Index 4, for example, goes to column 1 of row 1, at (30, 36).
    auto place = [](Sprite* s, const Setup& setup, int i) {
        s->setRotation(setup.rotation);
        s->setScale(setup.scale);
        s->setPositionXY(float(10 + 20 * (i % 3)), float(12 + 24 * (i / 3)));
    };
    // On their own first, then batched: the surfaces must match.
    for (const Setup& setup : setups) {
        Sprite* s = sprite(setup.frame);
        s->setFlippedX(setup.flippedX);
        s->setFlippedY(setup.flippedY);
        // The index is the distance of this element from the start of the array. That works
        // because the loop variable is a reference; a copy would have an unrelated address.
        place(s, setup, int(&setup - setups));
        scene()->addChild(s);
    }
    Sprite* tinted = sprite("white.png");
    tinted->setColor(ColorRGB(0, 0, 255));
    tinted->setPositionXY(50, 52);
    scene()->addChild(tinted);
    // All the sprites share one texture, so the renderer joins them into one draw here as well.
    // The batch must not need more than that.
    EXPECT_EQ(renderScene(), 1u);
    const RgbaPixels alone = readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    // The loose sprites have to be gone before the batch is drawn, or they would supply the
    // expected pixels themselves.
    scene()->removeAllChildren();

    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    scene()->addChild(batch);
    for (const Setup& setup : setups) {
        Sprite* s = sprite(setup.frame);
        if (!setup.flipAfterJoining) {
            s->setFlippedX(setup.flippedX);
            s->setFlippedY(setup.flippedY);
        }
        place(s, setup, int(&setup - setups));
        batch->addChild(s);
        if (setup.flipAfterJoining) {
            s->setFlippedX(setup.flippedX);
            s->setFlippedY(setup.flippedY);
        }
    }
    Sprite* batchedTint = sprite("white.png");
    batch->addChild(batchedTint);
    // The colour is set after joining here and before it in the loose version, so the tint also
    // has to reach a quad that is already in the atlas.
    batchedTint->setColor(ColorRGB(0, 0, 255));
    batchedTint->setPositionXY(50, 52);
    EXPECT_EQ(renderScene(), 1u);
    // A tolerance of 0 asks for equal pixels over the whole surface. The colour check below adds
    // that the matching pictures are not simply both blank.
    EXPECT_TRUE(pixelsMatch(readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels),
                            alone, 0));
    EXPECT_EQ(pixelAt(50, 52), kBlue);

    // Moving the batch moves every quad with it; an invisible sprite and its children write empty quads.
    batch->setPositionXY(1, 0);
    Sprite* hiddenChild = sprite("white.png");
    batchedTint->addChild(hiddenChild);
    batchedTint->setVisible(false);
    renderScene();
    // Moved by one, the 4 x 4 sprite would still cover this pixel, so it is clear because the
    // sprite is hidden and not because it went elsewhere.
    EXPECT_EQ(pixelAt(50, 52), kClear);
    EXPECT_EQ(pixelAt(11, 12), alone.at(10, 12));
    // The hidden child still takes a slot. All its corners lie on one point, so the quad covers no
    // pixel and the other slots need not be renumbered.
    const TexturedQuad& hidden = batch->getTextureAtlas()->getQuads()[hiddenChild->getAtlasIndex()];
    EXPECT_EQ(hidden.tl.vertices, Vec3::ZERO);
    EXPECT_EQ(hidden.br.vertices, Vec3::ZERO);
}

TEST_F(SpriteBatchNodeTest, ColourChangesReachTheAtlasAtOnceOrMarkTheSpriteDirty) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    Sprite* s = sprite();
    batch->addChild(s);
    // Writes the sprite's quad to the atlas and clears the dirty mark. Starting from a clean
    // sprite, the later check can tell that the colour went straight to the atlas.
    s->updateTransform();
    ASSERT_FALSE(s->isDirty());
    s->setColor(ColorRGB(10, 20, 30));
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.colors, ColorRGBA(10, 20, 30, 255));
    EXPECT_FALSE(s->isDirty());

    // Batched but not yet in the atlas: only marked.
    Sprite* loose = sprite();
    // Links the sprite to the batch without adding it, so it has no slot to write a colour to. The
    // mark is then reset by hand, so that only the colour change can set it.
    loose->setBatchNode(batch);
    loose->setDirty(false);
    loose->setColor(ColorRGB(1, 2, 3));
    EXPECT_TRUE(loose->isDirty());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
    loose->setBatchNode(nullptr);
}

TEST_F(SpriteBatchNodeTest, PlacesQuadsOfSpritesThatAreNotChildren) {
    // Room for two quads, so the first two insertions fit and the one at slot 5 cannot without
    // growth.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 2);
    Sprite* a = sprite();
    Sprite* b = sprite("white.png");
    a->setPositionXY(4, 4);
    batch->insertQuadFromSprite(a, 0);
    // Inserting at slot 0 again pushes the earlier quad up to slot 1 and does not overwrite it.
    batch->insertQuadFromSprite(b, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(b->getAtlasIndex(), 0);
    // a's quad moved up a slot with the insertion; its transformed corner is where a was placed.
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[1].bl.vertices, Vec3(0, 0, 0));
    // Slot 5 is the sixth, beyond both the two slots in use and the two there is room for, so the
    // capacity must reach at least 6.
    batch->insertQuadFromSprite(sprite(), 5);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 6);
    // These sprites are not children, so removing children would not unlink them. The test does it
    // by hand, so that neither goes on pointing at the batch.
    for (Sprite* s : {a, b}) {
        s->setBatchNode(nullptr);
    }
}

// A refused child is logged and left out, and the batch stays usable. The same texture rule holds
// one level down, for a child added to a sprite that is already in the batch.
TEST_F(SpriteBatchNodeTest, AnEmptyBatchQueuesNothingAndForeignChildrenAreRefused) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    scene()->addChild(batch);
    EXPECT_EQ(renderScene(), 0u);

    LogCapture logs;
    batch->addChild(Node::create());
    EXPECT_TRUE(logs.sawLineContaining("children must be sprites"));
    batch->addChild(Sprite::createEmpty());
    EXPECT_TRUE(logs.sawLineContaining("must use the batch's texture"));
    Sprite* member = sprite();
    batch->addChild(member);
    member->addChild(Sprite::createEmpty());
    EXPECT_TRUE(logs.sawLineContaining("must use the batch's texture"));
    // Four additions were tried. One child, no grandchild and one quad show that the three refused
    // ones left nothing behind.
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(member->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);

    // A plain node a sprite held before joining takes no slot and is passed over by the numbering.
    Sprite* withNode = sprite();
    // The plain node has the lowest z-order, so the numbering meets it before the sprite itself.
    // With one member already in slot 0, this sprite must get slot 1 and its sprite child slot 2.
    withNode->addChildWithZ(Node::create(), -1);
    withNode->addChildWithZ(sprite(), 1);
    batch->addChild(withNode);
    renderScene();
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_EQ(withNode->getAtlasIndex(), 1);
}

TEST_F(SpriteBatchNodeTest, ShowsAFrameOfANamedAnimation) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    RefVector<SpriteFrame*> list;
    list.pushBack(frames->getSpriteFrameByName("upright.png"));
    list.pushBack(frames->getSpriteFrameByName("trimmed.png"));
    AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(list, 0.1f), "walk");
    Sprite* s = sprite("white.png");
    // Frame numbers start at 0, so 1 is the second frame of the list, "trimmed.png".
    s->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(s->getSpriteFrame(), frames->getSpriteFrameByName("trimmed.png"));

    LogCapture logs;
    // The animation has two frames, so 2 is one past the end, and no animation is registered as
    // "run". Each call must log one line and keep the frame that is shown.
    s->setDisplayFrameWithAnimationName("walk", 2);
    s->setDisplayFrameWithAnimationName("run", 0);
    EXPECT_EQ(s->getSpriteFrame(), frames->getSpriteFrameByName("trimmed.png")) << "unchanged";
    const std::vector<std::string> lines = logs.takeLines();
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
} // namespace tessel::test
