// The game's one holder of configuration tables: built-in rows (armatures, element states, special
// elements, box rules) and the JSON tables under "json/" and "jsonb/" (deciphered first). The loading
// scene runs the loaders one per frame, in the order of loaders(); after that every screen only reads.
// A loader checks its whole table (keys, JSON types, numbering, least lengths and the cross-references
// the game indexes with) and keeps nothing on a defect: it logs one line naming the file, the member and
// the key and answers false, and the loading scene stops there. Getters check their index or id: a miss
// is logged and answers null. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "data/ParamRecords.h"
#include "data/TableScratch.h"

class ParamMgr {
public:
    /// One loading task: its name (for the loading scene's message) and the member that runs it.
    struct Loader {
        const char* name;
        bool (ParamMgr::*run)();
    };
    /// Every loader in the order the loading scene runs them.
    static std::span<const Loader> loaders();

    static ParamMgr* getInstance();
    /// Drops the instance (tests, a new run); the next getInstance is empty again.
    static void destroyInstance();

    virtual ~ParamMgr() = default;

    /// Runs every loader in order; false at the first that fails.
    bool loadAll();

    // Loaders: each replaces its tables and answers whether the table was whole.
    bool loadRoleRes();
    bool loadStateRes();
    bool loadSpecialEleRes();
    bool loadMonsters();
    bool loadMonsterKills();
    bool loadStages();
    bool loadShopItems();
    bool loadSkills();
    /// Also resets the saved attributes of every weapon at saved level 0 or 1 to the table's, and saves.
    bool loadEquips();
    bool loadPlayerAttrs();
    bool loadRoleSkills();
    bool loadShopAttrs();
    bool loadStageNames();
    bool loadStorePages();
    bool loadWeaponUpgrades();
    bool loadBoxConfig();
    bool loadInstanceTasks();
    bool loadInstanceRewards();
    bool loadInsEquips();
    /// The store's box page for the player's band of "key_maxpos"; reads nothing while the band is the
    /// one loaded last. Not a loading task: the store calls it at each set-up.
    bool loadStoreBoxConfig();

    // Getters; null (logged) for an index or id the tables do not hold.
    const RoleRes* getRoleRes(int roleId) const;
    const ElementStateRes* getStateRes(int index) const;
    const SpecialEleRes* getSpecialEleRes(int type) const;
    const MonsterParam* getMonster(int position) const;
    const MonsterSkillActs* getMonsterKill(int position) const;
    /// -1 the endless-mode stage, -2 the dungeon stage, else the position in json/stage.json.
    const StageParam* getStage(int index) const;
    const BoxRule* getBoxConfig(int type) const;
    const InstanceTask* getInstanceTask(int index) const;
    const InstanceReward* getInstanceReward(int index) const;
    const ShopItemParam* getShopItem(int itemId) const;
    const SkillParam* getSkill(int skillId) const;
    /// As getSkill, without the log line: for callers that ask whether a skill exists.
    const SkillParam* findSkill(int skillId) const;
    const EquipParam* getEquip(int equipId) const;
    /// The entry of min(level, 49); a level below 0 answers entry 0.
    const PlayerLvAttr* getPlayerLvAttr(int roleId, int level) const;
    const InsEquip* getInsEquip(int equipId) const;
    /// Fills the display record of any item id; false (record unchanged) for an id of no kind or one
    /// the tables do not hold. Gold, crystals and stamina fill only the id, the name and the icon.
    bool getItemInfo(int itemId, ItemInfo& outInfo) const;
    /// The stage's name, else the name of the shop at that place, else empty.
    std::string getPlaceName(int placeId) const;

    virtual int32_t getReliveCredit() const { return _reliveCredit; }
    /// Reason 0 adds 2; 1 takes 4 and 2 takes 3, never below 0; other reasons change nothing.
    void changeReliveCredit(int reason);

    // Lists read directly by their users.
    const std::array<std::vector<RoleSkillEntry>, param_counts::kRoles>& roleSkills() const {
        return _roleSkills;
    }
    const std::vector<ShopAttr>& shopAttrs() const { return _shopAttrs; }
    /// Weapon and part records in file order (the first 50 are the weapons).
    const std::vector<EquipParam>& equips() const { return _equips; }
    const std::vector<int32_t>& stageNameIds() const { return _stageNameIds; }
    const std::vector<SkillParam>& skills() const { return _skills; }
    const std::vector<ShopItemParam>& shopItems() const { return _shopItems; }
    const std::vector<StorePageItem>& storePageItems() const { return _storePageItems; }
    const std::array<std::vector<WeaponUpgrade>, param_counts::kUpgradeGrades>& weaponUpgrades() const {
        return _weaponUpgrades;
    }
    const std::vector<std::vector<StoreBoxItem>>& storeBoxLists() const { return _storeBoxLists; }
    /// The band of the store box page loaded last, -1 before the first.
    int storeBoxBand() const { return _storeBoxBand; }
    size_t monsterCount() const { return _monsters.size(); }
    size_t stageCount() const { return _stages.size(); }
    size_t skillCount() const { return _skills.size(); }
    size_t equipCount() const { return _equips.size(); }
    size_t shopItemCount() const { return _shopItems.size(); }
    int32_t firstShopItemId() const { return _firstShopItemId; }
    int32_t firstSkillId() const { return _firstSkillId; }
    int32_t firstEquipId() const { return _firstEquipId; }

    /// The store box band of a map position: the first threshold above it (10, 19, 32, 41, 48, 64,
    /// 72, 80), else the last band.
    static int storeBoxBandOf(int32_t maxPos);

private:
    ParamMgr() = default;

    int32_t _reliveCredit = 0;
    int32_t _firstShopItemId = 0;
    int32_t _firstSkillId = 0;
    int32_t _firstEquipId = 0;

    std::vector<RoleRes> _roleRes;
    std::vector<ElementStateRes> _stateRes;
    std::vector<SpecialEleRes> _specialEleRes;
    std::vector<MonsterParam> _monsters;
    std::vector<MonsterSkillActs> _monsterKills;
    std::vector<StageParam> _stages;
    StageParam _endlessStage;
    StageParam _dungeonStage;
    bool _hasSpecialStages = false;
    std::vector<BoxRule> _boxRules;
    std::vector<InstanceTask> _instanceTasks;
    std::vector<InstanceReward> _instanceRewards;

    std::vector<ShopItemParam> _shopItems;
    std::vector<SkillParam> _skills;
    std::vector<EquipParam> _equips;
    std::array<std::vector<PlayerLvAttr>, param_counts::kRoles> _playerLvAttrs;
    std::array<std::vector<RoleSkillEntry>, param_counts::kRoles> _roleSkills;
    std::vector<ShopAttr> _shopAttrs;
    std::map<int32_t, std::string> _stageNames;
    std::vector<int32_t> _stageNameIds;
    std::vector<StorePageItem> _storePageItems;
    std::array<std::vector<WeaponUpgrade>, param_counts::kUpgradeGrades> _weaponUpgrades;
    std::vector<std::vector<StoreBoxItem>> _storeBoxLists;
    int _storeBoxBand = -1;
    std::vector<InsEquip> _insEquips;

    // The memory each loader's reader reuses (see TableScratch).
    TableScratch _tableScratch;
};
