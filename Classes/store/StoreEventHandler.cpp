#include "store/StoreEventHandler.h"

#include "data/UserData.h"
#include "ground/AnalyticsBridge.h"
#include "rewards/DayActivityMgr.h"
#include "store/PurchaseLayer.h"
#include "store/StoreCatalog.h"
#include "store/StoreEventDispatcher.h"

StoreEventHandler* StoreEventHandler::getInstance() {
    StoreEventDispatcher* dispatcher = StoreEventDispatcher::getInstance();
    return dispatcher ? dispatcher->storeHandler() : nullptr;
}

void StoreEventHandler::buy(const std::string& itemid) {
    AnalyticsBridge::event("buy_good", itemid);
    buyGood(itemid);
}

void StoreEventHandler::onGoldPurchaseDone(const std::string& itemid) {
    AnalyticsBridge::event("purchase_ok_by_gold", itemid);
    // Recorded here, after the payment, so that a refused purchase never counts as one.
    AnalyticsBridge::buy(itemid, 1, 0.0);
    StoreCatalog* catalog = StoreCatalog::getInstance();
    UserData* data = UserData::getInstance();
    if (const StoreGoods* goods = catalog->goodsAt(catalog->indexOfGoods(itemid))) {
        if (goods->paytype == StoreCatalog::kPayCrystal) {
            DayActivityMgr::getInstance()->addProgress(kCrystalPurchaseTask, 1, false);
        }
        data->addItem(itemid, 1, true);
    } else if (const StorePack* pack = catalog->packAt(catalog->indexOfPack(itemid))) {
        if (pack->paytype == StoreCatalog::kPayCrystal) {
            DayActivityMgr::getInstance()->addProgress(kCrystalPurchaseTask, 1, false);
        }
        for (const PackEntry& entry : pack->contents) {
            data->addItem(entry.itemid, entry.getnum, false);
        }
        data->addItem(itemid, 1, false);
        data->closeStorage();
    }
    if (PurchaseLayer* layer = PurchaseLayer::getInstance()) {
        layer->onBuySuccess(itemid);
    }
}

void StoreEventHandler::onPurchaseFailed(const std::string&) {
    if (PurchaseLayer* layer = PurchaseLayer::getInstance()) {
        layer->dismiss();
    }
}
