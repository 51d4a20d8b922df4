/*
 * Maps the fields of a SaveRecord to the text keys and text values they are saved under, driven by
 * the table kSaveKeys. The value functions take a row and a flat index i from 0 to valueCount() -
 * 1: keyText names the value, decodeSaveValue writes it into a record, encodeSaveValue turns it
 * back into text and saveValueDiffers compares it in two records. They do not check i, so the
 * caller must stay within valueCount().
 */
#include "data/SaveKeys.h"

#include <cctype>
#include <climits>
#include <vector>

#include "base/TextJoin.h"
#include "data/TextUtils.h"

using namespace save_counts;

namespace {

// Default for "key_player_ison_": characters 0 to 3 start at 1, later ones at 0. It is a function
// because the single default number in a row cannot tell them apart.
int32_t teamDefault(int character) {
    return character < 4 ? 1 : 0;
}

// Makes a lambda without captures that returns the member's address in the record handed in. The
// void pointer loses the member's type, so the row's SaveType must fit it: int32_t for Int, bool
// for Bool, std::string for Text and Amount, SaveQuad for Quad. The compiler does not catch a
// mismatch.
#define SAVE_FIELD(member) [](SaveRecord& r) -> void* { return &(r.member); }

// A row holds the key's prefix, its middle text, the type, the count, the page count, the default
// number, an optional default function and the field. Count 0 marks a single value. For an array
// the field is its first element and the others are reached by stepping on from it, so the counts
// must not exceed the member's size. Saved values are found by these texts, so odd spellings such
// as "key_day_wenponup" must stay, or what was stored under them is lost. Text and Quad rows do
// not use the default number.
const SaveKey kSaveKeys[] = {
    {"equipconfig_", "", SaveType::Int, kItemSlots, 0, -1, nullptr, SAVE_FIELD(equipConfig[0])},
    {"itemposconfig_", "_page_", SaveType::Int, kBagSlotsPerPage, kBagPages, -1, nullptr,
     SAVE_FIELD(itemPosConfig[0][0])},
    {"skillconfig_", "", SaveType::Int, kSkills, 0, 0, nullptr, SAVE_FIELD(skillConfig[0])},
    {"weaponconfig_", "", SaveType::Int, kWeapons, 0, 0, nullptr, SAVE_FIELD(weaponConfig[0])},
    {"playerexp_", "", SaveType::Int, kCharacters, 0, 0, nullptr, SAVE_FIELD(playerExp[0])},
    {"playerlv_", "", SaveType::Int, kCharacters, 0, 0, nullptr, SAVE_FIELD(playerLv[0])},
    {"itemid_good_gold", "", SaveType::Amount, 0, 0, 0, nullptr, SAVE_FIELD(gold)},
    {"itemid_good_crystal", "", SaveType::Amount, 0, 0, 0, nullptr, SAVE_FIELD(crystal)},
    {"key_story_idx", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(storyIdx)},
    {"key_player_pos", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(playerPos)},
    {"key_maxpos", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(maxPos)},
    {"boxcountdown_", "", SaveType::Int, kCountdowns, 0, -1111, nullptr, SAVE_FIELD(boxCountdown[0])},
    {"boxcountdownstart_", "", SaveType::Int, kCountdowns, 0, -1111, nullptr,
     SAVE_FIELD(boxCountdownStart[0])},
    {"key_guide", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(guide)},
    {"key_storeitemid_", "", SaveType::Text, kStoreOffers, 0, 0, nullptr, SAVE_FIELD(storeItemId[0])},
    {"isunlockbox", "", SaveType::Int, 0, 0, -1, nullptr, SAVE_FIELD(isUnlockBox)},
    {"key_win_times", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(winTimes)},
    {"boxlayertype_", "", SaveType::Int, kBoxSlots, 0, -1, nullptr, SAVE_FIELD(boxLayerType[0])},
    {"boxlayertype_lv_", "", SaveType::Int, kBoxSlots, 0, 0, nullptr, SAVE_FIELD(boxLayerTypeLv[0])},
    {"boxlayertypestage_", "", SaveType::Int, kBoxStages, 0, 0, nullptr, SAVE_FIELD(boxLayerTypeStage[0])},
    {"key_weapon_lv_", "", SaveType::Int, kWeapons, 0, 0, nullptr, SAVE_FIELD(weaponLv[0])},
    {"key_weapon_partsnum_", "", SaveType::Int, kWeapons, 0, 0, nullptr, SAVE_FIELD(weaponPartsNum[0])},
    {"key_store_page_", "", SaveType::Int, kStorePages, 0, -1, nullptr, SAVE_FIELD(storePage[0])},
    {"key_store_page_stage_", "", SaveType::Int, kStorePages, 0, 1, nullptr, SAVE_FIELD(storePageStage[0])},
    {"key_weapon_attack_", "", SaveType::Quad, kWeapons, 0, 0, nullptr, SAVE_FIELD(weaponAttack[0])},
    {"key_tili_num", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(tiliNum)},
    {"key_account", "", SaveType::Text, 0, 0, 0, nullptr, SAVE_FIELD(account)},
    {"key_nick", "", SaveType::Text, 0, 0, 0, nullptr, SAVE_FIELD(nick)},
    {"key_headid", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(headId)},
    {"key_total_floor", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(totalFloor)},
    {"key_weekly_score", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(weeklyScore)},
    {"key_last_settle", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(lastSettle)},
    {"key_last_login", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(lastLogin)},
    {"key_exchange_", "", SaveType::Int, kExchanges, 0, 0, nullptr, SAVE_FIELD(exchange[0])},
    {"key_ach_count_", "", SaveType::Int, kAchievements, 0, 0, nullptr, SAVE_FIELD(achCount[0])},
    {"key_ach_lv_", "", SaveType::Int, kAchievements, 0, 0, nullptr, SAVE_FIELD(achLv[0])},
    {"key_magpie_isgot_", "", SaveType::Bool, kMagpieTasks, 0, 0, nullptr, SAVE_FIELD(magpieIsGot[0])},
    {"key_magpie_cur_num_", "", SaveType::Int, kMagpieTasks, 0, 0, nullptr, SAVE_FIELD(magpieCurNum[0])},
    {"key_endless_count", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(endlessCount)},
    {"key_box_guided", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(boxGuided)},
    {"key_weapon_guided", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(weaponGuided)},
    {"key_endless_guided", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(endlessGuided)},
    {"key_is_passboss_", "", SaveType::Int, kMapPositions, 0, 0, nullptr, SAVE_FIELD(isPassBoss[0])},
    {"key_playing_quanqia", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(playingQuanqia)},
    {"key_bglvl", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(bgLvl)},
    {"key_daily_reward_", "", SaveType::Bool, kWeekDays, 0, 0, nullptr, SAVE_FIELD(dailyReward[0])},
    {"key_tips_guide_", "", SaveType::Bool, kTips, 0, 0, nullptr, SAVE_FIELD(tipsGuide[0])},
    {"key_tili_buy_times", "", SaveType::Int, 0, 0, 3, nullptr, SAVE_FIELD(tiliBuyTimes)},
    {"key_tili_reward_times_", "", SaveType::Int, kTiliRewards, 0, 0, nullptr,
     SAVE_FIELD(tiliRewardTimes[0])},
    {"key_refash_times", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(refashTimes)},
    {"key_showstorytext_idx", "", SaveType::Int, 0, 0, -1, nullptr, SAVE_FIELD(showStoryTextIdx)},
    {"key_curgift_type", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(curGiftType)},
    {"key_daygift_times", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayGiftTimes)},
    {"key_boxget_idx_", "", SaveType::Int, kMapPositions, 0, 0, nullptr, SAVE_FIELD(boxGetIdx[0])},
    {"key_pop_bgl", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(popBgl)},
    {"key_day_pass", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayPass)},
    {"key_day_wenponup", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayWeaponUp)},
    {"key_day_useitems", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayUseItems)},
    {"key_day_spboss", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(daySpBoss)},
    {"key_day_ta", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayTa)},
    {"key_day_buyitem", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayBuyItem)},
    {"key_day_bgl", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayBgl)},
    {"key_day_opengoldbox", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayOpenGoldBox)},
    {"key_day_gettili", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayGetTili)},
    {"key_day_buyzuanshi", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayBuyZuanshi)},
    {"key_day_dungeontimes", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(dayDungeonTimes)},
    {"key_day_activereward_", "", SaveType::Int, kActiveRewards, 0, 0, nullptr,
     SAVE_FIELD(dayActiveReward[0])},
    {"key_new_map_open_", "", SaveType::Int, kNewMapEvents, 0, 0, nullptr, SAVE_FIELD(newMapOpen[0])},
    {"key_online_time_rewardstage_", "", SaveType::Int, kOnlineStages, 0, 0, nullptr,
     SAVE_FIELD(onlineTimeRewardStage[0])},
    {"key_online_countdown_time", "", SaveType::Int, 0, 0, -1, nullptr, SAVE_FIELD(onlineCountdownTime)},
    {"key_comstages_rebornidx", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(comStagesRebornIdx)},
    {"key_bossstages_rebornidx", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(bossStagesRebornIdx)},
    {"key_dungeon_times_", "", SaveType::Int, kDungeons, 0, 0, nullptr, SAVE_FIELD(dungeonTimes[0])},
    {"key_first_open_newmap", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(firstOpenNewMap)},
    {"key_week_repeat_reward_idx", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(weekRepeatRewardIdx)},
    {"key_week_wenponparts_", "", SaveType::Int, kWeekWeaponParts, 0, -1, nullptr,
     SAVE_FIELD(weekWeaponParts[0])},
    {"key_firstplay_dayinyear", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(firstPlayDayInYear)},
    {"key_pop_bossguide", "", SaveType::Int, 0, 0, 1, nullptr, SAVE_FIELD(popBossGuide)},
    {"key_pay_rmb", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(payRmb)},
    {"key_player_ison_", "", SaveType::Int, kCharacters, 0, 0, teamDefault, SAVE_FIELD(playerIsOn[0])},
    {"key_pay_rem_guoqing", "", SaveType::Int, 0, 0, 0, nullptr, SAVE_FIELD(payRemGuoqing)},
};

