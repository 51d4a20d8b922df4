// The player's whole saved progress as plain fields; `UserData` holds it twice (the current values and
// the values last loaded or saved). Each field's key, encoding and default are in SaveKeys.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace save_counts {
// Each count is an array bound and has to agree with the index range of the keys stored there,
// 0..count-1. After raising one, the new indexes are absent from existing saves and load as absent
// values do.
inline constexpr int kItemSlots = 4;
inline constexpr int kBagSlotsPerPage = 14;
// A bag value is numbered page * 14 + slot, which is also the memory order of
// itemPosConfig[page][slot]: page 2, slot 3 is value 31 of 0..69.
inline constexpr int kBagPages = 5;
inline constexpr int kSkills = 60;
inline constexpr int kWeapons = 50;
// Sizes playerExp, playerLv and playerIsOn alike. SkillEquipMgr::kRoles is a separate constant,
// also 5, and does not follow a change made here.
inline constexpr int kCharacters = 5;
inline constexpr int kCountdowns = 5;
inline constexpr int kStoreOffers = 6;
inline constexpr int kBoxSlots = 4;
// One more than kBoxSlots: boxLayerTypeStage has an element 4 that boxLayerType and boxLayerTypeLv
// lack, so the three cannot share one loop bound.
inline constexpr int kBoxStages = 5;
inline constexpr int kStorePages = 9;
inline constexpr int kExchanges = 8;
inline constexpr int kAchievements = 6;
inline constexpr int kMagpieTasks = 7;
inline constexpr int kMapPositions = 81;
inline constexpr int kWeekDays = 7;
inline constexpr int kTips = 7;
inline constexpr int kTiliRewards = 3;
inline constexpr int kActiveRewards = 3;
inline constexpr int kNewMapEvents = 10;
inline constexpr int kOnlineStages = 8;
inline constexpr int kDungeons = 3;
inline constexpr int kWeekWeaponParts = 3;
} // namespace save_counts

/// Four ints stored as one text "a-b-c-d".
using SaveQuad = std::array<int32_t, 4>;

// The key table reaches fields through an untyped pointer (SaveKey::field), so the compiler cannot
// catch a mismatch: a field's type or array size has to change together with its key's type or
// count. The numbers and flags have no initialisers; a record declared without braces holds
// indeterminate values in them until defaults or a load fill it.
struct SaveRecord {
    int32_t equipConfig[save_counts::kItemSlots];
    // [page][slot]; the key takes the slot first: "itemposconfig_<slot>_page_<page>".
    int32_t itemPosConfig[save_counts::kBagPages][save_counts::kBagSlotsPerPage];
    int32_t skillConfig[save_counts::kSkills];
    int32_t weaponConfig[save_counts::kWeapons];
    int32_t playerExp[save_counts::kCharacters];
    int32_t playerLv[save_counts::kCharacters];
    std::string gold;    // decimal text, written as an int
    std::string crystal; // decimal text, written as an int
    int32_t storyIdx;
    int32_t playerPos;
    int32_t maxPos;
    int32_t boxCountdown[save_counts::kCountdowns];
    int32_t boxCountdownStart[save_counts::kCountdowns];
    int32_t guide;
    std::string storeItemId[save_counts::kStoreOffers];
    int32_t isUnlockBox;
    int32_t winTimes;
    int32_t boxLayerType[save_counts::kBoxSlots];
    int32_t boxLayerTypeLv[save_counts::kBoxSlots];
    int32_t boxLayerTypeStage[save_counts::kBoxStages];
    int32_t weaponLv[save_counts::kWeapons];
    int32_t weaponPartsNum[save_counts::kWeapons];
    int32_t storePage[save_counts::kStorePages];
    int32_t storePageStage[save_counts::kStorePages];
    // Missing parts of the stored text read 0, so "12-5" loads as 12, 5, 0, 0.
    SaveQuad weaponAttack[save_counts::kWeapons];
    int32_t tiliNum;
    std::string account;
    std::string nick;
    int32_t headId;
    int32_t totalFloor;
    int32_t weeklyScore;
    int32_t lastSettle;
    int32_t lastLogin;
    int32_t exchange[save_counts::kExchanges];
    int32_t achCount[save_counts::kAchievements];
    int32_t achLv[save_counts::kAchievements];
    // The Bool encoding accepts "true" and "false" alone. Turning an int32_t flag into a bool
    // would make its stored "1" decode to the default.
    bool magpieIsGot[save_counts::kMagpieTasks];
    int32_t magpieCurNum[save_counts::kMagpieTasks];
    int32_t endlessCount;
    int32_t boxGuided;
    int32_t weaponGuided;
    int32_t endlessGuided;
    int32_t isPassBoss[save_counts::kMapPositions];
    int32_t playingQuanqia;
    int32_t bgLvl;
    bool dailyReward[save_counts::kWeekDays];
    bool tipsGuide[save_counts::kTips];
    int32_t tiliBuyTimes;
    int32_t tiliRewardTimes[save_counts::kTiliRewards];
    int32_t refashTimes;
    int32_t showStoryTextIdx;
    int32_t curGiftType;
    int32_t dayGiftTimes;
    int32_t boxGetIdx[save_counts::kMapPositions];
    int32_t popBgl;
    int32_t dayPass;
    int32_t dayWeaponUp;
    int32_t dayUseItems;
    int32_t daySpBoss;
    int32_t dayTa;
    int32_t dayBuyItem;
    int32_t dayBgl;
    int32_t dayOpenGoldBox;
    int32_t dayGetTili;
    int32_t dayBuyZuanshi;
    int32_t dayDungeonTimes;
    int32_t dayActiveReward[save_counts::kActiveRewards];
    int32_t newMapOpen[save_counts::kNewMapEvents];
    int32_t onlineTimeRewardStage[save_counts::kOnlineStages];
    int32_t onlineCountdownTime;
    int32_t comStagesRebornIdx;
    int32_t bossStagesRebornIdx;
    int32_t dungeonTimes[save_counts::kDungeons];
    int32_t firstOpenNewMap;
    int32_t weekRepeatRewardIdx;
    int32_t weekWeaponParts[save_counts::kWeekWeaponParts];
    int32_t firstPlayDayInYear;
    int32_t popBossGuide;
    int32_t payRmb;
    int32_t playerIsOn[save_counts::kCharacters];
    int32_t payRemGuoqing;
};
