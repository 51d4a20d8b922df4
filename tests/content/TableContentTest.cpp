// The game's data tables as the bundle ships them: each ".b" deciphers through the game's own function
// to its committed source byte for byte, and the sources keep the rules the code assumes of them.
#include <gtest/gtest.h>

#include <functional>

#include "BundleContract.h"
#include "base/Data.h"
#include "data/DataFileCipher.h"

namespace tessel::test {
namespace {

const std::filesystem::path kSources(TESSEL_CONTENT_DATA_DIR);

rapidjson::Document source(const std::string& rel) {
    rapidjson::Document doc;
    doc.Parse(readFileText(kSources / rel).c_str());
    EXPECT_FALSE(doc.HasParseError()) << rel;
    return doc;
}

TEST(TableContent, EachEncipheredTableDeciphersToItsSource) {
    int tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSources / "jsonb")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string rel = std::filesystem::relative(entry.path(), kSources).string();
        SCOPED_TRACE(rel);
        const std::string shipped = rel.substr(0, rel.size() - 5) + ".b";
        EXPECT_FALSE(inBundle(rel)) << "the plain source ships too";
        ASSERT_TRUE(inBundle(shipped));
        const std::string stored = readFileText(bundleRoot() / shipped);
        const std::string text = readFileText(entry.path());
        ASSERT_GE(stored.size(), 8u);
        EXPECT_NE(stored, text);
        Data data;
        data.copy(reinterpret_cast<const unsigned char*>(stored.data()), int64_t(stored.size()));
        decipherDataFile(data);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize())), text);
        ++tables;
    }
    EXPECT_GE(tables, 5); // the five level files at least
}

// A rule of the code over the table sources; it names the record that breaks it.
struct Rule {
    const char* name;
    std::function<void()> check;
};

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
             for (int role = 0; role < 5; ++role) {
                 const std::string rel = "jsonb/player_" + std::to_string(role) + ".json";
                 const rapidjson::Document doc = source(rel);
                 ASSERT_TRUE(doc.IsObject()) << rel;
                 for (const char* key : {"hp", "exp", "dp", "attack", "def", "defadd", "hpadd"}) {
                     EXPECT_TRUE(doc.HasMember(key) && isIntArray(doc[key], 50))
                         << rel << ": \"" << key << "\"";
                 }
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
                     ASSERT_TRUE(r.HasMember(key) && r[key].IsInt())
                         << "record " << i << ": \"" << key << "\"";
                 }
                 EXPECT_EQ(r["stage"].GetInt(), int(i)) << "record " << i;
                 EXPECT_TRUE(r["equip_lv"].GetInt() >= 1 && r["equip_lv"].GetInt() <= 10) << "record " << i;
                 EXPECT_TRUE(r["equip"].GetInt() >= 500 && r["equip"].GetInt() < 550) << "record " << i;
             }
         }},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.name);
        rule.check();
    }
}

} // namespace
} // namespace tessel::test
