// The binary form of armature data: one rig written as JSON and as a binary tree loading to equal
// data, what the binary form reads differently (positions, "lp" and "tweenFrame", colours of older
// versions), the positional members with their counts checked, and trees that are no armature file.
#include "editor-support/armature/DataReaderHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArmatureDataCompare.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "support/BinaryTreeFromJson.h"
#include "support/BinaryTreeWriter.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace mosaic {
namespace {

using tessel::test::binaryTreeFromJson;

// Members in the order the binary form reads some of them by position: an armature's version second,
// its name third and its bones fourth; a display's name first, its type second and its skins third.
const char* const kRig = R"({"content_scale": 2,
 "armature_data": [{"strVersion": "2.0", "version": 2.0, "name": "rig", "bone_data": [
   {"name": "body", "parent": "", "x": 1.5, "y": -2, "z": 1, "kX": 0.25, "kY": -0.25, "cX": 1.5, "cY": 0.75,
    "color": {"a": 200, "r": 10, "g": 20, "b": 30},
    "display_data": [
      {"name": "body.png", "displayType": 0,
       "skin_data": [{"x": 3, "y": 4, "cX": 1.25, "cY": 0.5, "kX": 0.125, "kY": -0.125}]},
      {"name": "sword", "displayType": 1},
      {"name": "", "displayType": 2, "plist": "fx/spark.plist"}]},
   {"name": "arm", "parent": "body", "x": 0, "y": 10, "display_data": [
      {"name": "arm.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]}]}],
 "animation_data": [{"name": "rig", "mov_data": [
   {"name": "wave", "dr": 20, "to": 4, "drTW": 18, "lp": true, "twE": 1, "sc": 1.5, "mov_bone_data": [
     {"name": "body", "dl": 0.25, "frame_data": [
        {"fi": 0, "x": 1, "y": 2, "kX": 0.5, "kY": -0.5, "cX": 1, "cY": 1, "z": 2, "dI": 0, "twE": -1,
         "twEP": [0.25, 0.5, 0.75], "tweenFrame": true, "bd_src": 770, "bd_dst": 1,
         "color": {"a": 255, "r": 255, "g": 128, "b": 0}},
        {"fi": 10, "x": 3, "evt": "hit", "tweenFrame": false, "dI": -1}]},
     {"name": "arm", "frame_data": [{"fi": 0, "kX": 1}]}]},
   {"name": "rest", "dr": 5, "lp": false}]}],
 "texture_data": [{"name": "body", "width": 40, "height": 60, "pX": 0.5, "pY": 0.25, "contour_data": [
     {"vertex": [{"x": 0, "y": 0}, {"x": 10, "y": 0}, {"x": 10, "y": 10}]}]}]})";

// Runs images built in memory through the singleton reader and looks at what reaches the singleton
// manager. Both outlive a test, so data registered under kPath stays until it is removed: TearDown
// does that at the end, and a test that loads the same names several times does it between loads.
class DataReaderHelperBinaryTest : public tessel::test::TesselTest {
protected:
    // The singletons are created before the base SetUp, so that what they allocate for the whole
    // run is not counted as a leak of whichever test happens to run first.
    void SetUp() override {
        ArmatureDataManager::getInstance();
        DataReaderHelper::getInstance();
        TesselTest::SetUp();
    }
    // Two paths are cleared because the comparison test also registers a JSON file. This comes
    // before the base TearDown, so the registered data is gone by the time leaks are counted.
    void TearDown() override {
        manager()->removeArmatureFileInfo(kPath);
        manager()->removeArmatureFileInfo("rig.ExportJson");
        TesselTest::TearDown();
    }
    static ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }

    // Starts from a fresh context, so a content scale or data version met in an earlier load
    // cannot affect this one. The base path is put before the plist of particle displays:
    // "fx/spark.plist" becomes "art/fx/spark.plist".
    bool loadImage(const std::vector<unsigned char>& image) {
        context = ArmatureLoadContext();
        context.configFilePath = kPath;
        context.baseFilePath = "art/";
        return DataReaderHelper::getInstance()->addDataFromBinaryContent(image.data(), image.size(), context);
    }
    // The conversion check is an EXPECT because ASSERT macros return void and cannot stand in a
    // function returning bool. A failure here points at the test's own JSON rather than at the
    // reader.
    bool load(const std::string& json) {
        const std::vector<unsigned char> image = binaryTreeFromJson(json);
        EXPECT_FALSE(image.empty()) << "the test's JSON does not convert";
        return loadImage(image);
    }
    // The armature "rig" of the version with the bones given (JSON objects) and the movement "m" with
    // the track of "b" given (a JSON object).
    bool loadRig(const std::string& version, const std::string& bones, const std::string& track = "") {
        // The leading "v" is a filler that puts the version second, the name third and the bones
        // fourth, where the binary form looks for them. The version is pasted without quotes, so
        // it becomes a number, and the bones and track go inside array brackets, so several
        // objects may be given separated by commas.
        return load(
            R"({"armature_data": [{"v": "", "version": )" + version + R"(, "name": "rig", "bone_data": [)" +
            bones +
            R"(]}], "animation_data": [{"name": "rig", "mov_data": [{"name": "m", "mov_bone_data": [)" +
            track + "]}]}]}");
    }
    // Gives null when the animation or the movement "m" is missing, so tests assert on the result
    // before reading frames through it.
    MovementBoneData* track() {
        AnimationData* animation = manager()->getAnimationData("rig");
        MovementData* movement = animation ? animation->getMovement("m") : nullptr;
        return movement ? movement->getMovementBoneData("b") : nullptr;
    }

    static constexpr const char* kPath = "art/rig.lyt";
    ArmatureLoadContext context;
};

// The JSON load serves as the reference. Its objects are kept alive by hand while the manager is
// emptied, then the same text is loaded twice as a binary tree, plain and compressed, and compared
// with them.
TEST_F(DataReaderHelperBinaryTest, OneRigAsJsonAndAsABinaryTreeLoadsToEqualData) {
    ArmatureLoadContext jsonContext;
    jsonContext.configFilePath = "rig.ExportJson";
    jsonContext.baseFilePath = "art/";
    ASSERT_TRUE(DataReaderHelper::getInstance()->addDataFromJsonContent(kRig, jsonContext));
    ArmatureData* armature = manager()->getArmatureData("rig");
    AnimationData* animation = manager()->getAnimationData("rig");
    TextureData* texture = manager()->getTextureData("body");
    ASSERT_NE(armature, nullptr);
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(texture, nullptr);
    // Removing the file's record below drops the manager's hold on these objects. The extra
    // reference keeps them valid as the expected side of the comparison.
    armature->retain();
    animation->retain();
    texture->retain();
    // Both forms register the same names, so the JSON data has to leave the manager first.
    // Otherwise the lookups in the loop could return the JSON objects, and the comparison would
    // match them against themselves.
    manager()->removeArmatureFileInfo("rig.ExportJson");
    ASSERT_EQ(manager()->getArmatureData("rig"), nullptr);

    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        // kRig puts "content_scale" before the armatures, which the binary form needs in order to
        // scale positions as the JSON form does.
        ASSERT_TRUE(loadImage(binaryTreeFromJson(kRig, compressed)));
        test::expectSameArmature(armature, manager()->getArmatureData("rig"));
        test::expectSameAnimation(animation, manager()->getAnimationData("rig"));
        test::expectSameTexture(texture, manager()->getTextureData("body"));
        // Clears the names again, so the compressed pass compares objects it has loaded itself and
        // not those of the plain pass.
        manager()->removeArmatureFileInfo(kPath);
    }
    // The rig carries what the comparison must see: scaled positions, displays of each kind, colours.
    BoneData* body = armature->getBoneData("body");
    // Written as 1.5 with a content scale of 2, so 1.5 * 2 = 3.
    EXPECT_FLOAT_EQ(body->x, 3.0f);
    EXPECT_EQ(body->a, 200);
    EXPECT_EQ(body->getDisplayData(2)->displayName, "art/fx/spark.plist");
    EXPECT_EQ(animation->getMovement("wave")->getMovementBoneData("body")->getFrameData(0)->easingParamCount,
              3);
    // Balances the three retain calls above; without these the objects would outlive the test and
    // count as leaks.
    armature->release();
    animation->release();
    texture->release();
}

// The binary reader applies the scale as it walks the members in file order. With a scale of 2, a
// bone at x 3 loads as 6 when the scale stands first, and stays 3 when the scale comes after the
// armatures.
TEST_F(DataReaderHelperBinaryTest, PositionsAreScaledOnlyAfterTheScaleIsMet) {
    struct Row {
        const char* name;
        const char* json;
        float x;
    };
    const Row rows[] = {
        {"scale first",
         R"({"content_scale": 2, "armature_data": [{"v": "", "version": 2.0, "name": "rig", "bone_data": [{"name": "b", "x": 3}]}]})",
         6.0f},
        {"scale after the armatures",
         R"({"armature_data": [{"v": "", "version": 2.0, "name": "rig", "bone_data": [{"name": "b", "x": 3}]}], "content_scale": 2})",
         3.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(load(row.json));
        ASSERT_NE(manager()->getArmatureData("rig"), nullptr);
        EXPECT_FLOAT_EQ(manager()->getArmatureData("rig")->getBoneData("b")->x, row.x);
        // The next row registers "rig" again, so this row's armature must go first or the lookup
        // could find the old one.
        manager()->removeArmatureFileInfo(kPath);
    }
}

// Covers the movement's "lp" and the frame's "tweenFrame" with the same values. The text "1" and a
// JSON true give true, other texts such as "true" and "yes" give false, and a missing member gives
// true.
TEST_F(DataReaderHelperBinaryTest, FlagsAreTrueOnlyForTheTextOne) {
    struct Row {
        const char* value; // null: the member is absent
        bool expected;
    };
    const Row rows[] = {{R"("1")", true},     {"true", true},      {R"("0")", false},
                        {R"("true")", false}, {R"("yes")", false}, {nullptr, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "absent");
        // The fragments start with a comma and follow a member that is always there, so the JSON
        // stays valid whether the flag is written or left out.
        const std::string member = row.value ? std::string(R"(, "lp": )") + row.value : "";
        const std::string frameMember = row.value ? std::string(R"(, "tweenFrame": )") + row.value : "";
        ASSERT_TRUE(load(R"({"animation_data": [{"name": "rig", "mov_data": [{"name": "m")" + member +
                         R"(, "mov_bone_data": [{"name": "b", "frame_data": [{"dr": 1)" + frameMember +
                         "}]}]}]}]}"));
        ASSERT_NE(track(), nullptr);
        EXPECT_EQ(manager()->getAnimationData("rig")->getMovement("m")->loop, row.expected);
        EXPECT_EQ(track()->getFrameData(0)->isTween, row.expected);
        manager()->removeArmatureFileInfo(kPath);
    }
}

// Version 0.2 brings three old rules together: frame indexes come from summed durations, the
// rotation pass runs, and nodes carry colour. The colour object stands first in bone "b" because
// older files are read with colour as the first member.
TEST_F(DataReaderHelperBinaryTest, OlderVersionsSumDurationsAndCarryColour) {
    ASSERT_TRUE(loadRig("0.2", R"({"color": {"a": 1, "r": 2, "g": 3, "b": 4}, "name": "b"}, {"name": "c"})",
                        R"({"name": "b", "frame_data": [{"dr": 2, "kX": 3.0}, {"dr": 3, "kX": -3.0}]})"));
    ArmatureData* rig = manager()->getArmatureData("rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_FLOAT_EQ(rig->dataVersion, 0.2f);
    BoneData* b = rig->getBoneData("b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isUseColorInfo);
    EXPECT_EQ(b->a, 1);
    EXPECT_EQ(b->b, 4);
    // Any node of an older file carries colour, with the defaults when its first member is none.
    EXPECT_TRUE(rig->getBoneData("c")->isUseColorInfo);
    EXPECT_EQ(rig->getBoneData("c")->a, 255);

    ASSERT_NE(track(), nullptr);
    // Two frames are written and the reader adds a closing one. The indexes are the running sums
    // of "dr": 0, then 2, then 2 + 3 = 5, which is also the track's duration.
    ASSERT_EQ(track()->frameList.size(), 3u);
    EXPECT_EQ(track()->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(track()->getFrameData(1)->frameIndex, 2);
    EXPECT_EQ(track()->getFrameData(2)->frameIndex, 5);
    EXPECT_FLOAT_EQ(track()->duration, 5.0f);
    // The frames go from 3 to -3, which are 6 radians apart, so the earlier one is moved back a
    // full turn: 3 - 6.2832 = -3.2832. The closing frame copies the last one and keeps -3.
    EXPECT_NEAR(track()->getFrameData(0)->skewX, 3.0 - 6.283185307179586, 1e-5);
    EXPECT_FLOAT_EQ(track()->getFrameData(2)->skewX, -3.0f);
}

// At version 2.0 the frame index is taken from "fi", and "dr" is ignored: 9 is written, yet the
// duration stays 1. The armature stands first in the text so that its version is known before the
// frames are read.
TEST_F(DataReaderHelperBinaryTest, ReadsEasingParametersAndContoursAsTheJsonFormDoes) {
    ASSERT_TRUE(load(R"({"armature_data": [{"v": "", "version": 2.0, "name": "rig"}],
        "animation_data": [{"name": "rig", "mov_data": [{"name": "m", "mov_bone_data": [{"name": "b", "frame_data": [
          {"fi": 4, "twEP": [0.5, 1.5, 2.5], "dr": 9}]}]}]}],
        "texture_data": [{"name": "t", "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}],
          "vertex": [{"x": 9, "y": 9}]}]}]})"));
    ASSERT_NE(track(), nullptr);
    FrameData* frame = track()->getFrameData(0);
    EXPECT_EQ(frame->frameIndex, 4);
    EXPECT_EQ(frame->duration, 1);
    // Asserted rather than expected, since the next line reads the third entry of the array.
    ASSERT_EQ(frame->easingParamCount, 3);
    EXPECT_FLOAT_EQ(frame->easingParams[2], 2.5f);
    // The first "vertex" member only, its vertices the other way round.
    const TextureData* texture = manager()->getTextureData("t");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->getContourData(0), nullptr);
    EXPECT_EQ(texture->getContourData(0)->vertexList, (std::vector<tessel::Vec2>{{1, 1}, {1, 0}, {0, 0}}));
}

// Members read by position must exist and be of the right kind. Short armatures still load, and a
// display is dropped if its second member is not the type, while a missing or empty skin list does
// not drop it.
TEST_F(DataReaderHelperBinaryTest, PositionalMembersAreCheckedAgainstTheChildCount) {
    ASSERT_TRUE(load(R"({"armature_data": [{"v": "", "version": 0.5}, {"only": 1}, {"v": "", "version": 2.0,
        "name": "rig", "bone_data": [{"name": "b", "display_data": [
          {"displayType": 0, "name": "swapped.png"},
          {"name": "noSkin.png", "displayType": 0},
          {"name": "emptySkins.png", "displayType": 0, "skin_data": []},
          {"name": "kept.png", "displayType": 0, "skin_data": [{"x": 2}]},
          {"name": "odd", "displayType": 9},
          {"alone": 1}]}]}]})"));
    // The short armatures load with what they have.
    ArmatureData* versionOnly = manager()->getArmatureData("");
    ASSERT_NE(versionOnly, nullptr);
    BoneData* bone = manager()->getArmatureData("rig")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    // The display whose second member is not its type is dropped, as is the one-member display.
    ASSERT_EQ(bone->displayDataList.size(), 4u);
    EXPECT_EQ(bone->getDisplayData(0)->displayName, "noSkin.png");
    auto* kept = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(2));
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->skinData.x, 2.0f);
    // Members a skin lacks keep the skin's defaults (0, not the JSON form's 1 radian).
    EXPECT_FLOAT_EQ(kept->skinData.skewX, 0.0f);
    // An unknown type is kept as written, while the object made for it is a sprite display.
    EXPECT_EQ(bone->getDisplayData(3)->displayType, 9);
    EXPECT_NE(dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(3)), nullptr);
}

