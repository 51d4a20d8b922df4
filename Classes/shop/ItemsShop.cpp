/*
 * Runs a shop page that sells one of three kinds of goods and also shows the player's bag, so that
 * goods can be bought and bag items moved or sold. initShop picks the goods and builds the view
 * once; onEnter then works out where slots and goods stand, and touches depend on those positions.
 * A single index runs through selecting, dragging and confirming: values below kFirstGood are bag
 * slots on the current page, higher ones are goods, and -1 is nothing. Each purchase or sale ends
 * in touchBuyCallBack, which changes bag, icons and money together and relies on _selectedIndex,
 * _dropIndex, _dragSprite and _confirmFromDrag still describing the touch that began it.
 */
#include "shop/ItemsShop.h"

#include <algorithm>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "figures/GameArmtr.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "pages/PageSelecter.h"
#include "platform/Touch.h"
#include "store/PurchaseLayer.h"
#include "store/StoreCatalog.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/SoundsMgr.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

// Slots per row of the bag. onEnter and slotAtPoint both use it, one to place a slot and the other
// to find it, so the two stay in step.
constexpr int kColumns = 7;
// Left and right limits, in world x, of the area where a touch can hit a bag slot.
constexpr float kBagLeft = 5.0f;
constexpr float kBagRight = 635.0f;
constexpr float kGoodWidth = 150.0f;
constexpr float kGoodsY = 670.0f;
// The two price types that have a currency picture here. Crystal-priced items also cannot be sold
// back.
constexpr int kPriceCrystals = 2;
constexpr int kPriceGold = 0;
// An item class, as getItemClass returns it, whose goods cell takes a fixed picture instead of the
// icon from the item's record.
constexpr int kStamina = -102;
// The x of each of the four figures, indexed by team position and not by character id.
const float kCharacterXs[] = {190.0f, 300.0f, 450.0f, 560.0f};

// An id outside the save record's array counts as locked, so callers can pass an id straight from
// the data without checking its range.
bool isUnlocked(int role) {
    const SaveRecord& save = UserData::getInstance()->current();
    return role >= 0 && role < static_cast<int>(std::size(save.playerIsOn)) && save.playerIsOn[role] != 0;
}

std::string number(int value) {
    return std::to_string(value);
}

// An unknown id is logged and a record still comes back, so callers can fill texts without a
// check. Code that must leave unknown items out asks getItemInfo itself, as chooseGoods and
// buildBagSlots do.
ItemInfo infoOf(int itemId) {
    ItemInfo info;
    if (!ParamMgr::getInstance()->getItemInfo(itemId, info)) {
        log("shop: item %d is unknown", itemId);
    }
    return info;
}

// Returns nullptr for a price type without a picture. Callers must test for it: a new goods cell
// then gets no currency icon, and an existing icon keeps its last picture.
const char* currencyFrame(int priceType) {
    if (priceType == kPriceCrystals) {
        return "com_crystal.png";
    }
    return priceType == kPriceGold ? "com_goldbag.png" : nullptr;
}

// One tile of the weapon information: the frame name of its icon and the number printed beside it.
struct WeaponRow {
    const char* icon;
    int attribute;
};

} // namespace

// Returns an autoreleased page, so the caller must add it to a parent or retain it. A page whose
// setup fails is deleted here and the caller gets nullptr.
ItemsShop* ItemsShop::create(int pageType, int shopIndex) {
    auto* page = new (std::nothrow) ItemsShop();
    if (page && page->initShop(pageType, shopIndex)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

// The callback set in initShop captures this page, so the menu must let go of it before the page
// is gone; a later bag change would otherwise call into freed memory.
ItemsShop::~ItemsShop() {
    if (GameMenu* menu = GameMenu::current()) {
        menu->setBagChangedCallback(nullptr);
    }
}

// Builds the key under which the purchase dialog looks up a good. Class 0 and class 2 have their
// own prefixes and every other class takes the skill prefix; a class 2 item with id 512 gives
// "itemid_good_weapon_512".
std::string ItemsShop::goodsKey(int itemId) {
    switch (BagMgr::getItemClass(itemId)) {
    case 0:
        return tessel::joinText("itemid_good_item_", number(itemId));
    case 2:
        return tessel::joinText("itemid_good_weapon_", number(itemId));
    default:
        return tessel::joinText("itemid_good_skill_", number(itemId));
    }
}

// The order of the steps matters. The arguments are checked before they index the shop list,
// chooseGoods must precede buildGoodsRow, which makes one cell for each chosen id, and
// buildGoodsRow creates the _bagNode that buildBagSlots fills. refreshSkillGoods comes last
// because it rewrites cells that must already exist. Returning false makes create delete the page.
bool ItemsShop::initShop(int pageType, int shopIndex) {
    const auto& shops = ParamMgr::getInstance()->shopAttrs();
    TS_FAIL_IF(pageType < 0 || pageType > 2, false, "shop: page type %d is none of 0, 1, 2", pageType);
    TS_FAIL_IF(shopIndex < 0 || shopIndex >= static_cast<int>(shops.size()), false,
               "shop: no shop %d (the list has %zu)", shopIndex, shops.size());
    _pageType = pageType;
    _shopIndex = shopIndex;
    if (GameMenu* menu = GameMenu::current()) {
        menu->setBagChangedCallback([this] { refreshBagSprites(); });
    }
    const float top = ScreenAnchors::top().y;
    if (!initWithColorSize(ColorRGBA(0, 0, 0, 255), 640.0f, top)) {
        return false;
    }
    _root = createLayoutNode("lyt/itemshoplayer.lyt");
    if (!_root) {
        return false;
    }
    addChildWithZ(_root, 1);
    chooseGoods();

    buildBackdrop(top);
    buildInfoPanel();
    buildGoodsRow();
    buildBagSlots();
    listenToTouches();
    buildDragMarks();
    buildBackButton();
    refreshCurrencies();
    buildCharacters();
    buildPageSelector();
    startShopkeeper();
    refreshSkillGoods();
    return true;
}

// The dark ground over the whole view and the logo on it, under the layout.
void ItemsShop::buildBackdrop(float top) {
    if (ui::ImageView* back = ui::ImageView::create("bgs/main_darkness_bg.png")) {
        back->setScale9Enabled(true);
        back->setContentSize(Size(640.0f, top));
        back->setPositionXY(320.0f, top / 2.0f);
        addChildWithZ(back, 0);
    }
    if (Sprite* logo = Sprite::create("bgs/main_dark_logo.png")) {
        logo->setPositionXY(320.0f, top / 2.0f);
        addChildWithZ(logo, 0);
    }
}

// The goods' information: the grade line, title, description and price with its currency, the price
// plate and the confirm button (both hidden until something is chosen), and the player's money.
void ItemsShop::buildInfoPanel() {
    // Every widget is looked up by its name in the layout and may be missing, which is why later
    // code tests these pointers before each use.
    _infoNode = findLayoutNode(_root, "node_1");
    _gradeText = ui::Text::create("", "fonts/Marker Felt.ttf", 24);
    _gradeText->setTextColor(ColorRGBA(124, 78, 46, 255));
    _gradeText->setPositionXY(170.0f, 105.0f);
    if (_infoNode) {
        _infoNode->addChildWithZ(_gradeText, 1);
        _titleText = findLayoutChild<ui::Text>(_infoNode, "text_title");
        _descText = findLayoutChild<ui::Text>(_infoNode, "text_des");
        _priceText = findLayoutChild<ui::Text>(_infoNode, "price_cost_sell");
        _priceBg = findLayoutNode(_infoNode, "pricebg");
        _okButton = findLayoutChild<ui::Button>(_infoNode, "btn_ok");
        _goldText = findLayoutChild<ui::Text>(_infoNode, "gold");
        _crystalText = findLayoutChild<ui::Text>(_infoNode, "crystall");
    }
    if (_priceText) {
        _priceText->setString("");
        _currencyIcon = Sprite::createWithSpriteFrameName("com_goldbag.png");
        // The icon becomes a sibling of the price text, so both share one coordinate space and the
        // offset of 70 to the left holds wherever the layout puts the price.
        if (_currencyIcon && _priceText->getParent()) {
            _currencyIcon->setPositionXY(_priceText->getPositionX() - 70.0f, _priceText->getPositionY());
            _currencyIcon->setVisible(false);
            _currencyIcon->setScale(0.8f);
            _priceText->getParent()->addChild(_currencyIcon);
        }
    }
    if (_priceBg) {
        _priceBg->setVisible(false);
    }
    if (_okButton) {
        _okButton->setVisible(false);
        // One button serves both trades: the selected index decides between selling a bag item and
        // buying a good. Only a finished press counts, and only while something is selected.
        _okButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type != ui::Widget::TouchEventType::ENDED || _selectedIndex == -1) {
                return;
            }
            // Tells touchBuyCallBack that no icon was dragged for this request, so cancelling has
            // nothing to fly back and a bought item needs a new icon.
            _confirmFromDrag = false;
            if (_selectedIndex < kFirstGood) {
                showDelDialog(false);
            } else {
                showBuyDialog(false);
            }
        });
    }
}

