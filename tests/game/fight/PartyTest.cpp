// The party and its characters on the fight field with the bundle's armatures: the skills' numbers by
// character, the attack cycle (walks, hits, the dart), the shared pools and buffs, the revive and
// reborn rules, the team built from the roster, weapon pictures, and the speech bubble.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "base/ZipUtils.h"
#include "data/LoadResInfo.h"
#include "data/ParamMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/TableSet.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/Skin.h"
#include "fight/FightFieldFixture.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "fight/RoleDialog.h"
#include "fight/SkillTerms.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "ground/GameKeys.h"
#include "ground/ScreenLayout.h"
#include "support/GlTestContext.h"
#include "widgets/RoundTag.h"

namespace {

using tessel::Vec2;

// Attributes of every character at every level (the save's weapon bonuses come on top): attack, def,
// defadd, hpadd; hp 100, dp 20.
constexpr int kAttack = 2;
// The four attribute values all differ, so an amount computed from the wrong attribute does not
// pass by chance.
constexpr int kDef = 3;
constexpr int kDefAdd = 4;
constexpr int kHpAdd = 5;

// Gives a JSON array of 50 equal numbers, such as [2,2,...,2], so a character's level has no
// influence on the figures the tests expect.
std::string constantList(int value) {
    std::string text = "[";
    for (int i = 0; i < 50; ++i) {
        text += tessel::joinText((i ? "," : ""), value);
    }
    return text + "]";
}

// A skill no character has equipped, whose effect is the guard's armature.
constexpr int kEffectSkill = 6;

// One record of the skill table as the tests need it. The normal and enhance triples are what the
// skill's amounts, rounds and extras are worked out from.
struct SkillRow {
    int id, roleId, position, mark, attribute;
    bool range, move;
    const char* roleAct;
    float normal[3], enhance[3];
};

// One skill per (character, position) the tests use; equipped at their positions.
const SkillRow kSkills[] = {
    {0, 0, 0, 1, 0, false, true, "attack02", {1, 2.5f, 2.7f}, {1, 3.5f, 4.2f}},
    {1, 0, 1, 1, 1, true, true, "attack02", {1, 2.5f, 2.7f}, {1, 3.5f, 4.2f}},
    {2, 1, 0, 3, 3, false, false, "attack04", {2, 1.6f, 0.5f}, {3, 2.4f, 0.8f}},
    {3, 1, 2, 6, 3, false, false, "attack08", {2, 0, 3.9f}, {4, 0, 5.2f}},
    {4, 2, 0, 4, 3, false, false, "attack01", {2.9f, 0.3f, 0}, {3.6f, 0.5f, 0}},
    {5, 3, 0, 2, 3, false, false, "attack02", {1.5f, 2.7f, 4}, {2.5f, 3.2f, 6}},
    {8, 4, 1, 14, 3, false, false, "attack03", {0, 1.5f, 0}, {0, 2, 0}},
};

// Writes one record as JSON. Fields that no row sets are the same in all records; skillAct is
// passed separately because a single skill in the table has an effect.
std::string skillJson(const SkillRow& row, const std::string& skillAct) {
    auto triple = [](const float* v) { return tessel::joinText("[", v[0], ",", v[1], ",", v[2], "]"); };
    return tessel::joinText(
        "{\"id\":", row.id, ",\"name\":\"s\",\"description\":\"d\",\"attribute\":", row.attribute,
        ",\"price_type\":1,\"price\":5,\"icon\":\"i.png\",\"mark\":", row.mark,
        ",\"starNum\":1,\"range\":", (row.range ? "true" : "false"),
        ",\"move\":", (row.move ? "true" : "false"), ",\"role_act\":\"", row.roleAct, "\",\"skill_act\":\"",
        skillAct, "\",\"buff_act\":\"buff_6\",\"normalVal\":", triple(row.normal),
        ",\"enhanceVal\":", triple(row.enhance), "}");
}

// Builds a match as the board would report it: the three last numbers say how many of its icons
// were of level 0, 1 and 2. Fields not named here stay zero.
MatchRecord job(int kind, int length, int element, int level0, int level1, int level2) {
    MatchRecord record{};
    record.kind = kind;
    record.length = length;
    record.element = element;
    record.levelCounts[0] = level0;
    record.levelCounts[1] = level1;
    record.levelCounts[2] = level2;
    return record;
}

// Puts a real party on the field in place of the recording one. Setup writes small player and
// skill tables, loads them and equips the skills; a test then calls makeParty(), adds monsters
// with putMonster() and calls letFight() where a running round is needed.
class PartyTest : public FightFieldTest {
protected:
    void SetUp() override {
        FightFieldTest::SetUp();
        // A fatal failure in the base class returns from that function alone, so it has to be
        // asked for here before going on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        for (int role = 0; role < 5; ++role) {
            writeFixtureFile(
                tessel::joinText("jsonb/player_", role, ".b"),
                table_test::encipher(tessel::joinText(
                    "{\"hp\":", constantList(100), ",\"exp\":", constantList(0), ",\"dp\":", constantList(20),
                    ",\"attack\":", constantList(kAttack), ",\"def\":", constantList(kDef),
                    ",\"defadd\":", constantList(kDefAdd), ",\"hpadd\":", constantList(kHpAdd), "}")));
        }
        std::string skills = "{", lists = "{";
        int n = 0;
        // Nine ids are written without a gap. Ids 6 and 7 have no row above and get the filler,
        // which belongs to role 4 at position 2 and is not equipped by the loop below.
        for (int id = 0; id < 9; ++id) {
            const SkillRow* found = nullptr;
            for (const SkillRow& row : kSkills) {
                found = row.id == id ? &row : found;
            }
            const SkillRow filler{id, 4, 2, 99, 3, false, false, "attack01", {1, 1, 1}, {1, 1, 1}};
            const SkillRow& row = found ? *found : filler;
            skills += tessel::joinText((id ? "," : ""), std::string("\"skill_"), id,
                                       "\":", skillJson(row, id == kEffectSkill ? "skill_38" : ""));
            // An entry's skills list holds the skill's id followed by its position twice, so skill
            // 3 of role 1 reads [3,2,2].
            lists +=
                tessel::joinText((id ? "," : ""), std::string("\"skill_"), n++, "\":{\"roleid\":", row.roleId,
                                 ",\"skills\":[", id, ",", row.position, ",", row.position, "]}");
        }
        writeFixtureFile("json/role_kill.json", skills + "}");
        writeFixtureFile("json/role_attrib.json", lists + "}");
        // Managers left from earlier would still hold other tables and another save, so they go
        // before the new tables are loaded.
        dropManagers();
        ParamMgr* params = ParamMgr::getInstance();
        ASSERT_TRUE(params->loadPlayerAttrs());
        ASSERT_TRUE(params->loadSkills());
        ASSERT_TRUE(params->loadRoleSkills());
        // Equipping comes after the three loads, since it needs the skill and role tables.
        for (const SkillRow& row : kSkills) {
            SkillEquipMgr::getInstance()->equipSkill(row.roleId, row.id);
        }
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("roles/zhuangbei/zhuangbei0.plist");
    }

