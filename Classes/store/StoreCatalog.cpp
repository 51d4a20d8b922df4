#include "store/StoreCatalog.h"

#include <rapidjson/document.h>

#include <set>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/TableReader.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "store/StoreEventDispatcher.h"

using tessel::log;

namespace {

constexpr int kFirstWeaponId = 500;
constexpr int kLastWeaponId = 999;

template <class Record> int indexOf(const std::vector<Record>& records, const std::string& itemid) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].itemid == itemid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool isInt(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsInt();
}

bool isString(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsString();
}

/// The pack contents of "get"; false (logged) when an entry is not {"itemid" text, "getnum" integer}.
bool readContents(const rapidjson::Value& get, const std::string& file, size_t record,
                  std::vector<PackEntry>& outContents) {
    if (!get.IsArray()) {
        log("store catalogue: '%s' record %zu: \"get\" is not an array, skipped", file.c_str(), record);
        return false;
    }
    for (const rapidjson::Value& entry : get.GetArray()) {
        if (!entry.IsObject() || !isString(entry, "itemid") || !isInt(entry, "getnum") ||
            entry["itemid"].GetStringLength() == 0) {
            log("store catalogue: '%s' record %zu: a \"get\" entry is not {itemid, getnum}, skipped",
                file.c_str(), record);
            return false;
        }
        outContents.push_back({entry["itemid"].GetString(), entry["getnum"].GetInt()});
    }
    return true;
}

} // namespace

StoreCatalog* StoreCatalog::getInstance() {
    StoreCatalog* catalog = GameSingleton<StoreCatalog>::getInstance();
    if (catalog && !catalog->_built) {
        catalog->_built = true;
        catalog->addConfigGoods();
        catalog->loadStoreFile(kStoreFile);
    }
    return catalog;
}

int StoreCatalog::indexOfGoods(const std::string& itemid) const {
    return indexOf(_goods, itemid);
}

int StoreCatalog::indexOfPack(const std::string& itemid) const {
    return indexOf(_packs, itemid);
}

int32_t StoreCatalog::getPrice(const std::string& itemid) const {
    const int index = indexOfGoods(itemid);
    return index < 0 ? -1 : _goods[static_cast<size_t>(index)].price;
}

const StoreGoods* StoreCatalog::goodsAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < _goods.size() ? &_goods[static_cast<size_t>(index)]
                                                                    : nullptr;
}

const StorePack* StoreCatalog::packAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < _packs.size() ? &_packs[static_cast<size_t>(index)]
                                                                    : nullptr;
}

bool StoreCatalog::canAfford(int paytype, int32_t price, bool showMessage) {
    UserData* data = UserData::getInstance();
    if (paytype == kPayCrystal) {
        if (data->getCrystal() >= price) {
            return true;
        }
        if (showMessage) {
            showMessageBox("no_caystal");
        }
        return false;
    }
    if (paytype == kPayGold) {
        if (data->getGold() >= price) {
            return true;
        }
        if (showMessage) {
            showMessageBox("no_gold");
        }
    }
    return false;
}

void StoreCatalog::addConfigGoods() {
    const ParamMgr* params = ParamMgr::getInstance();
    for (const SkillParam& skill : params->skills()) {
        addGoods({tessel::joinText("itemid_good_skill_", skill.id), skill.priceType, skill.price, "", ""});
    }
    for (const ShopItemParam& item : params->shopItems()) {
        addGoods({tessel::joinText("itemid_good_item_", item.id), item.priceType, item.price, "", ""});
    }
    // The equipment table also holds the weapon parts; only weapons are sold as goods.
    for (const EquipParam& weapon : params->equips()) {
        if (weapon.id >= kFirstWeaponId && weapon.id <= kLastWeaponId) {
            addGoods(
                {tessel::joinText("itemid_good_weapon_", weapon.id), weapon.priceType, weapon.price, "", ""});
        }
    }
}

bool StoreCatalog::loadStoreFile(const std::string& file) {
    TableReader reader(file, true);
    if (!reader.ok()) {
        log("store catalogue: '%s' could not be read; only the config goods are sold", file.c_str());
        return false;
    }
    return loadStoreRecords(reader.root(), file);
}

bool StoreCatalog::loadStoreRecords(const rapidjson::Value& root, const std::string& file) {
    if (!root.IsArray()) {
        log("store catalogue: '%s' is not an array; only the config goods are sold", file.c_str());
        return false;
    }
    std::set<std::string> fileIds;
    size_t record = 0;
    for (const rapidjson::Value& element : root.GetArray()) {
        const size_t at = record++;
        if (!element.IsObject() || !isString(element, "itemid") || !isInt(element, "price") ||
            !isInt(element, "paytype") || !isString(element, "name") || !isString(element, "des")) {
            log("store catalogue: '%s' record %zu lacks itemid, price, paytype, name or des of their types, "
                "skipped",
                file.c_str(), at);
            continue;
        }
        const std::string itemid = element["itemid"].GetString();
        const int32_t price = element["price"].GetInt();
        if (itemid.empty() || price < 0) {
            log("store catalogue: '%s' record %zu: empty id or negative price %d, skipped", file.c_str(), at,
                price);
            continue;
        }
        if (!fileIds.insert(itemid).second) {
            log("store catalogue: '%s' record %zu repeats the id '%s', skipped", file.c_str(), at,
                itemid.c_str());
            continue;
        }
        const int32_t paytype = element["paytype"].GetInt();
        const auto get = element.FindMember("get");
        if (get == element.MemberEnd()) {
            addGoods({itemid, paytype, price, element["name"].GetString(), element["des"].GetString()});
            continue;
        }
        StorePack pack{itemid, paytype, price, {}, element["name"].GetString(), element["des"].GetString()};
        if (readContents(get->value, file, at, pack.contents)) {
            addPack(pack);
        }
    }
    return true;
}

void buyGood(const std::string& itemid) {
    StoreCatalog* catalog = StoreCatalog::getInstance();
    int32_t paytype = 0;
    int32_t price = 0;
    if (const StoreGoods* goods = catalog->goodsAt(catalog->indexOfGoods(itemid))) {
        paytype = goods->paytype;
        price = goods->price;
    } else if (const StorePack* pack = catalog->packAt(catalog->indexOfPack(itemid))) {
        paytype = pack->paytype;
        price = pack->price;
    } else {
        log("store: no catalogue entry '%s'", itemid.c_str());
        popMessageBox("no find itemid");
        return;
    }
    UserData* data = UserData::getInstance();
    if (price > 0) {
        if (paytype != StoreCatalog::kPayGold && paytype != StoreCatalog::kPayCrystal) {
            // An offer paid outside the game goes to the payments layer, which refuses it in this
            // build: the player is told, and nothing is charged, saved or granted.
            log("store: '%s' is a real-money offer (paytype %d)", itemid.c_str(), paytype);
            buyWithRealMoney(itemid);
            showMessageBox("pay_not_available");
            StoreEventDispatcher::getInstance()->broadcastFailure(itemid);
            return;
        }
        if (!StoreCatalog::canAfford(paytype, price, true)) {
            StoreEventDispatcher::getInstance()->broadcastFailure(itemid);
            return;
        }
        if (paytype == StoreCatalog::kPayGold) {
            data->addGold(-price);
        } else {
            data->addCrystal(-price);
        }
    }
    data->saveAll(true);
    StoreEventDispatcher::getInstance()->broadcastSuccess(itemid);
}
