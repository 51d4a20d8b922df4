/*
 * Builds the home screen and hands most of its work to the parts it owns: the top bar, the pages,
 * the maps, the side menus and the reply handler. What stays here is the order of construction,
 * the tab switch in menuCallback, and the pop-ups held back until the player returns. A tap on a
 * tab item reaches menuCallback, which has the pages or maps change over and then records the tab
 * in _curTab, by which later touches are routed. Callbacks held outside the layer look it up
 * through s_instance.
 */
#include "mainmenu/MainLayer.h"

#include <memory>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "base/Timer.h"
#include "data/BagMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "net/NetDataMgr.h"
#include "net/TimeMgr.h"
#include "platform/Touch.h"
#include "rewards/Rewards.h"
#include "store/PurchaseLayer.h"
#include "ui/Button.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

MainLayer* MainLayer::s_instance = nullptr;

namespace {

// Heights hang from the screen's top edge: with a top of 960 the pause button sits at 920.
float visibleTop() {
    return ScreenAnchors::top().y;
}

} // namespace

Scene* MainLayer::createScene() {
    Scene* scene = Scene::create();
    MainLayer* layer = MainLayer::create();
    if (!scene || !layer) {
        log("main menu: cannot make its scene");
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

MainLayer* MainLayer::create() {
    auto* layer = new (std::nothrow) MainLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Set before init runs, so hooks and replies already find the menu while it is being built. If
// init fails, create deletes the layer and the destructor clears the pointer again.
MainLayer::MainLayer() {
    s_instance = this;
}

MainLayer::~MainLayer() {
    // A second menu made before this one dies has already taken the pointer over, and must keep
    // it.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    stopBeingCurrent();
    // The side menus' time-of-day workers are joined when the side menus go, after this.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Removed by its own handle; the removals by target below cover the layer and _touchNode,
    // under which initTouchForwarding registers the touch listener.
    if (_guideListener) {
        dispatcher->removeEventListener(_guideListener);
    }
    dispatcher->removeEventListenersForTarget(this);
    if (_touchNode) {
        dispatcher->removeEventListenersForTarget(_touchNode);
    }
    // The save data's menu hooks stay: they reach the menu through the instance pointer, now null.
}

bool MainLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const float top = visibleTop();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The sheets are loaded before the parts are built, because sprites such as mainui_menubg.png
    // are looked up by frame name.
    for (const char* sheet :
         {"ui/mainui.plist", "ui/comui.plist", "ui/skillicon.plist", "ui/comitems.plist"}) {
        frames->addSpriteFramesWithFile(sheet);
    }
    initMap();
    _maps.buildBackdrop(top);

    _pages.buildContainer(top);

    _topBar.build(this, top);

    _pages.buildTotalsAndMarks(top);
    initSkillAndEpuipLayer();
    _pages.buildCharacterPage();
    initMenu();
    initTouchForwarding();
    initTimeCounrdown();

    _pauseButton =
        ui::Button::createWithTextures("com_pause_0.png", "", "", ui::Widget::TextureResType::PLIST);
    if (_pauseButton) {
        _pauseButton->setPositionXY(600.0f, top - 40.0f);
        _pauseButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                if (Node* pause = createPauseLayer()) {
                    addChildWithZ(pause, 9);
                }
            }
        });
        addChildWithZ(_pauseButton, 9);
    }

    // The hooks capture nothing and look the menu up on each call: without a menu they do nothing,
    // and after a new one is made they reach that one.
    UserData::getInstance()->setMenuHooks({
        [] {
            if (s_instance) {
                s_instance->updateTopInfo();
            }
        },
        [](bool visible) {
            if (s_instance && s_instance->_topBar.tiliFullMark()) {
                s_instance->_topBar.tiliFullMark()->setVisible(visible);
            }
        },
        [] {
            if (s_instance) {
                s_instance->updateTeamAttr();
            }
        },
        [](int character) {
            if (s_instance) {
                s_instance->refreshPlayerInfo(character);
            }
        },
    });
    updateTeamAttr();
    updateTopInfo();

    requestRanking();
    scheduleCallback([](float) { TimeMgr::getInstance()->tick(); }, 1.0f, Timer::kRepeatForever, 0.0f,
                     "timeMgrClickAction");
    // Last: a client that reports a video ready finds the free-crystal button made.
    initVideoAds();
    return true;
}

