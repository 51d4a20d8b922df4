// The parameter tables over small tables written by the tests: a whole set loads with the edge cases of
// each table, every kind of defect is refused with its log line and leaves nothing half filled, and the
// getters refuse what the tables do not hold.
#include "data/ParamMgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/GameDataFixture.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

// Starts each test from a complete, well-formed set of tables on disk. The same texts stay in the
// tables member in plain form, so a test can change one spot, write that file again and leave the
// rest intact.
class ParamMgrTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // The limit text carries a "%s" besides its "%d" to show that only the number is filled
        // in. Only one of the currency names is given, so the others must come out empty.
        writeStrings({{"lv_limit", "lv %d max %s"},
                      {"lv_nolimit", " no limit"},
                      {"item_name_-101", "Crystals"},
                      {"shopname_1", "Second shop"}});
        tables = table_test::makeTables({});
        table_test::writeTables(_bundle, tables);
    }
    // Asks for the instance on every call, so after destroyInstance the next use gets a new, empty
    // one instead of a dead pointer.
    ParamMgr* params() { return ParamMgr::getInstance(); }

    std::map<std::string, std::string> tables;
};

TEST_F(ParamMgrTest, LoadsAWholeSetWithEachTablesRules) {
    ASSERT_TRUE(params()->loadAll());
    const MonsterParam* monster = params()->getMonster(0);
    ASSERT_NE(monster, nullptr);
    ASSERT_EQ(monster->attacks.size(), 2u);
    EXPECT_EQ(monster->attacks[0].next, -1); // no "next"
    EXPECT_EQ(monster->attacks[1].next, 0);
    EXPECT_EQ(monster->attacks[1].attId, 101);
    EXPECT_FLOAT_EQ(monster->minAtt, 1.5f);
    EXPECT_EQ(params()->getMonsterKill(0)->at(0).roleAct, "attack"); // the first entry of an id counts

    const StageParam* stage = params()->getStage(0);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->description, "line\nnext");
    // The chances are stored by box type, not in the order the stage lists them. The stage names
    // types 3 and 7, so those two places are filled and all others stay 0.
    for (int type = 0; type < param_counts::kBoxTypes; ++type) {
        EXPECT_FLOAT_EQ(stage->boxChances[type], type == 3 ? 0.5f : type == 7 ? 20.0f : 0.0f) << type;
    }
    // The endless stages are reached by the keys -1 and -2 but keep their own ids, 900 and 901.
    // What their entries do not give must read as "none": -1 for the ids, 0 for the chances and an
    // empty description.
    for (int special : {-1, -2}) {
        const StageParam* s = params()->getStage(special);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, special == -1 ? 900 : 901);
        EXPECT_EQ(s->boxMonsMonsId, -1);
        EXPECT_EQ(s->boxMonsId, -1);
        EXPECT_TRUE(s->description.empty());
        for (float chance : s->boxChances) {
            EXPECT_EQ(chance, 0.0f);
        }
    }
    EXPECT_EQ(params()->getStage(-1)->awardGold, 920);
    EXPECT_EQ(params()->getStage(-2)->awardGold, 0);

    EXPECT_EQ(params()->getSpecialEleRes(5)->name, "boom");
    EXPECT_EQ(params()->getSpecialEleRes(15)->name, "slate");
    // The key of an entry and the code inside it are separate numbers: key 15 holds code 14.
    EXPECT_EQ(params()->getSpecialEleRes(15)->code, 14);
    EXPECT_EQ(params()->getStateRes(3)->a, 101);
    EXPECT_EQ(params()->getRoleRes(4)->folder, "roles/mio");

    const SkillParam* skill = params()->getSkill(2);
    ASSERT_NE(skill, nullptr);
    EXPECT_FLOAT_EQ(skill->normalVal[0], 1.5f);
    EXPECT_EQ(skill->normalVal[1], 0.0f);
    EXPECT_EQ(skill->normalVal[2], 0.0f);
    EXPECT_FLOAT_EQ(skill->enhanceVal[2], 3.0f);

    // Descriptions get the limit text, formatted by its one "%d" only.
    EXPECT_EQ(params()->getEquip(501)->description, "edlv 10 max %s");
    // An equip without a level limit gets the other text, joined on as it is, with its leading
    // space.
    EXPECT_EQ(params()->getEquip(500)->description, "ed no limit");
    EXPECT_EQ(params()->firstEquipId(), 500);
    EXPECT_EQ(params()->firstShopItemId(), 1000);

    struct LevelRow {
        int level;
        int entry;
    };
    // Levels outside the table are clamped to its ends instead of being refused. The table has 50
    // entries, so 50 and 120 both answer entry 49, and -4 answers entry 0. For level 3 the
    // expected hp is 100 + 10 * 3 = 130.
    for (const LevelRow row : {LevelRow{3, 3}, {49, 49}, {50, 49}, {120, 49}, {-4, 0}}) {
        const PlayerLvAttr* attr = params()->getPlayerLvAttr(1, row.level);
        ASSERT_NE(attr, nullptr) << row.level;
        EXPECT_EQ(attr->hp, 100 + 10 * row.entry) << row.level;
        EXPECT_EQ(attr->defAdd, 1 + 10 * row.entry) << row.level;
    }
    EXPECT_EQ(params()->getPlayerLvAttr(0, 3)->nextExp, 40);
    // The last level has nothing to grow into, so its need is 0. Code that raises levels has to
    // read this 0 as "no further level", not as a need already met.
    EXPECT_EQ(params()->getPlayerLvAttr(0, 49)->nextExp, 0); // the last entry
    EXPECT_EQ(params()->getPlayerLvAttr(0, 3)->defAdd, 0);   // an absent optional array

    EXPECT_EQ(params()->roleSkills()[0].size(), 3u);
    EXPECT_EQ(params()->weaponUpgrades()[5].size(), 10u);
    // The rows are grouped by grade, and the position is not the index within the group: the third
    // entry of grade 1 has position 12.
    EXPECT_EQ(params()->weaponUpgrades()[1][2].position, 12);
    EXPECT_EQ(params()->weaponUpgrades()[1][2].gold, 300);
    EXPECT_EQ(params()->getInsEquip(509)->name, "ins 9");
    EXPECT_EQ(params()->getInstanceReward(10)->equipLv, 1);
}

