// The five characters and the team of four: which are owned, which fight, moving them in and out,
// unlocking the fifth, and keeping the team at four at start-up. Every state lives in the save data;
// the roster holds only its listeners and the new-character pop-up hook. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "data/OwnedListeners.h"

namespace tessel {
class Node;
}

class TeamRosterMgr {
public:
    static constexpr int kRoles = 5;
    static constexpr int kTeamSize = 4;
    /// The only character that is ever unlocked.
    static constexpr int kUnlockableRole = 4;
    enum State { kNotOwned = 0, kIdle = 1, kInTeam = 2 };
    enum Change { kLeft = 0, kJoined = 1, kUnlocked = 2 };
    using Listener = std::function<void(int roleId, int change)>;
    /// Shows the new-character pop-up of a character on the main menu (the reward screens set it).
    using NewRolePopup = std::function<void(int roleId)>;

    static TeamRosterMgr* getInstance();
    static void destroyInstance();

    /// 0 not owned, 1 owned and idle, 2 in the team. Reading the fifth character's ownership closes the
    /// local store. A saved team value other than 0 or 1 reads as idle (logged), so that a damaged
    /// save never takes an owned character away for good.
    int getRoleState(int roleId) const;
    /// An idle character joins, saved, and listeners hear (role, 1); otherwise nothing.
    void joinTeam(int roleId);
    /// A team member leaves, saved, and listeners hear (role, 0); otherwise nothing.
    void leaveTeam(int roleId);
    /// Joins an idle character (2) or takes a member out (1); 0 for a character not owned.
    int toggleRole(int roleId);
    /// Makes the character owned and idle at the level of character 1, saves, tells the listeners
    /// (role, 2) and shows the new-character pop-up. The caller has stored the item that owns it.
    void unlockRole(int roleId);
    /// The number of characters in the team.
    int getTeamCount() const;
    /// Brings the team to four, walking the characters in id order: members leave while there are more
    /// than four, idle ones join while there are fewer. In memory only (the next save writes it); no
    /// listener is told.
    void fixTeam();

    /// Registers the owner's listener, called in order of registration until the returned handle is
    /// dropped or removeListener(owner) runs; an owner already registered keeps its first listener.
    [[nodiscard]] ListenerHandle addListener(const tessel::Node* owner, Listener listener);
    void removeListener(const tessel::Node* owner);

    /// Until set, an unlock only logs that there is no pop-up to show.
    void setNewRolePopup(NewRolePopup popup) { _newRolePopup = std::move(popup); }

private:
    TeamRosterMgr() = default;
    static bool validRole(int roleId);
    /// From that state only: writes the team value, saves and tells the listeners.
    void changeTeamValue(int roleId, int fromState, int32_t teamValue, int change);

    OwnedListeners<int, int> _listeners;
    NewRolePopup _newRolePopup;
};
