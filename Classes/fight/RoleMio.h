// The character of role id 4, the party's drainer: drains, numbing, the attack buff and the shield strike.
#pragma once

#include "fight/Role.h"

class RoleMio : public Role {
public:
    /// The character, or null when init fails.
    static RoleMio* create(int roleId);

    using Role::init;
    bool init(int roleId) override;
    void setWeaponSkin(int weaponId) override;
    void beginAttack() override;
    void planAttack() override;
    void chooseTarget() override;
    void playAttack() override;

protected:
    RoleMio() = default;
};
