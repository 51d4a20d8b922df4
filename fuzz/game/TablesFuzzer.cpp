// libFuzzer target over the game's table loaders: a whole valid table set is written to a scratch bundle
// once; each input then replaces one table file and runs its loader. The first byte picks the loader;
// for an enciphered table the rest is enciphered first, so that the input reaches the parser through the
// loader's own decipher.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/TableSet.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

struct Target {
    const char* file;
    bool (ParamMgr::*load)();
};

const Target kTargets[] = {
    {"json/monster.json", &ParamMgr::loadMonsters},
    {"json/monster_kill.json", &ParamMgr::loadMonsterKills},
    {"json/stage.json", &ParamMgr::loadStages},
    {"json/stage_nostop.json", &ParamMgr::loadStages},
    {"jsonb/shopitem.b", &ParamMgr::loadShopItems},
    {"json/role_kill.json", &ParamMgr::loadSkills},
    {"jsonb/role_equip.b", &ParamMgr::loadEquips},
    {"jsonb/player_3.b", &ParamMgr::loadPlayerAttrs},
    {"json/role_attrib.json", &ParamMgr::loadRoleSkills},
    {"json/shop_attr.json", &ParamMgr::loadShopAttrs},
    {"json/stage_name.json", &ParamMgr::loadStageNames},
    {"jsonb/storepage_0.b", &ParamMgr::loadStorePages},
    {"jsonb/wenponup.b", &ParamMgr::loadWeaponUpgrades},
    {"json/instance.json", &ParamMgr::loadInstanceTasks},
    {"json/ins_reward.json", &ParamMgr::loadInstanceRewards},
    {"jsonb/ins_equip.b", &ParamMgr::loadInsEquips},
    {"json/storebox_config_0.json", &ParamMgr::loadStoreBoxConfig},
};

std::string bundle() {
    static const std::string path = tessel::joinText("/tmp/tessel-fuzz-tables-", getpid(), "/");
    return path;
}

void setUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    std::filesystem::create_directories(bundle() + "writable");
    table_test::writeTables(bundle(), table_test::makeTables({}));
    tessel::LinuxFileUtils::setResourceRoot(bundle());
    tessel::FileUtils::getInstance()->setWritablePath(bundle() + "writable/");
    ParamMgr::getInstance()->loadAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    setUpOnce();
    const Target& target = kTargets[data[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    table_test::writeTables(bundle(), {{target.file, text}});
    tessel::FileUtils::getInstance()->purgeCachedEntries();
    // The store box page is read only when its band changes: make the next call read again.
    ParamMgr::destroyInstance();
    ParamMgr* params = ParamMgr::getInstance();
    params->loadMonsters();
    params->loadSkills();
    (params->*target.load)();
    return 0;
}
