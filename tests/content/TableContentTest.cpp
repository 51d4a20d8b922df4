// The game's data tables as the bundle ships them: each ".b" deciphers through the game's own function
// to its committed source byte for byte, and the sources keep the rules the code assumes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "BundleContract.h"
#include "TableRules.h"
#include "base/Data.h"
#include "base/TextJoin.h"
#include "data/DataFileCipher.h"

namespace tessel::test {
namespace {

// Compares the enciphered tables of the bundle with their plain sources and holds the sources to
// rules. The first test deciphers what ships and compares it byte for byte. The next two run rules
// over the sources, one set written here as lambdas and one taken from tableRules(). The last test
// breaks one source at a time in memory and expects the matching rule to name the record; it picks
// rules by index, so the order of tableRules() matters to it.
const std::filesystem::path kSources(TESSEL_CONTENT_DATA_DIR);

// Uses EXPECT because gtest's ASSERT macros return without a value and only compile in void
// functions. After a parse error the caller gets a null document, which its own type check has to
// stop.
rapidjson::Document source(const std::string& rel) {
    rapidjson::Document doc;
    doc.Parse(readFileText(kSources / rel).c_str());
    EXPECT_FALSE(doc.HasParseError()) << rel;
    return doc;
}

TEST(TableContent, EachEncipheredTableDeciphersToItsSource) {
    int tables = 0;
    std::vector<std::filesystem::path> sources;
    for (const char* folder : {"jsonb", "storeassets", "activitys"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kSources / folder)) {
            // The folders are searched recursively, so a source in a subfolder counts as well.
            if (entry.path().extension() == ".json") {
                sources.push_back(entry.path());
            }
        }
    }
    for (const std::filesystem::path& path : sources) {
        const auto entry = std::filesystem::directory_entry(path);
        const std::string rel = std::filesystem::relative(entry.path(), kSources).string();
        SCOPED_TRACE(rel);
        // 5 is the length of ".json": "jsonb/player_0.json" becomes "jsonb/player_0.b".
        const std::string shipped = rel.substr(0, rel.size() - 5) + ".b";
        EXPECT_FALSE(inBundle(rel)) << "the plain source ships too";
        ASSERT_TRUE(inBundle(shipped));
        const std::string stored = readFileText(bundleRoot() / shipped);
        const std::string text = readFileText(entry.path());
        ASSERT_GE(stored.size(), 8u);
        // Catches a table that was copied under the ".b" name without being enciphered.
        EXPECT_NE(stored, text);
        Data data;
        data.copy(reinterpret_cast<const unsigned char*>(stored.data()), int64_t(stored.size()));
        // Works on data itself, so the bytes and the size are read only after this call.
        decipherDataFile(data);
        // Built with an explicit length, so a zero byte in the result cannot cut the comparison
        // short.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize())), text);
        ++tables;
    }
    // An exact count, because the loop would pass just as well over sources that were never found.
    // A table added or removed has to change this number too.
    EXPECT_EQ(tables, 12); // 10 under "jsonb/", the store catalogue and the national-day event
}

// A rule of the code over the table sources; it names the record that breaks it.
struct Rule {
    const char* name;
    // Reports through gtest and returns nothing. An ASSERT inside therefore leaves only this one
    // rule, and the rules after it still run.
    std::function<void()> check;
};

// The length must match exactly; callers index up to length - 1 on the strength of it.
bool isIntArray(const rapidjson::Value& v, size_t length) {
    if (!v.IsArray() || v.Size() != length) {
        return false;
    }
    for (const auto& item : v.GetArray()) {
        if (!item.IsInt()) {
            return false;
        }
    }
    return true;
}

TEST(TableContent, TableSourcesKeepTheRulesTheCodeAssumes) {
    const Rule rules[] = {
        {"each character's level file has 50 levels of integers in every array",
         [] {
             // One file for each of the five characters, player_0 to player_4.
             for (int role = 0; role < 5; ++role) {
                 const std::string rel = tessel::joinText("jsonb/player_", role, ".json");
                 const rapidjson::Document doc = source(rel);
                 ASSERT_TRUE(doc.IsObject()) << rel;
                 for (const char* key : {"hp", "exp", "dp", "attack", "def", "defadd", "hpadd"}) {
                     EXPECT_TRUE(doc.HasMember(key) && isIntArray(doc[key], 50))
                         << rel << ": \"" << key << "\"";
                 }
                 // Starts at 1, so entry 0 may be zero; entries 1 to 49 must each be positive.
                 for (rapidjson::SizeType i = 1; doc.HasMember("exp") && i < doc["exp"].Size(); ++i) {
                     EXPECT_GT(doc["exp"][i].GetInt(), 0) << rel << ": level " << i << " needs no experience";
                 }
             }
         }},
        {"the world map has 81 positions inside its 3062 x 2396 picture",
         [] {
             const rapidjson::Document doc = source("json/mappos.json");
             ASSERT_TRUE(doc.IsObject() && doc.HasMember("pos") && doc["pos"].IsArray());
             ASSERT_EQ(doc["pos"].Size(), 81u);
             for (rapidjson::SizeType i = 0; i < doc["pos"].Size(); ++i) {
                 const auto& p = doc["pos"][i];
                 // isIntArray() comes first so that p[0] and p[1] exist when they are read. The
                 // picture's size is excluded: the last valid point is 3061, 2395.
                 EXPECT_TRUE(isIntArray(p, 2) && p[0].GetInt() >= 0 && p[0].GetInt() < 3062 &&
                             p[1].GetInt() >= 0 && p[1].GetInt() < 2396)
                     << "position " << i;
             }
         }},
        {"dungeon rewards cover positions 0..80 in order, a weapon of levels 1..10 each",
         [] {
             const rapidjson::Document doc = source("json/ins_reward.json");
             ASSERT_TRUE(doc.IsArray());
             ASSERT_EQ(doc.Size(), 81u);
             for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
                 const auto& r = doc[i];
                 for (const char* key : {"stage", "exp", "gold", "equip", "equip_lv"}) {
                     // ASSERT, since the lines below call GetInt() on these fields without asking
                     // again.
                     ASSERT_TRUE(r.HasMember(key) && r[key].IsInt())
                         << "record " << i << ": \"" << key << "\"";
                 }
                 // The record's index and its "stage" must agree, so the table can be read by
                 // position.
                 EXPECT_EQ(r["stage"].GetInt(), int(i)) << "record " << i;
                 // The range keeps each character's parts apart: levels 1 to 10 give 1500 to 1509
                 // for character 0 and 1510 to 1519 for character 1. A level of 11 would land on
                 // the next character's first part.
                 EXPECT_TRUE(r["equip_lv"].GetInt() >= 1 && r["equip_lv"].GetInt() <= 10) << "record " << i;
                 // A count of parts: the reward is part 1499 + 10 x a character + "equip_lv".
                 EXPECT_GT(r["equip"].GetInt(), 0) << "record " << i;
             }
         }},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.name);
        rule.check();
    }
}

