// The JSON form of armature data read from text: the version rules (durations, the rotation pass,
// colour objects), content scale, defaults of the editor's keys, the byte-order mark, and text that
// is no armature file.
#include "editor-support/armature/DataReaderHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace mosaic {
namespace {

// A full turn in radians, 2 * pi, the amount by which the rotation pass shifts a skew.
constexpr double kFullTurn = 6.283185307179586;

// Feeds JSON text to the singleton reader and checks what the singleton manager holds afterwards.
// Loads share one path and mostly the same names, "rig", "m" and "b", so a test that loads in a
// loop removes the file's data before the next round.
class DataReaderHelperJsonTest : public tessel::test::TesselTest {
protected:
    void SetUp() override {
        // The singletons live for the whole run: made before the leak count starts.
        ArmatureDataManager::getInstance();
        DataReaderHelper::getInstance();
        TesselTest::SetUp();
    }
    // The manager outlives the test, so its data for this path has to be removed here, before the
    // base TearDown, or it would count as leaked and be visible to the next test.
    void TearDown() override {
        manager()->removeArmatureFileInfo(kPath);
        TesselTest::TearDown();
    }
    static ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }

    // The context is a member so that tests can look at it after the load, for the data version
    // and content scale the reader left in it. It is reset first, so values from an earlier load
    // do not carry over.
    bool load(const std::string& text) {
        context = ArmatureLoadContext();
        context.configFilePath = kPath;
        context.baseFilePath = "art/";
        return DataReaderHelper::getInstance()->addDataFromJsonContent(text, context);
    }
    // One armature "rig" of the version with one bone "b", and one movement "m" whose track of "b"
    // holds the frames given (JSON objects).
    bool loadFrames(const std::string& version, const std::string& frames,
                    const std::string& movementKeys = "") {
        // The version goes in without quotes and must therefore be a valid JSON number. Movement
        // keys are pasted straight after the name "m", so a non-empty value has to begin with a
        // comma.
        return load(R"({"armature_data": [{"name": "rig", "version": )" + version +
                    R"(, "bone_data": [{"name": "b"}]}],
            "animation_data": [{"name": "rig", "mov_data": [{"name": "m")" +
                    movementKeys + R"(, "mov_bone_data": [{"name": "b", "frame_data": [)" + frames +
                    "]}]}]}]}");
    }
    // Null when the animation or its movement "m" is missing. Tests assert on this before they
    // call frameIndexes() or read a frame.
    MovementBoneData* track() {
        AnimationData* animation = manager()->getAnimationData("rig");
        if (!animation || !animation->getMovement("m")) {
            return nullptr;
        }
        return animation->getMovement("m")->getMovementBoneData("b");
    }
    // Lists the frame indexes in track order, for comparing a whole track at once. It needs a
    // loaded track, since the result of track() is used without a null check.
    std::vector<int> frameIndexes() {
        std::vector<int> out;
        for (FrameData* frame : track()->frameList) {
            out.push_back(frame->frameIndex);
        }
        return out;
    }

    static constexpr const char* kPath = "art/rig.ExportJson";
    ArmatureLoadContext context;
};

// Below version 0.3 a frame starts where the durations before it end, and a written "fi" such as
// 40 is ignored. Durations 2, 3 and 1 give the indexes 0, 2 and 5, and a closing frame at 2 + 3 +
// 1 = 6.
TEST_F(DataReaderHelperJsonTest, OlderFilesSumDurationsAndCloseWithACopyOfTheLastFrame) {
    ASSERT_TRUE(loadFrames("0.2", R"({"dr": 2, "x": 1}, {"dr": 3, "x": 2, "fi": 40},
                                     {"dr": 1, "x": 3, "twE": 5, "evt": "hit"})"));
    ASSERT_NE(track(), nullptr);
    EXPECT_EQ(frameIndexes(), (std::vector<int>{0, 2, 5, 6}));
    EXPECT_FLOAT_EQ(track()->duration, 6.0f);
    // The closing frame repeats the position and easing of the last written frame, so the track
    // holds that pose up to its end.
    FrameData* closing = track()->getFrameData(3);
    EXPECT_FLOAT_EQ(closing->x, 3.0f);
    EXPECT_EQ(closing->tweenEasing, 5);
    EXPECT_EQ(closing->duration, 1);
    // The closing frame sits at another time: it must not fire the event again.
    EXPECT_EQ(closing->event, "");
    // The event is cleared on the copy alone; the frame it was written for still has it.
    EXPECT_EQ(track()->getFrameData(2)->event, "hit");
}

// Version 0.3 is the first to use "fi". The written durations of 7 are ignored: frames keep a
// duration of 1, the track's stays 0, and no closing frame is added, so two frames remain.
TEST_F(DataReaderHelperJsonTest, NewerFilesTakeFrameIndexesAsWritten) {
    ASSERT_TRUE(loadFrames("0.3", R"({"fi": 0, "dr": 7}, {"fi": 10, "dr": 7})"));
    EXPECT_EQ(frameIndexes(), (std::vector<int>{0, 10}));
    EXPECT_EQ(track()->getFrameData(0)->duration, 1);
    EXPECT_FLOAT_EQ(track()->duration, 0.0f);
}

// Below version 1.0, skews of neighbouring frames that lie far apart are brought together by
// shifting the earlier frame a full turn, so a tween takes the short way round. From 3 to -3 is 6
// radians, so 3 becomes 3 - 6.2832 = -3.2832, just 0.2832 from -3. Values 2 radians apart stay as
// they are, and so does a version 1.0 file.
TEST_F(DataReaderHelperJsonTest, TheRotationPassRunsBelowVersionOne) {
    struct Row {
        const char* version;
        const char* frames;
        std::vector<double> skewX;
    };
    // In the three-frame row the last pair is handled first: the middle 3 becomes -3.2832. The
    // first frame is then compared with that corrected value and moves as well, which shows that
    // the pass works from the end towards the start.
    const Row rows[] = {
        {"0.5", R"({"kX": 3.0}, {"kX": -3.0})", {3.0 - kFullTurn, -3.0}},
        // A correction carries on to the frames before it.
        {"0.5", R"({"kX": 3.0}, {"kX": 3.0}, {"kX": -3.0})", {3.0 - kFullTurn, 3.0 - kFullTurn, -3.0}},
        {"0.5", R"({"kX": -3.0}, {"kX": 3.0})", {-3.0 + kFullTurn, 3.0}},
        {"0.5", R"({"kX": 1.0}, {"kX": -1.0})", {1.0, -1.0}},
        {"1.0", R"({"kX": 3.0}, {"kX": -3.0})", {3.0, -3.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.version) + " " + row.frames);
        // The added frame with skew 0 gives the last listed frame a neighbour. The listed frames
        // end at 3, -3 or -1, at most 3 radians from 0, so it causes no correction itself.
        ASSERT_TRUE(loadFrames(row.version, std::string(row.frames) + R"(, {"kX": 0})"));
        // At least, not exactly, because the track also holds the added frame. Asserted so that
        // the loop does not index past the end.
        ASSERT_GE(track()->frameList.size(), row.skewX.size());
        for (size_t i = 0; i < row.skewX.size(); ++i) {
            // Compared with a tolerance because the expected values are worked out in double,
            // while the reader's skews are floats.
            EXPECT_NEAR(track()->getFrameData(int(i))->skewX, row.skewX[i], 1e-5) << "frame " << i;
        }
        manager()->removeArmatureFileInfo(kPath);
    }
}

// Version 1.1 is the first whose "color" objects are read. The object gives alpha 100 and no red,
// so red falls back to 255; at version 1.0 it is ignored and alpha stays 255 too.
TEST_F(DataReaderHelperJsonTest, ColourIsReadFromColourObjectsFromVersionOnePointOne) {
    struct Row {
        const char* version;
        bool used;
        int a, r;
    };
    const Row rows[] = {{"1.1", true, 100, 255}, {"2.0", true, 100, 255}, {"1.0", false, 255, 255}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        ASSERT_TRUE(loadFrames(row.version, R"({"fi": 0, "color": {"a": 100, "g": 7}}, {"fi": 1})"));
        FrameData* frame = track()->getFrameData(0);
        EXPECT_EQ(frame->isUseColorInfo, row.used);
        EXPECT_EQ(frame->a, row.a);
        EXPECT_EQ(frame->r, row.r);
        // A frame without a colour object does not use colour, even at a version that reads them
        // and right after a frame that has one.
        EXPECT_FALSE(track()->getFrameData(1)->isUseColorInfo);
        manager()->removeArmatureFileInfo(kPath);
    }
}

// A scale of 2 doubles the positions of bones, skins and frames. Scale factors, texture sizes,
// pivots and contour vertices are left as written.
TEST_F(DataReaderHelperJsonTest, ContentScaleMovesPositionsOnly) {
    ASSERT_TRUE(load(R"({"content_scale": 2, "armature_data": [{"name": "rig", "version": 2.0, "bone_data": [
          {"name": "b", "x": 3, "y": -1, "cX": 0.5, "display_data": [
            {"displayType": 0, "name": "b.png", "skin_data": [{"x": 1, "y": 2, "kX": 0, "kY": 0}]}]}]}],
        "animation_data": [{"name": "rig", "mov_data": [{"name": "m", "mov_bone_data": [
          {"name": "b", "frame_data": [{"fi": 0, "x": 1.5, "y": 4, "cY": 3}]}]}]}],
        "texture_data": [{"name": "b", "width": 10, "height": 20, "pX": 0.25, "pY": 0.75,
          "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 1}, {"x": 5, "y": 6}]}]}]})"));
    BoneData* bone = manager()->getArmatureData("rig")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    // 3 * 2 = 6 and -1 * 2 = -2, while the bone's own scale factor keeps its written 0.5.
    EXPECT_FLOAT_EQ(bone->x, 6.0f);
    EXPECT_FLOAT_EQ(bone->y, -2.0f);
    EXPECT_FLOAT_EQ(bone->scaleX, 0.5f);
    auto* skin = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(0));
    ASSERT_NE(skin, nullptr);
    EXPECT_FLOAT_EQ(skin->skinData.x, 2.0f);
    EXPECT_FLOAT_EQ(skin->skinData.y, 4.0f);
    FrameData* frame = track()->getFrameData(0);
    // 1.5 * 2 = 3 and 4 * 2 = 8. The frame's scaleY of 3 is a factor, not a position, and does not
    // change.
    EXPECT_FLOAT_EQ(frame->x, 3.0f);
    EXPECT_FLOAT_EQ(frame->y, 8.0f);
    EXPECT_FLOAT_EQ(frame->scaleY, 3.0f);
    TextureData* texture = manager()->getTextureData("b");
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(texture->width, 10.0f);
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.75f);
    // Vertices unscaled, stored the other way round from the file.
    ASSERT_NE(texture->getContourData(0), nullptr);
    const std::vector<tessel::Vec2>& vertices = texture->getContourData(0)->vertexList;
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0], tessel::Vec2(5, 6));
    // The middle vertex is written with an x alone; its missing y reads as 0.
    EXPECT_EQ(vertices[1], tessel::Vec2(1, 0));
    EXPECT_EQ(vertices[2], tessel::Vec2(0, 0));
}