void MainLayer::onRankReply(network::HttpClient* client, network::HttpResponse* response) {
    _replies.onRankReply(client, response);
}

void MainLayer::onSettleReply(network::HttpClient* client, network::HttpResponse* response) {
    _replies.onSettleReply(client, response);
}

// The reply may come after the menu has gone, so the callback looks up the instance instead of
// capturing this; with no menu the reply is dropped.
void MainLayer::requestRanking() {
    NetDataMgr::getInstance()->requestUpdateRole(
        [](network::HttpClient* client, network::HttpResponse* response) {
            if (s_instance) {
                s_instance->onRankReply(client, response);
            }
        });
}

void MainLayer::initMap() {
    _maps.initMap();
}

void MainLayer::initSkillAndEpuipLayer() {
    _pages.buildViews();
}

void MainLayer::initTimeCounrdown() {
    _sideMenus.build();
}

// On a finished press the node's name picks the store page: gold opens 2, cry 3 and tili 1.
// Another name gives -1 and opens nothing.
void MainLayer::onTopBarButton(Ref* sender, int touchType) {
    if (touchType != static_cast<int>(ui::Widget::TouchEventType::ENDED)) {
        return;
    }
    auto* node = dynamic_cast<Node*>(sender);
    const std::string name = node ? node->getName() : "";
    const int page = name == "gold" ? 2 : name == "cry" ? 3 : name == "tili" ? 1 : -1;
    if (page < 0) {
        return;
    }
    if (Node* store = createStore(page)) {
        addChildWithZ(store, 9);
    }
}

// Item 0, which opens the menu from the map, sits alone in _openMenuBar; items 1 to 5 share
// _tabBar, which starts hidden. With two menus, each mode's items can be shown or disabled apart
// from the other's.
void MainLayer::initMenu() {
    _menuBarBg = Sprite::createWithSpriteFrameName("mainui_menubg.png");
    float base = 30.0f;
    if (_menuBarBg) {
        // Half the height less 30 sinks the bar's lower edge 30 below the layer's origin: a height
        // of 140 puts the centre at 40, so the bar spans -30 to 110. Without the picture the items
        // use a base of 30.
        base = _menuBarBg->getContentSize().height / 2.0f - 30.0f;
        _menuBarBg->setPositionXY(320.0f, base);
        addChildWithZ(_menuBarBg, 8);
    }
    _tabHighlight = Sprite::createWithSpriteFrameName("mainui_item_bg.png");
    if (_tabHighlight) {
        _tabHighlight->setPositionXY(110.0f, base + 30.0f);
        _tabHighlight->setVisible(false);
        addChildWithZ(_tabHighlight, 8);
    }
    _openMenuBar = Menu::create();
    _openMenuBar->setPositionXY(0.0f, 0.0f);
    addChildWithZ(_openMenuBar, 8);
    _tabBar = Menu::create();
    _tabBar->setPositionXY(0.0f, 0.0f);
    _tabBar->setVisible(false);
    addChildWithZ(_tabBar, 8);
    for (int i = 0; i < kTabs; ++i) {
        const std::string frame = i == 0 ? "mainui_item_sp.png" : tessel::joinText("mainui_item_", i, ".png");
        qxui::QxMenuItemSprite* item = qxui::QxMenuItemSprite::create(
            Sprite::createWithSpriteFrameName(frame), [this](Ref* sender) { menuCallback(sender); });
        // The entry in _tabItems then stays null, which selectTab and showGuideTipAt both allow
        // for.
        if (!item) {
            log("main menu: no tab item %d (frame %s)", i, frame.c_str());
            continue;
        }
        item->setTag(i);
        if (i == 0) {
            item->setPositionXY(320.0f, base + 15.0f);
            _openMenuBar->addChild(item);
        } else {
            // Items 1 to 5 stand at x 110, 215, 320, 425 and 530; menuCallback places the
            // highlight by the same spacing.
            item->setPositionXY(110.0f + 105.0f * static_cast<float>(i - 1), base + 20.0f);
            _tabBar->addChild(item);
        }
        _tabItems[i] = item;
    }
}

void MainLayer::initTouchForwarding() {
    _touchNode = Node::create();
    addChildWithZ(_touchNode, 7);
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(false);
    _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                          _touchNode);
}

