/*
 * Builds the store screen from its layout and runs the sale of the hot goods. init finds the
 * layout's nodes, ties them to click handlers page by page, and then either keeps the saved deal
 * or makes a new one. A cell's goods are held as one reference number, both in _cellItems and in
 * the save record's storePage, and goodsOf turns it into item, count, price and currency when the
 * cell is shown or sold. storePageStage, kept beside it, tells whether the cell can still be sold.
 * Boxes, packs and the refresh go through a PurchaseLayer, though the refresh's crystals are taken
 * here once that layer exists.
 */
#include "store/StoreLayer2.h"

#include <algorithm>
#include <new>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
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
#include "ground/AnalyticsBridge.h"
#include "net/TimeCountDownNode.h"
#include "rewards/BoxRules.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/MagPieMgr.h"
#include "rewards/PopRewardLayer.h"
#include "store/PurchaseLayer.h"
#include "store/StoreCatalog.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/PageView.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;
using tessel::ui::Button;
using tessel::ui::Text;
using tessel::ui::Widget;

namespace {

// Splits the cell references into two ranges: from 500 up they are weapon ids for getInsEquip,
// below that they are indices into storePageItems. The item table must therefore stay at 500
// records or fewer, since index 500 would be read as a weapon.
constexpr int32_t kFirstWeaponRef = 500;
// An item id with no item record behind it: the code below tests for it before asking for an item
// class, and takes its name, text and icon from fixed keys.
constexpr int32_t kStamina = -102;
constexpr int kCharacters = 5;
constexpr int kBoxes = 3;
// The three boxes of the page are types 4, 5 and 6 in BoxRules, so button j stands for type 4 + j.
constexpr int kFirstStoreBoxType = 4;
constexpr int kPacks = 4;
constexpr int kItemClassSkill = 1;
constexpr int kItemClassShopItem = 0;
constexpr int kItemClassPart = 3;
constexpr int kFirstPart = 1500;
// Numbers of DayActivityMgr tasks. A hot good paid in crystals advances both of them, one paid in
// gold just this one. kMagPieStoreTask below belongs to MagPieMgr and its separate numbering.
constexpr int kDailyBuyItemTask = 5;
constexpr int kDailyCrystalTask = 9;
constexpr int kMagPieStoreTask = 6;
constexpr const char* kFont = "fonts/Marker Felt.ttf";
// The points a hot-goods count leaves free on its plate, both sides together: the plate hugs the count,
// so that it hides as little of the goods' picture as it can.
constexpr float kCountPlateMargin = 4.0f;
constexpr float kCountScale = 0.75f;
constexpr ColorRGBA kTitleColour{255, 175, 4, 255};
constexpr ColorRGBA kTextColour{255, 248, 189, 255};
constexpr ColorRGBA kValueColour{81, 255, 5, 255};
// Indexed by page, while the first number in the frame name is not the page: page 0 uses tag_1 and
// page 1 uses tag_0. The %d that remains takes 1 for the current tab and 0 for the others.
const char* const kTabFrames[StoreLayer2::kPages] = {"store_text_tag_1_%d.png", "store_text_tag_0_%d.png",
                                                     "store_text_tag_3_%d.png", "store_text_tag_2_%d.png"};
// The tabs' words, from the strings table: the gold and crystal pages take the names the rest of the
// game gives those currencies, so that a tab and its page never name one currency two ways.
const char* const kTabKeys[StoreLayer2::kPages] = {"store_tab_boxes", "store_tab_hot", "item_name_-100",
                                                   "item_name_-101"};
// The name under which initTabs attaches the word to its tab picture, and by which updateTabs
// finds it again to recolour it.
constexpr const char* kTabLabelName = "label";
constexpr int kTabLabelSize = 24;
constexpr ColorRGBA kTabTextColour{255, 245, 220, 255};
constexpr ColorRGBA kCurrentTabTextColour{30, 24, 20, 255};
constexpr const char* kRefreshGoods = "item_good_refresh_store";
const char* const kBoxGoods[kBoxes] = {"item_good_storebox_0", "item_good_storebox_1",
                                       "item_good_storebox_2"};
const char* const kGoldPacks[kPacks] = {"item_good_newgoldpack_0", "item_good_newgoldpack_1",
                                        "item_good_newgoldpack_2", "item_good_newgoldpack_3"};
const char* const kCrystalPacks[kPacks] = {"item_good_newcrystalpack_0", "item_good_newcrystalpack_1",
                                           "item_good_newcrystalpack_2", "item_good_newcrystalpack_3"};
const char* const kAttributeKeys[4] = {"store_att", "store_def", "store_dpadd", "store_hpadd"};

// Returns the live record by reference, so an assignment through it changes the player's data in
// memory at once; saveAll is what then writes it out.
SaveRecord& save() {
    return UserData::getInstance()->current();
}

std::string withIndex(const char* pattern, int index) {
    return formatTextWithInts(pattern, {index});
}

// Lets callers test a frame before they use it, so that a missing picture costs a log line and
// leaves the old picture, or none, in place.
bool hasFrame(const std::string& frame) {
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        return true;
    }
    log("store: no sprite frame '%s'", frame.c_str());
    return false;
}

