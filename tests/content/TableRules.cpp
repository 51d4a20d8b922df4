/*
 * Checks the game's JSON tables for the conditions the code reading them relies on.
 * TableSources::read loads the .json files of a folder tree into one lookup, and tableRules hands
 * out a titled list of rule functions. A rule takes those sources and returns a list of failure
 * texts, where an empty list means the rule held, so one run can report many faults at once. The
 * rules share no state and can run in any order. They reach the data through small readers that
 * turn a missing or mistyped value into a fallback, so bad data becomes a failure text and not a
 * rapidjson assertion.
 */
#include "TableRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>

#include "BundleContract.h"

namespace tessel::test {

namespace {

using Value = rapidjson::Value;
using Failures = std::vector<std::string>;

// Null stands for both "not an object" and "no such member", so callers can ask without checking
// the shape first. The test must come before the lookup, because rapidjson's operator[] asserts on
// an absent key. The pointer points into the document and lives no longer than it does.
const Value* field(const Value& object, const char* key) {
    // HasMember, not FindMember: rapidjson's member iterators compare ambiguously in C++20.
    return object.IsObject() && object.HasMember(key) ? &object[key] : nullptr;
}

// Accepts null, so the result of field() can be passed straight in. A number written as 5.0 is a
// double to rapidjson and does not count as an int here.
bool isInt(const Value* v) {
    return v && v->IsInt();
}

// The fallback covers a missing member and one of the wrong type alike. Pass a value outside the
// accepted range when absence must fail a check, and one inside it when absence is allowed.
int intOr(const Value& object, const char* key, int fallback) {
    const Value* v = field(object, key);
    return isInt(v) ? v->GetInt() : fallback;
}

// An absent or non-string member reads as the empty text, so callers cannot tell it from a member
// that is really empty.
std::string textOr(const Value& object, const char* key) {
    const Value* v = field(object, key);
    return v && v->IsString() ? v->GetString() : std::string();
}

/// Members "<prefix>0" .. in order, as many as the object has; a missing number stops the list.
std::vector<const Value*> numbered(const Value& root, const std::string& prefix) {
    // Members are looked up by name, so their order in the file does not matter and list[i] is the
    // member numbered i. With skill_0, skill_1 and skill_3 the list has two entries.
    std::vector<const Value*> list;
    // An object cannot hold more numbered members than it has members, so its member count is a
    // sufficient bound. A root that is not an object gives an empty list.
    for (rapidjson::SizeType i = 0; root.IsObject() && i < root.MemberCount(); ++i) {
        const Value* v = field(root, (prefix + std::to_string(i)).c_str());
        if (!v) {
            break;
        }
        list.push_back(v);
    }
    return list;
}

// Anything but an array gives an empty list, which lets nested loops run over malformed data
// without a shape check at each level. The pointers refer into the document.
std::vector<const Value*> elements(const Value& root) {
    std::vector<const Value*> list;
    for (rapidjson::SizeType i = 0; root.IsArray() && i < root.Size(); ++i) {
        list.push_back(&root[i]);
    }
    return list;
}

// Takes the result of field() directly, so an absent member loops zero times.
std::vector<const Value*> elements(const Value* root) {
    return root ? elements(*root) : std::vector<const Value*>{};
}

// Keeps one output per array element, so positions and the length still match the source. An
// element that is not an int becomes -99999, which falls outside the ranges the rules test: [8,
// "x", 0] reads as 8, -99999, 0.
std::vector<int> ints(const Value& object, const char* key) {
    std::vector<int> out;
    const Value* v = field(object, key);
    for (rapidjson::SizeType i = 0; v && v->IsArray() && i < v->Size(); ++i) {
        out.push_back((*v)[i].IsInt() ? (*v)[i].GetInt() : -99999);
    }
    return out;
}

// The fold expression streams the parts from left to right, so texts, numbers and sizes can be
// mixed without converting them first.
template <class... Parts> std::string say(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// A table keyed "<prefix>%d" must have as many members as its numbering reaches.
void requireNumbered(const Value& root, const std::string& table, const std::string& prefix, size_t least,
                     Failures& out) {
    // The count stops at the first gap while MemberCount covers everything, so a gap and a foreign
    // key both make the two differ. Members 0, 1 and 3 give 2 against 3.
    const size_t count = numbered(root, prefix).size();
    if (!root.IsObject() || count != root.MemberCount()) {
        out.push_back(say(table, ": members are not \"", prefix, "0\".. without a gap"));
    }
    // An empty object has no gap and passes the test above. This minimum is what reports a table
    // that is absent or empty.
    if (count < least) {
        out.push_back(say(table, ": ", count, " records, fewer than ", least));
    }
}

// The number of map positions, 0 to 80. Stages, shop locations and place names are all held
// against it.
constexpr int kPositions = 81;

// Other rules use a skill or shop item id as an index into the numbered list, which is only right
// while this rule holds.
Failures idsArePositions(const TableSources& t) {
    Failures out;
    requireNumbered(t["json/role_kill"], "json/role_kill.json", "skill_", 60, out);
    const auto skills = numbered(t["json/role_kill"], "skill_");
    // The minimum of 60 is tested above, so this adds the upper limit; a short table is reported
    // by both.
    if (skills.size() != 60) {
        out.push_back(say("json/role_kill.json: ", skills.size(), " skills, not 60"));
    }
    for (size_t i = 0; i < skills.size(); ++i) {
        if (intOr(*skills[i], "id", -1) != int(i)) {
            out.push_back(say("skill_", i, ": id is not its position"));
        }
    }
    requireNumbered(t["jsonb/shopitem"], "jsonb/shopitem.json", "item_", 17, out);
    const auto items = numbered(t["jsonb/shopitem"], "item_");
    // Item ids start at 1000, so item_16 must carry id 1016.
    for (size_t i = 0; i < items.size(); ++i) {
        if (intOr(*items[i], "id", -1) != 1000 + int(i)) {
            out.push_back(say("item_", i, ": id is not 1000 + its position"));
        }
    }
    requireNumbered(t["jsonb/role_equip"], "jsonb/role_equip.json", "equip_", 100, out);
    const auto equips = numbered(t["jsonb/role_equip"], "equip_");
    if (equips.size() != 100) {
        out.push_back(say("jsonb/role_equip.json: ", equips.size(), " records, not 50 weapons and 50 parts"));
    }
    for (size_t i = 0; i < equips.size(); ++i) {
        // The first 50 records are weapons and the next 50 are parts in the same weapon order, so
        // i % 50 names the weapon in both halves. Record 63 gives weapon 13, wanted id 1513 and
        // owner 13 / 10 = 1.
        const int weapon = int(i % 50);
        const int want = i < 50 ? 500 + weapon : 1500 + weapon;
        if (intOr(*equips[i], "id", -1) != want) {
            out.push_back(say("equip_", i, ": id is not ", want));
        }
        if (intOr(*equips[i], "roleid", -1) != weapon / 10) {
            out.push_back(say("equip_", i, ": owner is not character ", weapon / 10));
        }
        if (textOr(*equips[i], "picname").empty()) {
            out.push_back(say("equip_", i, ": no picture name"));
        }
    }
    return out;
}

// Holds the ids as literals, so the lists need to be extended by hand when code starts to name
// another id.
Failures namedIdsExist(const TableSources& t) {
    Failures out;
    // The count alone is enough to prove that a skill exists, since a skill's id is its position.
    const size_t skills = numbered(t["json/role_kill"], "skill_").size();
    for (int id :
         {0, 1, 2, 6, 7, 8, 9, 11, 14, 15, 16, 17, 20, 21, 22, 23, 28, 29, 31, 32, 38, 43, 44, 46, 54}) {
        if (size_t(id) >= skills) {
            out.push_back(say("skill ", id, ": missing"));
        }
    }
    // Equipment ids are collected rather than computed from positions, so this check does not
    // depend on the order of the equip records. A record without an id adds -1, which no wanted id
    // matches.
    std::set<int> equipIds;
    for (const Value* e : numbered(t["jsonb/role_equip"], "equip_")) {
        equipIds.insert(intOr(*e, "id", -1));
    }
    for (int id :
         {500, 509, 510, 519, 520, 529, 530, 539, 540, 1501, 1503, 1506, 1513, 1526, 1531, 1533, 1536}) {
        if (!equipIds.count(id)) {
            out.push_back(say("weapon or part ", id, ": missing"));
        }
    }
    const size_t items = numbered(t["jsonb/shopitem"], "item_").size();
    // Subtracting 1000 turns the id into a position: 1016 needs at least 17 items.
    for (int id : {1000, 1001, 1002, 1003, 1004, 1007, 1008, 1010, 1011, 1013, 1014, 1015, 1016}) {
        if (size_t(id - 1000) >= items) {
            out.push_back(say("shop item ", id, ": missing"));
        }
    }
    // The size test must come first, because it guards the index 38. A shorter table is already
    // reported by the skill loop above.
    if (skills > 38 && textOr(*numbered(t["json/role_kill"], "skill_")[38], "skill_act") != "skill_38") {
        out.push_back("skill 38: its effect is not \"skill_38\"");
    }
    return out;
}

// The marks each character's code handles; a skill of another mark would do nothing.
const std::set<int> kMarks[5] = {{1}, {1, 3, 6}, {1, 4, 5}, {2, 7, 8, 9, 10}, {11, 12, 13, 14}};

// Joins two tables: role_attrib assigns a skill to a character, a slot and a group, and role_kill
// describes the skill. The first loop fills owner and groups, and the later loops read them, so
// the order of the loops matters.
Failures skillsFitTheirCharacters(const TableSources& t) {
    Failures out;
    const auto skills = numbered(t["json/role_kill"], "skill_");
    const auto entries = numbered(t["json/role_attrib"], "skill_");
    requireNumbered(t["json/role_attrib"], "json/role_attrib.json", "skill_", 1, out);
    // Maps a skill to its character. It also detects duplicates, because a skill may be listed
    // once across all characters.
    std::map<int, int> owner;
    std::map<int, std::set<int>> groups;
    for (size_t n = 0; n < entries.size(); ++n) {
        const int role = intOr(*entries[n], "roleid", -1);
        // The three numbers are used as skill, slot and group, in that order.
        const std::vector<int> s = ints(*entries[n], "skills");
        // Later steps use role as an index into five-element arrays and read s[0] to s[2], so a
        // bad entry has to be skipped here, not just reported.
        if (role < 0 || role > 4 || s.size() < 3) {
            out.push_back(say("role_attrib skill_", n, ": no character 0..4 or fewer than 3 numbers"));
            continue;
        }
        // The sign is tested before the cast, since a negative number would turn into a huge
        // size_t. A second listing is skipped, so the first one keeps the ownership.
        if (s[0] < 0 || size_t(s[0]) >= skills.size() || owner.count(s[0])) {
            out.push_back(say("role_attrib skill_", n, ": skill ", s[0], " is unknown or listed twice"));
            continue;
        }
        owner[s[0]] = role;
        groups[role].insert(s[2]);
        if (s[1] < 0 || s[1] > 11) {
            out.push_back(say("role_attrib skill_", n, ": slot ", s[1], " is not 0..11"));
        }
        // Indexing is within bounds because s[0] was checked above. A missing mark reads as -99,
        // which is in no character's set and is therefore reported.
        const int mark = intOr(*skills[size_t(s[0])], "mark", -99);
        if (!kMarks[role].count(mark)) {
            out.push_back(say("skill ", s[0], ": mark ", mark, " is not one character ", role, " handles"));
        }
        // A hit ends when one of these movements of its character ends (the dart thrower's, when its
        // dart lands); with any other the character's job, and so the round, never ends.
        static const std::set<std::string> kHitEnds[] = {{"attack01", "attack02"},
                                                         {"attack01", "attack02", "attack04", "attack08"},
                                                         {},
                                                         {"attack01", "attack02", "attack03", "attack04"},
                                                         {"attack01", "attack03"}};
        // An empty movement is let through here because the last loop of this rule reports it for
        // every skill, owned or not. Character 2 is exempt, so its empty set is never consulted.
        const std::string act = textOr(*skills[size_t(s[0])], "role_act");
        if (role != 2 && !act.empty() && !kHitEnds[role].count(act)) {
            out.push_back(
                say("skill ", s[0], ": movement \"", act, "\" never ends character ", role, "'s hit"));
        }
    }
    // Compares whole sets, so both a missing and an extra group fail. For a character without
    // entries, groups[role] creates an empty set, which is reported too.
    for (int role = 0; role < 5; ++role) {
        const std::set<int> want = role == 1 ? std::set<int>{0, 1, 2} : std::set<int>{0, 1};
        if (groups[role] != want) {
            out.push_back(say("character ", role, ": skill groups are not ", role == 1 ? "0, 1, 2" : "0, 1"));
        }
    }
    // The starter grants: each character's equipped skills are its own, one per group.
    const std::vector<std::vector<int>> starters = {{0, 6}, {8, 9, 15}, {20, 29}, {32, 43}, {46, 54}};
    // The outer index is the character, so {8, 9, 15} belongs to character 1, which has three
    // groups and needs three starters.
    for (int role = 0; role < 5; ++role) {
        std::set<int> used;
        for (int id : starters[size_t(role)]) {
            // count() comes before owner[id], so an unknown skill is not inserted into the map by
            // the lookup.
            if (!owner.count(id) || owner[id] != role) {
                out.push_back(say("starter skill ", id, ": not a skill of character ", role));
                continue;
            }
            // The group is not kept in owner, so the entries are searched again for it. insert()
            // returns false in .second when an earlier starter of this character already took the
            // group.
            for (const Value* e : entries) {
                const std::vector<int> s = ints(*e, "skills");
                if (s.size() >= 3 && s[0] == id && !used.insert(s[2]).second) {
                    out.push_back(
                        say("starter skill ", id, ": shares group ", s[2], " with another starter"));
                }
            }
        }
    }
    // Runs over all skills, including those that no character owns.
    for (size_t i = 0; i < skills.size(); ++i) {
        if (textOr(*skills[i], "icon").empty() || textOr(*skills[i], "role_act").empty()) {
            out.push_back(say("skill_", i, ": no icon or no character movement"));
        }
    }
    return out;
}

// Folds the action codes 300..399 to key 0 and 400..499 to key 100; other codes stay as they are.
// So 305 gives 0, 412 gives 100 and 7 gives 7.
int skillTableKey(int code) {
    return code >= 300 && code <= 399 ? 0 : code >= 400 && code <= 499 ? 100 : code;
}

// Checks a monster against its entry in monster_kill, which has the same number. The plan in
// "attlogic" names action codes, and each code that uses a skill act must be found among that
// entry's acts.
Failures monstersAreWhole(const TableSources& t) {
    Failures out;
    const Value& kills = t["json/monster_kill"];
    requireNumbered(t["json/monster"], "json/monster.json", "Mons_", 1, out);
    // The prefix is empty because the keys here are bare numbers: "0", "1" and so on.
    requireNumbered(kills, "json/monster_kill.json", "", 1, out);
    const auto monsters = numbered(t["json/monster"], "Mons_");
    // The two tables are paired by number, so with gap-free numbering equal counts mean that no
    // monster lacks an entry and no entry lacks a monster.
    if (kills.IsObject() && kills.MemberCount() != monsters.size()) {
        out.push_back(say("json/monster_kill.json: ", kills.MemberCount(), " entries for ", monsters.size(),
                          " monsters"));
    }
    std::set<std::string> aninames;
    std::set<std::string> sounds;
    for (int n = 1; n <= 6; ++n) {
        sounds.insert(say("attack", n, ".ogg"));
    }
    for (size_t m = 0; m < monsters.size(); ++m) {
        const Value& o = *monsters[m];
        const std::string id = say("Mons_", m);
        aninames.insert(textOr(o, "aniname"));
        const Value* logic = field(o, "attlogic");
        // Without a plan there is nothing to check the actions against, so the rest of this
        // monster is skipped. Its armature name was already recorded and still counts in the
        // checks after the loop.
        if (!logic || !logic->IsArray() || logic->Empty()) {
            out.push_back(id + ": \"attlogic\" is empty");
            continue;
        }
        // A missing value falls back to 0 and fails like a written 0.
        if (intOr(o, "m_att_r", 0) <= 0) {
            out.push_back(id + ": \"m_att_r\" is not above 0");
        }
        const Value* zoom = field(o, "zoom");
        // Comparing a double exactly is fine here, because 0.5 has an exact binary form.
        if (!zoom || !zoom->IsNumber() || zoom->GetDouble() != 0.5) {
            out.push_back(id + ": \"zoom\" is not 0.5 (the art is drawn at twice the fight size)");
        }
        const int type = intOr(o, "typeid", -1);
        if (type < 0 || type > 2 || intOr(o, "design_type", -1) < 0 || intOr(o, "design_type", -1) > 2) {
            out.push_back(id + ": kind or reward rate is not 0..2");
        }
        // Monsters without "def" pass, since the absent member gives no elements to check.
        for (const Value* d : elements(field(o, "def"))) {
            const int kind = intOr(*d, "id", -1);
            if (kind < 0 || kind > 7) {
                out.push_back(say(id, ": \"def\" names damage kind ", kind));
            }
        }
        const Value* entry = field(kills, std::to_string(m).c_str());
        std::map<int, const Value*> acts;
        // A monster without an entry gets an empty act map, so its actions are reported below as
        // having no act.
        for (const Value* a : entry ? elements(field(*entry, "info")) : std::vector<const Value*>{}) {
            // emplace keeps the first act for an id and ignores later ones. An act without an id
            // is stored under -99999.
            acts.emplace(intOr(*a, "act_id", -99999), a);
            // A sound is optional; only a name that is given must be one of the six files.
            const std::string music = textOr(*a, "music_id");
            if (!music.empty() && !sounds.count(music)) {
                out.push_back(say(id, ": skill act sound \"", music, "\" is not attack1..6.ogg"));
            }
        }
        const auto plan = elements(*logic);
        for (size_t i = 0; i < plan.size(); ++i) {
            const std::vector<int> codes = ints(*plan[i], "attid");
            // -1 is an accepted value and also the fallback, so a missing "next" passes. In a plan
            // of three steps the accepted range is -1 to 2. The size is cast to int because
            // comparing -1 with an unsigned size would make it look huge.
            const int next = intOr(*plan[i], "next", -1);
            if (codes.empty() || next < -1 || next >= int(plan.size())) {
                out.push_back(
                    say(id, ": attlogic[", i, "] has no action code or a \"next\" outside the plan"));
                continue;
            }
            // Only the first code of a step is checked against the acts.
            const int code = codes[0];
            if (code == -2 || code == -1) {
                continue; // leaving and transforming use no skill act
            }
            // Both the folded key and the code itself must have an act: code 305 needs entries 0
            // and 305. For a code that does not fold, the two keys are equal, so one missing act
            // is reported twice.
            for (int key : {skillTableKey(code), code}) {
                if (!acts.count(key)) {
                    out.push_back(
                        say(id, ": action ", code, " has no entry ", key, " in json/monster_kill.json"));
                } else if (textOr(*acts[key], "role_act").rfind("attack", 0) != 0) {
                    out.push_back(say(id, ": act ", key, " plays no \"attack\" movement"));
                }
            }
        }
    }
    // The loading scene asks for these armatures by name, so renaming or removing the last monster
    // that shows one of them must fail here.
    for (const char* loading : {"fire", "snake", "black_luopo", "tree_01", "dragon01"}) {
        if (!aninames.count(loading)) {
            out.push_back(say("json/monster.json: no monster shows \"", loading, "\" (the loading scene's)"));
        }
    }
    if (aninames.size() > 16) {
        out.push_back(say("json/monster.json: ", aninames.size(), " armatures; the art makes one per name"));
    }
    return out;
}

// The waves of a stage record must name monster positions.
void checkWaves(const Value& stage, const std::string& id, size_t monsters, Failures& out) {
    // The data nests three deep: waves hold groups, and groups hold monster positions. A stage
    // without waves returns early, as nothing remains to check.
    const Value* waves = field(stage, "monsArray");
    if (!waves || !waves->IsArray() || waves->Empty()) {
        out.push_back(id + ": no waves");
        return;
    }
    for (const Value* wave : elements(*waves)) {
        for (const Value* group : elements(*wave)) {
            if (!group->IsArray() || group->Empty()) {
                out.push_back(id + ": an empty group");
            }
            // IsInt has to be tested before GetInt, which asserts on other types, and the sign
            // before the cast to size_t.
            for (const Value* m : elements(*group)) {
                if (!m->IsInt() || m->GetInt() < 0 || size_t(m->GetInt()) >= monsters) {
                    out.push_back(say(id, ": a wave names a monster that does not exist"));
                }
            }
        }
    }
}

// The position in the array is the stage number, which is also the map position for the first 81
// stages.
Failures stagesAreWhole(const TableSources& t) {
    Failures out;
    const auto monsters = numbered(t["json/monster"], "Mons_");
    const auto stages = elements(t["json/stage"]);
    if (stages.size() < size_t(kPositions)) {
        out.push_back(say("json/stage.json: ", stages.size(), " stages for ", kPositions, " positions"));
    }
    // A position gets its name from either table, so ids of stage names and locations of shops go
    // into one set. A missing id adds -1, which matches no stage.
    std::set<int> named;
    for (const Value* n : numbered(t["json/stage_name"], "item_")) {
        named.insert(intOr(*n, "id", -1));
    }
    for (const Value* s : numbered(t["json/shop_attr"], "shop_")) {
        named.insert(intOr(*s, "location", -1));
    }
    for (size_t i = 0; i < stages.size(); ++i) {
        const Value& s = *stages[i];
        const std::string id = say("stage ", i);
        checkWaves(s, id, monsters.size(), out);
        const std::vector<int> scene = ints(s, "sceneid");
        // Only the first number is taken as the battle map; further numbers are not checked.
        if (scene.empty() || scene[0] < 0 || scene[0] > 4) {
            out.push_back(id + ": \"sceneid\" does not start with a battle map 0..4");
        }
        const std::vector<int> boxes = ints(s, "boxid");
        // The two arrays are read side by side, one chance for each box kind, so their lengths
        // must agree. "boxpro" must be present as an array even when "boxid" is empty.
        const Value* pro = field(s, "boxpro");
        if (!pro || !pro->IsArray() || pro->Size() != boxes.size()) {
            out.push_back(id + ": \"boxpro\" is not parallel to \"boxid\"");
        }
        for (int box : boxes) {
            if (box < 0 || box > 6) {
                out.push_back(say(id, ": a drop chance for box kind ", box, " (the dialog shows 0..6)"));
            }
        }
        // -1 means no box monster. A missing field reads as -99 instead, so leaving it out is
        // reported and not taken as "none".
        const int boxMonster = intOr(s, "boxmons_monsid", -99);
        // The range tests stand before the index into monsters, and short-circuiting keeps a bad
        // number from reaching it. Kind 2 is the box monster.
        if (boxMonster != -1 && (boxMonster < 0 || size_t(boxMonster) >= monsters.size() ||
                                 intOr(*monsters[size_t(boxMonster)], "typeid", -1) != 2)) {
            out.push_back(say(id, ": box monster ", boxMonster, " is not a box monster"));
        }
        if (boxMonster != -1 && (intOr(s, "boxmons_id", -1) < 0 || intOr(s, "boxmons_id", -1) > 25)) {
            out.push_back(id + ": the box monster's box type is not 0..25");
        }
        for (int w : ints(s, "arr_weapon_id")) {
            if (w < 0 || w > 9) {
                out.push_back(say(id, ": standard weapon number ", w, " is not 0..9"));
            }
        }
        if (intOr(s, "role_lv", -1) < 0 || intOr(s, "role_lv", -1) > 49) {
            out.push_back(id + ": standard level is not 0..49");
        }
        // Stages beyond the map positions, from index 81 on, need no place name.
        if (i < size_t(kPositions) && !named.count(int(i))) {
            out.push_back(id + ": no place name (no stage name and no shop)");
        }
    }
    if (stages.size() > 80 && intOr(*stages[80], "style", 0) != 2) {
        out.push_back("stage 80: not a boss stage");
    }
    // The first path: story 0's tutorial fight, one wave of one weak monster, no box. The monster must
    // outlast the tutorial's guided swaps, whose hits come to about 24.5 standard-team hits with the
    // starting skills, and still fall to a few of the player's own.
    if (!stages.empty()) {
        const Value& s = *stages[0];
        const Value* waves = field(s, "monsArray");
        // Each size is tested before the next level is indexed, because rapidjson asserts on an
        // index out of range. Changing the order of these tests would crash on a short array.
        const bool one = waves && waves->IsArray() && waves->Size() == 1 && (*waves)[0].IsArray() &&
                         (*waves)[0].Size() == 1 && (*waves)[0][0].IsArray() && (*waves)[0][0].Size() == 1;
        // The branches run from shape to monster kind to strength, so only the first fault is
        // reported. The monster is read only once the shape is known to be right, and m stays
        // visible in the later else branches.
        if (!one) {
            out.push_back("stage 0: not one wave of one monster");
        } else if (const int m = (*waves)[0][0][0].IsInt() ? (*waves)[0][0][0].GetInt() : -1;
                   m < 0 || size_t(m) >= monsters.size() || intOr(*monsters[size_t(m)], "typeid", -1) != 0) {
            out.push_back("stage 0: its monster is not a normal monster");
        } else if (const int hits = intOr(*monsters[size_t(m)], "r_att_m", 0); hits < 25 || hits > 30) {
            out.push_back(
                say("stage 0: its monster survives ", hits,
                    " standard hits; the tutorial needs 13 to 18 (it outlasts the lessons, then falls)"));
        }
        // The fallbacks 0 and 1 are deliberately failing values: stage 0 must state -1 for the box
        // monster and 0 for the style. "boxid" may be empty or absent.
        if (!ints(s, "boxid").empty() || intOr(s, "boxmons_monsid", 0) != -1 || intOr(s, "style", 1) != 0) {
            out.push_back("stage 0: drops a box or is a boss stage");
        }
    }
    // Only the first element of these tables is checked, and only for its waves.
    for (const char* special : {"json/stage_nostop", "json/instance_stage"}) {
        const auto list = elements(t[special]);
        if (list.empty()) {
            out.push_back(say(special, ": no element 0"));
        } else {
            checkWaves(*list[0], special, monsters.size(), out);
        }
    }
    return out;
}

Failures dungeonsAreWhole(const TableSources& t) {
    Failures out;
    const auto tasks = elements(t["json/instance"]);
    if (tasks.size() != 15) {
        out.push_back(say("json/instance.json: ", tasks.size(), " tasks, not 5 for each of 3 dungeons"));
    }
    // The accepted mission kinds; 5 is not among them, so a plain range test would not do.
    const std::set<int> aims = {0, 1, 2, 3, 4, 6, 7, 8};
    for (size_t i = 0; i < tasks.size(); ++i) {
        const std::string id = say("dungeon task ", i);
        for (const Value* cell : elements(field(*tasks[i], "Array"))) {
            // A cell is a pair with 0..6 first and 0..7 second. The size and type tests come
            // first, because they make the index and GetInt calls valid. A task without preset
            // cells passes.
            if (!cell->IsArray() || cell->Size() != 2 || !(*cell)[0].IsInt() || !(*cell)[1].IsInt() ||
                (*cell)[0].GetInt() < 0 || (*cell)[0].GetInt() > 6 || (*cell)[1].GetInt() < 0 ||
                (*cell)[1].GetInt() > 7) {
                out.push_back(id + ": a preset cell off the 7 x 8 board");
            }
        }
        const auto list = elements(field(*tasks[i], "aim"));
        if (list.empty() || list.size() > 4) {
            out.push_back(id + ": not 1..4 aims");
        }
        for (const Value* aim : list) {
            // An aim must have a known kind and a target above 0; a missing "num" reads as 0 and
            // fails.
            if (!aims.count(intOr(*aim, "id", -1)) || intOr(*aim, "num", 0) <= 0) {
                out.push_back(
                    say(id, ": aim ", intOr(*aim, "id", -1), " is no mission kind or wants nothing"));
            }
        }
        if (intOr(*tasks[i], "step", 0) <= 0) {
            out.push_back(id + ": no moves");
        }
    }
    return out;
}

// Shops name their goods by id, and each of the three lists uses its own id range. An absent list
// means the shop sells nothing of that sort and passes.
Failures shopsAndPlacesAreWhole(const TableSources& t) {
    Failures out;
    requireNumbered(t["json/shop_attr"], "json/shop_attr.json", "shop_", 1, out);
    requireNumbered(t["json/stage_name"], "json/stage_name.json", "item_", 1, out);
    const size_t skills = numbered(t["json/role_kill"], "skill_").size();
    const size_t items = numbered(t["jsonb/shopitem"], "item_").size();
    const auto shops = numbered(t["json/shop_attr"], "shop_");
    for (size_t p = 0; p < shops.size(); ++p) {
        const std::string id = say("shop_", p);
        const int location = intOr(*shops[p], "location", -1);
        if (location < 0 || location >= kPositions) {
            out.push_back(id + ": not on the map");
        }
        for (int s : ints(*shops[p], "kill")) {
            if (s < 0 || size_t(s) >= skills) {
                out.push_back(say(id, ": sells skill ", s, " that does not exist"));
            }
        }
        for (int w : ints(*shops[p], "equip")) {
            // Only weapons are accepted here, 500 to 549; the ids of parts, from 1500 on, are not.
            if (w < 500 || w >= 550) {
                out.push_back(say(id, ": sells weapon ", w, " that does not exist"));
            }
        }
        for (int i : ints(*shops[p], "medical")) {
            // The lower bound is tested first, since i - 1000 would wrap to a huge size_t for a
            // smaller id. With 17 items the last accepted id is 1016.
            if (i < 1000 || size_t(i - 1000) >= items) {
                out.push_back(say(id, ": sells item ", i, " that does not exist"));
            }
        }
    }
    for (const Value* n : numbered(t["json/stage_name"], "item_")) {
        const int id = intOr(*n, "id", -1);
        if (id < 0 || id >= kPositions || textOr(*n, "name").empty()) {
            out.push_back(say("stage name of ", id, ": not a position 0..80 with a name"));
        }
    }
    return out;
}

// The store page comes first because the store boxes refer to its records by number.
Failures storeIsWhole(const TableSources& t) {
    Failures out;
    const auto page = elements(t["jsonb/storepage_0"]);
    const size_t skills = numbered(t["json/role_kill"], "skill_").size();
    const size_t items = numbered(t["jsonb/shopitem"], "item_").size();
    for (size_t i = 0; i < page.size(); ++i) {
        const int item = intOr(*page[i], "itemid", -99999);
        // One field covers several kinds of goods, told apart by range: three special negative
        // ids, skills from 0, shop items from 1000 and parts 1500 to 1549. A missing id reads as
        // -99999 and falls in none.
        const bool known = item == -100 || item == -101 || item == -102 ||
                           (item >= 0 && size_t(item) < skills) ||
                           (item >= 1000 && size_t(item - 1000) < items) || (item >= 1500 && item < 1550);
        if (!known || intOr(*page[i], "id", -1) != int(i)) {
            out.push_back(
                say("store page record ", i, ": item ", item, " is unknown or its id is no position"));
        }
        const int type = intOr(*page[i], "type", -1);
        if (type != 0 && type != 2) {
            out.push_back(say("store page record ", i, ": paid in neither gold nor crystals"));
        }
    }
    for (int band = 0; band < 8; ++band) {
        const std::string name = say("json/storebox_config_", band);
        // A missing band table reads as an empty object, so it is reported as having 0 cells.
        const auto cells = elements(t[name]);
        if (cells.size() != 9) {
            out.push_back(say(name, ": ", cells.size(), " cells, not 9"));
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            const auto list = elements(*cells[c]);
            if (list.empty()) {
                out.push_back(say(name, " cell ", c, ": nothing to deal"));
            }
            for (const Value* e : list) {
                const int record = intOr(*e, "itemid", 0);
                // Records count from 1, so 1 means page[0] and the page size itself is the last
                // valid number. The fallback 0 is rejected.
                if (record < 1 || size_t(record) > page.size()) {
                    out.push_back(
                        say(name, " cell ", c, ": ", record, " is not a 1-based store page record"));
                }
            }
        }
    }
    const auto gear = elements(t["jsonb/ins_equip"]);
    if (gear.size() != 50) {
        out.push_back(say("jsonb/ins_equip.json: ", gear.size(), " records, not one per weapon"));
    }
    for (size_t w = 0; w < gear.size(); ++w) {
        // Position w stands for weapon 500 + w, and its record must name the matching part: record
        // 13 needs 1513.
        if (intOr(*gear[w], "equip_id", -1) != 1500 + int(w) || intOr(*gear[w], "group", 0) <= 0) {
            out.push_back(say("dungeon gear ", w, ": does not sell parts of weapon ", 500 + w));
        }
    }
    std::map<int, int> rows;
    for (const Value* row : elements(t["jsonb/wenponup"])) {
        // A row that is not an array, has fewer than five columns or does not start with an int
        // gets grade -1 and is reported below.
        const int grade = row->IsArray() && row->Size() >= 5 && (*row)[0].IsInt() ? (*row)[0].GetInt() : -1;
        if (grade < 0 || grade > 5) {
            out.push_back("weapon upgrades: a row of no grade 0..5");
            continue;
        }
        ++rows[grade];
    }
    // Asking rows for a grade that never appeared creates it with 0, so a grade without any row is
    // reported as well.
    for (int grade = 0; grade < 6; ++grade) {
        if (rows[grade] < 10) {
            out.push_back(
                say("weapon upgrades: grade ", grade, " has ", rows[grade], " steps, fewer than 10"));
        }
    }
    const auto rewards = elements(t["json/ins_reward"]);
    for (size_t i = 0; i < rewards.size(); ++i) {
        const int level = intOr(*rewards[i], "equip_lv", 0);
        if (level < 1 || level > 10 || intOr(*rewards[i], "equip", 0) <= 0) {
            out.push_back(say("dungeon reward ", i, ": part level is not 1..10 or its count is not above 0"));
        }
    }
    return out;
}

// Two independent checks: the store catalogue must be well formed and hold the goods listed below,
// and the event must be complete.
Failures catalogueAndEventAreWhole(const TableSources& t) {
    Failures out;
    std::set<std::string> ids;
    for (const Value* r : elements(t["storeassets/store2"])) {
        const std::string id = textOr(*r, "itemid");
        // Price and pay type must be ints, while the name and description only need to be present.
        if (!isInt(field(*r, "price")) || !isInt(field(*r, "paytype")) || !field(*r, "name") ||
            !field(*r, "des")) {
            out.push_back(say("store goods \"", id, "\": a field missing or of the wrong type"));
        }
        for (const Value* g : elements(field(*r, "get"))) {
            if (textOr(*g, "itemid").empty() || !isInt(field(*g, "getnum"))) {
                out.push_back(say("store pack \"", id, "\": a content line without item or count"));
            }
        }
        // insert() both records the id for the search below and shows by .second whether it was
        // already there.
        if (!ids.insert(id).second) {
            out.push_back(say("store goods \"", id, "\": listed twice"));
        }
    }
    std::vector<std::string> wanted = {"item_good_refresh_store", "item_good_wpgift0",  "item_good_wpgift1",
                                       "item_good_daygift",       "item_good_player_4", "item_good_firstgift",
                                       "item_good_reborn1",       "item_good_reborn2",  "item_good_reborn4"};
    // Adds four gold packs and four crystal packs, numbered 0 to 3, but only the store boxes 0 to
    // 2.
    for (int k = 0; k < 4; ++k) {
        wanted.push_back(say("item_good_newgoldpack_", k));
        wanted.push_back(say("item_good_newcrystalpack_", k));
        if (k < 3) {
            wanted.push_back(say("item_good_storebox_", k));
        }
    }
    for (const std::string& id : wanted) {
        if (!ids.count(id)) {
            out.push_back(say("store goods \"", id, "\": missing"));
        }
    }
    const Value& event = t["activitys/Guoqing"];
    // rfind with start 0 can match only at the beginning, so it tests for a prefix. A missing text
    // reads as empty and fails.
    if (textOr(event, "storekey") != "guoqingactivity" || textOr(event, "startday").rfind("2016-", 0) != 0 ||
        !field(event, "isRepeat") || !field(event, "isRepeat")->IsBool() ||
        intOr(event, "longtime", 0) <= 0 || textOr(event, "activityname").empty() ||
        !field(event, "activitydes") || !field(event, "activitytype")) {
        out.push_back("national-day event: a field missing, or not the 2016 \"guoqingactivity\"");
    }
    const std::set<std::string> keys = {"pass_guanqia", "pass_ta", "payrmb", "payrmb_guoqing",
                                        "pass_mission"};
    const auto tasks = elements(field(event, "activitys"));
    if (tasks.empty() || tasks.size() > 4) {
        out.push_back("national-day event: not 1..4 tasks (the save data keeps four flags)");
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
        // Rewards and their counts are paired by position, so the arrays must be equally long.
        // Both may be absent, which gives 0 on each side.
        if (!keys.count(textOr(*tasks[i], "key")) || intOr(*tasks[i], "num", 0) <= 0 ||
            ints(*tasks[i], "reward").size() != ints(*tasks[i], "rewardcount").size() ||
            textOr(*tasks[i], "name").empty() || !field(*tasks[i], "des")) {
            out.push_back(
                say("national-day task ", i, ": unknown progress key, no target or unpaired rewards"));
        }
    }
    return out;
}

// Whole numbers written with a fraction ("5.0") fail the loaders' integer fields.
void findFractions(const Value& v, const std::string& where, Failures& out) {
    // rapidjson stores 5 as an int but 5.0 as a double, so the type shows how the number was
    // written.
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        // Cutting off the fraction changes 2.5 to 2, so a real fraction differs and passes; 5.0
        // stays equal and is reported.
        if (d == double(int64_t(d))) {
            out.push_back(where + ": the whole number " + std::to_string(int64_t(d)) + " has a fraction");
        }
    } else if (v.IsArray()) {
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
            // The path grows with each level, so a failure names the exact spot in the form
            // table[3].member.
            findFractions(v[i], where + "[" + std::to_string(i) + "]", out);
        }
    } else if (v.IsObject()) {
        for (const JsonMember& m : members(v)) {
            findFractions(*m.value, where + "." + m.name, out);
        }
    }
}

Failures wholeNumbersAreIntegers(const TableSources& t) {
    Failures out;
    // Walks every loaded table by name, so a new file is covered without a change here.
    for (const std::string& name : t.names()) {
        findFractions(t[name], name, out);
    }
    return out;
}

// The art makes one armature or movement per distinct name, so the names follow a pattern.
Failures effectNamesAreFewAndRegular(const TableSources& t) {
    Failures out;
    // Indexed by the skill's attribute. Attributes 3 to 7 share one family, which keeps the number
    // of distinct effects down.
    const char* const families[] = {"fire", "thunder", "ice", "plain", "plain", "plain", "plain", "plain"};
    std::set<std::string> effects;
    const auto skills = numbered(t["json/role_kill"], "skill_");
    for (size_t i = 0; i < skills.size(); ++i) {
        const std::string effect = textOr(*skills[i], "skill_act");
        const int attribute = intOr(*skills[i], "attribute", -1);
        const int stars = intOr(*skills[i], "starNum", 0);
        // Attribute 1 with 2 stars wants "skill_thunder_2", and a negative star count is taken as
        // 3. An attribute outside 0..7 wants "?", so a non-empty effect there is reported. Skill
        // 38 keeps a name of its own, which namedIdsExist also demands.
        const std::string want = i == 38 ? "skill_38"
                                 : attribute >= 0 && attribute < 8
                                     ? say("skill_", families[attribute], "_", stars < 0 ? 3 : stars)
                                     : "?";
        if (!effect.empty() && effect != want) {
            out.push_back(say("skill_", i, ": effect \"", effect, "\" is not \"", want, "\""));
        }
        // An empty effect goes into the set like any other name, so it takes up one of the 14
        // places allowed below.
        effects.insert(effect);
        const std::string buff = textOr(*skills[i], "buff_act");
        if (!buff.empty() && buff != "buff_6" && buff != "buff_7" && buff != "buff_10" && buff != "buff_12") {
            out.push_back(say("skill_", i, ": buff \"", buff, "\" is no movement of the buff armature"));
        }
    }
    if (effects.size() > 14) {
        out.push_back(
            say("json/role_kill.json: ", effects.size() - 1, " effects; one per attribute and tier"));
    }
    const Value& kills = t["json/monster_kill"];
    // Monsters may only reuse effects, so this loop needs the set that the skill loop has
    // completed.
    for (const JsonMember& m : members(kills)) {
        for (const Value* act : elements(field(*m.value, "info"))) {
            const std::string effect = textOr(*act, "skill_act");
            if (!effect.empty() && !effects.count(effect)) {
                out.push_back(say("monster ", m.name, ": effect \"", effect, "\" is no skill's effect"));
            }
            if (!textOr(*act, "buff_act").empty()) {
                out.push_back(say("monster ", m.name, ": a buff on a monster's act"));
            }
        }
    }
    return out;
}

// A stage passes in two cases: it has no boss and its style is not 2, or its style is 2 and a boss
// stands in the last wave.
Failures bossesFightOnBossStages(const TableSources& t) {
    Failures out;
    const auto monsters = numbered(t["json/monster"], "Mons_");
    const auto stages = elements(t["json/stage"]);
    for (size_t i = 0; i < stages.size(); ++i) {
        bool boss = false;
        bool lastIsBoss = false;
        const auto waves = elements(field(*stages[i], "monsArray"));
        for (size_t w = 0; w < waves.size(); ++w) {
            for (const Value* group : elements(*waves[w])) {
                for (const Value* m : elements(*group)) {
                    // Positions out of range count as no boss here instead of being reported,
                    // since checkWaves already does that. The range tests also guard the index.
                    // Kind 1 is the boss.
                    const bool isBoss = m->IsInt() && m->GetInt() >= 0 &&
                                        size_t(m->GetInt()) < monsters.size() &&
                                        intOr(*monsters[size_t(m->GetInt())], "typeid", -1) == 1;
                    boss |= isBoss;
                    // w + 1 is used because waves.size() - 1 would invite trouble with an unsigned
                    // size.
                    lastIsBoss |= isBoss && w + 1 == waves.size();
                }
            }
        }
        const bool style = intOr(*stages[i], "style", 0) == 2;
        if (boss != style || boss != lastIsBoss) {
            out.push_back(say("stage ", i,
                              boss ? ": a boss outside the last wave, or no boss style"
                                   : ": boss style without a boss"));
        }
    }
    return out;
}

} // namespace