// The row of goods on sale across the top, one cell each, and where each good's icon stands.
void ItemsShop::buildGoodsRow() {
    const int n = static_cast<int>(_goodsIds.size());
    _goodsRow = Node::create();
    _goodsRow->setContentSize(Size(static_cast<float>(n) * kGoodWidth, kGoodWidth));
    // Centres the row on x 320 for any number of goods. With 4 goods the row is 600 wide and
    // starts at 20, so the cells are centred at 95, 245, 395 and 545; with 3 it starts at 95.
    _goodsRow->setPositionXY(320.0f - static_cast<float>(n) * kGoodWidth / 2.0f, 0.0f);
    addChildWithZ(_goodsRow, 1);
    _bagNode = Node::create();
    _root->addChildWithZ(_bagNode, 1);
    for (int k = 0; k < n; ++k) {
        Sprite* icon = createGoodsCell(_goodsIds[static_cast<size_t>(k)],
                                       Vec2(static_cast<float>(k) * kGoodWidth + kGoodWidth / 2.0f, kGoodsY));
        // The touch area must follow the icon, which sits above the cell's origin, so its world
        // position is kept. A cell that could not be made still gets a position, which keeps
        // _goodsPositions parallel to _goodsIds.
        const Vec2 at = icon && icon->getParent()
                            ? icon->getParent()->convertToWorldSpace(icon->getPosition())
                            : Vec2(320.0f, kGoodsY);
        _goodsPositions.push_back(at);
        // Only skill goods are replaced while the page is open, so only their cells are
        // remembered. A null entry keeps the indices equal to those of _goodsIds.
        if (_pageType == 1) {
            _goodsCells.push_back(icon ? icon->getParent() : nullptr);
        }
    }
}

// The bag's pages: every held item's icon and every slot's ground.
void ItemsShop::buildBagSlots() {
    BagMgr* bag = BagMgr::getInstance();
    for (int p = 0; p < kBagPages; ++p) {
        for (int s = 0; s < kBagSlots; ++s) {
            // Icons and grounds are created here without positions; onEnter places them. The icons
            // go into _root and the grounds into _bagNode, so an icon can be dragged on its own
            // while the grounds move as one node.
            const int id = bag->getItem(s, p);
            if (id != BagMgr::kEmpty) {
                ItemInfo info;
                if (ParamMgr::getInstance()->getItemInfo(id, info)) {
                    if (Sprite* icon = Sprite::createWithSpriteFrameName(info.icon)) {
                        _root->addChildWithZ(icon, 2);
                        _itemSprites[static_cast<size_t>(p)][static_cast<size_t>(s)] = icon;
                    }
                } else {
                    log("shop: the bag holds unknown item %d (page %d, slot %d); it is not shown", id, p, s);
                }
            }
            if (Sprite* back = Sprite::createWithSpriteFrameName("mainui_bag_combg_.png")) {
                _bagNode->addChildWithZ(back, 1);
                _slotBackgrounds[static_cast<size_t>(p)][static_cast<size_t>(s)] = back;
            }
        }
    }
}

// One listener takes every touch of the screen: choosing, dragging and dropping.
void ItemsShop::listenToTouches() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The handlers capture this page, which is acceptable because the listener is tied to the page
    // as its node.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// The frame round the chosen slot and the arrow that points where a drag may drop, both hidden.
void ItemsShop::buildDragMarks() {
    _selectFrame = Sprite::createWithSpriteFrameName("mainui_bag_select_select.png");
    if (_selectFrame) {
        _selectFrame->setVisible(false);
        _root->addChildWithZ(_selectFrame, 3);
    }
    _arrow = Sprite::createWithSpriteFrameName("mainui_arrow.png");
    if (_arrow) {
        _arrow->setRotation(180.0f);
        _arrow->setVisible(false);
        addChildWithZ(_arrow, 1);
    }
}

void ItemsShop::buildBackButton() {
    if (auto* backButton = findLayoutChild<ui::Button>(_root, "back")) {
        // Taking the page off its parent is what closes it. Unless something else holds a
        // reference, this leads to the destructor, which unhooks the menu's callback.
        backButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                removeFromParent();
            }
        });
    }
}

// The team's four figures along the bottom, each with its equipped weapon.
void ItemsShop::buildCharacters() {
    for (int i = 0; i < 4; ++i) {
        const int role = roleOfPosition(i);
        const RoleRes* res = ParamMgr::getInstance()->getRoleRes(role);
        // A character without resources or without a figure is logged and skipped. Its entry in
        // _characters is not filled, and playOwners passes over empty entries.
        GameArmtr* figure = res ? GameArmtr::createWithRes(*res) : nullptr;
        if (!figure) {
            log("shop: no figure for character %d", role);
            continue;
        }
        _root->addChild(figure);
        figure->setPositionXY(kCharacterXs[i], 0.0f);
        figure->playAnimation("stand");
        // The weapon's look is applied after the figure exists; a character with no equipped
        // weapon keeps the look it was created with.
        if (const EquipParam* weapon = WeaponMgr::getInstance()->getEquippedWeapon(role)) {
            changeWeaponSkin(figure, role, weapon->id);
        }
        _characters[static_cast<size_t>(i)] = figure;
    }
}

void ItemsShop::buildPageSelector() {
    ui::TextAtlas* label = ui::TextAtlas::create("110", "fonts/num_pageselect.png", 16, 26, ".");
    // The selector reports its pages counted from 1, while the bag's arrays and _currentPage count
    // from 0; onPageChanged does the conversion.
    _selector =
        PageSelecter::create(kBagPages, "com_pagejt_0.png", "com_pagejt_1.png", "com_pagejt_2.png", label,
                             [this](int oldPage, int newPage) { onPageChanged(oldPage, newPage); });
    if (_selector) {
        _selector->setPositionXY(320.0f, 138.0f);
        _root->addChild(_selector);
    }
}

