// How strong the monsters of a fight are and what they pay: everything follows from the stage's
// standard team, the team a player is expected to have there. Pure functions over table records, plus
// the one that gathers a stage's records from ParamMgr. All arithmetic in 32-bit float as the tables
// were balanced with.
#pragma once

#include <array>
#include <cstdint>

#include "rewards/RewardItem.h"

struct EquipParam;
struct InstanceReward;
struct MonsterParam;
struct PlayerLvAttr;
struct StageParam;
class ParamMgr;

/// The expected team of a stage, computed once per fight. `attack` is the four characters' sum divided
/// by 3; the other floats are plain sums.
struct StandardTeam {
    int32_t goldBase = 0;
    int32_t expBase = 0;
    float hp = 0.0f;
    float dp = 0.0f;
    float attack = 0.0f;
    float def = 0.0f;
    float defAdd = 0.0f;
    float hpAdd = 0.0f;
};

/// One character's share of the standard team: its attributes at the stage's level, the weapon found by
/// id, the record whose upgrade ranges count (found by position in the equipment list) and the upgrade
/// count. A null record adds nothing.
struct StandardMember {
    const PlayerLvAttr* attributes = nullptr;
    const EquipParam* weapon = nullptr;
    const EquipParam* upgradeRecord = nullptr;
    int32_t upgrades = 0;
};

/// The stage whose record defines the standard team: the fight's stage in the stage mode (0) and any
/// unknown mode, the best stage reached in the endless (1) and dungeon (3) modes, the hard-stage table's
/// stage in the hard mode (2).
int strengthStageIndex(int fightMode, int stageId, int32_t maxPos);

/// The hard mode's table of stage id to strength stage; -1 (the endless record) for ids it lacks.
int hardStrengthStage(int stageId);

/// Sums the four members (the fifth character never counts) and the stage's gold and experience bases.
StandardTeam sumStandardTeam(const std::array<StandardMember, 4>& members, int32_t goldPer, int32_t expPer);

/// The standard team of a stage record from the loaded tables: characters 0..3 at "role_lv" with their
/// "arr_weapon_id" weapon numbers and "arr_weapon_lv" upgrades. A weapon number outside 0..9 counts no
/// weapon (logged).
StandardTeam standardTeamOf(const StageParam& stage, const ParamMgr& params);

/// Hit points: "r_att_m" standard-team hits.
float monsterMaxHp(const MonsterParam& monster, const StandardTeam& team);

/// Attack that defeats the standard team in "m_att_r" attacks: the positive root of
/// m x^2 - C x - K = 0. A record with "m_att_r" <= 0 answers 0 (logged): it cannot be balanced.
float monsterAttack(const MonsterParam& monster, const StandardTeam& team);

/// The kill rate of a "design_type" (25, 40, 260), 0 for any other type.
int32_t killRate(int32_t designType);
/// Integer part of base * rate / 60.
int32_t killExperience(int32_t designType, const StandardTeam& team);
int32_t killGold(int32_t designType, const StandardTeam& team);

/// The strength of a board missile: the team's hp / 30, / 5 and / 18 for types 0, 1, 2; 0 otherwise.
float specialElementValue(int missileType, const StandardTeam& team);

/// What a won dungeon pays (the settle state applies it). Index 0 appends a gold entry; 1 answers the
/// experience to add to the fight's; 2 appends the weapon part of row `randomRow` (0..4) and the reward
/// record's "equip_lv" with its "equip" count. The answer is -1 for all but index 1. A null record, or
/// an "equip_lv" outside 1..10, pays nothing for index 2 (logged).
int32_t dungeonReward(int dungeonIndex, const StandardTeam& team, const InstanceReward* reward,
                      int32_t randomRow, RewardList& outRewards);
