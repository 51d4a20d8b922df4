// Armatures built by name from loaded rigs: the bone tree, the first pose, the offset and anchor that keep
// the bones where the data put them, drawing (checked by pixels), the scene clock, and the armature's
// hold on its data.
#include "editor-support/armature/Armature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ArmatureSceneTest.h"
#include "base/TextJoin.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/Skin.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using mosaic::Armature;
using mosaic::Bone;

// Wraps the frames in a sheet and leaves its other fields at their defaults, so that a sheet can
// be written as one expression. The frames are taken by value and moved in, so the caller's list
// is not shared with the sheet.
rig::SolidSheet sheetOf(std::vector<rig::SolidFrame> frames) {
    rig::SolidSheet sheet;
    sheet.frames = std::move(frames);
    return sheet;
}

// One bone with an 8 x 8 white skin, moving from (12, 32) in red to (52, 32) in blue over key frames 0
// and 10 of an 11-frame movement whose pass lasts 10 frames.
rig::File moverRig() {
    rig::Transform from = rig::Transform{}.at(12, 32);
    // The four colour values start with alpha and go on with red, green and blue: 255, 255, 0, 0
    // is opaque red.
    from.colour = rig::Colour{255, 255, 0, 0};
    rig::Transform to = rig::Transform{}.at(52, 32);
    to.colour = rig::Colour{255, 0, 0, 255};
    rig::Movement move = movementOf("move", 11, {keyAt(0, from), keyAt(10, to)});
    // Eleven frames numbered 0 to 10 have ten gaps between them. With a pass of 10 frames, one
    // step of the clock is one frame of the data and moves the bone (52 - 12) / 10 = 4 pixels, so
    // after n steps it is at x = 12 + 4n.
    move.durationTween = 10;
    rig::File file;
    file.armatures = {oneBone("mover", {"white.png"}, {move})};
    return file;
}

// The frame name has to match the display name given to the rigs, because that is how a skin finds
// its picture.
const rig::SolidSheet kWhiteSheet = sheetOf({{"white.png", 8, 8, kWhite}});

using ArmatureDrawing = ArmatureSceneTest;

TEST_F(ArmatureDrawing, ABoneCarriesItsSkinBetweenKeyFramesWithTheColourHalfWay) {
    load(moverRig(), kWhiteSheet);
    Armature* armature = addArmature("mover");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("move");
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(12, 32), kRed, 2)) << std::hex << pixelAt(12, 32);

    // Five steps of 4 pixels bring the bone from 12 to 32. Red falls from 255 to 127 and blue
    // rises from 0 to 127, which gives 0x7F007FFF in RGBA order; the tolerance of 2 takes up the
    // rounding.
    step(5);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), 0x7F007FFF, 2)) << std::hex << pixelAt(32, 32);
    EXPECT_EQ(pixelAt(12, 32), kClear) << "the old place shows the background";
    // An 8 pixel skin centred on 32 covers columns 28 to 35, so 37 lies just past its right edge
    // and shows that the skin was moved and not stretched.
    EXPECT_EQ(pixelAt(37, 32), kClear);
}

TEST_F(ArmatureDrawing, AQuarterTurnOfTheBoneTurnsItsSkinAboutThePivot) {
    rig::File file;
    rig::Transform rest = rig::Transform{}.at(32, 32).rotated(kQuarterTurn);
    file.armatures = {oneBone("turner", {"bar.png"}, {movementOf("idle", 1, {keyAt(0)})}, rest)};
    // The pivot is the middle of the bar's left edge, so the turn swings the whole length of 16
    // pixels to one side. With a centred pivot the bar would reach 8 pixels both ways, and the far
    // end checked at y = 17 would stay empty.
    file.textures = {rig::SolidSheet::texture({"bar.png", 16, 4, kRed}, 0.0f, 0.5f)};
    load(file, sheetOf({{"bar.png", 16, 4, kRed}}));
    ASSERT_NE(addArmature("turner"), nullptr);
    renderScene();
    // Unturned the bar would run right from the pivot; a positive turn of the data runs it down.
    EXPECT_TRUE(colourNear(pixelAt(32, 24), kRed, 2)) << std::hex << pixelAt(32, 24);
    // The turned bar covers rows 16 to 31 and columns 30 to 33, so this pixel is close to its far
    // end and off its middle line.
    EXPECT_TRUE(colourNear(pixelAt(31, 17), kRed, 2));
    // The two clear pixels rule out the other outcomes: (40, 32) would be red if the bar had not
    // turned, and (32, 40) if it had turned the opposite way.
    EXPECT_EQ(pixelAt(40, 32), kClear);
    EXPECT_EQ(pixelAt(32, 40), kClear);
}