// Keys are paths relative to the folder without the extension, such as "json/stage", so the rules
// depend on the folder layout as well as on the file names.
TableSources TableSources::read(const std::filesystem::path& folder) {
    TableSources sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::string rel = std::filesystem::relative(entry.path(), folder).string();
        // Cuts off the five characters of ".json", which the extension test above has proved to be
        // there.
        rel.resize(rel.size() - 5);
        sources.replace(rel, readFileText(entry.path()));
    }
    return sources;
}

// An unknown name gives an empty object instead of an error, so a missing table shows up through
// the count and minimum checks of the rules. The object is static, so the returned reference stays
// valid after the call.
const rapidjson::Value& TableSources::operator[](const std::string& name) const {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    const auto found = _tables.find(name);
    return found == _tables.end() ? empty : *found->second;
}

std::vector<std::string> TableSources::names() const {
    std::vector<std::string> list;
    for (const auto& [name, doc] : _tables) {
        list.push_back(name);
    }
    return list;
}

// Adds a table or swaps an existing one, which lets a test put altered JSON in place of a loaded
// table. Do not keep Value pointers into the old table across this call.
void TableSources::replace(const std::string& name, const std::string& json) {
    auto doc = std::make_shared<rapidjson::Document>();
    doc->Parse(json.c_str());
    // EXPECT does not stop the function, so a text that fails to parse marks the test as failed
    // and its document is still stored.
    EXPECT_FALSE(doc->HasParseError()) << name << " does not parse at byte " << doc->GetErrorOffset();
    _tables[name] = doc;
}