// The shopkeeper's lines every few seconds, the bobbing of its bubble and its breathing.
void ItemsShop::startShopkeeper() {
    // The delay stands first in the sequence, so the text from the layout stays until the first
    // kShopkeeperSeconds have passed.
    runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(kShopkeeperSeconds),
                         CallFunc::create([this] { showShopkeeperLine(randomInt(0, 3)); }))));
    if (Node* keeper = findLayoutNode(_root, "node_0")) {
        for (const char* bobbing : {"Text_3", "Sprite_8"}) {
            if (Node* node = findLayoutNode(keeper, bobbing)) {
                // The two moves cancel out, 10 up and 10 down, so the node does not drift however
                // often the pair repeats.
                node->runAction(RepeatForever::create(Sequence::create(
                    MoveBy::create(1.0f, Vec2(0.0f, 10.0f)), MoveBy::create(1.0f, Vec2(0.0f, -10.0f)))));
            }
        }
        if (Node* shopkeeper = findLayoutNode(keeper, "Sprite_1")) {
            shopkeeper->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(1.0f, 0.98f), ScaleTo::create(1.0f, 1.0f))));
        }
    }
}

int ItemsShop::roleOfPosition(int i) const {
    // The party binds a character to each element colour; without a party (a test, the first start)
    // colour i is character i.
    const Player* party = Player::getInstance();
    return party ? party->getRoleIdByEle(i) : i;
}

// Fills _goodsIds from the list that belongs to the page type: skills for 1, weapons for 2, and
// medical items otherwise. Ids without an item record are logged and left out, so the goods that
// remain can be shown and priced.
void ItemsShop::chooseGoods() {
    const ShopAttr& shop = ParamMgr::getInstance()->shopAttrs()[static_cast<size_t>(_shopIndex)];
    _goodsIds.clear();
    // Logs as a side effect, so it is placed last in the conditions below: items that are dropped
    // because their character is locked cause no message.
    auto known = [](int id) {
        ItemInfo info;
        if (ParamMgr::getInstance()->getItemInfo(id, info)) {
            return true;
        }
        log("shop: the list names unknown item %d; it is skipped", id);
        return false;
    };
    // The skills page collects all fitting skills in _candidateIds but shows only the first
    // kShownGoods. The remainder is the reserve from which refreshSkillGoods replaces goods that
    // have been bought.
    if (_pageType == 1) {
        const SkillEquipMgr* skills = SkillEquipMgr::getInstance();
        for (int id : shop.kill) {
            const SkillState* skill = skills->findSkill(id);
            if (!skill) {
                log("shop: the list names unknown skill %d; it is skipped", id);
            } else if (isUnlocked(skill->roleId) && known(id)) {
                _candidateIds.push_back(id);
            }
        }
        // The smaller of the two numbers is taken so that a short candidate list is not read past
        // its end.
        const size_t shown = std::min<size_t>(kShownGoods, _candidateIds.size());
        _goodsIds.assign(_candidateIds.begin(), _candidateIds.begin() + static_cast<long>(shown));
    } else if (_pageType == 2) {
        for (int id : shop.equip) {
            // Weapons have no reserve, so the search can stop as soon as the row is full.
            if (_goodsIds.size() >= static_cast<size_t>(kShownGoods)) {
                break;
            }
            const int role = WeaponMgr::getInstance()->getWeaponRole(id);
            if (role >= 0 && isUnlocked(role) && known(id)) {
                _goodsIds.push_back(id);
            }
        }
    } else {
        // Medical items depend on no character and are not limited to kShownGoods; the row grows
        // with the list.
        for (int id : shop.medical) {
            if (known(id)) {
                _goodsIds.push_back(id);
            }
        }
    }
}

// Builds one cell in the goods row and returns its icon, whose parent is the cell; buildGoodsRow
// uses that link to reach the cell. Returns nullptr only when the cell's layout cannot be loaded.
Sprite* ItemsShop::createGoodsCell(int itemId, const Vec2& position) {
    Node* cell = createLayoutNode("lyt/shopitemnode.lyt");
    if (!cell) {
        return nullptr;
    }
    _goodsRow->addChildWithZ(cell, 2);
    cell->setPositionVec(position);
    const ItemInfo info = infoOf(itemId);
    Sprite* icon = BagMgr::getItemClass(itemId) == kStamina
                       ? Sprite::createWithSpriteFrameName("com_icon_jingqi.png")
                       : Sprite::createWithSpriteFrameName(info.icon);
    // An empty sprite stands in for a missing picture, so the cell keeps an icon whose position
    // can be measured and which can receive a picture later.
    if (!icon) {
        icon = Sprite::createEmpty();
    }
    icon->setPositionXY(0.0f, 90.0f);
    // fillGoodsCell finds the icon by this name, and the currency picture by "paytype", so the
    // names must match in both places.
    icon->setName("skillicon");
    cell->addChild(icon);
    if (auto* price = findLayoutChild<ui::Text>(cell, "price")) {
        price->setString(number(info.price));
        // The price moves 20 to the right first and the currency picture is then set 55 to the
        // left of the new place, which is 35 left of where the layout had the price.
        price->setPositionX(price->getPositionX() + 20.0f);
        price->setLocalZOrder(5);
        if (const char* frame = currencyFrame(info.priceType)) {
            if (Sprite* pay = Sprite::createWithSpriteFrameName(frame)) {
                pay->setScale(0.7f);
                pay->setPositionXY(price->getPositionX() - 55.0f, price->getPositionY());
                pay->setName("paytype");
                cell->addChild(pay);
            }
        }
    }
    // Only goods with ids of 1000 and above keep the shadow from the layout.
    if (itemId <= 999) {
        if (Node* shadow = findLayoutNode(cell, "shadow")) {
            shadow->setVisible(false);
        }
    }
    return icon;
}

// Computes all positions from the layout's "btn_7", which marks slot 7, the first slot of the
// lower row. It can run again when the page re-enters the scene, so the lists are cleared first
// and the icons are placed relative to the page now shown.
void ItemsShop::onEnter() {
    LayerColor::onEnter();
    Node* anchor = findLayoutNode(_root, "btn_7");
    const Vec2 local = anchor ? anchor->getPosition() : Vec2(50.0f, 225.0f);
    const Vec2 world = anchor ? anchor->getParent()->convertToWorldSpace(local) : local;
    // The bottom edge of the lower row: half a cell below the centre of slot 7. slotAtPoint counts
    // its rows upward from here.
    _bagBase = Vec2(world.x, world.y - kCell / 2.0f);
    _slotPositions.clear();
    _goodsRects.clear();
    for (int s = 0; s < kBagSlots; ++s) {
        // Slots 0 to 6 form the upper row and 7 to 13 the lower one. Slot 9, for example, has
        // column 2 and row 1, so it stands two cells right of the anchor and at the anchor's own
        // height.
        const Vec2 at(local.x + static_cast<float>(s % kColumns) * kCell,
                      local.y + kCell - static_cast<float>(s / kColumns) * kCell);
        _slotPositions.push_back(at);
        for (int p = 0; p < kBagPages; ++p) {
            // Icons are children of _root, which does not scroll, so the offset must count from
            // the current page: with page 1 shown, icons of page 0 stand 640 to the left.
            const Vec2 onPage(static_cast<float>(p - _currentPage) * 640.0f + at.x, at.y);
            if (Sprite* icon = _itemSprites[static_cast<size_t>(p)][static_cast<size_t>(s)]) {
                icon->setPositionVec(onPage);
            }
            if (Sprite* back = _slotBackgrounds[static_cast<size_t>(p)][static_cast<size_t>(s)]) {
                // Grounds use the plain page number because _bagNode itself has already moved with
                // the page changes; subtracting the current page here would shift them twice.
                back->setPositionXY(static_cast<float>(p) * 640.0f + at.x, at.y);
            }
        }
    }
    // The goods' positions are appended after the bag slots so that one index serves both kinds.
    // Reading _slotPositions at kFirstGood + k therefore needs kFirstGood to equal the number of
    // bag slots.
    for (const Vec2& at : _goodsPositions) {
        _goodsRects.emplace_back(at.x - kCell / 2.0f, at.y - kCell / 2.0f, kCell, kCell);
        _slotPositions.push_back(at);
    }
}

