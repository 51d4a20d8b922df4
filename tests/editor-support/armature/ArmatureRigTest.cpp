// The rig writer the armature tests build their files with: its sheets load through the sprite-frame
// cache and draw their colours, and its data files carry exactly the keys a rig sets.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "ArmatureRig.h"
#include "SpriteTestSupport.h"

namespace tessel::test {
namespace {

using ArmatureRigSheet = SpriteSceneTest;

// Writes a two-frame sheet to disk and follows it through the cache to the screen, so the property
// list, the pixels and the step between frames are checked against each other.
TEST_F(ArmatureRigSheet, FramesLoadWithTheirRectanglesAndDrawTheirColours) {
    rig::SolidSheet sheet;
    sheet.frames = {{"red.png", 8, 6, kRed}, {"green.png", 4, 10, kGreen}};
    ASSERT_TRUE(sheet.write(folder.path(), "parts"));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("parts.plist"));
    SpriteFrame* red = SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png");
    SpriteFrame* green = SpriteFrameCache::getInstance()->getSpriteFrameByName("green.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    EXPECT_TRUE(rectIs(red->getRect(), 0, 0, 8, 6));
    // Red is 8 wide and the gap is 2, so green starts at x = 10.
    EXPECT_TRUE(rectIs(green->getRect(), 10, 0, 4, 10));

    Sprite* sprite = Sprite::createWithSpriteFrameName("green.png");
    ASSERT_NE(sprite, nullptr);
    // With the anchor in the corner the 4 x 10 sprite covers x 20 to 23 and y 20 to 29; the
    // samples below take a pixel inside, the far corner, and the first column and row beyond it.
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPositionXY(20, 20);
    scene()->addChild(sprite);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(21, 21), kGreen, 2));
    EXPECT_TRUE(colourNear(pixelAt(23, 29), kGreen, 2));
    EXPECT_EQ(pixelAt(24, 21), kClear) << "the frame's right neighbour in the sheet is a gap";
    EXPECT_EQ(pixelAt(21, 30), kClear);
}

TEST(ArmatureRigJson, WritesOnlyTheKeysARigSets) {
    rig::File file;
    rig::Armature hero;
    hero.name = "hero";
    rig::Bone arm;
    arm.name = "arm";
    arm.parent = "body";
    // at() returns the transform itself, so the colour lands on the arm's own transform. It sets x
    // and y alone, which is why "kX" must be missing later.
    arm.transform.at(3, 4).colour = rig::Colour{128, 10, 20, 30};
    arm.displays = {rig::Display::sprite("arm.png"), rig::Display::armature("sword")};
    // The braces copy the arm, so it has to be complete by now; the same goes for the frames,
    // tracks and movements below.
    hero.bones = {arm};
    rig::Movement walk;
    walk.name = "walk";
    walk.duration = 10;
    rig::MovementBone keys;
    keys.name = "arm";
    rig::Frame last;
    last.frameIndex = 10;
    last.event = "step";
    keys.frames = {rig::Frame{}, last};
    walk.bones = {keys};
    hero.movements = {walk};
    file.armatures = {hero};
    rig::Texture texture{"arm", 8, 6, 0.25f, 0.5f, {{{0, 0}, {1, 0}, {1, 1}}}};
    file.textures = {texture};
    file.sheets = {"parts.png"};

    rapidjson::Document doc;
    // Parse copies the strings it reads into the document, so the temporary text may go at the end
    // of this statement.
    doc.Parse(rig::json(file).c_str());
    // A failed parse leaves the document null, and subscripting that would trip rapidjson's
    // assertion; the fatal check stops the test first.
    ASSERT_TRUE(doc.IsObject());
    EXPECT_FALSE(doc.HasMember("content_scale"));
    const auto& bone = doc["armature_data"][0]["bone_data"][0];
    EXPECT_STREQ(bone["parent"].GetString(), "body");
    EXPECT_EQ(bone["x"].GetFloat(), 3.0f);
    EXPECT_FALSE(bone.HasMember("kX"));
    EXPECT_EQ(bone["color"]["a"].GetInt(), 128);
    // sprite() sets a default skin, armature() sets none.
    EXPECT_EQ(bone["display_data"][0]["skin_data"].Size(), 1u);
    EXPECT_EQ(bone["display_data"][1]["displayType"].GetInt(), 1);
    EXPECT_FALSE(bone["display_data"][1].HasMember("skin_data"));
    const auto& movement = doc["animation_data"][0]["mov_data"][0];
    EXPECT_EQ(movement["dr"].GetInt(), 10);
    EXPECT_FALSE(movement.HasMember("lp")) << "an unset loop is left to the reader's default";
    const auto& frames = movement["mov_bone_data"][0]["frame_data"];
    EXPECT_EQ(frames[1]["fi"].GetInt(), 10);
    EXPECT_STREQ(frames[1]["evt"].GetString(), "step");
    EXPECT_FALSE(frames[0].HasMember("evt"));
    EXPECT_FALSE(frames[0].HasMember("dr"));
    const auto& vertices = doc["texture_data"][0]["contour_data"][0]["vertex"];
    ASSERT_EQ(vertices.Size(), 3u);
    EXPECT_EQ(vertices[1]["x"].GetFloat(), 1.0f) << "vertices stay in file order";
    EXPECT_EQ(doc["texture_data"][0]["pX"].GetFloat(), 0.25f);
    EXPECT_STREQ(doc["config_file_path"][0].GetString(), "parts.png");
}

TEST(ArmatureRigJson, OldDataVersionsCarryDurationsInsteadOfFrameIndexes) {
    rig::File file;
    rig::Armature old;
    old.name = "old";
    old.version = 0.2f;
    rig::MovementBone keys;
    keys.name = "arm";
    rig::Frame f;
    // Index and duration are both set, so the version of 0.2, below the 0.3 threshold, is what
    // keeps "fi" out. "dr" appears because it is set.
    f.frameIndex = 4;
    f.duration = 2;
    keys.frames = {f};
    rig::Movement m;
    m.name = "m";
    m.bones = {keys};
    old.movements = {m};
    file.armatures = {old};
    rapidjson::Document doc;
    doc.Parse(rig::json(file).c_str());
    ASSERT_TRUE(doc.IsObject());
    const auto& frame = doc["animation_data"][0]["mov_data"][0]["mov_bone_data"][0]["frame_data"][0];
    EXPECT_FALSE(frame.HasMember("fi"));
    EXPECT_EQ(frame["dr"].GetInt(), 2);
}

} // namespace
} // namespace tessel::test