// The type decides which display object is made and where its name comes from. A missing type
// counts as a sprite, and an unknown one gives a sprite object too, without its name.
TEST_F(DataReaderHelperJsonTest, DisplaysFollowTheirType) {
    ASSERT_TRUE(load(R"({"armature_data": [{"name": "rig", "version": 2.0, "bone_data": [{"name": "b",
        "display_data": [
          {"name": "a.png", "skin_data": [{"x": 1}]},
          {"displayType": 0, "name": "e.png", "skin_data": []},
          {"displayType": 1, "name": "weapon"},
          {"displayType": 2, "name": "ignored", "plist": "fx/spark.plist"},
          {"displayType": 5, "name": "odd.png"}]}]}]})"));
    BoneData* bone = manager()->getArmatureData("rig")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    // All five displays are kept, so their indexes match the order in the text.
    ASSERT_EQ(bone->displayDataList.size(), 5u);

    auto* withSkin = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(0));
    ASSERT_NE(withSkin, nullptr);
    EXPECT_EQ(withSkin->displayType, DISPLAY_SPRITE);
    EXPECT_EQ(withSkin->displayName, "a.png");
    // The editor's default skew of a skin it writes is 1 radian; its scale 1.
    EXPECT_FLOAT_EQ(withSkin->skinData.skewX, 1.0f);
    EXPECT_FLOAT_EQ(withSkin->skinData.skewY, 1.0f);
    EXPECT_FLOAT_EQ(withSkin->skinData.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(withSkin->skinData.x, 1.0f);

    // No skin object at all: the skin keeps the data object's defaults.
    auto* noSkin = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(1));
    ASSERT_NE(noSkin, nullptr);
    EXPECT_FLOAT_EQ(noSkin->skinData.skewX, 0.0f);
    EXPECT_FLOAT_EQ(noSkin->skinData.scaleY, 1.0f);

    EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(bone->getDisplayData(2)), nullptr);
    EXPECT_EQ(bone->getDisplayData(2)->displayName, "weapon");
    EXPECT_NE(dynamic_cast<ParticleDisplayData*>(bone->getDisplayData(3)), nullptr);
    // A particle display is named by its plist with the base path in front; the "name" written
    // beside it is not used.
    EXPECT_EQ(bone->getDisplayData(3)->displayName, "art/fx/spark.plist");
    auto* odd = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(4));
    ASSERT_NE(odd, nullptr);
    // The unknown type number is stored as it came, although the object is a sprite display. The
    // name "odd.png" is not taken over.
    EXPECT_EQ(odd->displayType, 5);
    EXPECT_EQ(odd->displayName, "");
}

