/*
 * Holds the game's parameter tables behind one shared object and answers lookups in them. loadAll
 * runs the loaders of kLoaders in order and stops at the first that fails; until a table is
 * loaded, lookups in it find nothing. Most getters hand out pointers into the tables, found either
 * by position or by the record's own id, and return null for a bad key. Such pointers hold only
 * until that table is loaded again or the instance is destroyed. getItemInfo and getPlaceName
 * combine several tables and copy their answer out.
 */
#include "data/ParamMgr.h"

#include <algorithm>
#include <iterator>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ResMgr.h"

using tessel::log;

namespace {

// Created by the first getInstance call and owned here until destroyInstance.
ParamMgr* s_instance = nullptr;

// The order is a dependency: loadSkills must precede loadRoleSkills, which looks up skills. The
// names serve only the log line in loadAll, so the %d in the player entry is printed as it stands.
const ParamMgr::Loader kLoaders[] = {
    {"role armatures", &ParamMgr::loadRoleRes},
    {"element states", &ParamMgr::loadStateRes},
    {"special elements", &ParamMgr::loadSpecialEleRes},
    {"json/monster.json", &ParamMgr::loadMonsters},
    {"json/monster_kill.json", &ParamMgr::loadMonsterKills},
    {"json/stage.json", &ParamMgr::loadStages},
    {"jsonb/shopitem.b", &ParamMgr::loadShopItems},
    {"json/role_kill.json", &ParamMgr::loadSkills},
    {"jsonb/role_equip.b", &ParamMgr::loadEquips},
    {"jsonb/player_%d.b", &ParamMgr::loadPlayerAttrs},
    {"json/role_attrib.json", &ParamMgr::loadRoleSkills},
    {"json/shop_attr.json", &ParamMgr::loadShopAttrs},
    {"json/stage_name.json", &ParamMgr::loadStageNames},
    {"jsonb/storepage_0.b", &ParamMgr::loadStorePages},
    {"jsonb/wenponup.b", &ParamMgr::loadWeaponUpgrades},
    {"box rules", &ParamMgr::loadBoxConfig},
    {"json/instance.json", &ParamMgr::loadInstanceTasks},
    {"json/ins_reward.json", &ParamMgr::loadInstanceRewards},
    {"jsonb/ins_equip.b", &ParamMgr::loadInsEquips},
};

// Lookup by position with a log line on a miss. The negative test comes first, because a negative
// index cast to size_t would turn into a huge number. The pointer refers into the list itself.
template <class T> const T* at(const std::vector<T>& list, int index, const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        log("tables: no %s %d (the table holds %zu)", what, index, list.size());
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}

// Lookup by id, walking the list from the front, so the first of two equal ids wins. It stays
// silent on a miss and leaves logging to the caller.
template <class T> const T* byId(const std::vector<T>& list, int id) {
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const T& record) { return record.id == id; });
    return found == list.end() ? nullptr : &*found;
}

} // namespace

std::span<const ParamMgr::Loader> ParamMgr::loaders() {
    return kLoaders;
}

ParamMgr* ParamMgr::getInstance() {
    if (!s_instance) {
        s_instance = new ParamMgr();
    }
    return s_instance;
}

// Ends the life of every pointer the getters have returned. Clearing s_instance lets a later
// getInstance start again with a new object whose tables must be loaded anew.
void ParamMgr::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// Tables loaded before the failing one keep their new content; those after it are not touched.
bool ParamMgr::loadAll() {
    for (const Loader& loader : loaders()) {
        if (!(this->*loader.run)()) {
            log("tables: loading stopped at %s", loader.name);
            return false;
        }
    }
    return true;
}

const RoleRes* ParamMgr::getRoleRes(int roleId) const {
    return at(_roleRes, roleId, "character");
}

const ElementStateRes* ParamMgr::getStateRes(int index) const {
    return at(_stateRes, index, "element state");
}

const SpecialEleRes* ParamMgr::getSpecialEleRes(int type) const {
    return at(_specialEleRes, type - param_counts::kFirstSpecialType, "special element (type - 5)");
}

const MonsterParam* ParamMgr::getMonster(int position) const {
    return at(_monsters, position, "monster");
}

const MonsterSkillActs* ParamMgr::getMonsterKill(int position) const {
    return at(_monsterKills, position, "monster skill entry");
}

const StageParam* ParamMgr::getStage(int index) const {
    // The endless and dungeon stages live outside _stages and are reached by -1 and -2. The flag
    // is checked first, so their members are not handed out before they have been filled.
    if (index == -1 || index == -2) {
        if (!_hasSpecialStages) {
            log("tables: stage %d asked before the stages were loaded", index);
            return nullptr;
        }
        return index == -1 ? &_endlessStage : &_dungeonStage;
    }
    return at(_stages, index, "stage");
}

const BoxRule* ParamMgr::getBoxConfig(int type) const {
    return at(_boxRules, type, "box type");
}

