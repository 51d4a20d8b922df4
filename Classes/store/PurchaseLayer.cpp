/*
 * Runs one purchase from offer to outcome. create() lets in a single layer at a time; init() then
 * either buys at once or shows a dialog whose buy button leads to the same startBuy(). doBuy()
 * hands the goods id to StoreEventHandler, and the outcome comes back through onBuySuccess(),
 * which grants the goods, or close(), which reports that nothing was bought. Both end in finish(),
 * which sets _ended so that the first outcome is the only one, frees the single place and removes
 * the layer a moment later.
 */
#include "store/PurchaseLayer.h"

#include <new>
#include <utility>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "fight/Player.h"
#include "ground/GameMenu.h"
#include "rewards/PopRewardLayer.h"
#include "store/GiftLayer.h"
#include "store/PurchaseOpener.h"
#include "store/StoreEventHandler.h"
#include "store/StoreLayer2.h"
#include "ui/Button.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;
using tessel::ui::Button;
using tessel::ui::Widget;

// The purchase now holding the single place, or null. It is not an owning pointer, so each way out
// clears it, and only when it still points at the layer that is leaving.
PurchaseLayer* PurchaseLayer::s_instance = nullptr;

namespace {

constexpr float kBuyDelaySeconds = 0.01f;
constexpr float kRemoveDelaySeconds = 0.1f;
constexpr int kCountdownSeconds = 10;
constexpr ColorRGBA kDimColour{0, 0, 0, 188};
constexpr int kPopupZOrder = 9;
constexpr int kFifthCharacter = 4;
constexpr int kCharacters = 5;
constexpr int kDayGiftCount = 4;
constexpr int32_t kFirstGiftItem = 1004;
constexpr int kFirstGiftItemCount = 5;
constexpr int32_t kFirstGiftSkill = 14;
constexpr int32_t kFirstGiftStamina = 20;
// Weapon parts have the weapon's id plus 1000: the parts of weapon 504 are item 1504.
constexpr int kPartsIdOffset = 1000;

// A function-local static, empty until setRebornAnswer() fills it.
PurchaseLayer::RebornAnswer& rebornAnswer() {
    static PurchaseLayer::RebornAnswer answer;
    return answer;
}

// Reports the end of a revive offer to one listener only: the answer set through setRebornAnswer()
// if there is one, otherwise the running fight's party.
void tellReborn(bool bought) {
    if (rebornAnswer()) {
        rebornAnswer()(bought);
    } else if (Player* party = Player::getInstance()) {
        party->onRebornBuyEnd(bought);
    } else {
        log("purchase: a revive offer ended with no fight to tell");
    }
}

// The armature's file must have been added to ArmatureDataManager before this call. Null, after a
// log line, means the caller goes on without the figure.
mosaic::Armature* playArmature(const char* name, const char* movement) {
    mosaic::Armature* armature = mosaic::Armature::create(name);
    if (!armature) {
        log("purchase: no armature '%s'", name);
        return nullptr;
    }
    armature->getAnimation()->play(movement);
    return armature;
}

// Counts empty slots over all the bag's pages, not just the one in view.
int freeBagSlots() {
    const BagMgr* bag = BagMgr::getInstance();
    int count = 0;
    for (int page = 0; page < BagMgr::kPages; ++page) {
        for (int slot = 0; slot < BagMgr::kSlotsPerPage; ++slot) {
            count += bag->getItem(slot, page) == BagMgr::kEmpty ? 1 : 0;
        }
    }
    return count;
}

} // namespace

void PurchaseLayer::setRebornAnswer(RebornAnswer answer) {
    rebornAnswer() = std::move(answer);
}

bool PurchaseLayer::isRebornGoods(const std::string& itemid) {
    return itemid == "item_good_reborn1" || itemid == "item_good_reborn2" || itemid == "item_good_reborn4";
}

PurchaseLayer* PurchaseLayer::create(const std::string& itemid, const std::string& caption, Node* opener,
                                     bool immediate) {
    if (s_instance) {
        log("purchase: '%s' refused while '%s' is open", itemid.c_str(), s_instance->_itemid.c_str());
        return nullptr;
    }
    auto* layer = new (std::nothrow) PurchaseLayer();
    if (!layer) {
        return nullptr;
    }
    // Set before init(), so that a purchase tried during it is refused. If init() fails, the
    // destructor clears it again.
    s_instance = layer;
    if (!layer->init(itemid, caption, opener, immediate)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The opener is still held here only if onExit() never ran, as when init() failed or the layer was
// never shown.
PurchaseLayer::~PurchaseLayer() {
    if (_opener) {
        _opener->release();
    }
    if (s_instance == this) {
        s_instance = nullptr;
    }
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kPaySheet);
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kRebornArmatureFile);
}