// The three key frames share one place, so the colour at (32, 32) depends on nothing but the
// display index.
TEST_F(ArmatureDrawing, AKeyFrameSwitchesTheDisplay) {
    rig::Frame first = keyAt(0, rig::Transform{}.at(32, 32));
    rig::Frame second = keyAt(5, rig::Transform{}.at(32, 32));
    second.displayIndex = 1;
    rig::Frame last = keyAt(10, rig::Transform{}.at(32, 32));
    last.displayIndex = 1;
    rig::Movement swap = movementOf("swap", 11, {first, second, last});
    swap.durationTween = 10;
    rig::File file;
    file.armatures = {oneBone("swapper", {"red.png", "blue.png"}, {swap})};
    load(file, sheetOf({{"red.png", 8, 8, kRed}, {"blue.png", 8, 8, kBlue}}));
    Armature* armature = addArmature("swapper");
    armature->getAnimation()->play("swap");
    // Four steps reach frame 4, one short of the key frame that changes the index. The display
    // must hold until that key is reached, as an index cannot be tweened; the next step reaches
    // frame 5 and shows blue.
    step(4);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kRed, 2));
    step(1);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kBlue, 2)) << std::hex << pixelAt(32, 32);
}

TEST_F(ArmatureDrawing, AChildArmatureIsDrawnOnItsBoneAndFollowsIt) {
    rig::Armature inner = oneBone("inner", {"green.png"}, {movementOf("idle", 1, {keyAt(0)})});
    rig::Armature outer;
    outer.name = "outer";
    rig::Bone holder;
    holder.name = "holder";
    holder.transform.at(20, 20);
    holder.displays = {rig::Display::armature("inner")};
    outer.bones = {holder};
    // Key frame places are added to the bone's own place from its data: the holder rests at (20,
    // 20), so (20, 0) at frame 10 puts it at (40, 20). The last argument names the bone that these
    // keys move.
    rig::Movement slide =
        movementOf("slide", 11, {keyAt(0), keyAt(10, rig::Transform{}.at(20, 0))}, "holder");
    slide.durationTween = 10;
    outer.movements = {slide};
    rig::File file;
    file.armatures = {inner, outer};
    load(file, sheetOf({{"green.png", 6, 6, kGreen}}));
    Armature* armature = addArmature("outer");
    ASSERT_NE(armature, nullptr);
    Bone* bone = armature->getBone("holder");
    // The child armature and its bone must know each other: the bone holds the armature as its
    // display, and the armature points back through its parent bone.
    ASSERT_NE(bone->getChildArmature(), nullptr);
    EXPECT_EQ(bone->getChildArmature()->getParentBone(), bone);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(20, 20), kGreen, 2)) << std::hex << pixelAt(20, 20);

    armature->getAnimation()->play("slide");
    step(10);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(40, 20), kGreen, 2)) << std::hex << pixelAt(40, 20);
    // The 6 pixel skin now covers columns 37 to 42, so the old place must be empty; a copy left
    // there would mean that the child was drawn twice or not cleared.
    EXPECT_EQ(pixelAt(20, 20), kClear);
}

TEST_F(ArmatureDrawing, AFlippedSkinIsMirroredInPlace) {
    rig::File file;
    file.armatures = {
        oneBone("split", {"split.png"}, {movementOf("idle", 1, {keyAt(0)})}, rig::Transform{}.at(32, 32))};
    rig::SolidSheet sheet = sheetOf({{"split.png", 8, 4, kRed}});
    // The right half of the frame gets its own colour. A picture of one colour would look the same
    // before and after the flip.
    sheet.frames[0].rightRgba = kBlue;
    load(file, sheet);
    Armature* armature = addArmature("split");
    // The flip is set on the skin itself, so the display node is cast to its real type, and the
    // test stops here if the bone shows something else.
    auto* skin = dynamic_cast<mosaic::Skin*>(armature->getBone("bone")->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    renderScene();
    // Centred on 32, the skin covers columns 28 to 35, with red up to 31 and blue from 32. Columns
    // 29 and 34 therefore sit in opposite halves. After the flip they must swap colours and both
    // stay covered, which shows that the skin turns about its centre and does not shift.
    EXPECT_TRUE(colourNear(pixelAt(29, 32), kRed, 2));
    EXPECT_TRUE(colourNear(pixelAt(34, 32), kBlue, 2));
    skin->setFlippedX(true);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(29, 32), kBlue, 2)) << std::hex << pixelAt(29, 32);
    EXPECT_TRUE(colourNear(pixelAt(34, 32), kRed, 2));
}

