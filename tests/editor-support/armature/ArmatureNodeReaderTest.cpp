// Armature nodes of layout files: the armature named after its data file, the data loaded before the
// armature is built, autoplay and loop as the table says, and tables without their file or options.
#include "editor-support/armature/ArmatureNodeReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "2d/Scene.h"
#include "ArmatureSceneTest.h"
#include "LytFileBuilder.h"
#include "editor-support/LytLoader.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/mosaic/NodeReader.h"
#include "platform/FileUtils.h"

namespace tessel::test {
namespace {

using mosaic::Armature;
using mosaic::ArmatureNodeReader;
namespace lyt = mosaic::lyt;

// The name is what follows the last slash of either kind, cut at the last dot after it. So
// "fx/lv.up.ExportJson" keeps "lv.up", and the dot in "dir.v2/Hero" is not taken for an extension.
TEST(ArmatureNodeReader, NamesTheArmatureAfterItsDataFile) {
    const struct {
        const char* path;
        const char* name;
    } rows[] = {
        {"armature/Hero.ExportJson", "Hero"},
        {"armature\\Hero.ExportJson", "Hero"},
        {"Hero.json", "Hero"},
        {"a/b\\Hero", "Hero"},
        {"dir.v2/Hero", "Hero"},
        {"fx/lv.up.ExportJson", "lv.up"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ArmatureNodeReader::armatureNameFromPath(row.path), row.name) << row.path;
    }
}

// Three states, because a flag left out of the table must be told apart from one stored as false.
enum class Field { Absent, False, True };

// Writes a rig file to disk, builds a layout in memory that refers to it, and loads that layout
// through the real loader. A test can change path before calling layout() to refer to another
// file.
class ArmatureNodeReaderTest : public ArmatureSceneTest {
protected:
    void SetUp() override {
        // The loader and the readers live for the process: made before the leak count starts.
        LytLoader::getInstance();
        ArmatureNodeReader::getInstance();
        mosaic::NodeReader::getInstance();
        ArmatureSceneTest::SetUp();
        // The bone moves from x = 0 at frame 0 to x = 10 at frame 10, so while the movement plays
        // its x equals the frame number.
        rig::Movement walk = movementOf("walk", 11, {keyAt(0), keyAt(10, rig::Transform{}.at(10, 0))});
        walk.durationTween = 10;
        rig::File file;
        file.armatures = {oneBone("walker", {}, {walk})};
        // Layouts name their files relative to the resource roots: the test's folder is one, and the data
        // file lies in a folder of it.
        FileUtils::getInstance()->addSearchPath(folder.path().string());
        // The folder must exist before the rig is written into it. The rig's name is given without
        // an extension, while the path below, which goes into the layout, carries it.
        std::filesystem::create_directories(folder.file("rigs"));
        write(file, {}, "rigs/walker");
        path = "rigs/walker.ExportJson";
    }
    // A layout whose root holds one armature node with the options given.
    Data layout(Field loop, Field autoPlay, bool withFile = true, bool withOptions = true) {
        LytFileBuilder files;
        flatbuffers::FlatBufferBuilder& b = files.builder();
        NodeOptionsSpec spec;
        spec.name = "hero";
        spec.position = {7, 9};
        // The options, the file reference and the name string are made before the table is opened,
        // since FlatBuffers does not allow another object to be started while a table is being
        // built. The ones a test leaves out simply stay unreferenced in the buffer.
        const auto options = files.nodeOptions(spec);
        const auto fileData = lyt::CreateArmatureFileReference(b, 0, b.CreateString(path));
        const auto movement = b.CreateString("walk");
        lyt::ArmatureNodeOptionsBuilder table(b);
        if (withOptions) {
            table.add_nodeOptions(options);
        }
        if (withFile) {
            table.add_fileData(fileData);
        }
        // Adding nothing differs from adding false: the reader is expected to take an absent flag
        // as true and a stored false as false.
        if (loop != Field::Absent) {
            table.add_isLoop(loop == Field::True);
        }
        if (autoPlay != Field::Absent) {
            table.add_isAutoPlay(autoPlay == Field::True);
        }
        table.add_currentAnimationName(movement);
        const auto data = table.Finish();
        // The node's options can be one of several table types, so the typed offset is passed on
        // as an untyped one.
        const auto node = files.node("ArmatureNode", flatbuffers::Offset<void>(data.o));
        return files.finish(files.plainNode(NodeOptionsSpec{}, {node}));
    }
    // Loads the layout, puts its root into the scene and returns the root's single child. Gives
    // null when the load fails, when the number of children is not one, or when the child is no
    // Armature. The root is kept in a member so that a test can take it out again.
    Armature* loadArmature(const Data& bytes) {
        root = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
        if (root == nullptr || root->getChildrenCount() != 1) {
            return nullptr;
        }
        scene()->addChild(root);
        return dynamic_cast<Armature*>(root->getChildren().at(0));
    }
    float boneX(Armature* armature) { return armature->getBone("bone")->getWorldInfo()->x; }

