/*
 * Builds the surroundings a fight needs in a test: small JSON tables written to files and loaded,
 * recording listeners, and a level with its field and a recording party in the scene. SetUp
 * prepares data and listeners; makeField must follow before level, field or party is used, and
 * startAndWalkIn then runs the fight up to its first group. TearDown ends the fight and destroys
 * the nodes before it clears the listeners and singletons they may still call.
 */
#include "fight/FightFieldFixture.h"

#include <cstdlib>

#include "2d/Scene.h"
#include "editor-support/mosaic/LoadingBarReader.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/SpriteReader.h"
#include "editor-support/mosaic/TextAtlasReader.h"

#include "audio/SimpleAudioEngine.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/ResMgr.h"
#include "data/TableSet.h"
#include "data/UserData.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "ground/GameSingleton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/SoundsMgr.h"

namespace {

// logic and defences are inserted as raw JSON, so callers pass whole arrays. Apart from id, type
// and armature the record is the same for each monster, with 10 hit points and an attack of 1 to
// 2.
std::string monster(int id, const std::string& armature, int type, const std::string& logic,
                    const std::string& defences) {
    return tessel::joinText(
        "{\"id\":", id, ",\"typeid\":", type,
        ",\"rank\":2,\"minatt\":1,\"maxatt\":2,\"hp\":10,\"exper\":1,\"runpro\":0,\"mingold\":1,"
        "\"maxgold\":2,\"aniname\":\"",
        armature, "\",\"name\":\"m", id,
        "\",\"zoom\":0.5,\"designSize\":1,\"design_type\":0,\"m_att_r\":2,\"r_att_m\":3,"
        "\"dropnums\":[],\"def\":",
        defences, ",\"attlogic\":", logic, "}");
}

std::string act(int id, const std::string& roleAct, const std::string& skillAct = "") {
    return tessel::joinText("{\"act_id\":", id, ",\"role_act\":\"", roleAct,
                            "\",\"buff_act\":\"\",\"skill_act\":\"", skillAct,
                            "\",\"music_id\":\"attack1.ogg\"}");
}

// waves is raw JSON nested three deep: waves, the groups of a wave, the monster ids of a group.
// [[[0],[1]],[[0]]] is a wave of two groups and then a wave of one. A stage without a box monster
// passes -1 for both box arguments.
std::string stage(int id, const std::string& waves, int boxMonster, int boxType) {
    return tessel::joinText(
        "{\"id\":", id, ",\"monsArray\":", waves,
        ",\"stageName\":[\"s\"],\"award_exp\":1,\"award_gold\":1,\"stage_des\":\"d\",\"need_biaoqi\":0,"
        "\"style\":0,\"boxmons_monsid\":",
        boxMonster, ",\"boxmons_id\":", boxType,
        ",\"role_lv\":3,\"gold_per\":300,\"exp_per\":60,\"arr_weapon_id\":[0,1,2,3],"
        "\"arr_weapon_lv\":[0,0,0,0],\"boxid\":[],\"boxpro\":[],\"sceneid\":[0]}");
}

} // namespace

// The new party's one reference is given up at the end of the frame, so it must get a parent
// before then to live on.
RecordingParty* RecordingParty::create() {
    auto* party = new RecordingParty();
    party->init();
    party->autorelease();
    return party;
}

RecordingLevel* RecordingLevel::create() {
    auto* level = new RecordingLevel();
    level->init();
    level->autorelease();
    return level;
}

void FightFieldTest::SetUpTestSuite() {
    FigureTest::SetUpTestSuite();
    // The layout loader and the readers of the hit-point bar and the level screen's bottom bar live
    // for the process: made before any test counts live objects.
    getLayoutLoader();
    mosaic::NodeReader::getInstance();
    mosaic::SpriteReader::getInstance();
    mosaic::LoadingBarReader::getInstance();
    mosaic::TextAtlasReader::getInstance();
}

