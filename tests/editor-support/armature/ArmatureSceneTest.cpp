/*
 * Sets up and clears the state that armature tests share, and builds the small rigs they use.
 * Files written through write or load are remembered by path, and the teardown removes their data
 * from the manager after the scene has been emptied. The search paths are saved before the base
 * setup and put back before the base teardown. The free functions return plain rig structs, to be
 * passed to load or write.
 */
#include "ArmatureSceneTest.h"

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "platform/FileUtils.h"

namespace tessel::test {

void ArmatureSceneTest::SetUp() {
    // Both singletons live for the process: made before the leak count starts.
    mosaic::ArmatureDataManager::getInstance();
    mosaic::DataReaderHelper::getInstance();
    _searchPaths = FileUtils::getInstance()->getSearchPaths();
    SpriteSceneTest::SetUp();
}

void ArmatureSceneTest::TearDown() {
    if (scene() != nullptr) {
        scene()->removeAllChildren();
    }
    endFrame();
    auto* manager = mosaic::ArmatureDataManager::getInstance();
    // The list keeps files that were never loaded or that unload has dropped; the manager is asked
    // about those as well.
    for (const std::string& path : _loaded) {
        manager->removeArmatureFileInfo(path);
    }
    // Empty armatures register their empty data under one name, with no file.
    manager->removeArmatureData("new_armature");
    manager->removeAnimationData("new_armature");
    FileUtils::getInstance()->setSearchPaths(_searchPaths);
    SpriteSceneTest::TearDown();
}

std::string ArmatureSceneTest::load(rig::File file, const rig::SolidSheet& sheet, const std::string& name) {
    const std::string path = write(std::move(file), sheet, name);
    // A non-fatal check, since gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(path));
    return path;
}

std::string ArmatureSceneTest::write(rig::File file, const rig::SolidSheet& sheet, const std::string& name) {
    if (!sheet.frames.empty()) {
        EXPECT_TRUE(sheet.write(folder.path(), name));
        file.sheets.push_back(name + ".png");
        for (const rig::SolidFrame& frame : sheet.frames) {
            bool listed = false;
            for (const rig::Texture& t : file.textures) {
                // An entry "red" counts for the frame "red.png", so a test's own texture with its
                // pivot or contours is kept; frames without one get the default entry.
                listed = listed || t.name + ".png" == frame.name;
            }
            if (!listed) {
                file.textures.push_back(rig::SolidSheet::texture(frame));
            }
        }
    }
    const std::string path = folder.file(name + ".ExportJson");
    EXPECT_TRUE(rig::writeJson(path, file));
    _loaded.push_back(path);
    return path;
}

void ArmatureSceneTest::unload(const std::string& path) {
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(path);
}

mosaic::Armature* ArmatureSceneTest::addArmature(const std::string& name, float x, float y) {
    mosaic::Armature* armature = mosaic::Armature::create(name);
    if (armature != nullptr) {
        armature->setPositionXY(x, y);
        scene()->addChild(armature);
    }
    return armature;
}

void ArmatureSceneTest::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // One update per frame: step(3) makes three updates of 1/60 s, not one of 3/60 s.
        Director::getInstance()->getScheduler()->update(kFrame);
    }
}

rig::Armature oneBone(const std::string& name, const std::vector<std::string>& frames,
                      std::vector<rig::Movement> movements, rig::Transform rest) {
    rig::Armature armature;
    armature.name = name;
    rig::Bone bone;
    bone.name = "bone";
    bone.transform = rest;
    for (const std::string& frame : frames) {
        bone.displays.push_back(rig::Display::sprite(frame));
    }
    armature.bones = {bone};
    armature.movements = std::move(movements);
    return armature;
}

rig::Movement movementOf(const std::string& name, int duration, std::vector<rig::Frame> frames,
                         const std::string& bone) {
    rig::Movement movement;
    movement.name = name;
    movement.duration = duration;
    // Set outright so that both keys are written and the reader's defaults play no part; easing,
    // scale and tween duration stay unset.
    movement.durationTo = 0;
    movement.loop = false;
    rig::MovementBone keys;
    keys.name = bone;
    keys.frames = std::move(frames);
    movement.bones = {keys};
    return movement;
}

rig::Frame keyAt(int frameIndex, rig::Transform transform) {
    rig::Frame frame;
    frame.frameIndex = frameIndex;
    frame.transform = transform;
    return frame;
}

} // namespace tessel::test