const InstanceTask* ParamMgr::getInstanceTask(int index) const {
    return at(_instanceTasks, index, "dungeon task");
}

const InstanceReward* ParamMgr::getInstanceReward(int index) const {
    return at(_instanceRewards, index, "dungeon reward");
}

// Searches by the record's id, whereas getItemInfo takes the same table by position.
const ShopItemParam* ParamMgr::getShopItem(int itemId) const {
    const ShopItemParam* item = byId(_shopItems, itemId);
    if (!item) {
        log("tables: no shop item %d", itemId);
    }
    return item;
}

// The silent form, for callers such as loadRoleSkills that report a missing skill themselves.
const SkillParam* ParamMgr::findSkill(int skillId) const {
    return byId(_skills, skillId);
}

const SkillParam* ParamMgr::getSkill(int skillId) const {
    const SkillParam* skill = findSkill(skillId);
    if (!skill) {
        log("tables: no skill %d", skillId);
    }
    return skill;
}

const EquipParam* ParamMgr::getEquip(int equipId) const {
    const EquipParam* equip = byId(_equips, equipId);
    if (!equip) {
        log("tables: no weapon or part %d", equipId);
    }
    return equip;
}

const PlayerLvAttr* ParamMgr::getPlayerLvAttr(int roleId, int level) const {
    if (roleId < 0 || roleId >= param_counts::kRoles) {
        log("tables: no character %d for a level entry", roleId);
        return nullptr;
    }
    // A level out of range gets the nearest end instead of an error, so levels above kTopLevel
    // share the top entry. at() still guards against a table with fewer rows than that.
    const int entry = std::clamp(level, 0, param_counts::kTopLevel);
    return at(_playerLvAttrs[static_cast<size_t>(roleId)], entry, "level entry");
}

const InsEquip* ParamMgr::getInsEquip(int equipId) const {
    return at(_insEquips, equipId - 500, "dungeon equipment (id - 500)");
}

// The range of the id decides which table answers, and the offset within the range is a position
// in it. Nothing is written to outInfo unless the result is true.
bool ParamMgr::getItemInfo(int itemId, ItemInfo& outInfo) const {
    // The currencies have negative ids and no table row. Only id, name and icon are filled for
    // them, so the other fields keep what the caller had there. The name comes from a key such as
    // item_name_-100.
    const char* currencyIcon = itemId == -100   ? "com_goldbag.png"
                               : itemId == -101 ? "com_crystal.png"
                               : itemId == -102 ? "com_icon_jingqi.png"
                                                : nullptr;
    if (currencyIcon) {
        outInfo.id = itemId;
        outInfo.name = ResMgr::getInstance()->text(tessel::joinText("item_name_", itemId));
        outInfo.icon = currencyIcon;
        return true;
    }
    const EquipParam* equip = nullptr;
    if (itemId >= 0 && itemId < 500) {
        const SkillParam* skill = at(_skills, itemId, "skill");
        if (!skill) {
            return false;
        }
        // The fourth value differs by kind: the attribute for a skill, the type id for a shop item
        // and the character id for a weapon or part.
        outInfo = {skill->id,   skill->priceType,   skill->price, skill->attribute,
                   skill->name, skill->description, skill->icon};
        return true;
    }
    if (itemId >= 500 && itemId < 500 + param_counts::kWeapons) {
        equip = at(_equips, itemId - 500, "weapon (id - 500)");
    } else if (itemId >= 1000 && itemId < 1500) {
        const ShopItemParam* item = at(_shopItems, itemId - 1000, "shop item (id - 1000)");
        if (!item) {
            return false;
        }
        outInfo = {item->id,   item->priceType,   item->price,  item->typeId,
                   item->name, item->description, item->picName};
        return true;
    } else if (itemId >= 1500 && itemId < 1500 + param_counts::kWeapons) {
        // Parts follow the weapons in _equips, starting at row 50: id 1500 reads row 50 and id
        // 1503 reads row 53.
        equip = at(_equips, itemId - 1450, "weapon part (id - 1450)");
    } else {
        log("tables: item id %d is of no kind", itemId);
        return false;
    }
    if (!equip) {
        return false;
    }
    outInfo = {equip->id,   equip->priceType,   equip->price,  equip->roleId,
               equip->name, equip->description, equip->picName};
    return true;
}

// Stage names take precedence over shops with the same place id. A shop's name comes from its
// position, so the third shop reads shopname_2. An id found in neither gives an empty string
// without a log line.
std::string ParamMgr::getPlaceName(int placeId) const {
    const auto stage = _stageNames.find(placeId);
    if (stage != _stageNames.end()) {
        return stage->second;
    }
    for (size_t p = 0; p < _shopAttrs.size(); ++p) {
        if (_shopAttrs[p].location == placeId) {
            return ResMgr::getInstance()->text(tessel::joinText("shopname_", p));
        }
    }
    return std::string();
}