void FightFieldTest::SetUp() {
    FigureTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone; without this check the
    // code would go on with half a setup.
    if (HasFatalFailure()) {
        return;
    }
    auto tables = table_test::makeTables({});
    const std::string defences = "[{\"id\":0,\"hurt\":0.5},{\"id\":1,\"hurt\":1.5},{\"id\":4,\"hurt\":2},"
                                 "{\"id\":9,\"hurt\":3}]";
    const std::string strike = "[{\"round\":1,\"attNum\":1,\"attid\":[0]}]";
    tables["json/monster.json"] = tessel::joinText(
        "{\"Mons_0\":", monster(0, "slime", 0, "[{\"round\":1,\"attNum\":3,\"attid\":[0]}]", defences),
        ",\"Mons_1\":", monster(1, "slime", 0, "[{\"round\":1,\"attNum\":1,\"attid\":[201]}]", "[]"),
        ",\"Mons_2\":",
        monster(2, "chest", 2,
                "[{\"round\":2,\"attNum\":1,\"attid\":[-1]},{\"round\":1,\"attNum\":1,\"attid\":[0]}]", "[]"),
        ",\"Mons_3\":", monster(3, "dragon01", 0, "[{\"round\":1,\"attNum\":1,\"attid\":[100]}]", "[]"),
        ",\"Mons_4\":", monster(4, "slime", 0, "[{\"round\":1,\"attNum\":1,\"attid\":[7]}]", "[]"), "}");
    const std::string kills = tessel::joinText("{\"info\":[", act(0, "attack0"), ",", act(201, "attack0"),
                                               ",", act(100, "attack100", "skill_fire_1"), "]}");
    // Monster 4 has an action for code 0 alone, while its attack logic asks for code 7. The
    // mismatch is wanted: it is the case of a code with no action.
    tables["json/monster_kill.json"] =
        tessel::joinText("{\"0\":", kills, ",\"1\":", kills, ",\"2\":", kills, ",\"3\":", kills,
                         ",\"4\":{\"info\":[", act(0, "attack0"), "]}}");
    tables["json/stage.json"] = tessel::joinText(
        "[", stage(0, "[[[0]]]", -1, -1), ",", stage(1, "[[[0],[1]],[[0]]]", -1, -1), ",",
        stage(2, "[[[0],[0]]]", kBox, 5), ",", stage(3, "[[[0],[0],[0],[0]]]", kBox, 6), "]");
    // Two waves in one record, so that the endless mode comes back to wave 0 on its third floor.
    tables["json/stage_nostop.json"] = tessel::joinText("[", stage(900, "[[[0]],[[1]]]", -1, -1), "]");
    for (const auto& [name, text] : tables) {
        // rfind from position 0 can match only at the start, so just the names beginning with
        // jsonb/ are enciphered.
        writeFixtureFile(name, name.rfind("jsonb/", 0) == 0 ? table_test::encipher(text) : text);
    }
    ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
    loadFightSheet();
    // With a fixed seed std::rand repeats its sequence, so a test draws the same numbers as long
    // as the order of the calls stays the same.
    std::srand(20261217);

    // The listener is a member of the fixture, so TearDown has to unset it before the fixture is
    // destroyed.
    FightSceneListener::set(&fightScene);
    menu = std::make_unique<RecordingMenu>();
    menu->onPopup = [this](PopRewardLayer* popup, int zOrder) {
        if (popup->isOpenBox()) {
            boxRewards.emplace_back(popup->boxType(), popup->boxLevel(), popup->openMode());
            EXPECT_EQ(zOrder, 10);
        }
    };
}

void FightFieldTest::TearDown() {
    if (field) {
        field->endFight();
    }
    // TearDown also runs after a SetUp that failed fatally, so there may be no scene; in the same
    // way field is null when makeField was not called.
    if (scene() != nullptr) {
        scene()->removeAllChildren();
    }
    // Autoreleased nodes die here, while the listener, the pool and the tables are still in place
    // for their destructors.
    endFrame();
    FightSceneListener::set(nullptr);
    menu.reset();
    // The pool first: what the frame's end destroys gives nodes back to it.
    GameSingletons::resetAll();
    UserData::destroyInstance();
    ResMgr::destroyInstance();
    SoundsMgr::destroyInstance();
    Resonar::SimpleAudioEngine::end();
    PlistCache::getInstance()->clear();
    FigureTest::TearDown();
}

void FightFieldTest::makeField(int mode, int stageId) {
    level = RecordingLevel::create();
    level->setFightMode(mode);
    level->setStageId(stageId);
    // Mode and stage are set before the level enters the scene, and the field is fetched after it.
    scene()->addChild(level);
    field = level->getFightLayer();
    ASSERT_NE(field, nullptr);
    // Made after the field's own party: the instance is the last party made.
    party = RecordingParty::create();
    field->addChild(party);
    // Whoever asks for the player instance from now on gets the recording party. If it were the
    // field's own party, the records would stay empty.
    ASSERT_EQ(Player::getInstance(), party);
}

void FightFieldTest::standardTeamOnly() {
    field->startFight();
    field->endFight();
}

void FightFieldTest::startAndWalkIn() {
    field->startFight();
    // The limit of 400 frames keeps a fight that does not reach its group from hanging the test.
    // On a timeout the assertion returns from this helper only, so the caller still runs on.
    ASSERT_TRUE(stepUntil([this] { return field->getPhase() == FightLayer::kPhaseFighting; }, 400));
}

Monster* FightFieldTest::addMonster(int id, int indexInGroup) {
    Monster* monster = Monster::create(id, indexInGroup);
    if (monster) {
        field->addChildWithZ(monster, -1);
        // The group size is passed as 1 whatever the index, so the monster is placed as the only
        // one of its group.
        monster->setPositionVec(FightLayer::getMonsterPosition(indexInGroup, 1, 0));
    }
    return monster;
}