void setFrame(Sprite* sprite, const std::string& frame) {
    if (sprite && hasFrame(frame)) {
        sprite->setSpriteFrame(frame);
    }
}

void setText(Text* text, const std::string& value) {
    if (text) {
        text->setString(value);
    }
}

// The count of refreshes is clamped to the six entries of kRefreshCosts: 0 gives 6 crystals, 2
// gives 12, and 5 or more gives 40. The upper bound 5 has to follow the size of that array.
int32_t refreshCost() {
    const size_t index = static_cast<size_t>(std::clamp(save().refashTimes, 0, 5));
    return StoreLayer2::kRefreshCosts[index];
}

bool isWeaponReference(int32_t reference) {
    return reference >= kFirstWeaponRef;
}

// Anchored at the left edge and half height, so that the given point is where the text begins,
// whatever its length. The tips rely on this to line up their rows.
Text* label(const std::string& text, int size, const ColorRGBA& colour, const Vec2& at) {
    Text* made = Text::create(text, kFont, static_cast<float>(size));
    if (made) {
        made->setTextColor(colour);
        made->setAnchorPoint(Vec2(0.0f, 0.5f));
        made->setPositionVec(at);
    }
    return made;
}

} // namespace

StoreLayer2* StoreLayer2::create() {
    auto* layer = new (std::nothrow) StoreLayer2();
    if (!layer) {
        return nullptr;
    }
    // Set before init, because initCountdown hands this interval to the timer.
    layer->_refreshInterval = kRefreshSeconds;
    if (!layer->init()) {
        // The layer is not yet autoreleased at this point, so a failed init has to delete it
        // directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The tick callback captures this layer. It is taken off the timer here so that it cannot run
// against a destroyed layer if the timer node lives on a little longer.
StoreLayer2::~StoreLayer2() {
    if (_countdown) {
        _countdown->setTickCallback(nullptr);
    }
}

bool StoreLayer2::init() {
    if (!Layer::init()) {
        return false;
    }
    ParamMgr::getInstance()->loadStoreBoxConfig();
    swallowTouches(this);

    _root = createLayoutNode(kLayout);
    if (!_root) {
        log("store: the layout '%s' is missing", kLayout);
        return false;
    }
    addChild(_root);
    const float top = ScreenAnchors::top().y;
    // Starts the page low and slides it up to 0 in 0.3 seconds: with a top of 960 it begins at
    // -840.
    _root->setPositionY(120.0f - top);
    _root->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(0, 0))));
    if (Node* back = findLayoutNode(_root, "Image_44")) {
        // The whole view: the store is a page, nothing of the map or the top bar shows through it.
        back->setContentSize(Size(640.0f, top));
    }
    if (Node* inner = findLayoutNode(_root, "Image_1")) {
        inner->setContentSize(Size(531.0f, top - 180.0f));
    }
    _pageView = findLayoutChild<ui::PageView>(_root, "PageView_1");
    if (_pageView) {
        // Swiping is switched off so that pages change through selectPage, which keeps
        // _currentPage and the tab faces in step with the page shown.
        _pageView->setTouchEnabled(false);
        // The layout's positions suit a height of 960, so the parts that belong at the top are
        // raised by the difference: a top of 1136 lifts them by 176. The tab bar, the code panel
        // and the tips use the same shift.
        _pageView->setPositionY(top - 960.0f);
    }
    _tabBar = findLayoutNode(_root, "Node_2");
    if (_tabBar) {
        _tabBar->setPositionY(top - 960.0f);
        onButtonReleased(findLayoutChild<Button>(_tabBar, "btn_exit"), [this] { removeFromParent(); });
    }
    if (Node* codePanel = findLayoutNode(_root, "Node_1")) {
        // The store offers no gift-code entry: the panel stays hidden.
        codePanel->setPositionY(top - 960.0f);
        codePanel->setVisible(false);
    }
    // The order matters: initTabs fills _pageRoots, which the three page builders read, and
    // initHotGoodsPage finds _refreshText, which initCountdown writes to. The cells must also be
    // known before updateHotGoods shows them.
    initTabs();
    initHotGoodsPage();
    initBoxPage(BoxRules::getStageTier(-1));
    initPackPages();
    initCountdown();

    // Cell 0 holding -1 marks a save in which nothing has been dealt. It is read after
    // initCountdown, so that a deal made by the timer's callback during the set-up would be taken
    // over from the save.
    const bool neverDealt = save().storePage[0] == -1;
    for (int cell = 0; cell < kCells; ++cell) {
        _cellItems[static_cast<size_t>(cell)] = save().storePage[cell];
    }
    if (neverDealt) {
        // A new save has no goods to keep. It gets its own branch so that this ordinary case does
        // not log the message about bad references.
        updateHotGoods(true);
    } else if (!savedCellsValid()) {
        log("store: the saved hot goods name goods the tables lack; dealt anew");
        updateHotGoods(true);
    } else {
        // Keeps the saved goods and their sold state. Cells 1 to 6 that hold a table record may
        // still change to a weapon, as dealCell explains.
        updateHotGoods(false);
    }
    updateTabs();
    return true;
}