TEST_F(ArmatureDrawing, AnArmatureOfOneSheetIsOneDrawCall) {
    rig::Armature three;
    three.name = "three";
    rig::Movement idle;
    idle.name = "idle";
    idle.duration = 1;
    for (int i = 0; i < 3; ++i) {
        rig::Bone bone;
        bone.name = tessel::joinText("b", i);
        // The first bone is the root and the two others hang from it, so the draw call count is
        // taken over a tree and not just a flat row.
        bone.parent = i == 0 ? "" : "b0";
        // The places are relative to the parent: b1 has (22, 10) and b2 has (34, 10), which become
        // (32, 20) and (44, 20) once b0's (10, 10) is added.
        bone.transform.at(10.0f + 12.0f * float(i), 10.0f);
        bone.displays = {rig::Display::sprite(i == 1 ? "blue.png" : "red.png")};
        three.bones.push_back(bone);
        rig::MovementBone keys;
        keys.name = bone.name;
        keys.frames = {keyAt(0)};
        idle.bones.push_back(keys);
    }
    three.movements = {idle};
    rig::File file;
    file.armatures = {three};
    load(file, sheetOf({{"red.png", 8, 8, kRed}, {"blue.png", 8, 8, kBlue}}));
    ASSERT_NE(addArmature("three"), nullptr);
    // The skins alternate red, blue, red, yet their frames lie in one sheet and their blending is
    // the same, so they can go out in a single draw call.
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_TRUE(colourNear(pixelAt(10, 10), kRed, 2));
    // The child bones sit relative to b0 at (10, 10).
    EXPECT_TRUE(colourNear(pixelAt(32, 20), kBlue, 2)) << std::hex << pixelAt(32, 20);
}

// Armature "stack": bones b0, b1 and b2 with red, blue and green 8 x 8 skins at x = 20, 24 and 28, y = 20,
// each above the one before; with blueBlendsOtherwise, b1's key frame blends GL_ONE, GL_ZERO.
const rig::SolidSheet kStackSheet =
    sheetOf({{"red.png", 8, 8, kRed}, {"blue.png", 8, 8, kBlue}, {"green.png", 8, 8, kGreen}});

rig::File stackRig(bool blueBlendsOtherwise) {
    rig::Armature stack;
    stack.name = "stack";
    rig::Movement idle;
    idle.name = "idle";
    idle.duration = 1;
    const char* frames[] = {"red.png", "blue.png", "green.png"};
    for (int i = 0; i < 3; ++i) {
        rig::Bone bone;
        bone.name = tessel::joinText("b", i);
        bone.transform.at(20.0f + 4.0f * float(i), 20.0f);
        // The skins overlap, so z decides which one is seen where two of them meet.
        bone.transform.z = i;
        bone.displays = {rig::Display::sprite(frames[i])};
        stack.bones.push_back(bone);
        rig::MovementBone keys;
        keys.name = bone.name;
        rig::Frame key = keyAt(0);
        if (i == 1 && blueBlendsOtherwise) {
            // This pair writes the source colour over what is there. An opaque skin looks the same
            // as with ordinary blending, but it can no longer share a draw call with its
            // neighbours.
            key.blendSource = 1;      // GL_ONE
            key.blendDestination = 0; // GL_ZERO
        }
        keys.frames = {key};
        idle.bones.push_back(keys);
    }
    stack.movements = {idle};
    rig::File file;
    file.armatures = {stack};
    return file;
}