// Range-checked access to an icon; a null result means either an index outside the bag or a slot
// without an icon.
Sprite* ItemsShop::itemSprite(int page, int slot) const {
    if (page < 0 || page >= kBagPages || slot < 0 || slot >= kBagSlots) {
        return nullptr;
    }
    return _itemSprites[static_cast<size_t>(page)][static_cast<size_t>(slot)];
}

// Finds a cell by its order among the row's children, which matches the goods' order because the
// cells are added one after another. An index outside the row gives nullptr.
Node* ItemsShop::goodsCell(int k) const {
    if (Node* row = _goodsRow; row && k >= 0 && k < static_cast<int>(row->getChildrenCount())) {
        return row->getChildren().at(static_cast<size_t>(k));
    }
    return nullptr;
}

int ItemsShop::itemAt(int slot) const {
    return BagMgr::getInstance()->getItem(slot, _currentPage);
}

// Turns a world point into the index used throughout the page: a bag slot, kFirstGood + k for good
// k, or -1 when the point hits neither. Bag slots are always those of the current page.
int ItemsShop::slotAtPoint(const Vec2& world) const {
    if (world.y >= _bagBase.y && world.y < _bagBase.y + 2.0f * kCell && world.x >= kBagLeft &&
        world.x < kBagRight) {
        const int column = static_cast<int>((world.x - kBagLeft) / kCell);
        const int row = static_cast<int>((world.y - _bagBase.y) / kCell);
        // Rows are counted from the bottom here but slot numbers start in the upper row. Column 2
        // in the lower row gives 2 - 0 + 7 = 9, and in the upper row 2 - 7 + 7 = 2, matching the
        // layout in onEnter.
        return column - row * kColumns + kColumns;
    }
    for (size_t k = 0; k < _goodsRects.size(); ++k) {
        const Rect& r = _goodsRects[k];
        if (world.x >= r.getMinX() && world.x <= r.getMaxX() && world.y >= r.getMinY() &&
            world.y <= r.getMaxY()) {
            return kFirstGood + static_cast<int>(k);
        }
    }
    return -1;
}

// Takes the index within _goodsIds, not the touch index, so callers subtract kFirstGood first. A
// skill must still be locked and a weapon not yet owned, and neither may be waiting in the bag;
// medical items can be bought any number of times.
bool ItemsShop::isBuyable(int goodIndex) const {
    if (goodIndex < 0 || goodIndex >= static_cast<int>(_goodsIds.size())) {
        return false;
    }
    const int id = _goodsIds[static_cast<size_t>(goodIndex)];
    const BagMgr* bag = BagMgr::getInstance();
    switch (_pageType) {
    case 1:
        return SkillEquipMgr::getInstance()->isSkillLocked(id) && !bag->hasItem(id);
    case 2:
        return !WeaponMgr::getInstance()->isWeaponOwned(id) && !bag->hasItem(id);
    default:
        return true;
    }
}

// The figure whose character matches plays "win" and the others return to "stand". Callers pass -1
// to mean that no character is to be singled out.
void ItemsShop::playOwners(int roleId) {
    for (int i = 0; i < 4; ++i) {
        if (GameArmtr* figure = _characters[static_cast<size_t>(i)]) {
            figure->playAnimation(roleOfPosition(i) == roleId ? "win" : "stand");
        }
    }
}

// Selects whatever lies under the finger and decides whether this touch may drag. While an icon is
// in flight (_busy) selecting still works, but dragging does not. Returning true even for an empty
// spot keeps the touch with this page.
bool ItemsShop::onTouchBegan(Touch* touch, Event*) {
    _selectedIndex = slotAtPoint(touch->getLocation());
    _dragArmed = false;
    if (_selectedIndex == -1) {
        playOwners(-1);
        return true;
    }
    if (_selectedIndex < kFirstGood) {
        selectBagSlot();
        // Only a filled slot can be dragged; an empty one is merely selected, which clears the
        // information panel.
        _dragArmed = !_busy && itemAt(_selectedIndex) != BagMgr::kEmpty;
    } else {
        // Must be set before selectGood, which reads _dragArmed to decide whether to create an
        // icon that follows the finger.
        _dragArmed = !_busy;
        selectGood();
    }
    return true;
}

// Shows the bag item under _selectedIndex and turns the shared button into a sell button. An empty
// slot clears the texts, hides the button and forgets the drag icon, so nothing from the previous
// selection can be dragged or sold.
void ItemsShop::selectBagSlot() {
    const Vec2 at = _slotPositions[static_cast<size_t>(_selectedIndex)];
    if (_selectFrame) {
        _selectFrame->setPositionVec(at);
        _selectFrame->setVisible(true);
    }
    if (_arrow) {
        _arrow->setVisible(false);
    }
    const int id = itemAt(_selectedIndex);
    auto setText = [](ui::Text* text, const std::string& value) {
        if (text) {
            text->setString(value);
        }
    };
    auto show = [](Node* node, bool visible) {
        if (node) {
            node->setVisible(visible);
        }
    };
    if (id == BagMgr::kEmpty) {
        setText(_titleText, "");
        setText(_descText, "");
        setText(_priceText, "");
        setText(_gradeText, "");
        show(_priceBg, false);
        show(_okButton, false);
        show(_currencyIcon, false);
        hideWeaponInfo();
        _dragSprite = nullptr;
        return;
    }
    // The grade of a weapon is the last digit of its id counted from 500: id 523 gives (523 - 500)
    // % 10 = 3 and so the text "wenpon_lv_pos_3".
    if (BagMgr::getItemClass(id) == 2) {
        showWeaponInfo(id);
        setText(_gradeText,
                ResMgr::getInstance()->text(tessel::joinText("wenpon_lv_pos_", number((id - 500) % 10))));
    } else {
        setText(_gradeText, "");
        hideWeaponInfo();
    }
    const ItemInfo info = infoOf(id);
    show(_priceBg, true);
    show(_okButton, true);
    if (_okButton) {
        _okButton->loadTextures("shopui_soldout.png", "", "", ui::Widget::TextureResType::PLIST);
    }
    setText(_titleText, info.name);
    setText(_descText, info.description);
    // An item sells for a tenth of its price, rounded down: 250 gives 25 and 95 gives 9.
    // showDelDialog and the sale in touchBuyCallBack use the same formula, so all three must
    // change together.
    setText(_priceText, number(info.price / 10));
    if (info.priceType == kPriceCrystals) {
        // Items bought with crystals cannot be sold.
        show(_priceBg, false);
        show(_okButton, false);
        setText(_priceText, "");
    } else if (_currencyIcon) {
        _currencyIcon->setSpriteFrame("com_goldbag.png");
        _currencyIcon->setVisible(true);
    }
    // This is the bag's own icon and not a copy, so a drag moves the real one, and every way a
    // drag can end must either put it in a slot or remove it.
    _dragSprite = _itemSprites[static_cast<size_t>(_currentPage)][static_cast<size_t>(_selectedIndex)];
}