void StoreLayer2::initTabs() {
    for (int page = 0; page < kPages; ++page) {
        const size_t p = static_cast<size_t>(page);
        _pageRoots[p] = findLayoutNode(_root, withIndex("PageView_1/page_%d/pageroot", page));
        if (_tabBar) {
            _tabButtons[p] = findLayoutChild<Button>(_tabBar, withIndex("selectbtn_%d", page));
            _tabPictures[p] = findLayoutChild<Sprite>(_tabBar, withIndex("tag_%d", page));
        }
        if (_tabButtons[p]) {
            _tabButtons[p]->setTag(page);
        }
        // The page number is captured by value, so the handler does not depend on the button's tag
        // or on the loop variable.
        onButtonReleased(_tabButtons[p], [this, page] { onTabClicked(page); });
        if (Sprite* picture = _tabPictures[p]) {
            // The picture is the tab's plain face; its word lies on it, centred.
            Text* word = Text::create(ResMgr::getInstance()->text(kTabKeys[p]), kFont, kTabLabelSize);
            if (word) {
                const Size face = picture->getContentSize();
                word->setPositionXY(face.width / 2.0f, face.height / 2.0f);
                picture->addChildWithName(word, 0, kTabLabelName);
            }
        }
    }
}

void StoreLayer2::initHotGoodsPage() {
    Node* page = _pageRoots[1];
    if (!page) {
        return;
    }
    for (int i = 0; i < kCells; ++i) {
        Cell& cell = _cells[static_cast<size_t>(i)];
        cell.button = findLayoutChild<Button>(page, withIndex("item_%d", i));
        // A cell whose button the layout lacks keeps null pointers here and in _soldOut; showCell
        // and onHotGoodsClicked check for them.
        if (!cell.button) {
            continue;
        }
        cell.button->setTag(i);
        onButtonReleased(cell.button, [this, i] { onHotGoodsClicked(i); });
        if (GameButton* info = GameButton::create("store_iteminfo_btn.png", "", "", 1)) {
            info->setTag(i);
            info->setPositionXY(135.0f, 155.0f);
            info->setScale(1.2f);
            cell.button->addChildWithZ(info, 3);
            onButtonReleased(info, [this, i] { onInfoClicked(i); });
            cell.info = info;
        }
        cell.name = findLayoutChild<Text>(cell.button, "Text_1_0");
        cell.icon = findLayoutChild<Sprite>(cell.button, "Sprite_121");
        cell.count = findLayoutChild<ui::TextAtlas>(cell.button, "AtlasLabel_22_0");
        cell.countPlate = findLayoutChild<Sprite>(cell.button, "count_bg");
        cell.currency = findLayoutChild<Sprite>(cell.button, "Sprite_2");
        cell.price = findLayoutChild<Text>(cell.button, "Text_2");
        cell.part = findLayoutChild<Sprite>(cell.button, "part");
        cell.background = findLayoutChild<Sprite>(cell.button, "Sprite_120");
        if (cell.part) {
            cell.part->setVisible(false);
        }
        // The sold-out mark is a sibling of the button, not its child, so it needs the button's
        // position copied. Its z-order of 1 puts it over the cell.
        Node* soldOut = Node::create();
        soldOut->setPositionVec(cell.button->getPosition());
        for (const char* frame : {"com_soldout_bg.png", "com_soldout.png"}) {
            if (hasFrame(frame)) {
                soldOut->addChild(Sprite::createWithSpriteFrameName(frame));
            }
        }
        soldOut->setVisible(false);
        page->addChildWithZ(soldOut, 1);
        _soldOut[static_cast<size_t>(i)] = soldOut;
    }
    _refreshButton = findLayoutChild<Button>(page, "Button_27");
    onButtonReleased(_refreshButton, [this] { onRefreshClicked(); });
    if (_refreshButton) {
        if (auto* price = findLayoutChild<ui::TextAtlas>(_refreshButton, "AtlasLabel_22")) {
            // A first fill from the catalogue. Later in init updateHotGoods calls showRefreshCost,
            // which writes the current crystal cost into this same label.
            price->setString(std::to_string(StoreCatalog::getInstance()->getPrice(kRefreshGoods)));
        }
    }
    _refreshText = findLayoutChild<Text>(page, "Text_1");
}

