// The battle tables: monsters, their skill acts, stages (with the endless and dungeon stages), dungeon
// tasks and dungeon rewards.
#include <string>

#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/TableReader.h"
#include "data/TextUtils.h"

using Value = TableReader::Value;

namespace {

// "monsArray": waves of groups of monster positions, each naming a monster of json/monster.json.
std::vector<StageWave> readWaves(TableReader& reader, const Value& object, size_t monsterCount) {
    // Reads three nested arrays: [[[0, 3], [5]]] is one wave with two groups, the first of two
    // monsters. After a failure the result may be partly filled, so callers must ask reader.ok()
    // before keeping it.
    std::vector<StageWave> waves;
    const Value* list = reader.array(object, "monsArray");
    if (!list) {
        return waves;
    }
    waves.reserve(list->Size());
    for (rapidjson::SizeType w = 0; w < list->Size() && reader.ok(); ++w) {
        const TableLabel waveLabel("monsArray", w);
        const Value* wave = reader.arrayOf(&(*list)[w], waveLabel);
        if (!wave) {
            break;
        }
        StageWave groups;
        groups.reserve(wave->Size());
        for (rapidjson::SizeType g = 0; g < wave->Size() && reader.ok(); ++g) {
            const TableLabel groupLabel = waveLabel.at(g);
            const Value* group = reader.arrayOf(&(*wave)[g], groupLabel);
            if (!group) {
                break;
            }
            std::vector<int32_t> monsters;
            monsters.reserve(group->Size());
            for (rapidjson::SizeType m = 0; m < group->Size(); ++m) {
                const TableLabel label = groupLabel.at(m);
                const int32_t position = reader.numberAsIntOf(&(*group)[m], label);
                // Positions count from 0, so with 40 monsters 0..39 pass. Asking ok() first keeps
                // an element that already failed to read from being reported a second time as out
                // of range.
                if (reader.ok() && (position < 0 || static_cast<size_t>(position) >= monsterCount)) {
                    reader.fail(label,
                                tessel::joinText("monster ", position, " is not in json/monster.json (",
                                                 monsterCount, " monsters)"));
                }
                // Also reached after a failure; the bad position is harmless because the callers
                // drop the whole result.
                monsters.push_back(position);
            }
            groups.push_back(std::move(monsters));
        }
        waves.push_back(std::move(groups));
    }
    return waves;
}

std::vector<std::string> readStrings(TableReader& reader, const Value& object, const char* key) {
    // A null list skips the loop and gives an empty vector. Errors stay in the reader, which both
    // callers ask before they keep the stage.
    std::vector<std::string> texts;
    const Value* list = reader.array(object, key);
    for (rapidjson::SizeType i = 0; list && i < list->Size(); ++i) {
        texts.push_back(reader.stringOf(&(*list)[i], TableLabel(key, i)));
    }
    return texts;
}

// Element 0 of the endless or dungeon stage file; the fields the file does not give keep the defaults.
bool readSpecialStage(const char* file, bool endless, size_t monsterCount, TableScratch* scratch,
                      StageParam& outStage) {
    TableReader reader(file, false, scratch);
    const std::vector<const Value*> elements = reader.elements(true);
    // Must come before elements[0] is dereferenced, since a failed read need not have delivered an
    // element.
    if (!reader.ok()) {
        return false;
    }
    reader.setMember("0");
    const Value& object = *elements[0];
    StageParam stage;
    stage.id = reader.numberAsInt(object, "id");
    stage.waves = readWaves(reader, object, monsterCount);
    // The dungeon stage takes only its id and waves from the file, so its names and awards stay at
    // the defaults of StageParam.
    if (endless) {
        stage.names = readStrings(reader, object, "stageName");
        stage.awardExp = reader.numberAsInt(object, "award_exp");
        stage.awardGold = reader.numberAsInt(object, "award_gold");
    }
    if (!reader.ok()) {
        return false;
    }
    // Written only after every read succeeded, so on failure the caller's stage is untouched.
    outStage = std::move(stage);
    return true;
}

} // namespace