    void TearDown() override {
        // The field and its party go first; the managers they read are dropped after them.
        FightFieldTest::TearDown();
        dropManagers();
    }
    /// The managers the party reads are built from the tables and the save of the test that uses them.
    static void dropManagers() {
        SkillEquipMgr::destroyInstance();
        WeaponMgr::destroyInstance();
        TeamRosterMgr::destroyInstance();
    }

    /// The level screen and the fight field with its own party of the roster's team.
    void makeParty(int mode = 0) {
        level = RecordingLevel::create();
        // The mode is set before the level joins the scene, so it is in place when the level comes
        // on stage.
        level->setFightMode(mode);
        scene()->addChild(level);
        field = level->getFightLayer();
        // An assertion here leaves makeParty() but not the test that called it; the test then runs
        // on with realParty still null.
        ASSERT_NE(field, nullptr);
        realParty = Player::getInstance();
        ASSERT_NE(realParty, nullptr);
        // A fight started and ended: monsters made from now on get the stage's strength.
        field->startFight();
        field->endFight();
        // Fills the pools again and clears what the short fight above may have left on the party.
        realParty->resetStats();
    }
    /// Monsters of the record put on the field's list at the group of position 0, as a fight would.
    Monster* putMonster(int id, int index = 0, int count = 1) {
        Monster* monster = Monster::create(id, index);
        if (monster) {
            field->addChildWithZ(monster, -1);
            monster->setPositionVec(FightLayer::getMonsterPosition(index, count, 0));
            field->getMonsters().pushBack(monster);
        }
        return monster;
    }
    // Hits on the party count while the result is running; once it is won they do nothing, as the
    // shield test checks. Tests that need damage to the party call this first.
    void letFight() {
        field->setPhase(FightLayer::kPhaseFighting);
        field->setResult(FightLayer::kResultRunning);
    }

    Player* realParty = nullptr;
};

// --- Skill numbers ---------------------------------------------------------------------------------------

