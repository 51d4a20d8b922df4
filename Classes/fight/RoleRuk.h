// The character of role id 3, the party's healer: heals, heal per round and the revive charges.
#pragma once

#include "fight/Role.h"

class RoleRuk : public Role {
public:
    /// The character, or null when init fails.
    static RoleRuk* create(int roleId);

    using Role::init;
    bool init(int roleId) override;
    void setWeaponSkin(int weaponId) override;
    void beginAttack() override;
    void planAttack() override;
    void chooseTarget() override;
    void playAttack() override;

protected:
    RoleRuk() = default;
};