// Number 1 is claimed by a stage and by a shop, and the stage wins. Number 7 is known only from a
// shop, whose name comes from the strings. A number that nobody uses gives an empty name, not an
// error.
TEST_F(ParamMgrTest, AnswersPlaceNamesFromStagesBeforeShops) {
    ASSERT_TRUE(params()->loadAll());
    EXPECT_EQ(params()->getPlaceName(1), "place 0"); // a stage name and shop 0's place
    EXPECT_EQ(params()->getPlaceName(7), "Second shop");
    EXPECT_EQ(params()->getPlaceName(3), "");
}

TEST_F(ParamMgrTest, FillsTheItemInfoOfEveryKindOfId) {
    ASSERT_TRUE(params()->loadAll());
    struct Row {
        int id;
        bool filled;
        int32_t infoId;
        const char* name;
        const char* icon;
        int32_t price;
        int32_t kind;
    };
    // The ranges of ids decide which table answers. Equips are split over two ranges: 500 to 549
    // are equips 0 to 49, and 1500 goes on with equip 50, so 1501 is equip 51 at a price of 100 +
    // 51 = 151. Shop items start at 1000, which makes 1002 item 2. The negative ids are the
    // currencies.
    const Row rows[] = {
        {-101, true, -101, "Crystals", "com_crystal.png", 77, 77}, // price and kind untouched
        {-100, true, -100, "", "com_goldbag.png", 77, 77},
        {-102, true, -102, "", "com_icon_jingqi.png", 77, 77},
        {-5, false, 7, "old", "old.png", 77, 77},
        {2, true, 2, "skill 2", "skill_2.png", 7, 2},
        {509, true, 509, "equip 9", "equip_9.png", 109, 0},
        {1002, true, 1002, "item 2", "item_2.png", 30, 2},
        {1500, true, 1500, "equip 50", "equip_50.png", 150, 0},
        {1501, true, 1501, "equip 51", "equip_51.png", 151, 0},
        {59, false, 7, "old", "old.png", 77, 77},    // no such skill
        {1003, false, 7, "old", "old.png", 77, 77},  // past the shop items
        {1502, false, 7, "old", "old.png", 77, 77},  // past the parts
        {20000, false, 7, "old", "old.png", 77, 77}, // a box: not an item of the tables
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Every field starts with a marker value, so a field that the call did not write can be
        // told from one it did. A refused id has to leave all the markers compared below as they
        // are.
        ItemInfo info;
        info.id = 7;
        info.price = 77;
        info.kind = 77;
        info.name = "old";
        info.icon = "old.png";
        info.description = "old description";
        EXPECT_EQ(params()->getItemInfo(row.id, info), row.filled);
        EXPECT_EQ(info.id, row.infoId);
        EXPECT_EQ(info.name, row.name);
        EXPECT_EQ(info.icon, row.icon);
        EXPECT_EQ(info.price, row.price);
        EXPECT_EQ(info.kind, row.kind);
        // Currencies fill in only id, name and icon; the other kinds may replace the description,
        // so it is compared for negative ids alone.
        if (row.id < 0) {
            EXPECT_EQ(info.description, "old description");
        }
    }
}