    std::string path;
    Node* root = nullptr;
};

// Checks each pairing of flags by what the armature does over eleven steps. The movement is
// selected in all rows, even in the one that does not play.
TEST_F(ArmatureNodeReaderTest, AutoplayAndLoopFollowTheTableWithAbsentFlagsTrue) {
    const struct {
        const char* name;
        Field loop;
        Field autoPlay;
        bool playing;
        bool looping;
    } rows[] = {
        {"both absent", Field::Absent, Field::Absent, true, true},
        {"stored false as the editor writes a missing attribute", Field::False, Field::False, false, false},
        {"played once", Field::False, Field::True, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Armature* armature = loadArmature(layout(row.loop, row.autoPlay));
        ASSERT_NE(armature, nullptr);
        ASSERT_NE(armature->getArmatureData(), nullptr);
        EXPECT_EQ(armature->getArmatureData()->name, "walker");
        EXPECT_EQ(armature->getName(), "hero") << "the common options apply";
        EXPECT_EQ(armature->getPosition(), Vec2(7, 9));
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "walk");
        // Five steps bring a playing bone to x = 5; a paused one stays at 0.
        step(5);
        if (row.playing) {
            EXPECT_NEAR(boneX(armature), 5.0f, 1e-3f);
        } else {
            EXPECT_EQ(boneX(armature), 0.0f) << "paused on frame 0";
        }
        // Eleven steps in total pass the end of the movement. Played once it is then complete,
        // while a looping one starts over and a paused one has not moved, so both report false.
        step(6);
        EXPECT_EQ(armature->getAnimation()->isComplete(), row.playing && !row.looping);
        // Takes this row's tree out of the scene before the next load overwrites root.
        root->removeFromParent();
    }
}

TEST_F(ArmatureNodeReaderTest, TheDataFilesFolderIsAddedToTheSearchPathsOnce) {
    // The search path is stored with its closing slash, and the count below compares whole
    // strings, so the slash has to be here too.
    const std::string folderPath = folder.file("rigs/");
    // Three loads of the same file would leave three entries if the folder were added without
    // looking for it first.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(loadArmature(layout(Field::Absent, Field::Absent)), nullptr);
        root->removeFromParent();
    }
    const std::vector<std::string>& paths = FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), folderPath), 1);
}

// The two parts of the table work independently. Without the file there are no bones, yet the
// position from the options applies. Without the options the rig is built, takes its name "walker"
// from the file and stays at the origin.
TEST_F(ArmatureNodeReaderTest, ATableWithoutItsFileOrOptionsGivesAnEmptyArmature) {
    Armature* withoutFile = loadArmature(layout(Field::True, Field::True, false, true));
    ASSERT_NE(withoutFile, nullptr);
    EXPECT_TRUE(withoutFile->getBoneDic().empty());
    EXPECT_EQ(withoutFile->getPosition(), Vec2(7, 9));
    root->removeFromParent();

    Armature* withoutOptions = loadArmature(layout(Field::True, Field::True, true, false));
    ASSERT_NE(withoutOptions, nullptr);
    EXPECT_EQ(withoutOptions->getName(), "walker");
    EXPECT_NE(withoutOptions->getBone("bone"), nullptr);
    EXPECT_EQ(withoutOptions->getPosition(), Vec2(0, 0));
}

TEST_F(ArmatureNodeReaderTest, AMissingDataFileLeavesTheArmatureEmpty) {
    // Changed before layout() runs, so the table names a file that does not exist. The node must
    // still be created, just without bones, so the rest of a layout can load.
    path = "rigs/absent.ExportJson";
    Armature* armature = loadArmature(layout(Field::True, Field::True));
    ASSERT_NE(armature, nullptr);
    EXPECT_TRUE(armature->getBoneDic().empty());
}

} // namespace
} // namespace tessel::test
