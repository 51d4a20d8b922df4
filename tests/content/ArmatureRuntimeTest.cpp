// The bundle's armatures played through the engine's own runtime at 60 frames a second, as the game
// plays them: every movement of the contract ends (once) or comes round again (loop), fires the frame
// events the code waits for, and a character's strike arrives at the key frame its file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "BundleContract.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "base/ZipUtils.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/MovementData.h"
#include "ground/GameKeys.h"

namespace tessel::test {
namespace {

using mosaic::Armature;
using mosaic::MovementEventType;

constexpr float kFrame = 1.0f / 60.0f;

struct Heard {
    int update;
    std::string what; // "COMPLETE walk", "LOOP_COMPLETE walk", "START walk", "frame act 15"
};

class ArmatureRuntime : public SpriteSceneTest {
protected:
    void SetUp() override {
        // Both singletons live for the process: made before the leak count starts.
        mosaic::ArmatureDataManager::getInstance();
        mosaic::DataReaderHelper::getInstance();
        SpriteSceneTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
    }
    void TearDown() override {
        if (scene() != nullptr) {
            scene()->removeAllChildren();
        }
        for (const std::string& path : _loaded) {
            mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(path);
        }
        SpriteSceneTest::TearDown();
    }

    /// The armature of a bundle data file, loaded as the game loads it and running in the scene.
    Armature* armatureOf(const std::string& file, const std::string& name) {
        const std::string path = (bundleRoot() / file).string();
        mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
        _loaded.push_back(path);
        Armature* armature = Armature::create(name);
        if (armature != nullptr) {
            scene()->addChild(armature);
            listen(armature);
        }
        return armature;
    }

    void listen(Armature* armature) {
        armature->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& movement) {
                const char* kind = type == mosaic::START      ? "START "
                                   : type == mosaic::COMPLETE ? "COMPLETE "
                                                              : "LOOP_COMPLETE ";
                heard.push_back({updates, kind + movement});
            });
        armature->getAnimation()->setFrameEventCallFunc(
            [this](mosaic::Bone*, const std::string& event, int origin, int) {
                heard.push_back({updates, tessel::joinText("frame ", event, " ", origin)});
            });
    }

    void play(Armature* armature, const std::string& movement, int frames) {
        heard.clear();
        updates = 0;
        armature->getAnimation()->play(movement);
        for (int i = 0; i < frames; ++i) {
            ++updates;
            Director::getInstance()->getScheduler()->update(kFrame);
        }
    }

    int count(const std::string& what) const {
        int n = 0;
        for (const Heard& h : heard) {
            n += h.what == what ? 1 : 0;
        }
        return n;
    }
    /// The update in which the event first arrived, -1 when it did not.
    int firstUpdateOf(const std::string& what) const {
        for (const Heard& h : heard) {
            if (h.what == what) {
                return h.update;
            }
        }
        return -1;
    }

    std::vector<Heard> heard;
    int updates = 0;

private:
    std::vector<std::string> _loaded;
};

// The frame index of the first key frame carrying the event in the data file's movement, -1 if none.
int eventFrameInFile(const std::string& file, const std::string& movement, const std::string& event) {
    rapidjson::Document doc;
    doc.Parse(readFileText(bundleRoot() / file).c_str());
    if (!doc.IsObject() || !doc.HasMember("animation_data")) {
        return -1;
    }
    int best = -1;
    for (const auto& mov : doc["animation_data"][0]["mov_data"].GetArray()) {
        if (movement != mov["name"].GetString()) {
            continue;
        }
        for (const auto& bone : mov["mov_bone_data"].GetArray()) {
            for (const auto& frame : bone["frame_data"].GetArray()) {
                if (frame.HasMember("evt") && event == frame["evt"].GetString() &&
                    (best < 0 || frame["fi"].GetInt() < best)) {
                    best = frame["fi"].GetInt();
                }
            }
        }
    }
    return best;
}