// Shows the good under _selectedIndex and turns the shared button into a buy button. Unlike a bag
// item, the good stays in its cell and a separate icon is dragged.
void ItemsShop::selectGood() {
    const int k = _selectedIndex - kFirstGood;
    const Vec2 at = _slotPositions[static_cast<size_t>(_selectedIndex)];
    if (_arrow) {
        _arrow->setPositionXY(at.x, at.y + 90.0f);
        _arrow->setVisible(true);
    }
    if (_selectFrame) {
        _selectFrame->setPositionVec(at);
        // The frame marks bag slots only; onTouchMoved shows it again once the dragged good is
        // over one.
        _selectFrame->setVisible(false);
    }
    const int id = _goodsIds[static_cast<size_t>(k)];
    const ItemInfo info = infoOf(id);
    if (_titleText) {
        _titleText->setString(info.name);
    }
    if (_descText) {
        _descText->setString(info.description);
    }
    showWeaponInfo(id);
    // A fresh icon follows the finger only when this touch may drag: a busy page makes none, so no
    // stray icon is left on the page.
    _dragSprite = nullptr;
    if (_dragArmed) {
        _dragSprite = Sprite::createWithSpriteFrameName(info.icon);
        if (!_dragSprite) {
            _dragSprite = Sprite::createEmpty();
        }
        _dragSprite->setPositionVec(at);
        addChildWithZ(_dragSprite, 2);
    }
    if (_priceText) {
        _priceText->setString(number(info.price));
    }
    if (_currencyIcon) {
        if (const char* frame = currencyFrame(info.priceType)) {
            _currencyIcon->setSpriteFrame(frame);
        }
        _currencyIcon->setVisible(true);
    }
    if (_priceBg) {
        _priceBg->setVisible(true);
    }
    if (_okButton) {
        // The information is shown for goods that cannot be bought as well; only the button
        // disappears. onTouchEnded checks isBuyable again, since dragging does not go through the
        // button.
        _okButton->setVisible(isBuyable(k));
        _okButton->loadTextureNormal("shopui_buy.png", ui::Widget::TextureResType::PLIST);
    }
    const int kind = BagMgr::getItemClass(id);
    // A skill or a weapon belongs to one character, whose figure then plays "win". A skill that
    // has no record passes -1, so that all figures just stand.
    if (kind == 1) {
        const SkillState* skill = SkillEquipMgr::getInstance()->findSkill(id);
        playOwners(skill ? skill->roleId : -1);
    } else if (kind == 2) {
        playOwners(WeaponMgr::getInstance()->getWeaponRole(id));
        if (_gradeText) {
            _gradeText->setString(
                ResMgr::getInstance()->text(tessel::joinText("wenpon_lv_pos_", number((id - 500) % 10))));
        }
    }
}

// Does nothing unless onTouchBegan armed the drag, so a touch that began during a flight or on an
// empty slot moves no icon.
void ItemsShop::onTouchMoved(Touch* touch, Event*) {
    if (!_dragArmed) {
        return;
    }
    if (_selectedIndex == -1) {
        if (_selectFrame) {
            _selectFrame->setVisible(false);
        }
        return;
    }
    if (_dragSprite) {
        // Adding the finger's step, rather than jumping to the finger, keeps the icon at the same
        // offset from the point where it was grabbed.
        _dragSprite->setPositionVec(_dragSprite->getPosition() + touch->getDelta());
    }
    const int t = slotAtPoint(touch->getLocation());
    if (_selectFrame) {
        // The frame previews the slot that a release would hit, so it is hidden over goods and
        // over empty ground.
        if (t >= 0 && t < kFirstGood) {
            _selectFrame->setPositionVec(_slotPositions[static_cast<size_t>(t)]);
            _selectFrame->setVisible(true);
        } else {
            _selectFrame->setVisible(false);
        }
    }
}

// Settles a drag by where it began and where it was released. A good over an empty slot asks to
// buy; a bag item moves or swaps within the bag, asks to sell when released on nothing, and flies
// home from a good.
void ItemsShop::onTouchEnded(Touch* touch, Event*) {
    if (!_dragArmed) {
        return;
    }
    // Cleared first so that a touch is settled once, whichever branch follows.
    _dragArmed = false;
    _dropIndex = slotAtPoint(touch->getLocation());
    const int from = _selectedIndex;
    if (from >= kFirstGood) {
        // All conditions are tested before the dialog opens: a real bag slot, that slot being
        // empty, and a good that may still be bought. Otherwise the dragged copy returns to its
        // cell and disappears.
        if (_dropIndex >= 0 && _dropIndex < kFirstGood && itemAt(_dropIndex) == BagMgr::kEmpty &&
            isBuyable(from - kFirstGood)) {
            _confirmFromDrag = true;
            showBuyDialog(false);
        } else {
            flyBackAndVanish();
        }
        return;
    }
    if (_dropIndex == -1) {
        // Crystal-priced items cannot be sold, so the icon flies back without a question being
        // asked.
        if (infoOf(itemAt(from)).priceType != kPriceCrystals) {
            _confirmFromDrag = true;
            showDelDialog(false);
        } else {
            if (_okButton) {
                _okButton->setVisible(false);
            }
            flyHome();
        }
        return;
    }
    if (_dropIndex >= kFirstGood) {
        flyHome();
        return;
    }
    auto& sprites = _itemSprites[static_cast<size_t>(_currentPage)];
    const Vec2 target = _slotPositions[static_cast<size_t>(_dropIndex)];
    if (_dropIndex == from) {
        if (_dragSprite) {
            _dragSprite->setPositionVec(target);
        }
    } else if (itemAt(_dropIndex) == BagMgr::kEmpty) {
        if (_dragSprite) {
            _dragSprite->setPositionVec(target);
        }
        // The icon table and the bag's data must change together: itemAt reads the bag while
        // dragging and selling use the icons, and a slot that differed between them would show one
        // item and trade another.
        sprites[static_cast<size_t>(_dropIndex)] = sprites[static_cast<size_t>(from)];
        sprites[static_cast<size_t>(from)] = nullptr;
        BagMgr::getInstance()->moveItem(from, _dropIndex, _currentPage);
    } else {
        if (_dragSprite) {
            _dragSprite->setPositionVec(target);
        }
        // The other icon flies to the slot that was left, and no new drag may start until it
        // lands. Dragging slot 3 onto 8 puts that icon at 8 at once while the one from 8 travels
        // to 3.
        _busy = true;
        if (Sprite* other = sprites[static_cast<size_t>(_dropIndex)]) {
            other->runAction(
                Sequence::create(MoveTo::create(kFlySeconds, _slotPositions[static_cast<size_t>(from)]),
                                 CallFunc::create([this] { _busy = false; })));
        } else {
            // With no icon in the other slot there is no flight whose end would release the page,
            // so it is released here.
            _busy = false;
        }
        std::swap(sprites[static_cast<size_t>(_dropIndex)], sprites[static_cast<size_t>(from)]);
        BagMgr::getInstance()->moveItem(from, _dropIndex, _currentPage);
    }
    // The selection follows the moved item, so the sell button goes on acting on that item and not
    // on the slot it left.
    _selectedIndex = _dropIndex;
}

