// The XML form of armature data read from text: degrees and y down converted, the editor's coded
// attributes ("bd", "twE", "colorTransform", "dl"), frames re-expressed against the parent bone's frame
// at the same time, texture pivots, and documents missing what the reader needs.
#include "editor-support/armature/DataReaderHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace mosaic {
namespace {

// Feeds small XML texts to the reader and checks what it leaves in the shared data manager.
// loadFrame wraps one frame into a track for loadMovement, which wraps tracks into a whole
// document for load. The tests then look the result up by name, through movement and frame or
// straight from the manager. Registrations belong to a config path and live in a singleton, so a
// path has to be removed before the same names are loaded afresh. The context of the last load
// stays in the fixture for checks on what the reader wrote there.
class DataReaderHelperXmlTest : public tessel::test::TesselTest {
protected:
    void SetUp() override {
        ArmatureDataManager::getInstance();
        DataReaderHelper::getInstance();
        TesselTest::SetUp();
    }
    // The manager outlives the test, so whatever was registered under either path is taken out
    // here. Left in, a "rig" from one test would still be found by the next, and the check that
    // bad text registers no "rig" would fail.
    void TearDown() override {
        manager()->removeArmatureFileInfo(kPath);
        manager()->removeArmatureFileInfo(kOtherPath);
        TesselTest::TearDown();
    }
    static ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }

    // Starts from a fresh context on each call, so nothing an earlier load wrote there, such as
    // xmlVersion, carries over. The context is a member rather than a local so that a test can
    // read it after the call.
    bool load(const std::string& text, const char* path = kPath) {
        context = ArmatureLoadContext();
        context.configFilePath = path;
        return DataReaderHelper::getInstance()->addDataFromXmlContent(text, context);
    }
    // The armature "rig" with the bones "body" and "arm" (its parent), and the movement "m" with the
    // tracks given; the root's version as given.
    bool loadMovement(const std::string& tracks, const std::string& version = "1.5",
                      const std::string& movementAttributes = "") {
        // The arguments are spliced into the text unescaped: the version inside the root's quotes,
        // the movement attributes after name="m", the tracks between the mov tags. The armature
        // stands before the animation because the reader skips an animation whose armature is not
        // yet known.
        return load(R"(<skeleton version=")" + version + R"(">
            <armatures><armature name="rig"><b name="body"/><b name="arm" parent="body"/></armature></armatures>
            <animations><animation name="rig"><mov name="m" )" +
                    movementAttributes + ">" + tracks + "</mov></animation></animations></skeleton>");
    }
    // One frame of "body" with the attributes (and children) given.
    FrameData* loadFrame(const std::string& attributes, const std::string& children = "") {
        // The frame already has dr="1", so callers leave dr out of their attributes: XML allows an
        // attribute only once in an element. A load that fails comes back as null, which the
        // callers' ASSERT_NE catches.
        if (!loadMovement(R"(<b name="body"><f dr="1" )" + attributes + ">" + children + "</f></b>")) {
            return nullptr;
        }
        return frame("body", 0);
    }
    // Looks the movement up again on each call instead of keeping a pointer, so the result follows
    // the removals and reloads that the loops make. It is null when no animation "rig" is
    // registered.
    MovementData* movement() {
        AnimationData* animation = manager()->getAnimationData("rig");
        return animation ? animation->getMovement("m") : nullptr;
    }
    // A missing movement or track gives null instead of a crash, so a test can assert on the one
    // pointer it gets back.
    FrameData* frame(const char* bone, int index) {
        MovementData* m = movement();
        MovementBoneData* track = m ? m->getMovementBoneData(bone) : nullptr;
        return track ? track->getFrameData(index) : nullptr;
    }

    static constexpr const char* kPath = "rig.xml";
    static constexpr const char* kOtherPath = "other.xml";
    ArmatureLoadContext context;
};

