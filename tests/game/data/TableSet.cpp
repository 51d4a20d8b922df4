/*
 * Builds the JSON text of a whole set of game tables in memory and writes it to disk for tests.
 * Small helpers join generated elements into objects and arrays, and makeTables uses them to fill
 * a map from relative file name to text, with ids chosen to line up between tables. writeTables
 * then walks such a map, passes names under "jsonb/" through encipher and hands the bytes to
 * writeFile. The map holds plain text until then, so a caller can change an entry between the two
 * calls.
 */
#include "data/TableSet.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/TextJoin.h"
#include "data/DataFileCipher.h"

namespace table_test {

namespace {

// Keys are the prefix followed by the index, so "Mons_" with a count of 2 gives
// {"Mons_0":...,"Mons_1":...}. The body must return a finished JSON value, since nothing is
// escaped here; a count of zero gives "{}".
template <class Body> std::string object(const std::string& prefix, int count, Body body) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        text += tessel::joinText((i ? ",\"" : "\""), prefix, i, "\":", body(i));
    }
    return text + "}";
}

// Works like object() without keys: the comma goes before each element but the first, and a count
// of zero gives "[]".
template <class Body> std::string array(int count, Body body) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += tessel::joinText((i ? "," : ""), body(i));
    }
    return text + "]";
}

std::string s(int i) {
    return std::to_string(i);
}

// The three monster ids are i, i+1 and i+2 modulo monsters, so they stay inside the monster table:
// with 4 monsters, stage 3 gets [[[3,0]],[[1]]]. monsters must not be zero, because it is the
// divisor.
std::string stageBody(int i, int monsters, bool full) {
    std::string text =
        tessel::joinText("{\"id\":", s(i), ",\"monsArray\":[[[", s(i % monsters), ",", s((i + 1) % monsters),
                         "]],[[", s((i + 2) % monsters), "]]],\"stageName\":[\"stage ", s(i),
                         "\"],\"award_exp\":", s(10 + i), ",\"award_gold\":", s(20 + i));
    if (full) {
        // The four backslashes reach the file as two, so a JSON reader gets a backslash and the
        // letter n rather than a line break. Style is 2 for stages 4, 9 and so on, which the
        // default of three stages does not reach.
        text += tessel::joinText(
            ",\"stage_des\":\"line\\\\nnext\",\"need_biaoqi\":0,\"style\":", s(i % 5 == 4 ? 2 : 0),
            ",\"boxmons_monsid\":-1,\"boxmons_id\":-1,\"role_lv\":", s(i),
            ",\"gold_per\":100,\"exp_per\":100,\"arr_weapon_id\":[500,510,520,530],"
            "\"arr_weapon_lv\":[1,1,1,1],\"boxid\":[3,7],\"boxpro\":[0.5,20],\"sceneid\":[0]");
    }
    return text + "}";
}

} // namespace

