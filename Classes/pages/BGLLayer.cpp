/*
 * Lets the player move weapon parts into a furnace and burn them for rewards, working on a copy of
 * the saved counts. _working holds what is still outside the furnace, so saved count minus
 * _working is what lies inside, and _pending is the experience those parts are worth. Touches,
 * holds and buttons change both together through changePartCount and setAllIn. Releasing a press
 * on the furnace starts an animation and sets _smelting, which blocks other input to the cells.
 * When that animation completes, onFurnaceMovement writes _working to the save, hands _pending to
 * smeltResult and then clears it.
 */
#include "pages/BGLLayer.h"

#include <algorithm>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "ground/GameMenu.h"
#include "pages/FurnaceTables.h"
#include "platform/Touch.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/NewWorldStoneDrop.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/PageGround.h"
#include "widgets/QxPageView.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

constexpr char kSheet[] = "ui/bglui.plist";
constexpr char kArmatureFile[] = "effect/bagualu.ExportJson";
// Base of the part ids handed out as rewards: smeltResult adds ten per page and the grade's index
// within the page.
constexpr int kFirstPart = 1500;
constexpr int kDailyFurnaceTask = 6;
constexpr int kStoneEvent = 8;
// Pending experience from this value upwards makes a completed smelt try a stone drop as well.
constexpr float kStoneExperience = 50000.0f;
// The middle of furnaceRect and the end point of the flying pictures; the three belong together if
// the furnace is moved.
const Vec2 kFurnaceAt(330.0f, 720.0f);
// A cell's count: its right edge 2 points inside the weapon picture's (80 points wide) lower right
// corner, its letters at most as wide as the picture less a margin.
const Vec2 kCountAt(36.0f, -28.0f);
constexpr float kCountScale = 1.2f;
// Widest a count may be drawn. At 14 points a digit, four digits are 56 wide and keep the full
// scale of 1.2 (67.2), while six are 84 wide and shrink to 72 / 84, about 0.86.
constexpr float kCountRoom = 72.0f;
// Added to the plate's width in showCount; half of it shifts the plate right in buildCell, which
// leaves 3 points on either side of the digits.
constexpr float kCountPad = 6.0f;
constexpr float kCountPlateHeight = 24.0f;

// Called with a cell's place on its page, so 0 to 2, 3 to 5, 6 to 8 and 9 each share a background.
const char* gradeBackground(int grade) {
    if (grade <= 2) {
        return "wup_itembg_0.png";
    }
    if (grade <= 5) {
        return "wup_itembg_1.png";
    }
    return grade <= 8 ? "wup_itembg_2.png" : "wup_itembg_3.png";
}

// The names are sprite frames, not image files, so the sheet that holds them has to be loaded
// before a button is made.
ui::Button* makeButton(const char* normal, const char* pressed, const char* disabled) {
    return ui::Button::createWithTextures(normal, pressed, disabled, ui::Widget::TextureResType::PLIST);
}

// The stem must end just before the digit: "baguan_btn_all_" gives the frames
// baguan_btn_all_0.png, _1.png and _2.png for the normal, pressed and disabled states.
void setButtonPictures(ui::Button* button, const std::string& stem) {
    button->loadTextures(stem + "0.png", stem + "1.png", stem + "2.png", ui::Widget::TextureResType::PLIST);
}

} // namespace

// A layer whose init fails is deleted here and the caller gets null; otherwise it is autoreleased,
// so the caller must add it to a parent or retain it.
BGLLayer* BGLLayer::create() {
    auto* layer = new (std::nothrow) BGLLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Undoes the loads made in init and buildFurnace.
BGLLayer::~BGLLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kArmatureFile);
}

// Centre of cell k, with five cells to a row, 120 points apart and the first row on top. Cell 7 is
// column 2 of row 1: x = 80 + 240 = 320, y = 230 - 120 = 110.
Vec2 BGLLayer::cellPosition(int k) {
    return Vec2(80.0f + 120.0f * static_cast<float>(k % 5), 230.0f - 120.0f * static_cast<float>(k / 5));
}

// Fixed while the furnace picture bobs up and down, so the touch area does not move with it.
const Rect& BGLLayer::furnaceRect() {
    static const Rect kRect(250.0f, 640.0f, 160.0f, 160.0f);
    return kRect;
}

// The inverse of cellPosition: each cell owns the 120-point square around its centre, so the two
// must change together. The point is compared with fixed numbers, which fit the cells once the
// content has slid to (0, 0).
int BGLLayer::cellAt(const Vec2& screen) {
    if (screen.x < 20.0f || screen.x >= 620.0f || screen.y < 50.0f || screen.y >= 290.0f) {
        return -1;
    }
    // Rows are counted from the bottom here but from the top in k, hence 1 - row below. Point
    // (330, 110) gives row 0 and column 2, so cell 5 * 1 + 2 = 7.
    const int row = static_cast<int>((screen.y - 50.0f) / 120.0f);
    const int column = static_cast<int>((screen.x - 20.0f) / 120.0f);
    return 5 * (1 - row) + column;
}