#undef SAVE_FIELD

const char* const kActivityNames[] = {"moonactivity", "guoqingactivity"};

// Steps i elements on from the field's address; a two-dimensional member is walked as one flat
// run. The cast relies on the row's type, so this is for Int rows only.
int32_t* intAt(const SaveKey& key, int i, SaveRecord& r) {
    return static_cast<int32_t*>(key.field(r)) + i;
}
bool* boolAt(const SaveKey& key, int i, SaveRecord& r) {
    return static_cast<bool*>(key.field(r)) + i;
}
// Serves Text and Amount alike, since the record holds an amount as decimal text.
std::string* textAt(const SaveKey& key, int i, SaveRecord& r) {
    return static_cast<std::string*>(key.field(r)) + i;
}
SaveQuad* quadAt(const SaveKey& key, int i, SaveRecord& r) {
    return static_cast<SaveQuad*>(key.field(r)) + i;
}

// Reads four numbers joined by '-': "12-3-4-5" gives {12, 3, 4, 5}. Missing parts stay 0, so
// "12-3" gives {12, 3, 0, 0}, and parts past the fourth are dropped.
SaveQuad parseQuad(const std::string& text) {
    SaveQuad quad{0, 0, 0, 0};
    if (text.empty()) {
        return quad;
    }
    std::vector<std::string> parts;
    splitString(text, "-", parts);
    for (size_t p = 0; p < parts.size() && p < quad.size(); ++p) {
        quad[p] = parseSaveInt(parts[p]);
    }
    return quad;
}

} // namespace