void MainLayer::onEnter() {
    Layer::onEnter();
    checkPopLayers();
    if (_sideMenus.left()) {
        _sideMenus.left()->setPositionXY(-200.0f, 0.0f);
        _sideMenus.left()->runAction(EaseSineOut::create(MoveTo::create(0.5f, Vec2(0.0f, 0.0f))));
    }
    for (Node* node : {static_cast<Node*>(_menuBarBg), static_cast<Node*>(_openMenuBar)}) {
        if (node) {
            // The resting place is read from the node because initMenu derives it from the
            // picture's height; the node is dropped by 100 and slides back up to it.
            const Vec2 rest = node->getPosition();
            node->setPositionVec(rest - Vec2(0.0f, 100.0f));
            node->runAction(EaseSineOut::create(MoveTo::create(0.5f, rest)));
        }
    }
    updateRedPoints();
    updateDayRedPoint();
    TimeMgr::getInstance()->startThread();
}

void MainLayer::after(float delay, std::function<void()> call) {
    // An action of this layer: it dies with the layer, so a delayed call never outlives the menu.
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(std::move(call))));
}

void MainLayer::updateTopInfo() {
    _topBar.update();
}

void MainLayer::showTopBar(bool shown) {
    _topBar.show(shown);
}

// Blocks tab changes for 0.5 s, longer than the 0.4 s of kTabSlide given to the slide out of the
// map, so a second tap cannot cut into it.
void MainLayer::startMenuProtect(float) {
    _menuProtected = true;
    after(kMenuProtect, [this] { _menuProtected = false; });
}

void MainLayer::endGuideStep() {
    if (guideOverlay()) {
        guideStepEnd();
    }
}

// Points the tutorial's tip at a spot given in the node's own space. After a delay the world
// position is worked out only when the tip is shown, so a node that has moved meanwhile is still
// met, and the overlay is checked again as it may have closed.
void MainLayer::showGuideTipAt(Node* node, const Vec2& local, float delay) {
    if (!node || !guideOverlay()) {
        return;
    }
    if (delay <= 0.0f) {
        showGuideTip(1, node->convertToWorldSpace(local));
        return;
    }
    // Held by the delayed call itself, so that a call dropped with the menu still lets the node go.
    node->retain();
    std::shared_ptr<Node> held(node, [](Node* n) { n->release(); });
    after(delay, [this, held, local] {
        if (guideOverlay()) {
            showGuideTip(1, held->convertToWorldSpace(local));
        }
    });
}

// Obeys menuCallback's guards: a call for the current tab, or during the protection time, does
// nothing.
void MainLayer::selectTab(int n) {
    if (n >= 0 && n < kTabs && _tabItems[n]) {
        menuCallback(_tabItems[n]);
    }
}

// Guards come first, then the protection and fresh character data, then the change itself, and
// _curTab last. The page methods are therefore handed the old tab as previous while _curTab still
// holds it.
void MainLayer::menuCallback(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) {
        return;
    }
    const int n = item->getTag();
    if (n < 0 || n >= kTabs || n == _curTab || _menuProtected) {
        return;
    }
    startMenuProtect(0.0f);
    for (int i = 0; i < kCharacters; ++i) {
        refreshPlayerInfo(i);
    }
    const int previous = _curTab;
    const float top = visibleTop();
    switch (n) {
    // The map's controls and both bars stop taking input before the slide starts. In the tutorial
    // the current step ends here, and half a second later the tip points at tab item 2.
    case 0: {
        if (_pauseButton) {
            _pauseButton->setVisible(false);
        }
        setWordMapTouch(false);
        _openMenuBar->setEnabled(false);
        _tabBar->setEnabled(false);
        _pages.resetPages();
        _maps.meunEffectMainOut(kTabSlide);
        _pages.enterFromMap();
        if (guideOverlay()) {
            endGuideStep();
            showGuideTipAt(_tabItems[2], Vec2(48.0f, 38.0f), 0.5f);
        }
        break;
    }
    case 1:
        _pages.tabCharacters(previous);
        break;
    case 2:
        _pages.tabWeapons(previous);
        break;
    case 3:
        _pages.tabSkills(previous);
        break;
    case 4:
        _pages.tabBag(previous);
        break;
    case 5:
        // A refused change to the map leaves _curTab and the highlight as they were; the
        // protection already started runs out by itself.
        if (!_maps.tabMap(previous)) {
            return;
        }
        break;
    default:
        break;
    }
    if (n != 5 && previous == 4) {
        _pages.leaveBag(top);
    }
    // Item 0 makes tab 1 the current one, so a following tap on item 1 is ignored. Tabs 1 to 4
    // move the highlight to 105 * m + 5, for example 320 for tab 3; tab 5, the map, leaves it
    // alone.
    const int m = n == 0 ? 1 : n;
    if (m >= 1 && m <= 4 && _tabHighlight) {
        _tabHighlight->setPositionX(105.0f * static_cast<float>(m) + 5.0f);
    }
    _curTab = m;
    if (n == 0) {
        showNewGetItem();
    }
}