// The two skews take opposite signs: kX 90 becomes +1.5708 but kY 90 becomes -1.5708, while y 10
// becomes -10 and x stays. The frame belongs to "body", which has no parent, so these are the
// plain converted values with nothing taken off for a parent.
TEST_F(DataReaderHelperXmlTest, ConvertsDegreesAndTurnsYUp) {
    FrameData* f = loadFrame(R"(x="4" y="10" kX="90" kY="90" cX="2" cY="0.5" z="3" twR="1.5" dI="2")");
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->x, 4.0f);
    EXPECT_FLOAT_EQ(f->y, -10.0f);
    EXPECT_NEAR(f->skewX, 1.5708, 1e-4);
    EXPECT_NEAR(f->skewY, -1.5708, 1e-4);
    EXPECT_FLOAT_EQ(f->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(f->scaleY, 0.5f);
    EXPECT_EQ(f->zOrder, 3);
    EXPECT_FLOAT_EQ(f->tweenRotate, 1.5f);
    EXPECT_EQ(f->displayIndex, 2);
}

TEST_F(DataReaderHelperXmlTest, ReadsTheEditorsCodedAttributes) {
    // One row is a frame's attributes and child elements, followed by what must come out of them:
    // easing, blend pair, whether a colour was given, and the four channels.
    struct Row {
        const char* name;
        const char* attributes;
        const char* children;
        int tweenEasing;
        tessel::BlendFunc blend;
        bool colour;
        int a, r, g, b;
    };
    // The first row fixes the defaults that the others vary. In the colour row a channel is its
    // offset plus its percentage of 255: r is 0 + 40 % = 102, and g is 10 + 0 = 10. No b is given,
    // and the row with the empty transform shows that it then counts as 100, so b is 100 + 127
    // (half of 255, cut down) = 227.
    const Row rows[] = {
        {"no attributes", "", "", 0, {1, 771}, false, 255, 255, 255, 255},
        {"twE NaN", R"(twE="NaN")", "", 0, {1, 771}, false, 255, 255, 255, 255},
        {"twE 2 is stored as 3", R"(twE="2")", "", 3, {1, 771}, false, 255, 255, 255, 255},
        {"twE 1", R"(twE="1")", "", 1, {1, 771}, false, 255, 255, 255, 255},
        {"twE -1", R"(twE="-1")", "", -1, {1, 771}, false, 255, 255, 255, 255},
        {"bd 3 multiplies", R"(bd="3")", "", 0, {774, 771}, false, 255, 255, 255, 255},
        {"bd 5 screens", R"(bd="5")", "", 0, {1, 769}, false, 255, 255, 255, 255},
        {"bd 8 adds", R"(bd="8")", "", 0, {770, 1}, false, 255, 255, 255, 255},
        {"bd 4 is normal", R"(bd="4")", "", 0, {1, 771}, false, 255, 255, 255, 255},
        {"100 % alpha truncates to 254",
         "",
         R"(<colorTransform a="0" aM="100" r="0" rM="40" g="10" gM="0" bM="50"/>)",
         0,
         {1, 771},
         true,
         254,
         102,
         10,
         227},
        {"an empty colour transform", "", "<colorTransform/>", 0, {1, 771}, true, 0, 0, 0, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FrameData* f = loadFrame(row.attributes, row.children);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->tweenEasing, row.tweenEasing);
        EXPECT_EQ(f->blendFunc, row.blend);
        EXPECT_EQ(f->isUseColorInfo, row.colour);
        EXPECT_EQ(f->a, row.a);
        EXPECT_EQ(f->r, row.r);
        EXPECT_EQ(f->g, row.g);
        EXPECT_EQ(f->b, row.b);
        // Each row loads the same names under the same path. Removing them here means the next
        // row's frame can only come from its own text.
        manager()->removeArmatureFileInfo(kPath);
    }
}