// Fills in the box page for one stage tier. It replaces the layout's format texts with the
// finished ones, so it can run just once per loaded layout: on a second call the conversions would
// already be gone.
void StoreLayer2::initBoxPage(int tier) {
    Node* page = _pageRoots[0];
    if (!page) {
        return;
    }
    for (int j = 0; j < kBoxes; ++j) {
        Button* box = findLayoutChild<Button>(page, withIndex("btn_%d", j));
        if (!box) {
            continue;
        }
        const int type = kFirstStoreBoxType + j;
        box->setTag(j);
        onButtonReleased(box, [this, j] { onBoxClicked(j); });
        // The layout's own texts are the formats: only their integer conversions are filled.
        if (auto* parts = findLayoutChild<Text>(box, "partsnumtext")) {
            parts->setString(
                formatTextWithInts(parts->getString(), {BoxRules::getPartsAmount(type, tier, 0, true)}));
        }
        if (auto* rare = findLayoutChild<Text>(box, "partsnumtext2")) {
            // The second amount comes from slot 1 for the first box and from slot 2 for the other
            // two; the first amount is slot 0 for all three.
            const int slot = j == 0 ? 1 : 2;
            rare->setString(
                formatTextWithInts(rare->getString(), {BoxRules::getPartsAmount(type, tier, slot, true)}));
        }
        setText(findLayoutChild<Text>(box, "num"), std::to_string(BoxRules::getStorePrice(type)));
        if (Node* light = findLayoutNode(box, "light")) {
            light->runAction(RepeatForever::create(RotateBy::create(5.0f, -360.0f)));
        }
    }
}

// Pages 2 and 3 share the button names btn_0 to btn_3, so the page number decides whether a button
// sells gold or crystals.
void StoreLayer2::initPackPages() {
    for (int page = 2; page <= 3; ++page) {
        Node* root = _pageRoots[static_cast<size_t>(page)];
        if (!root) {
            continue;
        }
        for (int j = 0; j < kPacks; ++j) {
            Button* pack = findLayoutChild<Button>(root, withIndex("btn_%d", j));
            if (!pack) {
                continue;
            }
            pack->setTag(j);
            if (page == 2) {
                onButtonReleased(pack, [this, j] { onGoldPackClicked(j); });
            } else {
                onButtonReleased(pack, [this, j] { onCrystalPackClicked(j); });
            }
        }
    }
}

void StoreLayer2::initCountdown() {
    _countdown = TimeCountDownNode::create(_refreshInterval, kRefreshSlot, 0);
    if (!_countdown) {
        return;
    }
    addChild(_countdown);
    setText(_refreshText, ResMgr::getInstance()->text("toast_tip_1"));
    // Runs on the timer's ticks. Zero or more is the time left, split into hours, minutes and
    // seconds: 14399 gives 3, 59 and 59. A negative value means the time is up, which restarts the
    // timer and deals new goods.
    _countdown->setTickCallback([this](int32_t seconds) {
        if (seconds >= 0) {
            const std::string format = ResMgr::getInstance()->text("text_fresh");
            setText(_refreshText,
                    formatTextWithInts(format, {seconds / 3600, seconds % 3600 / 60, seconds % 60}));
            return;
        }
        // Restarted first, so that the deal's save also keeps the new start.
        _countdown->restart(_refreshInterval);
        updateHotGoods(true);
    });
    _countdown->start();
}

void StoreLayer2::selectPage(int page) {
    // A bad index is turned away before anything changes, so _currentPage stays a valid index from
    // 0 to 3.
    if (page < 0 || page >= kPages) {
        log("store: no page %d", page);
        return;
    }
    if (_pageView) {
        _pageView->setCurPageIndex(page);
    }
    _currentPage = page;
    updateTabs();
}

void StoreLayer2::updateTabs() {
    for (int tab = 0; tab < kPages; ++tab) {
        const size_t t = static_cast<size_t>(tab);
        const bool current = tab == _currentPage;
        if (Sprite* picture = _tabPictures[t]) {
            // Pictures lie at 2, the current tab's button at 1 and the other buttons at 0. The
            // current button thus overlaps its neighbours without covering any tab's picture or
            // word.
            picture->setLocalZOrder(2);
            setFrame(picture, formatTextWithInts(kTabFrames[t], {current ? 1 : 0}));
            if (auto* word = dynamic_cast<Text*>(picture->getChildByName(kTabLabelName))) {
                // Dark on the current tab's gold face, light on the others' dark ones.
                word->setTextColor(current ? kCurrentTabTextColour : kTabTextColour);
            }
        }
        if (Button* button = _tabButtons[t]) {
            button->loadTextureNormal(current ? "store_tag_1.png" : "store_tag_0.png",
                                      Widget::TextureResType::PLIST);
            button->setLocalZOrder(current ? 1 : 0);
        }
    }
    if (Node* codePanel = findLayoutNode(_root, "Node_1")) {
        codePanel->setVisible(false);
    }
}

void StoreLayer2::onTabClicked(int page) {
    selectPage(page);
}

