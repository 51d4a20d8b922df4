/*
 * Moves the main screen between the world map and a fight, and scrolls and swaps the landscape
 * behind it. The fight mode has to stand before changeToFight runs, because that method reads it.
 * changeToFight slides the picture and the level screen by relative amounts that changeToWordMap
 * takes back, so the two must alternate. update scrolls the layers that initLayers collected, for
 * a set time or while walking. A landscape change asked for during a swap or a texture load is
 * kept in _pendingMapId, and the end of either tries it again through runPendingMapChange.
 */
#include "scenes/GameMap.h"

#include <cstdio>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "fight/FightMode.h"
#include "ground/GameMenu.h"
#include "level/GameLayer.h"
#include "level/StoryMgr.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scenes/WordMap.h"
#include "widgets/EffectAction.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/RTTNode.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/SoundsMgr.h"

using tessel::Node;
using tessel::Vec2;

namespace {

// Set by the constructor and cleared by the destructor; it does not own the map.
GameMap* s_instance = nullptr;

// The wraps stand from layer 3 down to layer 1, the reverse of _wrap, so initLayers turns them
// round: map 0 gives _wrap = {840, 1503, 1873}.
struct LayerTable {
    float wrap3, wrap2, wrap1;
    float speeds[5];
};
// Per map id: how far a piece of layers 3, 2 and 1 jumps right when it leaves on the left (the width of
// that layer's repeating strip), and the scroll factors of the five layers.
constexpr LayerTable kLayerTables[GameMap::kMapCount] = {
    {1873, 1503, 840, {0.2f, 0.6f, 1.0f, 1.0f, 1.2f}},  {1436, 1135, 1195, {0.2f, 0.6f, 1.0f, 1.0f, 1.2f}},
    {1360, 1600, 1000, {0.2f, 0.6f, 0.8f, 1.0f, 1.2f}}, {1020, 1050, 1050, {0.2f, 0.6f, 0.8f, 1.0f, 1.2f}},
    {1436, 1135, 1195, {0.2f, 0.6f, 1.0f, 1.0f, 1.2f}},
};

// Puts the map id into a pattern with one %d: id 3 and kMapLayout give "mapsnew/map_3_new.lyt". A
// name over 63 characters would be cut.
std::string mapFile(const char* pattern, int mapId) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, mapId);
    return name;
}

// The dark of the menus' veil, as it shows over the dark screen.
const tessel::ColorRGBA kBackdropColour{10, 12, 24, 255};

float visibleHeight() {
    return ScreenAnchors::visibleRect().size.height;
}

// What the battle map asks of the main menu above it, when there is one.
template <class F> void withMenu(F action) {
    if (GameMenu* menu = GameMenu::current()) {
        action(*menu);
    }
}

} // namespace

GameMap::GameMap() {
    s_instance = this;
}

// Clears the instance only if it is still this map: a newer map's constructor has already put
// itself there, and an older one going later must not take it away.
GameMap::~GameMap() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

GameMap* GameMap::getInstance() {
    return s_instance;
}

