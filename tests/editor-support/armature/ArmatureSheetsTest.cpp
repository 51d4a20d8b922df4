// The sprite sheets armature files name, loaded with the files' data: which picture a sheet takes,
// what is left out, the frames held until the file goes, and the game's own armature files from the
// bundle loading with their sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "TextureArchive.h"
#include "base/Director.h"
#include "base/ZipUtils.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/SpriteFrameCacheHelper.h"
#include "ground/GameKeys.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "support/BinaryTreeFromJson.h"

namespace mosaic {
namespace {

using tessel::SpriteFrameCache;
using tessel::test::QuadrantSheet;
using tessel::test::writePng;
using tessel::test::writeText;

// Writes armature files with their sheets into the test's folder, loads them and looks at what
// reaches the manager and the frame cache. Loaded paths are collected so that the teardown can
// drop each one.
class ArmatureSheetsTest : public tessel::test::SpriteSceneTest {
protected:
    void SetUp() override {
        ArmatureDataManager::getInstance();
        DataReaderHelper::getInstance();
        SpriteSceneTest::SetUp();
    }
    void TearDown() override {
        for (const std::string& path : _loaded) {
            ArmatureDataManager::getInstance()->removeArmatureFileInfo(path);
        }
        tessel::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        SpriteSceneTest::TearDown();
    }

