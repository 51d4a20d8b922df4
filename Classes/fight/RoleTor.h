// The character of role id 1, the party's shield bearer: shield moves while the shield is down, damage,
// shield per round and the guard.
#pragma once

#include "fight/Role.h"

class RoleTor : public Role {
public:
    /// The character, or null when init fails.
    static RoleTor* create(int roleId);

    using Role::init;
    bool init(int roleId) override;
    void setWeaponSkin(int weaponId) override;
    void beginAttack() override;
    void planAttack() override;
    void chooseTarget() override;
    void playAttack() override;

protected:
    RoleTor() = default;
};