// Resolves a reference by its range and writes outGoods just on success, so a caller must test the
// result first. For a weapon, equipId becomes the item and group the count; the id that is sold is
// therefore not the reference itself. The empty mark -1 fails the range check and returns false.
bool StoreLayer2::goodsOf(int32_t reference, Goods& outGoods) {
    const ParamMgr* params = ParamMgr::getInstance();
    if (isWeaponReference(reference)) {
        const InsEquip* equip = params->getInsEquip(reference);
        if (!equip) {
            return false;
        }
        outGoods = {equip->equipId, equip->group, equip->price, equip->priceType};
        return true;
    }
    const std::vector<StorePageItem>& items = params->storePageItems();
    if (reference < 0 || static_cast<size_t>(reference) >= items.size()) {
        return false;
    }
    const StorePageItem& item = items[static_cast<size_t>(reference)];
    outGoods = {item.itemId, item.num, item.price, item.type};
    return true;
}

// One bad reference condemns the whole deal, because init then deals all nine cells again. A cell
// saved as empty with -1 counts as bad too.
bool StoreLayer2::savedCellsValid() const {
    Goods goods;
    for (int32_t reference : _cellItems) {
        if (!goodsOf(reference, goods)) {
            return false;
        }
    }
    return true;
}

void StoreLayer2::showRefreshCost() {
    if (!_refreshButton) {
        return;
    }
    setFrame(findLayoutChild<Sprite>(_refreshButton, "Sprite_1"), "com_crystal.png");
    if (auto* price = findLayoutChild<ui::TextAtlas>(_refreshButton, "AtlasLabel_22")) {
        price->setString(std::to_string(refreshCost()));
    }
}

// Chooses what one cell offers and stores the reference in _cellItems and in the save record. With
// regenerate it draws a record from the cell's own list and puts the cell on sale; without it the
// reference and the sold state stay, apart from the weapon step below. ownedWeapons is indexed by
// character and must have kCharacters lists.
void StoreLayer2::dealCell(int cell, bool regenerate, const std::vector<std::vector<int>>& ownedWeapons) {
    const auto& lists = ParamMgr::getInstance()->storeBoxLists();
    const size_t pageItems = ParamMgr::getInstance()->storePageItems().size();
    std::vector<int32_t> candidates;
    if (static_cast<size_t>(cell) < lists.size()) {
        for (const StoreBoxItem& item : lists[static_cast<size_t>(cell)]) {
            // The lists count records from 1 while references count from 0: itemId 1 becomes
            // reference 0, and with a table of 40 the last valid itemId 40 becomes 39. Anything
            // outside is dropped here, so a drawn reference resolves in goodsOf.
            if (item.itemId >= 1 && static_cast<size_t>(item.itemId) <= pageItems) {
                candidates.push_back(item.itemId - 1);
            } else {
                log("store: hot-goods cell %d names record %d of a table of %zu; skipped", cell, item.itemId,
                    pageItems);
            }
        }
    }
    // A reference into _cellItems, so the assignments below change the cell itself; the last line
    // copies the result to the save record.
    int32_t& reference = _cellItems[static_cast<size_t>(cell)];
    // The empty list is tested first because the upper bound would otherwise be -1. The bound is
    // inclusive, hence size - 1. The draw takes place even when regenerate is false, and its
    // result is then unused.
    const int32_t drawn =
        candidates.empty()
            ? -1
            : candidates[static_cast<size_t>(randomInt(0, static_cast<int32_t>(candidates.size()) - 1))];
    if (regenerate) {
        reference = drawn;
        // Stage 1 means on sale and 0 means sold; an empty cell starts at 0, so a click on it is
        // ignored.
        save().storePageStage[cell] = drawn < 0 ? 0 : 1;
        if (drawn < 0) {
            log("store: hot-goods cell %d has no candidates; shown sold out", cell);
        }
    }
    // Cells 1 to 5 offer a random weapon of characters 0 to 4, so cell 3 looks at character 2.
    // Cell 6 takes the last weapon in the list of a random character. Cells 0, 7 and 8 stay with
    // their table record. Without regenerate a cell already holding a weapon is left alone, but
    // one holding a table record is offered a weapon again, in case the character has gained one
    // since the deal.
    if (cell >= 1 && cell <= 6 && (regenerate || !isWeaponReference(reference))) {
        const std::vector<int>* weapons = nullptr;
        bool last = false;
        if (cell <= 5) {
            weapons = &ownedWeapons[static_cast<size_t>(cell - 1)];
        } else {
            weapons = &ownedWeapons[static_cast<size_t>(randomInt(0, kCharacters - 1))];
            last = true;
        }
        // A character owning no weapon keeps the cell's candidate record in its place.
        if (!weapons->empty()) {
            const size_t pick =
                last ? weapons->size() - 1
                     : static_cast<size_t>(randomInt(0, static_cast<int32_t>(weapons->size()) - 1));
            reference = (*weapons)[pick];
            // Needed for a cell whose candidate list was empty and was marked sold above: the
            // weapon gives it something to sell. Without regenerate the stage is untouched, so a
            // sold cell stays sold.
            if (regenerate) {
                save().storePageStage[cell] = 1;
            }
        }
    }
    save().storePage[cell] = reference;
}