TEST(SkillTerms, TheLevelListAndTheSumsFollowTheBestIcons) {
    SkillParam skill{};
    skill.normalVal = {1.5f, 2.7f, 4.0f};
    skill.enhanceVal = {2.5f, 3.2f, 6.0f};
    struct Row {
        const char* name;
        int counts[3];
        int levels[3];
        float s0, sWhole0;
        int n1;
        float p2;
        int r1;
        float e2;
    };
    // Trace of the third row: one icon of each level gives the list 2, 1, 0. A level 0 entry adds
    // 1 to s(0), level 1 the normal value and level 2 the enhanced one, so s(0) = 2.5 + 1.5 + 1 =
    // 5. sWhole(0) cuts the fractions first: 2 + 1 + 1 = 4. n(1) adds whole numbers with nothing
    // for level 0: 3 + 2 = 5.
    const Row rows[] = {
        {"three plain", {3, 0, 0}, {0, 0, 0}, 3.0f, 3.0f, 0, 4.0f, 2, 0.0f},
        {"one level 1", {2, 1, 0}, {1, 0, 0}, 3.5f, 3.0f, 2, 6.0f, 3, 4.0f},
        {"a level 2 before a level 1", {1, 1, 1}, {2, 1, 0}, 5.0f, 4.0f, 5, 6.0f, 5, 6.0f},
        {"five of level 2: three entries", {0, 0, 5}, {2, 2, 2}, 7.5f, 6.0f, 9, 6.0f, 5, 6.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MatchRecord match = job(0, 5, 0, row.counts[0], row.counts[1], row.counts[2]);
        const SkillTerms terms(skill, match);
        for (int i = 0; i < 3; ++i) {
            // The list is sorted from the best icon down and stops at three entries: five icons of
            // level 2 still give 2, 2, 2.
            EXPECT_EQ(terms.levels()[size_t(i)], row.levels[i]);
        }
        EXPECT_FLOAT_EQ(terms.s(0), row.s0);
        EXPECT_FLOAT_EQ(terms.sWhole(0), row.sWhole0);
        EXPECT_EQ(terms.n(1), row.n1);
        // p(2) depends on the best icon alone: 4 when all are plain, 6 as soon as one has a level.
        EXPECT_FLOAT_EQ(terms.p(2), row.p2);
        EXPECT_EQ(terms.r(1), row.r1);
        // e(2) also looks at the best icon: 0 for none above level 0, 4 for level 1 and 6 for
        // level 2.
        EXPECT_FLOAT_EQ(terms.e(2), row.e2);
    }
}

TEST_F(PartyTest, EachCharacterPlansItsMarkFromTheMatch) {
    makeParty();
    // Two monsters stand on the field, so the rows can tell a skill that picks the first one from
    // a range skill, which has no single target.
    Monster* first = putMonster(kInPlace, 0, 2);
    putMonster(kInPlace, 1, 2);
    ASSERT_NE(first, nullptr);
    // Amounts in units of the character's attribute (weapon bonuses included): a attack, da defadd,
    // ha hpadd; 1 a plain number.
    enum Unit { one, a, da, ha };
    enum Target { kNone, kFirst };
    struct Amount {
        float times;
        Unit unit;
    };
    struct Row {
        const char* name;
        int slot;
        MatchRecord match;
        bool shieldDown;
        int skillId;
        Amount amount;
        int rounds;
        Amount extra;
        int hits;
        Target target;
    };
    auto value = [](const Amount& amount, const PlayerLvAttr* attr) {
        // Indexed by Unit, so the enum and this array must keep the same order. With an attack of
        // 2 and no weapon bonus, {2.5f, a} would come to 5.
        const int units[] = {1, attr->attack, attr->defAdd, attr->hpAdd};
        return amount.times * float(units[amount.unit]);
    };
    const Row rows[] = {
        {"role 0, three plain: basic", 0, job(0, 3, 0, 3, 0, 0), false, -1, {1, a}, 0, {0, one}, 1, kFirst},
        {"role 0, five plain: three hits",
         0,
         job(2, 5, 0, 5, 0, 0),
         false,
         -1,
         {1, a},
         0,
         {0, one},
         3,
         kFirst},
        {"role 0, four with a level 1: mark 1",
         0,
         job(1, 4, 0, 3, 1, 0),
         false,
         0,
         {2.5f, a},
         2,
         {0.5f, a},
         2,
         kFirst},
        {"role 0, the any-colour piece: range mark 1",
         0,
         job(3, 2, 0, 1, 1, 0),
         false,
         1,
         {3.5f, a},
         4,
         {0.7f, a},
         1,
         kNone},
        {"role 1, shield down, plain four: shield move",
         1,
         job(1, 4, 1, 4, 0, 0),
         true,
         -1,
         {2, da},
         0,
         {0, one},
         1,
         kNone},
        {"role 1, shield full, a level 1: mark 3",
         1,
         job(0, 3, 1, 2, 1, 0),
         false,
         2,
         {2, da},
         1,
         {0.5f, da},
         1,
         kNone},
        {"role 1, shield down, a level 2: the guard",
         1,
         job(0, 3, 1, 2, 0, 1),
         true,
         3,
         {4, da},
         6,
         {0, one},
         1,
         kNone},
        {"role 2, four with levels 2 and 1: shrink",
         2,
         job(1, 4, 2, 2, 1, 1),
         false,
         4,
         {1, a},
         4,
         {0.5f, one},
         2,
         kFirst},
        {"role 3, five plain: basic heal",
         3,
         job(2, 5, 3, 5, 0, 0),
         false,
         -1,
         {3, ha},
         0,
         {0, one},
         1,
         kNone},
        {"role 3, a level 1: heal per round",
         3,
         job(0, 3, 3, 2, 1, 0),
         false,
         5,
         {2.5f, ha},
         2,
         {4, ha},
         1,
         kNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Refills the shield, which matters because role 1 plans differently when its shield is
        // full and when it is down.
        realParty->resetStats();
        if (row.shieldDown) {
            // One point is enough: the shield counts as down as soon as it is below its maximum.
            realParty->addDef(-1.0f);
        }
        Role* role = realParty->getRole(row.slot);
        ASSERT_NE(role, nullptr);
        role->addAttackJob(row.match);
        // Plans the attack without playing it, so the row reads the numbers while the monsters
        // stay unhurt.
        role->beginAttack();
        EXPECT_EQ(role->getSkillId(), row.skillId);
        ASSERT_NE(role->getAttr(), nullptr);
        EXPECT_FLOAT_EQ(role->getAmount(), value(row.amount, role->getAttr()));
        EXPECT_EQ(role->getRounds(), row.rounds);
        EXPECT_FLOAT_EQ(role->getExtra(), value(row.extra, role->getAttr()));
        EXPECT_EQ(role->getHits(), row.hits);
        EXPECT_EQ(role->getTarget(), row.target == kFirst ? first : nullptr);
        // Drops the planned attack, so the next row of the same character starts idle and without
        // a target.
        role->resetForFight();
    }
    Role* tor = realParty->getRole(1);
    realParty->addDef(-1.0f);
    tor->addAttackJob(job(1, 4, 1, 4, 0, 0));
    tor->beginAttack();
    // Role 1's equipped skill uses "attack04". The shield move has no skill id, yet getSkill()
    // must still give a record with a movement to play.
    EXPECT_EQ(tor->getSkill()->roleAct, "attack02") << "the shield move's movement";
    EXPECT_FALSE(tor->getSkill()->move);
    tor->resetForFight();
}

TEST_F(PartyTest, RangeSkillsHitEveryMonsterAndTheShieldStrikeWithoutShieldDealsNothing) {
    makeParty();
    Monster* one = putMonster(kInPlace, 0, 2);
    Monster* two = putMonster(kInPlace, 1, 2);
    ASSERT_TRUE(one && two);
    const float before[2] = {one->getHp(), two->getHp()};
    letFight();
    Role* hap = realParty->getRole(0);
    hap->addAttackJob(job(3, 2, 0, 1, 1, 0));
    hap->beginAttack();
    // Deals the range damage within the call, so both monsters can be checked without stepping a
    // frame.
    hap->playAttack();
    EXPECT_LT(one->getHp(), before[0]);
    EXPECT_LT(two->getHp(), before[1]);
    hap->resetForFight();

    // Role 4 stands in slot 2 when role 2 is out of the team.
    TeamRosterMgr* roster = TeamRosterMgr::getInstance();
    // The item comes before unlockRole(), and role 2 leaves before role 4 joins, so the team does
    // not exceed four.
    UserData::getInstance()->addItem("item_good_player_4", 1, false);
    roster->unlockRole(4);
    roster->leaveTeam(2);
    roster->joinTeam(4);
    // The party was built from the old roster and has to be rebuilt before slot 2 shows the
    // change. Pointers to the former characters should be fetched anew, as is done with getRole(2)
    // below.
    realParty->resetTeam();
    ASSERT_EQ(realParty->getRoleIdByEle(2), 4);
    Role* mio = realParty->getRole(2);
    ASSERT_NE(mio, nullptr);
    EXPECT_EQ(mio->getRoleId(), 4);
    // Takes away exactly what the shield holds. This character's strike draws its damage from the
    // shield, so its extra amount comes out as 0.
    realParty->addDef(-realParty->getDef());
    // Read again here because the range attack above has already hurt this monster.
    const float hp = one->getHp();
    mio->addAttackJob(job(3, 2, 2, 1, 1, 0));
    mio->beginAttack();
    EXPECT_EQ(mio->getSkillId(), 8);
    EXPECT_FLOAT_EQ(mio->getExtra(), 0.0f);
    mio->playAttack();
    EXPECT_FLOAT_EQ(one->getHp(), hp) << "no shield, no damage";
    mio->resetForFight();
}

// --- The attack cycle
// ---------------------------------------------------------------------------------------

TEST_F(PartyTest, ALineOfFiveWalksOutOnceHitsThreeTimesAndWalksBack) {
    makeParty();
    Monster* monster = putMonster(kInPlace);
    ASSERT_NE(monster, nullptr);
    Role* hap = realParty->getRole(0);
    step(60); // the walk in of the party ends
    // Taken after the walk in; before that the position would still be changing and the walks
    // could not be counted.
    const Vec2 home = hap->getPosition();
    letFight();
    realParty->addAttack(job(2, 5, 0, 5, 0, 0));
    int walksOut = 0, walksBack = 0, hitsAway = 0;
    bool away = false;
    int lastHitCount = 0;
    // Both conditions are needed: the character is idle before it takes the job as well as after
    // it is done, and the queue is empty while it is still attacking. The limit of 600 frames ends
    // the loop if neither comes.
    for (int i = 0; i < 600 && !(hap->isIdle() && hap->isJobQueueEmpty()); ++i) {
        step(1);
        const bool nowAway = hap->getPosition().distance(home) > 1.0f;
        // A walk is counted when the character crosses one point of distance from home, so its
        // three hits in between add no further walks.
        walksOut += !away && nowAway;
        walksBack += away && !nowAway;
        away = nowAway;
        // A change of the hit counter marks the frame of a hit, and the hit is counted if the
        // character is away from home in that frame.
        if (hap->getHitCount() != lastHitCount) {
            hitsAway += away;
            lastHitCount = hap->getHitCount();
        }
    }
    EXPECT_TRUE(hap->isIdle());
    EXPECT_TRUE(realParty->allReady());
    EXPECT_EQ(walksOut, 1);
    EXPECT_EQ(walksBack, 1);
    EXPECT_EQ(hitsAway, 3) << "every hit where the walk out ended";
    EXPECT_EQ(hap->getHitCount(), 3);
    EXPECT_LT(hap->getPosition().distance(FightLayer::getRolePos(0, field->getPartyPos())), 1.0f);
    EXPECT_EQ(hap->getTarget(), nullptr) << "the target is let go at the end";
}

TEST_F(PartyTest, TheDartLandsOnItsTargetAndThenDealsTheDamage) {
    makeParty();
    Monster* monster = putMonster(kInPlace);
    ASSERT_NE(monster, nullptr);
    step(60);
    letFight();
    Role* sil = realParty->getRole(2);
    const Vec2 home = sil->getPosition();
    const float before = monster->getHp();
    // Type 5 of the pool is the spark shown at the hit. The later count must be higher, since the
    // spark is handed back for reuse and not destroyed.
    const int sparksKept = DisplayPool::getInstance()->keptCount(5);
    realParty->addAttack(job(0, 3, 2, 3, 0, 0));
    bool damagedBeforeTheEnd = false;
    for (int i = 0; i < 600 && !(sil->isIdle() && sil->isJobQueueEmpty()); ++i) {
        step(1);
        // Looks for a frame in which the monster is already hurt while the thrower is still busy.
        // There must be none, because the landing of the dart brings both.
        damagedBeforeTheEnd = damagedBeforeTheEnd || (monster->getHp() < before && !sil->isIdle());
    }
    ASSERT_TRUE(sil->isIdle());
    EXPECT_LT(monster->getHp(), before);
    // The end point is the monster's own position, which has not moved, so an exact comparison is
    // possible.
    EXPECT_EQ(sil->getTargetPos(), monster->getPosition()) << "the dart's end point";
    EXPECT_EQ(sil->getPosition(), home) << "role 2 throws where it stands";
    step(120); // the "hit3" spark ends and goes back to the pool
    EXPECT_GT(DisplayPool::getInstance()->keptCount(5), sparksKept);
    EXPECT_FALSE(damagedBeforeTheEnd) << "damage and the end of the hit come together when the dart lands";
}

TEST_F(PartyTest, WithoutMonstersAJobWaitsAndInADungeonItIsDropped) {
    makeParty();
    letFight();
    realParty->addAttack(job(0, 3, 0, 3, 0, 0));
    step(30);
    Role* hap = realParty->getRole(0);
    // With nobody to hit, the job stays in the queue and the character stays idle; it is kept for
    // the next monster.
    EXPECT_EQ(hap->getJobCount(), 1u);
    EXPECT_TRUE(hap->isIdle());

    // In mode 3 the waiting job is thrown away. The monster is added after the switch, so it is
    // the mode that drops the job and not the lack of a target.
    level->setFightMode(3);
    Monster* monster = putMonster(kInPlace);
    const float hp = monster->getHp();
    step(2);
    EXPECT_TRUE(hap->isJobQueueEmpty());
    EXPECT_TRUE(hap->isIdle());
    // One more second shows that the dropped job does not strike late.
    step(60);
    EXPECT_FLOAT_EQ(monster->getHp(), hp);
}

TEST_F(PartyTest, AnEmptySkillPositionAttacksPlainlyAndItsCutOffReleasesTheTarget) {
    makeParty();
    Monster* monster = putMonster(kInPlace);
    letFight();
    Role* ruk = realParty->getRole(3);
    ruk->addAttackJob(job(3, 2, 3, 1, 1, 0)); // position 1 of role 3 holds nothing
    ruk->beginAttack();
    // With no skill at the position the character falls back to its plain attack, shown by the id
    // -1, and a line with role and position is logged.
    EXPECT_EQ(ruk->getSkillId(), -1);
    EXPECT_TRUE(loggedLineWith({"role id 3", "position 1"}));
    ruk->resetForFight();

    Role* hap = realParty->getRole(0);
    // The count before the attack is the measure: the character adds one reference while it has
    // the monster as its target and must give it back when cut off.
    const unsigned refs = monster->getReferenceCount();
    realParty->addAttack(job(0, 3, 0, 3, 0, 0));
    step(2);
    ASSERT_FALSE(hap->isIdle());
    EXPECT_EQ(monster->getReferenceCount(), refs + 1);
    // Besides refilling the pools, resetStats() stops attacks in progress, which is what cuts this
    // one off.
    realParty->resetStats();
    EXPECT_EQ(monster->getReferenceCount(), refs);
    EXPECT_EQ(hap->getTarget(), nullptr);
    step(120);
    EXPECT_EQ(monster->getReferenceCount(), refs) << "a late event of the cut-off attack changes nothing";

    // A dart in flight when the attack is cut off goes back to the pool and deals nothing.
    Role* sil = realParty->getRole(2);
    const float hp = monster->getHp();
    // Makes sure the pool holds a dart, so that the throw shows as a drop in the number kept.
    DisplayPool::getInstance()->prefill(4, 1);
    const int darts = DisplayPool::getInstance()->keptCount(4);
    realParty->addAttack(job(0, 3, 2, 3, 0, 0));
    ASSERT_TRUE(stepUntil([&] { return DisplayPool::getInstance()->keptCount(4) < darts; }, 120)) << "thrown";
    // A few frames later the dart is on its way but has not landed, which the check that the
    // thrower is still busy confirms.
    step(5);
    ASSERT_FALSE(sil->isIdle());
    realParty->resetStats();
    EXPECT_EQ(DisplayPool::getInstance()->keptCount(4), darts) << "back in the pool";
    // Time enough for the dart to have landed, had it still been flying.
    step(60);
    EXPECT_FLOAT_EQ(monster->getHp(), hp);
    EXPECT_TRUE(sil->isIdle());
}

TEST_F(PartyTest, WeaponPicturesGoToTheCharactersBones) {
    GameArmtr* tor = GameArmtr::createWithRes(*ParamMgr::getInstance()->getRoleRes(1));
    ASSERT_NE(tor->getArmature(), nullptr);
    // One weapon id changes two bones of this character, and each gets its own picture.
    changeWeaponSkin(tor, 1, 513);
    struct Row {
        const char* bone;
        const char* picture;
    };
    for (const Row& row : {Row{"Layer32", "wuqi/tor_wuqi_4.png"}, Row{"Layer30", "wuqi/tor_dun_4.png"}}) {
        mosaic::Bone* bone = tor->getArmature()->getBone(row.bone);
        ASSERT_NE(bone, nullptr) << row.bone;
        // The picture's name can be read from a Skin alone, so the bone must show one and not some
        // other kind of node.
        auto* skin = dynamic_cast<mosaic::Skin*>(bone->getDisplayRenderNode());
        ASSERT_NE(skin, nullptr) << row.bone;
        EXPECT_EQ(skin->getDisplayName(), row.picture);
    }
    // An id without a picture for this character is answered with a log line that names both.
    changeWeaponSkin(tor, 1, 520);
    EXPECT_TRUE(loggedLineWith({"weapon id 520", "role id 1"}));
}

// --- The party's pools ------------------------------------------------------------------------------------

TEST_F(PartyTest, TheShieldTakesTheHitAndTheDefenceLeavesAtLeastFive) {
    makeParty();
    letFight();
    struct Row {
        const char* name;
        float def;
        float hit;
        float defAfter;
        float hpLost;
    };
    // With a shield and a defence of 12, the party loses the hit less 12, but at least 5: 15 - 12
    // = 3 becomes 5, and 40 - 12 = 28. The shield loses the whole hit and stops at 0. Without a
    // shield the defence does not count, and all 15 go through.
    const Row rows[] = {
        {"shield 30 against 15", 30.0f, 15.0f, 15.0f, 5.0f},
        {"no shield", 0.0f, 15.0f, 0.0f, 15.0f},
        {"a big hit through the shield", 30.0f, 40.0f, 0.0f, 28.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        realParty->resetStats();
        realParty->setDefValue(12.0f);
        // Adds the difference to the present value, which sets the shield to the row's number.
        realParty->addDef(row.def - realParty->getDef());
        const float hp = realParty->getHp();
        realParty->doHurtByMonster(0, row.hit, 0);
        EXPECT_FLOAT_EQ(realParty->getDef(), row.defAfter);
        EXPECT_FLOAT_EQ(realParty->getHp(), hp - row.hpLost);
    }
    field->setResult(FightLayer::kResultWon);
    const float hp = realParty->getHp();
    // Both ways of hurting the party are tried, by a monster and directly, and neither may count
    // after the fight is won.
    realParty->doHurtByMonster(0, 50.0f, 0);
    realParty->hurtDirect(50.0f);
    EXPECT_FLOAT_EQ(realParty->getHp(), hp) << "no round runs";
}

TEST_F(PartyTest, TheGuardTakesEveryHitAndEndsWithItsLastRound) {
    makeParty();
    letFight();
    Role* tor = realParty->getRole(1);
    // The guard is planned when the shield is below its maximum and the match holds an icon of
    // level 2, as the planning test shows.
    realParty->addDef(-1.0f);
    tor->addAttackJob(job(0, 3, 1, 2, 0, 1));
    tor->beginAttack();
    ASSERT_EQ(tor->getSkill()->mark, 6);
    // Called after beginAttack(), because the guard takes its six rounds from the plan made there.
    realParty->startGuard(tor);
    ASSERT_NE(realParty->getGuardArmature(), nullptr);
    EXPECT_EQ(realParty->getBuff(Player::kBuffDef).rounds, 6);
    const float hp = realParty->getHp(), def = realParty->getDef();
    // A hit costs the guard one round: five hits take it from 6 to 1, with hit points and shield
    // untouched. The sixth is still taken but ends the guard, and the seventh reaches the party.
    for (int i = 0; i < 5; ++i) {
        realParty->doHurtByMonster(0, 30.0f, 0);
    }
    EXPECT_FLOAT_EQ(realParty->getHp(), hp);
    EXPECT_FLOAT_EQ(realParty->getDef(), def);
    EXPECT_EQ(realParty->getBuff(Player::kBuffDef).rounds, 1);
    realParty->doHurtByMonster(0, 30.0f, 0);
    EXPECT_EQ(realParty->getGuardArmature(), nullptr) << "gone with its last round";
    realParty->doHurtByMonster(0, 30.0f, 0);
    EXPECT_LT(realParty->getHp(), hp);
    tor->resetForFight();
}

TEST_F(PartyTest, AReviveChargeGivesHalfPoolsAndAThirdIsRefused) {
    makeParty();
    letFight();
    realParty->addReviveCharge(44);
    realParty->addReviveCharge(44);
    // The store holds two charges, so the third one changes nothing, and neither does the one with
    // a different argument below.
    realParty->addReviveCharge(44);
    EXPECT_EQ(realParty->getBuff(Player::kBuffRelive).rounds, 2);
    realParty->addReviveCharge(43);
    EXPECT_EQ(realParty->getBuff(Player::kBuffRelive).rounds, 2);
    // Far more than the party has. The death uses one charge at once, so the party is alive again,
    // with half of both pools, when the call returns.
    realParty->doHurtByMonster(0, 1.0e6f, 0);
    EXPECT_FALSE(realParty->isDead());
    EXPECT_FLOAT_EQ(realParty->getHp(), 0.5f * realParty->getMaxHp());
    EXPECT_FLOAT_EQ(realParty->getDef(), 0.5f * realParty->getMaxDef());
    EXPECT_EQ(realParty->getBuff(Player::kBuffRelive).rounds, 1);
}

TEST_F(PartyTest, ABossStageOffersTheRebornAtMostTwiceAndEndlessNever) {
    // Set before makeParty(), so the fight knows it is a boss stage from the start.
    fightScene.bossStages = true;
    makeParty();
    letFight();
    // The offer comes at the first two deaths and is missing at the third. The party has to be
    // brought back in between, or there would be no further death to test.
    for (int offer : {1, 1, 0}) {
        realParty->onDead();
        EXPECT_TRUE(realParty->isDead());
        EXPECT_EQ(realParty->isRebornPending(), offer == 1);
        if (realParty->isRebornPending()) {
            // Buying refills the hit points completely, unlike a charge, which gives half, and
            // sets the result back to running.
            realParty->onRebornBuyEnd(true);
            EXPECT_FALSE(realParty->isDead());
            EXPECT_FLOAT_EQ(realParty->getHp(), realParty->getMaxHp());
            EXPECT_EQ(field->getResult(), FightLayer::kResultRunning);
        }
    }
    EXPECT_EQ(realParty->getBossReborns(), 2);
    level->setFightMode(1);
    // Brings the party back after the refused third death, so it can die once more in mode 1,
    // where no offer is made.
    realParty->resetStats();
    realParty->onDead();
    EXPECT_FALSE(realParty->isRebornPending());
}

TEST_F(PartyTest, BuffsPlayOnTheSlotThenTheOthersInOrderAndZeroMaximaShowNoPercent) {
    makeParty();
    // Counts a character's children that came from the pool as type 3, the one used for buff
    // effects.
    auto buffsOn = [](Role* role) {
        int count = 0;
        for (tessel::Node* child : role->getChildren()) {
            count += DisplayPool::typeOf(child) == 3;
        }
        return count;
    };
    // Starts at slot 2 and serves three characters: after the given slot come the others in
    // ascending order, 0 and 1, so slot 3 gets nothing.
    realParty->playBuffOnRoles("buff_6", 2, 3);
    EXPECT_EQ(buffsOn(realParty->getRole(2)), 1);
    EXPECT_EQ(buffsOn(realParty->getRole(0)), 1);
    EXPECT_EQ(buffsOn(realParty->getRole(1)), 1);
    EXPECT_EQ(buffsOn(realParty->getRole(3)), 0);
    step(120);
    EXPECT_EQ(buffsOn(realParty->getRole(2)), 0) << "back to the pool when the movement ends";

    // With a maximum of 0 a share of the maximum would be a division by zero. The pools must stay
    // at 0 even when something is added.
    realParty->setMaxHp(0.0f);
    realParty->setMaxDef(0.0f);
    realParty->addHp(0, 10.0f);
    realParty->addDef(10.0f);
    EXPECT_FLOAT_EQ(realParty->getHp(), 0.0f);
    EXPECT_FLOAT_EQ(realParty->getDef(), 0.0f);
}

TEST_F(PartyTest, TheTeamStandsByRoleIdAndTheBubbleFollowsItsCharacter) {
    makeParty();
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_NE(realParty->getRole(slot), nullptr);
        EXPECT_EQ(realParty->getRole(slot)->getRoleId(), slot);
        EXPECT_EQ(realParty->getTeamSlot(slot), slot);
    }
    // Role 4 is not in the standard team, and a missing character is reported as -1.
    EXPECT_EQ(realParty->getTeamSlot(4), -1);
    // Slot 2 stands 29 to the left of and 24 above the party's point, so it ends up at (39, 724).
    realParty->placeRoles({68.0f, 700.0f});
    EXPECT_EQ(realParty->getRolePos(2), Vec2(68.0f - 29.0f, 700.0f + 24.0f));
    Role* back = realParty->getRole(2);
    back->showDialog("Over here!", 1);
    ASSERT_TRUE(back->hasDialog());
    // The bubble takes its place beside the character as frames run, so one has to pass before its
    // position is compared.
    step(1);
    RoleDialog* bubble = nullptr;
    for (tessel::Node* child : field->getChildren()) {
        bubble = bubble ? bubble : dynamic_cast<RoleDialog*>(child);
    }
    ASSERT_NE(bubble, nullptr);
    // The bubble is a child of the field and not of the character, so both positions are in the
    // same space and the offset can be added directly.
    EXPECT_EQ(bubble->getPosition(), back->getPosition() + Vec2(190.0f, 180.0f));
    ASSERT_NE(bubble->getLabel(), nullptr);
    EXPECT_EQ(bubble->getLabel()->getString(), "Over here!");
    back->hideDialog();
    EXPECT_FALSE(back->hasDialog());
}

TEST_F(PartyTest, ATeamThatIsNotFourIsBroughtToFourFirst) {
    // The save is changed before makeParty(), because the roster manager was dropped in setup and
    // is built from the save when it is next used.
    UserData::getInstance()->current().playerIsOn[3] = 0; // an edited save: three in the team
    makeParty();
    EXPECT_EQ(TeamRosterMgr::getInstance()->getTeamCount(), 4);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_NE(realParty->getRole(slot), nullptr) << slot;
    }
    EXPECT_TRUE(loggedLineWith({"party", "3 characters"}));
}

TEST_F(PartyTest, HealAndShieldBuffsActEveryRoundUntilTheirBadgesGo) {
    makeParty();
    letFight();
    // Makes room below the maximum; a full party would show no effect of the healing.
    realParty->doHurtByMonster(0, 100.0f, 0);
    const float hp = realParty->getHp();
    realParty->setBuff(Player::kBuffHp, 2, 10.0f);
    // Neither the rounds nor the amount of the weaker call are taken over: the ticks below heal 10
    // and not 99.
    realParty->setBuff(Player::kBuffHp, 1, 99.0f); // fewer rounds change nothing
    ASSERT_NE(realParty->getBuff(Player::kBuffHp).tag, nullptr);
    EXPECT_EQ(realParty->getBuff(Player::kBuffHp).tag->getParent(), level);
    EXPECT_EQ(realParty->getBuff(Player::kBuffHp).tag->getPosition(),
              Vec2(218.0f, ScreenLayout::current().boardAreaHeight + 50.0f));
    realParty->tickBuffs();
    EXPECT_FLOAT_EQ(realParty->getHp(), hp + 10.0f);
    // The second of two rounds still heals, and the badge goes with it. A third tick must then
    // leave the hit points as they are.
    realParty->tickBuffs();
    EXPECT_FLOAT_EQ(realParty->getHp(), hp + 20.0f);
    EXPECT_EQ(realParty->getBuff(Player::kBuffHp).tag, nullptr);
    realParty->tickBuffs();
    EXPECT_FLOAT_EQ(realParty->getHp(), hp + 20.0f) << "the buff ended";

    // One round is enough to see both ends of the buff: the tick sets the factor back to 0 and
    // removes the effect from the characters.
    realParty->setAttBuff(1, 1.5f);
    EXPECT_FLOAT_EQ(realParty->getAttBuff(), 1.5f);
    realParty->showAttBuffOnAll();
    EXPECT_TRUE(realParty->getRole(3)->hasAttBuffEffect());
    realParty->tickBuffs();
    EXPECT_FLOAT_EQ(realParty->getAttBuff(), 0.0f);
    EXPECT_FALSE(realParty->getRole(3)->hasAttBuffEffect());
}

TEST_F(PartyTest, TheDefenderStepsForwardAndBackAndTheSettlementLinesThePartyUp) {
    makeParty();
    step(60);
    Role* tor = realParty->getRole(1);
    const Vec2 home = tor->getPosition();
    realParty->startDefence();
    EXPECT_TRUE(realParty->isDefending());
    // The step forward is finished within 20 frames and ends exactly on its point, so the
    // positions are compared without a tolerance.
    step(20);
    EXPECT_EQ(tor->getPosition(), FightLayer::getPartyFrontPos(field->getPartyPos()));
    realParty->endDefence();
    EXPECT_FALSE(realParty->isDefending());
    step(20);
    EXPECT_EQ(tor->getPosition(), home);

    // The shield is emptied completely; the defence needs something left in it to start.
    realParty->addDef(-realParty->getDef());
    realParty->startDefence();
    EXPECT_FALSE(realParty->isDefending()) << "no shield, no defence";

    realParty->moveToSettlePos(true);
    step(40);
    for (int slot = 0; slot < 4; ++slot) {
        // The line runs from right to left: slot 3 stands at x = 81 and slot 0 at 81 + 3 *
        // 159.33333 = 559. The points are given for the screen and turned into the field's own
        // space.
        const Vec2 expected = field->convertToNodeSpace(
            {81.0f + 159.33333f * float(3 - slot), ScreenLayout::current().roleBaseY});
        EXPECT_LT(realParty->getRole(slot)->getPosition().distance(expected), 0.01f) << slot;
    }
}

/// A level screen that keeps the skill textures it is told of.
class TextureLevel : public RecordingLevel {
public:
    // Follows the engine's pattern for nodes: after autorelease() the level lives on because the
    // scene holds it, so it must be added before the frame ends.
    static TextureLevel* create() {
        auto* level = new TextureLevel();
        level->init();
        level->autorelease();
        return level;
    }
    // Copies the values out of the record, so nothing here depends on how long the record lives.
    void onSkillTextureLoaded(const _LoadResInfo& info, int kind, int skillId) override {
        loaded.emplace_back(info.type, info.name, kind, skillId);
    }
    std::vector<std::tuple<int, std::string, int, int>> loaded;
};

TEST_F(PartyTest, ASkillsEffectSheetsLoadUpToTheFirstMissingOne) {
    TextureLevel* screen = TextureLevel::create();
    scene()->addChild(screen);
    loadSkillTexturesAsync(0); // no effect: nothing to load
    loadSkillTexturesAsync(kEffectSkill);
    // The texture loads on the cache's loader thread: give it real time between the frames.
    ASSERT_TRUE(stepUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return !screen->loaded.empty();
        },
        600));
    // Gives a second sheet the time to arrive before the count is checked; stopping at the first
    // one would prove nothing about the rest.
    step(30);
    ASSERT_EQ(screen->loaded.size(), 1u) << "one numbered sheet in the bundle";
    // The sheet's name is the effect's name with a running number behind it, so skill_38 with
    // number 0 gives skill_380.
    EXPECT_EQ(screen->loaded[0],
              std::make_tuple(4, std::string("skills/skill_38/skill_380"), 0, kEffectSkill));

    // This way of loading is finished when the call returns, so the armature and the frames can be
    // asked for at once. The search ends at number 1, which the bundle does not have.
    loadSkillRes(kEffectSkill);
    EXPECT_NE(mosaic::ArmatureDataManager::getInstance()->getArmatureData("skill_38"), nullptr);
    EXPECT_TRUE(tessel::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(
        "skills/skill_38/skill_380.plist"));
    EXPECT_FALSE(tessel::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(
        "skills/skill_38/skill_381.plist"));
}