// The movement "plain" and the frame with just "fi" show the defaults; "full" and the second frame
// write nearly every key, so a value that is not read shows up as a default.
TEST_F(DataReaderHelperJsonTest, MovementAndFrameKeysTakeTheEditorsDefaults) {
    ASSERT_TRUE(load(R"({"armature_data": [{"name": "rig", "version": 2.0, "bone_data": [{"name": "b"}]}],
        "animation_data": [{"name": "rig", "mov_data": [
          {"name": "plain", "sc": 2},
          {"name": "full", "dr": 30, "to": 4, "drTW": 25, "lp": false, "twE": 7, "sc": 2, "mov_bone_data": [
            {"name": "b", "dl": 0.25, "frame_data": [
              {"fi": 0},
              {"fi": 5, "twE": -1, "twEP": [0.1, "x", 0.3], "dI": -1, "bd_src": 770, "bd_dst": 1,
               "tweenFrame": false, "evt": "hit", "z": 3}]}]}]}]})"));
    AnimationData* animation = manager()->getAnimationData("rig");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"plain", "full"}));

    MovementData* plain = animation->getMovement("plain");
    EXPECT_TRUE(plain->loop);
    EXPECT_EQ(plain->duration, 0);
    // The scale is taken only with a duration beside it.
    EXPECT_FLOAT_EQ(plain->scale, 1.0f);

    MovementData* full = animation->getMovement("full");
    EXPECT_FALSE(full->loop);
    EXPECT_EQ(full->duration, 30);
    EXPECT_EQ(full->durationTo, 4);
    EXPECT_EQ(full->durationTween, 25);
    EXPECT_EQ(full->tweenEasing, 7);
    EXPECT_FLOAT_EQ(full->scale, 2.0f);
    MovementBoneData* bone = full->getMovementBoneData("b");
    ASSERT_NE(bone, nullptr);
    EXPECT_FLOAT_EQ(bone->delay, 0.25f);

    // With nothing but "fi" written, this frame shows the defaults: blend factors 1 and 771,
    // tweening on, display 0, and no easing array at all, which is a null pointer with a count of
    // 0.
    FrameData* first = bone->getFrameData(0);
    EXPECT_EQ(first->blendFunc, (tessel::BlendFunc{1, 771}));
    EXPECT_TRUE(first->isTween);
    EXPECT_EQ(first->displayIndex, 0);
    EXPECT_EQ(first->easingParamCount, 0);
    EXPECT_EQ(first->easingParams, nullptr);

    FrameData* second = bone->getFrameData(1);
    EXPECT_EQ(second->tweenEasing, -1);
    // The text "x" in the middle still takes its place and reads as 0, so the count is 3 and the
    // 0.3 after it stays at index 2.
    ASSERT_EQ(second->easingParamCount, 3);
    EXPECT_FLOAT_EQ(second->easingParams[0], 0.1f);
    EXPECT_FLOAT_EQ(second->easingParams[1], 0.0f);
    EXPECT_FLOAT_EQ(second->easingParams[2], 0.3f);
    // -1 is kept as written and so stays distinct from a missing "dI", which reads as 0.
    EXPECT_EQ(second->displayIndex, -1);
    EXPECT_EQ(second->blendFunc, (tessel::BlendFunc{770, 1}));
    EXPECT_FALSE(second->isTween);
    EXPECT_EQ(second->event, "hit");
    EXPECT_EQ(second->zOrder, 3);
}