TEST_F(ArmatureDrawing, SkinsOfAnotherBlendBreakTheBatchAndKeepTheirDrawOrder) {
    // The blue skin blends otherwise, so the red and green ones share a material but must not be drawn
    // together ahead of the blue one.
    load(stackRig(true), kStackSheet);
    Armature* armature = addArmature("stack");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("idle");
    // Red, blue and green each need a call of their own. Joining red and green across the blue
    // skin would give 2 calls and leave blue on top at column 26.
    EXPECT_EQ(renderScene(), 3u);
    // Red covers columns 16 to 23, blue 20 to 27 and green 24 to 31. Columns 22 and 26 lie in the
    // overlaps and show the upper skin; 17 and 30 are covered by one skin each.
    const struct {
        int x;
        uint32_t colour;
    } cases[] = {{17, kRed}, {22, kBlue}, {26, kGreen}, {30, kGreen}};
    for (const auto& c : cases) {
        EXPECT_TRUE(colourNear(pixelAt(c.x, 20), c.colour, 2)) << c.x << ": " << std::hex << pixelAt(c.x, 20);
    }
}

TEST_F(ArmatureDrawing, TheDrawFollowsChildrenReorderedAddedAndRemovedBetweenFrames) {
    load(stackRig(false), kStackSheet);
    Armature* armature = addArmature("stack");
    ASSERT_NE(armature, nullptr);
    // Each call renders before it reads, so the colours belong to the state set up just before the
    // call and not to an earlier frame.
    const auto expectColours = [&](std::initializer_list<std::pair<int, uint32_t>> cases) {
        renderScene();
        for (const auto& [x, colour] : cases) {
            EXPECT_TRUE(colourNear(pixelAt(x, 20), colour, 2)) << x << ": " << std::hex << pixelAt(x, 20);
        }
    };
    {
        SCOPED_TRACE("as built");
        expectColours({{17, kRed}, {22, kBlue}, {26, kGreen}});
    }
    {
        SCOPED_TRACE("green sent to the back");
        // A z of -1 puts green below red at 0 and blue at 1. Column 26 turns from green to blue,
        // while 30 stays green because nothing else covers it.
        armature->getBone("b2")->setLocalZOrder(-1);
        expectColours({{17, kRed}, {22, kBlue}, {26, kBlue}, {30, kGreen}});
    }
    // A bone out and a plain sprite in within one frame: the same number of children as before.
    Sprite* marker = Sprite::createWithSpriteFrameName("blue.png");
    ASSERT_NE(marker, nullptr);
    marker->setPositionXY(50, 20);
    // Taking b1 out uncovers red at column 22. The sprite that takes its place in the count covers
    // columns 46 to 53, so a draw that looked for changes by the number of children alone would
    // show the old picture.
    armature->removeBone(armature->getBone("b1"), false);
    armature->addChildWithZ(marker, 5);
    ASSERT_EQ(armature->getChildrenCount(), 3u);
    {
        SCOPED_TRACE("blue bone out, sprite in");
        expectColours({{22, kRed}, {26, kGreen}, {50, kBlue}});
    }
    armature->removeChild(marker, true);
    {
        SCOPED_TRACE("sprite out");
        expectColours({{22, kRed}, {26, kGreen}, {50, kClear}});
    }
}

TEST_F(ArmatureDrawing, TheArmaturesColourAndOpacityReachItsSkins) {
    rig::File file;
    file.armatures = {
        oneBone("plain", {"white.png"}, {movementOf("idle", 1, {keyAt(0)})}, rig::Transform{}.at(32, 32))};
    load(file, kWhiteSheet);
    Armature* armature = addArmature("plain");
    // The skin is white, so multiplying it by the armature's colour gives that colour unchanged.
    armature->setColor(ColorRGB(0, 255, 0));
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kGreen, 2)) << std::hex << pixelAt(32, 32);
    armature->setOpacity(0);
    renderScene();
    // The mask drops the low byte, which is alpha, so the check is on red, green and blue alone.
    EXPECT_EQ(pixelAt(32, 32) & 0xFFFFFF00u, 0u) << std::hex << pixelAt(32, 32);
}

using ArmatureBuilding = ArmatureSceneTest;