// Most of the ids asked for lie just outside what the table holds, where a wrong comparison would
// show: the small set has monsters 0 to 3, so 4 is the first to be refused, and -3 is the first
// number below the two endless stages.
TEST_F(ParamMgrTest, GettersRefuseWhatTheTablesDoNotHoldWithALogLine) {
    ASSERT_TRUE(params()->loadAll());
    _log.takeLines();
    EXPECT_EQ(params()->getMonster(4), nullptr);
    EXPECT_TRUE(loggedLineWith({"no monster 4"}));
    // Unlike getStage, which knows -1 and -2, this getter has no special negative keys.
    EXPECT_EQ(params()->getMonster(-1), nullptr);
    EXPECT_EQ(params()->getStage(3), nullptr);
    EXPECT_EQ(params()->getStage(-3), nullptr);
    EXPECT_EQ(params()->getSpecialEleRes(4), nullptr);
    EXPECT_EQ(params()->getSpecialEleRes(16), nullptr);
    EXPECT_EQ(params()->getStateRes(4), nullptr);
    EXPECT_EQ(params()->getRoleRes(5), nullptr);
    EXPECT_EQ(params()->getBoxConfig(26), nullptr);
    EXPECT_EQ(params()->getInstanceTask(15), nullptr);
    EXPECT_EQ(params()->getInstanceReward(81), nullptr);
    EXPECT_EQ(params()->getShopItem(1003), nullptr);
    EXPECT_EQ(params()->getSkill(6), nullptr);
    EXPECT_TRUE(loggedLineWith({"no skill 6"}));
    EXPECT_EQ(params()->findSkill(6), nullptr);
    // An empty log proves something here only because the check of "no skill 6" above has already
    // taken the line that getSkill wrote.
    EXPECT_TRUE(_log.takeLines().empty()); // findSkill asks quietly
    EXPECT_EQ(params()->getEquip(1600), nullptr);
    EXPECT_EQ(params()->getInsEquip(550), nullptr);
    EXPECT_EQ(params()->getPlayerLvAttr(5, 0), nullptr);
    EXPECT_EQ(params()->getMonsterKill(9), nullptr);
}

