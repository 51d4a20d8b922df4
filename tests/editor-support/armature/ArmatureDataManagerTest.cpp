// The armature data manager over files on disk: each file read once, its objects kept by name under
// its record, removed and loaded again; files that cannot be loaded are logged and may be retried; two
// files defining one name; the sheet a file names and the frames held for it.
#include "editor-support/armature/ArmatureDataManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "base/TextJoin.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/SpriteFrameCacheHelper.h"
#include "platform/FileUtils.h"
#include "support/BinaryTreeFromJson.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace mosaic {
namespace {

using tessel::test::TempFolder;
using tessel::test::writeText;

// A file with one armature of the name, whose only bone carries the given x, an animation of the same
// name and a texture "<name>_part".
std::string rigJson(const std::string& name, float boneX, const std::string& extra = "") {
    // The number is written by std::to_string with six decimals, so 1 becomes 1.000000. The name
    // goes in unescaped and must hold no quotes. The extra text lands between the last array and
    // the closing brace, so it has to start with a comma.
    return R"({"armature_data": [{"name": ")" + name +
           R"(", "version": 2.0, "bone_data": [{"name": "b", "x": )" + std::to_string(boneX) +
           R"(, "display_data": [{"displayType": 2, "plist": "spark.plist"}]}]}],
        "animation_data": [{"name": ")" +
           name + R"(", "mov_data": [{"name": "idle"}]}],
        "texture_data": [{"name": ")" +
           name + R"(_part"}])" + extra + "}";
}

// Fixture that puts files in a temporary folder and loads them through the real singletons. Since
// those outlive a test, the paths added are remembered and taken out again at the end, so that one
// test's names do not show up in the next.
class ArmatureDataManagerTest : public tessel::test::TesselTest {
protected:
    void SetUp() override {
        // The singletons live for the whole run: made before the leak count starts.
        ArmatureDataManager::getInstance();
        DataReaderHelper::getInstance();
        TesselTest::SetUp();
    }
    void TearDown() override {
        // The list may hold a path twice, or one the test has already removed; removing a file
        // that is not loaded changes nothing. This runs before the base teardown so the data is
        // released by then.
        for (const std::string& path : _loaded) {
            manager()->removeArmatureFileInfo(path);
        }
        tessel::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        TesselTest::TearDown();
    }
    static ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }

    // Creates the folders on the way, so a test can pass a nested path. Writing to the same path
    // again replaces the text. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::string write(const std::string& relativePath, const std::string& text) {
        const std::filesystem::path path = folder.path() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(writeText(path, text));
        return path.string();
    }
    bool add(const std::string& path) {
        // Recorded before the load, so a path whose load fails is cleaned up as well.
        _loaded.push_back(path);
        return manager()->addArmatureFileInfo(path);
    }
    // Gives -1 when the armature or its bone "b" is absent. The tests write positive x values, so
    // -1 cannot be mistaken for loaded data.
    float boneX(const std::string& armature) {
        ArmatureData* data = manager()->getArmatureData(armature);
        return data && data->getBoneData("b") ? data->getBoneData("b")->x : -1.0f;
    }

    TempFolder folder;

private:
    std::vector<std::string> _loaded;
    // Initialised when the fixture is constructed, before the test body runs, so it holds the
    // paths as they were before a test replaces them.
    std::vector<std::string> _searchPaths = tessel::FileUtils::getInstance()->getSearchPaths();
};