// The opener is often this layer's parent, as with GiftLayer, and then each holds a reference to
// the other. Releasing it on leaving the scene breaks that ring; left to the destructor, neither
// would be freed.
void PurchaseLayer::onExit() {
    LayerColor::onExit();
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // The member is emptied before the release, so the destructor cannot release the opener a
    // second time.
    if (Node* opener = std::exchange(_opener, nullptr)) {
        opener->release();
    }
}

bool PurchaseLayer::init(const std::string& itemid, const std::string& caption, Node* opener,
                         bool immediate) {
    // Fully transparent, so an immediate purchase does not darken the screen; showDialog() adds
    // the dim as a child.
    if (!LayerColor::initWithColor(ColorRGBA(0, 0, 0, 0))) {
        return false;
    }
    _itemid = itemid;
    _caption = caption;
    _opener = opener;
    if (_opener) {
        _opener->retain();
    }
    swallowTouches(this);
    if (immediate) {
        startBuy();
    } else {
        showDialog(itemid);
    }
    return true;
}

void PurchaseLayer::showDialog(const std::string& itemid) {
    const float top = ScreenAnchors::top().y;
    addChild(LayerColor::createWithColorSize(kDimColour, 640.0f, top));
    if (itemid == "item_good_firstgift") {
        showFirstGift(top);
    } else if (isRebornGoods(itemid)) {
        showRebornOffer(top);
    } else {
        log("purchase: no offer dialog for '%s'", itemid.c_str());
    }
    if (_dialog) {
        _dialog->setScale(0.5f);
        _dialog->runAction(ScaleTo::create(0.2f, 1.0f));
    }
}

void PurchaseLayer::showFirstGift(float top) {
    _dialog = createLayoutNode(kFirstGiftLayout);
    if (!_dialog) {
        return;
    }
    addChild(_dialog);
    _dialog->setPositionXY(350.0f, top / 2.0f);
    _buyButton = findLayoutChild<Button>(_dialog, "btn_buy");
    _cancelButton = findLayoutChild<Button>(_dialog, "btn_cancle");
    onButtonReleased(_buyButton, [this] { onBuyClicked(); });
    onButtonReleased(_cancelButton, [this] { onCancelClicked(); });
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kGiftArmatureFile);
    if (mosaic::Armature* gift = playArmature("libao", "libao_1")) {
        gift->setPositionXY(-88.0f, -132.0f);
        _dialog->addChild(gift);
    }
}

// Shows the revive dialog with a ten-second countdown that closes it as not bought. The armature
// file and the sprite sheet are loaded first, as the figure and the price picture below need them;
// the destructor unloads both.
void PurchaseLayer::showRebornOffer(float top) {
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kRebornArmatureFile);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kPaySheet);
    _dialog = createLayoutNode(kRebornLayout);
    if (!_dialog) {
        return;
    }
    addChild(_dialog);
    _dialog->setPositionXY(220.0f, top / 2.0f);
    _buyButton = findLayoutChild<Button>(_dialog, "btn_buy");
    _cancelButton = findLayoutChild<Button>(_dialog, "btn_cancle");
    onButtonReleased(_buyButton, [this] { onBuyClicked(); });
    onButtonReleased(_cancelButton, [this] { onCancelClicked(); });
    if (mosaic::Armature* figure = playArmature("uirenwu", "uirenwu")) {
        figure->setPositionXY(-100.0f, -190.0f);
        _dialog->addChild(figure);
    }
    auto* digits = findLayoutChild<ui::TextAtlas>(_dialog, "countdown_num");
    if (digits) {
        digits->setString(std::to_string(kCountdownSeconds));
    }
    // The last case stands for "item_good_reborn4", the one revive id left after the two tests.
    const char* frame = _itemid == "item_good_reborn1"   ? "pay_reborn_2z.png"
                        : _itemid == "item_good_reborn2" ? "pay_reborn_4z.png"
                                                         : "pay_reborn_6z.png";
    if (auto* price = findLayoutChild<Sprite>(_dialog, "pay_reborn_2z_21")) {
        if (SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
            price->setSpriteFrame(frame);
        } else {
            log("purchase: no sprite frame '%s'", frame);
        }
    }
    // The label already shows 10, so the count starts at 9. Each tick writes the value and then
    // lowers it: 9 after one second, 0 after ten, and then the offer closes.
    _countdowns[_itemid] = kCountdownSeconds - 1;
    auto* tick = Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, digits] {
                                      int& left = _countdowns[_itemid];
                                      if (digits) {
                                          digits->setString(std::to_string(left));
                                      }
                                      --left;
                                  }));
    // A hidden buy button means onBuyClicked() has started a purchase, which the countdown must
    // not cancel.
    auto* countdown = Sequence::create(Repeat::create(tick, kCountdownSeconds), CallFunc::create([this] {
                                           if (_buyButton && _buyButton->isVisible()) {
                                               close();
                                           }
                                       }));
    countdown->setTag(kCountdownTag);
    runAction(countdown);
}