void ItemsShop::onTouchCancelled(Touch*, Event*) {
    // The touch was taken away mid-drag: what was dragged goes back as after a release on nothing
    // that accepts it.
    if (!_dragArmed) {
        return;
    }
    _dragArmed = false;
    if (_selectedIndex >= kFirstGood) {
        flyBackAndVanish();
    } else if (_selectedIndex >= 0) {
        flyHome();
    }
}

// Ends a drag of a good that was not bought: the copy flies back to its cell and removes itself.
// Without a copy, or with a bag slot selected, nothing happens and _busy is left as it was.
void ItemsShop::flyBackAndVanish() {
    if (!_dragSprite || _selectedIndex < kFirstGood) {
        return;
    }
    _busy = true;
    _dragSprite->runAction(
        Sequence::create(MoveTo::create(kFlySeconds, _slotPositions[static_cast<size_t>(_selectedIndex)]),
                         CallFunc::create([this] { _busy = false; }), RemoveSelf::create(true)));
    // Forgotten at once, since the sprite will remove itself at the end of the flight and a
    // pointer kept until then would dangle.
    _dragSprite = nullptr;
}

// Returns a bag icon to its slot. The icon stays in _itemSprites the whole time, so unlike a
// good's copy it is neither removed nor forgotten.
void ItemsShop::flyHome() {
    if (!_dragSprite || _selectedIndex < 0 || _selectedIndex >= kFirstGood) {
        return;
    }
    _busy = true;
    _dragSprite->runAction(
        Sequence::create(MoveTo::create(kFlySeconds, _slotPositions[static_cast<size_t>(_selectedIndex)]),
                         CallFunc::create([this] { _busy = false; })));
}

// Slides the bag to another page. Going from page 1 to page 2 gives (1 - 2) * 640 = -640, so
// everything moves left by one screen width. The icons are not children of _bagNode and must be
// moved one by one along with it.
void ItemsShop::onPageChanged(int oldPage, int newPage) {
    const Vec2 by(static_cast<float>(oldPage - newPage) * 640.0f, 0.0f);
    for (auto& page : _itemSprites) {
        for (Sprite* icon : page) {
            if (icon) {
                icon->runAction(MoveBy::create(kPageSlideSeconds, by));
            }
        }
    }
    if (_bagNode) {
        _bagNode->runAction(MoveBy::create(kPageSlideSeconds, by));
    }
    // Stored counting from 0 and held within the bag, because it is used directly as an array
    // index.
    _currentPage = std::clamp(newPage - 1, 0, kBagPages - 1);
}

// Replaces skills that are unlocked or already in the bag by others from the reserve. It acts on
// the skills page only, and with fewer than five candidates the goods remain as they are.
void ItemsShop::refreshSkillGoods() {
    if (_pageType != 1 || _candidateIds.size() < 5) {
        return;
    }
    const SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    const BagMgr* bag = BagMgr::getInstance();
    auto available = [&](int id) { return skills->isSkillLocked(id) && !bag->hasItem(id); };
    for (size_t i = 0; i < _goodsIds.size(); ++i) {
        if (available(_goodsIds[i])) {
            continue;
        }
        for (int candidate : _candidateIds) {
            // A candidate must be buyable and not on show already, or the same skill would appear
            // twice. If none fits, the old good keeps its place, and isBuyable then hides its buy
            // button.
            if (available(candidate) &&
                std::find(_goodsIds.begin(), _goodsIds.end(), candidate) == _goodsIds.end()) {
                _goodsIds[i] = candidate;
                break;
            }
        }
    }
    // Rewrites the existing cells instead of building new ones, so the positions and touch areas
    // computed for the row stay valid.
    for (size_t i = 0; i < _goodsCells.size() && i < _goodsIds.size(); ++i) {
        if (Node* cell = _goodsCells[i]) {
            fillGoodsCell(cell, _goodsIds[i]);
        }
    }
}

// Puts another item into an existing cell. The parts are found by name and each may be missing; an
// empty icon name or an unknown price type leaves the former picture in place.
void ItemsShop::fillGoodsCell(Node* cell, int itemId) {
    const ItemInfo info = infoOf(itemId);
    if (auto* icon = dynamic_cast<Sprite*>(cell->getChildByName("skillicon"))) {
        if (!info.icon.empty()) {
            icon->setSpriteFrame(info.icon);
        }
    }
    if (auto* price = dynamic_cast<ui::Text*>(cell->getChildByName("price"))) {
        price->setString(number(info.price));
    }
    if (auto* pay = dynamic_cast<Sprite*>(cell->getChildByName("paytype"))) {
        if (const char* frame = currencyFrame(info.priceType)) {
            pay->setSpriteFrame(frame);
        }
    }
    if (Node* shadow = cell->getChildByName("shadow")) {
        shadow->setVisible(false);
    }
}

// Shows a weapon's values in the information panel, on the weapons page only. The old rows go
// first, so an id without a weapon record leaves the panel without rows instead of showing those
// of the last weapon.
void ItemsShop::showWeaponInfo(int weaponId) {
    if (_pageType != 2 || !_infoNode) {
        return;
    }
    hideWeaponInfo();
    const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId);
    if (!weapon) {
        log("shop: no weapon record for %d", weaponId);
        return;
    }
    Node* rows = Node::create();
    // hideWeaponInfo finds the whole group by this name, so there is no pointer to keep or reset.
    rows->setName("wenponinfo");
    rows->setPositionXY(-220.0f, -40.0f);
    _infoNode->addChild(rows);
    std::vector<WeaponRow> list;
    // The weapon's character decides which entries of attrib are shown: character 1 shows three,
    // characters 0 and 2 only the first, and character 3 the fourth. Any other character gets no
    // tiles.
    switch (weapon->roleId) {
    case 0:
        list = {{"mainui_shuxinicon_3.png", weapon->attrib[0]}};
        break;
    case 1:
        list = {{"mainui_shuxinicon_0.png", weapon->attrib[0]},
                {"mainui_shuxinicon_4.png", weapon->attrib[1]},
                {"mainui_shuxinicon_5.png", weapon->attrib[2]}};
        break;
    case 2:
        list = {{"mainui_shuxinicon_2.png", weapon->attrib[0]}};
        break;
    case 3:
        list = {{"mainui_shuxinicon_10.png", weapon->attrib[3]}};
        break;
    default:
        break;
    }
    for (size_t r = 0; r < list.size(); ++r) {
        Sprite* back = Sprite::createWithSpriteFrameName("mainui_wenpon_shuxinbg.png");
        if (!back) {
            continue;
        }
        // Tiles stand 120 apart, so the three of character 1 are placed at 0, 120 and 240.
        back->setPositionXY(static_cast<float>(r) * 120.0f, 0.0f);
        rows->addChild(back);
        if (Sprite* icon = Sprite::createWithSpriteFrameName(list[r].icon)) {
            icon->setPositionXY(40.0f, 25.0f);
            back->addChild(icon);
        }
        if (ui::TextAtlas* value =
                ui::TextAtlas::create(number(list[r].attribute), "fonts/font_wenpon_num.png", 16, 26, ".")) {
            value->setPositionXY(85.0f, 25.0f);
            back->addChild(value);
        }
    }
}

void ItemsShop::hideWeaponInfo() {
    if (_infoNode && _infoNode->getChildByName("wenponinfo")) {
        _infoNode->removeChildByName("wenponinfo");
    }
}

void ItemsShop::showShopkeeperLine(int index) {
    if (auto* line = findLayoutChild<ui::Text>(_root, "node_0/Text_3")) {
        line->setString(ResMgr::getInstance()->text(tessel::joinText("shop_say_", number(index))));
    }
}

