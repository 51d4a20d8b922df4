/*
 * Keeps the weapons' owned and equipped state in memory, one entry per weapon record, and carries
 * changes to the save data, the listeners and the achievements. An entry's place in the table
 * gives its role and number, while its saved level and equipped flag are found by weapon id. The
 * first getInstance builds the entries from the parameter tables and the save. Equipping and
 * obtaining then change entry and record together, tell the listeners and save last, and the
 * queries read only the entries and tables.
 */
#include "data/WeaponMgr.h"

#include <string>

#include "2d/Node.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/TextJoin.h"
#include "data/AchieveMgr.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/GameSingleton.h"

using tessel::log;

namespace {

WeaponMgr* s_instance = nullptr;

// Indexed by a weapon's number within its role: number 4 has grade 1, number 9 grade 3.
constexpr int kGrades[WeaponMgr::kWeaponsPerRole] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
// The achievement kind that counts obtained weapons.
constexpr int kWeaponsAchievement = 2;

} // namespace

WeaponMgr* WeaponMgr::getInstance() {
    if (!s_instance) {
        // Assigned before init runs, so a getInstance call made during init finds this object
        // instead of building a second one.
        s_instance = new WeaponMgr();
        // Reset with the game's other managers (a test fixture's reset, a new run).
        GameSingletons::remember(&WeaponMgr::destroyInstance);
        s_instance->init();
    }
    return s_instance;
}

// Clearing the pointer makes the next getInstance build the entries again from the save data. Does
// nothing when no instance exists.
void WeaponMgr::destroyInstance() {
    if (s_instance) {
        GameSingletons::forget(&WeaponMgr::destroyInstance);
    }
    delete s_instance;
    s_instance = nullptr;
}

bool WeaponMgr::validRole(int roleId) {
    return roleId >= 0 && roleId < kRoles;
}

// Rebuilds each entry from the tables and the save. Level repairs go into the current record only;
// a later save writes them.
void WeaponMgr::init() {
    UserData* data = UserData::getInstance();
    SaveRecord& record = data->current();
    const std::vector<EquipParam>& records = ParamMgr::getInstance()->equips();
    if (records.size() < static_cast<size_t>(kWeapons)) {
        log("weapons: the tables hold %zu weapon records, not %d; the missing ones are unknown",
            records.size(), kWeapons);
    }
    for (int i = 0; i < kWeapons; ++i) {
        WeaponEntry& entry = _entries[static_cast<size_t>(i)];
        // Clears the place first, so a missing or rejected record leaves it without a weapon and
        // the lookups pass over it.
        entry = WeaponEntry{};
        if (static_cast<size_t>(i) >= records.size()) {
            continue;
        }
        const int32_t id = records[static_cast<size_t>(i)].id;
        const int index = id - kFirstWeaponId;
        if (index < 0 || index >= kWeapons) {
            // The saved state is indexed by id - 500: another id would reach past it.
            log("weapons: record %d has id %d, not a weapon id 500..549; left out", i, id);
            continue;
        }
        entry.weaponId = id;
        entry.equipped = record.weaponConfig[index] == 1;
        // Passing false keeps the store open through the loop; closeStorage after it closes the
        // store once.
        entry.owned = data->getItemCount(tessel::joinText("itemid_good_weapon_", id), false) >= 1;
        // A reference into the record, so the repairs below change the save data itself. An owned
        // weapon ends at level 1 or more: a saved -3 or 0 becomes 1, while an unowned -3 becomes
        // 0.
        int32_t& level = record.weaponLv[index];
        if (level < 0) {
            log("weapons: weapon %d saved at level %d; read as %d", id, level, entry.owned ? 1 : 0);
            level = entry.owned ? 1 : 0;
        } else if (entry.owned && level == 0) {
            level = 1;
        }
    }
    data->closeStorage();
}

int WeaponMgr::placeOf(int weaponId) const {
    if (weaponId < 0) {
        return -1; // -1 marks a place without a weapon
    }
    for (int i = 0; i < kWeapons; ++i) {
        if (_entries[static_cast<size_t>(i)].weaponId == weaponId) {
            return i;
        }
    }
    return -1;
}

// Place 23 belongs to role 2, as 23 / 10 = 2. An unknown id also answers 0, so the result alone
// does not tell it from a weapon of role 0.
int WeaponMgr::getWeaponRole(int weaponId) const {
    const int place = placeOf(weaponId);
    return place < 0 ? 0 : place / kWeaponsPerRole;
}

int WeaponMgr::getWeaponGrade(int weaponNumber) {
    TS_FAIL_IF(weaponNumber < 0 || weaponNumber >= kWeaponsPerRole, 0,
               "weapons: weapon number %d is not 0..9", weaponNumber);
    return kGrades[weaponNumber];
}

