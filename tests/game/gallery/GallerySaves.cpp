#include "gallery/GallerySaves.h"

#include <algorithm>
#include <string>

#include "activities/EditNickLayer.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/SaveRecord.h"
#include "data/UserData.h"
#include "rewards/Rewards.h"

namespace {

// A stage's style when a boss ends it.
constexpr int kBossStageStyle = 2;
// A box slot's state once its box is unlocked.
constexpr int kBoxReady = 2;

void winUpTo(SaveRecord& save, int lastWon) {
    for (int pos = 0; pos <= lastWon; ++pos) {
        save.isPassBoss[pos] = 1;
    }
    save.maxPos = std::min(lastWon + 1, save_counts::kMapPositions - 1);
    save.playerPos = lastWon;
}

void finishTutorials(SaveRecord& save) {
    save.guide = 1;
    save.boxGuided = 1;
    save.weaponGuided = 1;
    save.endlessGuided = 1;
    save.popBgl = 1;
    for (bool& tip : save.tipsGuide) {
        tip = true;
    }
}

// The tables the grants below read load with the loading scene, after the launch: loaded here first
// (the loading scene loads them again, the same).
void loadTables() {
    ParamMgr::getInstance()->loadAll();
}

// The first boss stage, or stage 0 when none is a boss's.
int firstBossStage() {
    const ParamMgr* params = ParamMgr::getInstance();
    for (int pos = 0; pos < save_counts::kMapPositions; ++pos) {
        const StageParam* stage = size_t(pos) < params->stageCount() ? params->getStage(pos) : nullptr;
        if (stage != nullptr && stage->style == kBossStageStyle) {
            return pos;
        }
    }
    return 0;
}

// The bag's first items put in the quick-use row under the board.
void fillQuickUseRow() {
    BagMgr::getInstance()->fillEquipSlots();
    BagMgr::getInstance()->save();
}

void prepareMidGame() {
    loadTables();
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    winUpTo(save, 19);
    save.storyIdx = 5;
    finishTutorials(save);
    save.gold = "12840";
    save.crystal = "86";
    save.tiliNum = 23;
    for (int c = 0; c < save_counts::kCharacters; ++c) {
        data->setPlayerLv(c, 8 + c);
    }
    // A weapon or two of each character, a few skills and a part-filled bag, a box counting down.
    const std::vector<EquipParam>& equips = ParamMgr::getInstance()->equips();
    for (int c = 0; c < 4 && size_t(c * 10 + 1) < equips.size(); ++c) {
        giveRewardItem(equips[size_t(c * 10 + 1)].id, 1, 0, false);
        save.weaponLv[c * 10 + 1] = 3;
        save.weaponPartsNum[c * 10 + 1] = 7;
    }
    const std::vector<SkillParam>& skills = ParamMgr::getInstance()->skills();
    for (size_t s = 0; s < skills.size() && s < 6; ++s) {
        giveRewardItem(skills[s].id, 1, 0, false);
    }
    const std::vector<ShopItemParam>& items = ParamMgr::getInstance()->shopItems();
    for (size_t i = 0; i < items.size() && i < 9; ++i) {
        giveRewardItem(items[i].id, 2, 0, false);
    }
    fillQuickUseRow();
    giveRewardItem(kFirstBoxItem + 1, 1, 2, false);
    save.dayPass = 4;
    save.dayWeaponUp = 2;
    save.magpieCurNum[2] = 9;
    data->saveAll(true);
}

void prepareRich() {
    loadTables();
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    winUpTo(save, save_counts::kMapPositions - 1);
    // The party on the first boss's stage, that boss still to beat (a won stage is fought again in the
    // hard mode, against a stronger party than the rich one): its fight shows the boss bar, and is won.
    save.playerPos = firstBossStage();
    save.isPassBoss[save.playerPos] = 0;
    save.storyIdx = 30;
    finishTutorials(save);
    save.tiliNum = UserData::kTiliCap;
    for (int c = 0; c < save_counts::kCharacters; ++c) {
        data->setPlayerLv(c, UserData::kMaxLevel);
        save.playerIsOn[c] = c < 4 ? 1 : 0;
    }
    data->setIntItem("item_good_player_4", 1);
    const std::vector<EquipParam>& equips = ParamMgr::getInstance()->equips();
    for (size_t w = 0; w < equips.size() && w < size_t(save_counts::kWeapons); ++w) {
        giveRewardItem(equips[w].id, 1, 0, false);
        save.weaponLv[w] = 20;
        save.weaponPartsNum[w] = 999;
    }
    for (const SkillParam& skill : ParamMgr::getInstance()->skills()) {
        giveRewardItem(skill.id, 1, 0, false);
    }
    // Every slot of the bag's five pages, each item at least once.
    const std::vector<ShopItemParam>& items = ParamMgr::getInstance()->shopItems();
    const int slots = save_counts::kBagPages * save_counts::kBagSlotsPerPage;
    for (int i = 0; i < slots && !items.empty(); ++i) {
        giveRewardItem(items[size_t(i) % items.size()].id, 1, 0, false);
    }
    fillQuickUseRow();
    for (int i = 0; i < BagMgr::kEquipSlots && !items.empty(); ++i) {
        giveRewardItem(items[size_t(i) % items.size()].id, 1, 0, false);
    }
    // The four box slots taken, of every kind.
    for (int box = 0; box < save_counts::kBoxSlots; ++box) {
        giveRewardItem(kFirstBoxItem + box, 1, 4, false);
    }
    // The last slot's box unlocked and ready to open.
    save.boxLayerTypeStage[save_counts::kBoxSlots - 1] = kBoxReady;
    // Set last: the grants above pay in gold of their own.
    save.gold = "9999999";
    save.crystal = "9999999";
    save.nick = longestNickname();
    save.totalFloor = 9999;
    // The most its floors can score (the service refuses more): 108 points a floor at the top level.
    save.weeklyScore = 9999 * 108;
    save.bgLvl = 9;
    for (int a = 0; a < save_counts::kAchievements; ++a) {
        save.achCount[a] = 9999;
        save.achLv[a] = 4;
    }
    for (int t = 0; t < save_counts::kMagpieTasks; ++t) {
        save.magpieCurNum[t] = 999;
    }
    fillRichDayCounters();
}

} // namespace

void fillRichDayCounters() {
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    for (int32_t* counter :
         {&save.dayPass, &save.dayWeaponUp, &save.dayUseItems, &save.daySpBoss, &save.dayTa, &save.dayBuyItem,
          &save.dayBgl, &save.dayOpenGoldBox, &save.dayGetTili, &save.dayBuyZuanshi, &save.dayDungeonTimes}) {
        *counter = 99;
    }
    data->saveAll(true);
}

std::string longestNickname() {
    return std::string(size_t(EditNickLayer::kMaxLength), 'W');
}

void GallerySave::prepare() const {
    switch (kind) {
    case Kind::Fresh:
        break;
    case Kind::MidGame:
        prepareMidGame();
        break;
    case Kind::Rich:
        prepareRich();
        break;
    }
}

const std::vector<GallerySave>& gallerySaves() {
    // Server days 60 (the magpie week), 91 (the online reward's day) and 112 (the national day's second).
    static const std::vector<GallerySave> saves = {
        {GallerySave::Kind::Fresh, "fresh", "2016-08-11 10:00:00"},
        {GallerySave::Kind::MidGame, "mid", "2016-09-11 10:00:00"},
        {GallerySave::Kind::Rich, "rich", "2016-10-02 10:00:00"},
    };
    return saves;
}