// Calls just the one loader, since the rules need none of the other tables. The rows choose slots
// of different shapes: filled ones, some with a single candidate, and unused ones, which must be
// all zero and not left with stray values.
TEST_F(ParamMgrTest, BuildsTheBoxRulesAsTheGameDefinesThem) {
    ASSERT_TRUE(params()->loadBoxConfig());
    struct Row {
        int type;
        int slot;
        std::array<int32_t, 5> counts;
        int32_t picks, chance, candidateCount, candidate0, weight0;
    };
    const Row rows[] = {
        {0, 0, {5, 10, 15, 20, 25}, 2, 100, 3, 0, 75},
        {0, 3, {0, 0, 0, 0, 0}, 0, 0, 1, 0, 0},
        {2, 2, {1, 2, 3, 4, 5}, 1, 50, 3, 0, 60},
        {4, 3, {3, 3, 3, 4, 4}, 1, 100, 1, 0, 100},
        {5, 0, {45, 53, 68, 83, 98}, 3, 100, 3, 0, 33},
        {6, 5, {1888, 1988, 2188, 2488, 2888}, 1, 100, 1, 0, 100},
        {6, 7, {1, 1, 1, 1, 1}, 1, 8, 4, 509, 25},
        {7, 5, {88, 188, 288, 388, 488}, 1, 60, 1, 0, 100},
        {7, 0, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
        {9, 8, {38, 38, 38, 38, 38}, 1, 100, 1, -100, 100},
        {22, 7, {3, 3, 3, 3, 3}, 1, 100, 1, 1010, 100},
        {25, 7, {10, 10, 10, 10, 10}, 1, 100, 1, -101, 100},
        {25, 8, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " slot " << row.slot);
        const BoxRule* rule = params()->getBoxConfig(row.type);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->type, row.type);
        const BoxRuleSlot& slot = rule->slots[row.slot];
        // A slot carries its own index even when it is unused, so code that is handed a slot can
        // tell which one it is.
        EXPECT_EQ(slot.index, row.slot);
        EXPECT_EQ(slot.counts, row.counts);
        EXPECT_EQ(slot.picks, row.picks);
        EXPECT_EQ(slot.chance, row.chance);
        EXPECT_EQ(slot.candidateCount, row.candidateCount);
        // Compared also where candidateCount is 0: the unused places of the fixed-size arrays must
        // hold 0.
        EXPECT_EQ(slot.candidates[0], row.candidate0);
        EXPECT_EQ(slot.weights[0], row.weight0);
    }
    EXPECT_EQ(params()->getBoxConfig(3)->openSeconds, 21600);
    EXPECT_EQ(params()->getBoxConfig(6)->shopPrice, 300);
    // Three candidates share the weights 60, 30 and 10, which add up to 100, and the fourth place
    // stays 0.
    EXPECT_EQ(params()->getBoxConfig(1)->slots[1].weights, (std::array<int32_t, 4>{60, 30, 10, 0}));
}

// The steps build on each other, so their order matters. From 0, reason 0 adds 2 twice to reach 4,
// reason 2 takes 3 and leaves 1, and reason 1 would go below zero but stops at 0. Reason 7 leaves
// the credit at 0.
TEST_F(ParamMgrTest, ReliveCreditGrowsByTwoAndFallsToNoLessThanZero) {
    struct Step {
        int reason;
        int32_t after;
    };
    const Step steps[] = {{0, 2}, {0, 4}, {2, 1}, {1, 0}, {7, 0}, {0, 2}, {1, 0}};
    for (const Step& step : steps) {
        params()->changeReliveCredit(step.reason);
        EXPECT_EQ(params()->getReliveCredit(), step.after) << "reason " << step.reason;
    }
}

