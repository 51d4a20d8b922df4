// The records of the game's configuration tables (ParamMgr): built-in rows, the battle tables and the
// tables of what the player owns and buys. Plain values; int = 32-bit signed, float = 32-bit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace param_counts {
inline constexpr int kRoles = 5;
inline constexpr int kElementStates = 4;
inline constexpr int kSpecialElements = 11;
inline constexpr int kFirstSpecialType = 5;
inline constexpr int kBoxTypes = 26;
inline constexpr int kBoxSlots = 9;
inline constexpr int kBoxBands = 5;
inline constexpr int kUpgradeGrades = 6;
inline constexpr int kTopLevel = 49;
inline constexpr int kWeapons = 50;
inline constexpr int kBoardRows = 7;
inline constexpr int kBoardColumns = 8;
} // namespace param_counts

/// A character's armature: folder, armature name and a second copy of it.
struct RoleRes {
    std::string folder;
    std::string armature;
    std::string armatureCopy;
};

/// A state that covers an element icon (fire, two kinds of ice, petrify).
struct ElementStateRes {
    int32_t id;
    int32_t a;
    int32_t rank; ///< replaces the icon's current state only when higher
    int32_t pictureNo;
    int32_t b;
    bool f0, f1, f2, f3;
    int32_t frameCount; ///< below 1 no overlay, 1 a still picture, more an animation
    std::string name;
};

/// A special element (types 5..15).
struct SpecialEleRes {
    int32_t code;
    int32_t rounds; ///< countdown shown on the icon, -1 none
    int32_t a, b;
    int32_t kind; ///< 0..9
    bool f0, f1, f2;
    int32_t c, d, e, g;
    float h;
    int32_t i;
    std::string name; ///< picture and armature base name
};

struct MonsterAttack {
    int32_t next; ///< -1 when the table gives none
    int32_t round;
    int32_t attId;
    int32_t attNum;
};

struct MonsterDefence {
    int32_t id;
    float hurt;
};

struct MonsterDrop {
    int32_t id;
    float pro;
};

struct MonsterParam {
    int32_t id, typeId, rank;
    float minAtt, maxAtt;
    int32_t minGold, maxGold;
    float hp;
    int32_t exper, designType, rAttM;
    int32_t mAttR; ///< above 0: the balance formulas divide by it
    float runPro, zoom, designSize;
    std::string aniName;
    std::vector<MonsterAttack> attacks;
    std::vector<MonsterDefence> defences;
    std::vector<MonsterDrop> drops;
    std::string name;
};

struct MonsterSkillAct {
    std::string roleAct, skillAct, buffAct, musicId;
};
/// Act id to its animations and sound; the first entry of an id counts.
using MonsterSkillActs = std::map<int32_t, MonsterSkillAct>;

/// A wave is a list of groups, a group a list of monster positions.
using StageWave = std::vector<std::vector<int32_t>>;

struct StageParam {
    int32_t id = 0, awardGold = 0, awardExp = 0;
    std::vector<std::string> names;
    std::vector<StageWave> waves;
    std::string description;
    int32_t needBiaoqi = 0;
    int32_t style = 0; ///< 2: a boss stage
    std::array<float, param_counts::kBoxTypes> boxChances{};
    int32_t boxMonsMonsId = -1, boxMonsId = -1, roleLv = 0;
    std::array<int32_t, 4> weaponIds{}, weaponLvs{};
    int32_t goldPer = 0, expPer = 0;
};

struct BoxRuleSlot {
    int32_t index;
    std::array<int32_t, param_counts::kBoxBands> counts; ///< one per progress band
    int32_t picks;
    int32_t chance; ///< percent: pays when randomInt(0, 100) is at most this
    int32_t candidateCount;
    std::array<int32_t, 4> candidates;
    std::array<int32_t, 4> weights;
};

struct BoxRule {
    int32_t type;
    std::array<BoxRuleSlot, param_counts::kBoxSlots> slots;
    int32_t openSeconds;
    int32_t openNowCost;
    int32_t shopPrice;
};

struct InstanceTask {
    int32_t id, type, step, content;
    std::vector<int32_t> firstValues, secondValues; ///< the board cells of "Array"
    std::vector<std::pair<int32_t, int32_t>> aims;  ///< (id, num)
    std::string saying;
};

struct InstanceReward {
    int32_t stage, exp, gold, equip;
    int32_t equipLv; ///< 1..10
};

struct ShopItemParam {
    int32_t id;
    std::string name, description;
    int32_t typeId, typeVal, price, priceType;
    std::string picName;
};

struct SkillParam {
    int32_t id;
    std::string name, description;
    int32_t starNum, attribute, price, priceType, mark;
    std::array<float, 3> normalVal, enhanceVal;
    bool move, range;
    std::string icon, roleAct, skillAct, buffAct;
};

struct EquipParam {
    int32_t id;
    std::string name, description;
    int32_t roleId;
    std::array<int32_t, 4> attrib, lvAddMin, lvAddMax;
    int32_t price, priceType;
    std::string picName;
    int32_t levelLimit;
};

struct PlayerLvAttr {
    int32_t hp, dp;
    int32_t nextExp; ///< experience from this level to the next; 0 on the last entry
    int32_t attack, def, defAdd, hpAdd;
};

struct RoleSkillEntry {
    int32_t skillId, slot, group;
};

struct ShopAttr {
    int32_t location; ///< the world-map place of the shop
    std::vector<int32_t> kill, medical, equip;
};

struct StorePageItem {
    int32_t id, itemId;
    std::string des;
    int32_t num, price, type;
};

/// One step of a weapon grade's upgrade list: row k is the step from weapon level k.
struct WeaponUpgrade {
    int32_t grade;
    int32_t position; ///< the row's position in the file
    int32_t gold;
    int32_t unused;
    int32_t partsNeeded;
    float successRate;
};

struct StoreBoxItem {
    int32_t itemId;
    int32_t count;
};

struct InsEquip {
    int32_t equipId;
    std::string name;
    int32_t group, price, priceType;
};

/// The display record of any item id.
struct ItemInfo {
    int32_t id = 0, priceType = 0, price = 0, kind = 0;
    std::string name, description, icon;
};
