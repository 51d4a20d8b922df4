// Everything sold for gold and crystals: goods (one id, one price) and packs (a price and contents),
// built once from the parameter tables and the enciphered "storeassets/store2.b", and the one place that
// takes payment (buyGood). Granting what was bought is the store events' job. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "ground/GameSingleton.h"

struct StoreGoods {
    std::string itemid;
    int32_t paytype = 0; ///< 0 gold, 2 crystals; another type with a price is a real-money offer
    int32_t price = 0;
    std::string name;
    std::string des;
};

struct PackEntry {
    std::string itemid;
    int32_t getnum = 0;
};

struct StorePack {
    std::string itemid;
    int32_t paytype = 0;
    int32_t price = 0;
    std::vector<PackEntry> contents;
    std::string name;
    std::string des;
};

class StoreCatalog : public GameSingleton<StoreCatalog> {
public:
    static constexpr int kPayGold = 0;
    static constexpr int kPayCrystal = 2;
    static constexpr const char* kStoreFile = "storeassets/store2.b";

    /// The catalogue, built on the first call (config goods, then the store file's records).
    static StoreCatalog* getInstance();

    /// The index of the first record with that id, byte for byte; -1 when there is none.
    int indexOfGoods(const std::string& itemid) const;
    int indexOfPack(const std::string& itemid) const;
    /// The price of the first goods record of that id, -1 when none (packs are not searched).
    int32_t getPrice(const std::string& itemid) const;
    /// Whether the player holds the price in the currency of the type (0 gold, 2 crystals; any other
    /// type: false). When false for 0 or 2 and asked, shows "no_gold" or "no_caystal".
    static bool canAfford(int paytype, int32_t price, bool showMessage);

    const std::vector<StoreGoods>& goods() const { return _goods; }
    const std::vector<StorePack>& packs() const { return _packs; }
    /// The record at an index of its list, or null.
    const StoreGoods* goodsAt(int index) const;
    const StorePack* packAt(int index) const;

    void addGoods(const StoreGoods& goods) { _goods.push_back(goods); }
    void addPack(const StorePack& pack) { _packs.push_back(pack); }
    /// Appends "itemid_good_skill_%d", "itemid_good_item_%d" and "itemid_good_weapon_%d" of the
    /// skill, shop-item and weapon tables, in that order.
    void addConfigGoods();
    /// Appends the records of the enciphered catalogue file; false (logged) when it is missing or not an
    /// array. A record of wrong types, a negative price or an empty or repeated id is skipped (logged).
    bool loadStoreFile(const std::string& file);
    /// The same over a parsed document (the file's name only names it in log lines).
    bool loadStoreRecords(const rapidjson::Value& root, const std::string& file);

private:
    friend class GameSingleton<StoreCatalog>;
    StoreCatalog() = default;
    bool _built = false;
    std::vector<StoreGoods> _goods;
    std::vector<StorePack> _packs;
};

/// Buys the catalogue entry: an unknown id shows "no find itemid"; a shortage shows its message and
/// raises the failure event; a real-money offer shows "pay_not_available" and raises the failure event;
/// else it charges, saves and raises the success event. Nothing is charged on any failure.
void buyGood(const std::string& itemid);
