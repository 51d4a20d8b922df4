/*
 * Turns table records into one expected party for a stage and derives monster strength, kill pay
 * and dungeon pay from it. strengthStageIndex picks the stage whose record describes that party,
 * standardTeamOf gathers the records of four characters, and sumStandardTeam adds them up. The
 * strength and pay functions then take the finished team as an argument, so it has to be computed
 * first. No state is kept between calls.
 */
#include "fight/BalanceFormulas.h"

#include <cmath>
#include <iterator>

#include "base/Log.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"

using tessel::log;

namespace {

struct HardStage {
    int stageId;
    int strengthStage;
};

// Matched by exact stage id: 10 gives 17 and 19 gives 30, while 11 has no row and ends as -1.
constexpr HardStage kHardStages[] = {
    {10, 17}, {19, 30}, {32, 39}, {41, 47}, {48, 56}, {58, 59},
    {61, 63}, {64, 67}, {68, 75}, {77, 79}, {80, 81},
};

constexpr int kWeaponsPerRole = 10;

// Multiplying before dividing keeps the precision: base 100 at rate 25 gives 2500 / 60 = 41, while
// dividing first would give 1 * 25 = 25.
int32_t perSixty(int32_t base, int32_t rate) {
    // The product stays in 64 bits: bases come from tables and may be large.
    return static_cast<int32_t>(static_cast<int64_t>(base) * rate / 60);
}

} // namespace

int strengthStageIndex(int fightMode, int stageId, int32_t maxPos) {
    switch (fightMode) {
    case 1:
    case 3:
        return maxPos;
    case 2:
        return hardStrengthStage(stageId);
    default:
        return stageId;
    }
}

int hardStrengthStage(int stageId) {
    for (const HardStage& row : kHardStages) {
        if (row.stageId == stageId) {
            return row.strengthStage;
        }
    }
    return -1;
}

StandardTeam sumStandardTeam(const std::array<StandardMember, 4>& members, int32_t goldPer, int32_t expPer) {
    StandardTeam team;
    for (const StandardMember& member : members) {
        const PlayerLvAttr* a = member.attributes;
        const EquipParam* w = member.weapon;
        const auto sum = [](int32_t x, int32_t y) { return static_cast<float>(x + y); };
        // A missing weapon reads as four zeroes, so the character's own attributes still count.
        const std::array<int32_t, 4> noWeapon{};
        const std::array<int32_t, 4>& attrib = w ? w->attrib : noWeapon;
        if (a) {
            team.hp += static_cast<float>(a->hp);
            team.dp += static_cast<float>(a->dp);
        }
        team.attack += sum(attrib[0], a ? a->attack : 0);
        team.def += sum(attrib[1], a ? a->def : 0);
        team.defAdd += sum(attrib[2], a ? a->defAdd : 0);
        team.hpAdd += sum(attrib[3], a ? a->hpAdd : 0);
        if (member.upgrades >= 1 && member.upgradeRecord) {
            const EquipParam& e = *member.upgradeRecord;
            // Same order as attrib, so index k means the same value in both. Each upgrade adds the
            // middle of its range: a range of 4 to 6 with 3 upgrades adds 0.5 * 10 * 3 = 15.
            float* grown[4] = {&team.attack, &team.def, &team.defAdd, &team.hpAdd};
            for (int k = 0; k < 4; ++k) {
                *grown[k] += 0.5f * static_cast<float>((e.lvAddMin[k] + e.lvAddMax[k]) * member.upgrades);
            }
        }
    }
    team.attack /= 3.0f;
    team.goldBase = goldPer;
    team.expBase = expPer;
    return team;
}

