// The party of four characters on the fight field, as far as the fight field, the monsters and the
// missiles reach it: its one instance, its flags, where its characters stand, its moves and the damage
// it takes. The characters, their attacks, buffs and revives are the party's own code and join this
// class; until they do the party has no character nodes, stands idle and keeps no hit points.
#pragma once

#include <array>
#include <string>

#include "2d/Node.h"

class Role;

class Player : public tessel::Node {
public:
    /// The party, made the instance; null when init fails.
    static Player* create();
    /// The current party, null when none.
    static Player* getInstance();

    ~Player() override;

    using tessel::Node::init;
    bool init() override;

    virtual bool isDead() const { return _dead; }
    virtual void setDead(bool dead) { _dead = dead; }
    virtual bool isRebornPending() const { return _rebornPending; }
    virtual void setRebornPending(bool pending) { _rebornPending = pending; }

    /// The party's stats for a new fight.
    virtual void resetStats();
    /// Puts the character of team slot i at the point plus the slot's offset.
    virtual void placeRoles(const tessel::Vec2& point);
    /// Whether every character is idle.
    virtual bool allIdle() const;
    /// Every character plays "stand".
    virtual void allStand();
    /// Walks the characters to fight position posIndex (`unused` takes no part), `spread` apart.
    virtual void moveToPos(int posIndex, float unused, float durationSeconds, float spreadSeconds);
    /// The same walk, leaving the screen.
    virtual void moveToOutsidePos(int posIndex, float unused, float durationSeconds, float spreadSeconds);
    virtual void clearBuffs();

    /// Where the character of the team slot stands (the fight field's place for the slot while the party
    /// has no character nodes).
    virtual tessel::Vec2 getRolePos(int slot) const;
    /// The role id bound to an element colour (0..3), -1 for other colours.
    virtual int getRoleIdByEle(int colour) const;
    /// The character in a team slot 0..3, or null.
    Role* getRole(int slot) const;
    /// Binds a team slot to a character (the party's set-up fills all four).
    void setTeamRole(int slot, int roleId, Role* role);
    /// The attack-buff factor while that buff runs, else 0.
    virtual float getAttBuff() const { return 0.0f; }

    /// A monster's attack (`kind` and `rank` take no part in the damage).
    virtual void doHurtByMonster(int kind, float damage, int rank);
    /// Damage that ignores the shield.
    virtual void hurtDirect(float damage);
    /// Plays the buff movement on the character of the slot, then on others until count have it.
    virtual void playBuffOnRoles(const std::string& name, int slot, int count);

protected:
    Player();

private:
    bool _dead = false;
    bool _rebornPending = false;
    std::array<int, 4> _teamRoleIds{0, 1, 2, 3};
    std::array<Role*, 4> _roles{}; // retained
};
