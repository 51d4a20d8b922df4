/*
 * Tracks which skills each character owns and wears, and the highest owned skill id of each slot.
 * init fills the lists and the ranking from the skill tables and the save; after that the queries
 * answer from memory. obtainSkill updates the ranking and passes on to equipSkill when the skill
 * it displaces was worn, and equipSkill writes the changed flags to UserData and saves. Listeners
 * are told of a change once the state in memory already shows it.
 */
#include "data/SkillEquipMgr.h"

#include <string>

#include "2d/Node.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/GameSingleton.h"

using tessel::log;

namespace {

SkillEquipMgr* s_instance = nullptr;

std::string ownedCountKey(int skillId) {
    return tessel::joinText("itemid_good_skill_", skillId);
}

} // namespace

SkillEquipMgr* SkillEquipMgr::getInstance() {
    if (!s_instance) {
        s_instance = new SkillEquipMgr();
        // Reset with the game's other managers (a test fixture's reset, a new run).
        GameSingletons::remember(&SkillEquipMgr::destroyInstance);
        // The pointer is set before init runs, so a getInstance call made during init gets this
        // object instead of building a second one.
        s_instance->init();
    }
    return s_instance;
}

// Does nothing when no instance exists. State pointers and list references handed out earlier
// dangle afterwards.
void SkillEquipMgr::destroyInstance() {
    if (s_instance) {
        GameSingletons::forget(&SkillEquipMgr::destroyInstance);
    }
    delete s_instance;
    s_instance = nullptr;
}

SkillEquipMgr::SkillEquipMgr() {
    // -1 means that no skill of the slot is owned; the arrays have no initialiser of their own.
    for (auto& slots : _best) {
        slots.fill(-1);
    }
}

// Checked before a role is cast to size_t, where a negative number would become a huge index.
bool SkillEquipMgr::validRole(int roleId) {
    return roleId >= 0 && roleId < kRoles;
}

bool SkillEquipMgr::validSlot(int slot) {
    return slot >= 0 && slot < kSlots;
}

void SkillEquipMgr::init() {
    UserData* data = UserData::getInstance();
    const auto& lists = ParamMgr::getInstance()->roleSkills();
    for (int role = 0; role < kRoles; ++role) {
        std::vector<SkillState>& states = _skills[static_cast<size_t>(role)];
        // Clearing first lets init run again without doubling the entries, but it invalidates
        // pointers to the old states.
        states.clear();
        _best[static_cast<size_t>(role)].fill(-1);
        for (const RoleSkillEntry& entry : lists[static_cast<size_t>(role)]) {
            SkillState state;
            state.skillId = entry.skillId;
            state.slot = entry.slot;
            state.group = entry.group;
            state.roleId = role;
            state.equipped = data->isSkillEquip(role, entry.skillId, false) == 1;
            const int32_t count = data->getItemCount(ownedCountKey(entry.skillId), false);
            state.locked = count < 1;
            states.push_back(state);
            if (!validSlot(entry.slot)) {
                // The best entries have twelve slots; such a skill is kept but never ranked.
                log("skills: skill %d of character %d has slot %d, not 0..%d", entry.skillId, role,
                    entry.slot, kSlots - 1);
                continue;
            }
            int32_t& best = _best[static_cast<size_t>(role)][static_cast<size_t>(entry.slot)];
            // Keeps the largest owned id whatever the table's order: owned 101, 103, 102 leave
            // best at 101, 103, 103.
            if (count >= 1 && (best == -1 || best < entry.skillId)) {
                best = entry.skillId;
            }
        }
    }
    data->closeStorage();
}

const SkillState* SkillEquipMgr::stateOf(int roleId, int skillId) const {
    if (!validRole(roleId)) {
        return nullptr;
    }
    for (const SkillState& state : _skills[static_cast<size_t>(roleId)]) {
        if (state.skillId == skillId) {
            return &state;
        }
    }
    return nullptr;
}

SkillState* SkillEquipMgr::mutableStateOf(int roleId, int skillId) {
    // Casting const away is well defined here, since the states are non-const elements of this
    // manager's own vectors.
    return const_cast<SkillState*>(stateOf(roleId, skillId));
}

// An id listed for several characters resolves to the lowest role, and obtainSkill, isSkillLocked
// and getSkillRole follow that choice.
const SkillState* SkillEquipMgr::findSkill(int skillId) const {
    for (int role = 0; role < kRoles; ++role) {
        if (const SkillState* state = stateOf(role, skillId)) {
            return state;
        }
    }
    return nullptr;
}