// Appends in table order without clearing outIds; a caller reusing a vector must empty it first.
void WeaponMgr::getOwnedWeapons(int roleId, std::vector<int>& outIds) const {
    TS_FAIL_IF(!validRole(roleId), , "weapons: no character %d", roleId);
    for (int n = 0; n < kWeaponsPerRole; ++n) {
        const WeaponEntry& entry = _entries[static_cast<size_t>(roleId * kWeaponsPerRole + n)];
        if (entry.owned) {
            outIds.push_back(entry.weaponId);
        }
    }
}

void WeaponMgr::equipWeapon(int roleId, int weaponId) {
    TS_FAIL_IF(!validRole(roleId), , "weapons: no character %d to equip weapon %d", roleId, weaponId);
    UserData* data = UserData::getInstance();
    WeaponEntry* oldEntry = nullptr;
    WeaponEntry* newEntry = nullptr;
    for (int n = 0; n < kWeaponsPerRole; ++n) {
        WeaponEntry& entry = _entries[static_cast<size_t>(roleId * kWeaponsPerRole + n)];
        // Places without a weapon are skipped, so a negative weaponId cannot match one and takes
        // the unequip-only path.
        if (entry.weaponId < 0) {
            continue;
        }
        if (entry.equipped) {
            oldEntry = &entry;
        }
        if (entry.weaponId == weaponId) {
            newEntry = &entry;
        }
    }
    if (!newEntry) {
        log("weapons: weapon %d is not one of character %d's; only the equipped one comes off", weaponId,
            roleId);
    }
    // The old weapon comes off before the new one goes on. If both are the same entry, listeners
    // hear kUnequipped then kEquipped and it ends equipped; in the reverse order it would end
    // unequipped.
    if (oldEntry) {
        oldEntry->equipped = false;
        data->setWeaponConfig(oldEntry->weaponId, 0);
        _listeners.call(roleId, oldEntry->weaponId, kUnequipped);
    }
    if (newEntry) {
        newEntry->equipped = true;
        data->setWeaponConfig(weaponId, 1);
        _listeners.call(roleId, weaponId, kEquipped);
    }
    data->saveAll(true);
}

void WeaponMgr::obtainWeapon(int weaponId) {
    const int place = placeOf(weaponId);
    TS_FAIL_IF(place < 0, , "weapons: weapon %d is unknown; not obtained", weaponId);
    UserData* data = UserData::getInstance();
    WeaponEntry& entry = _entries[static_cast<size_t>(place)];
    // Tested before the owned flag is set: only a first copy starts at level 1, and a repeat keeps
    // the level reached. Listeners and the achievement count are told of repeats too.
    if (!entry.owned) {
        data->current().weaponLv[weaponId - kFirstWeaponId] = 1;
    }
    entry.owned = true;
    _listeners.call(place / kWeaponsPerRole, weaponId, kObtained);
    AchieveMgr::getInstance()->addProgress(kWeaponsAchievement, 1, false);
    data->saveAll(true);
}

ListenerHandle WeaponMgr::addListener(const tessel::Node* owner, Listener listener) {
    // The name is read only from a non-null owner; a null one registers under an empty name.
    return _listeners.add(owner, owner ? owner->getName() : std::string(), std::move(listener));
}

void WeaponMgr::removeListener(const tessel::Node* owner) {
    _listeners.remove(owner);
}

bool WeaponMgr::isWeaponEquipped(int roleId, int weaponId) const {
    const int place = placeOf(weaponId);
    // The place must be checked before it is used as an index, since placeOf answers -1 for an
    // unknown id.
    return validRole(roleId) && place >= 0 && place / kWeaponsPerRole == roleId &&
           _entries[static_cast<size_t>(place)].equipped;
}

bool WeaponMgr::isWeaponOwned(int weaponId) const {
    const int place = placeOf(weaponId);
    return place >= 0 && _entries[static_cast<size_t>(place)].owned;
}

// Answers 0 both when number 0 is equipped and when nothing is, so callers that must tell these
// apart need isWeaponEquipped.
int WeaponMgr::getEquippedWeaponIndex(int roleId) const {
    if (!validRole(roleId)) {
        return 0;
    }
    for (int n = 0; n < kWeaponsPerRole; ++n) {
        if (_entries[static_cast<size_t>(roleId * kWeaponsPerRole + n)].equipped) {
            return n;
        }
    }
    return 0;
}

// With nothing equipped this gives the role's first record: for role 2, place 2 * 10 + 0 = 20.
// Null means a bad role or a table too short.
const EquipParam* WeaponMgr::getEquippedWeapon(int roleId) const {
    TS_FAIL_IF(!validRole(roleId), nullptr, "weapons: no character %d", roleId);
    const std::vector<EquipParam>& records = ParamMgr::getInstance()->equips();
    const size_t place = static_cast<size_t>(roleId * kWeaponsPerRole + getEquippedWeaponIndex(roleId));
    TS_FAIL_IF(place >= records.size(), nullptr, "weapons: the tables hold no weapon record %zu", place);
    return &records[place];
}