// The current tab decides where a new touch goes. The later phases are passed on by number: 0
// moved, 1 ended, 2 cancelled.
bool MainLayer::onTouchBegan(Touch* touch, Event*) {
    return _pages.touchBegan(_curTab, touch);
}

void MainLayer::onTouchMoved(Touch* touch, Event* event) {
    _pages.forwardTouch(0, touch, event);
}

void MainLayer::onTouchEnded(Touch* touch, Event* event) {
    _pages.forwardTouch(1, touch, event);
}

void MainLayer::onTouchCancelled(Touch* touch, Event* event) {
    _pages.forwardTouch(2, touch, event);
}

void MainLayer::openAtZ9(Node* screen) {
    if (screen) {
        addChildWithZ(screen, 9);
    }
}

// When checkGuides answers true the call ends at once, and the bag, the held settlement and the
// rewards wait for the next one. Otherwise at most one daily reward opens per call, in the order
// national day, normal, after day 7; the others keep their flags.
void MainLayer::checkPopLayers() {
    if (checkGuides()) {
        return;
    }
    BagMgr::getInstance()->fillEquipSlots();
    updateItemButtons();
    _replies.offerHeldSettlement();
    _sideMenus.updateAchieveRedPoint();
    // Under the tutorial's overlay a sign-in reward could never be taken: it waits for a return without.
    NetDataMgr* net = NetDataMgr::getInstance();
    const bool guideShows = guideOverlay();
    if (guideShows) {
        // kept pending
    } else if (_pendingDailyReward[kPendingNationalDay] && net->getServerDay() != -1) {
        // This form needs a known server day: while it is -1 the flag stays set and the next
        // pending reward gets its turn.
        _pendingDailyReward[kPendingNationalDay] = false;
        openAtZ9(createDailyReward(2, false, net->getServerDay()));
    } else if (_pendingDailyReward[kPendingNormal]) {
        _pendingDailyReward[kPendingNormal] = false;
        openAtZ9(createDailyReward(0, false, net->getServerDay()));
    } else if (_pendingDailyReward[kPendingAfterDay7]) {
        _pendingDailyReward[kPendingAfterDay7] = false;
        openAtZ9(createDailyReward(0, true, net->getServerDay()));
    }
    // The announcement clears its setting when it opens, so it is offered once.
    if (getConfigString("annc_show") == "1") {
        openAtZ9(createScreen("AnncLayer"));
    }
}

// Opens the dialog at once or leaves a flag for checkPopLayers. Kind 2 goes before afterDay7: kind
// 2 with true sets the national-day flag, kind 0 with true the one for after day 7. The server day
// is not kept, since checkPopLayers asks NetDataMgr for it afresh.
void MainLayer::offerDailyReward(int kind, bool afterDay7, int serverDay) {
    // Also while the tutorial's overlay shows: a dialog under it could never be taken.
    if (isFightRunning() || guideOverlay()) {
        _pendingDailyReward[kind == 2   ? kPendingNationalDay
                            : afterDay7 ? kPendingAfterDay7
                                        : kPendingNormal] = true;
        return;
    }
    openAtZ9(createDailyReward(kind, afterDay7, serverDay));
}

// The list is rolled first and handed over complete; z 10 puts the pop-up above the dialogs at z
// 9.
void MainLayer::showRankReward(int rank) {
    RewardList rewards;
    rollRankRewards(rank, rewards);
    if (Node* popup = createRankRewardPopup(rewards, rank)) {
        addChildWithZ(popup, 10);
    }
}

void MainLayer::setPauseButtonEnabled(bool enabled) {
    if (_pauseButton) {
        _pauseButton->setEnabled(enabled);
    }
}

void MainLayer::setPauseButtonVisible(bool visible) {
    if (_pauseButton) {
        _pauseButton->setVisible(visible);
    }
}

void MainLayer::hideSideMenus() {
    for (Node* node : {_topBar.group(), _sideMenus.left(), _sideMenus.right()}) {
        if (node) {
            node->setVisible(false);
        }
    }
}