// A map whose init fails is deleted here, and its destructor also takes it out of getInstance; the
// caller gets null.
GameMap* GameMap::create(int mapId) {
    auto* map = new GameMap();
    if (!map->init(mapId)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

// The lower part of the screen that the level screen fills in a fight, at least 580 high: a
// visible height of 960 gives 580, one of 1280 gives 700.
float GameMap::boardAreaHeight() {
    return std::max(580.0f, visibleHeight() - 580.0f);
}

// The level screen's y outside a fight, negative so that just its top 50 points stay above the
// bottom edge: -530 for a height of 960, -650 for 1280. In a fight its y is 0.
float GameMap::levelRestOffset() const {
    return 50.0f - boardAreaHeight();
}

// Only a failing Layer::init or a missing render view fails the map. The backdrop, the landscape
// and the level screen may be null, which is why later code checks them but uses _mapView and
// _skipNode directly.
bool GameMap::init(int mapId) {
    if (!Layer::init()) {
        return false;
    }
    _mapId = mapId;
    const tessel::Rect visible = ScreenAnchors::visibleRect();
    const float height = visible.size.height;
    // How far the picture rises for a fight. On a 640 wide screen the limit 1.8125 is a height of
    // 1160, where both branches give 540, so there is no jump; a height of 1280 gives 660.
    _mapShift =
        visible.size.width > 0 && height / visible.size.width > 1.8125f ? height - 580.0f - 40.0f : 540.0f;

    // Opaque: the board's cells and margins are laid over it, and the world map under it must not show
    // through them during a fight.
    _backdrop = tessel::LayerColor::createWithColorSize(kBackdropColour, 640, height);
    if (_backdrop) {
        // With the anchor in the middle, the position is the backdrop's centre; showBackdrop and
        // changeToWordMap count on that when they work out its y.
        _backdrop->setIgnoreAnchorPointForPosition(false);
        _backdrop->setAnchorPoint(Vec2(0.5f, 0.5f));
        _backdrop->setPositionXY(320, height / 2);
        _backdrop->setVisible(false);
        addChild(_backdrop);
    }

    _skipNode = Node::create();
    if (tessel::Sprite* skip = tessel::Sprite::createWithSpriteFrameName("com_skip_1.png")) {
        _skipNode->addChild(skip);
    }
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo("effect/jiantou.ExportJson");
    if (mosaic::Armature* arrow = mosaic::Armature::create("jiantou")) {
        arrow->getAnimation()->play("jiantou");
        // Left of the sign, pointing at it: over its middle it hid the sign's "GO".
        arrow->setPositionX(-90.0f);
        _skipNode->addChildWithZ(arrow, 1);
    }
    _skipNode->setPositionXY(540, 70);
    _skipNode->setVisible(false);
    addChild(_skipNode);

    _mapView = RTTNode::create(640, 580);
    if (!_mapView) {
        return false;
    }
    addChild(_mapView);
    _mapView->setPositionXY(320, 40 + 290);
    _mapView->setShaderMode(2, false);

    _mapLayout = createLayoutNode(mapFile(kMapLayout, mapId));
    if (_mapLayout) {
        // Order 1 leaves 0 free for the next landscape, which changeToMap puts under this one
        // until the swap.
        _mapView->addChildWithZ(_mapLayout, 1);
    }
    if (tessel::Sprite* boundary = tessel::Sprite::createWithSpriteFrameName("crush_boundary.png")) {
        boundary->setPositionXY(320, 2);
        _mapView->addChildWithZ(boundary, 2);
    }
    initLayers(mapId);

    _levelScreen = createLevelScreen();
    if (_levelScreen) {
        addChild(_levelScreen);
        _levelScreen->setPositionY(levelRestOffset());
        // At rest the level screen's top edge stands over the tab bar: only the party shows there.
        _levelScreen->setBottomLayerVisible(false);
    }
    scheduleUpdate();
    return true;
}

// Must run after _mapLayout is set. Speeds and wraps are matched by a layer's place in _mapLayers,
// so the names have to run from layer_0 without a gap. With no layout the list is left empty and
// nothing scrolls. A map id outside the table gets the default speeds and keeps the wraps it had.
void GameMap::initLayers(int mapId) {
    _mapLayers.clear();
    Node* root = _mapLayout ? _mapLayout->getChildByName("root") : nullptr;
    const int count = root ? int(root->getChildren().size()) : 0;
    for (int i = 0; i < count; ++i) {
        if (Node* layer = root->getChildByName(tessel::joinText("layer_", i))) {
            layer->setLocalZOrder(i);
            _mapLayers.pushBack(layer);
        }
    }
    _speeds = {0.2f, 0.6f, 0.8f, 1.0f, 1.2f};
    if (mapId >= 0 && mapId < kMapCount) {
        const LayerTable& table = kLayerTables[mapId];
        _wrap = {table.wrap1, table.wrap2, table.wrap3};
        for (size_t i = 0; i < _speeds.size(); ++i) {
            _speeds[i] = table.speeds[i];
        }
    }
}

// A timed scroll goes before the walking one, which takes over again once the time is up. While
// the map is paused or hidden no time is counted, so a timed scroll goes on later from where it
// stopped.
void GameMap::update(float dt) {
    if (_paused || !isVisible()) {
        return;
    }
    if (_scrolling) {
        _scrollElapsed += dt;
        if (_scrollElapsed < _scrollDuration) {
            scrollLayers(dt);
        } else {
            _scrolling = false;
            _scrollSpeed = 0.0f;
            _scrollElapsed = 0.0f;
        }
    } else if (_scrollWhileWalking) {
        _scrollSpeed = kWalkScrollSpeed;
        scrollLayers(dt);
    }
}

// Each piece moves by speed * dt * factor: walking at -200 with factor 0.2 is 40 points a second
// to the left.
void GameMap::scrollLayers(float dt) {
    for (int i = int(_mapLayers.size()) - 1; i >= 0; --i) {
        const float factor = i < int(_speeds.size()) ? _speeds[size_t(i)] : 1.0f;
        for (Node* child : _mapLayers.at(size_t(i))->getChildren()) {
            float x = child->getPositionX() + _scrollSpeed * dt * factor;
            // A piece wraps once it is wholly past the left edge. Layers 1 to 3 add their strip's
            // width, which keeps the overshoot and so the spacing: in layer 1 of map 0 a piece at
            // -500 goes to 340. Layers 0 and 4 start again at the right edge, 640.
            if (x < -child->getContentSize().width) {
                x = i >= 1 && i <= 3 ? x + _wrap[size_t(i - 1)] : 640.0f;
            }
            child->setPositionX(x);
        }
    }
}

// A negative distance scrolls left: -300 over 2 s gives a speed of -150, before each layer's
// factor. A new call replaces a scroll still running, and a duration of zero or less is ignored,
// which also avoids the division by zero.
void GameMap::startScroll(float durationSeconds, float distance) {
    if (durationSeconds <= 0.0f) {
        return;
    }
    _scrollDuration = durationSeconds;
    _scrollElapsed = 0.0f;
    _scrolling = true;
    _scrollSpeed = distance / durationSeconds;
}

// Starts the waiting change if there is one and nothing holds it up. With two textures loading,
// the first one's callback still gets false here and the second one's starts the change.
bool GameMap::runPendingMapChange() {
    if (_pendingMapId < 0 || _changingMap || _texturesLoading > 0) {
        return false;
    }
    const int id = _pendingMapId;
    _pendingMapId = -1;
    changeToMap(id);
    return true;
}

void GameMap::changeToMap(int mapId) {
    // A swap under way or a texture still loading: run the last request when they are done.
    if (_changingMap || _texturesLoading > 0) {
        _pendingMapId = mapId;
        return;
    }
    // A change that can go ahead drops any older waiting request, even when the map asked for is
    // already shown.
    _pendingMapId = -1;
    if (mapId == _mapId) {
        return;
    }
    const int oldId = _mapId;
    // The id changes at once, while the old landscape still shows, so getMapId names the new map
    // during the fade.
    _mapId = mapId;
    _changingMap = true;
    _nextMapLayout = createLayoutNode(mapFile(kMapLayout, mapId));
    if (_nextMapLayout) {
        _mapView->addChildWithZ(_nextMapLayout, 0);
    }
    _mapView->runAction(
        tessel::Sequence::create(tessel::FadeTo::create(0.25f, 100), tessel::FadeTo::create(0.25f, 255)));
    // The swap comes at 0.25 s, when the fade is at its weakest (100 of 255), so the exchange
    // shows least.
    runAction(
        tessel::Sequence::create(tessel::DelayTime::create(0.25f), tessel::CallFunc::create([this, oldId] {
                                     if (_mapLayout) {
                                         _mapLayout->removeFromParent();
                                     }
                                     _mapLayout = _nextMapLayout;
                                     if (_mapLayout) {
                                         _mapLayout->setLocalZOrder(1);
                                     }
                                     _nextMapLayout = nullptr;
                                     // Needs the new _mapLayout. The old map's files go next,
                                     // before the waiting change runs, since that one may ask for
                                     // the old map again and must load it afresh. _changingMap has
                                     // to be false by then, or runPendingMapChange would refuse.
                                     initLayers(_mapId);
                                     _changingMap = false;
                                     unloadMapRes(oldId);
                                     runPendingMapChange();
                                 })));
}

void GameMap::unloadMapRes(int mapId) {
    if (mapId < 0 || mapId >= kMapCount) {
        return;
    }
    tessel::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(
        mapFile("mapsnew/map_%d.plist", mapId));
    tessel::Director::getInstance()->getTextureCache()->removeTextureForKey(
        mapFile("mapsnew/map_%d.pvr.ccz", mapId));
}

void GameMap::preloadMapTexture(int mapId) {
    if (mapId == _mapId) {
        return;
    }
    if (mapId >= 0 && mapId < kMapCount) {
        // The count and the queue grow together here and shrink together in the callback, so
        // changeToMap waits until every queued texture has been answered.
        ++_texturesLoading;
        _preloadQueue.push_back(mapFile("mapsnew/map_%d.pvr.ccz", mapId));
    }
    preLoadMapRes();
}

// Loads one texture at a time: the front name stays in the queue until its callback removes it and
// asks for the next, and _preloadRequested keeps a second request from starting meanwhile.
void GameMap::preLoadMapRes() {
    if (_preloadQueue.empty() || _preloadRequested) {
        return;
    }
    _preloadRequested = true;
    // The callback may come after this layer is gone (the run ends): it checks the instance first.
    tessel::Director::getInstance()->getTextureCache()->addImageAsync(
        _preloadQueue.front(), [](tessel::Texture2D*) {
            GameMap* map = GameMap::getInstance();
            if (!map) {
                return;
            }
            map->_preloadRequested = false;
            --map->_texturesLoading;
            if (!map->_preloadQueue.empty()) {
                map->_preloadQueue.pop_front();
            }
            map->preLoadMapRes();
            map->runPendingMapChange();
        });
}

// Virtual, and called from init rather than the constructor, so a derived map's own version is the
// one that runs.
GameLayer* GameMap::createLevelScreen() {
    return GameLayer::create();
}

// The slides take 0.5 s and are relative: the picture goes up by _mapShift, and the level screen
// from its rest offset to y 0, for example up 530 on a height of 960. A second call without
// changeToWordMap between would move both too far.
void GameMap::changeToFight(int /*unused*/) {
    _mapView->runAction(tessel::MoveBy::create(0.5f, Vec2(0, _mapShift)));
    if (_levelScreen) {
        _levelScreen->setBottomLayerVisible(true);
        _levelScreen->runAction(tessel::MoveBy::create(0.5f, Vec2(0, -levelRestOffset())));
    }
    tessel::Action* sweep =
        tessel::Sequence::create(EffectAction::create(3, true, 2.0f), EffectAction::create(4, false, 0.0f));
    sweep->setTag(kSweepTag);
    _mapView->runAction(sweep);
    for (int i = int(_mapLayers.size()) - 1; i >= 0; --i) {
        _mapLayers.at(size_t(i))->setPositionY(0);
    }
    _inFight = true;
    playEffectFile("jinru.ogg", false);
    // A dungeon shows its own info instead, from enterDungeon, which sets the mode before this
    // runs.
    if (_fightMode != kDungeonMode && _levelScreen) {
        runAction(tessel::Sequence::create(tessel::DelayTime::create(1.0f), tessel::CallFunc::create([this] {
                                               _levelScreen->showFightInfo(true);
                                           })));
    }
    if (WordMap* world = WordMap::getInstance()) {
        world->setTouchEnabled(false);
    }
    withMenu([](GameMenu& menu) { menu.setPauseButtonEnabled(false); });
    // The pause button stays off for 2 s, until the slides and the fight's start at 1 s are past.
    // The menu is looked up again then, as it may have gone.
    runAction(tessel::Sequence::create(tessel::DelayTime::create(2.0f), tessel::CallFunc::create([] {
                                           withMenu([](GameMenu& menu) { menu.setPauseButtonEnabled(true); });
                                       })));
    withMenu([](GameMenu& menu) { menu.hideSideMenus(); });
}

// Sets the height again each time, because changeToWordMap leaves the backdrop lower than the
// middle.
void GameMap::showBackdrop() {
    if (_backdrop) {
        _backdrop->setPositionY(visibleHeight() / 2);
        _backdrop->runAction(tessel::FadeIn::create(0.5f));
        _backdrop->setVisible(true);
    }
}

// The fight starts 1 s after the call, half a second after the slides end.
void GameMap::enterShared() {
    changeToFight(0);
    runAction(tessel::Sequence::create(tessel::DelayTime::create(1.0f), tessel::CallFunc::create([this] {
                                           if (_levelScreen) {
                                               _levelScreen->startFight();
                                           }
                                       })));
    withMenu([](GameMenu& menu) { menu.hideMenuForStory(); });
    showBackdrop();
}

// Keeps the mode that stands: kStageMode after changeToWordMap, unless something has set another
// since.
void GameMap::enterFight() {
    enterShared();
}

void GameMap::enterEndlessFight() {
    _fightMode = kEndlessMode;
    enterShared();
}

void GameMap::enterHard() {
    _fightMode = kHardMode;
    enterShared();
}

void GameMap::enterDungeon(int dungeonId) {
    _dungeonId = dungeonId;
    _fightMode = kDungeonMode;
    enterShared();
    runAction(tessel::Sequence::create(tessel::DelayTime::create(1.0f), tessel::CallFunc::create([this] {
                                           if (_levelScreen) {
                                               _levelScreen->showDungeonInfo(true);
                                           }
                                       })));
    withMenu([](GameMenu& menu) { menu.showTopBar(false); });
}

// Undoes changeToFight. The slides wait 1.6 s and take 0.5 s, so touches on the world map and the
// pause button come back at 2.1 s, when everything is in place.
void GameMap::changeToWordMap(int /*unused*/) {
    _fightMode = kStageMode;
    if (WordMap* world = WordMap::getInstance()) {
        world->setVisible(true);
    }
    const float fieldHeight = visibleHeight() - boardAreaHeight();
    if (_backdrop) {
        // Puts the backdrop's top edge at boardAreaHeight, clearing the view above it: on a height
        // of 960 the centre goes to 480 - 380 = 100 and the top to 580.
        _backdrop->setPositionY(visibleHeight() / 2 - fieldHeight);
    }
    withMenu([](GameMenu& menu) {
        menu.setPauseButtonEnabled(false);
        menu.showSideMenus();
    });
    const float shift = _mapShift;
    if (_backdrop) {
        _backdrop->runAction(tessel::Sequence::create(tessel::DelayTime::create(1.6f),
                                                      tessel::MoveBy::create(0.5f, Vec2(0, -shift)),
                                                      tessel::Hide::create()));
    }
    // Run by the map itself, so the world map and the pause button come back without a backdrop too.
    runAction(tessel::Sequence::create(tessel::DelayTime::create(2.1f), tessel::CallFunc::create([] {
                                           if (WordMap* world = WordMap::getInstance()) {
                                               world->setTouchEnabled(true);
                                           }
                                           withMenu([](GameMenu& menu) { menu.setPauseButtonEnabled(true); });
                                       })));
    _mapView->getSprite()->stopAllActions();
    _mapView->runAction(tessel::Sequence::create(tessel::DelayTime::create(1.6f),
                                                 tessel::MoveBy::create(0.5f, Vec2(0, -shift))));
    if (_levelScreen) {
        _levelScreen->runAction(tessel::Sequence::create(
            tessel::DelayTime::create(1.6f), tessel::MoveBy::create(0.5f, Vec2(0, levelRestOffset()))));
    }
    _mapView->setShaderMode(2, false);
    _mapView->runAction(EffectAction::create(2, false, 1.0f));
    _inFight = false;
    if (_levelScreen) {
        _levelScreen->restoreTeamStats();
        // The bars and the items belong to the fight: on the map they would stand under the tab bar.
        _levelScreen->setBottomLayerVisible(false);
    }
    if (SoundsMgr* sounds = SoundsMgr::getInstance()) {
        sounds->stopMusic(false);
    }
    playMusicFile("daiji.mp3", true);
    if (_levelScreen) {
        _levelScreen->showFightInfo(false);
        _levelScreen->showDungeonInfo(false);
    }
    if (WordMap* world = WordMap::getInstance()) {
        world->removeGuideFinger();
    }
    withMenu([](GameMenu& menu) { menu.showTopBar(true); });
}

// The level screen ends its fight first, before changeToWordMap restores the team's stats and
// sends it down.
void GameMap::quitFight() {
    if (_levelScreen) {
        _levelScreen->endFight();
    }
    changeToWordMap(0);
    withMenu([](GameMenu& menu) { menu.leaveStory(true); });
    if (WordMap* world = WordMap::getInstance()) {
        world->retreatToCleared();
    }
}

// Only flag 0 starts the fight. Unlike enterShared it does not wait 1 s before startFight, and it
// keeps the fight mode.
void GameMap::startFightAfterStory(int flag) {
    if (flag != 0) {
        return;
    }
    StoryMgr::getInstance()->reloadParts();
    withMenu([](GameMenu& menu) { menu.hideMenuForStory(); });
    changeToFight(0);
    if (_levelScreen) {
        _levelScreen->startFight();
    }
    showBackdrop();
}

bool GameMap::hasStory(int kind) const {
    StoryMgr* stories = StoryMgr::getInstance();
    const int storyPos = stories->getCurrent().posId;
    const WordMap* world = WordMap::getInstance();
    // A negative position is turned away first, so it cannot match whatever the world map returns.
    if (storyPos < 0 || !world) {
        return false;
    }
    return storyPos == world->getCurPosId() && stories->partSize(kind) > 0 && _fightMode == kStageMode;
}

void GameMap::runStoryPart(int kind) {
    if (_levelScreen) {
        _levelScreen->showStory(kind);
    }
    _skipNode->setVisible(true);
}

// The part is closed before the fight resumes; other kinds close without resuming. The pause
// button and the skip sign are put right even without a level screen.
void GameMap::storyEnd(int kind) {
    if (_levelScreen) {
        _levelScreen->storyend();
        if (kind >= 0 && kind <= 2) {
            _levelScreen->resumeAfterStory(kind);
        }
        _levelScreen->setBottomLayerVisible(true);
    }
    withMenu([](GameMenu& menu) { menu.setPauseButtonEnabled(true); });
    _skipNode->setVisible(false);
}

// _mapRaised starts true, so the first call that does anything lowers both by 40. Asking for the
// present state is ignored, which keeps these relative moves from adding up.
void GameMap::raiseMap(bool raise, float durationSeconds) {
    if (raise == _mapRaised) {
        return;
    }
    const Vec2 by(0, raise ? kRaiseOffset : -kRaiseOffset);
    _mapView->runAction(tessel::EaseSineOut::create(tessel::MoveBy::create(durationSeconds, by)));
    if (_levelScreen) {
        _levelScreen->runAction(tessel::EaseSineOut::create(tessel::MoveBy::create(durationSeconds, by)));
    }
    _mapRaised = raise;
}

// Pausing the sprite does not stop the scrolling, which update drives; _paused does that.
void GameMap::pauseMap() {
    _mapView->getSprite()->pause();
    _paused = true;
}

void GameMap::resumeMap() {
    _mapView->getSprite()->resume();
    _paused = false;
}