// Each defect of a table: the loader answers false with one line naming the file, the member and the
// key, and the table holds nothing.
TEST_F(ParamMgrTest, RefusesEveryKindOfDefectWithALineNamingFileMemberAndKey) {
    struct Row {
        const char* name;
        const char* file;
        const char* from; // replaced once by `to`; empty: the whole text becomes `to`
        const char* to;
        std::vector<std::string> logged;
    };
    // The rows keep only a pointer into this string, so it has to live as long as they do. The
    // brackets are never closed: the depth limit must answer before the parser can complain about
    // the missing end.
    const std::string deep(100, '[');
    // Only the first match of a pattern is replaced, so each pattern is chosen to hit the member
    // named in its expected line: "hp":100 is in Mons_0 and "hp":101 in Mons_1. Integer keys
    // differ in strictness: design_type refuses even 0.0, while mingold takes a fraction and is
    // refused only for its size.
    const Row rows[] = {
        {"missing key", "json/monster.json", "\"hp\":100,", "", {"Mons_0", "'hp'", "missing"}},
        {"number for an integer",
         "json/monster.json",
         "\"design_type\":0",
         "\"design_type\":0.0",
         {"Mons_0", "'design_type'", "wants an integer"}},
        {"string for a number",
         "json/monster.json",
         "\"hp\":101",
         "\"hp\":\"101\"",
         {"Mons_1", "'hp'", "a string"}},
        {"gap in the numbering", "json/monster.json", "Mons_2", "Mons_7", {"'Mons_2'", "without a gap"}},
        {"no members", "json/monster.json", "", "{}", {"json/monster.json", "no members"}},
        {"m_att_r zero",
         "json/monster.json",
         "\"m_att_r\":2",
         "\"m_att_r\":0",
         {"Mons_0", "'m_att_r'", "divide"}},
        {"attid empty", "json/monster.json", "[300]", "[]", {"Mons_0", "attlogic[0].attid", "at least 1"}},
        {"attack id a string",
         "json/monster.json",
         "[300]",
         "[\"300\"]",
         {"member 'Mons_0' key 'attlogic[0].attid[0]'", "a string"}},
        {"drop chance missing",
         "json/monster.json",
         ",\"pro\":0.5",
         "",
         {"member 'Mons_0' key 'dropnums[0].pro'", "missing"}},
        {"truncated", "json/monster_kill.json", "", "{\"0\":{\"info\":[{\"act_id\"", {"is not JSON"}},
        {"not JSON", "json/role_kill.json", "", "hello", {"json/role_kill.json", "is not JSON"}},
        {"wrong root shape", "json/stage.json", "", "{}", {"json/stage.json", "not an array"}},
        {"wave names no monster",
         "json/stage.json",
         "[[[0,1]]",
         "[[[0,99]]",
         {"member '0'", "monsArray[0][0][1]", "monster 99"}},
        {"short weapon list",
         "json/stage.json",
         "\"arr_weapon_id\":[500,510,520,530]",
         "\"arr_weapon_id\":[500]",
         {"'arr_weapon_id'", "at least 4"}},
        {"box type out of range",
         "json/stage.json",
         "\"boxid\":[3,7]",
         "\"boxid\":[3,26]",
         {"boxid[1]", "0..25"}},
        {"endless stage missing",
         "json/stage_nostop.json",
         "",
         "[]",
         {"json/stage_nostop.json", "no elements"}},
        {"cell off the board",
         "json/instance.json",
         "[6,7]",
         "[7,0]",
         {"member '0'", "Array[1]", "off the 7 x 8"}},
        {"equip_lv 11",
         "json/ins_reward.json",
         "\"equip_lv\":1}",
         "\"equip_lv\":11}",
         {"'equip_lv'", "1..10"}},
        {"equip_lv 0", "json/ins_reward.json", "\"equip_lv\":1}", "\"equip_lv\":0}", {"'equip_lv'", "1..10"}},
        {"boolean as number",
         "json/role_kill.json",
         "\"range\":false",
         "\"range\":0",
         {"skill_0", "'range'"}},
        {"short attributes",
         "jsonb/role_equip.b",
         "\"attrib\":[0,1,2,3]",
         "\"attrib\":[0,1,2]",
         {"jsonb/role_equip.b", "equip_0", "'attrib'"}},
        {"short exp list", "jsonb/player_2.b", "\"exp\":[0,", "\"exp\":[", {"jsonb/player_2.b", "'exp'"}},
        {"role of no character",
         "json/role_attrib.json",
         "\"roleid\":0",
         "\"roleid\":5",
         {"skill_0", "'roleid'"}},
        {"skill of no table",
         "json/role_attrib.json",
         "\"skills\":[0,",
         "\"skills\":[70,",
         {"skill_0", "skill 70"}},
        {"upgrade grade 6", "jsonb/wenponup.b", "[0,0,100", "[6,0,100", {"jsonb/wenponup.b", "grade 6"}},
        {"upgrade gold a string",
         "jsonb/wenponup.b",
         "[0,0,100",
         "[0,0,\"100\"",
         {"member '0' key '[2]'", "a string"}},
        {"deep nesting", "json/shop_attr.json", "", deep.c_str(), {"nested deeper"}},
        {"float past the float range",
         "json/monster.json",
         "\"runpro\":0.1",
         "\"runpro\":1e39",
         {"Mons_0", "'runpro'", "float range, holds 1e+39"}},
        {"float near the double range",
         "json/monster.json",
         "\"zoom\":1",
         "\"zoom\":-1e308",
         {"Mons_0", "'zoom'", "float range, holds -1e+308"}},
        {"number above the 32-bit range",
         "json/monster.json",
         "\"mingold\":1",
         "\"mingold\":4294967296",
         {"Mons_0", "'mingold'", "32-bit range, holds 4294967296"}},
        {"fraction above the 32-bit range",
         "json/monster.json",
         "\"mingold\":1",
         "\"mingold\":2147483648.5",
         {"Mons_0", "'mingold'", "32-bit range, holds 2147483648.5"}},
        {"number below the 32-bit range",
         "json/monster.json",
         "\"maxgold\":4",
         "\"maxgold\":-3e9",
         {"Mons_0", "'maxgold'", "32-bit range, holds -3000000000"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Writes the whole set again, because the row before left its defect on disk.
        table_test::writeTables(_bundle, tables);
        std::string text = tables.at(row.file);
        if (*row.from == '\0') {
            text = row.to;
        } else {
            const size_t at = text.find(row.from);
            // Without this check a pattern that no longer occurs in the generated text would leave
            // the table intact, and the row would test nothing.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::strlen(row.from), row.to);
        }
        table_test::writeTables(_bundle, {{row.file, text}});
        // A new instance holds no tables from the row before, so what is refused depends on this
        // row's files alone.
        ParamMgr::destroyInstance();
        _log.takeLines();
        EXPECT_FALSE(params()->loadAll());
        std::vector<std::string> logged = row.logged;
        // Added to every row, so the expected parts must stand in a line written by the table
        // loaders and not in one from the reader below them.
        logged.push_back("tables: '");
        EXPECT_TRUE(loggedLineWith(logged));
    }
    // Nothing half filled: a monster table refused at its last member keeps no monster.
    table_test::writeTables(_bundle, tables);
    ParamMgr::destroyInstance();
    std::string text = tables.at("json/monster.json");
    // Renames the last "hp" in the file, so all monsters before it are read without trouble and
    // only the final one fails. A loader that filled the table as it went would keep those earlier
    // ones, and the count would not be 0.
    text.replace(text.rfind("\"hp\":"), 5, "\"hq\":");
    table_test::writeTables(_bundle, {{"json/monster.json", text}});
    EXPECT_FALSE(params()->loadMonsters());
    EXPECT_EQ(params()->monsterCount(), 0u);
}

TEST_F(ParamMgrTest, NumbersAtTheEdgesOfTheirRangesAreKept) {
    std::string text = tables.at("json/monster.json");
    // All three changes go into one text, so a single load has to accept them together.
    for (const auto& [from, to] : {std::pair{"\"mingold\":1", "\"mingold\":2147483647.9"},
                                   std::pair{"\"maxgold\":4", "\"maxgold\":-2147483648"},
                                   std::pair{"\"runpro\":0.1", "\"runpro\":3.4e38"}}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, std::strlen(from), to);
    }
    table_test::writeTables(_bundle, {{"json/monster.json", text}});
    ASSERT_TRUE(params()->loadMonsters());
    const MonsterParam* monster = params()->getMonster(0);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->minGold, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(monster->maxGold, -2147483647 - 1);
    EXPECT_FLOAT_EQ(monster->runPro, 3.4e38f);
}

// A table name that is no regular file is refused at once with the reader's line, never waited on.
TEST_F(ParamMgrTest, RefusesATableThatIsAFifoOrAFolderWithoutWaitingOnIt) {
    // Opening a fifo for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a loader that opened the name without looking at its kind would hang the test
    // instead of failing it.
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        table_test::writeTables(_bundle, tables);
        const std::string path = _bundle + "json/monster.json";
        // The regular file has to go first: neither a fifo nor a folder can be made under a name
        // that is taken.
        std::filesystem::remove(path);
        if (std::string(kind) == "fifo") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(path);
        }
        ParamMgr::destroyInstance();
        _log.takeLines();
        EXPECT_FALSE(params()->loadMonsters());
        const std::vector<std::string> lines = _log.takeLines();
        // Exactly two lines are expected, in this order: the reader tells what is wrong with the
        // path, then the table loader tells which table was refused.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find(tessel::joinText("'", path, "' is not a regular file")), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[1].find("tables: 'json/monster.json'"), std::string::npos) << lines[1];
        // The next round writes a regular file under this name, which a fifo or a folder left here
        // would prevent.
        std::filesystem::remove(path);
    }
}

