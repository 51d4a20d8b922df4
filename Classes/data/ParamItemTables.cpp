// The tables of what the player owns and buys: shop items, skills, weapons and parts, character levels,
// the characters' skill slots, shops, place names, the store pages, weapon upgrades and dungeon gear.
#include <string>

#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/TableReader.h"
#include "data/UserData.h"

using Value = TableReader::Value;

namespace {

// Up to three numbers; missing places read 0.
std::array<float, 3> threeNumbers(TableReader& reader, const Value& object, const char* key) {
    // The limit of 3 keeps a longer list from writing past the array, and a null list skips the
    // loop and leaves zeros.
    std::array<float, 3> values{};
    const Value* list = reader.array(object, key);
    for (rapidjson::SizeType i = 0; list && i < list->Size() && i < 3; ++i) {
        values[i] = reader.numberOf(&(*list)[i], TableLabel(key, i));
    }
    return values;
}

// Asks the reader for four values but copies only as many as came back. After a failed read the
// rest stay 0, and the caller's own ok() check then discards the row.
std::array<int32_t, 4> fourIntegers(TableReader& reader, const Value& object, const char* key) {
    std::array<int32_t, 4> values{};
    const std::vector<int32_t> list = reader.integers(object, key, 4);
    for (size_t i = 0; i < 4 && i < list.size(); ++i) {
        values[i] = list[i];
    }
    return values;
}

// Exclusive upper bounds of the bands, in rising order; storeBoxBandOf depends on that order
// because it stops at the first one above the value.
constexpr int32_t kStoreBoxThresholds[] = {10, 19, 32, 41, 48, 64, 72, 80};

} // namespace

// Returns the first band whose threshold lies above maxPos: 9 gives 0, 10 gives 1 and 79 gives 7.
// From 80 on no threshold matches and the last band is used, so the result stays within 0..7.
int ParamMgr::storeBoxBandOf(int32_t maxPos) {
    for (int band = 0; band < 8; ++band) {
        if (maxPos < kStoreBoxThresholds[band]) {
            return band;
        }
    }
    return 7;
}

// Rows are gathered in a local list that replaces _shopItems only after the whole file has been
// read without error. A failed load thus leaves the previous table as it was. The other file
// loaders here follow the same pattern.
bool ParamMgr::loadShopItems() {
    TableReader reader("jsonb/shopitem.b", true, &_tableScratch);
    std::vector<ShopItemParam> items;
    const std::vector<const Value*> members = reader.numberedMembers("item_");
    items.reserve(members.size());
    // Stops at the first row that fails. That row may still be added half filled, which does no
    // harm because the list is dropped below.
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("item_", n);
        const Value& o = *members[n];
        ShopItemParam item{};
        item.id = reader.integer(o, "id");
        item.name = reader.string(o, "name");
        item.description = reader.string(o, "description");
        item.typeId = reader.integer(o, "typeid");
        item.typeVal = reader.integer(o, "typeVal");
        item.price = reader.integer(o, "price");
        item.priceType = reader.integer(o, "price_type");
        item.picName = reader.string(o, "pic_name");
        items.push_back(std::move(item));
    }
    if (!reader.ok()) {
        return false;
    }
    _shopItems = std::move(items);
    // Read from the member, since items has been moved from by now. front() needs at least one
    // row.
    _firstShopItemId = _shopItems.front().id;
    return true;
}