// The clamp keeps a damaged save from indexing outside the cost table; callers still have to rule
// out kMaxLevel itself before reading a cost.
int BGLLayer::level() const {
    const int32_t saved = UserData::getInstance()->current().bgLvl;
    return std::clamp<int>(saved, 0, furnace::kMaxLevel);
}

// A negative saved count reads as zero, which also keeps the upper bound of the clamp in
// changePartCount from falling below its lower bound. w must be 0 to kWeapons - 1; it is not
// checked here.
int BGLLayer::savedCount(int w) const {
    return std::max<int32_t>(0, UserData::getInstance()->current().weaponPartsNum[w]);
}

// The order matters: buildGround creates _content, which the later builders add to, the sheet is
// loaded before pictures are made from it, and refreshLevel needs the labels and the group from
// buildTopRow and buildUpgradeGroup.
bool BGLLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    logDamagedSave();
    const float top = ScreenAnchors::top().y;
    buildGround(top);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    buildTopRow(top);
    buildPanels();
    buildUpgradeGroup();
    buildHelpButton();
    buildFurnace();
    buildCellPages();
    buildPageMarks();
    listenToCells();
    refreshLevel();
    scheduleUpdate();
    showDesOnFirstVisit();
    buildAllInButton();
    return true;
}

void BGLLayer::showDesOnFirstVisit() {
    SaveRecord& save = UserData::getInstance()->current();
    if (save.popBgl == 0) {
        // The flag is set and saved on the first visit whether or not the panel manages to open,
        // so it is tried once per save.
        save.popBgl = 1;
        showDes();
        UserData::getInstance()->saveAll(true);
    }
}

// Reports bad values without repairing them. They are corrected on reading by level and
// savedCount, and reach the save in corrected form when upgrade or commitParts next writes.
void BGLLayer::logDamagedSave() const {
    const SaveRecord& save = UserData::getInstance()->current();
    if (save.bgLvl < 0 || save.bgLvl > furnace::kMaxLevel) {
        log("furnace: level %d is outside 0..%d; read as %d", save.bgLvl, furnace::kMaxLevel, level());
    }
    for (int w = 0; w < kWeapons; ++w) {
        if (save.weaponPartsNum[w] < 0) {
            log("furnace: weapon %d holds %d parts; read as none", w, save.weaponPartsNum[w]);
        }
    }
}

void BGLLayer::buildGround(float top) {
    LayerColor* dim = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 188), 640.0f, top);
    addChild(dim);
    // Keeps touches from reaching what lies under the dialog.
    swallowTouches(dim);
    _content = Node::create();
    // The content starts below its place, lower by the screen height less 100 points, and slides
    // up to (0, 0) in 0.3 seconds. The dimming is not part of _content and stays still.
    _content->setPositionXY(0.0f, 100.0f - top);
    addChild(_content);
    _content->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(0.0f, 0.0f))));
    // Over the whole view: the menu under the dimming does not show through the furnace's pictures.
    if (ui::ImageView* ground = PageGround::create()) {
        _content->addChildWithZ(ground, -1);
    }
}

void BGLLayer::buildTopRow(float top) {
    _closeButton = makeButton("wup_close_0.png", "wup_close_1.png", "");
    _closeButton->setPositionXY(600.0f, top - 50.0f);
    _closeButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            close();
        }
    });
    _content->addChild(_closeButton);

    if (Sprite* back = Sprite::createWithSpriteFrameName("baguan_lvbg.png")) {
        back->setPositionXY(320.0f, top - 50.0f);
        _content->addChild(back);
    }
    if (Sprite* caption = Sprite::createWithSpriteFrameName("baguan_text_lv.png")) {
        caption->setPositionXY(280.0f, top - 50.0f);
        _content->addChild(caption);
    }
    _levelLabel = ui::TextAtlas::create("0", "fonts/num_bgllv.png", 19, 28, ".");
    _levelLabel->setPositionXY(360.0f, top - 50.0f);
    _content->addChild(_levelLabel);
}

void BGLLayer::buildPanels() {
    if (Sprite* icon = Sprite::createWithSpriteFrameName("baguan_mainicon.png")) {
        icon->setPositionXY(335.0f, 430.0f);
        _content->addChild(icon);
    }
    if (Sprite* panel = Sprite::createWithSpriteFrameName("baguan_mainbg.png")) {
        panel->setPositionXY(320.0f, 177.0f);
        _content->addChild(panel);
    }
}