// The two causes must be told apart in the log: a file that is there but was stored as plain text,
// and a file that is not there. In the first case the text itself is well formed, so only the
// missing cipher can be the reason, and no shop item is kept.
TEST_F(ParamMgrTest, RefusesEncipheredTablesWrittenPlainOrMissing) {
    table_test::writeFile(_bundle + "jsonb/shopitem.b", tables.at("jsonb/shopitem.b")); // not enciphered
    EXPECT_FALSE(params()->loadShopItems());
    EXPECT_TRUE(loggedLineWith({"jsonb/shopitem.b", "not enciphered with this build's key"}));
    EXPECT_EQ(params()->shopItemCount(), 0u);
    std::filesystem::remove(_bundle + "jsonb/ins_equip.b");
    EXPECT_FALSE(params()->loadInsEquips());
    EXPECT_TRUE(loggedLineWith({"jsonb/ins_equip.b", "missing"}));
}

TEST_F(ParamMgrTest, ResetsTheAttributesOfWeaponsNotYetUpgradedAndSaves) {
    {
        UserData* data = UserData::getInstance();
        // One weapon on each side of the rule and one between: levels 0 and 1 count as not yet
        // upgraded, level 2 as upgraded. The attack values start at 70 so that they cannot be
        // confused with the table's small numbers.
        for (int w : {0, 1, 2}) {
            data->current().weaponLv[w] = w;
            data->current().weaponAttack[w] = {70, 71, 72, 73};
        }
        ASSERT_TRUE(data->saveAll(true));
        // Drops the live record, so the loaders have to work on what was written to the save file.
        UserData::destroyInstance();
    }
    ASSERT_TRUE(params()->loadShopItems() && params()->loadSkills() && params()->loadEquips());
    // Dropping the record once more shows that the reset was saved by the loaders and not just
    // made in memory.
    UserData::destroyInstance(); // read back what was saved
    const SaveRecord& record = UserData::getInstance()->current();
    // Weapons 0 and 1 take the attributes of their equips in the table, {0, 1, 2, 3} and {1, 2, 3,
    // 4}.
    EXPECT_EQ(record.weaponAttack[0], (SaveQuad{0, 1, 2, 3}));
    EXPECT_EQ(record.weaponAttack[1], (SaveQuad{1, 2, 3, 4}));
    EXPECT_EQ(record.weaponAttack[2], (SaveQuad{70, 71, 72, 73})); // level 2 keeps its own
}

