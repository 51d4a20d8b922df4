// The goods a new player starts with, and those of the fifth character for a save made before it
// existed. Each grant is one transaction of the save store: an interrupted launch grants all of it or
// nothing, and a later launch tries again.
#pragma once

class UserData;

namespace StarterGoods {

/// The first launch's grant: "firstentergame" = 0, the starter weapons and skills, the equipped skills,
/// the four first weapons at level 1 with configuration 1, 20 parts on weapon 500, 5 stamina, 5 crystals,
/// 100 gold, item 1000 in the first two item slots and 4 on achievement counter 2. False (nothing
/// kept) when the store refused it.
bool firstRunGrant(UserData& data);

/// Weapon 540 and skills 46 and 54, equipped on character 4, the weapon at level 1 with configuration 1.
bool fifthRoleGrant(UserData& data);

/// Runs the launch's grants: the first-run grant when "firstentergame" reads 1 (another value is
/// logged and grants nothing), then the fifth character's while weapon 540 is not owned. Nothing runs
/// over a save that could not be read.
void grantAtLaunch(UserData& data);

} // namespace StarterGoods