void BGLLayer::buildUpgradeGroup() {
    // Cost, gold picture, button and caption share one node so that refreshLevel can hide them
    // together at the last level.
    _upgradeGroup = Node::create();
    _content->addChild(_upgradeGroup);
    if (Sprite* goldBack = Sprite::createWithSpriteFrameName("baguan_goldbg.png")) {
        goldBack->setPositionXY(320.0f, 385.0f);
        _upgradeGroup->addChild(goldBack);
    }
    if (Sprite* gold = Sprite::createWithSpriteFrameName("com_goldbag.png")) {
        gold->setPositionXY(385.0f, 385.0f);
        gold->setScale(0.8f);
        _upgradeGroup->addChild(gold);
    }
    _costLabel = ui::TextAtlas::create("0", "fonts/font_playerlv.png", 20, 28, ".");
    _costLabel->setPositionXY(320.0f, 385.0f);
    _costLabel->setScale(0.8f);
    _upgradeGroup->addChild(_costLabel);
    _upgradeButton = makeButton("baguan_btn_up_0.png", "baguan_btn_up_1.png", "baguan_btn_up_2.png");
    _upgradeButton->setPositionXY(320.0f, 435.0f);
    _upgradeButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            upgrade();
        }
    });
    _upgradeGroup->addChild(_upgradeButton);
    if (Sprite* caption = Sprite::createWithSpriteFrameName("bgguan_text_sjrl.png")) {
        caption->setPositionXY(320.0f, 438.0f);
        _upgradeGroup->addChild(caption);
    }
}

void BGLLayer::buildHelpButton() {
    ui::Button* help = makeButton("baguan_btn_shuoming.png", "", "");
    help->setPositionXY(470.0f, 535.0f);
    help->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            showDes();
        }
    });
    _content->addChild(help);
}

void BGLLayer::buildFurnace() {
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kArmatureFile);
    _furnace = mosaic::Armature::create("bagualu");
    if (_furnace) {
        _furnace->getAnimation()->play("bagua_daiji");
        _furnace->setPositionVec(kFurnaceAt);
        // The end of a smelt is reported through this callback: without it the parts would not be
        // committed and _smelting would not be cleared.
        _furnace->getAnimation()->setMovementEventCallFunc(
            [this](mosaic::Armature* armature, mosaic::MovementEventType type, const std::string& movement) {
                onFurnaceMovement(armature, static_cast<int>(type), movement);
            });
        _content->addChild(_furnace);
        // The two moves cancel out, 20 points up and 20 down, so the furnace does not drift as
        // they repeat.
        _furnace->runAction(RepeatForever::create(
            Sequence::create(EaseSineOut::create(MoveBy::create(1.0f, Vec2(0.0f, 20.0f))),
                             EaseSineIn::create(MoveBy::create(1.0f, Vec2(0.0f, -20.0f))))));
        if (Sprite* ringPicture = Sprite::createWithSpriteFrameName("bagua/jindu.png")) {
            _ring = ProgressTimer::create(ringPicture);
        }
        mosaic::Bone* ringBone = _furnace->getBone("Layer1");
        if (_ring && ringBone) {
            _ring->setType(ProgressTimer::Type::RADIAL);
            _ring->setPercentage(0.0f);
            _ring->setRotation(180.0f);
            // The ring becomes display 0 of the armature's bone, so it moves with the furnace and
            // needs no position of its own.
            ringBone->addDisplay(_ring, 0);
            ringBone->changeDisplayWithIndex(0, true);
        } else {
            log("furnace: no ring (bone 'Layer1' or frame 'bagua/jindu.png' missing)");
        }
    } else {
        log("furnace: no armature 'bagualu' in '%s'", kArmatureFile);
    }
}

void BGLLayer::buildCellPages() {
    _pageView = qxui::QxPageView::create();
    _pageView->setContentSize(Size(640.0f, 350.0f));
    _pageView->setClippingEnabled(true);
    _pageView->setCustomScrollThreshold(150.0f);
    _pageView->addEventListener([this](Ref*, ui::PageView::EventType) { onPageTurned(); });
    _content->addChild(_pageView);
    // Weapon w sits on page w / 10 in cell w % 10: r = 2 and k = 3 give w = 23. The arrays of
    // kWeapons entries and the saved counts use the same index.
    for (int r = 0; r < kPages; ++r) {
        ui::Layout* page = ui::Layout::create();
        page->setContentSize(Size(640.0f, 350.0f));
        _pages[static_cast<size_t>(r)] = page;
        for (int k = 0; k < kCellsPerPage; ++k) {
            buildCell(page, kCellsPerPage * r + k, k);
        }
        _pageView->addPage(page);
    }
    // One frame serves every page; onCellTouchEnded moves it to the page that was tapped.
    _selectionFrame = Sprite::createWithSpriteFrameName("wup_icon_select.png");
    if (_selectionFrame) {
        _selectionFrame->setVisible(false);
        _pages[0]->addChildWithZ(_selectionFrame, 10);
    }
}