TEST_F(ArmatureBuilding, BonesStayWhereTheDataPutThemWhateverTheirBox) {
    rig::Armature wide;
    wide.name = "wide";
    rig::Movement idle;
    idle.name = "idle";
    idle.duration = 1;
    // The first bone lies left of the origin, so the box of the skins does not start at 0 and the
    // offset has something to correct.
    const float places[2][2] = {{-40, 0}, {40, 100}};
    for (int i = 0; i < 2; ++i) {
        rig::Bone bone;
        bone.name = tessel::joinText("b", i);
        bone.transform.at(places[i][0], places[i][1]);
        bone.displays = {rig::Display::sprite("square.png")};
        wide.bones.push_back(bone);
        rig::MovementBone keys;
        keys.name = bone.name;
        keys.frames = {keyAt(0)};
        idle.bones.push_back(keys);
    }
    wide.movements = {idle};
    rig::File file;
    file.armatures = {wide};
    // With the pivot at the lower left corner the squares span (-40, 0) to (-20, 20) and (40, 100)
    // to (60, 120).
    file.textures = {rig::SolidSheet::texture({"square.png", 20, 20, kRed}, 0.0f, 0.0f)};
    load(file, sheetOf({{"square.png", 20, 20, kRed}}));
    Armature* armature = Armature::create("wide");
    ASSERT_NE(armature, nullptr);
    // Together the squares span x from -40 to 60 and y from 0 to 120, hence 100 x 120. The origin
    // is 40 from the left edge of that box, which gives the offset of 40 and the anchor 40 / 100 =
    // 0.4. With that anchor the armature's position falls on the origin of the data.
    EXPECT_TRUE(sizeIs(armature->getContentSize(), 100, 120));
    EXPECT_EQ(armature->getOffsetPoints(), Vec2(40, 0));
    EXPECT_EQ(armature->getAnchorPoint(), Vec2(0.4f, 0));
    EXPECT_TRUE(rectIs(armature->getBoundingBox(), -40, 0, 100, 120));

    armature->setAnchorPoint(Vec2(0.5f, 0.5f));
    EXPECT_EQ(armature->getAnchorPointInPoints(), Vec2(50, 60));
    EXPECT_TRUE(rectIs(armature->getBoundingBox(), -50, -60, 100, 120))
        << "the box is centred on the position";
}

TEST_F(ArmatureBuilding, ParentsAreMadeFirstWhateverTheOrderOfTheData) {
    rig::Armature tree;
    tree.name = "tree";
    // Hand comes before arm and arm before body, so taking the list in order would meet bones
    // whose parents do not exist yet.
    for (const auto& [name, parent] : std::vector<std::pair<std::string, std::string>>{
             {"hand", "arm"}, {"arm", "body"}, {"body", ""}, {"head", "body"}}) {
        rig::Bone bone;
        bone.name = name;
        bone.parent = parent;
        tree.bones.push_back(bone);
    }
    rig::File file;
    file.armatures = {tree};
    load(file);
    Armature* armature = Armature::create("tree");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getBoneDic().size(), 4u);
    // The four bones are direct children of the armature node, whatever their depth in the bone
    // tree. The tree itself is kept through parent and child bones, and just its root is in the
    // top bone list.
    EXPECT_EQ(armature->getChildrenCount(), 4u);
    ASSERT_EQ(armature->getTopBoneList().size(), 1u);
    EXPECT_EQ(armature->getTopBoneList().at(0)->getName(), "body");
    EXPECT_EQ(armature->getBone("hand")->getParentBone(), armature->getBone("arm"));
    EXPECT_EQ(armature->getBone("arm")->getParentBone(), armature->getBone("body"));
    EXPECT_EQ(armature->getBone("body")->getChildBones().size(), 2u);
}

TEST_F(ArmatureBuilding, ABoneWithoutItsParentOrInAParentLoopBecomesATopBone) {
    rig::Armature broken;
    broken.name = "broken";
    // The list holds a loop of two bones, a bone that names itself, and one whose parent is not in
    // the armature.
    for (const auto& [name, parent] : std::vector<std::pair<std::string, std::string>>{
             {"a", "b"}, {"b", "a"}, {"self", "self"}, {"orphan", "nobody"}}) {
        rig::Bone bone;
        bone.name = name;
        bone.parent = parent;
        broken.bones.push_back(bone);
    }
    rig::File file;
    file.armatures = {broken};
    load(file);
    // The capture starts after the load, so the lines counted below come from building the
    // armature.
    LogCapture log;
    Armature* armature = Armature::create("broken");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getBoneDic().size(), 4u);
    EXPECT_EQ(armature->getBone("orphan")->getParentBone(), nullptr);
    EXPECT_EQ(armature->getBone("self")->getParentBone(), nullptr);
    // The loop is cut once: one of the two hangs from the other.
    const bool aTop = armature->getBone("a")->getParentBone() == nullptr;
    const bool bTop = armature->getBone("b")->getParentBone() == nullptr;
    EXPECT_NE(aTop, bTop);
    // The top bones are self, orphan and whichever of a and b lost its parent.
    EXPECT_EQ(armature->getTopBoneList().size(), 3u);
    const std::vector<std::string> lines = log.takeLines();
    int loops = 0;
    int orphans = 0;
    for (const std::string& line : lines) {
        loops += line.find("own ancestor") != std::string::npos;
        orphans += line.find("names no bone") != std::string::npos;
    }
    // One line is for the loop of a and b, the other for self. A second line for the pair would
    // mean that the loop was cut twice.
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(orphans, 1);
    // The update has to come to an end on the repaired tree.
    armature->update(kFrame);
}