// Has to succeed before loadRoleSkills, which checks its skill ids against _skills. The row order
// matters as well: getItemInfo takes item ids 0..499 as positions in this list, while getSkill
// searches by id.
bool ParamMgr::loadSkills() {
    TableReader reader("json/role_kill.json", false, &_tableScratch);
    std::vector<SkillParam> skills;
    const std::vector<const Value*> members = reader.numberedMembers("skill_");
    skills.reserve(members.size());
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("skill_", n);
        const Value& o = *members[n];
        SkillParam s{};
        s.id = reader.integer(o, "id");
        s.name = reader.string(o, "name");
        s.description = reader.string(o, "description");
        s.attribute = reader.integer(o, "attribute");
        s.priceType = reader.integer(o, "price_type");
        s.price = reader.integer(o, "price");
        s.icon = reader.string(o, "icon");
        s.mark = reader.integer(o, "mark");
        s.starNum = reader.integer(o, "starNum");
        s.range = reader.boolean(o, "range");
        s.move = reader.boolean(o, "move");
        s.roleAct = reader.string(o, "role_act");
        s.skillAct = reader.string(o, "skill_act");
        s.buffAct = reader.string(o, "buff_act");
        s.normalVal = threeNumbers(reader, o, "normalVal");
        s.enhanceVal = threeNumbers(reader, o, "enhanceVal");
        skills.push_back(std::move(s));
    }
    if (!reader.ok()) {
        return false;
    }
    _skills = std::move(skills);
    _firstSkillId = _skills.front().id;
    return true;
}

// Loads weapons and parts into one list, then brings the saved weapons into line with it. It
// therefore needs the text table and the save data to be usable before it runs, and it writes the
// save as a side effect.
bool ParamMgr::loadEquips() {
    TableReader reader("jsonb/role_equip.b", true, &_tableScratch);
    std::vector<EquipParam> equips;
    const std::vector<const Value*> members = reader.numberedMembers("equip_");
    equips.reserve(members.size());
    ResMgr* strings = ResMgr::getInstance();
    // Both texts are fetched once ahead of the loop, as each row ends its description with one of
    // them.
    const std::string limitText = strings->text("lv_limit");
    const std::string noLimitText = strings->text("lv_nolimit");
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("equip_", n);
        const Value& o = *members[n];
        EquipParam e{};
        e.id = reader.integer(o, "id");
        e.levelLimit = reader.integer(o, "limit");
        e.name = reader.string(o, "name");
        e.description = reader.string(o, "description");
        e.priceType = reader.integer(o, "price_type");
        e.price = reader.integer(o, "price");
        e.roleId = reader.numberAsInt(o, "roleid");
        e.attrib = fourIntegers(reader, o, "attrib");
        e.lvAddMin = fourIntegers(reader, o, "lvaddmin");
        e.lvAddMax = fourIntegers(reader, o, "lvaddmax");
        e.picName = reader.string(o, "picname");
        // A limit of 0 means that there is none. The sentence becomes part of the stored
        // description, so whoever shows it, through getItemInfo for instance, gets the limit
        // without extra work.
        e.description += e.levelLimit != 0 ? formatTextWithInt(limitText, e.levelLimit) : noLimitText;
        equips.push_back(std::move(e));
    }
    if (!reader.ok()) {
        return false;
    }
    _equips = std::move(equips);
    _firstEquipId = _equips.front().id;

    // A weapon not yet upgraded takes its attributes from the table, so a table change reaches it.
    UserData* data = UserData::getInstance();
    SaveRecord& record = data->current();
    // The weapons are the first kWeapons rows and parts come after them. Taking the smaller number
    // keeps a shorter table from being read past its end.
    const size_t weapons = std::min<size_t>(param_counts::kWeapons, _equips.size());
    for (size_t w = 0; w < weapons; ++w) {
        // Level 0 and level 1 both count as not upgraded. From level 2 on the saved attack values
        // are kept, since overwriting them would undo the player's upgrades.
        if (record.weaponLv[w] <= 1) {
            for (size_t i = 0; i < 4; ++i) {
                record.weaponAttack[w][i] = _equips[w].attrib[i];
            }
        }
    }
    // Runs after every successful load, whether or not a value has changed.
    data->saveAll(true);
    return true;
}