// With no armature to give a version, the reader works at 0.1. Frame indexes are therefore summed
// from durations, 0, 4 and 4 + 2 = 6 for the closing frame, and the colour object is ignored.
TEST_F(DataReaderHelperJsonTest, BeforeAnyArmatureTheFileCountsAsTheOldestVersion) {
    // Only an animation: its frames are read as the oldest files store them (durations, closing frame).
    ASSERT_TRUE(load(R"({"animation_data": [{"name": "rig", "mov_data": [{"name": "m", "mov_bone_data": [
          {"name": "b", "frame_data": [{"dr": 4}, {"dr": 2, "color": {"a": 1}}]}]}]}]})"));
    EXPECT_FLOAT_EQ(context.dataVersion, 0.1f);
    ASSERT_NE(track(), nullptr);
    EXPECT_EQ(frameIndexes(), (std::vector<int>{0, 4, 6}));
    EXPECT_FALSE(track()->getFrameData(1)->isUseColorInfo);
    // An armature read later in the file sets the version for what follows it.
    EXPECT_EQ(manager()->getArmatureData("rig"), nullptr);
}

// The order of the top-level members does not matter in the JSON form. Armatures come first, so
// their version is known when the frames of the animations are read.
TEST_F(DataReaderHelperJsonTest, ObjectsRegisterArmaturesFirstThenAnimationsThenTextures) {
    // The texture and animation come first in the text; the record lists them in the reading order.
    ASSERT_TRUE(load(R"({"texture_data": [{"name": "t"}], "animation_data": [{"name": "rig"}],
        "armature_data": [{"name": "rig", "version": 2.0}, {"name": "rig2", "version": 0.5}]})"));
    RelativeData* record = manager()->getRelativeData(kPath);
    EXPECT_EQ(record->armatures, (std::vector<std::string>{"rig", "rig2"}));
    EXPECT_EQ(record->animations, (std::vector<std::string>{"rig"}));
    EXPECT_EQ(record->textures, (std::vector<std::string>{"t"}));
    // An armature keeps the version it was written with; reading "rig2" with 0.5 afterwards
    // changes the context but not "rig".
    EXPECT_FLOAT_EQ(manager()->getArmatureData("rig")->dataVersion, 2.0f);
    // The context keeps the version of the armature read last.
    EXPECT_FLOAT_EQ(context.dataVersion, 0.5f);
}