// Called by the menu when the bag changes. It only removes icons whose slots have become empty; it
// creates none for items added elsewhere.
void ItemsShop::refreshBagSprites() {
    const BagMgr* bag = BagMgr::getInstance();
    for (int p = 0; p < kBagPages; ++p) {
        for (int s = 0; s < kBagSlots; ++s) {
            // A reference into the table, so setting it to null below clears the table's entry and
            // not a local copy.
            Sprite*& icon = _itemSprites[static_cast<size_t>(p)][static_cast<size_t>(s)];
            if (icon && bag->getItem(s, p) == BagMgr::kEmpty) {
                if (icon == _dragSprite) {
                    _dragSprite = nullptr;
                }
                icon->removeFromParent();
                icon = nullptr;
                // The removed icon may have been in flight, and then the step that releases the
                // page at the end of that flight never runs. Without this line no drag could start
                // again.
                _busy = false;
            }
        }
    }
}

// Opens a dialog centred on a dark mask that covers the page and keeps touches from reaching it.
// If the layout cannot be loaded, outDialog is null and no mask is left behind, so callers must
// test the result.
void ItemsShop::openDialogMask(const std::string& layout, Node** outDialog) {
    *outDialog = nullptr;
    const float top = ScreenAnchors::top().y;
    Node* dialog = createLayoutNode(layout);
    if (!dialog) {
        return;
    }
    _dialogMask = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 188), 640.0f, top);
    dialog->setPositionXY(320.0f, top / 2.0f);
    _dialogMask->addChild(dialog);
    addChildWithZ(_dialogMask, 1000);
    swallowTouches(_dialogMask);
    *outDialog = dialog;
}

// Clearing the pointer is what allows the next dialog: showBuyDialog and showDelDialog refuse to
// open while _dialogMask is set.
void ItemsShop::closeDialogMask() {
    if (_dialogMask) {
        _dialogMask->removeFromParent();
        _dialogMask = nullptr;
    }
}

// Asks before buying the selected good. Nothing happens without a valid good or while another
// dialog is open. Every way out that ends the request, except the full-page message, reports to
// touchBuyCallBack.
void ItemsShop::showBuyDialog(bool) {
    if (_selectedIndex < kFirstGood || _selectedIndex - kFirstGood >= static_cast<int>(_goodsIds.size()) ||
        _dialogMask) {
        return;
    }
    const auto& page = _itemSprites[static_cast<size_t>(_currentPage)];
    // Only the icons of the current page are counted, so a full page stops the purchase even if
    // another page has room. The player can turn the page and try again.
    if (std::all_of(page.begin(), page.end(), [](const Sprite* s) { return s != nullptr; })) {
        popMessageBox(ResMgr::getInstance()->text("pop_toast_1"));
        if (_confirmFromDrag) {
            flyBackAndVanish();
        }
        return;
    }
    Node* dialog = nullptr;
    openDialogMask("lyt/itembuynode.lyt", &dialog);
    if (!dialog) {
        // Reported as a cancelled purchase, so that a dragged copy flies back instead of staying
        // on the page.
        touchBuyCallBack(0, false);
        return;
    }
    const int id = _goodsIds[static_cast<size_t>(_selectedIndex - kFirstGood)];
    const ItemInfo info = infoOf(id);
    if (auto* title = findLayoutChild<ui::Text>(dialog, "text_title")) {
        title->setString(info.name);
        if (Sprite* picture = Sprite::createWithSpriteFrameName("mainui_text_mjwp.png")) {
            picture->setPositionVec(title->getPosition());
            dialog->addChild(picture);
        }
        // The title text serves only to give the picture its place.
        title->setVisible(false);
    }
    if (Sprite* band = Sprite::createWithSpriteFrameName("mainui_text_bg.png")) {
        band->setPositionXY(0.0f, 50.0f);
        dialog->addChild(band);
    }
    ui::Text* price = ui::Text::create(number(info.price), "fonts/Marker Felt.ttf", 26);
    price->setName("buy_price");
    price->setPositionXY(0.0f, 50.0f);
    dialog->addChild(price);
    if (auto* name = findLayoutChild<ui::Text>(dialog, "text_name")) {
        name->setString(info.description);
    }
    if (auto* icon = findLayoutChild<Sprite>(dialog, "item_icon"); icon && !info.icon.empty()) {
        icon->setSpriteFrame(info.icon);
    }
    if (auto* ok = findLayoutChild<ui::Button>(dialog, "btn_ok")) {
        ok->addTouchEventListener([this, id, info](Ref*, ui::Widget::TouchEventType type) {
            if (type != ui::Widget::TouchEventType::ENDED) {
                return;
            }
            closeDialogMask();
            if (!StoreCatalog::canAfford(info.priceType, info.price, true)) {
                touchBuyCallBack(0, false);
                return;
            }
            // The purchase dialog buys at once and answers through touchBuyCallBack.
            if (PurchaseLayer* purchase = PurchaseLayer::create(goodsKey(id), "", this, true)) {
                addChildWithZ(purchase, 1000);
            } else {
                touchBuyCallBack(0, false);
            }
        });
    }
    if (auto* cancel = findLayoutChild<ui::Button>(dialog, "btn_cancle")) {
        cancel->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                closeDialogMask();
                touchBuyCallBack(0, false);
            }
        });
    }
}

// Asks before selling the selected bag item. An empty slot, a good, or an open dialog ends it
// without effect.
void ItemsShop::showDelDialog(bool) {
    if (_selectedIndex < 0 || _selectedIndex >= kFirstGood || _dialogMask) {
        return;
    }
    const int id = itemAt(_selectedIndex);
    if (id == BagMgr::kEmpty) {
        return;
    }
    const ItemInfo info = infoOf(id);
    if (info.priceType == kPriceCrystals) {
        // Never sold, whatever asked for the dialog.
        flyHome();
        return;
    }
    Node* dialog = nullptr;
    openDialogMask("lyt/itemdelnode.lyt", &dialog);
    if (!dialog) {
        touchBuyCallBack(1, false);
        return;
    }
    if (auto* title = findLayoutChild<ui::Text>(dialog, "text_title")) {
        title->setString(info.name);
        if (Sprite* picture = Sprite::createWithSpriteFrameName("mainui_text_mcwp.png")) {
            picture->setPositionVec(title->getPosition());
            dialog->addChild(picture);
        }
        title->setVisible(false);
    }
    if (Sprite* band = Sprite::createWithSpriteFrameName("mainui_text_bg.png")) {
        band->setPositionXY(0.0f, 25.0f);
        dialog->addChild(band);
    }
    ui::Text* price = ui::Text::create(number(info.price / 10), "fonts/Marker Felt.ttf", 26);
    price->setName("sell_price");
    price->setPositionXY(0.0f, 25.0f);
    dialog->addChild(price);
    if (auto* name = findLayoutChild<ui::Text>(dialog, "text_name")) {
        name->setString(info.name);
    }
    if (auto* icon = findLayoutChild<Sprite>(dialog, "item_icon"); icon && !info.icon.empty()) {
        icon->setSpriteFrame(info.icon);
    }
    // Both buttons share one handler, and confirm records which of them it belongs to. The answer
    // goes to touchBuyCallBack as kind 1, a sale.
    for (const char* button : {"btn_ok", "btn_cancle"}) {
        const bool confirm = std::string(button) == "btn_ok";
        if (auto* b = findLayoutChild<ui::Button>(dialog, button)) {
            b->addTouchEventListener([this, confirm](Ref*, ui::Widget::TouchEventType type) {
                if (type == ui::Widget::TouchEventType::ENDED) {
                    touchBuyCallBack(1, confirm);
                    closeDialogMask();
                }
            });
        }
    }
}