// Reads one file per character, jsonb/player_0.b and up. The length of hp sets the number of
// levels and the other columns are read against it. The member is replaced only when all
// characters have loaded, so an error in a later file does not leave old and new levels mixed.
bool ParamMgr::loadPlayerAttrs() {
    std::array<std::vector<PlayerLvAttr>, param_counts::kRoles> lists;
    for (int role = 0; role < param_counts::kRoles; ++role) {
        TableReader reader(tessel::joinText("jsonb/player_", role, ".b"), true, &_tableScratch);
        // ok() comes first so that the root is examined only after the file itself has been read.
        if (reader.ok() && !reader.root().IsObject()) {
            reader.fail("", "the root is not an object");
        }
        if (!reader.ok()) {
            return false;
        }
        const Value& o = reader.root();
        const std::vector<int32_t> hp = reader.integers(o, "hp", 1);
        // hp.size() is passed as the required length because the loop below uses one index for all
        // the columns.
        const std::vector<int32_t> exp = reader.integers(o, "exp", hp.size());
        const std::vector<int32_t> dp = reader.integers(o, "dp", hp.size());
        std::vector<int32_t> optional[4];
        const char* const optionalKeys[4] = {"attack", "defadd", "hpadd", "def"};
        for (int k = 0; k < 4; ++k) {
            if (TableReader::has(o, optionalKeys[k])) {
                optional[k] = reader.integers(o, optionalKeys[k], hp.size());
            } else {
                // A column the file leaves out becomes zeros of the same length, so the loop below
                // needs no special case for it.
                optional[k].assign(hp.size(), 0);
            }
        }
        if (!reader.ok()) {
            return false;
        }
        for (size_t i = 0; i < hp.size(); ++i) {
            PlayerLvAttr entry{};
            entry.hp = hp[i];
            entry.dp = dp[i];
            // The experience stored with a level is that of the next row, and the last level gets
            // 0. With exp {0, 10, 25} the entries hold 10, 25 and 0.
            entry.nextExp = i + 1 < hp.size() ? exp[i + 1] : 0;
            entry.attack = optional[0][i];
            entry.defAdd = optional[1][i];
            entry.hpAdd = optional[2][i];
            entry.def = optional[3][i];
            lists[static_cast<size_t>(role)].push_back(entry);
        }
    }
    _playerLvAttrs = std::move(lists);
    // The save data's experience needs this table; it asks through a hook so that it does not depend on it.
    UserData::getInstance()->setLevelExpNeed([](int character, int level) {
        // The hook captures nothing and asks for the instance on each call, so it holds no pointer
        // that could outlive the manager. An unknown character or an empty table gives 0.
        const PlayerLvAttr* entry = ParamMgr::getInstance()->getPlayerLvAttr(character, level);
        return entry ? entry->nextExp : 0;
    });
    return true;
}

// Sorts the rows into one list per character, keeping the file's order within each. A character
// may have several rows or none.
bool ParamMgr::loadRoleSkills() {
    TableReader reader("json/role_attrib.json", false, &_tableScratch);
    std::array<std::vector<RoleSkillEntry>, param_counts::kRoles> lists;
    const std::vector<const Value*> members = reader.numberedMembers("skill_");
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("skill_", n);
        const int32_t role = reader.integer(*members[n], "roleid");
        const std::vector<int32_t> skills = reader.integers(*members[n], "skills", 3);
        // Leaves before the values are used: after a failed read skills may hold fewer than three
        // entries, and the checks below index it.
        if (!reader.ok()) {
            break;
        }
        // The chain reports the first fault it meets, and each fail ends the loop through ok().
        // The range test must come before role is used as an index into lists.
        if (role < 0 || role >= param_counts::kRoles) {
            reader.fail("roleid", tessel::joinText("character ", role, " is not 0..4"));
        } else if (!findSkill(skills[0])) {
            // findSkill looks in _skills, which is why loadSkills runs earlier in kLoaders. It is
            // used here in place of getSkill because it does not log, so the reader's message is
            // the only one.
            reader.fail("skills[0]", tessel::joinText("skill ", skills[0], " is not in json/role_kill.json"));
        } else if (skills[1] < 0 || skills[2] < 0) {
            reader.fail("skills", "a slot or group below 0");
        } else {
            lists[static_cast<size_t>(role)].push_back({skills[0], skills[1], skills[2]});
        }
    }
    if (!reader.ok()) {
        return false;
    }
    _roleSkills = std::move(lists);
    return true;
}