// The list is built on the first call and shared afterwards. A new rule function has no effect
// until it gets a row here, with a title that says what it demands.
const std::vector<TableRule>& tableRules() {
    static const std::vector<TableRule> rules = {
        {"ids are positions: 60 skills, shop items 1000 + position, 50 weapons then their 50 parts",
         idsArePositions},
        {"the ids the code names exist", namedIdsExist},
        {"skills fit their characters: marks, groups, slots and the starter grants",
         skillsFitTheirCharacters},
        {"monsters: a plan, a divisor, damage kinds 0..7 and a skill act for every action", monstersAreWhole},
        {"stages: waves of monsters, a battle map, box kinds 0..6, a place name, the tutorial fight",
         stagesAreWhole},
        {"dungeon tasks: 15, cells on the 7 x 8 board, aims of mission kinds", dungeonsAreWhole},
        {"shops and place names name what exists", shopsAndPlacesAreWhole},
        {"store pages, store boxes, dungeon gear, upgrades and dungeon rewards name records", storeIsWhole},
        {"the store catalogue and the national-day event hold every field the readers want",
         catalogueAndEventAreWhole},
        {"whole numbers are written as JSON integers", wholeNumbersAreIntegers},
        {"effect names are few and regular: one per attribute and tier", effectNamesAreFewAndRegular},
        {"bosses fight in the last wave of boss stages", bossesFightOnBossStages},
    };
    return rules;
}

} // namespace tessel::test