// A single value has count 0 in its row but counts as 1 here, so a loop over the values still
// visits it once.
int SaveKey::valueCount() const {
    const int indexes = count > 0 ? count : 1;
    return pageCount > 0 ? indexes * pageCount : indexes;
}

std::string SaveKey::keyText(int i) const {
    if (count == 0) {
        return prefix;
    }
    // Splits the flat index into the place within a page and the page: with a count of 20, i = 43
    // would give "itemposconfig_3_page_2".
    if (pageCount > 0) {
        return std::string(prefix) + std::to_string(i % count) + middle + std::to_string(i / count);
    }
    return std::string(prefix) + std::to_string(i) + middle;
}

std::span<const SaveKey> saveKeys() {
    return kSaveKeys;
}

std::span<const char* const> saveActivityNames() {
    return kActivityNames;
}

// "moonactivity" with 2 gives "key_activity_moonactivity_rewardget_2". These keys have no row in
// kSaveKeys, so a loop over the table does not reach them.
std::string saveActivityKey(const std::string& name, int index) {
    return tessel::joinText("key_activity_", name, "_rewardget_", index);
}

// Reads the leading integer and ignores what follows: " 12abc" gives 12, while an empty text or
// "abc" gives 0. Numbers out of range stop at the int32_t limits.
int32_t parseSaveInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped after each digit, so a long run of digits cannot overflow the int64_t. The cap is
        // one above INT32_MAX to leave room for "-2147483648"; a positive value is brought down to
        // 2147483647 below.
        if (value > int64_t(INT32_MAX) + 1) {
            value = int64_t(INT32_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value);
}