// The position of a shop matters beyond this table: getPlaceName builds the key of a shop's name
// from it. Reordering the file means reordering the shopname_ texts too.
bool ParamMgr::loadShopAttrs() {
    TableReader reader("json/shop_attr.json", false, &_tableScratch);
    std::vector<ShopAttr> shops;
    const std::vector<const Value*> members = reader.numberedMembers("shop_");
    shops.reserve(members.size());
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("shop_", n);
        ShopAttr shop;
        shop.location = reader.integer(*members[n], "location");
        shop.kill = reader.integers(*members[n], "kill");
        shop.medical = reader.integers(*members[n], "medical");
        shop.equip = reader.integers(*members[n], "equip");
        shops.push_back(std::move(shop));
    }
    if (!reader.ok()) {
        return false;
    }
    _shopAttrs = std::move(shops);
    return true;
}

// Fills two views of the same rows: a map for finding a name by id, and a plain list that
// remembers the file's order, which the map sorts away.
bool ParamMgr::loadStageNames() {
    TableReader reader("json/stage_name.json", false, &_tableScratch);
    std::map<int32_t, std::string> names;
    std::vector<int32_t> ids;
    const std::vector<const Value*> members = reader.numberedMembers("item_");
    ids.reserve(members.size());
    for (size_t n = 0; n < members.size() && reader.ok(); ++n) {
        reader.setMember("item_", n);
        const int32_t id = reader.integer(*members[n], "id");
        std::string name = reader.string(*members[n], "name");
        // emplace keeps the first name when an id occurs twice, while ids records each row. Rows
        // with the ids 3, 1, 3 give two names but three list entries.
        names.emplace(id, std::move(name));
        ids.push_back(id);
    }
    if (!reader.ok()) {
        return false;
    }
    _stageNames = std::move(names);
    _stageNameIds = std::move(ids);
    return true;
}

// The rows are objects read by key. loadWeaponUpgrades and loadStoreBoxConfig have arrays as rows
// instead, so they pass false to elements and check each row through arrayOf.
bool ParamMgr::loadStorePages() {
    TableReader reader("jsonb/storepage_0.b", true, &_tableScratch);
    std::vector<StorePageItem> items;
    const std::vector<const Value*> elements = reader.elements(true);
    items.reserve(elements.size());
    for (size_t n = 0; n < elements.size() && reader.ok(); ++n) {
        // These rows have no named prefix, so the number alone tells the reader which one is being
        // read.
        reader.setMember("", n);
        const Value& o = *elements[n];
        StorePageItem item{};
        item.id = reader.integer(o, "id");
        item.itemId = reader.integer(o, "itemid");
        item.num = reader.integer(o, "num");
        item.price = reader.integer(o, "price");
        item.type = reader.integer(o, "type");
        item.des = reader.string(o, "des");
        items.push_back(std::move(item));
    }
    if (!reader.ok()) {
        return false;
    }
    _storePageItems = std::move(items);
    return true;
}

