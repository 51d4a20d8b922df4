// The party of four on the fight field. This holds what the board asks of it so far: the character
// bound to each colour and the characters by team slot; the party node also runs the timed hiding of
// speech bubbles. Attacks, buffs and hit points come with the party's own work.
#pragma once

#include <array>

#include "2d/Node.h"

class Role;

class Player : public tessel::Node {
public:
    /// The current party, or null.
    static Player* getInstance();
    static Player* create();

    /// The role id of the character a colour 0..3 belongs to; -1 outside 0..3.
    int getRoleIdByEle(int colour) const;
    /// The character in a team slot 0..3, or null.
    Role* getRole(int slot) const;

    /// Binds a team slot to a character (the party's set-up fills all four).
    void setTeamRole(int slot, int roleId, Role* role);

protected:
    Player();
    ~Player() override;

private:
    std::array<int, 4> _teamRoleIds{0, 1, 2, 3};
    std::array<Role*, 4> _roles{}; // retained
};
