// The character of role id 2: throws darts from where it stands; damage and shrinking skills.
#pragma once

#include "fight/Role.h"

class RoleSil : public Role {
public:
    /// The character, or null when init fails.
    static RoleSil* create(int roleId);

    using Role::init;
    bool init(int roleId) override;
    void setWeaponSkin(int weaponId) override;
    void beginAttack() override;
    void planAttack() override;
    void chooseTarget() override;
    void playAttack() override;

protected:
    RoleSil() = default;
};