// Follows one file through its whole life: load, a repeated add that does nothing, removal, and a
// fresh load. The x of the bone, 1 or 2, tells which text on disk was read.
TEST_F(ArmatureDataManagerTest, ReadsAFileOnceUntilItIsRemoved) {
    const std::string path = write("a/b/hero.ExportJson", rigJson("hero", 1));
    ASSERT_TRUE(add(path));
    EXPECT_TRUE(manager()->isAutoLoadSpriteFile());
    EXPECT_TRUE(DataReaderHelper::getInstance()->isConfigFileLoaded(path));
    EXPECT_FLOAT_EQ(boneX("hero"), 1.0f);
    ASSERT_NE(manager()->getAnimationData("hero"), nullptr);
    ASSERT_NE(manager()->getTextureData("hero_part"), nullptr);
    // The base path is the file's folder with its slash.
    EXPECT_EQ(manager()->getArmatureData("hero")->getBoneData("b")->getDisplayData(0)->displayName,
              (folder.path() / "a/b/spark.plist").string());

    // Changed on disk and added again: the file is not read a second time.
    write("a/b/hero.ExportJson", rigJson("hero", 2));
    ASSERT_TRUE(add(path));
    EXPECT_FLOAT_EQ(boneX("hero"), 1.0f);
    // The repeated add must not list the name a second time in the file's record either.
    EXPECT_EQ(manager()->getRelativeData(path)->armatures, (std::vector<std::string>{"hero"}));

    manager()->removeArmatureFileInfo(path);
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager()->getTextureData("hero_part"), nullptr);
    EXPECT_FALSE(manager()->hasRelativeData(path));
    EXPECT_FALSE(DataReaderHelper::getInstance()->isConfigFileLoaded(path));

    // With the record gone the file is read again, and the text written earlier with x = 2 now
    // shows.
    ASSERT_TRUE(add(path));
    EXPECT_FLOAT_EQ(boneX("hero"), 2.0f);
}

TEST_F(ArmatureDataManagerTest, APathWithoutAFolderHasAnEmptyBasePath) {
    write("hero.ExportJson", rigJson("hero", 1));
    // Replaces the whole search path list, so the bare file name can be found without a folder in
    // it. The display name then stays "spark.plist", with nothing put before it.
    tessel::FileUtils::getInstance()->setSearchPaths({folder.path().string()});
    ASSERT_TRUE(add("hero.ExportJson"));
    EXPECT_EQ(manager()->getArmatureData("hero")->getBoneData("b")->getDisplayData(0)->displayName,
              "spark.plist");
}

TEST_F(ArmatureDataManagerTest, AFileThatDoesNotLoadIsLoggedAndMayBeTriedAgain) {
    struct Row {
        const char* name;
        const char* file;
        const char* badText; // null: the file is missing
        const char* log;
    };
    // A missing file and an empty one share the same log text; text that breaks off inside an
    // array gets its own.
    const Row rows[] = {
        {"missing", "missing.ExportJson", nullptr, "cannot be read or is empty"},
        {"empty", "empty.json", "", "cannot be read or is empty"},
        {"broken", "broken.ExportJson", R"({"armature_data": [)", "is no JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = (folder.path() / row.file).string();
        // The row without text writes nothing here, so its file does not exist until the good text
        // is written below.
        if (row.badText) {
            write(row.file, row.badText);
        }
        tessel::test::LogCapture logs;
        EXPECT_FALSE(add(path));
        EXPECT_TRUE(logs.sawLineContaining(tessel::joinText("armature: '", path, "' ", row.log)));
        EXPECT_FALSE(DataReaderHelper::getInstance()->isConfigFileLoaded(path));
        EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);

        // Good text under the very same path must now load, which would fail if the first attempt
        // had left the path marked as loaded.
        write(row.file, rigJson("hero", 3));
        EXPECT_TRUE(add(path));
        EXPECT_FLOAT_EQ(boneX("hero"), 3.0f);
        // The next row starts by expecting no "hero", so this row's data has to go first.
        manager()->removeArmatureFileInfo(path);
    }
}