// Finds a slot for a bought item in three steps: the slot it was dropped on, then the first free
// slot of the current page, then the first free slot of any page. The outputs are written only on
// success; false means that the bag is full.
bool ItemsShop::storeBoughtItem(int itemId, int wantedSlot, int* outSlot, int* outPage) {
    BagMgr* bag = BagMgr::getInstance();
    // The wanted slot may be -1 or the index of a good, since it comes from the last drop. Only a
    // real bag slot is tried, and it counts only if the bag reports that very slot back.
    if (wantedSlot >= 0 && wantedSlot < kBagSlots &&
        bag->putItemAt(itemId, wantedSlot, _currentPage) == wantedSlot) {
        *outSlot = wantedSlot;
        *outPage = _currentPage;
        return true;
    }
    for (int s = 0; s < kBagSlots; ++s) {
        if (bag->getItem(s, _currentPage) == BagMgr::kEmpty && bag->putItemAt(itemId, s, _currentPage) == s) {
            *outSlot = s;
            *outPage = _currentPage;
            return true;
        }
    }
    for (int p = 0; p < kBagPages; ++p) {
        for (int s = 0; s < kBagSlots; ++s) {
            if (bag->getItem(s, p) == BagMgr::kEmpty && bag->putItemAt(itemId, s, p) == s) {
                *outSlot = s;
                *outPage = p;
                return true;
            }
        }
    }
    log("shop: the bag is full; bought item %d has no slot", itemId);
    return false;
}

// Receives every answer: kind 0 is a purchase, kind 1 a sale, and confirmed tells whether it goes
// through. _confirmFromDrag separates requests made by dragging, where an icon is waiting to be
// placed or sent back, from those made with the button, where cancelling moves nothing.
void ItemsShop::touchBuyCallBack(int kind, bool confirmed) {
    const bool isGood =
        _selectedIndex >= kFirstGood && _selectedIndex - kFirstGood < static_cast<int>(_goodsIds.size());
    // Read before anything changes, because refreshSkillGoods at the end may put another skill in
    // this place.
    const int goodId = isGood ? _goodsIds[static_cast<size_t>(_selectedIndex - kFirstGood)] : BagMgr::kEmpty;
    auto sell = [this](bool soundFirst) {
        if (soundFirst) {
            playEffectFile("jinbi.ogg", false);
        }
        const int item = itemAt(_selectedIndex);
        // The gold is added while the item is still in its slot, since its price is looked up from
        // there; removing it first would leave nothing to price.
        if (item != BagMgr::kEmpty) {
            UserData::getInstance()->addGold(infoOf(item).price / 10);
        }
        Sprite*& icon = _itemSprites[static_cast<size_t>(_currentPage)][static_cast<size_t>(_selectedIndex)];
        if (icon) {
            // The icon is about to be removed, so a drag pointer to the same sprite must go too,
            // or a later flight would use a freed sprite.
            if (icon == _dragSprite) {
                _dragSprite = nullptr;
            }
            icon->removeFromParent();
            icon = nullptr;
        }
        BagMgr::getInstance()->removeItem(_selectedIndex, _currentPage);
        if (!soundFirst) {
            playEffectFile("jinbi.ogg", false);
        }
    };
    // Stores the bought good in the bag first and then gives it an icon at the slot it really got.
    // With fly set, a new icon travels from the good's cell; without it, the dropped icon is used
    // and simply placed.
    auto putIntoBag = [this, goodId](bool fly) {
        int slot = -1;
        int page = _currentPage;
        if (!storeBoughtItem(goodId, _dropIndex, &slot, &page)) {
            if (_dragSprite) {
                _dragSprite->removeFromParent();
                _dragSprite = nullptr;
            }
            return;
        }
        // The slot found may differ from the one aimed at, so the drop index is corrected to
        // match.
        _dropIndex = slot;
        if (!_dragSprite || fly) {
            _dragSprite = Sprite::createWithSpriteFrameName(infoOf(goodId).icon);
            if (!_dragSprite) {
                _dragSprite = Sprite::createEmpty();
            }
            _dragSprite->setPositionVec(_slotPositions[static_cast<size_t>(_selectedIndex)]);
            _root->addChildWithZ(_dragSprite, 1);
        } else {
            // The dropped icon moves from the page into the bag's node, where the bag icons live.
            _dragSprite->retain();
            _dragSprite->removeFromParentAndCleanup(false);
            _root->addChildWithZ(_dragSprite, 2);
            _dragSprite->release();
        }
        // An item stored on another page is placed where that page's icons stand. If page 0 is
        // shown and the item went to page 2, it lands 1280 to the right, out of view, and slides
        // in with its page.
        const Vec2 at(static_cast<float>(page - _currentPage) * 640.0f +
                          _slotPositions[static_cast<size_t>(slot)].x,
                      _slotPositions[static_cast<size_t>(slot)].y);
        // From here on the icon belongs to the bag's table, so page changes, selling and
        // refreshBagSprites all handle it like any other.
        _itemSprites[static_cast<size_t>(page)][static_cast<size_t>(slot)] = _dragSprite;
        if (fly) {
            _busy = true;
            _dragSprite->runAction(Sequence::create(MoveTo::create(kFlySeconds, at),
                                                    CallFunc::create([this] { _busy = false; })));
        } else {
            _dragSprite->setPositionVec(at);
        }
        playEffectFile("jinbi.ogg", false);
        if (GameMenu* menu = GameMenu::current()) {
            menu->showNewGetItem();
        }
    };
    // After a drag a cancelled request also needs work: a good's copy flies back and vanishes,
    // while a bag item returns to its slot.
    if (_confirmFromDrag) {
        if (kind == 0 && !confirmed) {
            flyBackAndVanish();
        } else if (kind == 0 && isGood) {
            putIntoBag(false);
        } else if (kind == 1 && !confirmed) {
            flyHome();
        } else if (kind == 1 && _selectedIndex >= 0 && _selectedIndex < kFirstGood) {
            sell(true);
        }
    } else if (confirmed) {
        if (kind == 0 && isGood) {
            _dragSprite = nullptr;
            putIntoBag(true);
        } else if (kind == 1 && _selectedIndex >= 0 && _selectedIndex < kFirstGood) {
            // The button can be pressed without a drag, so the icon is taken from the table; the
            // sale then clears both this pointer and the table entry.
            _dragSprite =
                _itemSprites[static_cast<size_t>(_currentPage)][static_cast<size_t>(_selectedIndex)];
            sell(false);
        }
    }
    // Runs for every answer, cancelled ones included, so the money shown and the saved bag match
    // the data whichever branch was taken.
    refreshCurrencies();
    BagMgr::getInstance()->save();
    if (isGood && _okButton) {
        // Done before refreshSkillGoods, so the button still reflects the good just bought and not
        // the skill that takes its place.
        _okButton->setVisible(isBuyable(_selectedIndex - kFirstGood));
    }
    if (confirmed) {
        refreshSkillGoods();
    }
}

// The shown amounts do not follow the data by themselves, so this must be called after each change
// of gold or crystals.
void ItemsShop::refreshCurrencies() {
    if (_goldText) {
        _goldText->setString(number(UserData::getInstance()->getGold()));
    }
    if (_crystalText) {
        _crystalText->setString(number(UserData::getInstance()->getCrystal()));
    }
}