// The purchase runs from an action, not inside the call, so with an immediate purchase create()
// has returned and the caller can add the layer before any outcome arrives. The action does not
// run until the layer is on stage.
void PurchaseLayer::startBuy() {
    runAction(Sequence::create(DelayTime::create(kBuyDelaySeconds), CallFunc::create([this] { doBuy(); })));
}

// The outcome has to arrive before buy() returns. If _ended is still false then, close() reports
// that nothing was bought, and a later onBuySuccess() is ignored. The extra reference keeps _ended
// readable after the events.
void PurchaseLayer::doBuy() {
    retain(); // the events may end and remove this layer
    StoreEventHandler::buy(_itemid);
    // Neither event came (an id the catalogue lacks): end here, so the screen below is not left blocked.
    if (!_ended) {
        close();
    }
    release();
}

void PurchaseLayer::onBuyClicked() {
    if (_ended) {
        return;
    }
    if (_itemid == "item_good_firstgift" && freeBagSlots() < kFirstGiftFreeSlots) {
        // Its six things go into the bag: without room they would be paid for and lost.
        showMessageBox("pop_toast_1");
        // The dialog and its countdown carry on, so the player can still try again or cancel.
        return;
    }
    // Hiding both buttons prevents a second purchase, or a cancel, while this one is under way.
    if (_buyButton) {
        _buyButton->setVisible(false);
    }
    if (_cancelButton) {
        _cancelButton->setVisible(false);
    }
    if (_dialog) {
        if (Node* note = _dialog->getChildByName("store_text_ljgm_4")) {
            note->setVisible(false);
        }
    }
    stopActionByTag(kCountdownTag);
    startBuy();
}

void PurchaseLayer::onCancelClicked() {
    close();
}

// Both may apply: a revive offer opened by a shop tells the fight and the shop. A null opener, or
// one that is no PurchaseOpener, fails the cast and is passed over.
void PurchaseLayer::tellNotBought() {
    if (isRebornGoods(_itemid)) {
        tellReborn(false);
    }
    if (auto* shop = dynamic_cast<PurchaseOpener*>(_opener)) {
        shop->touchBuyCallBack(0, false);
    }
}

// Ends the purchase as not bought, at most once: after finish() further calls return at the first
// test.
void PurchaseLayer::close() {
    if (_ended) {
        return;
    }
    tellNotBought();
    finish();
}

void PurchaseLayer::dismiss() {
    // The same as close: a fight waiting on a revive offer, or a shop waiting on its purchase, must
    // hear that nothing was bought, or it stays blocked.
    close();
}