TEST_F(ArmatureBuilding, ANameWithoutLoadedDataGivesNoArmature) {
    LogCapture log;
    EXPECT_EQ(Armature::create("ghost"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("armature: no armature data named 'ghost'"));
    rig::File file;
    rig::Armature noAnimation = oneBone("mute", {}, {});
    // The armature is written without its animation, so the lookup of the armature succeeds and
    // the failure comes from the second lookup. Both kinds of data are needed under the same name.
    noAnimation.writeAnimation = false;
    file.armatures = {noAnimation};
    load(file);
    EXPECT_EQ(Armature::create("mute"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("no animation data named 'mute'"));
}

TEST_F(ArmatureBuilding, AnEmptyNameMakesAnEmptyArmatureWithItsDataRegistered) {
    Armature* armature = Armature::create();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "new_armature");
    EXPECT_TRUE(armature->getBoneDic().empty());
    // The empty armature gets data of both kinds under its default name, so later lookups by that
    // name find something.
    EXPECT_NE(mosaic::ArmatureDataManager::getInstance()->getArmatureData("new_armature"), nullptr);
    EXPECT_NE(mosaic::ArmatureDataManager::getInstance()->getAnimationData("new_armature"), nullptr);
}

TEST_F(ArmatureBuilding, TheFirstPoseComesFromTheFirstMovement) {
    rig::File file = moverRig();
    load(file, kWhiteSheet);
    Armature* armature = Armature::create("mover");
    Bone* bone = armature->getBone("bone");
    // Nothing was played or stepped, so the 12 is the place in key frame 0, applied while the
    // armature was built.
    EXPECT_EQ(bone->getWorldInfo()->x, 12.0f);
    EXPECT_NE(bone->getDisplayRenderNode(), nullptr) << "the first key frame's display is shown";
}

using ArmatureClock = ArmatureSceneTest;

TEST_F(ArmatureClock, AnArmatureOutsideTheRunningSceneDoesNotAdvance) {
    load(moverRig(), kWhiteSheet);
    Armature* armature = Armature::create("mover");
    armature->getAnimation()->play("move");
    step(5);
    // The bone is still at its first key frame although the movement was started: playing does not
    // advance it, the running scene does.
    EXPECT_EQ(armature->getBone("bone")->getWorldInfo()->x, 12.0f);
    scene()->addChild(armature);
    step(5);
    // Five steps of 4 pixels from 12 give 32. Had the steps outside the scene been made up on
    // entry, the bone would have been at 52.
    EXPECT_NEAR(armature->getBone("bone")->getWorldInfo()->x, 32.0f, 1e-3f);
    armature->removeFromParent();
}

TEST_F(ArmatureClock, TheArmatureOutlivesTheRemovalOfItsDataFile) {
    // The path returned by the load is what the unload below takes to drop the data.
    const std::string path = load(moverRig(), kWhiteSheet);
    Armature* armature = addArmature("mover");
    armature->getAnimation()->play("move");
    step(2);
    unload(path);
    EXPECT_EQ(mosaic::ArmatureDataManager::getInstance()->getArmatureData("mover"), nullptr);
    // The armature keeps its own hold on the data: under ASan a dangling pointer would show here.
    step(3);
    renderScene();
    ASSERT_NE(armature->getArmatureData(), nullptr);
    EXPECT_EQ(armature->getArmatureData()->name, "mover");
    EXPECT_NEAR(armature->getBone("bone")->getWorldInfo()->x, 32.0f, 1e-3f);
}

} // namespace
} // namespace tessel::test