// w is the weapon's index over all pages and k its place on this page. The background goes on the
// page rather than in the cell node, so it stays visible when showCount hides an empty cell.
void BGLLayer::buildCell(ui::Layout* page, int w, int k) {
    const Vec2 at = cellPosition(k);
    if (Sprite* back = Sprite::createWithSpriteFrameName(gradeBackground(k))) {
        back->setPositionVec(at);
        page->addChildWithZ(back, 0);
    }
    // The furnace starts empty: what is outside equals what is saved.
    _working[static_cast<size_t>(w)] = savedCount(w);
    Node* cell = Node::create();
    cell->setPositionVec(at);
    page->addChildWithZ(cell, 1);
    _cellNodes[static_cast<size_t>(w)] = cell;
    if (Sprite* mark = Sprite::createWithSpriteFrameName("com_icon_parts_0.png")) {
        mark->setPositionXY(-35.0f, 35.0f);
        cell->addChildWithZ(mark, 1);
    }
    const EquipParam* weapon = ParamMgr::getInstance()->getEquip(500 + w);
    if (!weapon) {
        log("furnace: no weapon record %d for its picture", 500 + w);
    } else if (Sprite* picture = Sprite::createWithSpriteFrameName(weapon->picName)) {
        cell->addChildWithZ(picture, 2);
    }
    // The count on a dark plate (the weapon's picture under its corner is light), both held by
    // their right edge inside the picture's corner, so that a longer count grows inwards.
    if (auto* plate = ui::ImageView::create("com_goldnumbg.png", ui::Widget::TextureResType::PLIST)) {
        plate->setScale9Enabled(true);
        plate->setAnchorPoint(Vec2(1.0f, 0.5f));
        plate->setPositionVec(kCountAt + Vec2(kCountPad / 2.0f, 0.0f));
        cell->addChildWithZ(plate, 3);
        _countPlates[static_cast<size_t>(w)] = plate;
    }
    ui::TextAtlas* count = ui::TextAtlas::create("0", "fonts/num_next_exp.png", 14, 16, ".");
    count->setAnchorPoint(Vec2(1.0f, 0.5f));
    count->setPositionVec(kCountAt);
    // Same z as the plate but added after it, so the digits are drawn on top.
    cell->addChildWithZ(count, 3);
    _countLabels[static_cast<size_t>(w)] = count;
    ui::Button* takeBack = makeButton("baguan_icon_del.png", "", "");
    takeBack->setPositionXY(40.0f, 40.0f);
    takeBack->setVisible(false);
    // onTakeBackTouch reads the weapon index back from this tag.
    takeBack->setTag(w);
    takeBack->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) {
        onTakeBackTouch(sender, static_cast<int>(type));
    });
    cell->addChildWithZ(takeBack, 4);
    _takeBack[static_cast<size_t>(w)] = takeBack;
    // Has to come last, as it works on the label, plate, cell and button stored above.
    showCount(w);
}

void BGLLayer::buildPageMarks() {
    for (int r = 0; r < kPages; ++r) {
        Sprite* mark =
            Sprite::createWithSpriteFrameName(r == 0 ? "mainui_pagemark_1.png" : "mainui_pagemark_0.png");
        if (mark) {
            // Marks are 45 points apart and centred on x = 320: page 0 is at 230, page 2 at 320
            // and page 4 at 410.
            mark->setPositionXY(static_cast<float>(r - 2) * 45.0f + 320.0f, 20.0f);
            _content->addChild(mark);
        }
        _pageMarks[static_cast<size_t>(r)] = mark;
    }
}

void BGLLayer::listenToCells() {
    Node* cellLayer = Node::create();
    // Placed above the page view (z 1 against 0), so the cell listener is offered a touch before
    // the pages and the take-back buttons are.
    _content->addChildWithZ(cellLayer, 1);
    auto* cells = EventListenerTouchOneByOne::create();
    // Touches must go on to the page view and the take-back buttons below, or pages could not be
    // turned nor parts taken back.
    cells->setSwallowTouches(false);
    cells->onTouchBegan = [this](Touch* t, Event*) { return onCellTouchBegan(t); };
    cells->onTouchMoved = [this](Touch* t, Event*) { onCellTouchMoved(t); };
    cells->onTouchEnded = [this](Touch* t, Event*) { onCellTouchEnded(t); };
    cells->onTouchCancelled = [this](Touch*, Event*) { onCellTouchCancelled(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(cells, cellLayer);
}

void BGLLayer::buildAllInButton() {
    _allIn = makeButton("baguan_btn_allin_0.png", "baguan_btn_allin_1.png", "baguan_btn_allin_2.png");
    _allIn->setPositionXY(550.0f, 320.0f);
    // Nothing is selected yet; refreshAllInButton enables it once a cell with saved parts is
    // touched.
    _allIn->setEnabled(false);
    _allIn->setBright(false);
    _allIn->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
        if (type != ui::Widget::TouchEventType::ENDED || _smelting || _selected < 0) {
            return;
        }
        const int w = _selected + kCellsPerPage * _currentPage;
        // With nothing left outside the furnace the button works in reverse, and true brings the
        // whole stock back out.
        setAllIn(w, _working[static_cast<size_t>(w)] == 0);
    });
    addChildWithZ(_allIn, 5);
}