// Builds the table in a local vector and moves it into _monsters only when every row was read, so
// a failed load leaves the earlier table in place. Must run before loadStages, which checks its
// monster positions against the size of _monsters.
bool ParamMgr::loadMonsters() {
    TableReader reader("json/monster.json", false, &_tableScratch);
    std::vector<MonsterParam> monsters;
    // The order of these members becomes the order of _monsters, and that position, not the "id"
    // field, is what the stages' "monsArray" refers to.
    const std::vector<const Value*> members = reader.numberedMembers("Mons_");
    monsters.reserve(members.size());
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("Mons_", n);
        const Value& o = *members[n];
        MonsterParam m{};
        m.id = reader.numberAsInt(o, "id");
        m.typeId = reader.numberAsInt(o, "typeid");
        m.rank = reader.numberAsInt(o, "rank");
        m.minAtt = reader.number(o, "minatt");
        m.maxAtt = reader.number(o, "maxatt");
        m.hp = reader.number(o, "hp");
        m.exper = reader.numberAsInt(o, "exper");
        m.runPro = reader.number(o, "runpro");
        m.minGold = reader.numberAsInt(o, "mingold");
        m.maxGold = reader.numberAsInt(o, "maxgold");
        m.aniName = reader.string(o, "aniname");
        m.name = reader.string(o, "name");
        m.zoom = reader.number(o, "zoom");
        m.designSize = reader.number(o, "designSize");
        m.designType = reader.integer(o, "design_type");
        m.mAttR = reader.integer(o, "m_att_r");
        // The value is judged only if the read worked, so a failed read of the field is not
        // reported again as a bad divisor.
        if (reader.ok() && m.mAttR <= 0) {
            reader.fail("m_att_r", tessel::joinText("is ", m.mAttR, "; the balance formulas divide by it"));
        }
        m.rAttM = reader.integer(o, "r_att_m");
        if (const Value* drops = reader.array(o, "dropnums")) {
            m.drops.reserve(drops->Size());
            for (rapidjson::SizeType i = 0; i < drops->Size() && reader.ok(); ++i) {
                const TableLabel label("dropnums", i);
                if (const Value* d = reader.objectOf(&(*drops)[i], label)) {
                    // The braces fill the entry by position, so the id has to stay ahead of the
                    // chance both here and in the struct. The "def" entries below follow the same
                    // rule with id and hurt.
                    m.drops.push_back({reader.numberAsIntOf(reader.find(*d, "id"), label.dot("id")),
                                       reader.numberOf(reader.find(*d, "pro"), label.dot("pro"))});
                }
            }
        }
        if (const Value* defences = reader.array(o, "def")) {
            m.defences.reserve(defences->Size());
            for (rapidjson::SizeType i = 0; i < defences->Size() && reader.ok(); ++i) {
                const TableLabel label("def", i);
                if (const Value* d = reader.objectOf(&(*defences)[i], label)) {
                    m.defences.push_back({reader.numberAsIntOf(reader.find(*d, "id"), label.dot("id")),
                                          reader.numberOf(reader.find(*d, "hurt"), label.dot("hurt"))});
                }
            }
        }
        if (const Value* plan = reader.array(o, "attlogic")) {
            m.attacks.reserve(plan->Size());
            for (rapidjson::SizeType i = 0; i < plan->Size() && reader.ok(); ++i) {
                const TableLabel label("attlogic", i);
                const Value* a = reader.objectOf(&(*plan)[i], label);
                if (!a) {
                    break;
                }
                MonsterAttack attack{};
                const Value* next = reader.find(*a, "next");
                // Absence is decided here, before any number is read: no "next" gives -1. A "next"
                // written as -1 in the table looks the same afterwards.
                attack.next = next ? reader.numberAsIntOf(next, label.dot("next")) : -1;
                attack.round = reader.numberAsIntOf(reader.find(*a, "round"), label.dot("round"));
                attack.attNum = reader.integerOf(reader.find(*a, "attNum"), label.dot("attNum"));
                // The table holds a list of ids, but only its first element is kept. The count of
                // 1 goes with the read of element 0, and a null list gives 0.
                const Value* ids = reader.arrayOf(reader.find(*a, "attid"), label.dot("attid"), 1);
                attack.attId = ids ? reader.numberAsIntOf(&(*ids)[0], label.dot("attid").at(0)) : 0;
                m.attacks.push_back(attack);
            }
        }
        monsters.push_back(std::move(m));
    }
    // The row that failed has already been pushed, so this check is what keeps a half-read monster
    // out of _monsters.
    if (!reader.ok()) {
        return false;
    }
    _monsters = std::move(monsters);
    return true;
}