// Pop-ups are offered at once, but the three groups come back 1.5 s later. Their nodes are fetched
// when the delayed call runs, not when it is queued.
void MainLayer::showSideMenus() {
    checkPopLayers();
    after(1.5f, [this] {
        for (Node* node : {_topBar.group(), _sideMenus.left(), _sideMenus.right()}) {
            if (node) {
                node->setVisible(true);
            }
        }
    });
    // The red point shows while the index in the player's data differs from the unlocked one: 3
    // against 4 shows it, 4 against 4 hides it.
    Node* storyPoint = _sideMenus.left() ? _sideMenus.left()->getChildByName("hongdianleft") : nullptr;
    if (storyPoint) {
        storyPoint->setVisible(UserData::getInstance()->current().showStoryTextIdx != storyUnlockedIndex());
    }
}

void MainLayer::pauseMaps() {
    setMapsPaused(true);
}

void MainLayer::resumeMaps() {
    setMapsPaused(false);
}

void MainLayer::openStoreAtCrystals() {
    openAtZ9(createStore(3));
}

// openAtZ9 ignores null, so when no purchase can be made nothing opens and the caller learns of it
// from the false result.
bool MainLayer::showPurchase(const std::string& itemid, bool immediate) {
    PurchaseLayer* purchase = PurchaseLayer::create(itemid, "", this, immediate);
    openAtZ9(purchase);
    return purchase != nullptr;
}

// The side menus' part of what other screens ask.
void MainLayer::updateRedPoints() {
    _sideMenus.updateRedPoints();
}

void MainLayer::updateDayRedPoint() {
    _sideMenus.updateDayRedPoint();
}

void MainLayer::initActivityInfo(int activityDay) {
    _sideMenus.initActivityInfo(activityDay);
}

void MainLayer::onOnlineRewardTick() {
    _sideMenus.onOnlineRewardTick();
}

void MainLayer::initGuoqingActivity(int activityDay) {
    _sideMenus.initGuoqingActivity(activityDay);
}

void MainLayer::restartBoxCountdown(int seconds) {
    _sideMenus.restartBoxCountdown(seconds);
}

void MainLayer::hideFirstGift() {
    _sideMenus.hideFirstGift();
}

void MainLayer::setAdButtonVisible(bool visible) {
    _sideMenus.setAdButtonVisible(visible);
}

void MainLayer::updateBoxButton() {
    _sideMenus.updateBoxButton();
}

bool MainLayer::isMealTime() const {
    return _sideMenus.isMealTime();
}

void MainLayer::fetchOnlineTime() {
    _sideMenus.fetchOnlineTime();
}

// Works without a menu, as the side menus' parser it calls is static too.
std::optional<int> MainLayer::parseOnlineSeconds(const std::string& text) {
    return MenuSideMenus::parseOnlineSeconds(text);
}

// The pages' part of what other screens ask.
void MainLayer::resetPages() {
    _pages.resetPages();
}

void MainLayer::resetPageMarks() {
    _pages.resetPageMarks();
}

// Called from init and from a save data hook as well as by other screens, so the pages must be
// built before the hooks are set.
void MainLayer::updateTeamAttr() {
    _pages.updateTeamAttr();
}

// menuCallback runs this for characters 0 to 4 on each accepted tap, before the chosen page is
// brought in.
void MainLayer::refreshPlayerInfo(int character) {
    _pages.refreshPlayerInfo(character);
}

void MainLayer::updateEquipLayer(int character) {
    _pages.updateEquipLayer(character);
}

// The maps' part of what other screens ask.
void MainLayer::meunEffectMainOut(float duration) {
    // The slide menuCallback starts for item 0, without the page change around it and with the
    // caller's own duration.
    _maps.meunEffectMainOut(duration);
}

void MainLayer::menuEffectSecondOut() {
    _maps.menuEffectSecondOut();
}

void MainLayer::hideMenuForStory() {
    _maps.hideMenuForStory();
}

void MainLayer::leaveStory(bool skipBossHint) {
    _maps.leaveStory(skipBossHint);
}

void MainLayer::popBossGuide() {
    _maps.popBossGuide();
}

void MainLayer::slideMenusAway(float duration) {
    _maps.slideMenusAway(duration);
}

void MainLayer::slideMenusBack(float duration) {
    _maps.slideMenusBack(duration);
}