// Brings one cell in line with _working and the save, so it must run after either changes for that
// weapon.
void BGLLayer::showCount(int w) {
    const int count = _working[static_cast<size_t>(w)];
    if (ui::TextAtlas* label = _countLabels[static_cast<size_t>(w)]) {
        // The lower limit of 1 keeps the division below from dividing by zero.
        label->setString(std::to_string(count));
        // A count too long for the picture's width is drawn smaller rather than past its edge.
        const float width = std::max(1.0f, label->getContentSize().width);
        const float scale = std::min(kCountScale, kCountRoom / width);
        label->setScale(scale);
        if (ui::ImageView* plate = _countPlates[static_cast<size_t>(w)]) {
            plate->setContentSize(Size(width * scale + kCountPad, kCountPlateHeight));
        }
    }
    if (Node* cell = _cellNodes[static_cast<size_t>(w)]) {
        // A cell whose parts are all in the furnace shows 0 and stays visible, so they can still
        // be taken back; one with no saved parts is hidden.
        cell->setVisible(count > 0 || savedCount(w) > 0);
    }
    if (ui::Button* takeBack = _takeBack[static_cast<size_t>(w)]) {
        // The counts differ exactly when some of this weapon's parts are in the furnace.
        takeBack->setVisible(savedCount(w) != count);
    }
}

bool BGLLayer::onCellTouchBegan(Touch* touch) {
    // During a smelt the touch is claimed but changes nothing, so selection and gesture keep their
    // values.
    if (_smelting) {
        return true;
    }
    const Vec2 at = touch->getLocation();
    _touchStart = at;
    _selected = cellAt(at);
    _gesture = kUndecided;
    if (furnaceRect().containsPoint(at)) {
        // _pressing stays unset on this path, so a touch on the furnace can turn into neither a
        // tap nor a hold.
        _furnacePressed = true;
        if (_furnace) {
            _furnace->getAnimation()->play("bagua_lianhua2");
        }
        // Empties the ring for the look of it only; _pending is kept, and releaseFurnace draws it
        // again if the press is let go elsewhere.
        setRing(0.0f);
        return true;
    }
    if (_selected >= 0) {
        _pressing = true;
    }
    refreshAllInButton();
    return true;
}

void BGLLayer::onCellTouchMoved(Touch* touch) {
    if (_smelting) {
        return;
    }
    // Squared distances avoid a square root: more than 10 points means more than 100 here. Only an
    // undecided touch can become a drag, so a hold that has begun goes on when the finger moves.
    if (_gesture == kUndecided &&
        touch->getLocation().distanceSquared(_touchStart) > kDragPoints * kDragPoints) {
        _gesture = kDrag;
    }
}

void BGLLayer::onCellTouchEnded(Touch* touch) {
    if (_smelting) {
        return;
    }
    // A hold has already moved its parts and a drag belongs to the page view, so neither counts as
    // a tap. _guard is still up when the touch began on a take-back button, which keeps that touch
    // from also putting a part in.
    if (_gesture == kUndecided && _pressing && !_guard) {
        _gesture = kTap;
        changePartCount(_selected + kCellsPerPage * _currentPage, -1);
        if (_selectionFrame && _selected >= 0) {
            // The parent may hold the last reference, so the frame is retained across the change
            // of page and released once the new page holds it.
            _selectionFrame->retain();
            _selectionFrame->removeFromParentAndCleanup(false);
            _pages[static_cast<size_t>(_currentPage)]->addChildWithZ(_selectionFrame, 10);
            _selectionFrame->release();
            _selectionFrame->setPositionVec(cellPosition(_selected));
            _selectionFrame->setVisible(true);
        }
    }
    releaseFurnace(touch->getLocation());
    _holdTime = 0.0f;
    _pressing = false;
    _gesture = kUndecided;
}

void BGLLayer::onCellTouchCancelled() {
    // The page view took the touch: no tap, and a press on the furnace is let go.
    if (_furnacePressed) {
        // A point outside furnaceRect, so this takes the branch that spends nothing.
        releaseFurnace(Vec2(-1.0f, -1.0f));
    }
    _holdTime = 0.0f;
    _pressing = false;
    _gesture = kUndecided;
}

