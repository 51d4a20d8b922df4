// The fifty weapons, ten per character (the first 50 weapon records of the tables): which the player
// owns and which one each character carries. Screens listen to every equip, unequip and new weapon. A
// weapon's grade follows from its number among its character's ten. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/OwnedListeners.h"

namespace tessel {
class Node;
}
struct EquipParam;

struct WeaponEntry {
    int32_t weaponId = -1; ///< -1 when the table has no usable record at this place
    bool owned = false;
    bool equipped = false;
};

class WeaponMgr {
public:
    static constexpr int kRoles = 5;
    static constexpr int kWeaponsPerRole = 10;
    static constexpr int kWeapons = kRoles * kWeaponsPerRole;
    static constexpr int kFirstWeaponId = 500;
    enum Change { kUnequipped = 0, kEquipped = 1, kObtained = 2 };
    using Listener = std::function<void(int roleId, int weaponId, int change)>;

    /// The one manager, built from the tables and the save data on first use.
    static WeaponMgr* getInstance();
    static void destroyInstance();

    /// Reads ownership and the equipped flags; an owned weapon below level 1 is raised to 1 in memory
    /// (written by the next save). Closes the local store.
    void init();

    /// The character of the weapon (its place / 10); 0 when unknown.
    int getWeaponRole(int weaponId) const;
    /// Grades of weapon numbers 0..9: 0, 0, 0, 1, 1, 1, 2, 2, 2, 3; 0 out of range (logged).
    static int getWeaponGrade(int weaponNumber);
    /// Appends the character's owned weapon ids in weapon-number order.
    void getOwnedWeapons(int roleId, std::vector<int>& outIds) const;
    /// Takes off the character's equipped weapon and equips this one (not among the character's ten:
    /// only the taking off), then saves. Ownership and level are the caller's to check.
    void equipWeapon(int roleId, int weaponId);
    /// Marks the weapon owned (a new one at level 1), announces it, counts it for the weapons
    /// achievement and saves. An unknown weapon changes nothing (logged).
    void obtainWeapon(int weaponId);

    /// As SkillEquipMgr::addListener.
    [[nodiscard]] ListenerHandle addListener(const tessel::Node* owner, Listener listener);
    void removeListener(const tessel::Node* owner);

    bool isWeaponEquipped(int roleId, int weaponId) const;
    bool isWeaponOwned(int weaponId) const;
    /// Whether the id is one of the fifty weapons.
    bool isKnownWeapon(int weaponId) const { return placeOf(weaponId) >= 0; }
    /// The record of the character's first equipped weapon, or of its weapon number 0; null when the
    /// tables lack it (logged).
    const EquipParam* getEquippedWeapon(int roleId) const;
    /// The weapon number 0..9 of the character's first equipped weapon; 0 when none.
    int getEquippedWeaponIndex(int roleId) const;

private:
    WeaponMgr() = default;
    int placeOf(int weaponId) const;
    static bool validRole(int roleId);

    std::array<WeaponEntry, kWeapons> _entries{};
    OwnedListeners<int, int, int> _listeners;
};