// Turns each numbered member into a map from act id to its animation and sound names. The maps are
// kept in member order, and the old table stays if any entry fails.
bool ParamMgr::loadMonsterKills() {
    TableReader reader("json/monster_kill.json", false, &_tableScratch);
    std::vector<MonsterSkillActs> kills;
    const std::vector<const Value*> members = reader.numberedMembers("");
    kills.reserve(members.size());
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("", n);
        MonsterSkillActs acts;
        const Value* info = reader.array(*members[n], "info");
        for (rapidjson::SizeType i = 0; info && i < info->Size() && reader.ok(); ++i) {
            const TableLabel label("info", i);
            const Value* entry = reader.objectOf(&(*info)[i], label);
            if (!entry) {
                break;
            }
            const int32_t actId = reader.integerOf(reader.find(*entry, "act_id"), label.dot("act_id"));
            MonsterSkillAct act;
            act.roleAct = reader.stringOf(reader.find(*entry, "role_act"), label.dot("role_act"));
            act.buffAct = reader.stringOf(reader.find(*entry, "buff_act"), label.dot("buff_act"));
            act.skillAct = reader.stringOf(reader.find(*entry, "skill_act"), label.dot("skill_act"));
            act.musicId = reader.stringOf(reader.find(*entry, "music_id"), label.dot("music_id"));
            acts.emplace(actId, std::move(act)); // the first entry of an id counts
        }
        // Pushed even when "info" gave no acts, so an empty map holds the place and later members
        // keep their positions.
        kills.push_back(std::move(acts));
    }
    if (!reader.ok()) {
        return false;
    }
    _monsterKills = std::move(kills);
    return true;
}

// Loads three files as one unit: the stage list, the endless stage and the dungeon stage. Needs
// loadMonsters first, because with an empty _monsters any position in a wave is out of range.
bool ParamMgr::loadStages() {
    TableReader reader("json/stage.json", false, &_tableScratch);
    std::vector<StageParam> stages;
    const std::vector<const Value*> elements = reader.elements(true);
    stages.reserve(elements.size());
    for (size_t n = 0; n < elements.size() && reader.ok(); ++n) {
        reader.setMember("", n);
        const Value& o = *elements[n];
        StageParam s;
        s.id = reader.numberAsInt(o, "id");
        s.waves = readWaves(reader, o, _monsters.size());
        s.names = readStrings(reader, o, "stageName");
        s.awardExp = reader.numberAsInt(o, "award_exp");
        s.awardGold = reader.numberAsInt(o, "award_gold");
        s.description = reader.string(o, "stage_des");
        // The table writes a line break as the two characters backslash and n; they become one
        // real newline here, so "Beware\nBoss" shows on two lines.
        replaceAll(s.description, "\\n", "\n");
        s.needBiaoqi = reader.integer(o, "need_biaoqi");
        s.style = reader.integer(o, "style");
        s.boxMonsMonsId = reader.integer(o, "boxmons_monsid");
        s.boxMonsId = reader.integer(o, "boxmons_id");
        s.roleLv = reader.integer(o, "role_lv");
        s.goldPer = reader.integer(o, "gold_per");
        s.expPer = reader.integer(o, "exp_per");
        const std::vector<int32_t> weaponIds = reader.integers(o, "arr_weapon_id", 4);
        const std::vector<int32_t> weaponLvs = reader.integers(o, "arr_weapon_lv", 4);
        // The two lists are parallel: slot i takes its id from one and its level from the other.
        // ok() is asked before indexing because a failed read need not return four values.
        for (size_t i = 0; i < 4 && reader.ok(); ++i) {
            s.weaponIds[i] = weaponIds[i];
            s.weaponLvs[i] = weaponLvs[i];
        }
        const std::vector<int32_t> boxIds = reader.integers(o, "boxid");
        // Asked for with the length of "boxid", since entry i of one list belongs to entry i of
        // the other. For boxid [3, 7] and boxpro [20, 5], boxChances[3] becomes 20 and
        // boxChances[7] becomes 5, while the other types keep their default. If a type is listed
        // twice, the later chance replaces the earlier.
        const Value* boxPro = reader.array(o, "boxpro", boxIds.size());
        for (size_t i = 0; i < boxIds.size() && boxPro && reader.ok(); ++i) {
            // The type is used as an index into boxChances, so it has to be checked before the
            // write below. The message spells the range out as text and must be changed together
            // with kBoxTypes.
            if (boxIds[i] < 0 || boxIds[i] >= param_counts::kBoxTypes) {
                reader.fail(TableLabel("boxid", i),
                            tessel::joinText("box type ", boxIds[i], " is not 0..25"));
                break;
            }
            s.boxChances[static_cast<size_t>(boxIds[i])] =
                reader.numberOf(&(*boxPro)[static_cast<rapidjson::SizeType>(i)], TableLabel("boxpro", i));
        }
        stages.push_back(std::move(s));
    }
    if (!reader.ok()) {
        return false;
    }
    StageParam endless;
    StageParam dungeon;
    // These readers use the same _tableScratch as the one above. All that is needed from the stage
    // list has been copied into stages by now, and nothing below reads from the first reader.
    if (!readSpecialStage("json/stage_nostop.json", true, _monsters.size(), &_tableScratch, endless) ||
        !readSpecialStage("json/instance_stage.json", false, _monsters.size(), &_tableScratch, dungeon)) {
        return false;
    }
    // Nothing is stored until all three files have been read, so the stage list never changes
    // without its two special stages, and _hasSpecialStages is set only once both are there.
    _stages = std::move(stages);
    _endlessStage = std::move(endless);
    _dungeonStage = std::move(dungeon);
    _hasSpecialStages = true;
    return true;
}