TEST_F(ArmatureDataManagerTest, EachFormIsChosenByItsExtension) {
    const std::string json = rigJson("hero", 4);
    const std::vector<unsigned char> image = tessel::test::binaryTreeFromJson(
        R"({"armature_data": [{"v": "", "version": 2.0, "name": "hero", "bone_data": [{"name": "b", "x": 4}]}]})");
    // Stops here if the conversion gave nothing; otherwise the binary row would fail later with a
    // less telling message.
    ASSERT_FALSE(image.empty());
    struct Row {
        const char* file;
        std::string content;
    };
    // The spellings "JSON" and "Xml" show that letter case in the extension does not matter. The
    // XML row carries its x in an animation frame and not on the bone, so the loop checks for the
    // armature and its bone and leaves x alone.
    const Row rows[] = {
        {"hero.ExportJson", json},
        {"hero.JSON", json},
        {"hero.Xml", R"(<skeleton><armatures><armature name="hero"><b name="b"/></armature></armatures>
            <animations><animation name="hero"><mov name="m"><b name="b"><f x="4"/></b></mov></animation>
            </animations></skeleton>)"},
        {"hero.lyt", std::string(image.begin(), image.end())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = write(row.file, row.content);
        ASSERT_TRUE(add(path));
        ASSERT_NE(manager()->getArmatureData("hero"), nullptr);
        ASSERT_NE(manager()->getArmatureData("hero")->getBoneData("b"), nullptr);
        // The rows define the same name; without this removal a later row could pass on the data
        // of an earlier one.
        manager()->removeArmatureFileInfo(path);
        EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    }
}

TEST_F(ArmatureDataManagerTest, AnUnknownExtensionIsRefused) {
    // The content is a valid rig, so the extension is the sole reason for the refusal.
    const std::string path = write("hero.txt", rigJson("hero", 1));
    tessel::test::LogCapture logs;
    EXPECT_FALSE(add(path));
    EXPECT_TRUE(logs.sawLineContaining("the extension '.txt'"));
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
}

// Two files define the same names. The later one takes them over, and removing the earlier file
// must leave them, since they no longer belong to it. They go when the file that holds them now is
// removed.
TEST_F(ArmatureDataManagerTest, RemovingAFileKeepsANameAnotherFileRegisteredSince) {
    const std::string first = write("first.ExportJson", rigJson("hero", 1));
    const std::string second = write("second.ExportJson", rigJson("hero", 2));
    ASSERT_TRUE(add(first));
    ASSERT_TRUE(add(second));
    EXPECT_FLOAT_EQ(boneX("hero"), 2.0f);

    manager()->removeArmatureFileInfo(first);
    EXPECT_FLOAT_EQ(boneX("hero"), 2.0f);
    EXPECT_NE(manager()->getAnimationData("hero"), nullptr);
    EXPECT_NE(manager()->getTextureData("hero_part"), nullptr);

    manager()->removeArmatureFileInfo(second);
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->getTextureData("hero_part"), nullptr);
}

TEST_F(ArmatureDataManagerTest, RemovingAFileNeverLoadedChangesNothing) {
    const std::string path = write("hero.ExportJson", rigJson("hero", 1));
    ASSERT_TRUE(add(path));
    // Sizes are taken as a snapshot and compared afterwards, so the test does not depend on what
    // else the manager holds.
    const size_t armatures = manager()->getArmatureDatas().size();
    const size_t animations = manager()->getAnimationDatas().size();
    const size_t textures = manager()->getTextureDatas().size();
    manager()->removeArmatureFileInfo((folder.path() / "other.ExportJson").string());
    EXPECT_EQ(manager()->getArmatureDatas().size(), armatures);
    EXPECT_EQ(manager()->getAnimationDatas().size(), animations);
    EXPECT_EQ(manager()->getTextureDatas().size(), textures);
    EXPECT_FALSE(manager()->hasRelativeData((folder.path() / "other.ExportJson").string()));
    EXPECT_TRUE(DataReaderHelper::getInstance()->isConfigFileLoaded(path));
}

TEST_F(ArmatureDataManagerTest, RemovingANameDirectlyLetsItsFileGo) {
    const std::string path = write("hero.ExportJson", rigJson("hero", 1));
    ASSERT_TRUE(add(path));
    manager()->removeArmatureData("hero");
    // Removing an unknown name must have no effect.
    manager()->removeArmatureData("nobody");
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    // A later owner of the name is not touched by the first file's removal.
    auto* other = new ArmatureData();
    // "elsewhere" is no file on disk, just the key of the record that this armature is registered
    // under.
    manager()->addArmatureData("hero", other, "elsewhere");
    // Gives up the test's own reference; the manager's reference keeps the object alive for the
    // pointer comparison below.
    other->release();
    manager()->removeArmatureFileInfo(path);
    EXPECT_EQ(manager()->getArmatureData("hero"), other);
    // This record did not come through add(), so the teardown does not know it and the test
    // removes it by hand.
    manager()->removeArmatureFileInfo("elsewhere");
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
}

} // namespace
} // namespace mosaic