// The answer of addPlayerExp tells whether a level was gained. The needs come from the player
// tables, so these are loaded first.
TEST_F(ParamMgrTest, RaisesLevelsAcrossTwoNeedsAndKeepsGrowingAtTheTop) {
    ASSERT_TRUE(params()->loadAll());
    UserData* data = UserData::getInstance();
    // Needs: level 0 -> 10, level 1 -> 20, level 2 -> 30.
    EXPECT_TRUE(data->addPlayerExp(0, 35));
    EXPECT_EQ(data->getPlayerLv(0), 2);
    EXPECT_EQ(data->getPlayerExp(0), 5);
    // 5 + 24 = 29 is one short of the 30 needed, so the level stays.
    EXPECT_FALSE(data->addPlayerExp(0, 24));
    EXPECT_EQ(data->getPlayerExp(0), 29);
    // 49 is the last level and its need is 0. Experience must still add up there without raising
    // the level past the table.
    data->setPlayerLv(3, 49);
    EXPECT_FALSE(data->addPlayerExp(3, 100000));
    EXPECT_EQ(data->getPlayerLv(3), 49);
    EXPECT_EQ(data->getPlayerExp(3), 100000);
}

// Counts the table files read, to see which loads reach the disk.
class CountingFileUtils : public tessel::LinuxFileUtils {
public:
    // Replaces the shared instance, so every later read in the process goes through the counter.
    // Settings of the old instance are lost with it; the caller has to set the writable path
    // again.
    static CountingFileUtils* install() {
        tessel::FileUtils::destroyInstance();
        auto* files = new CountingFileUtils();
        files->init();
        s_sharedFileUtils = files;
        return files;
    }
    tessel::Data getDataFromFile(const std::string& name) override {
        reads.push_back(name);
        return LinuxFileUtils::getDataFromFile(name);
    }
    // Tables are read into the loaders' reused buffer; a name not on disk comes back through
    // getDataFromFile, counted once only.
    bool getDataIntoBuffer(const std::string& name, tessel::FileBuffer* outBytes) override {
        // The base class may call getDataFromFile, which is overridden here and adds the name
        // itself. Cutting the list back to its old length and adding the name once gives one entry
        // on either path: with 2 names before, a fallback makes 3, the cut returns to 2 and the
        // last step makes 3 again.
        const size_t before = reads.size();
        const bool read = LinuxFileUtils::getDataIntoBuffer(name, outBytes);
        reads.resize(before);
        reads.push_back(name);
        return read;
    }
    std::vector<std::string> reads;
};