// Each row is an array of grade, a number that is not kept, gold, parts and rate, in that order.
// The rows are spread over one list per grade in the order of the file.
bool ParamMgr::loadWeaponUpgrades() {
    TableReader reader("jsonb/wenponup.b", true, &_tableScratch);
    std::array<std::vector<WeaponUpgrade>, param_counts::kUpgradeGrades> lists;
    const std::vector<const Value*> elements = reader.elements(false);
    for (size_t n = 0; n < elements.size() && reader.ok(); ++n) {
        reader.setMember("", n);
        // Five cells are asked for because cells 0 to 4 are read below without further checks; a
        // null row ends the loop at once.
        const Value* row = reader.arrayOf(elements[n], "", 5);
        if (!row) {
            break;
        }
        const auto cell = [&](rapidjson::SizeType i) { return &(*row)[i]; };
        const auto label = [](size_t i) { return TableLabel("", i); };
        const int32_t grade = reader.numberAsIntOf(cell(0), label(0));
        reader.numberOf(cell(1), label(1)); // never read, but a number all the same
        const int32_t gold = reader.numberAsIntOf(cell(2), label(2));
        const int32_t parts = reader.numberAsIntOf(cell(3), label(3));
        const float rate = reader.numberOf(cell(4), label(4));
        // The grade is judged only if the cells were read properly, so an earlier error is not
        // followed by a second one about a meaningless grade.
        if (reader.ok() && (grade < 0 || grade >= param_counts::kUpgradeGrades)) {
            reader.fail("[0]", tessel::joinText("grade ", grade, " is not 0..5"));
        }
        if (!reader.ok()) {
            break;
        }
        // The second value is the row's position in the whole file, not in its grade's list. If
        // rows 0 and 1 are grade 0 and row 2 is grade 1, the first entry of grade 1 carries 2.
        lists[static_cast<size_t>(grade)].push_back({grade, static_cast<int32_t>(n), gold, 0, parts, rate});
    }
    if (!reader.ok()) {
        return false;
    }
    _weaponUpgrades = std::move(lists);
    return true;
}

// Not one of kLoaders, because the file depends on how far the current save has come. It can be
// called repeatedly: it reads a file only when maxPos has moved into another band.
bool ParamMgr::loadStoreBoxConfig() {
    const int band = storeBoxBandOf(UserData::getInstance()->current().maxPos);
    // Going from maxPos 18 to 19 changes band 1 to band 2 and loads a new file; going from 19 to
    // 20 returns here.
    if (band == _storeBoxBand) {
        return true;
    }
    TableReader reader(tessel::joinText("json/storebox_config_", band, ".json"), false, &_tableScratch);
    std::vector<std::vector<StoreBoxItem>> lists;
    const std::vector<const Value*> elements = reader.elements(false);
    lists.reserve(elements.size());
    for (size_t n = 0; n < elements.size() && reader.ok(); ++n) {
        reader.setMember("", n);
        const Value* cell = reader.arrayOf(elements[n], "");
        std::vector<StoreBoxItem> items;
        for (rapidjson::SizeType i = 0; cell && i < cell->Size() && reader.ok(); ++i) {
            const TableLabel label("", i);
            if (const Value* entry = reader.objectOf(&(*cell)[i], label)) {
                // The file gives only the item id; the second value is 1 for each entry.
                items.push_back({reader.integerOf(reader.find(*entry, "itemid"), label.dot("itemid")), 1});
            }
        }
        // Added even when empty, so a list keeps the same position as its element in the file.
        lists.push_back(std::move(items));
    }
    if (!reader.ok()) {
        return false;
    }
    // Set only after success. If a load fails, the old band and its lists stay together, and the
    // next call tries the new band again.
    _storeBoxBand = band;
    _storeBoxLists = std::move(lists);
    return true;
}

// getInsEquip finds a row by position, with id 500 as row 0, so the order of the file is part of
// its meaning.
bool ParamMgr::loadInsEquips() {
    TableReader reader("jsonb/ins_equip.b", true, &_tableScratch);
    std::vector<InsEquip> equips;
    const std::vector<const Value*> elements = reader.elements(true);
    equips.reserve(elements.size());
    for (size_t n = 0; n < elements.size() && reader.ok(); ++n) {
        reader.setMember("", n);
        const Value& o = *elements[n];
        InsEquip e{};
        e.name = reader.string(o, "name");
        e.equipId = reader.integer(o, "equip_id");
        e.group = reader.integer(o, "group");
        e.price = reader.integer(o, "price");
        e.priceType = reader.integer(o, "price_type");
        equips.push_back(std::move(e));
    }
    if (!reader.ok()) {
        return false;
    }
    _insEquips = std::move(equips);
    return true;
}