TEST_F(DataReaderHelperXmlTest, ReadsMovementAndTrackAttributes) {
    struct Row {
        const char* dl;
        float delay;
    };
    // A positive dl is stored one lower: 1 gives 0 and 0.5 gives -0.5. Zero and negative values
    // are kept as they are, so 0 stays 0 and -1 stays -1 instead of becoming -2.
    const Row rows[] = {{"1", 0.0f}, {"0.5", -0.5f}, {"0", 0.0f}, {"-1", -1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(tessel::joinText("dl ", row.dl));
        // The track carries sc and dl while the movement carries the rest. The movement's twE goes
        // through the same coding as a frame's, so 2 is expected back as 3.
        ASSERT_TRUE(loadMovement(std::string(R"(<b name="body" sc="2" dl=")") + row.dl + R"("><f/></b>)",
                                 "1.5", R"(dr="20" to="3" drTW="18" lp="0" twE="2")"));
        ASSERT_NE(movement(), nullptr);
        MovementBoneData* track = movement()->getMovementBoneData("body");
        ASSERT_NE(track, nullptr);
        EXPECT_FLOAT_EQ(track->delay, row.delay);
        EXPECT_FLOAT_EQ(track->scale, 2.0f);
        EXPECT_EQ(movement()->duration, 20);
        EXPECT_EQ(movement()->durationTo, 3);
        EXPECT_EQ(movement()->durationTween, 18);
        EXPECT_FALSE(movement()->loop);
        EXPECT_EQ(movement()->tweenEasing, 3);
        manager()->removeArmatureFileInfo(kPath);
    }
    // With no lp attribute the movement loops; the loop above covered only an explicit lp="0".
    ASSERT_TRUE(loadMovement(R"(<b name="body"><f/></b>)"));
    EXPECT_TRUE(movement()->loop);
}

// Frames carry durations, not positions, so the reader has to add them up. Durations 2, 3 and 1
// put the frames at 0, 2 and 5, and the sum 6 is both the track's duration and the index of a
// fourth frame that closes it.
TEST_F(DataReaderHelperXmlTest, FramesAreIndexedByTheirDurationsAndClosed) {
    ASSERT_TRUE(
        loadMovement(R"(<b name="body"><f dr="2" x="1" evt="go"/><f dr="3" x="2"/><f dr="1" x="3"/></b>)"));
    MovementBoneData* track = movement()->getMovementBoneData("body");
    ASSERT_EQ(track->frameList.size(), 4u);
    std::vector<int> indexes;
    for (FrameData* f : track->frameList) {
        indexes.push_back(f->frameIndex);
    }
    // Three frames in the text give four in the list. The last, at 6, repeats the x of the frame
    // before it, which the check on getFrameData(3) below relies on.
    EXPECT_EQ(indexes, (std::vector<int>{0, 2, 5, 6}));
    EXPECT_FLOAT_EQ(track->duration, 6.0f);
    EXPECT_FLOAT_EQ(track->getFrameData(3)->x, 3.0f);
    EXPECT_EQ(track->getFrameData(0)->event, "go");
}

TEST_F(DataReaderHelperXmlTest, VersionTwoReadsThePrefixedPositions) {
    struct Row {
        const char* version;
        float x, y, pivotX;
    };
    // Version 2.0 takes tessel_x 7, tessel_y 8 and tessel_pX 75, giving (7, -8) and a pivot of 75
    // / 100 = 0.75. Version 1.9 ignores them and takes x 1, y 2 and pX 25, giving (1, -2) and
    // 0.25.
    const Row rows[] = {{"2.0", 7, -8, 0.75f}, {"1.9", 1, -2, 0.25f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        ASSERT_TRUE(load(std::string(R"(<skeleton version=")") + row.version + R"(">
            <armatures><armature name="rig"><b name="body"/></armature></armatures>
            <animations><animation name="rig"><mov name="m"><b name="body">
              <f x="1" y="2" tessel_x="7" tessel_y="8"/></b></mov></animation></animations>
            <TextureAtlas><SubTexture name="t" width="100" height="50" pX="25" pY="10" tessel_pX="75" tessel_pY="10"/>
            </TextureAtlas></skeleton>)"));
        EXPECT_FLOAT_EQ(context.xmlVersion, std::stof(row.version));
        ASSERT_NE(frame("body", 0), nullptr);
        EXPECT_FLOAT_EQ(frame("body", 0)->x, row.x);
        EXPECT_FLOAT_EQ(frame("body", 0)->y, row.y);
        // Only the x pivot tells the versions apart. Both forms of pY are 10, so pivotY is (50 -
        // 10) / 50 = 0.8 in either row.
        EXPECT_FLOAT_EQ(manager()->getTextureData("t")->pivotX, row.pivotX);
        EXPECT_FLOAT_EQ(manager()->getTextureData("t")->pivotY, 0.8f);
        manager()->removeArmatureFileInfo(kPath);
    }
}

// The pivot becomes a fraction of the picture, with y measured from the other edge: 25 / 100 =
// 0.25 across and (50 - 10) / 50 = 0.8 up. The root has no version here, so the plain pX and pY
// are read.
TEST_F(DataReaderHelperXmlTest, TexturesTakeTheirPivotFromThePictureSize) {
    ASSERT_TRUE(load(R"(<skeleton><TextureAtlas>
        <SubTexture name="t" width="100" height="50" pX="25" pY="10">
          <con><con_vt x="1" y="2"/><con_vt x="3"/></con></SubTexture>
        <SubTexture name="noWidth" height="50" pX="25" pY="10"/>
        <SubTexture name="noSize"/>
        </TextureAtlas></skeleton>)"));
    TextureData* t = manager()->getTextureData("t");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(t->pivotY, 0.8f);
    // The size stays unset: the sheet's frame gives it.
    EXPECT_FLOAT_EQ(t->width, 0.0f);
    // Contour points are turned y up like frames, so (1, 2) becomes (1, -2). The second point has
    // no y and gets 0.
    ASSERT_NE(t->getContourData(0), nullptr);
    EXPECT_EQ(t->getContourData(0)->vertexList, (std::vector<tessel::Vec2>{{1, -2}, {3, 0}}));
    // Without a size the pivot stays the centre instead of a division by zero.
    EXPECT_FLOAT_EQ(manager()->getTextureData("noWidth")->pivotX, 0.5f);
    // The axes are handled separately: without a width pivotX keeps 0.5, yet the height of 50
    // still gives pivotY its 0.8.
    EXPECT_FLOAT_EQ(manager()->getTextureData("noWidth")->pivotY, 0.8f);
    EXPECT_FLOAT_EQ(manager()->getTextureData("noSize")->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(manager()->getTextureData("noSize")->pivotY, 0.5f);
    // A root without a version attribute leaves the version at 0, which counts as older than 2.
    EXPECT_FLOAT_EQ(context.xmlVersion, 0.0f);
}

// The child's track stands before its parent's in the text, so the reader must find the parent's
// frames whatever the order of the tracks.
TEST_F(DataReaderHelperXmlTest, AChildFrameTakesTheParentFrameWhoseSpanHoldsItsStart) {
    // The parent turns a quarter (y down: kX 90) at each of its frames and stands at x 0, 10 and
    // then 20. The child's frames at the same outer place as the parent's come out at (0, 0).
    ASSERT_TRUE(loadMovement(R"(
        <b name="arm"><f dr="2" x="0"/><f dr="3" x="10"/><f dr="3" x="10" y="-5"/></b>
        <b name="body"><f dr="4" x="0" kX="90" kY="90"/><f dr="4" x="10" kX="90" kY="90"/></b>)"));
    // Summed durations start the child's frames at 0, 2 and 5, and the parent's at 0 and 4. So the
    // first two child frames fall in the parent's span 0 to 4 and the third in 4 to 8. The
    // parent's pose is taken from the frame that holds, not blended between the two.
    FrameData* first = frame("arm", 0);
    FrameData* second = frame("arm", 1);
    FrameData* third = frame("arm", 2);
    ASSERT_NE(third, nullptr);
    // At T = 0 and T = 2 the parent is its first frame, at x 0, its x axis turned to point down the
    // outer y and its y axis along the outer x: the child at x 0 sits on it, the one at x 10 is 10
    // along the parent's y axis.
    EXPECT_NEAR(first->x, 0.0f, 1e-4);
    EXPECT_NEAR(first->y, 0.0f, 1e-4);
    EXPECT_NEAR(second->x, 0.0f, 1e-4);
    EXPECT_NEAR(second->y, 10.0f, 1e-4);
    // At T = 5 the parent's second frame (x 10) holds: the child 5 above it is -5 along its x axis.
    EXPECT_NEAR(third->x, -5.0f, 1e-4);
    EXPECT_NEAR(third->y, 0.0f, 1e-4);
    // The child had no turn of its own: relative to the parent it is turned back a quarter (the
    // conversion may give the angle a whole turn away).
    EXPECT_NEAR(std::remainder(first->skewX + 1.5707963, 6.2831853), 0.0, 1e-4);
    // The remainder by a whole turn accepts either form of the angle: a quarter turn less a
    // quarter is 0, and minus three quarters less a quarter is -6.2831853, which also folds to 0.
    EXPECT_NEAR(std::remainder(first->skewY - 1.5707963, 6.2831853), 0.0, 1e-4);
    // The parent's own frames are relative to nothing.
    EXPECT_NEAR(frame("body", 1)->x, 10.0f, 1e-4);
}

TEST_F(DataReaderHelperXmlTest, TheXmlTwinOfAJsonRigLoadsToItsFrames) {
    // The JSON rig: the body turned a quarter at (1, 2); the arm 3 along the body's x axis, unturned
    // against it. Its XML twin gives the arm where it is seen: (1, -1) outside with y up, turned with
    // the body, in degrees and y down.
    ArmatureLoadContext jsonContext;
    // The JSON rig goes under the other path, so it can be removed by itself before the XML rig of
    // the same name is loaded.
    jsonContext.configFilePath = kOtherPath;
    ASSERT_TRUE(DataReaderHelper::getInstance()->addDataFromJsonContent(
        R"({"armature_data": [{"name": "rig", "version": 2.0, "bone_data": [{"name": "body"},
            {"name": "arm", "parent": "body"}]}],
          "animation_data": [{"name": "rig", "mov_data": [{"name": "m", "mov_bone_data": [
            {"name": "body", "frame_data": [{"fi": 0, "x": 1, "y": 2, "kX": 1.5707964, "kY": -1.5707964}]},
            {"name": "arm", "frame_data": [{"fi": 0, "x": 3}]}]}]}]})",
        jsonContext));
    MovementData* json = manager()->getAnimationData("rig")->getMovement("m");
    // The movement must outlive the removal of its file on the next line, since it is the
    // reference for the comparison below. The extra reference keeps it alive until the release at
    // the end.
    json->retain();
    manager()->removeArmatureFileInfo(kOtherPath);

    // The body lands at (1, 2) and the arm at (1, -1) once y is up. The arm is thus 3 below the
    // body, and the body's x axis points down after the quarter turn, which makes (3, 0) in the
    // body's frame. Both have the same turn, so the arm's own skews come to 0, as in the JSON.
    ASSERT_TRUE(loadMovement(R"(<b name="body"><f x="1" y="-2" kX="90" kY="90"/></b>
                                <b name="arm"><f x="1" y="1" kX="90" kY="90"/></b>)"));
    for (const char* bone : {"body", "arm"}) {
        SCOPED_TRACE(bone);
        const FrameData* expected = json->getMovementBoneData(bone)->getFrameData(0);
        const FrameData* actual = frame(bone, 0);
        ASSERT_NE(actual, nullptr);
        EXPECT_NEAR(actual->x, expected->x, 1e-4);
        EXPECT_NEAR(actual->y, expected->y, 1e-4);
        EXPECT_NEAR(actual->skewX, expected->skewX, 1e-4);
        EXPECT_NEAR(actual->skewY, expected->skewY, 1e-4);
        EXPECT_NEAR(actual->scaleX, expected->scaleX, 1e-5);
        EXPECT_NEAR(actual->scaleY, expected->scaleY, 1e-5);
    }
    json->release();
}

// Each faulty element sits beside sound ones, to show that the reader drops just that element,
// logs it and goes on. The load still returns true, since a skipped element is not a failed
// document.
TEST_F(DataReaderHelperXmlTest, ElementsItCannotPlaceAreSkippedAndLogged) {
    tessel::test::LogCapture logs;
    ASSERT_TRUE(load(R"(<skeleton>
        <armatures>
          <armature><b name="lost"/></armature>
          <armature name="rig"><b name="body"/><b/><b name="arm" parent="body"/></armature>
        </armatures>
        <animations>
          <animation><mov name="x"/></animation>
          <animation name="ghost"><mov name="x"/></animation>
          <animation name="rig">
            <mov><b name="body"/></mov>
            <mov name="m">
              <b name="body"><f dr="1" x="1"/></b>
              <b name="body"><f dr="1" x="2"/></b>
              <b name="tail"><f/></b>
              <b><f/></b>
              <b name="arm"><f/></b>
            </mov>
          </animation>
        </animations></skeleton>)"));
    const std::vector<std::string> lines = logs.takeLines();
    // True when some captured line contains the text. The order of the lines and any extra ones
    // are not checked.
    const auto saw = [&lines](const std::string& text) {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(saw("armature: 'rig.xml': an armature without a \"name\" is skipped"));
    EXPECT_TRUE(saw("a bone without a \"name\" in the armature 'rig' is skipped"));
    EXPECT_TRUE(saw("an animation without a \"name\" is skipped"));
    EXPECT_TRUE(saw("the animation 'ghost', read before any armature of its name"));
    EXPECT_TRUE(saw("a movement without a \"name\" in the animation 'rig'"));
    EXPECT_TRUE(saw("the track of 'tail', no bone of the armature 'rig'"));
    EXPECT_TRUE(saw("a bone without a \"name\" in the movement 'm'"));

    ArmatureData* rig = manager()->getArmatureData("rig");
    ASSERT_NE(rig, nullptr);
    // The armature in the text has three bones, one of them nameless, so two remain.
    EXPECT_EQ(rig->boneDataDic.size(), 2u);
    EXPECT_EQ(manager()->getAnimationData("ghost"), nullptr);
    ASSERT_NE(movement(), nullptr);
    EXPECT_EQ(manager()->getAnimationData("rig")->movementNames, std::vector<std::string>{"m"});
    // The first track of a bone stays; the child's track is read against it.
    EXPECT_FLOAT_EQ(frame("body", 0)->x, 1.0f);
    // Of five tracks two remain, "body" and "arm". The second "body", the one for "tail" and the
    // nameless one are gone.
    EXPECT_EQ(movement()->movementBoneDataDic.size(), 2u);
    EXPECT_NE(frame("arm", 0), nullptr);
}

// The armature is looked up among those already registered, not just in the current document. An
// animation without its own armature section therefore loads as long as the armature's file was
// loaded first.
TEST_F(DataReaderHelperXmlTest, AnAnimationMayUseAnArmatureOfAnEarlierFile) {
    ASSERT_TRUE(load(
        R"(<skeleton><armatures><armature name="rig"><b name="body"/></armature></armatures></skeleton>)",
        kOtherPath));
    ASSERT_TRUE(
        load(R"(<skeleton><animations><animation name="rig"><mov name="m"><b name="body"><f/></b></mov>
        </animation></animations></skeleton>)"));
    EXPECT_NE(frame("body", 0), nullptr);
}

// Of the bone's own attributes, z arrives as its zOrder, while x="9" must not show up: a bone's x
// stays 0 here.
TEST_F(DataReaderHelperXmlTest, BonesCarryTheirDisplaysButNoPose) {
    ASSERT_TRUE(load(R"(<skeleton><armatures><armature name="rig">
        <b name="body" z="4" x="9"><d name="body.png"/><d name="sword" isArmature="1"/><d name="x.png" isArmature="0"/></b>
        </armature></armatures></skeleton>)"));
    BoneData* bone = manager()->getArmatureData("rig")->getBoneData("body");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->zOrder, 4);
    EXPECT_FLOAT_EQ(bone->x, 0.0f);
    ASSERT_EQ(bone->displayDataList.size(), 3u);
    EXPECT_EQ(bone->getDisplayData(0)->displayType, DISPLAY_SPRITE);
    EXPECT_EQ(bone->getDisplayData(0)->displayName, "body.png");
    // isArmature="1" has to make an object of the derived type, which the cast proves. A missing
    // attribute and an explicit "0" both give a sprite display.
    EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(bone->getDisplayData(1)), nullptr);
    EXPECT_EQ(bone->getDisplayData(2)->displayType, DISPLAY_SPRITE);
}

// The unclosed row contains a complete armature start tag, yet no "rig" may be registered: a text
// that breaks off later must leave nothing behind from its good part.
TEST_F(DataReaderHelperXmlTest, TextThatIsNoXmlDocumentRegistersNothing) {
    struct Row {
        const char* name;
        const char* text;
        const char* log;
    };
    const Row rows[] = {
        {"unclosed", R"(<skeleton><armatures><armature name="rig">)", "is no XML"},
        {"empty", "", "is no XML"},
        {"only a comment", "<!-- nothing -->", "is no XML"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so a line logged for an earlier row cannot satisfy this
        // one's check.
        tessel::test::LogCapture logs;
        EXPECT_FALSE(load(row.text));
        EXPECT_TRUE(logs.sawLineContaining(tessel::joinText("armature: 'rig.xml' ", row.log)));
        EXPECT_EQ(manager()->getArmatureData("rig"), nullptr);
    }
    // Without the sections there is nothing to read, and that is no error.
    EXPECT_TRUE(load("<skeleton/>"));
}

} // namespace
} // namespace mosaic