void BGLLayer::releaseFurnace(const Vec2& location) {
    if (!_furnacePressed) {
        return;
    }
    _furnacePressed = false;
    if (furnaceRect().containsPoint(location)) {
        if (_furnace) {
            _furnace->getAnimation()->play("bagua_lianhua1");
        }
        // Holds until onFurnaceMovement sees bagua_lianhua1 complete. Until then the save and
        // _pending are unchanged.
        _smelting = true;
        return;
    }
    // Let go elsewhere: nothing was spent, the ring shows again what lies in the furnace.
    if (_furnace) {
        _furnace->getAnimation()->play("bagua_daiji");
    }
    setRing(_pending);
}

void BGLLayer::update(float deltaSeconds) {
    // With _guard up, keeping a finger on a take-back button must not build up into a hold that
    // feeds parts in.
    if (!_pressing || _guard) {
        _holdTime = 0.0f;
        return;
    }
    _holdTime += deltaSeconds;
    // After half a second without a drag the touch becomes a hold. The first part moves 0.1
    // seconds later and then about ten a second, since the timer restarts from zero and at most
    // one part moves per frame.
    if (_gesture == kUndecided && _holdTime > kHoldSeconds) {
        _gesture = kHold;
        _repeatTimer = 0.0f;
        return;
    }
    if (_gesture == kHold) {
        _repeatTimer += deltaSeconds;
        if (_repeatTimer >= kRepeatSeconds) {
            changePartCount(_selected + kCellsPerPage * _currentPage, -1);
            _repeatTimer = 0.0f;
        }
    }
}

void BGLLayer::onTakeBackTouch(Ref* sender, int type) {
    // Raised from the button's first touch event, so that onCellTouchEnded and update ignore the
    // same touch.
    _guard = true;
    const auto event = static_cast<ui::Widget::TouchEventType>(type);
    if (event == ui::Widget::TouchEventType::CANCELED) {
        // A take-back the page view took over puts nothing back; it must not block later taps either.
        _guard = false;
        return;
    }
    if (event != ui::Widget::TouchEventType::ENDED || _smelting) {
        return;
    }
    auto* button = dynamic_cast<Node*>(sender);
    if (button) {
        const int w = button->getTag();
        // The take-back acts on its own cell, whatever the cell layer selected.
        const int before = _selected;
        // changePartCount refuses to work without a selection, so the button's own cell is
        // selected for the call. If nothing was selected before, that state is put back
        // afterwards.
        _selected = w % kCellsPerPage;
        changePartCount(w, +1);
        if (before < 0) {
            _selected = before;
        }
    }
    _guard = false;
}

void BGLLayer::changePartCount(int w, int delta) {
    if (_selected < 0 || w < 0 || w >= kWeapons) {
        return;
    }
    const int old = _working[static_cast<size_t>(w)];
    // The clamp makes a move without parts harmless: with 0 outside and delta -1, now stays 0,
    // moved is 0, and neither a picture nor any experience is added.
    const int now = std::clamp(old + delta, 0, savedCount(w));
    _working[static_cast<size_t>(w)] = now;
    const int moved = now - old;
    showCount(w);
    if (moved < 0) {
        flyPicture(w, 0.0f);
    }
    // moved is negative when parts go in, so subtracting raises _pending. With 5 outside and delta
    // -1, moved is -1 and one part's value is added. The value depends on the place on the page,
    // so weapons 3, 13 and 23 count the same.
    _pending -=
        static_cast<float>(moved) * furnace::kPartValue[static_cast<size_t>(w % kCellsPerPage)].experience;
    setRing(_pending);
    refreshAllInButton();
}

void BGLLayer::setAllIn(int w, bool takeAll) {
    if (_selected < 0 || w < 0 || w >= kWeapons) {
        return;
    }
    const int old = _working[static_cast<size_t>(w)];
    const int now = takeAll ? savedCount(w) : 0;
    _working[static_cast<size_t>(w)] = now;
    const int moved = now - old;
    // At most five pictures fly, 0.1 seconds apart, however many parts go in: from 9 outside to 0,
    // moved is -9 and five fly, but _pending grows by nine parts. Taking back makes -moved
    // negative and the loop does not run.
    for (int i = 0; i < std::min(-moved, 5); ++i) {
        flyPicture(w, 0.1f * static_cast<float>(i));
    }
    showCount(w);
    _pending -=
        static_cast<float>(moved) * furnace::kPartValue[static_cast<size_t>(w % kCellsPerPage)].experience;
    setRing(_pending);
    refreshAllInButton();
}