// --- Pixels ----------------------------------------------------------------------------------------------

/// The mean x of the surface's pixels near a colour, -1 when none is.
float meanXOf(const tessel::test::RgbaPixels& pixels, uint32_t rgba) {
    float sum = 0.0f;
    int count = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (tessel::test::colourNear(pixels.at(x, y), rgba, 24)) {
                sum += float(x);
                ++count;
            }
        }
    }
    // -1 cannot be a real mean, since x starts at 0; it also avoids dividing by a count of zero.
    return count ? sum / float(count) : -1.0f;
}

TEST_F(PartyTest, TheFourCharactersStandAtTheirOffsetsInTheirColours) {
    makeParty();
    step(60);
    // A quarter of the field, its party's ground line brought into the 64-point surface.
    constexpr float kScale = 0.25f;
    field->setScale(kScale);
    field->setPositionXY(-32.0f, 8.0f - kScale * FightLayer::roleBaseY());
    renderScene();
    const tessel::test::RgbaPixels pixels = tessel::test::readPixels(0, 0, 64, 64);
    // The palette's family colours of characters 0 to 3.
    const uint32_t colours[] = {0xEB4B23FF, 0x1E3CCDFF, 0x32C850FF, 0xF5D728FF};
    // Every figure draws its colour at the same place relative to its feet: the colours lie as far apart
    // as the slots' offsets.
    float seen[4];
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(realParty->getRole(slot)->getPosition(), FightLayer::getRolePos(slot, -1)) << slot;
        seen[slot] = meanXOf(pixels, colours[slot]);
        ASSERT_GE(seen[slot], 0.0f) << "the colour of slot " << slot << " is on screen";
    }
    for (int slot = 0; slot < 3; ++slot) {
        // Measuring against slot 3 cancels whatever distance the colour has from a figure's feet.
        // The field is drawn at a quarter of its size, so the expected gap shrinks by the same
        // factor.
        const float apart = kScale * (FightLayer::getRoleOffset(slot).x - FightLayer::getRoleOffset(3).x);
        EXPECT_NEAR(seen[slot] - seen[3], apart, 3.0f) << slot;
    }
}

