// The world map's walking: the red route preview, the walk step of the update, what each point reached
// brings (fights, the story, shops) and the retreat after a lost or abandoned stage.
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "data/GameUtils.h"
#include "data/UserData.h"
#include "fight/Player.h"
#include "ground/GameMenu.h"
#include "level/StoryMgr.h"
#include "scenes/GameMap.h"
#include "scenes/WordMap.h"

using tessel::Node;
using tessel::Vec2;

namespace {
// Keeps two lists of red roads, the preview of a tapped route and the route being walked, and
// moves the party along the path held by _walk. A walk begins with startWalk and startMove;
// walkStep then advances the marker and reacts to each point reached, and at the target it calls
// endMove before opening a shop or a fight. An encounter pauses the walk until its dialog resumes
// or stops it. retreatToCleared can end the walk early and puts the party back on a cleared stage
// or a shop.
const tessel::ColorRGB kWhite{255, 255, 255};
const tessel::ColorRGB kRed{255, 0, 0};

// Only the colour changes and the list keeps its roads, which lets a cancelled dialog paint the
// walk list red again.
void whiten(tessel::RefVector<Node*>& lines) {
    for (Node* line : lines) {
        line->setColor(kWhite);
    }
}

void setScroll(bool on) {
    if (GameMap* battle = GameMap::getInstance()) {
        battle->setScrollWhileWalking(on);
    }
}
} // namespace

Node* WordMap::roadBetween(Node* a, Node* b) const {
    if (!a || !b || !_roadsNode) {
        return nullptr;
    }
    // A road is stored under one direction only, so both are tried: between points named 3 and 7
    // it may be "3-7" or "7-3".
    if (Node* road = _roadsNode->getChildByName(a->getName() + "-" + b->getName())) {
        return road;
    }
    return _roadsNode->getChildByName(b->getName() + "-" + a->getName());
}

void WordMap::colourRoad(Node* a, Node* b, tessel::RefVector<Node*>& into) {
    // The straight path to an unreachable point has no road: nothing to colour.
    if (Node* road = roadBetween(a, b)) {
        // Each road painted is also recorded, since the lists are the only way the whitening finds
        // it again.
        into.pushBack(road);
        road->setColor(kRed);
    }
}

void WordMap::colourRoute(const std::vector<Node*>& route, tessel::RefVector<Node*>& into) {
    // Works on neighbouring pairs: three points colour two roads, and a route with fewer than two
    // points colours none.
    for (size_t i = 1; i < route.size(); ++i) {
        colourRoad(route[i - 1], route[i], into);
    }
}

void WordMap::clearRouteMarks() {
    whiten(_previewLines);
}

void WordMap::clearWalkRouteMarks() {
    whiten(_walkLines);
}

void WordMap::showRoute(Node* from, Node* to) {
    Node* next = _walk.getNext();
    // Used when no route beyond the next point is needed: just the road the party is on stays red.
    auto onlyCurrentHop = [&] {
        whiten(_walkLines);
        whiten(_previewLines);
        _previewLines.clear();
        colourRoad(_walk.getCurrent(), next, _previewLines);
    };
    if (!from || !to) {
        return;
    }
    if (from == to) {
        if (next) {
            onlyCurrentHop();
        }
        return;
    }
    std::vector<Node*> route;
    if (_walk.isIdle()) {
        whiten(_previewLines);
        _previewLines.clear();
        _graph.findPath(from, to, route);
        colourRoute(route, _previewLines);
        // With no walk under way the preview is also the walk list, so cancelling has to whiten
        // both.
        _walkLines = _previewLines;
    } else if (next != to) {
        whiten(_walkLines);
        whiten(_previewLines);
        _previewLines.clear();
        std::vector<Node*> fromNext;
        _graph.findPath(from, to, route);
        _graph.findPath(next, to, fromNext);
        // Mid-walk the route may start at `from` or at the point ahead, and the one with fewer
        // points wins. With 4 points against 3 the route from the next point is taken; a tie goes
        // to it too. The road being walked is coloured in either case.
        colourRoute(route.size() < fromNext.size() ? route : fromNext, _previewLines);
        colourRoad(_walk.getCurrent(), next, _previewLines);
        // An existing walk list is left as it is, because cancelling the dialog restores the old
        // route from it.
        if (_walkLines.empty()) {
            _walkLines = _previewLines;
        }
    } else {
        onlyCurrentHop();
    }
}

void WordMap::startWalk(Node* from, Node* to) {
    // The marker's own position is passed along with the points, as the party may stand between
    // two of them when a new target is chosen.
    _walk.start(_graph, from, to, _partyMarker->getPosition());
}

void WordMap::resumeWalk() {
    // Without a path there is nothing to resume, so the moving flag stays as it is.
    if (!_walk.isIdle()) {
        _walk.setMoving(true);
    }
}

void WordMap::startMove() {
    if (Player* party = Player::getInstance()) {
        party->allWalk();
    }
    if (GameMenu* menu = GameMenu::current()) {
        menu->slideMenusAway(1.5f);
    }
    GameMap* battle = GameMap::getInstance();
    // Read before the map is told to lower, so the delay depends on how it stood at the start:
    // scrolling begins after 1 second if it was raised, otherwise after 0.1.
    const bool raised = battle && battle->isMapRaised();
    runAction(tessel::Sequence::create(tessel::DelayTime::create(raised ? 1.0f : 0.1f),
                                       tessel::CallFunc::create([] { setScroll(true); })));
    if (battle) {
        battle->raiseMap(false, 0.5f);
    }
    _walkFinished = false;
}

