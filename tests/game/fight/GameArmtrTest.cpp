/*
 * Checks that GameArmtr figures load the right data, play their movements with the right events,
 * and report what is missing without breaking the caller. Most tests walk a table whose rows hold
 * a maker function, so a figure is created only when its row runs, after the fixture files are
 * written. The results are then read from several sides: the armature inside the wrapper, the
 * reader's list of loaded files, the events recorded by FigureTest, the captured log, and the two
 * miss lists. Reading the log consumes it, so the order of the log checks matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/Scene.h"
#include "base/ResourceMisses.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/MovementData.h"
#include "fight/FigureTest.h"
#include "figures/FigureMisses.h"
#include "figures/GameArmtr.h"

namespace {

using Maker = std::function<GameArmtr*()>;

// The role table is loaded on each call because the fixture destroys ParamMgr around every test.
// An id without a record gives nullptr, which the table tests catch with an assertion before using
// the figure.
GameArmtr* character(int roleId) {
    ParamMgr::getInstance()->loadRoleRes();
    const RoleRes* record = ParamMgr::getInstance()->getRoleRes(roleId);
    return record == nullptr ? nullptr : GameArmtr::createWithRes(*record);
}

// The path must be spelt as the figure loads it, folder, slash, armature name and extension,
// relative to the search paths.
bool fileLoaded(const std::string& path) {
    return mosaic::DataReaderHelper::getInstance()->isConfigFileLoaded(path);
}

class GameArmtrTest : public FigureTest {};

TEST_F(GameArmtrTest, EveryKindLoadsItsFileAndArmatureAtItsScale) {
    // Only m1 is a fixture; the other rows load from the bundle. It has to be written before its
    // maker runs.
    writeFixtureArmature("monsters/m1", "m1", "m1");
    struct Row {
        const char* name;
        Maker make;
        int kind;
        const char* path;
        const char* armature;
        float scaleX, scaleY;
    };
    // The monsters' negative x scale mirrors them: -0.2 by 0.2 is a fifth of the size, flipped
    // left to right.
    const Row rows[] = {
        {"hap", [] { return character(0); }, 0, "roles/hap/hap.ExportJson", "hap", 0.81f, 0.81f},
        {"tor", [] { return character(1); }, 0, "roles/tor/tor.ExportJson", "tor", 0.81f, 0.81f},
        {"sil", [] { return character(2); }, 0, "roles/sil/sil.ExportJson", "sil", 0.81f, 0.81f},
        {"ruk", [] { return character(3); }, 0, "roles/ruk/ruk.ExportJson", "ruk", 0.81f, 0.81f},
        {"mio", [] { return character(4); }, 0, "roles/mio/mio.ExportJson", "mio", 0.81f, 0.81f},
        {"monster m1", [] { return GameArmtr::createMonster("m1"); }, 1, "monsters/m1/m1.ExportJson", "m1",
         -0.2f, 0.2f},
        {"monster slime", [] { return GameArmtr::createMonster("slime"); }, 1,
         "monsters/slime/slime.ExportJson", "slime", -0.2f, 0.2f},
        {"skill", [] { return GameArmtr::createSkill("skill_38"); }, 2, "skills/skill_38/skill_38.ExportJson",
         "skill_38", 1.0f, 1.0f},
        {"buff", GameArmtr::createBuff, 3, "skills/buff/buff.ExportJson", "buff", 1.0f, 1.0f},
        {"dart", GameArmtr::createDart, 4, "roles/feibiao/feibiao.ExportJson", "feibiao", 0.8f, 0.8f},
        {"hit", GameArmtr::createHit, 5, "skills/hit/hit.ExportJson", "hit", 1.0f, 1.0f},
        {"crush icon", GameArmtr::createCrushIcon, 6, "items/crush_icon/crush_icon.ExportJson", "crush_icon",
         1.0f, 1.0f},
        {"crush effect", GameArmtr::createCrushEffect, 7, "items/crush_effect/crush_effect.ExportJson",
         "crush_effect", 1.0f, 1.0f},
        {"create effect", GameArmtr::createCreateEffect, 8, "items/create/create.ExportJson", "create", 1.0f,
         1.0f},
        {"icon skill effect", GameArmtr::createIconSkillEffect, 9,
         "items/icon_skill_effect/icon_skill_effect.ExportJson", "icon_skill_effect", 1.0f, 1.0f},
        {"item effect", GameArmtr::createItemEffect, 10, "items/item_effect/item_effect.ExportJson",
         "item_effect", 1.0f, 1.0f},
        {"special icon", GameArmtr::createSpecialIcon, 11, "items/special_icon/special_icon.ExportJson",
         "special_icon", 1.0f, 1.0f},
        {"special icon ex", GameArmtr::createSpecialIconEx, 12,
         "items/special_icon_ex/special_icon_ex.ExportJson", "special_icon_ex", 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Checked before and after the maker runs, which shows that creating the figure is what
        // loads the file. This needs a different path in each row and no data left over from an
        // earlier test.
        EXPECT_FALSE(fileLoaded(row.path));
        GameArmtr* figure = row.make();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(fileLoaded(row.path));
        EXPECT_EQ(figure->getKind(), row.kind);
        mosaic::Armature* armature = figure->getArmature();
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->getName(), row.armature);
        // The armature is the wrapper's only child and sits at its origin.
        ASSERT_EQ(figure->getChildrenCount(), 1u);
        EXPECT_EQ(armature->getParent(), figure);
        EXPECT_EQ(armature->getPositionX(), 0.0f);
        EXPECT_EQ(armature->getPositionY(), 0.0f);
        EXPECT_FLOAT_EQ(armature->getScaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(armature->getScaleY(), row.scaleY);
        // The kind's scale belongs to the inner armature while the wrapper stays at 1. A caller
        // can therefore scale the wrapper without losing it: a wrapper scaled by 2 would show hap
        // at 1.62.
        EXPECT_FLOAT_EQ(figure->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(figure->getScaleY(), 1.0f);
    }
    // Read once after the loop, so a line logged by any of the rows fails the test.
    EXPECT_TRUE(loggedLines().empty());
}

// The file argument names nothing: the path comes from the folder and the armature name alone.
TEST_F(GameArmtrTest, TheFileArgumentTakesNoPartInLoading) {
    // The second argument matches no file, yet the folder "skills/hit" and the armature "hit"
    // still lead to skills/hit/hit.ExportJson.
    GameArmtr* figure = GameArmtr::create("skills/hit", "no_such_file", "hit", GameArmtr::kKindHit);
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->getArmature(), nullptr);
    EXPECT_TRUE(fileLoaded("skills/hit/hit.ExportJson"));
}

// The shared names are the movements the bundle's figures hold, so a misspelt name shows here and not as a
// figure standing still in a fight.
TEST_F(GameArmtrTest, TheSharedMovementNamesAreMovementsOfTheFigures) {
    struct Row {
        const char* name;
        Maker make;
        std::vector<const std::string*> movements;
    };
    // The rows point at the shared constants themselves, so changing a constant changes what is
    // looked up here.
    const Row rows[] = {
        {"hap", [] { return character(0); }, {&ANI_WALK, &ANI_STAND, &ANI_WIN, &ANI_ATTACK}},
        {"tor", [] { return character(1); }, {&ANI_WALK, &ANI_STAND, &ANI_WIN, &ANI_ATTACK, &ANI_ATTACK2}},
        {"mio", [] { return character(4); }, {&ANI_WALK, &ANI_STAND, &ANI_WIN, &ANI_ATTACK}},
        {"buff", GameArmtr::createBuff, {&ANI_BUFF_DEF, &ANI_BUFF_HP, &ANI_BUFF_ATT}},
        {"slime",
         [] { return GameArmtr::createMonster("slime"); },
         {&ANI_MONSTER_STAND, &ANI_MONSTER_ATTACK}},
        {"dragon01", [] { return GameArmtr::createMonster("dragon01"); }, {&ANI_MONSTER_ATTACK_FAR}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameArmtr* figure = row.make();
        ASSERT_NE(figure, nullptr);
        ASSERT_NE(figure->getArmature(), nullptr);
        // The movements are looked up in the loaded data, so nothing has to be played or added to
        // the scene.
        const mosaic::AnimationData* data = figure->getArmature()->getAnimation()->getAnimationData();
        ASSERT_NE(data, nullptr);
        for (const std::string* movement : row.movements) {
            EXPECT_NE(data->getMovement(*movement), nullptr) << "no movement " << *movement;
        }
    }
    // The strike's events, as the characters' and monsters' attacks fire them.
    GameArmtr* hap = character(0);
    ASSERT_NE(hap->getArmature(), nullptr);
    // Above 0 rules out both a missing event, which gives -1, and a strike on the very first
    // frame.
    EXPECT_GT(eventKeyFrame(hap->getArmature(), ANI_ATTACK, EVT_ACT), 0);
    GameArmtr* dragon = GameArmtr::createMonster("dragon01");
    ASSERT_NE(dragon->getArmature(), nullptr);
    EXPECT_GT(eventKeyFrame(dragon->getArmature(), ANI_MONSTER_ATTACK_FAR, EVT_SKILL_ACT), 0);
    GameArmtr* skill = GameArmtr::createSkill("skill_38");
    ASSERT_NE(skill->getArmature(), nullptr);
    // A skill may hurt from its first frame, so 0 is accepted here and only -1 fails. The movement
    // has the same name as the armature.
    EXPECT_GE(eventKeyFrame(skill->getArmature(), "skill_38", EVT_SKILL_HURT), 0);
}

// Played through the wrapper at 60 frames a second: a movement played once reports COMPLETE once after
// its frames, a looping one comes round, the loop argument overrides the file, and "act" reaches a
// listener registered through getArmature at its key frame.
TEST_F(GameArmtrTest, PlayAnimationDrivesTheMovementAndItsEvents) {
    writeFixtureArmature("monsters/m1", "m1", "m1");
    // The loop field is the argument passed to playAnimation: -1 keeps what the file says and 0
    // plays once. The once and fireAct fields are the expected outcome, not input.
    struct Row {
        const char* name;
        Maker make;
        const std::string& movement;
        int loop;
        bool once;
        bool fireAct;
    };
    // The stand of hap appears twice with the same data, looping with -1 and completing with 0, so
    // only the argument can make the difference.
    const Row rows[] = {
        {"hap attack01", [] { return character(0); }, ANI_ATTACK, -1, true, true},
        {"hap stand", [] { return character(0); }, ANI_STAND, -1, false, false},
        {"hap stand played once", [] { return character(0); }, ANI_STAND, 0, true, false},
        {"slime attack0", [] { return GameArmtr::createMonster("slime"); }, ANI_MONSTER_ATTACK, -1, true,
         true},
        {"m1 attack0", [] { return GameArmtr::createMonster("m1"); }, ANI_MONSTER_ATTACK, -1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameArmtr* figure = row.make();
        ASSERT_NE(figure, nullptr);
        mosaic::Armature* armature = figure->getArmature();
        ASSERT_NE(armature, nullptr);
        scene()->addChild(figure);
        // Listening starts before the movement does, so no early event is missed. Clearing the
        // records and the counter makes step numbers count from this row's playAnimation, which
        // the frame comparison below relies on.
        listen(armature);
        heard.clear();
        steps = 0;
        figure->playAnimation(row.movement, -1, row.loop);
        ASSERT_NE(armature->getAnimation()->getMovementData(), nullptr);
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), row.movement);
        const int duration = armature->getAnimation()->getMovementData()->duration;
        // Two durations and a few frames more leave time for a loop to come round and for a wrong
        // second COMPLETE to show. A duration of 13 gives 30 steps.
        step(2 * duration + 4);
        EXPECT_EQ(countHeard(tessel::joinText("COMPLETE ", row.movement)), row.once ? 1 : 0);
        if (!row.once) {
            // Only a lower bound is checked, since the exact number of rounds within these steps
            // is not the point.
            EXPECT_GE(countHeard(tessel::joinText("LOOP_COMPLETE ", row.movement)), 1);
        }
        // One step is one frame at 60 frames a second, so the event must arrive in the step that
        // equals its key frame. For m1 that is "frame act 6", heard once, in step 6.
        if (row.fireAct) {
            const int frame = eventKeyFrame(armature, row.movement, EVT_ACT);
            ASSERT_GT(frame, 0);
            const std::string act = tessel::joinText("frame ", EVT_ACT, " ", frame);
            EXPECT_EQ(countHeard(act), 1);
            EXPECT_EQ(firstStepOf(act), frame);
        }
        // Without this the figure would go on playing during the next row and add its events to
        // that row's records.
        figure->removeFromParent();
    }
}

// A figure the bundle cannot give is logged once, naming the file and the armature, counted for the
// audit, and leaves a wrapper that is safe to use: no armature, nothing played.
TEST_F(GameArmtrTest, AMissingFigureIsLoggedOnceAndLeavesASafeWrapper) {
    // The audit list is static and may hold misses from earlier tests, which would upset the
    // counts at the end.
    tessel::ResourceMisses::clear();
    // This file loads but holds an armature called "other", so the search for "m2" fails after a
    // good parse. The next fixture is cut off inside an object, so it fails while parsing.
    writeFixtureArmature("monsters/m2", "m2", "other");
    writeFixtureFile("skills/broken/broken.ExportJson", "{\"armature_data\": [ {\"name\": ");
    struct Row {
        const char* name;
        Maker make;
        const char* path;
        const char* armature;
        bool fileLoads;
    };
    // The last column separates the two ways to fail: only the m2 file parses and stays loaded,
    // although no row yields an armature.
    const Row rows[] = {
        {"no data file", [] { return GameArmtr::createMonster("no_such"); },
         "monsters/no_such/no_such.ExportJson", "no_such", false},
        {"the file lacks the armature", [] { return GameArmtr::createMonster("m2"); },
         "monsters/m2/m2.ExportJson", "m2", true},
        {"the file does not parse", [] { return GameArmtr::createSkill("broken"); },
         "skills/broken/broken.ExportJson", "broken", false},
        {"a record of empty strings",
         [] {
             return GameArmtr::createWithRes(RoleRes{"", "", ""});
         },
         "/.ExportJson", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameArmtr* figure = row.make();
        ASSERT_NE(figure, nullptr);
        // The armature name is matched with its quotes, so a name that merely appears in the path
        // does not count. This call also empties the log, which the check for silence further down
        // depends on.
        EXPECT_TRUE(loggedLineWith(
            {"game armature", row.path, tessel::joinText("'", std::string(row.armature), "'")}));
        EXPECT_EQ(figure->getArmature(), nullptr);
        EXPECT_EQ(figure->getChildrenCount(), 0u);
        // The empty wrapper goes through the same life as a working figure: added to the scene,
        // told to play, and stepped.
        scene()->addChild(figure);
        figure->playAnimation(ANI_STAND);
        step(2);
        // Asked again: the same safe wrapper, and no second line.
        GameArmtr* again = row.make();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getArmature(), nullptr);
        // Nothing has been read since the first miss was found, so this covers the second creation
        // and also the playAnimation and steps on the empty wrapper.
        EXPECT_TRUE(loggedLines().empty());
        // A file that failed stays out of the data manager's list.
        EXPECT_EQ(fileLoaded(row.path), row.fileLoads);
        // An entry is the path followed by the armature in brackets, such as
        // "monsters/m2/m2.ExportJson (m2)".
        const std::vector<std::string>& misses = FigureMisses::getInstance()->list();
        EXPECT_NE(std::find(misses.begin(), misses.end(), std::string(row.path) + " (" + row.armature + ")"),
                  misses.end());
    }
    // Each row asked for its figure twice, so four entries and not eight show that repeats are
    // dropped. The list must have been empty when the test began.
    EXPECT_EQ(FigureMisses::getInstance()->list().size(), std::size(rows));
    // The run's audit counts each figure once.
    const std::vector<std::string> audited = tessel::ResourceMisses::lines();
    for (const Row& row : rows) {
        const std::string line = tessel::joinText("armature: ", row.path, " (", row.armature, ")");
        // Counting, where a plain search would do for presence, also catches a figure that is
        // listed twice.
        EXPECT_EQ(std::count(audited.begin(), audited.end(), line), 1) << line;
    }
    // These misses were provoked on purpose and should not stay behind in the audit list.
    tessel::ResourceMisses::clear();
}

TEST_F(GameArmtrTest, AMovementTheArmatureLacksIsLoggedOnceAndPlaysNothing) {
    tessel::ResourceMisses::clear();
    GameArmtr* hap = character(0);
    ASSERT_NE(hap->getArmature(), nullptr);
    scene()->addChild(hap);
    // A known movement is started first, so there is a current one that the failed request could
    // disturb.
    hap->playAnimation(ANI_STAND);
    step(3);
    hap->playAnimation("no_such_movement");
    EXPECT_TRUE(loggedLineWith({"game armature", "'hap'", "'no_such_movement'"}));
    // The refused request leaves the earlier movement current instead of stopping or replacing it.
    EXPECT_EQ(hap->getArmature()->getAnimation()->getCurrentMovementID(), ANI_STAND);
    // Other frame and loop arguments do not make a new miss; the armature and the movement name
    // alone identify it.
    hap->playAnimation("no_such_movement", 0, 1);
    EXPECT_TRUE(loggedLines().empty());
    // Another armature lacking the same movement is its own miss.
    GameArmtr* tor = character(1);
    tor->playAnimation("no_such_movement");
    EXPECT_TRUE(loggedLineWith({"'tor'", "'no_such_movement'"}));
    // The whole vectors are compared, so this also fixes the order of first occurrence and shows
    // that hap's repeated request added nothing.
    const std::vector<std::string> expected = {"hap: no_such_movement", "tor: no_such_movement"};
    EXPECT_EQ(FigureMisses::getInstance()->list(), expected);
    const std::vector<std::string> audited = tessel::ResourceMisses::lines();
    // The audit carries the same entries under the prefix "movement: ", where missing figures
    // carry "armature: ".
    for (const char* line : {"movement: hap: no_such_movement", "movement: tor: no_such_movement"}) {
        EXPECT_NE(std::find(audited.begin(), audited.end(), line), audited.end()) << line;
    }
}

} // namespace
