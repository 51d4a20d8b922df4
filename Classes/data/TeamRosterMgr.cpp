/*
 * Works out each character's state afresh from the save data and writes changes back there, so
 * nothing here can go stale. getRoleState is the gate: joining, leaving, toggling, counting and
 * fixing the team all ask it before they act. Joining, leaving and unlocking follow one order:
 * value in the record, saveAll, then listeners, so a listener that reads the state sees the new
 * one.
 */
#include "data/TeamRosterMgr.h"

#include <string>

#include "2d/Node.h"
#include "base/Log.h"
#include "data/UserData.h"
#include "ground/GameSingleton.h"

using tessel::log;

namespace {

TeamRosterMgr* s_instance = nullptr;

const char* const kFifthRoleKey = "item_good_player_4";
// The level an unlocked character starts at is that of this one.
constexpr int kLevelSourceRole = 1;

} // namespace

TeamRosterMgr* TeamRosterMgr::getInstance() {
    if (!s_instance) {
        s_instance = new TeamRosterMgr();
        // Reset with the game's other managers (a test fixture's reset, a new run).
        GameSingletons::remember(&TeamRosterMgr::destroyInstance);
    }
    return s_instance;
}

void TeamRosterMgr::destroyInstance() {
    if (s_instance) {
        // A direct call must take the registration back too; the next getInstance registers again.
        GameSingletons::forget(&TeamRosterMgr::destroyInstance);
    }
    delete s_instance;
    s_instance = nullptr;
}

bool TeamRosterMgr::validRole(int roleId) {
    if (roleId < 0 || roleId >= kRoles) {
        log("roster: no character %d", roleId);
        return false;
    }
    return true;
}

int TeamRosterMgr::getRoleState(int roleId) const {
    if (!validRole(roleId)) {
        return kNotOwned;
    }
    UserData* data = UserData::getInstance();
    // The item decides before the team value does: with a count of 0, character 4 is not owned
    // even if its saved team value is 1, and getTeamCount leaves it out.
    if (roleId == kUnlockableRole && data->getItemCount(kFifthRoleKey, true) < 1) {
        return kNotOwned;
    }
    const int32_t value = data->current().playerIsOn[roleId];
    if (value == 1) {
        return kInTeam;
    }
    if (value != 0) {
        log("roster: character %d has the team value %d, not 0 or 1; read as idle", roleId, value);
    }
    return kIdle;
}

void TeamRosterMgr::joinTeam(int roleId) {
    changeTeamValue(roleId, kIdle, 1, kJoined);
}

void TeamRosterMgr::leaveTeam(int roleId) {
    changeTeamValue(roleId, kInTeam, 0, kLeft);
}

void TeamRosterMgr::changeTeamValue(int roleId, int fromState, int32_t teamValue, int change) {
    // Checks the range as well: a bad id answers kNotOwned, which neither caller passes as
    // fromState, so the index below is valid.
    if (getRoleState(roleId) != fromState) {
        return;
    }
    UserData* data = UserData::getInstance();
    data->current().playerIsOn[roleId] = teamValue;
    data->saveAll(true);
    _listeners.call(roleId, change);
}

int TeamRosterMgr::toggleRole(int roleId) {
    switch (getRoleState(roleId)) {
    case kIdle:
        joinTeam(roleId);
        return kInTeam;
    case kInTeam:
        leaveTeam(roleId);
        return kIdle;
    default:
        return kNotOwned;
    }
}

void TeamRosterMgr::unlockRole(int roleId) {
    if (!validRole(roleId)) {
        return;
    }
    UserData* data = UserData::getInstance();
    // The level is set before the save so that it and the team value are written together.
    data->setPlayerLv(roleId, data->getPlayerLv(kLevelSourceRole));
    data->current().playerIsOn[roleId] = 0;
    data->saveAll(true);
    _listeners.call(roleId, kUnlocked);
    if (_newRolePopup) {
        _newRolePopup(roleId);
    } else {
        log("roster: character %d unlocked; no new-character pop-up is set to show it", roleId);
    }
}

int TeamRosterMgr::getTeamCount() const {
    int count = 0;
    for (int role = 0; role < kRoles; ++role) {
        count += getRoleState(role) == kInTeam ? 1 : 0;
    }
    return count;
}

void TeamRosterMgr::fixTeam() {
    int count = getTeamCount();
    int32_t* teamValues = UserData::getInstance()->current().playerIsOn;
    // With five in the team, character 0 leaves and the walk stops at four. With 0, 1 and 2 in it
    // and 3 idle, 3 joins. With too few owned characters the walk ends below four.
    for (int role = 0; role < kRoles && count != kTeamSize; ++role) {
        const int state = getRoleState(role);
        if (count > kTeamSize && state == kInTeam) {
            teamValues[role] = 0;
            --count;
        } else if (count < kTeamSize && state == kIdle) {
            teamValues[role] = 1;
            ++count;
        }
    }
}

ListenerHandle TeamRosterMgr::addListener(const tessel::Node* owner, Listener listener) {
    return _listeners.add(owner, std::string(), std::move(listener));
}

void TeamRosterMgr::removeListener(const tessel::Node* owner) {
    _listeners.remove(owner);
}