void BGLLayer::flyPicture(int w, float delaySeconds) {
    const EquipParam* weapon = ParamMgr::getInstance()->getEquip(500 + w);
    Sprite* copy = weapon ? Sprite::createWithSpriteFrameName(weapon->picName) : nullptr;
    if (!copy) {
        return;
    }
    copy->setPositionVec(cellPosition(w % kCellsPerPage));
    // Added to the dialog rather than to the page, whose view would clip it on its way to the
    // furnace.
    addChildWithZ(copy, 4);
    auto* flight = Spawn::create(EaseSineOut::create(MoveTo::create(0.8f, kFurnaceAt)),
                                 EaseBackIn::create(ScaleTo::create(0.4f, 0.2f)));
    if (delaySeconds > 0.0f) {
        // Hidden while it waits, or the delayed copies would lie on the cell until their turn.
        copy->setVisible(false);
        // RemoveSelf ends both sequences, so the copies do not pile up on the dialog.
        copy->runAction(Sequence::create(DelayTime::create(delaySeconds), Show::create(), flight,
                                         RemoveSelf::create(true)));
    } else {
        copy->runAction(Sequence::create(flight, RemoveSelf::create(true)));
    }
}

void BGLLayer::setRing(float experience) {
    const float p = furnace::ringPercent(experience);
    if (_ring) {
        // The ring stops at full, but the needle below uses the unclamped value at 3.6 degrees per
        // percent: 25 turns it to 90 degrees, and 150 takes it past a full turn to 540.
        _ring->setPercentage(std::clamp(p, 0.0f, 100.0f));
    }
    if (_furnace) {
        if (mosaic::Bone* needle = _furnace->getBone("Layer12")) {
            needle->setRotation(3.6f * p);
        }
    }
}

void BGLLayer::refreshAllInButton() {
    if (!_allIn) {
        return;
    }
    const int w = _selected + kCellsPerPage * _currentPage;
    // The selection is tested first because without one w can be -1, which savedCount must not be
    // given.
    if (_selected < 0 || savedCount(w) == 0) {
        _allIn->setEnabled(false);
        _allIn->setBright(false);
        return;
    }
    _allIn->setEnabled(true);
    _allIn->setBright(true);
    // The picture follows the same test as the button's action: none left outside means that the
    // next press takes them back.
    setButtonPictures(_allIn,
                      _working[static_cast<size_t>(w)] == 0 ? "baguan_btn_all_" : "baguan_btn_allin_");
}

// Makes _working the saved stock, which spends the parts in the furnace. Saved and working counts
// are then equal, so the take-back buttons are hidden.
void BGLLayer::commitParts() {
    SaveRecord& save = UserData::getInstance()->current();
    for (int w = 0; w < kWeapons; ++w) {
        save.weaponPartsNum[w] = _working[static_cast<size_t>(w)];
        if (_takeBack[static_cast<size_t>(w)]) {
            _takeBack[static_cast<size_t>(w)]->setVisible(false);
        }
    }
    UserData::getInstance()->saveAll(true);
}

void BGLLayer::onFurnaceMovement(mosaic::Armature*, int type, const std::string& movement) {
    // Other movement events, such as the start of an animation, are ignored.
    if (type != mosaic::COMPLETE) {
        return;
    }
    if (movement == "bagua_lianhua1") {
        if (_furnace) {
            _furnace->getAnimation()->play("bagua_daiji");
        }
        // The parts leave the save only now: a close or a release elsewhere before this keeps them.
        commitParts();
        const float experience = _pending;
        if (experience >= kStoneExperience) {
            if (NewWorldStoneDrop* drops = NewWorldStoneDrop::getInstance()) {
                drops->tryDrop(kStoneEvent, true);
            }
        }
        smeltResult(experience);
        _pending = 0.0f;
        setRing(0.0f);
        // Cleared after the result is worked out, so the cells do not accept touches in between.
        _smelting = false;
        refreshAllInButton();
    } else if (movement == "bagua_shengji") {
        if (_furnace) {
            _furnace->getAnimation()->play("bagua_daiji");
        }
    }
}