    bool add(const std::string& path) {
        // Recorded before loading, so a file whose load fails is dropped as well.
        _loaded.push_back(path);
        return ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
    }
    // In the subfolder: the armature file "rig.ExportJson" naming the sheet entries, and, as asked, the
    // quadrant sheet's property list and its picture as PNG and as texture archive.
    std::string writeRig(const std::string& sub, const std::string& entries, bool plist, bool png,
                         bool archive) {
        const std::filesystem::path dir = folder.path() / sub;
        std::filesystem::create_directories(dir);
        if (plist) {
            EXPECT_TRUE(writeText(dir / "hero.plist", QuadrantSheet::plist(1, "")));
        }
        const std::filesystem::path picture = dir / "hero.png";
        // Written in each case, as the archive is made from it; a rig without a PNG has it removed
        // again further down.
        EXPECT_TRUE(writePng(picture, QuadrantSheet::image()));
        if (archive) {
            const std::vector<uint8_t> bytes = bundletool::makeTextureArchive(picture.string(), false);
            EXPECT_FALSE(bytes.empty());
            // The temporary stream closes at the end of the statement, so the archive is complete
            // on disk before anything loads it.
            std::ofstream(dir / "hero.pvr.ccz", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        if (!png) {
            std::filesystem::remove(picture);
        }
        const std::filesystem::path rig = dir / "rig.ExportJson";
        // The entries are pasted in as raw JSON, so the caller supplies the quotes and can also
        // pass a null.
        EXPECT_TRUE(
            writeText(rig, R"({"armature_data": [{"name": "rig"}], "config_file_path": [)" + entries + "]}"));
        return rig.string();
    }
    std::string texturePathOf(const std::string& frameName) {
        tessel::SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        if (!frame) {
            // Text that matches no file name, so a missing frame fails the comparison with a clear
            // message instead of a null dereference.
            return "(no frame)";
        }
        return tessel::Director::getInstance()->getTextureCache()->getTextureFilePath(frame->getTexture());
    }
    static bool endsWith(const std::string& text, const std::string& tail) {
        // The size test comes first because the unsigned subtraction would wrap for a text shorter
        // than the tail.
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

private:
    std::vector<std::string> _loaded;
    // Taken when gtest constructs the fixture, ahead of SetUp and the test body, so it holds the
    // paths from before the test.
    std::vector<std::string> _searchPaths = tessel::FileUtils::getInstance()->getSearchPaths();
};

// Each row gets its own folder, named after the row, with the same sheet name and frame names; the
// row says which files lie there and which texture the frames must come from.
TEST_F(ArmatureSheetsTest, ASheetTakesItsArchiveBeforeItsPicture) {
    struct Row {
        const char* name;
        const char* entries;
        bool plist, png, archive;
        const char* texture; // null: no sheet is loaded
    };
    // An entry gives only its stem: "hero.xyz" still finds hero.pvr.ccz. "hero.sheet.png" becomes
    // "hero.sheet", which has no files here, so the entry after it supplies the sheet. The
    // property list and a picture are both needed; one alone loads nothing.
    const Row rows[] = {
        {"archive and picture", R"("hero.png")", true, true, true, "hero.pvr.ccz"},
        {"picture only", R"("hero.png")", true, true, false, "hero.png"},
        {"archive only", R"("hero.xyz")", true, false, true, "hero.pvr.ccz"},
        {"a stem without a dot is used whole", R"("hero")", true, true, false, "hero.png"},
        {"only the last dot goes", R"("hero.sheet.png", "hero.png")", true, true, false, "hero.png"},
        {"no picture", R"("hero.png")", true, false, false, nullptr},
        {"no property list", R"("hero.png")", false, true, true, nullptr},
        {"a null ends the list", R"(null, "hero.png")", true, true, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string rig = writeRig(row.name, row.entries, row.plist, row.png, row.archive);
        ASSERT_TRUE(add(rig));
        const std::vector<std::string>& sheets =
            ArmatureDataManager::getInstance()->getRelativeData(rig)->plistFiles;
        if (row.texture) {
            const std::string plist = (folder.path() / row.name / "hero.plist").string();
            EXPECT_EQ(sheets, std::vector<std::string>{plist});
            // The folder is part of the check, so a texture left from another row would not pass.
            EXPECT_TRUE(endsWith(texturePathOf("upright.png"), std::string(row.name) + "/" + row.texture))
                << texturePathOf("upright.png");
            ASSERT_NE(SpriteFrameCacheHelper::getInstance()->getSheetFrames(plist), nullptr);
        } else {
            EXPECT_TRUE(sheets.empty());
            EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("upright.png"), nullptr);
        }
        ArmatureDataManager::getInstance()->removeArmatureFileInfo(rig);
        // The rows share frame names, so a frame that outlived its file would be found by the next
        // row.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("upright.png"), nullptr);
    }
}

// The binary file sits in the same folder as the picture and the archive. "missing" is listed
// though no such sheet was written, the list ends after it, and the frames come from the PNG.
TEST_F(ArmatureSheetsTest, TheBinaryFormTakesEverySheetItNamesWithItsPicture) {
    // Beside the archive, as the JSON form would prefer it; the binary form looks for nothing.
    writeRig("binary", R"("hero.png")", true, true, true);
    const std::vector<unsigned char> image =
        tessel::test::binaryTreeFromJson(R"({"config_file_path": ["hero.png", "missing", "", "never.png"]})");
    ASSERT_FALSE(image.empty());
    const std::filesystem::path rig = folder.path() / "binary/rig.lyt";
    // Built from the iterator pair so that zero bytes in the image are kept.
    ASSERT_TRUE(writeText(rig, std::string(image.begin(), image.end())));
    ASSERT_TRUE(add(rig.string()));
    const std::string base = (folder.path() / "binary").string() + "/";
    EXPECT_EQ(ArmatureDataManager::getInstance()->getRelativeData(rig.string())->plistFiles,
              (std::vector<std::string>{base + "hero.plist", base + "missing.plist"}));
    EXPECT_TRUE(endsWith(texturePathOf("upright.png"), "binary/hero.png")) << texturePathOf("upright.png");
}

TEST_F(ArmatureSheetsTest, AParticleSystemBesideTheFileIsNoSheet) {
    const std::filesystem::path dir = folder.path();
    // The list has a "frames" dictionary and a picture beside it, so neither can be the reason it
    // is passed over; "particleLifespan" is what sets it apart from a sheet.
    ASSERT_TRUE(writeText(dir / "fx.plist", tessel::test::plistDocument(tessel::test::plistDict(
                                                {{"particleLifespan", tessel::test::plistReal(1.5)},
                                                 {"frames", tessel::test::plistDict({})}}))));
    ASSERT_TRUE(writePng(dir / "fx.png", QuadrantSheet::image()));
    const std::filesystem::path rig = dir / "fx.ExportJson";
    ASSERT_TRUE(writeText(rig, R"({"config_file_path": ["fx.png"]})"));
    ASSERT_TRUE(add(rig.string()));
    EXPECT_TRUE(ArmatureDataManager::getInstance()->getRelativeData(rig.string())->plistFiles.empty());
}

TEST_F(ArmatureSheetsTest, TheSheetsFramesAreHeldOnceUntilTheFileIsRemoved) {
    const std::string rig = writeRig("held", R"("hero.png")", true, true, false);
    ASSERT_TRUE(add(rig));
    const std::string plist = (folder.path() / "held/hero.plist").string();
    tessel::SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("upright.png");
    ASSERT_NE(frame, nullptr);
    // Our own reference keeps the frame alive after the file goes, so its count can still be read.
    frame->retain();
    const unsigned int held = frame->getReferenceCount();

    SpriteFrameCacheHelper* helper = SpriteFrameCacheHelper::getInstance();
    const std::vector<tessel::SpriteFrame*>* frames = helper->getSheetFrames(plist);
    ASSERT_NE(frames, nullptr);
    const size_t count = frames->size();
    EXPECT_GE(count, 4u);
    for (tessel::SpriteFrame* each : *frames) {
        EXPECT_NE(each, nullptr);
    }
    // Asking for a sheet already held adds no second reference and no duplicate entries.
    helper->retainSheetFrames(plist);
    EXPECT_EQ(frame->getReferenceCount(), held);
    EXPECT_EQ(helper->getSheetFrames(plist)->size(), count);

    // The cache's reference and the helper's go with the file; ours is the last.
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(rig);
    EXPECT_EQ(frame->getReferenceCount(), held - 2);
    EXPECT_EQ(helper->getSheetFrames(plist), nullptr);
    // Releasing a sheet that is no longer held must change nothing, or our own reference would be
    // taken.
    helper->releaseSheetFrames(plist);
    EXPECT_EQ(frame->getReferenceCount(), held - 2);
    // Pairs with the retain above; without it the frame would leak.
    frame->release();
}

// Reads each bundled file a second time with rapidjson and compares that with what the manager
// built from it, so the expected values come from the files themselves.
TEST_F(ArmatureSheetsTest, TheBundlesArmatureFilesLoadWithTheirSheets) {
    for (int i = 0; i < 4; ++i) {
        tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
    }
    const std::filesystem::path root(TESSEL_BUNDLE_DIR);
    // Files are loaded by their path relative to the bundle, which is resolved against this one
    // root; the teardown puts the earlier paths back.
    tessel::FileUtils::getInstance()->setSearchPaths({root.string()});
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".ExportJson") {
            continue;
        }
        ++files;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        SCOPED_TRACE(relative);
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rapidjson::Document written;
        written.Parse(text.c_str());
        ASSERT_TRUE(written.IsObject());

        ASSERT_TRUE(add(relative));
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        EXPECT_FALSE(manager->getRelativeData(relative)->plistFiles.empty());
        // rapidjson asserts on a missing member, so the bundled files must carry each key read
        // here.
        for (const auto& armatureJson : written["armature_data"].GetArray()) {
            ArmatureData* armature = manager->getArmatureData(armatureJson["name"].GetString());
            ASSERT_NE(armature, nullptr);
            // JSON numbers are read as double and narrowed to float, the type the runtime data is
            // compared in.
            EXPECT_FLOAT_EQ(armature->dataVersion, float(armatureJson["version"].GetDouble()));
            for (const auto& boneJson : armatureJson["bone_data"].GetArray()) {
                BoneData* bone = armature->getBoneData(boneJson["name"].GetString());
                ASSERT_NE(bone, nullptr);
                EXPECT_FLOAT_EQ(bone->x, float(boneJson["x"].GetDouble()));
                // Each display name must already be a frame in the cache, which shows that the
                // file's sheets cover its skeletons.
                for (DisplayData* display : bone->displayDataList) {
                    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(display->displayName),
                              nullptr)
                        << display->displayName;
                }
            }
        }
        for (const auto& animationJson : written["animation_data"].GetArray()) {
            AnimationData* animation = manager->getAnimationData(animationJson["name"].GetString());
            ASSERT_NE(animation, nullptr);
            for (const auto& movementJson : animationJson["mov_data"].GetArray()) {
                MovementData* movement = animation->getMovement(movementJson["name"].GetString());
                ASSERT_NE(movement, nullptr);
                EXPECT_EQ(movement->loop, movementJson["lp"].GetBool());
                for (const auto& trackJson : movementJson["mov_bone_data"].GetArray()) {
                    MovementBoneData* track = movement->getMovementBoneData(trackJson["name"].GetString());
                    ASSERT_NE(track, nullptr);
                    const auto& framesJson = trackJson["frame_data"];
                    // Frames by index, no closing frame, the colour read from its object.
                    ASSERT_EQ(track->frameList.size(), framesJson.Size());
                    // The equal counts checked above keep both lists in range for k.
                    for (rapidjson::SizeType k = 0; k < framesJson.Size(); ++k) {
                        FrameData* frame = track->getFrameData(int(k));
                        EXPECT_EQ(frame->frameIndex, framesJson[k]["fi"].GetInt());
                        EXPECT_TRUE(frame->isUseColorInfo);
                        EXPECT_EQ(frame->a, framesJson[k]["color"]["a"].GetInt());
                        EXPECT_FLOAT_EQ(frame->skewX, float(framesJson[k]["kX"].GetDouble()));
                    }
                }
            }
        }
        // Dropped inside the loop so that each file is checked with its own data alone, and names
        // shared between files cannot collide.
        manager->removeArmatureFileInfo(relative);
        EXPECT_EQ(manager->getArmatureData(written["armature_data"][0]["name"].GetString()), nullptr);
    }
    // Without this a bundle folder holding no armature files would pass with nothing checked.
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace mosaic