void SkillEquipMgr::equipSkill(int roleId, int skillId) {
    // This pointer and the states reference below stay in use across the listener calls, so a
    // listener must not run init or destroyInstance.
    SkillState* target = mutableStateOf(roleId, skillId);
    if (!target) {
        log("skills: character %d has no skill %d to equip", roleId, skillId);
        return;
    }
    UserData* data = UserData::getInstance();
    const int32_t group = target->group;
    std::vector<SkillState>& states = _skills[static_cast<size_t>(roleId)];
    for (size_t i = 0; i < states.size(); ++i) {
        // With 11 worn and 12 of the same group being equipped, listeners hear 11 unequipped, then
        // 12 equipped.
        if (states[i].equipped && states[i].group == group) {
            states[i].equipped = false;
            data->setSkillEquip(roleId, states[i].skillId, false, false);
            _listeners.call(roleId, states[i].skillId, kUnequipped);
        }
    }
    target->equipped = true;
    data->setSkillEquip(roleId, skillId, true, false);
    _listeners.call(roleId, skillId, kEquipped);
    // Saving waits until the whole group has been switched, so this save does not hold the old
    // skill off and the new one still unset.
    data->saveAll(true);
}

void SkillEquipMgr::obtainSkill(int skillId) {
    const SkillState* found = findSkill(skillId);
    SkillState* state = found ? mutableStateOf(found->roleId, skillId) : nullptr;
    if (!state) {
        log("skills: skill %d is in no character's list; not obtained", skillId);
        return;
    }
    const int role = state->roleId;
    const bool ranked = validSlot(state->slot);
    const int32_t best = ranked ? _best[static_cast<size_t>(role)][static_cast<size_t>(state->slot)] : -1;
    // With a best of 105, obtaining 103 only unlocks it, with no announcement, and obtaining an
    // owned skill again changes nothing. A locked 107 goes on to become the best. A skill without
    // a valid slot has best -1, so it is announced when first obtained but never equipped from
    // here.
    if (skillId < best || !state->locked) {
        state->locked = false;
        return;
    }
    state->locked = false;
    // Read before the listeners run, because one of them may itself change what is equipped.
    const bool oldBestEquipped = best != -1 && isSkillEquipped(role, best);
    if (ranked) {
        _best[static_cast<size_t>(role)][static_cast<size_t>(state->slot)] = skillId;
    }
    _listeners.call(role, skillId, kObtained);
    if (oldBestEquipped) {
        equipSkill(role, skillId);
    }
}

ListenerHandle SkillEquipMgr::addListener(const tessel::Node* owner, Listener listener) {
    return _listeners.add(owner, owner ? owner->getName() : std::string(), std::move(listener));
}

void SkillEquipMgr::removeListener(const tessel::Node* owner) {
    _listeners.remove(owner);
}

bool SkillEquipMgr::isSkillEquipped(int roleId, int skillId) const {
    const SkillState* state = stateOf(roleId, skillId);
    return state && state->equipped;
}

bool SkillEquipMgr::isSkillLocked(int skillId) const {
    const SkillState* state = findSkill(skillId);
    return state && state->locked;
}

int SkillEquipMgr::getSkillRole(int skillId) const {
    const SkillState* state = findSkill(skillId);
    return state ? state->roleId : -1;
}

int SkillEquipMgr::getSkillSlot(int roleId, int skillId) const {
    const SkillState* state = stateOf(roleId, skillId);
    return state ? state->slot : -1;
}

// equipSkill leaves one equipped skill in a group, but init takes the saved flags as they are; if
// several are set, list order decides.
int SkillEquipMgr::getEquippedSkillOfGroup(int roleId, int group) const {
    if (!validRole(roleId)) {
        return -1;
    }
    for (const SkillState& state : _skills[static_cast<size_t>(roleId)]) {
        if (state.group == group && state.equipped) {
            return state.skillId;
        }
    }
    return -1;
}

int SkillEquipMgr::getBestSkill(int roleId, int slot) const {
    if (!validRole(roleId) || !validSlot(slot)) {
        return -1;
    }
    return _best[static_cast<size_t>(roleId)][static_cast<size_t>(slot)];
}

const std::vector<SkillState>& SkillEquipMgr::getSkills(int roleId) const {
    // Static, so that the reference returned for an invalid role outlives the call.
    static const std::vector<SkillState> kNone;
    return validRole(roleId) ? _skills[static_cast<size_t>(roleId)] : kNone;
}
