// The character of role id 0: a sword fighter who walks to the monsters; plain and fire or thunder damage
// skills.
#pragma once

#include "fight/Role.h"

class RoleHap : public Role {
public:
    /// The character, or null when init fails.
    static RoleHap* create(int roleId);

    using Role::init;
    bool init(int roleId) override;
    void setWeaponSkin(int weaponId) override;
    void beginAttack() override;
    void planAttack() override;
    void chooseTarget() override;
    void playAttack() override;

protected:
    RoleHap() = default;
};