bool ParamMgr::loadInstanceTasks() {
    TableReader reader("json/instance.json", false, &_tableScratch);
    std::vector<InstanceTask> tasks;
    const std::vector<const Value*> elements = reader.elements(true);
    tasks.reserve(elements.size());
    for (size_t n = 0; n < elements.size() && reader.ok(); ++n) {
        reader.setMember("", n);
        const Value& o = *elements[n];
        InstanceTask t{};
        t.id = reader.numberAsInt(o, "id");
        t.type = reader.numberAsInt(o, "type");
        t.step = reader.numberAsInt(o, "step");
        t.content = reader.numberAsInt(o, "content");
        t.saying = reader.string(o, "saying");
        const Value* cells = reader.array(o, "Array");
        for (rapidjson::SizeType i = 0; cells && i < cells->Size() && reader.ok(); ++i) {
            const TableLabel label("Array", i);
            // Each cell is a pair of row then column, and the count of 2 goes with the reads of
            // elements 0 and 1.
            const Value* cell = reader.arrayOf(&(*cells)[i], label, 2);
            if (!cell) {
                break;
            }
            const int32_t row = reader.numberAsIntOf(&(*cell)[0], label.at(0));
            const int32_t column = reader.numberAsIntOf(&(*cell)[1], label.at(1));
            if (reader.ok() && (row < 0 || row >= param_counts::kBoardRows || column < 0 ||
                                column >= param_counts::kBoardColumns)) {
                // The board size in this message is plain text, so it has to follow any change of
                // kBoardRows or kBoardColumns.
                reader.fail(label, tessel::joinText("cell (", row, ", ", column, ") is off the 7 x 8 board"));
            }
            // Row and column go into two parallel vectors that must grow together: [[2, 5], [0,
            // 3]] gives firstValues {2, 0} and secondValues {5, 3}.
            t.firstValues.push_back(row);
            t.secondValues.push_back(column);
        }
        const Value* aims = reader.array(o, "aim");
        for (rapidjson::SizeType i = 0; aims && i < aims->Size() && reader.ok(); ++i) {
            const TableLabel label("aim", i);
            if (const Value* aim = reader.objectOf(&(*aims)[i], label)) {
                // The two reads are function arguments, so their order is not fixed by the
                // language; each carries its own label and does not depend on the other.
                t.aims.emplace_back(reader.numberAsIntOf(reader.find(*aim, "id"), label.dot("id")),
                                    reader.numberAsIntOf(reader.find(*aim, "num"), label.dot("num")));
            }
        }
        tasks.push_back(std::move(t));
    }
    if (!reader.ok()) {
        return false;
    }
    // Reached only with every task complete, so a bad cell or aim in one task rejects the whole
    // file and leaves the previous tasks in use.
    _instanceTasks = std::move(tasks);
    return true;
}

bool ParamMgr::loadInstanceRewards() {
    TableReader reader("json/ins_reward.json", false, &_tableScratch);
    std::vector<InstanceReward> rewards;
    const std::vector<const Value*> elements = reader.elements(true);
    rewards.reserve(elements.size());
    for (size_t n = 0; n < elements.size() && reader.ok(); ++n) {
        reader.setMember("", n);
        const Value& o = *elements[n];
        InstanceReward r{};
        r.stage = reader.numberAsInt(o, "stage");
        r.exp = reader.numberAsInt(o, "exp");
        r.gold = reader.numberAsInt(o, "gold");
        r.equip = reader.numberAsInt(o, "equip");
        r.equipLv = reader.numberAsInt(o, "equip_lv");
        // Both ends are allowed: 1 and 10 pass, 0 and 11 stop the load. The level is tested only
        // after clean reads, so an earlier error in the row is not followed by a second one here.
        if (reader.ok() && (r.equipLv < 1 || r.equipLv > 10)) {
            reader.fail("equip_lv", tessel::joinText("is ", r.equipLv, ", not 1..10 (it makes an item id)"));
        }
        rewards.push_back(r);
    }
    if (!reader.ok()) {
        return false;
    }
    // Replaces the old rewards in one step, in file order; the "stage" field is stored as it is
    // and not checked against the loaded stages.
    _instanceRewards = std::move(rewards);
    return true;
}
