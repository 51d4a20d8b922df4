/*
 * Draws the world map as numbered points joined by roads on a landscape that pans and zooms, and
 * answers taps on them. initWordMap() reads the positions first, then makes the points, then the
 * roads, since each step uses the one before. A tap on a distant point shows a route and a dialog;
 * a tap on the point where the party rests opens its story, fight or shop. The save decides what
 * is visible, cleared or marked, and placeStoryMark() opens the map up to the furthest position.
 * update() follows the zoom and turns the arrows toward targets out of view.
 */
#include "scenes/WordMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animation.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/TableReader.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "level/StoryMgr.h"
#include "scenes/GameMap.h"
#include "scenes/NewWorldInfo.h"
#include "shop/ShopLayer.h"
#include "ui/Button.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxSprite.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchesScaleNode.h"

using tessel::Node;
using tessel::Sprite;
using tessel::Vec2;

namespace {

WordMap* s_instance = nullptr;

// Where the ten clouds drift from (divided by 1.5 before use).
constexpr Vec2 kCloudPositions[10] = {{-110, 440}, {217, 266}, {-315, 115}, {360, -250}, {-372, -362},
                                      {446, 80},   {-600, 5},  {515, 480},  {-125, -75}, {-450, 450}};
constexpr float kPi = 3.14f; // the angle conversions keep this rounding of pi
const tessel::ColorRGB kWhite{255, 255, 255};
const tessel::ColorRGB kGrey{128, 128, 128};

// Gives a point its name; idOf() reads the same text back through parseId(), so the two have to
// agree.
std::string idText(int pos) {
    return std::to_string(pos);
}

// "12" -> 12; -1 for anything but a plain decimal id of 0..80.
int parseId(const std::string& text) {
    // Two digits are enough for 80, and the limit also keeps the sum below from overflowing. "7"
    // gives 7, while "81" passes here and is turned down by the range test at the end.
    if (text.empty() || text.size() > 2) {
        return -1;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value < WordMap::kPositionCount ? value : -1;
}

// The two moves cancel out, so a mark returns to its starting height every two seconds and does
// not drift.
tessel::ActionInterval* bobForever() {
    return tessel::RepeatForever::create(tessel::Sequence::create(
        tessel::MoveBy::create(1.0f, Vec2(0, 30)), tessel::MoveBy::create(1.0f, Vec2(0, -30))));
}

} // namespace

// The map registers itself here, before initWordMap() runs, so getInstance() already finds it
// while it is being built. A map id of -1 means that none was read.
WordMap::WordMap() {
    s_instance = this;
    _mapIdOfPos.fill(-1);
}

WordMap::~WordMap() {
    // Only the registered map clears the pointer; an older map destroyed late must not unregister
    // its successor.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

WordMap* WordMap::create() {
    auto* map = new WordMap();
    if (!map->initWordMap()) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

WordMap* WordMap::getInstance() {
    return s_instance;
}

bool WordMap::initWordMap() {
    // The sheet goes in before anything else because the arrows, points and roads are created by
    // frame name.
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    if (!Layer::init()) {
        return false;
    }
    const float visibleHeight = ScreenAnchors::visibleRect().size.height;
    // The larger ratio is the smallest zoom at which the landscape still fills the view both ways.
    // If the map were 1280 by 1600, a view of 640 by 1136 would give 0.5 and 0.71, and 0.71 would
    // count.
    _minScale = std::max(640.0f / kMapWidth, visibleHeight / kMapHeight);

    _panNode = qxui::TouchesScaleNode::create();
    if (!_panNode) {
        return false;
    }
    _panNode->setContentSize(tessel::Size(kMapWidth, kMapHeight));
    _panNode->setScaleRange(_minScale, kMaxScale);
    _panNode->setPositionVec(ScreenAnchors::center());
    _panNode->setScale(kStartScale);
    _panNode->setBounds(tessel::Rect(0, 120, 640, visibleHeight - 120));
    addChild(_panNode);

    _layout = createLayoutNode(kLayout);
    if (!_layout) {
        tessel::log("world map: the landscape '%s' cannot be loaded; the map shows no points", kLayout);
        // An empty node stands in for the landscape, so the menu, roads and marks added below
        // still have a parent.
        _layout = Node::create();
    }
    _layout->setPositionXY(-9, 7);
    _panNode->addChild(_layout);

    _arrowAnchor = Vec2(320, visibleHeight / 2 + 180);
    _storyArrow = Sprite::createWithSpriteFrameName("jiantou_1.png");
    _partyArrow = Sprite::createWithSpriteFrameName("jiantou_0.png");
    // The arrows belong to this layer and not to the pan node, so they keep their place on the
    // screen while the map moves under them.
    for (Sprite* arrow : {_storyArrow, _partyArrow}) {
        if (!arrow) {
            continue;
        }
        arrow->setVisible(false);
        addChildWithZ(arrow, 1000);
        arrow->runAction(tessel::RepeatForever::create(
            tessel::Sequence::create(tessel::FadeTo::create(0.5f, 100), tessel::FadeTo::create(0.5f, 255))));
    }

    addClouds();
    readPositions();

    _menu = tessel::Menu::create();
    _menu->setPositionXY(0, 0);
    _layout->addChildWithZ(_menu, 3);

    _newAreaButton = tessel::ui::Button::createWithTextures("mainui_newmappoint_1.png", "", "",
                                                            tessel::ui::Widget::TextureResType::PLIST);
    if (_newAreaButton) {
        _newAreaButton->setPositionXY(1338, 405);
        _layout->addChildWithZ(_newAreaButton, 4);
        _newAreaButton->runAction(tessel::RepeatForever::create(tessel::RotateBy::create(1.0f, 180)));
        _newAreaButton->addTouchEventListener([](tessel::Ref*, tessel::ui::Widget::TouchEventType type) {
            if (type != tessel::ui::Widget::TouchEventType::ENDED) {
                return;
            }
            Node* menu = GameMenu::current() ? GameMenu::current()->menuNode() : nullptr;
            Node* info = menu ? NewWorldInfo::create() : nullptr;
            if (menu && info) {
                menu->addChildWithZ(info, 9);
            }
        });
        // The inner picture is a child of the turning button: it spins at -360 degrees a second
        // within a parent that turns at 180, so on screen it turns at the same speed the other
        // way.
        if (Sprite* inner = Sprite::createWithSpriteFrameName("mainui_newmappoint_0.png")) {
            inner->setPositionVec(Vec2(_newAreaButton->getContentSize().width / 2,
                                       _newAreaButton->getContentSize().height / 2));
            inner->runAction(tessel::RepeatForever::create(tessel::RotateBy::create(0.5f, -180)));
            _newAreaButton->addChild(inner);
        }
    }

    // The points have to exist before the roads are read, as each graph edge refers to its ends by
    // the points' names.
    addPoints();
    initRoads();
    addPartyMarker();

    // The finger points at position 0 while the guide has not begun; removeGuideFinger() takes it
    // away once the saved step is no longer 0.
    if (UserData::getInstance()->current().guide == 0) {
        if (Sprite* finger = Sprite::createWithSpriteFrameName("com_finger_0.png")) {
            finger->setPositionVec(_positions[0] + Vec2(30, -40));
            finger->runAction(tessel::RepeatForever::create(tessel::Sequence::create(
                tessel::MoveBy::create(0.5f, Vec2(10, -20)), tessel::MoveBy::create(0.5f, Vec2(-10, 20)))));
            _layout->addChildWithZ(finger, 4);
            _guideFinger = finger;
        }
    }

    // The saved position indexes the point table, so a value outside 0..80 is brought to the
    // nearest end.
    const int start = std::clamp(UserData::getInstance()->current().playerPos, 0, kPositionCount - 1);
    _walk.placeAt(_points[size_t(start)]);

    // Asked for only now because placing a story mark shows or hides all points and roads, which
    // have to be there.
    StoryMgr::getInstance()->showStoryMark();
    focusCurrentPos();
    refreshPointColours();
    updateNewAreaButton();
    scheduleUpdate();
    return true;
}

void WordMap::addClouds() {
    for (const Vec2& table : kCloudPositions) {
        // The first cloud, for example, starts at about (-73, 293). Its scale falls between 0.242
        // and 0.407, and one drift of 200 points takes 10 to 15 seconds.
        const Vec2 p = table * (1.0f / 1.5f);
        const float scale = (randomFloat(0.0f, 1.0f) * 0.15f + 0.22f) * 1.1f;
        const float u = 10.0f + 5.0f * randomFloat(0.0f, 1.0f);
        Sprite* shadow = Sprite::create("maps/maps_cloud_0_bg.png");
        qxui::QxSprite* cloud = qxui::QxSprite::create("maps/maps_cloud_0.png", false);
        if (!shadow || !cloud) {
            tessel::log("world map: cloud pictures are missing; no clouds");
            return;
        }
        shadow->setPositionVec(p);
        shadow->setColor(tessel::ColorRGB{122, 122, 122});
        shadow->setOpacity(60);
        shadow->setScale(scale);
        _panNode->addChildWithZ(shadow, 1);
        cloud->setPositionVec(p);
        cloud->setPositionZ(400);
        cloud->setScale(scale);
        _panNode->addChildWithZ(cloud, 2);
        // After each drift the node jumps back to its start. The fades below add up to the same
        // time (0.2 + 0.6 + 0.2 of u), so cloud and shadow are transparent at the jump and it is
        // not seen. The start is captured by value because the actions outlive this loop.
        for (Node* node : {static_cast<Node*>(shadow), static_cast<Node*>(cloud)}) {
            node->runAction(tessel::RepeatForever::create(
                tessel::Sequence::create(tessel::MoveBy::create(u, Vec2(-200, 0)),
                                         tessel::CallFuncN::create([p](Node* n) { n->setPositionVec(p); }))));
        }
        cloud->runAction(tessel::RepeatForever::create(
            tessel::Sequence::create(tessel::FadeIn::create(0.2f * u), tessel::DelayTime::create(0.6f * u),
                                     tessel::FadeOut::create(0.2f * u))));
        shadow->runAction(tessel::RepeatForever::create(tessel::Sequence::create(
            tessel::FadeTo::create(0.2f * u, 60), tessel::DelayTime::create(0.6f * u),
            tessel::FadeTo::create(0.2f * u, 0))));
    }
}

// Fills the table by index. A malformed entry is logged and leaves its own place at (0, 0) without
// shifting the ones after it, and entries beyond the last position are ignored. The result says
// whether the list was long enough.
bool WordMap::readPositions() {
    TableReader reader(kPositions, false);
    const TableReader::Value* list = reader.ok() ? reader.array(reader.root(), "pos") : nullptr;
    const size_t count = list ? list->Size() : 0;
    if (count < size_t(kPositionCount)) {
        tessel::log("world map: '%s' holds %zu positions of %d; the rest stand at (0, 0)", kPositions, count,
                    kPositionCount);
    }
    for (size_t i = 0; i < std::min(count, size_t(kPositionCount)); ++i) {
        const TableReader::Value& entry = (*list)[rapidjson::SizeType(i)];
        if (entry.IsArray() && entry.Size() >= 2 && entry[0].IsNumber() && entry[1].IsNumber()) {
            _positions[i] = Vec2(entry[0].GetFloat(), entry[1].GetFloat());
        } else {
            tessel::log("world map: position %zu of '%s' is not [x, y]", i, kPositions);
        }
    }
    return count >= size_t(kPositionCount);
}

void WordMap::addPoints() {
    for (int i = 0; i < kPositionCount; ++i) {
        const bool shop = isShopPos(i);
        Sprite* sprite = Sprite::createWithSpriteFrameName(shop ? "word_shop.png" : "mapui_point.png");
        if (!sprite) {
            // A missing picture still yields a point, since the point table is later used without
            // null tests and its indexes have to stay aligned with the ids.
            sprite = Sprite::createEmpty();
        }
        qxui::QxMenuItemSprite* item = qxui::QxMenuItemSprite::create(
            sprite, [this, shop](tessel::Ref* point) { shop ? onShopPoint(point) : onStagePoint(point); });
        item->setPositionVec(_positions[size_t(i)]);
        if (shop) {
            item->setScale(1.1f);
            item->setAnchorPoint(Vec2(0.5f, 0.22f));
            // The jump ends where it starts, so the shop hops twice on the spot after every two
            // seconds of rest.
            item->runAction(tessel::RepeatForever::create(
                tessel::Sequence::create(tessel::DelayTime::create(2.0f),
                                         tessel::JumpTo::create(0.5f, _positions[size_t(i)], 15, 2))));
        } else {
            const bool named = StoryMgr::getInstance()->isNamedStage(i);
            item->setScale(named ? 1.8f : 1.3f);
            if (isCleared(i) && isBossStage(i)) {
                addBossMark(i);
            }
        }
        _menu->addChild(item);
        // The name carries the id: idOf() reads it from a tapped point, and the road edges use the
        // same text.
        item->setName(idText(i));
        _points[size_t(i)] = item;
        // Nodes go in by rising id, the number that placeStoryMark() later passes to setBlocked().
        _graph.addNode(item);
        if (!shop) {
            updateBoxMonsterMark(i);
        }
    }
}

// Turns the landscape's road list into drawn lines and graph edges. The listed nodes serve only
// through their names, such as "12-13", and the list is dropped afterwards. A name without a dash,
// or with an end that is not 0..80, is logged and skipped.
void WordMap::initRoads() {
    _roadsNode = Node::create();
    _layout->addChildWithZ(_roadsNode, 2);
    Node* list = _layout->getChildByName("eages");
    if (!list) {
        tessel::log("world map: the landscape has no road list \"eages\"; the map has no roads");
    } else {
        for (Node* road : list->getChildren()) {
            road->setLocalZOrder(2);
            road->setVisible(false);
            const std::string& name = road->getName();
            const size_t dash = name.find('-');
            const int a = dash == std::string::npos ? -1 : parseId(name.substr(0, dash));
            const int b = dash == std::string::npos ? -1 : parseId(name.substr(dash + 1));
            if (a < 0 || b < 0) {
                tessel::log("world map: road '%s' does not join two positions of 0..80; skipped",
                            name.c_str());
                continue;
            }
            Sprite* line = Sprite::createWithSpriteFrameName("mapui_line.png");
            // A road without its picture is left out of the graph as well, so an undrawn road gets
            // no edge.
            if (!line) {
                continue;
            }
            const Vec2 pa = _positions[size_t(a)];
            const Vec2 pb = _positions[size_t(b)];
            // The line sits halfway between its ends, is turned to their direction and stretched
            // to their distance. Ends 120 apart with a picture 60 wide give a scale of 2; ends one
            // above the other give a turn of about 90 degrees either way. A zero width keeps scale
            // 1 instead of dividing by it.
            line->setPositionVec((pa + pb) * 0.5f);
            line->setName(name);
            line->setRotation(Vec2(1, 0).getAngle(pa - pb) / kPi * -180.0f);
            const float width = line->getContentSize().width;
            line->setScaleX(width > 0 ? pa.distance(pb) / width : 1.0f);
            line->setScaleY(1.3f);
            _roadsNode->addChildWithZ(line, 2);
            _roadLines.push_back(line);
            _graph.addEdge(name.substr(0, dash), name.substr(dash + 1));
        }
        // Removed after the loop and not inside it, because the loop walks this node's own
        // children.
        list->removeFromParent();
    }
    readMapIds();
}

// The stage's place in the list is its position on the map, and the first number of its "sceneid"
// is the map to show. A missing or outlying number becomes 0. Positions past the end of the list
// keep -1, which getMapIdOfPos() also reports as 0.
void WordMap::readMapIds() {
    TableReader reader("json/stage.json", false);
    const std::vector<const TableReader::Value*> stages =
        reader.ok() ? reader.elements(true) : decltype(stages){};
    for (size_t i = 0; i < stages.size() && i < size_t(kPositionCount); ++i) {
        const TableReader::Value& o = *stages[i];
        const auto it = o.IsObject() ? o.FindMember("sceneid") : o.MemberEnd();
        int id = -1;
        if (o.IsObject() && it != o.MemberEnd() && it->value.IsArray() && it->value.Size() > 0 &&
            it->value[0].IsInt()) {
            id = it->value[0].GetInt();
        }
        if (id < 0 || id > 4) {
            tessel::log("world map: stage %zu has no \"sceneid\" of 0..4; it shows map 0", i);
            id = 0;
        }
        _mapIdOfPos[i] = id;
    }
}

void WordMap::addPartyMarker() {
    tessel::SpriteFrameCache* frames = tessel::SpriteFrameCache::getInstance();
    _partyMarker = Sprite::createWithSpriteFrameName("mapui_playerpos_0.png");
    if (!_partyMarker) {
        _partyMarker = Sprite::createEmpty();
    }
    _partyMarker->setAnchorPoint(Vec2(0.5f, 0.2f));
    const int pos = std::clamp(UserData::getInstance()->current().playerPos, 0, kPositionCount - 1);
    _partyMarker->setPositionVec(_positions[size_t(pos)]);
    _layout->addChildWithZ(_partyMarker, 3);
    tessel::RefVector<tessel::SpriteFrame*> list;
    // Frames that are not in the cache are left out and the rest still play, 0.1 seconds each, so
    // the full set loops in 0.4 seconds. With none found the marker stands still.
    for (int n = 0; n < 4; ++n) {
        if (tessel::SpriteFrame* frame =
                frames->getSpriteFrameByName(tessel::joinText("mapui_playerpos_", idText(n), ".png"))) {
            list.pushBack(frame);
        }
    }
    if (!list.empty()) {
        _partyMarker->runAction(tessel::RepeatForever::create(
            tessel::Animate::create(tessel::Animation::createWithSpriteFrames(list, 0.1f))));
    }
}

// Gives 0 when the walk has no current point or its name is not an id, so the result can always
// serve as an index.
int WordMap::getCurPosId() const {
    const int id = idOf(_walk.getCurrent());
    return id < 0 ? 0 : id;
}

int WordMap::getMapIdOfPos(int pos) const {
    return pos >= 0 && pos < kPositionCount && _mapIdOfPos[size_t(pos)] >= 0 ? _mapIdOfPos[size_t(pos)] : 0;
}

bool WordMap::isBossStage(int pos) const {
    const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
    return stage && stage->style == 2;
}

void WordMap::setTouchEnabled(bool enabled) {
    // Kept apart from the pan node's own switch because the point handlers check it themselves
    // before they act on a tap.
    _touchEnabled = enabled;
    if (_panNode) {
        _panNode->setEnabled(enabled);
    }
}

void WordMap::removeGuideFinger() {
    // The pointer is cleared with the removal, so later calls find nothing to do.
    if (_guideFinger && UserData::getInstance()->current().guide != 0) {
        _guideFinger->removeFromParent();
        _guideFinger = nullptr;
    }
}

void WordMap::onStagePoint(tessel::Ref* ref) {
    auto* point = dynamic_cast<Node*>(ref);
    if (!point || !_touchEnabled || (GameMap::getInstance() && GameMap::getInstance()->isInFight())) {
        return;
    }
    // The party has to stand at the point and be at rest to enter it. During a walk even the
    // current point only shows a route and a dialog.
    if (point != _walk.getCurrent() || !_walk.isIdle()) {
        showRoute(_walk.getCurrent(), point);
        showDialog(point);
        return;
    }
    const int pos = idOf(point);
    // A waiting story comes before the fight: when one is entered the fight dialog is not offered.
    // A place without a name offers no fight either.
    if (StoryMgr::getInstance()->checkEnterStory(pos)) {
        return;
    }
    if (!ParamMgr::getInstance()->getPlaceName(pos).empty()) {
        showEnterFightDiglog(pos, false);
    }
}

void WordMap::onShopPoint(tessel::Ref* ref) {
    auto* point = dynamic_cast<Node*>(ref);
    if (!point || !_touchEnabled || (GameMap::getInstance() && GameMap::getInstance()->isInFight())) {
        return;
    }
    if (point != _walk.getCurrent() || !_walk.isIdle()) {
        showRoute(_walk.getCurrent(), point);
        showDialog(point);
        return;
    }
    openShopAt(point);
}

// Returns true when the point has a shop, even if its screen could not be opened and was only
// logged; false means there is no shop here.
bool WordMap::openShopAt(Node* point) {
    const int shop = shopAt(idOf(point));
    if (shop < 0) {
        return false;
    }
    Node* menu = GameMenu::current() ? GameMenu::current()->menuNode() : nullptr;
    Node* layer = menu ? ShopLayer::create(shop) : nullptr;
    if (menu && layer) {
        menu->addChildWithZ(layer, 9);
    } else {
        tessel::log("world map: the shop %d cannot open here (no main menu or shop frame)", shop);
    }
    return true;
}

void WordMap::addBobbingMark(const std::string& frame, const std::string& name, int pos) {
    Sprite* mark = Sprite::createWithSpriteFrameName(frame);
    if (!mark) {
        return;
    }
    mark->setName(name);
    // The mark floats 40 points above its point and is added over the points and roads. Its name
    // lets later calls find it again.
    mark->setPositionVec(_positions[size_t(pos)] + Vec2(0, 40));
    mark->runAction(bobForever());
    _layout->addChildWithZ(mark, 5);
}

void WordMap::placeStoryMark(int pos) {
    if (pos < 0 || pos >= kPositionCount) {
        tessel::log("world map: story position %d is not 0..80; no marker", pos);
        return;
    }
    UserData* data = UserData::getInstance();
    data->setMaxPos(pos);
    // The furthest position is read back after the update, and that value, not pos, decides what
    // is shown below.
    const int max = data->current().maxPos;
    char name[32];
    std::snprintf(name, sizeof name, "targetsprite_%d", pos);
    addBobbingMark("mapui_target.png", name, pos);
    // Looked up by name because addBobbingMark() adds nothing when the picture is missing; then no
    // marker is recorded and the story arrow has no target.
    if (Node* mark = _layout->getChildByName(name)) {
        _storyMarkers.pushBack(mark);
    }
    for (Sprite* line : _roadLines) {
        const std::string& road = line->getName();
        const size_t dash = road.find('-');
        // A road shows only when both of its ends are open: with a furthest position of 12,
        // "11-12" appears and "12-13" does not.
        line->setVisible(parseId(road.substr(0, dash)) <= max && parseId(road.substr(dash + 1)) <= max);
    }
    for (int j = 0; j < kPositionCount; ++j) {
        // Visibility and the graph's block change together, so a hidden point is also closed to
        // routes.
        _points[size_t(j)]->setVisible(j <= max);
        _graph.setBlocked(j, j > max);
    }
}

void WordMap::clearStoryMark() {
    if (!_storyMarkers.empty()) {
        _storyMarkers.front()->removeFromParent();
    }
    _storyMarkers.clear();
}

void WordMap::addBossMark(int pos) {
    if (pos < 0 || pos >= kPositionCount || !isBossStage(pos)) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "boss_jingying_%d", pos);
    // The name makes repeated calls harmless: a boss that already has its mark gets no second one.
    if (!_layout->getChildByName(name)) {
        addBobbingMark("guanqia_boss.png", name, pos);
    }
}

// Brings the box mark in line with the save. It belongs over a cleared stage whose box has not
// been taken; in any other case an existing one is removed, and a mark already there is not
// doubled. Stages without a box monster (-1) or beyond the furthest position are left as they are.
void WordMap::updateBoxMonsterMark(int pos) {
    const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
    const SaveRecord& save = UserData::getInstance()->current();
    if (!stage || stage->boxMonsMonsId == -1 || pos > save.maxPos) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "boxget_%d", pos);
    Node* mark = _layout->getChildByName(name);
    if (!isCleared(pos) || save.boxGetIdx[pos] != 0) {
        if (mark) {
            mark->stopAllActions();
            mark->removeFromParent();
        }
    } else if (!mark) {
        addBobbingMark("mapui_box.png", name, pos);
    }
}

// Shops are white from the start, while a stage stays grey until it is cleared, so this has to be
// called again after a stage changes state. For a menu item the colour goes to its picture, not to
// the item.
void WordMap::refreshPointColours() {
    for (int i = 0; i < kPositionCount; ++i) {
        auto* item = dynamic_cast<tessel::MenuItemSprite*>(_points[size_t(i)]);
        Node* picture = item ? item->getNormalImage() : _points[size_t(i)];
        picture->setColor(isShopPos(i) || isCleared(i) ? kWhite : kGrey);
    }
}

void WordMap::updateNewAreaButton() {
    if (_newAreaButton) {
        // Position 80 is the last boss's place, so the way to the new area appears only after that
        // fight is won.
        _newAreaButton->setVisible(isCleared(80));
    }
}

void WordMap::focusCurrentPos() {
    const int pos = std::clamp(UserData::getInstance()->current().playerPos, 0, kPositionCount - 1);
    // The shift counts from where the node now stands; clampToBounds() then corrects it for points
    // near the map's edge.
    _panNode->setPositionVec(_panNode->getPosition() - _points[size_t(pos)]->getPosition());
    _panNode->clampToBounds();
}

// Searches downward from just below the furthest position, so the latest boss stage behind the
// front is chosen; position 0 is not considered. It goes through the tap handler, so nothing
// happens during a fight or while touches are off.
void WordMap::guideToBossStage() {
    for (int n = UserData::getInstance()->current().maxPos - 1; n >= 1; --n) {
        if (n < kPositionCount && isBossStage(n)) {
            onStagePoint(_points[size_t(n)]);
            return;
        }
    }
}

void WordMap::update(float dt) {
    if (_paused || !isVisible()) {
        return;
    }
    const float scale = _panNode->getScale();
    // The flag limits the switching to the frame in which the zoom crosses the limit; at exactly
    // kPointsZoom the points are shown.
    if (scale < kPointsZoom && _pointsShown) {
        _menu->setVisible(false);
        _roadsNode->setVisible(false);
        _pointsShown = false;
    } else if (scale >= kPointsZoom && !_pointsShown) {
        _menu->setVisible(true);
        _roadsNode->setVisible(true);
        _pointsShown = true;
    }
    updateArrows();
    walkStep(dt);
}

// Finds where a ray in direction d leaves a box 300 wide and h high to each side of the centre,
// with l as the slope that parts the sides from top and bottom. With h 400 and l 1.2, d (100, 200)
// has slope 2 and gives (200, 400), d (200, 100) gives (300, 150), and d (-100, 200) gives (-200,
// 400).
Vec2 WordMap::arrowEdge(const Vec2& d, float h, float l) {
    // Straight up or down has no slope: the edge is the top or the bottom by the sign of d.y.
    if (d.x == 0.0f) {
        return d.y > 0 ? Vec2(0, h) : d.y < 0 ? Vec2(0, -h) : Vec2(0, 0);
    }
    const float k = d.y / d.x;
    if (k > l) {
        return d.x > 0 ? Vec2(h / k, h) : Vec2(-h / k, -h);
    }
    if (k > -l && k < l) {
        return d.x > 0 ? Vec2(300, 300 * k) : Vec2(-300, -300 * k);
    }
    if (k < -l) {
        return d.x > 0 ? Vec2(-h / k, -h) : Vec2(h / k, h);
    }
    return Vec2(0, 0);
}

void WordMap::updateArrow(Sprite* arrow, Node* target, float h) {
    const float visibleHeight = ScreenAnchors::visibleRect().size.height;
    // The target sits on the scaled and panned landscape while the arrow sits on this layer, so
    // the target's place is converted before the two are compared.
    const Vec2 w = target->getParent() ? target->getParent()->convertToWorldSpace(target->getPosition())
                                       : target->getPosition();
    // Only the area above the lowest 360 points counts as in view; a target inside it needs no
    // arrow.
    if (tessel::Rect(0, 360, 640, visibleHeight - 360).containsPoint(w)) {
        arrow->setVisible(false);
        return;
    }
    arrow->setVisible(true);
    const Vec2 d = w - _arrowAnchor;
    // The arrow picture points up at 0 degrees: a target straight above gives 0, one straight to
    // the right about 90.
    arrow->setRotation(d.getAngle(Vec2(0, 1)) * 180.0f / kPi);
    // The slope from the anchor to the view's top right corner. At a height of 1136 the anchor is
    // (320, 748) and the slope 388 / 320, about 1.21. The factor 0.8 below then pulls the arrow in
    // from the edge, to 240 points aside at most.
    const float l = (visibleHeight - _arrowAnchor.y) / (640 - _arrowAnchor.x);
    arrow->setPositionVec(_arrowAnchor + arrowEdge(d, h, l) * 0.8f);
}

void WordMap::updateArrows() {
    const float visibleHeight = ScreenAnchors::visibleRect().size.height;
    if (_partyArrow && _partyMarker) {
        updateArrow(_partyArrow, _partyMarker, (visibleHeight - 300) / 2);
    }
    if (!_storyArrow) {
        return;
    }
    const bool done = StoryMgr::getInstance()->isAllDone();
    // With the stories done, or no marker placed, there is nothing to point at and the arrow is
    // hidden. Otherwise it follows the first marker only.
    if (done || _storyMarkers.empty()) {
        _storyArrow->setVisible(false);
        return;
    }
    updateArrow(_storyArrow, _storyMarkers.front(), (visibleHeight - 360) / 2);
}

Node* WordMap::pointAt(int pos) const {
    return pos >= 0 && pos < kPositionCount ? _points[size_t(pos)] : nullptr;
}

Vec2 WordMap::positionOf(int pos) const {
    return pos >= 0 && pos < kPositionCount ? _positions[size_t(pos)] : Vec2();
}

// Gives -1 for no point and for a name that is not an id, which the shop and cleared tests answer
// with no.
int WordMap::idOf(Node* point) const {
    return point ? parseId(point->getName()) : -1;
}

bool WordMap::isCleared(int pos) const {
    // The range is tested first because pos indexes the save's table. Only the value 1 counts as
    // cleared.
    return pos >= 0 && pos < kPositionCount && UserData::getInstance()->current().isPassBoss[pos] == 1;
}

int WordMap::shopAt(int pos) const {
    // Refused up front, so an unknown point cannot match a shop whose location is negative. The
    // result is the shop's index in the table, the number ShopLayer::create() is given; when two
    // shops share a place the first one wins.
    if (pos < 0) {
        return -1;
    }
    const std::vector<ShopAttr>& shops = ParamMgr::getInstance()->shopAttrs();
    for (size_t k = 0; k < shops.size(); ++k) {
        if (shops[k].location == pos) {
            return int(k);
        }
    }
    return -1;
}

bool WordMap::isShopPos(int pos) const {
    return shopAt(pos) >= 0;
}