TEST(TableContent, SourcesKeepEveryIntegrityRule) {
    const TableSources tables = TableSources::read(kSources);
    for (const TableRule& rule : tableRules()) {
        for (const std::string& failure : rule.check(tables)) {
            ADD_FAILURE() << rule.name << ": " << failure;
        }
    }
}

// Each rule catches its defect: one source broken in one place, and the rule's answer names the record.
TEST(TableContent, IntegrityRulesNameTheRecordThatBreaksThem) {
    struct Case {
        const char* table;
        // Must match the source text exactly, spacing included; only its first occurrence is
        // replaced.
        const char* find;
        const char* replaceWith;
        // Index into tableRules(). A rule inserted or moved there shifts the numbers in the cases
        // below.
        size_t rule;
        const char* named;
    };
    // Each row is a text edit, not an edit of parsed JSON, which allows defects that only the
    // spelling shows: "equip_lv" changed from 1 to 1.0 keeps its value, but rapidjson no longer
    // takes it for an integer.
    const Case cases[] = {
        {"json/role_kill", "\"id\":7,", "\"id\":70,", 0, "skill_7: id is not its position"},
        {"jsonb/role_equip", "\"id\":1506,", "\"id\":1606,", 1, "weapon or part 1506: missing"},
        {"json/role_kill", "\"mark\":1,", "\"mark\":12,", 2, "skill 0: mark 12"},
        {"json/role_kill", "\"role_act\":\"attack08\"", "\"role_act\":\"def\"", 2,
         "skill 14: movement \"def\" never ends"},
        {"json/role_attrib", "\"skills\":[54,8,1]", "\"skills\":[54,8,0]", 2,
         "starter skill 54: shares group 0"},
        {"json/monster", "\"attid\":[401]", "\"attid\":[402]", 3, "Mons_4: action 402 has no entry 402"},
        {"json/monster", "\"m_att_r\":14", "\"m_att_r\":0", 3, "Mons_1: \"m_att_r\""},
        {"json/stage", "\"monsArray\":[[[0]]]", "\"monsArray\":[[[999]]]", 4,
         "stage 0: a wave names a monster"},
        {"json/monster", "\"r_att_m\":27,", "\"r_att_m\":2,", 4,
         "stage 0: its monster survives 2 standard hits"},
        {"json/stage", "\"sceneid\":[4]", "\"sceneid\":[5]", 4, "\"sceneid\" does not start"},
        {"json/stage", "\"boxid\":[0,1,2]", "\"boxid\":[0,1,7]", 4, "box kind 7"},
        {"json/instance", "\"id\":4,\"num\"", "\"id\":5,\"num\"", 5, "aim 5 is no mission kind"},
        {"json/stage_name", "\"id\":1,", "\"id\":100,", 6, "stage name of 100"},
        {"json/storebox_config_3", "{\"itemid\":", "{\"itemid\":99", 7, "json/storebox_config_3 cell 0"},
        {"storeassets/store2", "item_good_reborn4", "item_good_reborn5", 8, "\"item_good_reborn4\": missing"},
        {"json/ins_reward", "\"equip_lv\":1,", "\"equip_lv\":1.0,", 9, "json/ins_reward[0].equip_lv"},
        {"json/role_kill", "\"skill_act\":\"skill_fire_1\"", "\"skill_act\":\"skill_fire_9\"", 10,
         "skill_0: effect \"skill_fire_9\""},
        {"json/stage", "\"style\":2", "\"style\":0", 11, "stage 10: a boss outside the last wave"},
    };
    // Read once and copied for every case, so that one case's defect is not still there in the
    // next.
    const TableSources original = TableSources::read(kSources);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ": " + c.replaceWith);
        std::string text = readFileText(kSources / (std::string(c.table) + ".json"));
        const size_t at = text.find(c.find);
        // If a source changes so that the text is gone, the case would test nothing; it fails here
        // instead and has to be adapted.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.find), c.replaceWith);
        TableSources broken = original;
        // The table is named without ".json" here, while the file read above needs the ending.
        broken.replace(c.table, text);
        // Guards the index below, which operator[] does not check.
        ASSERT_LT(c.rule, tableRules().size());
        // Only the rule of this case runs, so another rule that notices the same defect cannot
        // hide that this one missed it.
        const std::vector<std::string> failures = tableRules()[c.rule].check(broken);
        // One failure with the expected words is enough, as a single edit may break more than one
        // record.
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(),
                                [&](const std::string& f) { return f.find(c.named) != std::string::npos; }))
            << "rule \"" << tableRules()[c.rule].name << "\" missed it";
    }
}

} // namespace
} // namespace tessel::test