// Passes null, which decodeSaveValue takes as no saved value, so defaults and absent keys share
// one path.
void setSaveDefault(const SaveKey& key, int i, SaveRecord& record) {
    decodeSaveValue(key, i, nullptr, record);
}

void decodeSaveValue(const SaveKey& key, int i, const std::string* stored, SaveRecord& record) {
    switch (key.type) {
    // Only an absent or empty text takes the default. A text without a number is parsed to 0, so
    // "abc" under "equipconfig_" gives 0, not -1.
    case SaveType::Int:
        *intAt(key, i, record) = stored && !stored->empty() ? parseSaveInt(*stored) : key.defaultOf(i);
        break;
    // Parsing and printing again brings the amount to one plain form within int32_t: "007" becomes
    // "7".
    case SaveType::Amount: {
        const int32_t value = stored && !stored->empty() ? parseSaveInt(*stored) : key.defaultOf(i);
        *textAt(key, i, record) = std::to_string(value);
        break;
    }
    // Only the exact words "true" and "false" count; "1" or an empty text leaves the default.
    case SaveType::Bool: {
        bool value = key.defaultOf(i) != 0;
        if (stored && *stored == "true") {
            value = true;
        } else if (stored && *stored == "false") {
            value = false;
        }
        *boolAt(key, i, record) = value;
        break;
    }
    case SaveType::Text:
        *textAt(key, i, record) = stored ? *stored : std::string();
        break;
    case SaveType::Quad:
        *quadAt(key, i, record) = parseQuad(stored ? *stored : std::string());
        break;
    }
}

// Writes the form that decodeSaveValue reads. The record is not const because the row's field
// function takes a plain reference; nothing in it is changed.
std::string encodeSaveValue(const SaveKey& key, int i, SaveRecord& record) {
    switch (key.type) {
    case SaveType::Int:
        return std::to_string(*intAt(key, i, record));
    // Goes through the number once more, so an empty amount is saved as "0" and one above the
    // limit as "2147483647".
    case SaveType::Amount:
        return std::to_string(parseSaveInt(*textAt(key, i, record)));
    case SaveType::Bool:
        return *boolAt(key, i, record) ? "true" : "false";
    case SaveType::Text:
        return *textAt(key, i, record);
    case SaveType::Quad: {
        const SaveQuad& q = *quadAt(key, i, record);
        return std::to_string(q[0]) + "-" + std::to_string(q[1]) + "-" + std::to_string(q[2]) + "-" +
               std::to_string(q[3]);
    }
    }
    return std::string();
}

bool saveValueDiffers(const SaveKey& key, int i, SaveRecord& a, SaveRecord& b) {
    switch (key.type) {
    case SaveType::Int:
        return *intAt(key, i, a) != *intAt(key, i, b);
    case SaveType::Bool:
        return *boolAt(key, i, a) != *boolAt(key, i, b);
    // Amounts are compared as text: "5" and "05" count as different though both encode to "5".
    case SaveType::Text:
    case SaveType::Amount:
        return *textAt(key, i, a) != *textAt(key, i, b);
    case SaveType::Quad:
        return *quadAt(key, i, a) != *quadAt(key, i, b);
    }
    return false;
}

// Two int32_t values always add up within an int64_t, so the limits can be tested after adding:
// 2147483647 + 5 gives 2147483647, and -2147483648 + -1 stays at -2147483648.
int32_t addSaturating(int32_t a, int32_t b) {
    const int64_t sum = int64_t(a) + int64_t(b);
    if (sum > INT32_MAX) {
        return INT32_MAX;
    }
    return sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}