// Removal waits 0.1 seconds, so the layer stays in place while its caller finishes. The single
// place is freed at once, though, and the next purchase can open during that wait.
void PurchaseLayer::finish() {
    _ended = true;
    stopActionByTag(kCountdownTag);
    runAction(
        Sequence::create(DelayTime::create(kRemoveDelaySeconds), CallFunc::create([this] { removeSelf(); })));
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void PurchaseLayer::removeSelf() {
    // By now another purchase may have taken the place, and it must keep it.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    removeFromParent();
}

// Pop-ups go to the main menu if it is there, else beside this layer, else onto the running scene.
// They are never children of this layer, which would take them along when it is removed a moment
// later.
void PurchaseLayer::addPopup(Node* popup) {
    if (!popup) {
        return;
    }
    Node* parent = GameMenu::current() ? GameMenu::current()->menuNode() : nullptr;
    if (!parent) {
        parent = getParent() ? getParent() : Director::getInstance()->getRunningScene();
    }
    if (parent) {
        parent->addChildWithZ(popup, kPopupZOrder);
    }
}

void PurchaseLayer::grantDayGift() {
    const RewardList rewards = {
        {1014, kDayGiftCount, 0, 0}, {1007, kDayGiftCount, 0, 0}, {1013, kDayGiftCount, 0, 0}};
    addPopup(PopRewardLayer::create(rewards, 0));
    UserData* data = UserData::getInstance();
    data->current().dayGiftTimes = 1;
    data->saveAll(true);
    if (GameMenu* menu = GameMenu::current()) {
        menu->updateRedPoints();
    }
}

// Builds one reward for each of the five characters. Slot 4 gives weapons 504, 514, 524, 534 and
// 544; a weapon already owned is replaced by its parts, so owning 514 turns that entry into item
// 1514.
void PurchaseLayer::grantWeaponGift(int weaponSlot) {
    const int grade = WeaponMgr::getWeaponGrade(weaponSlot);
    const auto& upgrades = ParamMgr::getInstance()->weaponUpgrades();
    int32_t partsCost = 0;
    if (grade >= 0 && static_cast<size_t>(grade) < upgrades.size() &&
        !upgrades[static_cast<size_t>(grade)].empty()) {
        // The number of parts is what the first upgrade row of the weapon's grade needs. The range
        // and emptiness tests come first because front() on an empty row list is undefined.
        partsCost = upgrades[static_cast<size_t>(grade)].front().partsNeeded;
    } else {
        log("purchase: no upgrade row of grade %d for the weapon gift's parts", grade);
    }
    const WeaponMgr* weapons = WeaponMgr::getInstance();
    RewardList rewards;
    for (int character = 0; character < kCharacters; ++character) {
        const int32_t weaponId = 500 + 10 * character + weaponSlot;
        if (weapons->isWeaponOwned(weaponId)) {
            rewards.push_back({kPartsIdOffset + weaponId, partsCost, 0, 0});
        } else {
            rewards.push_back({weaponId, 1, 0, 0});
        }
    }
    addPopup(PopRewardLayer::create(rewards, 0));
    if (GameMenu* menu = GameMenu::current()) {
        for (int character = 0; character < kCharacters; ++character) {
            menu->updateEquipLayer(character);
        }
        menu->updateRedPoints();
    }
    BagMgr::getInstance()->save();
}

// Puts five of item 1004 and one of item 14 straight into the bag, with no reward pop-up. The bag
// and the user data are saved separately, each after its own change.
void PurchaseLayer::grantFirstGift() {
    BagMgr* bag = BagMgr::getInstance();
    for (int i = 0; i < kFirstGiftItemCount; ++i) {
        bag->addItem(kFirstGiftItem);
    }
    bag->addItem(kFirstGiftSkill);
    bag->save();
    UserData* data = UserData::getInstance();
    data->addTili(kFirstGiftStamina);
    data->saveAll(true);
    GameMenu* menu = GameMenu::current();
    if (menu) {
        menu->hideFirstGift();
    }
    showMessageBox("buy_succeed");
    if (menu) {
        menu->showNewGetItem();
    }
}

// Grants the goods by id, after telling a waiting shop that the purchase went through. Goods
// without a branch here need nothing more than that call. A success arriving after the layer has
// ended is dropped.
void PurchaseLayer::onBuySuccess(const std::string& itemid) {
    if (_ended) {
        return;
    }
    retain(); // what the goods do may remove this layer's parent
    if (auto* shop = dynamic_cast<PurchaseOpener*>(_opener)) {
        shop->touchBuyCallBack(0, true);
    }
    if (itemid == "item_good_storebox_0" || itemid == "item_good_storebox_1" ||
        itemid == "item_good_storebox_2") {
        if (auto* store = dynamic_cast<StoreLayer2*>(_opener)) {
            // The id's last digit picks the reward: "item_good_storebox_2" gives 4 + 2 = 6.
            store->showBoxReward(4 + (itemid.back() - '0'));
        }
    } else if (itemid == "item_good_refresh_store") {
        UserData* data = UserData::getInstance();
        // Counted and saved before the store redraws its goods.
        data->current().refashTimes += 1;
        data->saveAll(true);
        if (auto* store = dynamic_cast<StoreLayer2*>(_opener)) {
            store->updateHotGoods(true);
        }
    } else if (itemid == "item_good_daygift") {
        grantDayGift();
    } else if (itemid == "item_good_wpgift0") {
        grantWeaponGift(4);
    } else if (itemid == "item_good_wpgift1") {
        grantWeaponGift(7);
    } else if (itemid == "item_good_firstgift") {
        grantFirstGift();
    } else if (isRebornGoods(itemid)) {
        tellReborn(true);
    } else if (itemid == "item_good_player_4") {
        TeamRosterMgr::getInstance()->unlockRole(kFifthCharacter);
    }
    // Comes after the grants, so the list is rebuilt from the state they leave.
    if (auto* gifts = dynamic_cast<GiftLayer*>(_opener)) {
        gifts->updateList();
    }
    // Not close(), which would also report the purchase as not bought.
    finish();
    release();
}