TEST_F(ArmatureRuntime, EveryMovementOfTheContractEndsOrLoopsAndFiresItsEvents) {
    const rapidjson::Document contract = readContract("armatures.json");
    int played = 0;
    for (const JsonMember& entry : members(contract)) {
        const std::string file = entry.name;
        if (!inBundle(file)) {
            continue; // counted as not built by the contract test of the data files
        }
        SCOPED_TRACE(file);
        const rapidjson::Value& wanted = *entry.value;
        Armature* armature = armatureOf(file, wanted["armature"].GetString());
        ASSERT_NE(armature, nullptr);
        if (wanted.HasMember("bones")) {
            for (const auto& bone : wanted["bones"].GetArray()) {
                EXPECT_NE(armature->getBone(bone.GetString()), nullptr) << "no bone " << bone.GetString();
            }
        }
        for (const JsonMember& movement : members(wanted["movements"])) {
            const std::string kind = movement.value->GetString();
            for (const std::string& name : expandNames(movement.name)) {
                SCOPED_TRACE(name);
                armature->getAnimation()->play(name);
                const mosaic::MovementData* data = armature->getAnimation()->getMovementData();
                ASSERT_NE(data, nullptr) << "no movement " << name;
                const int duration = data->duration;
                // Past its end once, and round a second time for a loop.
                play(armature, name, 2 * duration + 4);
                ++played;
                if (kind == "once") {
                    EXPECT_EQ(count(tessel::joinText("COMPLETE ", name)), 1);
                    EXPECT_EQ(count(tessel::joinText("LOOP_COMPLETE ", name)), 0);
                    EXPECT_TRUE(armature->getAnimation()->isComplete());
                } else if (kind == "loop") {
                    EXPECT_EQ(count(tessel::joinText("COMPLETE ", name)), 0);
                    EXPECT_GE(count(tessel::joinText("LOOP_COMPLETE ", name)), 1);
                }
                if (wanted.HasMember("events") && wanted["events"].HasMember(name.c_str())) {
                    for (const auto& event : wanted["events"][name.c_str()].GetArray()) {
                        const int frame = eventFrameInFile(file, name, event.GetString());
                        EXPECT_GE(
                            count(tessel::joinText("frame ", std::string(event.GetString()), " ", frame)), 1)
                            << event.GetString() << " did not arrive";
                    }
                }
            }
        }
        armature->removeFromParent();
    }
    EXPECT_GT(played, 0) << "no armature of the contract is in the bundle";
}

// "act" is the moment a blow lands: the fight applies the hit then, so it must come at the file's key
// frame of "attack01", counted in 1/60 s updates from the play.
TEST_F(ArmatureRuntime, ACharactersStrikeArrivesAtTheKeyFrameItsFileNames) {
    for (const char* role : {"hap", "tor", "sil", "ruk", "mio"}) {
        SCOPED_TRACE(role);
        const std::string file = tessel::joinText("roles/", role, "/", role, ".ExportJson");
        ASSERT_TRUE(inBundle(file));
        const int frame = eventFrameInFile(file, "attack01", "act");
        ASSERT_GT(frame, 0);
        Armature* armature = armatureOf(file, role);
        ASSERT_NE(armature, nullptr);
        play(armature, "attack01", frame + 20);
        EXPECT_EQ(firstUpdateOf(tessel::joinText("frame act ", frame)), frame);
        EXPECT_EQ(count(tessel::joinText("frame act ", frame)), 1);
        armature->removeFromParent();
    }
}

// A monster is removed when its "death" completes: it must end, once, and never start over.
TEST_F(ArmatureRuntime, AMonstersDeathCompletesOnceAndStays) {
    for (const char* monster : {"slime", "fire", "snake", "black_luopo", "tree_01", "dragon01"}) {
        SCOPED_TRACE(monster);
        const std::string file = tessel::joinText("monsters/", monster, "/", monster, ".ExportJson");
        ASSERT_TRUE(inBundle(file));
        Armature* armature = armatureOf(file, monster);
        ASSERT_NE(armature, nullptr);
        armature->getAnimation()->play("death");
        ASSERT_NE(armature->getAnimation()->getMovementData(), nullptr);
        const int duration = armature->getAnimation()->getMovementData()->duration;
        play(armature, "death", 3 * duration);
        EXPECT_EQ(count("COMPLETE death"), 1);
        EXPECT_EQ(count("LOOP_COMPLETE death"), 0);
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "death");
        armature->removeFromParent();
    }
}

} // namespace
} // namespace tessel::test
