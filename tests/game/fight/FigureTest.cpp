/*
 * Prepares the files, scene and singletons in which armatures can be loaded and played, and
 * records what they report. File lookup is configured before the base class sets up its scene, and
 * teardown goes from the scene's figures to their armature data and last to the file utilities.
 * Tests move time through step, which raises a counter and then updates the scheduler. The
 * callbacks installed by listen stamp each event with that counter, and countHeard and firstStepOf
 * read those records.
 */
#include "fight/FigureTest.h"

#include <filesystem>
#include <fstream>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "base/ZipUtils.h"
#include "data/ParamMgr.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"
#include "ground/GameKeys.h"
#include "ground/GameSingleton.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "support/ArmatureFiles.h"

namespace {

// One key frame of the fixture's bone track, with its event when it has one.
std::string keyFrame(int index, const char* event = nullptr) {
    // The object stays open here so that the optional event can be appended before the closing
    // brace.
    std::string frame =
        tessel::joinText("{\"fi\": ", index,
                         ", \"x\": 0.0, \"y\": 0.0, \"cX\": 1.0, \"cY\": 1.0, \"kX\": 0.0, \"kY\": 0.0, "
                         "\"dI\": 0, \"twE\": 0, \"tweenFrame\": true");
    if (event != nullptr) {
        frame += tessel::joinText(", \"evt\": \"", event, "\"");
    }
    return frame + "}";
}

// A movement whose last key frame is `lastFrame`, timed as the armature generator times its movements.
std::string movement(const char* name, int lastFrame, bool loop, const std::string& frames) {
    // Frames count from 0, so the duration is one more than the last index: lastFrame 12 gives dr
    // 13 and drTW 12. The name and frames go in unescaped, so frames must already be a
    // comma-separated list of JSON objects.
    return tessel::joinText(
        "{\"name\": \"", name, "\", \"dr\": ", lastFrame + 1, ", \"lp\": ", (loop ? "true" : "false"),
        ", \"to\": 0, \"drTW\": ", lastFrame,
        ", \"twE\": 0, \"sc\": 1.0, \"mov_bone_data\": [{\"name\": \"body\", \"dl\": 0.0, \"frame_data\": "
        "[",
        frames, "]}]}");
}

} // namespace

void FigureTest::SetUp() {
    // Both live for the process: made before the leak count starts.
    mosaic::ArmatureDataManager::getInstance();
    mosaic::DataReaderHelper::getInstance();
    // With an empty path the folders below would be created relative to the working directory. A
    // failure here leaves SetUp at once, yet gtest still runs TearDown.
    ASSERT_FALSE(_fixtures.path().empty());
    std::filesystem::create_directories(_fixtures.path() / "writable");
    tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
    // Dropping the instance makes the next getInstance build a new one after the resource root is
    // set.
    tessel::FileUtils::destroyInstance();
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    files->setWritablePath(_fixtures.file("writable/"));
    // The fixture folder comes first, so a fixture file is found ahead of a bundle file with the
    // same relative path.
    files->setSearchPaths({_fixtures.file("bundle/"), TESSEL_BUNDLE_DIR});
    for (int i = 0; i < 4; ++i) {
        tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
    }
    GameSingletons::resetAll();
    ParamMgr::destroyInstance();
    SpriteSceneTest::SetUp();
}

void FigureTest::TearDown() {
    // The scene can be missing when SetUp stopped at its assertion.
    if (scene() != nullptr) {
        scene()->removeAllChildren();
    }
    GameSingletons::resetAll();
    ParamMgr::destroyInstance();
    endFrame();
    mosaic::ArmatureDataManager* manager = mosaic::ArmatureDataManager::getInstance();
    // Armature data lives in a process-wide manager and would reach the next test. Walking the
    // whole folder spares the tests from noting what they loaded. The figures have left the scene
    // by now, so the data goes after its users.
    for (const std::string& path : tessel::test::armatureFilesUnder(TESSEL_BUNDLE_DIR)) {
        manager->removeArmatureFileInfo(path);
    }
    for (const std::string& path : tessel::test::armatureFilesUnder(_fixtures.path() / "bundle")) {
        manager->removeArmatureFileInfo(path);
    }
    SpriteSceneTest::TearDown();
    tessel::FileUtils::destroyInstance();
    tessel::LinuxFileUtils::setResourceRoot("");
}