void BGLLayer::smeltResult(float experience) {
    const int n = furnace::resultGrade(experience);
    const int parts = furnace::partCount(experience, level());
    RewardList rewards;
    if (n > 0) {
        // Grades count from 1 and the table from 0; grade 0 has no bonus.
        const furnace::BonusItem bonus = furnace::kBonusItem[static_cast<size_t>(n - 1)];
        rewards.push_back({bonus.itemId, randomInt(bonus.countFrom, bonus.countTo), 0, 0});
    }
    // Runs after the commit, so it shows the reduced stock even if the smelt then yields nothing.
    resetPartCounts();
    // Too little experience for a single part: the message replaces the pop-up, a bonus prepared
    // above is dropped, and the parts put in stay spent.
    if (parts < 1) {
        showMessageBox("bgl_failed");
        return;
    }
    DayActivityMgr::getInstance()->addProgress(kDailyFurnaceTask, 1, false);
    std::array<int, kPages> dealt{};
    for (int i = 0; i < parts; ++i) {
        // Each part picks its page on its own. Three parts that draw pages 0, 3 and 3 become two
        // reward entries, one part for page 0 and two for page 3.
        ++dealt[static_cast<size_t>(randomInt(0, kPages - 1))];
    }
    for (int r = 0; r < kPages; ++r) {
        if (dealt[static_cast<size_t>(r)] > 0) {
            // The id repeats the cell layout: page 3 and grade 4 give 1500 + 30 + 3 = 1533. n must
            // be at least 1 here, or the id would fall on the page before.
            rewards.push_back(
                {kFirstPart + kCellsPerPage * r + (n - 1), dealt[static_cast<size_t>(r)], 0, 0});
        }
    }
    if (PopRewardLayer* popup = PopRewardLayer::create(rewards, 0)) {
        addChildWithZ(popup, 100);
    }
    // Reads the save again, so that counts changed while the pop-up was being created show up in
    // the cells.
    resetPartCounts();
}

// Drops whatever is in the furnace from _working but leaves _pending alone; the caller has to
// clear that, as onFurnaceMovement does.
void BGLLayer::resetPartCounts() {
    for (int w = 0; w < kWeapons; ++w) {
        _working[static_cast<size_t>(w)] = savedCount(w);
        showCount(w);
    }
}

void BGLLayer::refreshLevel() {
    const int current = level();
    // The table entry at the current level is the price of the step to the next one. The last
    // level has no such step, so the cost is not read and the group is hidden.
    if (current < furnace::kMaxLevel) {
        _costLabel->setString(std::to_string(furnace::kUpgradeCost[static_cast<size_t>(current)]));
        _upgradeGroup->setVisible(true);
    } else {
        _upgradeGroup->setVisible(false);
    }
    _levelLabel->setString(std::to_string(current));
}

void BGLLayer::upgrade() {
    const int current = level();
    if (current >= furnace::kMaxLevel) {
        return;
    }
    const int32_t cost = furnace::kUpgradeCost[static_cast<size_t>(current)];
    UserData* data = UserData::getInstance();
    // Tested before anything changes, so a refusal leaves level and gold as they were.
    if (data->getGold() < cost) {
        showMessageBox("no_gold");
        return;
    }
    if (_furnace) {
        _furnace->getAnimation()->play("bagua_shengji");
    }
    // Level and gold both change before the single saveAll, so one is not written without the
    // other.
    data->current().bgLvl = current + 1;
    data->addGold(-cost);
    data->saveAll(true);
    refreshLevel();
}

void BGLLayer::showDes() {
    const float top = ScreenAnchors::top().y;
    LayerColor* dim = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 188), 640.0f, top);
    addChildWithZ(dim, 1000);
    // While the description is open, touches stop here and do not reach the furnace dialog beneath
    // it.
    swallowTouches(dim);
    _description = dim;
    Node* panel = createLayoutNode("lyt/bgldes.lyt");
    ui::Button* get = panel ? findLayoutChild<ui::Button>(panel, "btn_get") : nullptr;
    if (!get) {
        // Without its button the panel could never close: it does not open.
        dim->removeFromParent();
        _description = nullptr;
        return;
    }
    panel->setPositionXY(320.0f, top / 2.0f);
    dim->addChild(panel);
    get->addTouchEventListener([this, dim](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            // Forgets the panel only if it is still the one recorded, so closing one does not
            // clear the pointer to another.
            if (_description == dim) {
                _description = nullptr;
            }
            dim->removeFromParent();
        }
    });
}

void BGLLayer::close() {
    // Closing now would remove the layer before the animation's end commits the parts and gives
    // the reward.
    if (_smelting) {
        return;
    }
    // Removal from the parent may drop the last reference, so the layer holds itself until the
    // menu has been refreshed. Parts still in the furnace need no return, as they never left the
    // save.
    retain();
    removeFromParent();
    if (GameMenu* menu = GameMenu::current()) {
        for (int r = 0; r < kPages; ++r) {
            menu->updateEquipLayer(r);
        }
    }
    release();
}

void BGLLayer::onPageTurned() {
    // The index is used for _pages and to compute weapon indices, so a value outside the pages is
    // pulled back into 0 to 4.
    _currentPage = std::clamp(static_cast<int>(_pageView->getCurPageIndex()), 0, kPages - 1);
    for (int r = 0; r < kPages; ++r) {
        if (Sprite* mark = _pageMarks[static_cast<size_t>(r)]) {
            mark->setSpriteFrame(r == _currentPage ? "mainui_pagemark_1.png" : "mainui_pagemark_0.png");
        }
    }
}