void StoreLayer2::updateHotGoods(bool regenerate) {
    showRefreshCost();
    // The owned weapons are collected once for all cells, since cell 6 may need any character's
    // list.
    std::vector<std::vector<int>> owned(kCharacters);
    for (int character = 0; character < kCharacters; ++character) {
        WeaponMgr::getInstance()->getOwnedWeapons(character, owned[static_cast<size_t>(character)]);
    }
    for (int cell = 0; cell < kCells; ++cell) {
        dealCell(cell, regenerate, owned);
    }
    for (int cell = 0; cell < kCells; ++cell) {
        showCell(cell);
    }
    // A new deal is written out at once, so that leaving the game does not bring back the old
    // goods. Showing a kept deal changes the record in memory and leaves the writing to a later
    // save.
    if (regenerate) {
        UserData::getInstance()->saveAll(true);
    }
}

// Brings one cell's nodes into line with its reference and stage. It runs again on the same nodes
// after each deal, so what one kind of goods switches on has to be switched off for another.
void StoreLayer2::showCell(int i) {
    Cell& cell = _cells[static_cast<size_t>(i)];
    Goods goods;
    const bool known = goodsOf(_cellItems[static_cast<size_t>(i)], goods);
    if (Node* soldOut = _soldOut[static_cast<size_t>(i)]) {
        soldOut->setVisible(!known || save().storePageStage[i] < 1);
    }
    // The sold-out mark has been set by now. Goods that cannot be resolved leave the rest of the
    // cell as it was, under that mark.
    if (!known || !cell.button) {
        return;
    }
    const int32_t n = goods.itemId;
    if (n == kStamina) {
        setText(cell.name, ResMgr::getInstance()->text("item_name_-102"));
        setFrame(cell.icon, "com_icon_jingqi.png");
    } else {
        ItemInfo info;
        if (ParamMgr::getInstance()->getItemInfo(n, info)) {
            setText(cell.name, info.name);
            setFrame(cell.icon, info.icon);
        }
    }
    if (cell.count) {
        cell.count->setString(formatTextWithInts("/%d", {goods.count}));
        // A corner badge on the goods' picture: small enough to leave its initials and grade readable.
        cell.count->setScale(kCountScale);
        cell.count->setVisible(goods.count >= 1);
        if (Sprite* plate = cell.countPlate) {
            // The plate under the count takes its width, so that a long count stays on its plate.
            const float plateWidth = plate->getContentSize().width;
            // The content width is unscaled, so the count's scale is applied by hand: a count 60
            // wide takes 45 at 0.75, plus the margin of 4 makes 49, and a plate 70 wide is scaled
            // to 0.7. Being worked out from the unscaled width, the result does not build up over
            // repeated calls.
            const float countWidth = cell.count->getContentSize().width * cell.count->getScaleX();
            if (plateWidth > 0.0f) {
                plate->setScaleX((countWidth + kCountPlateMargin) / plateWidth);
            }
            plate->setVisible(cell.count->isVisible());
        }
    }
    setText(cell.price, std::to_string(goods.price));
    // Stamina is excluded before the class lookup because its id is negative.
    if (n != kStamina && BagMgr::getItemClass(n) == kItemClassPart) {
        if (cell.part) {
            cell.part->setVisible(true);
        }
        if (cell.background) {
            // The last digit of the part number picks the grade: part 1523 gives 23, and then 3
            // goes to getWeaponGrade.
            setFrame(cell.background,
                     withIndex("wup_itembg_%d.png", WeaponMgr::getWeaponGrade((n - kFirstPart) % 10)));
            cell.background->setScale(0.9f);
        }
    } else {
        if (cell.part) {
            cell.part->setVisible(false);
        }
        if (n != kStamina && cell.background) {
            setFrame(cell.background, "store_item_bg.png");
            cell.background->setScale(1.0f);
        }
    }
    setFrame(cell.currency, goods.paytype == StoreCatalog::kPayGold ? "com_goldbag.png" : "com_crystal.png");
}

