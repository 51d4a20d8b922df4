// The characters' skills: which exist for each character (the characters' skill lists of the tables),
// which the player owns and has equipped, and the best owned skill of each (character, slot). Screens
// that show skills listen to every equip, unequip and new skill. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/OwnedListeners.h"

namespace tessel {
class Node;
}

/// One entry of a character's skill list with the player's state of it.
struct SkillState {
    int32_t skillId = -1;
    bool locked = true; ///< not owned
    bool equipped = false;
    int32_t group = 0;
    int32_t slot = 0;
    int32_t roleId = 0;
};

class SkillEquipMgr {
public:
    static constexpr int kRoles = 5;
    static constexpr int kSlots = 12;
    /// The change passed to listeners.
    enum Change { kUnequipped = 0, kEquipped = 1, kObtained = 2 };
    using Listener = std::function<void(int roleId, int skillId, int change)>;

    /// The one manager, built from the tables and the save data on first use.
    static SkillEquipMgr* getInstance();
    /// Drops the instance (tests, a new run); the next getInstance builds it again.
    static void destroyInstance();

    /// Builds the lists from the characters' skill lists and the saved ownership and equipped flags,
    /// then closes the local store.
    void init();

    /// Equips the skill for the character, first taking off every equipped skill of its group (itself
    /// included), and saves. A skill not in the character's list changes nothing (logged).
    void equipSkill(int roleId, int skillId);
    /// Marks the skill owned; a new best of its slot is announced and takes the old best's place when
    /// that was equipped. The item count is the caller's. An unknown skill changes nothing (logged).
    void obtainSkill(int skillId);

    /// Registers the owner's listener, called in the order of the owners' names. It is called until
    /// the returned handle is dropped or removeListener(owner) runs; a second registration of an owner
    /// that is registered keeps the first listener.
    [[nodiscard]] ListenerHandle addListener(const tessel::Node* owner, Listener listener);
    void removeListener(const tessel::Node* owner);

    bool isSkillEquipped(int roleId, int skillId) const;
    /// False for an unknown skill.
    bool isSkillLocked(int skillId) const;
    /// The first state with the id (characters 0 to 4 in order); null when unknown.
    const SkillState* findSkill(int skillId) const;
    /// -1 when unknown.
    int getSkillRole(int skillId) const;
    /// The slot of the skill in the character's list; -1 when it is not there.
    int getSkillSlot(int roleId, int skillId) const;
    /// The first equipped skill of the group in the character's list; -1 when none.
    int getEquippedSkillOfGroup(int roleId, int group) const;
    /// The highest owned skill id of the (character, slot); -1 when none is owned (or out of range).
    int getBestSkill(int roleId, int slot) const;
    /// The character's skill states in list order; empty for a character out of range.
    const std::vector<SkillState>& getSkills(int roleId) const;

private:
    SkillEquipMgr();
    const SkillState* stateOf(int roleId, int skillId) const;
    SkillState* mutableStateOf(int roleId, int skillId);
    static bool validRole(int roleId);
    static bool validSlot(int slot);

    std::array<std::vector<SkillState>, kRoles> _skills;
    std::array<std::array<int32_t, kSlots>, kRoles> _best;
    OwnedListeners<int, int, int> _listeners;
};