TEST_F(PartyTest, TheBubbleDrawsItsText) {
    // Draws one bubble and counts dark and light pixels in a band of 49 by 9 pixels across its
    // middle. The bubble is removed again, so the next call sees its own alone.
    auto darkInBand = [this](const std::string& text) {
        RoleDialog* bubble = RoleDialog::create(text, -1, 1);
        bubble->setScale(0.18f);
        bubble->setPositionXY(32.0f, 32.0f);
        scene()->addChild(bubble);
        renderScene();
        const tessel::test::RgbaPixels pixels = tessel::test::readPixels(0, 0, 64, 64);
        bubble->removeFromParent();
        int dark = 0, light = 0;
        for (int y = 30; y <= 38; ++y) {
            for (int x = 8; x <= 56; ++x) {
                const uint32_t p = pixels.at(x, y);
                // Red, green and blue are read from the top three bytes, and all must be below 90;
                // alpha, the lowest byte, is ignored.
                dark += ((p >> 24) & 0xFF) < 90 && ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90;
                light += tessel::test::colourNear(p, tessel::test::kWhite, 30);
            }
        }
        return std::make_pair(dark, light);
    };
    // The empty bubble is the control: it has no dark pixel in the band, so those found with text
    // must come from the letters and not from the frame.
    const auto [emptyDark, emptyLight] = darkInBand("");
    const auto [textDark, textLight] = darkInBand("WWWWWWWWWWWW");
    EXPECT_GT(emptyLight, 100) << "the bubble's white face";
    EXPECT_EQ(emptyDark, 0);
    EXPECT_GT(textDark, 10) << "black letters on it";
}

} // namespace