// Missing parent folders are created first. The temporary stream closes at the end of its
// statement, so the bytes are written out before the caller loads the file.
void FigureTest::writeFixtureFile(const std::string& relativePath, const std::string& bytes) {
    const std::filesystem::path path = _fixtures.path() / "bundle" / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The file name and the armature name are separate, so a test can write a file that lacks the
// armature its path suggests. The armature name goes into both the armature and the animation
// section. In "attack0" the key frames are 0, 6 and 12, so eventKeyFrame gives 6 for "act".
void FigureTest::writeFixtureArmature(const std::string& folder, const std::string& name,
                                      const std::string& armature) {
    const std::string stand = movement("stand", 10, true, keyFrame(0) + ", " + keyFrame(10));
    const std::string attack =
        movement("attack0", 12, false, keyFrame(0) + ", " + keyFrame(6, "act") + ", " + keyFrame(12));
    writeFixtureFile(
        folder + "/" + name + ".ExportJson",
        tessel::joinText(
            "{\"content_scale\": 1.0, \"config_file_path\": [], \"texture_data\": [],\n"
            " \"armature_data\": [{\"name\": \"",
            armature,
            "\", \"strVersion\": \"2.0\", \"version\": 2.0, \"bone_data\": [{\"name\": \"body\", "
            "\"parent\": \"\", \"x\": 0.0, \"y\": 0.0, \"z\": 0, \"cX\": 1.0, \"cY\": 1.0, "
            "\"kX\": 0.0, \"kY\": 0.0, \"display_data\": []}]}],\n"
            " \"animation_data\": [{\"name\": \"",
            armature, "\", \"mov_data\": [", stand, ", ", attack, "]}]}\n"));
}

void FigureTest::loadFightSheet() {
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/fightUi.plist");
}

// Both callbacks capture this fixture, so the armature must not play on after the test object is
// gone.
void FigureTest::listen(mosaic::Armature* armature) {
    armature->getAnimation()->setMovementEventCallFunc(
        [this](mosaic::Armature*, mosaic::MovementEventType type, const std::string& name) {
            // Whatever is neither START nor COMPLETE is recorded as LOOP_COMPLETE.
            const char* kind = type == mosaic::START      ? "START "
                               : type == mosaic::COMPLETE ? "COMPLETE "
                                                          : "LOOP_COMPLETE ";
            heard.push_back({steps, kind + name});
        });
    armature->getAnimation()->setFrameEventCallFunc(
        [this](mosaic::Bone*, const std::string& event, int origin, int) {
            heard.push_back({steps, tessel::joinText("frame ", event, " ", origin)});
        });
}

void FigureTest::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Raised before the update, so events from the first update carry step 1, not 0.
        ++steps;
        tessel::Director::getInstance()->getScheduler()->update(kFrame);
    }
}

// Whole strings are compared, so asking for "COMPLETE stand" does not count "LOOP_COMPLETE stand".
int FigureTest::countHeard(const std::string& what) const {
    int n = 0;
    for (const Heard& h : heard) {
        n += h.what == what ? 1 : 0;
    }
    return n;
}

// Events are appended as they arrive, so the first match is also the earliest.
int FigureTest::firstStepOf(const std::string& what) const {
    for (const Heard& h : heard) {
        if (h.what == what) {
            return h.step;
        }
    }
    return -1;
}

// The texts must all stand in the same line, in any order. Taking the lines empties the log even
// when the first one matches, so a second call sees only newer lines.
bool FigureTest::loggedLineWith(const std::vector<std::string>& texts) {
    for (const std::string& line : _log.takeLines()) {
        bool all = true;
        for (const std::string& text : texts) {
            all = all && line.find(text) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

// Reads the loaded data without playing anything. Several bones may fire the same event and their
// order in the dictionary says nothing about time, so the lowest frame index over all tracks is
// kept. A missing movement and a missing event both give -1.
int eventKeyFrame(mosaic::Armature* armature, const std::string& movement, const std::string& event) {
    const mosaic::AnimationData* data = armature->getAnimation()->getAnimationData();
    const mosaic::MovementData* moves = data == nullptr ? nullptr : data->getMovement(movement);
    if (moves == nullptr) {
        return -1;
    }
    int best = -1;
    for (const auto& [bone, track] : moves->movementBoneDataDic) {
        for (const mosaic::FrameData* frame : track->frameList) {
            if (frame->event == event && (best < 0 || frame->frameIndex < best)) {
                best = frame->frameIndex;
            }
        }
    }
    return best;
}