// The rows run against one ParamMgr and depend on their order, since each asks whether the page
// loaded by the row before still fits. 9 and 0 share page 0, 10 and 18 share page 1, and 200 stays
// on page 7, like 79. 72 and 71 lie on the two sides of an edge, so the last row reads page 6.
TEST_F(ParamMgrTest, LoadsTheStoreBoxPageOfThePlayersBandOnlyWhenTheBandChanges) {
    CountingFileUtils* files = CountingFileUtils::install();
    files->setWritablePath(_writable);
    struct Row {
        int32_t maxPos;
        const char* fileRead; // null: nothing read
        int32_t firstItem;
    };
    const Row rows[] = {
        {9, "json/storebox_config_0.json", 1},
        {0, nullptr, 1},
        {10, "json/storebox_config_1.json", 11},
        {18, nullptr, 11},
        {79, "json/storebox_config_7.json", 71},
        {200, nullptr, 71},
        {72, nullptr, 71},
        {71, "json/storebox_config_6.json", 61},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maxPos);
        UserData::getInstance()->current().maxPos = row.maxPos;
        // Cleared after the save data has been touched, so files read while opening it are not
        // counted.
        files->reads.clear();
        // Keeping the page already loaded counts as success too.
        EXPECT_TRUE(params()->loadStoreBoxConfig());
        if (row.fileRead) {
            EXPECT_EQ(files->reads, std::vector<std::string>{row.fileRead});
        } else {
            EXPECT_TRUE(files->reads.empty());
        }
        const auto& lists = params()->storeBoxLists();
        ASSERT_EQ(lists.size(), 9u);
        // The lists are used from index 1 on; index 0 stays empty. The first item is ten times the
        // page number plus 1, so page 7 gives 71, which shows that the content changed and not
        // just the file name.
        EXPECT_TRUE(lists[0].empty());
        ASSERT_EQ(lists[1].size(), 1u);
        EXPECT_EQ(lists[1][0].itemId, row.firstItem);
        EXPECT_EQ(lists[1][0].count, 1);
    }
}

// Runs the loaders at larger sizes than the other tests use. The 100 equips fill both id ranges to
// their ends, 500 to 549 and 1500 to 1549, so the last id is equip 50 + 49 = 99.
TEST_F(ParamMgrTest, RunsEveryLoaderOverTheBundleSizedSet) {
    table_test::writeTables(_bundle, table_test::makeTables({81, 100, 60, 50, 50, 50, 20}));
    ASSERT_TRUE(params()->loadAll());
    EXPECT_EQ(params()->stageCount(), 81u);
    EXPECT_EQ(params()->monsterCount(), 100u);
    EXPECT_EQ(params()->equipCount(), 100u);
    ItemInfo info;
    ASSERT_TRUE(params()->getItemInfo(1549, info));
    EXPECT_EQ(info.name, "equip 99");
}

} // namespace