void WordMap::endMove() {
    if (Player* party = Player::getInstance()) {
        party->allStand();
    }
    if (GameMenu* menu = GameMenu::current()) {
        menu->slideMenusBack(1.0f);
    }
    // The battle map is looked up when the delay ends, not now, since it may have gone or changed
    // in that half second.
    runAction(tessel::Sequence::create(tessel::DelayTime::create(0.5f), tessel::CallFunc::create([] {
                                           if (GameMap* battle = GameMap::getInstance()) {
                                               battle->raiseMap(true, 0.5f);
                                           }
                                       })));
    _walkFinished = true;
}

bool WordMap::tryEncounter(int pos) {
    const int story = StoryMgr::getInstance()->getCurrent().posId;
    const bool cleared = isCleared(pos);
    // Draw only for a cleared stage, so the other cases leave the random sequence alone.
    const float r = cleared && pos != story && !isShopPos(pos) ? randomFloat(0.0f, 1.0f) : 0.0f;
    // The draw is made here and handed over, so the decision itself depends only on its four
    // arguments.
    if (!MapWalk::rollsEncounter(pos == story, isShopPos(pos), cleared, r)) {
        return false;
    }
    showEnterFightDiglog(pos, true);
    return true;
}

void WordMap::syncMapPicture() {
    GameMap* battle = GameMap::getInstance();
    if (!battle) {
        return;
    }
    const int i = idOf(_walk.getCurrent());
    if (i >= 0) {
        battle->changeToMap(getMapIdOfPos(i));
    }
    if (_walk.getRemaining() > 0) {
        // The path is read from its end: with 3 points remaining the next one is path[2], with 1
        // it is path[0]. Its picture is loaded ahead, before the party gets there.
        const int j = idOf(_walk.getPath()[size_t(_walk.getRemaining() - 1)]);
        if (j >= 0) {
            battle->preloadMapTexture(getMapIdOfPos(j));
        }
    }
}

void WordMap::walkStep(float dt) {
    // A paused or finished walk also switches the scrolling off on each call, including scrolling
    // that startMove's delayed action turned on late.
    if (!_walk.isMoving() || _walk.isIdle()) {
        setScroll(false);
        return;
    }
    Vec2 marker = _partyMarker->getPosition();
    const MapWalk::Step step = _walk.step(dt, &marker);
    _partyMarker->setPositionVec(marker);
    if (step == MapWalk::Step::Reached) {
        // The picture changes before the encounter is tried, so a fight opened here already has
        // the map of the point reached.
        syncMapPicture();
        // A segment of no length brings no encounter, as the party has not actually travelled to
        // the point.
        if (!_walk.lastSegmentWasEmpty() && tryEncounter(getCurPosId())) {
            _walk.setMoving(false);
            setScroll(false);
        }
        return;
    }
    if (step != MapWalk::Step::Finished) {
        return;
    }
    whiten(_previewLines);
    whiten(_walkLines);
    setScroll(false);
    const int pos = idOf(_walk.getTarget());
    const bool story = StoryMgr::getInstance()->checkEnterStory(pos);
    UserData* data = UserData::getInstance();
    // Arriving at an uncleared stage saves nothing, so the stored position does not move onto a
    // stage still to be won.
    if (isCleared(pos)) {
        data->current().playerPos = getCurPosId();
        data->saveAll(true);
    }
    // Ends the walk before any dialog opens, so the fight dialog finds _walkFinished set and does
    // not bring the menus back a second time.
    endMove();
    const bool shop = openShopAt(_walk.getTarget());
    bool dialogOpened = false;
    if (!story && StoryMgr::getInstance()->isNamedStage(pos)) {
        showEnterFightDiglog(pos, false);
        dialogOpened = true;
    }
    if (GameMap* battle = GameMap::getInstance(); battle && pos >= 0) {
        battle->changeToMap(getMapIdOfPos(pos));
    }
    // The random encounter comes last and is tried only if no story, shop or named stage has
    // claimed the arrival, so two of them never open together.
    if (!dialogOpened && !story && !shop && !_walk.lastSegmentWasEmpty() && tryEncounter(getCurPosId())) {
        setScroll(false);
        _walk.setMoving(false);
    }
}

void WordMap::retreatToCleared() {
    const std::vector<Node*>& path = _walk.getPath();
    // A cleared position needs no retreat, and a path of fewer than two points has no other point
    // to go back to.
    if (isCleared(getCurPosId()) || path.size() < 2) {
        return;
    }
    whiten(_previewLines);
    whiten(_walkLines);
    _walk.stop();
    setScroll(false);
    endMove();
    // Shops count as places to stand although they are not stages to clear.
    const int k = MapWalk::retreatIndex(path, [this](Node* point) {
        const int id = idOf(point);
        return isCleared(id) || isShopPos(id);
    });
    // Both lookups are clamped: an index of -1 falls back to path[0], and a point without an id
    // falls back to position 0, so the arrays below are never read with a negative index.
    const int pos = std::max(0, idOf(path[size_t(std::max(k, 0))]));
    // The walk's current point, the marker and the saved position are all set to the same place;
    // changing one alone would leave them disagreeing.
    _walk.placeAt(_points[size_t(pos)]);
    _partyMarker->setPositionVec(_positions[size_t(pos)]);
    UserData* data = UserData::getInstance();
    data->current().playerPos = pos;
    data->saveAll(true);
}