// Refused trees must return false, log the reason and leave the manager empty. The rows range from
// bytes that are no tree to well-formed trees with the wrong root or with records that are reached
// again.
TEST_F(DataReaderHelperBinaryTest, TreesThatAreNoArmatureFileRegisterNothing) {
    using tessel::test::BinaryTreeWriter;
    // A tree whose records point back at themselves: each armature's bones are the armatures again.
    BinaryTreeWriter cyclic;
    const int doc = cyclic.objectKind("Doc", {{'N' + 4, "armature_data"}});
    const uint32_t empty = cyclic.string("");
    // The root and the four records below end in the same value and so lead to the same place.
    // Following them without a check for repeated records would never come to an end.
    cyclic.record({static_cast<int16_t>(doc), -1, 1, empty, 16});
    for (int i = 0; i < 4; ++i) {
        cyclic.record({static_cast<int16_t>(doc), 0, 4, empty, 16});
    }
    // Half of a real image still begins like a proper tree, so this row tests the refusal of a
    // truncated one, unlike the row that holds just two braces.
    std::vector<unsigned char> corrupt = binaryTreeFromJson(kRig);
    corrupt.resize(corrupt.size() / 2);

    struct Row {
        const char* name;
        std::vector<unsigned char> image;
        const char* log;
    };
    const Row rows[] = {
        {"no tree at all", {'{', '}'}, "is no binary tree"},
        {"cut short", corrupt, "is no binary tree"},
        {"an array at the root", binaryTreeFromJson(R"([{"armature_data": []}])"), "root is no object"},
        {"records pointing back", cyclic.image(false), "refers to its records more than once"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so a message logged by an earlier row cannot satisfy this
        // one.
        tessel::test::LogCapture logs;
        EXPECT_FALSE(loadImage(row.image));
        EXPECT_TRUE(logs.sawLineContaining(row.log));
        EXPECT_EQ(manager()->getArmatureDatas().size(), 0u);
        // The record is read without a null check: a refused file must still yield one for its
        // path, with no armatures listed in it.
        EXPECT_TRUE(manager()->getRelativeData(kPath)->armatures.empty());
    }
}

} // namespace
} // namespace mosaic