// Some tables have a fixed length whatever the sizes say: ins_equip names equipment 500 to 549 and
// storepage_0 names items 1000 to 1002. Fewer than 50 weapons or 3 shop items leaves such
// references without a record.
std::map<std::string, std::string> makeTables(const TableSizes& z) {
    std::map<std::string, std::string> t;
    // The first attack step has no "next" field and the second has one, so a loader meets both
    // forms. In both, attNum equals the length of attid.
    t["json/monster.json"] = object("Mons_", z.monsters, [](int i) {
        return tessel::joinText(
            "{\"id\":", s(i), ",\"typeid\":0,\"rank\":1,\"minatt\":1.5,\"maxatt\":3,\"hp\":", s(100 + i),
            ",\"exper\":5,\"runpro\":0.1,\"mingold\":1,\"maxgold\":4,\"aniname\":\"fire\",\"name\":"
            "\"monster ",
            s(i),
            "\",\"zoom\":1,\"designSize\":1,\"design_type\":0,\"m_att_r\":2,\"r_att_m\":1,"
            "\"dropnums\":[{\"id\":1000,\"pro\":0.5}],\"def\":[{\"id\":0,\"hurt\":1.5}],"
            "\"attlogic\":[{\"round\":2,\"attNum\":1,\"attid\":[300]},{\"next\":0,\"round\":3,\"attNum\":"
            "2,"
            "\"attid\":[101,102]}]}");
    });
    // The empty prefix makes the keys bare numbers, "0", "1" and on, one for each monster.
    t["json/monster_kill.json"] = object("", z.monsters, [](int) {
        return std::string(
            "{\"info\":[{\"act_id\":0,\"role_act\":\"attack\",\"buff_act\":\"\",\"skill_act\":\"\","
            "\"music_id\":\"attack1.ogg\"},{\"act_id\":0,\"role_act\":\"second\",\"buff_act\":\"\","
            "\"skill_act\":\"\",\"music_id\":\"\"}]}");
    });
    t["json/stage.json"] = array(z.stages, [&](int i) { return stageBody(i, z.monsters, true); });
    // This file holds one short stage record wrapped in an array by hand; its id 900 is far from
    // the small ids of stage.json.
    t["json/stage_nostop.json"] = tessel::joinText("[", stageBody(900, z.monsters, false), "]");
    t["json/instance_stage.json"] = "[{\"id\":901,\"monsArray\":[[[0]]]}]";
    t["json/instance.json"] = array(15, [](int i) {
        return tessel::joinText("{\"id\":", s(i),
                                ",\"type\":0,\"step\":10,\"content\":1,\"saying\":\"go\","
                                "\"Array\":[[0,0],[6,7]],\"aim\":[{\"id\":0,\"num\":5}]}");
    });
    t["json/ins_reward.json"] = array(81, [](int i) {
        return tessel::joinText("{\"stage\":", s(i),
                                ",\"exp\":10,\"gold\":20,\"equip\":500,\"equip_lv\":", s(1 + i % 10), "}");
    });
    t["jsonb/shopitem.b"] = object("item_", z.shopItems, [](int i) {
        return tessel::joinText("{\"id\":", s(1000 + i), ",\"name\":\"item ", s(i),
                                "\",\"description\":\"d\",\"typeid\":", s(i % 8),
                                ",\"typeVal\":1,\"price\":", s(10 * (i + 1)),
                                ",\"price_type\":0,\"pic_name\":\"item_", s(i), ".png\"}");
    });
    t["json/role_kill.json"] = object("skill_", z.skills, [](int i) {
        return tessel::joinText(
            "{\"id\":", s(i), ",\"name\":\"skill ", s(i),
            "\",\"description\":\"sd\",\"attribute\":", s(i % 4), ",\"price_type\":1,\"price\":", s(5 + i),
            ",\"icon\":\"skill_", s(i), ".png\",\"mark\":0,\"starNum\":", s(1 + i % 3),
            ",\"range\":false,\"move\":true,"
            "\"role_act\":\"attack\",\"skill_act\":\"\",\"buff_act\":\"\",\"normalVal\":[1.5],"
            "\"enhanceVal\":[1,2,3]}");
    });
    const int equips = z.weapons + z.parts;
    t["jsonb/role_equip.b"] = object("equip_", equips, [&](int i) {
        const bool weapon = i < z.weapons;
        // Weapons come first and parts follow under the same running key: with 50 weapons,
        // equip_50 is the first part and has id 1500. More than 1000 weapons would run into the
        // ids of the parts.
        const int id = weapon ? 500 + i : 1500 + (i - z.weapons);
        return tessel::joinText("{\"id\":", s(id), ",\"limit\":", s(i % 2 ? 10 : 0), ",\"name\":\"equip ",
                                s(i), "\",\"description\":\"ed\",\"price_type\":0,\"price\":", s(100 + i),
                                ",\"roleid\":", s((weapon ? i : i - z.weapons) / 10 % 5), ",\"attrib\":[",
                                s(i), ",", s(i + 1), ",", s(i + 2), ",", s(i + 3),
                                "],\"lvaddmin\":[1,1,1,1],\"lvaddmax\":[2,2,2,2],\"picname\":\"equip_", s(i),
                                ".png\"}");
    });
    for (int role = 0; role < 5; ++role) {
        // Values rise by 10 per level from the base, so the hp list runs 100, 110 and up to 590
        // for 50 levels. Character 1 alone also gets "defadd", which makes it a field that may be
        // absent.
        const auto list = [&](int base) { return array(z.levels, [&](int i) { return s(base + 10 * i); }); };
        t[tessel::joinText("jsonb/player_", s(role), ".b")] =
            tessel::joinText("{\"hp\":", list(100), ",\"exp\":", list(0), ",\"dp\":", list(5),
                             (role == 1 ? tessel::joinText(",\"defadd\":", list(1)) : std::string()), "}");
    }
    // Three skills per character: slots 0..2 of group 0.
    t["json/role_attrib.json"] = object("skill_", z.skills, [](int i) {
        // Skill 4 gives roleid 1 and skills [4,1,0]; from skill 15 on the characters start again
        // at 0.
        return tessel::joinText("{\"roleid\":", s(i / 3 % 5), ",\"skills\":[", s(i), ",", s(i % 3), ",",
                                s(i % 2), "]}");
    });
    t["json/shop_attr.json"] = object("shop_", 2, [](int i) {
        return tessel::joinText("{\"location\":", s(i == 0 ? 1 : 7),
                                ",\"kill\":[1,2],\"equip\":[500],\"medical\":[1000]}");
    });
    t["json/stage_name.json"] = object("item_", 2, [](int i) {
        return tessel::joinText("{\"id\":", s(i == 0 ? 1 : 4), ",\"name\":\"place ", s(i), "\"}");
    });
    t["jsonb/storepage_0.b"] = array(6, [](int i) {
        return tessel::joinText("{\"id\":", s(i), ",\"itemid\":", s(1000 + i % 3),
                                ",\"num\":1,\"price\":10,\"type\":0,\"des\":\"x\"}");
    });
    t["jsonb/wenponup.b"] = array(60, [](int i) {
        // Ten rows share each first value: row 23 is [2,0,400,3,0.75].
        return tessel::joinText("[", s(i / 10), ",0,", s(100 * (i % 10 + 1)), ",", s(i % 10), ",0.75]");
    });
    for (int band = 0; band < 8; ++band) {
        t[tessel::joinText("json/storebox_config_", s(band), ".json")] = array(9, [band](int i) {
            // Entries 0, 7 and 8 are empty arrays. The others carry band * 10 + i, so entry 3 of
            // band 2 holds itemid 23 and a mixed-up band or entry shows in the value.
            return i >= 1 && i <= 6 ? tessel::joinText("[{\"itemid\":", s(band * 10 + i), "}]")
                                    : std::string("[]");
        });
    }
    t["jsonb/ins_equip.b"] = array(50, [](int i) {
        return tessel::joinText("{\"name\":\"ins ", s(i), "\",\"equip_id\":", s(500 + i),
                                ",\"group\":", s(i / 10), ",\"price\":10,\"price_type\":0}");
    });
    return t;
}