// Sells a cell directly for the player's crystals or gold. The checks that can refuse come before
// the first change, so a refusal leaves balance, stage and goods as they were. A stage below 1
// stops a sold cell from being bought twice.
void StoreLayer2::onHotGoodsClicked(int i) {
    if (i < 0 || i >= kCells || save().storePageStage[i] < 1) {
        return;
    }
    Goods goods;
    if (!goodsOf(_cellItems[static_cast<size_t>(i)], goods)) {
        return;
    }
    const int32_t n = goods.itemId;
    // A skill can be owned once: it is refused when it is already unlocked and also when it still
    // lies in the bag. The test for n >= 0 keeps stamina away from the class lookup.
    if (n >= 0 && BagMgr::getItemClass(n) == kItemClassSkill &&
        (!SkillEquipMgr::getInstance()->isSkillLocked(n) || BagMgr::getInstance()->hasItem(n))) {
        showMessageBox("allready_have_skill");
        return;
    }
    UserData* data = UserData::getInstance();
    // The charge, the counters and the goods reach the disk together, in one transaction.
    UserData::HeldSaves held(*data);
    if (goods.paytype == StoreCatalog::kPayCrystal) {
        // A balance equal to the price is enough; just a smaller one is refused.
        if (data->getCrystal() < goods.price) {
            showMessageBox("no_caystal");
            return;
        }
        data->addCrystal(-goods.price);
        DayActivityMgr::getInstance()->addProgress(kDailyCrystalTask, 1, false);
    } else if (goods.paytype == StoreCatalog::kPayGold) {
        if (data->getGold() < goods.price) {
            showMessageBox("no_gold");
            return;
        }
        data->addGold(-goods.price);
    } else {
        // An unknown payment type ends the sale here, before the cell is marked sold, so nothing
        // is given away unpaid.
        log("store: hot good %d has payment type %d; not sold", n, goods.paytype);
        return;
    }
    // Marked sold before the pop-up is made, so that a save made while granting already holds the
    // cell as sold.
    save().storePageStage[i] = 0;
    DayActivityMgr::getInstance()->addProgress(kDailyBuyItemTask, 1, false);
    // The pop-up grants the goods and saves.
    if (PopRewardLayer* popup = PopRewardLayer::createWithItem(n, goods.count, 0)) {
        addChildWithZ(popup, kPopupZOrder);
    }
    data->saveAll(true);
    AnalyticsBridge::buy(tessel::joinText("hotstore_", n), 1, 0.0);
    MagPieMgr::getInstance()->addTaskProgress(kMagPieStoreTask, 1);
    if (Node* soldOut = _soldOut[static_cast<size_t>(i)]) {
        soldOut->setVisible(true);
    }
}

void StoreLayer2::onInfoClicked(int i) {
    if (i < 0 || i >= kCells) {
        return;
    }
    const int32_t reference = _cellItems[static_cast<size_t>(i)];
    // A weapon reference is itself the id that showWenInfo expects, so it is passed on before
    // goodsOf would swap it for the equipId.
    if (isWeaponReference(reference)) {
        showWenInfo(reference, i);
        return;
    }
    Goods goods;
    if (!goodsOf(reference, goods)) {
        return;
    }
    const int32_t n = goods.itemId;
    // Stamina is treated as a shop item without a class lookup; showItemInfo has a branch of its
    // own for it.
    const int kind = n == kStamina ? kItemClassShopItem : BagMgr::getItemClass(n);
    if (kind == kItemClassSkill) {
        showSkillInfo(n, i);
    } else if (kind == kItemClassPart) {
        // Part ids lie 1000 above the weapon they belong to: part 1523 shows the values of weapon
        // 523.
        showWenInfo(n - 1000, i);
    } else if (kind == kItemClassShopItem) {
        showItemInfo(n, i);
    }
}

// Builds an empty tip next to the cell and makes it the one open tip, removing an earlier one. The
// show methods look up their data before calling it, so a failed lookup leaves the current tip
// open.
Node* StoreLayer2::makeTip(int cell, bool weapon) {
    if (_tip) {
        _tip->removeFromParent();
        _tip = nullptr;
    }
    // Cells run three to a row: cell 5 is column 2, row 1. With a top of 960 its tip lies at x 370
    // and y 380 - 80 = 300, and its arrow is moved 150 to the right.
    const int column = cell % 3;
    const int row = cell / 3;
    const float top = ScreenAnchors::top().y;
    const float xs[3] = {270.0f, 320.0f, 370.0f};
    const float ys[3] = {590.0f, 380.0f, 170.0f};
    const float arrows[3] = {-110.0f, 0.0f, 150.0f};
    Node* tip = Node::create();
    tip->setPositionXY(xs[column], top - 960.0f + ys[row] - 80.0f);
    if (hasFrame("store_iteminfo_tip.png")) {
        Sprite* arrow = Sprite::createWithSpriteFrameName("store_iteminfo_tip.png");
        arrow->setPositionXY(arrows[column], 75.0f);
        tip->addChildWithZ(arrow, 1);
    }
    if (hasFrame("store_iteminfo_tipbg.png")) {
        auto* back = ui::ImageView::create();
        back->loadTexture("store_iteminfo_tipbg.png", Widget::TextureResType::PLIST);
        back->setScale9Enabled(true);
        back->setContentSize(Size(weapon ? 370.0f : 400.0f, 145.0f));
        tip->addChildWithZ(back, 0);
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claims the touch wherever it falls, so that while the tip is open a tap closes it and does
    // not also press a button beneath.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this, tip](Touch*, Event*) {
        // _tip is cleared before the node goes, so that makeTip does not later remove a dead one.
        // The comparison protects a newer tip from being forgotten when an older one closes.
        if (_tip == tip) {
            _tip = nullptr;
        }
        tip->removeFromParent();
    };
    tip->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, tip);
    addChildWithZ(tip, kTipZOrder);
    _tip = tip;
    return tip;
}