StandardTeam standardTeamOf(const StageParam& stage, const ParamMgr& params) {
    std::array<StandardMember, 4> members;
    const auto& equips = params.equips();
    for (int c = 0; c < 4; ++c) {
        StandardMember& member = members[static_cast<size_t>(c)];
        member.attributes = params.getPlayerLvAttr(c, stage.roleLv);
        member.upgrades = stage.weaponLvs[static_cast<size_t>(c)];
        const int32_t w = stage.weaponIds[static_cast<size_t>(c)];
        // Character 0 with number 12 would otherwise reach id 512, which belongs to character 1.
        // The skipped member keeps its attributes, but its upgrades add nothing because
        // upgradeRecord stays null.
        if (w < 0 || w >= kWeaponsPerRole) {
            log("balance: stage %d gives character %d weapon number %d, outside 0..9; no weapon counts",
                stage.id, c, w);
            continue;
        }
        // Character 2 with weapon number 3 gives id 523 here and list position 23 below; the two
        // lookups are independent and either may find nothing.
        member.weapon = params.getEquip(500 + kWeaponsPerRole * c + w);
        const size_t position = static_cast<size_t>(kWeaponsPerRole * c + w);
        member.upgradeRecord = position < equips.size() ? &equips[position] : nullptr;
    }
    return sumStandardTeam(members, stage.goldPer, stage.expPer);
}

float monsterMaxHp(const MonsterParam& monster, const StandardTeam& team) {
    return static_cast<float>(monster.rAttM) * team.attack;
}

float monsterAttack(const MonsterParam& monster, const StandardTeam& team) {
    if (monster.mAttR <= 0) {
        log("balance: monster %d has m_att_r %d; its attack is 0", monster.id, monster.mAttR);
        return 0.0f;
    }
    // With m = 1, c = 6 and k = 16 the root is (6 + sqrt(36 + 64)) / 2 = 8, and 64 - 48 - 16 = 0
    // confirms it. The check above keeps the divisor 2m above zero.
    const float m = static_cast<float>(monster.mAttR);
    const float c = team.hp + m * team.hpAdd / 4.0f;
    const float k = team.def * (team.dp + m * team.defAdd / 4.0f);
    return (c + std::sqrt(c * c + 4.0f * m * k)) / (2.0f * m);
}

int32_t killRate(int32_t designType) {
    switch (designType) {
    case 0:
        return 25;
    case 1:
        return 40;
    case 2:
        return 260;
    default:
        return 0;
    }
}

int32_t killExperience(int32_t designType, const StandardTeam& team) {
    return perSixty(team.expBase, killRate(designType));
}

int32_t killGold(int32_t designType, const StandardTeam& team) {
    return perSixty(team.goldBase, killRate(designType));
}

float specialElementValue(int missileType, const StandardTeam& team) {
    switch (missileType) {
    case 0:
        return team.hp / 30.0f;
    case 1:
        return team.hp / 5.0f;
    case 2:
        return team.hp / 18.0f;
    default:
        return 0.0f;
    }
}

int32_t dungeonReward(int dungeonIndex, const StandardTeam& team, const InstanceReward* reward,
                      int32_t randomRow, RewardList& outRewards) {
    switch (dungeonIndex) {
    case 0:
        // Rate 150 over 60 pays two and a half times the base: 100 becomes 250.
        outRewards.push_back({-100, perSixty(team.goldBase, 150), 0, 0});
        return -1;
    case 1:
        return perSixty(team.expBase, 150);
    case 2:
        if (!reward) {
            log("balance: no dungeon reward record; the equipment dungeon pays nothing");
        } else if (reward->equipLv < 1 || reward->equipLv > 10) {
            log("balance: dungeon reward of stage %d has equip_lv %d, outside 1..10; nothing paid",
                reward->stage, reward->equipLv);
        } else {
            // Each row spans ten ids: row 0 covers 1500 to 1509, and row 2 with equip_lv 3 gives
            // 1522.
            outRewards.push_back({1499 + 10 * randomRow + reward->equipLv, reward->equip, 0, 0});
        }
        return -1;
    default:
        return -1;
    }
}