TEST_F(DataReaderHelperJsonTest, SkipsAByteOrderMark) {
    // The three bytes are the UTF-8 byte-order mark, which some editors put before the text. They
    // are not part of the JSON and have to be skipped before parsing.
    ASSERT_TRUE(load("\xEF\xBB\xBF"
                     R"({"armature_data": [{"name": "rig"}]})"));
    EXPECT_NE(manager()->getArmatureData("rig"), nullptr);
}

// Two kinds of refusal: text that does not parse, which includes empty text, and text that parses
// but has something other than an object at its root, such as an array or a number.
TEST_F(DataReaderHelperJsonTest, TextThatIsNoArmatureFileRegistersNothing) {
    struct Row {
        const char* name;
        std::string text;
        const char* log;
    };
    const Row rows[] = {
        {"cut short", R"({"armature_data": [{"name": "rig")", "is no JSON"},
        {"an array", R"([{"armature_data": []}])", "is no JSON object"},
        {"empty", "", "is no JSON"},
        {"a number", "12", "is no JSON object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tessel::test::LogCapture logs;
        EXPECT_FALSE(load(row.text));
        // The message has to name the file as well, so the expected line is put together from the
        // path and the row's ending.
        EXPECT_TRUE(logs.sawLineContaining(tessel::joinText("armature: '", kPath, "' ", row.log)));
        EXPECT_EQ(manager()->getArmatureData("rig"), nullptr);
    }
}

// A value of the wrong type counts as missing and does not stop the load. Numbers written as text
// are not converted: a scale of "2" leaves 1, and a bone's x of "1" reads as 0.
TEST_F(DataReaderHelperJsonTest, ValuesOfTheWrongTypeReadAsDefaults) {
    ASSERT_TRUE(load(R"({"content_scale": "2", "armature_data": [{"name": 5, "version": "x", "bone_data": {}},
        {"name": "rig", "bone_data": [{"name": "b", "x": "1", "display_data": [7, {"displayType": "1"}]}]}],
        "animation_data": 3, "texture_data": [null, {"name": "t", "contour_data": [{"vertex": [1, {"x": "a"}]}]}],
        "config_file_path": [4, null, "never.png"]})"));
    EXPECT_FLOAT_EQ(context.contentScale, 1.0f);
    // The name 5 is no text, so this armature is registered under the empty name, and its version
    // "x" falls back to 0.1.
    ASSERT_NE(manager()->getArmatureData(""), nullptr);
    EXPECT_FLOAT_EQ(manager()->getArmatureData("")->dataVersion, 0.1f);
    BoneData* bone = manager()->getArmatureData("rig")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    EXPECT_FLOAT_EQ(bone->x, 0.0f);
    // The bare 7 in the list still makes a display, so the object after it is at index 1. Its type
    // is the text "1", not a number, so it becomes a sprite rather than an armature display.
    ASSERT_EQ(bone->displayDataList.size(), 2u);
    EXPECT_EQ(bone->getDisplayData(1)->displayType, DISPLAY_SPRITE);
    TextureData* texture = manager()->getTextureData("t");
    ASSERT_NE(texture, nullptr);
    // The bare 1 counts as a vertex too. Vertices are stored in reverse, so index 0 is the one
    // whose x is the text "a", which reads as 0.
    ASSERT_EQ(texture->getContourData(0)->vertexList.size(), 2u);
    EXPECT_FLOAT_EQ(texture->getContourData(0)->vertexList[0].x, 0.0f);
}

} // namespace
} // namespace mosaic