// Runs the XXTEA decipher pass over plain text. The two passes undo each other, so a reader gets
// the text back by running the opposite one with the same key words.
std::string encipher(const std::string& plain) {
    std::string bytes = plain;
    // Whole 4-byte words are transformed and the rest stays plain: of 11 bytes, 8 change and 3 are
    // kept.
    const size_t words = bytes.size() / 4;
    // XXTEA needs at least two words, so a text under 8 bytes is returned unchanged.
    if (words < 2) {
        return bytes;
    }
    std::vector<uint32_t> w(words);
    std::memcpy(w.data(), bytes.data(), words * 4);
    uint32_t key[4];
    dataFileKeyWords(key);
    xxteaDecipher(w.data(), static_cast<int32_t>(words), key);
    std::memcpy(bytes.data(), w.data(), words * 4);
    return bytes;
}

// Replaces a file that already exists. Binary mode matters for the enciphered bytes, which a text
// mode could alter on some platforms.
void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeTables(const std::string& folder, const std::map<std::string, std::string>& tables) {
    for (const auto& [name, text] : tables) {
        // rfind with position 0 can match at the very start only, which makes it a prefix test.
        writeFile(folder + "/" + name, name.rfind("jsonb/", 0) == 0 ? encipher(text) : text);
    }
}

} // namespace table_test
