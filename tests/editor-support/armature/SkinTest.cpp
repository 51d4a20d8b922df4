// Skins: their place inside the bone from the skin data, the quad in armature space (flips, hidden
// skins) and the frames they are made from.
#include "editor-support/armature/Skin.h"

#include <gtest/gtest.h>

#include <cstring>

#include "2d/SpriteFrameCache.h"
#include "ArmatureSceneTest.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"

namespace tessel::test {
namespace {

using mosaic::Skin;

// Checks where a skin ends up once its own placement and its bone's are combined, and which
// colours its quad carries. skinOnBone builds a rig of one bone with an 8 x 4 picture and hands
// back the skin that the bone displays. The armature is created but not put into a scene, so a
// test calls updateTransform itself before reading the corners. Several tests compare two ways to
// the same result, such as the quad written for a batch against the skin's own, bit for bit.
class SkinTest : public ArmatureSceneTest {
protected:
    Skin* skinOnBone(float boneX, float boneY, float pivotX = 0.0f, float pivotY = 0.0f) {
        return skinOnBone(rig::Transform{}.at(boneX, boneY), pivotX, pivotY);
    }
    // The data must be loaded before the armature is created from it by name. The pivot goes into
    // the texture data, not the sheet. The cast gives null if the bone shows something other than
    // a skin, so callers assert on the result.
    Skin* skinOnBone(const rig::Transform& rest, float pivotX = 0.0f, float pivotY = 0.0f) {
        rig::File file;
        file.armatures = {oneBone("skinned", {"bar.png"}, {movementOf("idle", 1, {keyAt(0)})}, rest)};
        file.textures = {rig::SolidSheet::texture({"bar.png", 8, 4, kRed}, pivotX, pivotY)};
        rig::SolidSheet sheet;
        sheet.frames = {{"bar.png", 8, 4, kRed}};
        load(file, sheet);
        armature = mosaic::Armature::create("skinned");
        return dynamic_cast<Skin*>(armature->getBone("bone")->getDisplayRenderNode());
    }
    mosaic::Armature* armature = nullptr;
};

// 0.5 radians is 28.6479 degrees, and the y skew changes its sign on the way to the node. The
// stored skin data keeps the radians it was given.
TEST_F(SkinTest, SkinDataSkewsBecomeRotationSkewsInDegrees) {
    Skin* skin = skinOnBone(0, 0);
    ASSERT_NE(skin, nullptr);
    mosaic::BaseData data;
    data.skewX = 0.5f;
    data.skewY = 0.5f;
    data.x = 3;
    skin->setSkinData(data);
    EXPECT_NEAR(skin->getRotationSkewX(), 28.6479f, 1e-3f);
    EXPECT_NEAR(skin->getRotationSkewY(), -28.6479f, 1e-3f);
    EXPECT_EQ(skin->getPosition(), Vec2(3, 0));
    EXPECT_EQ(skin->getSkinData().skewX, 0.5f);
}

TEST_F(SkinTest, TheQuadIsInArmatureSpaceMirroredWhenFlippedAndDegenerateWhenHidden) {
    Skin* skin = skinOnBone(10, 20);
    ASSERT_NE(skin, nullptr);
    // With the pivot at 0 the picture starts at the bone, so 8 x 4 from (10, 20) reaches (18, 24).
    // The flip below swaps the x of the corners within that same rectangle and does not move it.
    skin->updateTransform();
    EXPECT_EQ(skin->getQuad().bl.vertices, Vec3(10, 20, 0));
    EXPECT_EQ(skin->getQuad().tr.vertices, Vec3(18, 24, 0));
    skin->setFlippedX(true);
    skin->updateTransform();
    EXPECT_EQ(skin->getQuad().bl.vertices, Vec3(18, 20, 0)) << "the bottom left at the right edge";
    EXPECT_EQ(skin->getQuad().br.vertices, Vec3(10, 20, 0));
    skin->setVisible(false);
    skin->updateTransform();
    // A hidden skin still has a quad, but its corners all fall on one point, so it covers no
    // pixels.
    for (const Vec3& v : {skin->getQuad().bl.vertices, skin->getQuad().br.vertices,
                          skin->getQuad().tl.vertices, skin->getQuad().tr.vertices}) {
        EXPECT_EQ(v, Vec3(0, 0, 0));
    }
}

TEST_F(SkinTest, TheQuadWrittenForTheBatchIsTheQuadTheSkinBuildsAndLeavesTheSkinsOwn) {
    Skin* skin = skinOnBone(10, 20);
    ASSERT_NE(skin, nullptr);
    // Colour and opacity are unlike the stale values below, so a vertex that the write left out
    // would show up in the comparison.
    skin->setColorAndOpacity(ColorRGB(10, 20, 30), 40);
    struct Row {
        const char* name;
        bool flipX, flipY, visible;
        Vec3 bottomLeft, topRight;
    };
    const Vec3 origin(0, 0, 0);
    for (const Row& row : {Row{"plain", false, false, true, Vec3(10, 20, 0), Vec3(18, 24, 0)},
                           Row{"flipped across", true, false, true, Vec3(18, 20, 0), Vec3(10, 24, 0)},
                           Row{"flipped up", false, true, true, Vec3(10, 24, 0), Vec3(18, 20, 0)},
                           Row{"hidden", false, false, false, origin, origin}}) {
        SCOPED_TRACE(row.name);
        // Both flips and the visibility are set for each row, so no row inherits a state from the
        // one before.
        skin->setFlippedX(row.flipX);
        skin->setFlippedY(row.flipY);
        skin->setVisible(row.visible);
        // Filled with values the write must replace everywhere.
        const TexturedVertex stale{Vec3(-7, -7, -7), ColorRGBA(1, 2, 3, 4), Vec2(-9, -9)};
        TexturedQuad written{stale, stale, stale, stale};
        // Copied before the write: for later rows the skin's quad still holds the previous row's
        // corners, and writeArmatureQuad must not refresh it.
        const TexturedQuad before = skin->getQuad();
        skin->writeArmatureQuad(&written);
        EXPECT_EQ(std::memcmp(&skin->getQuad(), &before, sizeof before), 0) << "the skin's own quad stays";
        EXPECT_EQ(written.bl.vertices, row.bottomLeft);
        EXPECT_EQ(written.tr.vertices, row.topRight);
        EXPECT_EQ(written.tl.colors.a, 40);
        // Only now does the skin build its own quad, which has to match the written one in each
        // byte: positions, colours and texture coordinates.
        skin->updateTransform();
        EXPECT_EQ(std::memcmp(&written, &skin->getQuad(), sizeof written), 0);
    }
}

TEST_F(SkinTest, TheSkinsTransformIsTheBonesAfterItsOwnWithOrWithoutDepth) {
    // The 2D skins take a 2 x 3 product, a skin with a depth the 4 x 4 one: both must give the
    // bone's transform times the skin's own, bit for bit.
    Skin* skin = skinOnBone(rig::Transform{}.at(10, 20).rotated(0.6f).scaled(1.5f, -0.75f));
    ASSERT_NE(skin, nullptr);
    // Kept as a value before the loop, so the same bone matrix serves as the reference for each
    // row.
    const Mat4 bone = armature->getBone("bone")->getNodeToArmatureTransform();
    struct Row {
        const char* name;
        float x, y, skewX, skewY, scaleX, scaleY, z;
    };
    for (const Row& row :
         {Row{"placed", 3, -2, 0, 0, 1, 1, 0}, Row{"turned", 0, 4, 1.1f, -1.1f, 1, 1, 0},
          Row{"skewed and scaled", -5, 1, 0.3f, 0.8f, 2, 0.5f, 0}, Row{"flipped", 2, 2, 0, 0, -1, 1, 0},
          Row{"with a depth", 1, 1, 0.5f, -0.5f, 1, 1, 4}}) {
        SCOPED_TRACE(row.name);
        mosaic::BaseData data;
        data.x = row.x;
        data.y = row.y;
        data.skewX = row.skewX;
        data.skewY = row.skewY;
        data.scaleX = row.scaleX;
        data.scaleY = row.scaleY;
        // A skin of no bone keeps its own transform: the reference for the skin's part.
        Skin* own = Skin::create();
        ASSERT_NE(own, nullptr);
        // Anchor and size shift the picture inside its own transform, so the reference skin needs
        // the same ones to be comparable.
        own->setAnchorPoint(skin->getAnchorPoint());
        own->setContentSize(skin->getContentSize());
        own->setPositionZ(row.z);
        own->setSkinData(data);
        skin->setPositionZ(row.z);
        // The bone stands on the left: a point passes through the skin's transform first and the
        // bone's second. Swapping them would give another matrix, as the bone here is both turned
        // and scaled unevenly.
        const Mat4 expected = bone * own->getNodeToParentTransform();
        // Twice: the same data again must not take the bone's part in a second time.
        for (int pass = 0; pass < 2; ++pass) {
            skin->setSkinData(data);
            EXPECT_EQ(std::memcmp(skin->getNodeToParentTransform().m, expected.m, sizeof expected.m), 0)
                << "pass " << pass;
        }
        // Element 14 is the z translation, so the depth of 4 must come through, and the flat rows
        // must keep 0.
        EXPECT_EQ(skin->getNodeToParentTransform().m[14], row.z);
    }
}

// The pivot is a fraction of the 8 x 4 picture: 0.25 * 8 = 2 and 0.5 * 4 = 2, which puts the lower
// left corner at (-2, -2) from a bone at the origin.
TEST_F(SkinTest, TheTexturePivotIsTheSkinsAnchor) {
    Skin* skin = skinOnBone(0, 0, 0.25f, 0.5f);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getAnchorPoint(), Vec2(0.25f, 0.5f));
    skin->updateTransform();
    EXPECT_EQ(skin->getQuad().bl.vertices, Vec3(-2, -2, 0));
}

TEST_F(SkinTest, ColourAndOpacitySetTogetherMatchSettingThemOneByOne) {
    // The joint setter's shortcut applies only to a skin with neither parent nor children; each case
    // must end where setColor followed by setOpacity ends, child included.
    struct Row {
        const char* name;
        bool parent;
        bool child;
    };
    const ColorRGB colour(200, 100, 50);
    const uint8_t opacity = 128;
    for (const Row& row : {Row{"alone", false, false}, Row{"under a cascading parent", true, false},
                           Row{"with a child", false, true}}) {
        SCOPED_TRACE(row.name);
        Node* children[2] = {nullptr, nullptr};
        // The first skin gets the joint call and the second the two single calls. Each has its own
        // parent or child, built alike, so the results can be compared directly.
        Skin* skins[2] = {Skin::create(), Skin::create()};
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(skins[i], nullptr);
            if (row.parent) {
                Node* parent = Node::create();
                parent->setCascadeColorEnabled(true);
                parent->setCascadeOpacityEnabled(true);
                parent->setColor(ColorRGB(128, 255, 255));
                parent->setOpacity(200);
                parent->addChild(skins[i]);
            }
            if (row.child) {
                skins[i]->setCascadeColorEnabled(true);
                skins[i]->setCascadeOpacityEnabled(true);
                children[i] = Node::create();
                skins[i]->addChild(children[i]);
            }
        }
        skins[0]->setColorAndOpacity(colour, opacity);
        skins[1]->setColor(colour);
        skins[1]->setOpacity(opacity);
        EXPECT_EQ(skins[0]->getColor(), colour);
        EXPECT_EQ(skins[0]->getOpacity(), opacity);
        EXPECT_EQ(skins[0]->getDisplayedColor(), skins[1]->getDisplayedColor());
        EXPECT_EQ(skins[0]->getDisplayedOpacity(), skins[1]->getDisplayedOpacity());
        const TexturedQuad& joint = skins[0]->getQuad();
        const TexturedQuad& single = skins[1]->getQuad();
        EXPECT_EQ(joint.bl.colors, single.bl.colors);
        EXPECT_EQ(joint.tr.colors, single.tr.colors);
        if (row.parent) {
            // The parent's red of 128 scales the skin's: 200 * 128 / 255 = 100.4, cut to 100. The
            // skin's own colour, checked above, stays 200.
            EXPECT_EQ(skins[0]->getDisplayedColor().r, 100) << "200 under a parent's 128";
        } else {
            // When opacity modifies the colour, the vertex carries the channel already multiplied:
            // 200 * 128 / 255 gives 100, 100 gives 50 and 50 gives 25. Otherwise the channels go
            // in unchanged.
            const auto shown = [&](int channel) {
                return uint8_t(skins[0]->isOpacityModifyRGB() ? channel * opacity / 255 : channel);
            };
            EXPECT_EQ(joint.bl.colors, ColorRGBA(shown(200), shown(100), shown(50), opacity));
        }
        if (row.child) {
            EXPECT_EQ(children[0]->getDisplayedColor(), colour);
            EXPECT_EQ(children[0]->getDisplayedOpacity(), opacity);
        }
    }
}

// A frame name that the cache does not know yields null and not an empty skin, so callers must
// check. A skin made without a frame is valid and has an empty display name.
TEST_F(SkinTest, AFrameMissingFromTheCacheMakesNoSkin) {
    EXPECT_EQ(Skin::createWithSpriteFrameName("nowhere.png"), nullptr);
    Skin* blank = Skin::create();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getDisplayName(), "");
}

} // namespace
} // namespace tessel::test