void StoreLayer2::showWenInfo(int weaponId, int cell) {
    const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId);
    if (!weapon) {
        return;
    }
    Node* tip = makeTip(cell, true);
    tip->addChildWithZ(label(weapon->name, 24, kTitleColour, Vec2(-155.0f, 20.0f)), 1);
    Vec2 pen(-155.0f, -20.0f);
    ResMgr* strings = ResMgr::getInstance();
    // The same k indexes kAttributeKeys, so attrib may have four entries at most. Zero attributes
    // are skipped and take no room: the first one shown has its name at x -155 and its value at
    // -75, and the next name starts at -45.
    for (size_t k = 0; k < weapon->attrib.size(); ++k) {
        if (weapon->attrib[k] == 0) {
            continue;
        }
        tip->addChildWithZ(label(strings->text(kAttributeKeys[k]), 18, kTextColour, pen), 1);
        pen.x += 80.0f;
        tip->addChildWithZ(label(std::to_string(weapon->attrib[k]), 18, kValueColour, pen), 1);
        pen.x += 30.0f;
    }
}

void StoreLayer2::showSkillInfo(int skillId, int cell) {
    const SkillParam* skill = ParamMgr::getInstance()->getSkill(skillId);
    if (!skill) {
        return;
    }
    Node* tip = makeTip(cell, false);
    tip->addChildWithZ(label(skill->name, 24, kTitleColour, Vec2(-175.0f, 40.0f)), 1);
    Text* description = label(skill->description, 18, kTextColour, Vec2(5.0f, -20.0f));
    description->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The text area grows by 20 points for each full 36 bytes, in whole-number division: 100 bytes
    // give 2 * 20 = 40. size() counts bytes, so text with multi-byte characters gets more height
    // per character.
    description->setTextAreaSize(Size(360.0f, static_cast<float>(skill->description.size() / 36 * 20)));
    tip->addChildWithZ(description, 1);
}

void StoreLayer2::showItemInfo(int itemId, int cell) {
    std::string name;
    std::string text;
    if (itemId == kStamina) {
        name = ResMgr::getInstance()->text("item_name_-102");
        text = ResMgr::getInstance()->text("item_des_-102");
    } else if (const ShopItemParam* item = ParamMgr::getInstance()->getShopItem(itemId)) {
        name = item->name;
        text = item->description;
    } else {
        return;
    }
    Node* tip = makeTip(cell, false);
    tip->addChildWithZ(label(name, 24, kTitleColour, Vec2(-175.0f, 40.0f)), 1);
    Text* description = label(text, 18, kTextColour, Vec2(5.0f, -20.0f));
    description->setAnchorPoint(Vec2(0.5f, 0.5f));
    description->setTextAreaSize(Size(360.0f, static_cast<float>(text.size() / 36 * 20)));
    tip->addChildWithZ(description, 1);
}

void StoreLayer2::showBoxReward(int boxType) {
    if (PopRewardLayer* popup = PopRewardLayer::createOpenBox(boxType, BoxRules::getStageTier(-1), 0)) {
        addChild(popup);
    }
}

void StoreLayer2::openPurchase(const char* goodsId) {
    // A null result means that no purchase was opened, and the click then has no effect.
    if (PurchaseLayer* purchase = PurchaseLayer::create(goodsId, "", this, true)) {
        addChild(purchase);
    }
}

void StoreLayer2::onRefreshClicked() {
    // Read once, so that the amount checked against the balance is the amount charged below.
    const int32_t cost = refreshCost();
    UserData* data = UserData::getInstance();
    if (data->getCrystal() < cost) {
        showMessageBox("no_caystal");
        return;
    }
    // The catalogue's refresh is what deals: without it the cost would buy nothing.
    if (StoreCatalog::getInstance()->indexOfGoods(kRefreshGoods) < 0) {
        log("store: the catalogue has no '%s'; the refresh is not sold", kRefreshGoods);
        return;
    }
    // The purchase first: while another is open nothing may be charged.
    PurchaseLayer* purchase = PurchaseLayer::create(kRefreshGoods, "", this, true);
    // Returning here leaves the crystals untouched, as the charge follows only once the purchase
    // layer exists.
    if (!purchase) {
        return;
    }
    data->addCrystal(-cost);
    addChild(purchase);
}

void StoreLayer2::onBoxClicked(int box) {
    // These click methods are public, so the index is checked here before it reaches the array of
    // goods names.
    if (box >= 0 && box < kBoxes) {
        openPurchase(kBoxGoods[box]);
    }
}

void StoreLayer2::onGoldPackClicked(int pack) {
    if (pack >= 0 && pack < kPacks) {
        openPurchase(kGoldPacks[pack]);
    }
}

void StoreLayer2::onCrystalPackClicked(int pack) {
    if (pack >= 0 && pack < kPacks) {
        openPurchase(kCrystalPacks[pack]);
    }
}
