/*
 * Holds the grid of icons and carries out what the turn states ask for. checkCrush fills the match
 * tables that removeCollected, triggerHealer and doCrush read, and planRefill fills the column
 * queues that doFall empties, so the steps have to run in that order. Searching and generating
 * work on plain type tables taken from the grid, and the results are then applied to the icons.
 * Touches are filtered here and reach the current state as custom events, while the fight hears of
 * crushes and turn ends through the board listener.
 */
#include "board/CrushLayer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "board/BoardFall.h"
#include "board/BoardGenerator.h"
#include "board/BoardListener.h"
#include "board/EleIcon.h"
#include "board/MatchFinder.h"
#include "board/OwnerTurnState.h"
#include "board/SwapAnimState.h"
#include "board/WaitMoveState.h"
#include "board/WaitTouchState.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "figures/DisplayPool.h"
#include "ground/ScreenLayout.h"
#include "platform/Touch.h"
#include "rewards/MagPieMgr.h"
#include "ui/Scale9Sprite.h"

using namespace tessel;
using namespace board;

const char* const kBoardTouchBegin = "touch_begin";
const char* const kBoardTouchMoved = "touch_moved";
const char* const kBoardTouchEnded = "touch_ended";
const char* const kBoardTouchCancelled = "touch_cancelled";

namespace {

// The board built last. A destructor clears it only while it still points to the board being
// destroyed, so a new board made before the old one goes stays registered.
CrushLayer* s_instance = nullptr;

constexpr int kThorn = 10;
constexpr int kSlate = 15;
constexpr int kKey = 13;
constexpr int kKeyAimKind = 4;
constexpr int kPetrifyState = 3;
constexpr float kCrushSoundDelay = 0.4f;
constexpr float kFallPassSeconds = 0.14f;

float boardAreaHeight() {
    return ScreenLayout::current().boardAreaHeight;
}

// The listener of a board that has none: the board alone.
class NobodyListening : public BoardListener {};

BoardListener& nobody() {
    static NobodyListening s_nobody;
    return s_nobody;
}

// A plain colour piece has type 0..3, no state and no special record. A null icon gives false, so
// callers can pass an empty cell.
bool isFreeColourIcon(const EleIcon* icon) {
    return icon && isColour(icon->getType()) && !icon->getState() && !icon->getSpecial();
}

} // namespace

CrushLayer* CrushLayer::getInstance() {
    return s_instance;
}

// Returns an autoreleased board, or nullptr when init fails. The listener may be null, in which
// case getListener answers with the shared default one.
CrushLayer* CrushLayer::create(BoardListener* listener) {
    auto* layer = new (std::nothrow) CrushLayer();
    if (layer) {
        // Before init: the board is laid out for its owner's fight.
        layer->_listener = listener;
    }
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

BoardListener& CrushLayer::getListener() const {
    return _listener ? *_listener : nobody();
}

// Gives a usable listener even while no board exists, so callers need no null check.
BoardListener& CrushLayer::currentListener() {
    return s_instance ? s_instance->getListener() : nobody();
}

CrushLayer::CrushLayer() {
    // 0 would name the first match record as owner, so cells without a match have to start at -1.
    _matchOfCell.fill(-1);
    s_instance = this;
}

CrushLayer::~CrushLayer() {
    // Only the board's own listeners: another screen's listeners of the same names stay.
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this);
        // These listeners were registered by name without a node, so the removal by target does
        // not cover them and each is removed by its pointer.
        for (EventListenerCustom*& listener : _customListeners) {
            if (listener) {
                _eventDispatcher->removeEventListener(listener);
                listener = nullptr;
            }
        }
    }
    _stateMachine.reset();
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // Balances the retain of addEffectIcon for the icons that are still registered.
    for (EleIcon* icon : _effectIcons) {
        icon->release();
    }
    _effectIcons.clear();
}

bool CrushLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bg/crush_ele_bg.plist");
    // Has to come before buildBoard, which already draws random types.
    seedRandom();
    buildBoard();

    _stateMachine = std::make_unique<StateMachine<CrushLayer>>(this);
    _stateMachine->setCurrentState(WaitTouchState::instance());

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);

    // names[i] goes with slot i of _customListeners, so the array needs an entry for each slot.
    const char* const names[] = {kBoardTouchBegin, kBoardTouchMoved, kBoardTouchEnded, kBoardTouchCancelled};
    for (size_t i = 0; i < _customListeners.size(); ++i) {
        _customListeners[i] = _eventDispatcher->addCustomEventListener(
            names[i], [this](EventCustom* event) { onCustomEvent(event); });
    }
    scheduleUpdate();
    return true;
}

// Builds the frame, the overlay and one icon per cell, then lays the extras of the dungeon task on
// top. The order matters: specials go into the type table before icons exist, while states and the
// key need finished icons.
void CrushLayer::buildBoard() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float areaHeight = boardAreaHeight();
    _boardNode = Node::create();
    _boardNode->setPositionVec(Vec2(visible.width / 2.0f, areaHeight / 2.0f));
    addChildWithZ(_boardNode, 0);
    if (ui::Scale9Sprite* picture = ui::Scale9Sprite::createWithFile("bg/bg_fight.png")) {
        picture->setPreferredSize(Size(630.0f, 560.0f));
        _boardNode->addChildWithZ(picture, 0);
    } else {
        log("board: 'bg/bg_fight.png' did not load; the board shows no frame");
    }
    // The overlay starts visible, and isTakingTouches answers false as long as it is, so the board
    // reacts to no touch until the overlay is hidden.
    _overlay = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 122), 630.0f, areaHeight);
    _overlay->setPositionVec(Vec2::ZERO);
    _overlay->setVisible(true);
    addChildWithZ(_overlay, 2);

    int32_t types[kCells];
    const int32_t locked[kCells] = {};
    std::fill(types, types + kCells, kToGenerate);
    generateBoard(types, locked, 100, 0, 0);
    std::vector<BoardCell> presetCells;
    int content = -1;
    // Runs after the generator because it overwrites finished colours with specials. Without a
    // dungeon task the content stays -1 and the list stays empty.
    applyDungeonPresets(types, &presetCells, &content);

    const Vec2 nodePosition = _boardNode->getPosition();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            char frame[32];
            // The parity of row + col alternates the two backgrounds like a chessboard: cell (0,
            // 0) takes frame 0, cells (0, 1) and (1, 0) take frame 1.
            snprintf(frame, sizeof(frame), "crush_ele_bg_%d.png", (row + col) % 2);
            if (Sprite* background = Sprite::createWithSpriteFrameName(frame)) {
                // Backgrounds are children of the board node, so its position is subtracted. The
                // icons below are children of the layer and use the cell position as it is.
                background->setPositionVec(getCellPosition(row, col) - nodePosition);
                _boardNode->addChildWithZ(background, 1);
            }
            EleIcon* icon = EleIcon::create(types[cellIndex(row, col)], 0);
            if (!icon) {
                // A special without its table row: the cell keeps a colour.
                icon = EleIcon::create(randomEleType(), 0);
            }
            if (!icon) {
                continue;
            }
            icon->setPositionVec(getCellPosition(row, col));
            addChildWithZ(icon, 0);
            icon->setRowCol(row, col);
            _grid[size_t(cellIndex(row, col))] = icon;
        }
    }

    const InstanceTask* task = getListener().dungeonTask();
    if (!task) {
        return;
    }
    // Contents 6 and 7 keep the generated icons and give them state 1 or 2, unlike contents 5 and
    // 8, whose specials are already in the type table.
    if (content == 6 || content == 7) {
        for (const BoardCell& cell : presetCells) {
            if (EleIcon* icon = getEleIcon(cell.row, cell.col)) {
                icon->setState(content == 6 ? 1 : 2);
            }
        }
    }
    const bool wantsKey = std::any_of(task->aims.begin(), task->aims.end(),
                                      [](const auto& aim) { return aim.first == kKeyAimKind; });
    if (wantsKey) {
        spawnKey(50);
    }
}

// Collects the preset cells that lie on the board and, for some contents, writes a special type
// into the table. With no task it returns early and leaves both outputs as the caller set them.
void CrushLayer::applyDungeonPresets(int32_t* types, std::vector<BoardCell>* outPresetCells,
                                     int* outContent) const {
    const InstanceTask* task = getListener().dungeonTask();
    if (!task) {
        return;
    }
    *outContent = task->content;
    if (task->firstValues.size() != task->secondValues.size()) {
        log("board: dungeon task %d has %zu rows but %zu columns in its preset cells; the pairs past the "
            "shorter list are ignored",
            task->id, task->firstValues.size(), task->secondValues.size());
    }
    const size_t count = std::min(task->firstValues.size(), task->secondValues.size());
    for (size_t i = 0; i < count; ++i) {
        const BoardCell cell{task->firstValues[i], task->secondValues[i]};
        if (!isOnBoard(cell.row, cell.col)) {
            log("board: dungeon task %d presets cell (%d, %d), off the board; ignored", task->id, cell.row,
                cell.col);
            continue;
        }
        outPresetCells->push_back(cell);
        // Content 8 gives type 10 and content 5 gives type 15. Any other content gives -1: the
        // cell is listed for the caller but its type is not changed.
        const int special = task->content == 8 ? kThorn : task->content == 5 ? kSlate : -1;
        if (special < 0) {
            continue;
        }
        if (!ParamMgr::getInstance()->getSpecialEleRes(special)) {
            // Logged by the tables: the cell keeps its generated colour.
            continue;
        }
        types[cellIndex(cell.row, cell.col)] = special;
    }
}

void CrushLayer::update(float /*dt*/) {
    if (_stateMachine && _stateMachine->getCurrentState()) {
        _stateMachine->getCurrentState()->execute(this);
    }
}

bool CrushLayer::isTakingTouches() const {
    return isVisible() && _overlay && !_overlay->isVisible() && _stateMachine;
}

// The event returns to this object through onCustomEvent, which hands it to the current state; the
// touch travels with it as user data.
void CrushLayer::post(const char* eventName, Touch* touch) {
    _eventDispatcher->dispatchCustomEvent(eventName, touch);
}

// Returns true on every path, so with swallowing switched on a touch does not pass to listeners
// below the board. The touch id is stored only when the board is waiting for a touch, and the
// later handlers drop fingers with another id.
bool CrushLayer::onTouchBegan(Touch* touch, Event* /*event*/) {
    // One finger at a time: a second one is claimed and changes nothing.
    if (_hasActiveTouch) {
        return true;
    }
    if (isTakingTouches() && _stateMachine->isInState(WaitTouchState::instance())) {
        _hasActiveTouch = true;
        _activeTouchId = touch->getId();
        post(kBoardTouchBegin, touch);
    }
    return true;
}

void CrushLayer::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!_hasActiveTouch || touch->getId() != _activeTouchId) {
        return;
    }
    if (isTakingTouches() && _stateMachine->isInState(WaitMoveState::instance())) {
        post(kBoardTouchMoved, touch);
    }
}

void CrushLayer::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!_hasActiveTouch || touch->getId() != _activeTouchId) {
        return;
    }
    // Released before the state is tested, so lifting the finger frees the board for the next
    // touch even when the state has changed meanwhile and no event is posted.
    _hasActiveTouch = false;
    if (isTakingTouches() && _stateMachine->isInState(WaitMoveState::instance())) {
        post(kBoardTouchEnded, touch);
    }
}

void CrushLayer::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!_hasActiveTouch || touch->getId() != _activeTouchId) {
        return;
    }
    _hasActiveTouch = false;
    if (isTakingTouches() && _stateMachine->isInState(WaitMoveState::instance())) {
        post(kBoardTouchCancelled, touch);
    }
}

void CrushLayer::onCustomEvent(EventCustom* event) {
    if (_stateMachine && _stateMachine->getCurrentState()) {
        _stateMachine->getCurrentState()->onMessage(this, event);
    }
}

// The bottom left corner of the grid, centred across the visible width and within the height of
// the board area. Cell positions and touch lookups both start from it, so they agree.
Vec2 CrushLayer::getBoardOrigin() const {
    const Size visible = Director::getInstance()->getVisibleSize();
    return Vec2(visible.width / 2.0f - kBoardWidth / 2.0f, (boardAreaHeight() - kBoardHeight) / 2.0f);
}

// Gives the centre of the cell, hence the half: cell (0, 0) lies half a cell right of and above
// the origin. Rows beyond the grid work too, and row 7 is where falling icons enter.
Vec2 CrushLayer::getCellPosition(int row, int col) const {
    const Vec2 origin = getBoardOrigin();
    return Vec2(origin.x + (float(col) + 0.5f) * kCellSize, origin.y + (float(row) + 0.5f) * kCellSize);
}

// The left and bottom edges belong to the board, the right and top edges do not, which keeps the
// division below 8 columns and 7 rows. A point 2.5 cells right of the origin and 0.5 above it
// gives row 0, column 2. A point outside gives a default cell.
BoardCell CrushLayer::getCellAtPosition(const Vec2& point) const {
    const Vec2 origin = getBoardOrigin();
    if (point.x < origin.x || point.x >= origin.x + kBoardWidth || point.y < origin.y ||
        point.y >= origin.y + kBoardHeight) {
        return {};
    }
    return {int32_t((point.y - origin.y) / kCellSize), int32_t((point.x - origin.x) / kCellSize)};
}

// Cells off the board read as empty, so spreadState and spawnThorns can ask for neighbours at the
// edge without range checks.
EleIcon* CrushLayer::getEleIcon(int row, int col) const {
    return isOnBoard(row, col) ? _grid[size_t(cellIndex(row, col))] : nullptr;
}

// Changes the grid slot only. The icon's own row and column and its place in the scene tree are up
// to the caller.
void CrushLayer::setEleIcon(int row, int col, EleIcon* icon) {
    if (isOnBoard(row, col)) {
        _grid[size_t(cellIndex(row, col))] = icon;
    }
}

// Exchanges the two chosen icons in the grid and tells them their new cells; the pictures are not
// moved here. A second call with the same cells undoes the first.
void CrushLayer::swapIcons() {
    if (!isOnBoard(_firstCell.row, _firstCell.col) || !isOnBoard(_secondCell.row, _secondCell.col)) {
        return;
    }
    EleIcon*& a = _grid[size_t(cellIndex(_firstCell.row, _firstCell.col))];
    EleIcon*& b = _grid[size_t(cellIndex(_secondCell.row, _secondCell.col))];
    // a and b are references to the grid slots, so after the swap a is the icon that now sits in
    // the first cell and takes that cell's coordinates.
    std::swap(a, b);
    if (a) {
        a->setCell(_firstCell);
    }
    if (b) {
        b->setCell(_secondCell);
    }
}

// Adds the tutorial flag of the current board's listener and passes the rest on. The leading ::
// selects the free function; without it the name would resolve to this class's own methods.
void CrushLayer::generateBoard(int32_t* types, const int32_t* locked, int candidateCount, int pickFrom,
                               int pickTo) {
    ::generateBoard(types, locked, candidateCount, pickFrom, pickTo, currentListener().isTutorial());
}

// Runs the call after the delay as an action of the board. The shared tag lets a waiting step be
// found and stopped among the board's other actions.
void CrushLayer::runFlow(float seconds, std::function<void()> call) {
    Action* flow = Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(call)));
    flow->setTag(SwapAnimState::kFlowActionTag);
    runAction(flow);
}

// The state changes before the listener is told. If the listener starts the player's turn at once,
// the opposite order would overwrite that with the owner's state.
void CrushLayer::endTurn() {
    _stateMachine->changeState(OwnerTurnState::instance());
    getListener().onTurnEnded(*this);
}

void CrushLayer::startPlayerTurn() {
    _stateMachine->changeState(WaitTouchState::instance());
}

// Writes the types and locked flags and leaves the other fields as they are, so a caller that
// needs the match tables or the swapped cells has to set them itself. An empty cell counts as not
// locked.
void CrushLayer::fillSnapshot(BoardSnapshot& snapshot) const {
    for (int index = 0; index < kCells; ++index) {
        const EleIcon* icon = _grid[size_t(index)];
        snapshot.types[index] = icon ? icon->getType() : kEmptyCell;
        snapshot.locked[index] = icon && !icon->canMatch() ? 1 : 0;
    }
}

// Searches the present grid and stores the outcome in _matchCount, _matchOfCell and _matches for
// the crush steps. The result can be true with a match count of 0, when a collectible has reached
// the bottom row.
bool CrushLayer::checkCrush() {
    BoardSnapshot snapshot;
    clearBoardSnapshot(snapshot);
    snapshot.firstRow = _firstCell.row;
    snapshot.firstCol = _firstCell.col;
    snapshot.secondRow = _secondCell.row;
    snapshot.secondCol = _secondCell.col;
    fillSnapshot(snapshot);
    // The any-colour swap reads the swapped cells only after a swap: a fall leaves the first row -1.
    if (_firstCell.row == -1) {
        snapshot.secondRow = snapshot.secondCol = -1;
    }
    const int count = findBoardMatches(snapshot);
    if (count > 0) {
        for (int index = 0; index < kCells; ++index) {
            const int32_t owner = snapshot.matchOfCell[index];
            const EleIcon* icon = _grid[size_t(index)];
            // Counts the icons of each level per match; the range test keeps the index within the
            // three counters. Icons of levels 0, 0 and 1 give the counts 2, 1, 0, from which
            // doCrush later picks the animation.
            if (owner >= 0 && icon && icon->getLevel() >= 0 && icon->getLevel() <= 2) {
                ++snapshot.matches[owner].levelCounts[icon->getLevel()];
            }
        }
        _matchCount = count;
        std::copy(std::begin(snapshot.matchOfCell), std::end(snapshot.matchOfCell), _matchOfCell.begin());
        std::copy(std::begin(snapshot.matches), std::end(snapshot.matches), _matches.begin());
    } else {
        // The old tables have to be wiped, or the next crush would act on the matches of an
        // earlier check.
        _matchCount = 0;
        _matchOfCell.fill(-1);
        _matches.fill(MatchRecord{});
    }
    bool collected = false;
    for (int col = 0; col < kColumns; ++col) {
        // In the bottom row the cell index equals the column, as 0 * 8 + col.
        const EleIcon* icon = _grid[size_t(col)];
        if (icon && icon->isCollectible()) {
            // Replaces any owner found by the search. doCrush skips the cell because -2 is
            // negative, and hitNeighbour skips it because it asks for exactly -1.
            _matchOfCell[size_t(col)] = -2;
            collected = true;
        }
    }
    return count > 0 || collected;
}

// Judges the swap by the types alone, and changes nothing on the board. Either cell being off the
// board gives false.
bool CrushLayer::canSwap() const {
    if (!isOnBoard(_firstCell.row, _firstCell.col) || !isOnBoard(_secondCell.row, _secondCell.col)) {
        return false;
    }
    BoardSnapshot snapshot;
    fillSnapshot(snapshot);
    return canSwapTypes(snapshot.types, _firstCell.row, _firstCell.col, _secondCell.row, _secondCell.col);
}

// Colours and the any-colour piece can be moved, types 5 and up cannot. An icon with a state also
// needs a nonzero f3 in its state record, and the icon itself has to agree.
bool CrushLayer::isEleMovable(const EleIcon* icon) {
    if (!icon) {
        return false;
    }
    const int type = icon->getType();
    const ElementStateRes* state = icon->getState();
    return type >= 0 && type <= kAnyColour && (!state || state->f3) && icon->isMovable();
}

bool CrushLayer::hasPossibleMove() const {
    BoardSnapshot snapshot;
    fillSnapshot(snapshot);
    bool movable[kCells];
    for (int index = 0; index < kCells; ++index) {
        movable[index] = isEleMovable(_grid[size_t(index)]);
    }
    return ::hasPossibleMove(snapshot.types, movable);
}

bool CrushLayer::activateAll() {
    for (EleIcon* icon : _grid) {
        if (icon) {
            icon->setCounting(true);
        }
    }
    getListener().onActivated();
    return true;
}

// Redraws the free colour icons until the board offers a move, at most 20 times, and returns
// whether it does. The loop tests first, so a board that already has a move is left as it is.
bool CrushLayer::refreshStuckBoard() {
    // Free colour icons take new colours; everything else (specials, states, frozen cells) stays.
    int32_t types[kCells];
    int32_t locked[kCells];
    std::vector<int> freeCells;
    for (int index = 0; index < kCells; ++index) {
        const EleIcon* icon = _grid[size_t(index)];
        types[index] = icon ? icon->getType() : kEmptyCell;
        locked[index] = icon && !icon->canMatch() ? 1 : 0;
        if (isFreeColourIcon(icon) && icon->isMovable()) {
            freeCells.push_back(index);
        }
    }
    if (freeCells.empty()) {
        return hasPossibleMove();
    }
    // A handful of tries: a board of few free icons may have no arrangement with a move at all.
    for (int attempt = 0; attempt < 20 && !hasPossibleMove(); ++attempt) {
        for (int index : freeCells) {
            // The previous attempt left finished colours in the table, so the free cells have to
            // be marked again before each new draw.
            types[index] = kToGenerate;
        }
        generateBoard(types, locked, 100, 0, 0);
        for (int index : freeCells) {
            EleIcon* icon = _grid[size_t(index)];
            // Only icons whose colour differs are changed, and they keep their level.
            if (icon->getType() != types[index]) {
                icon->changeType(types[index], icon->getLevel());
            }
        }
    }
    return hasPossibleMove();
}

// Starts at a random column of the top row and walks on, wrapping at the edge, until it finds a
// plain colour icon to turn into a key. A start at 6 tries 6, 7, 0 and so on up to 5. If the row
// has none, no key appears.
void CrushLayer::spawnKey(int rounds) {
    int col = randomInt(0, kColumns - 1);
    for (int tries = 0; tries < kColumns; ++tries) {
        EleIcon* icon = getEleIcon(kRows - 1, col);
        if (isFreeColourIcon(icon)) {
            icon->changeType(kKey, 0);
            icon->setRounds(rounds);
            return;
        }
        col = (col + 1) % kColumns;
    }
}

// A type outside 0..3 answers false, so the fall can ask about a new icon of any type.
bool CrushLayer::isColourPetrified(int colour) const {
    return colour >= 0 && colour < 4 && _petrifiedColours[size_t(colour)];
}

void CrushLayer::setColourPetrified(int colour, bool petrified) {
    if (colour >= 0 && colour < 4) {
        _petrifiedColours[size_t(colour)] = petrified;
    }
}

// Each entry holds one reference, given back by removeEffectIcon or by the destructor, so a
// registered icon outlives its removal from the scene tree.
void CrushLayer::addEffectIcon(EleIcon* icon) {
    if (icon) {
        icon->retain();
        _effectIcons.push_back(icon);
    }
}

// An icon that is not registered is ignored, which lets the removal paths call this without asking
// first. The entry is erased before the release, which may destroy the icon.
void CrushLayer::removeEffectIcon(EleIcon* icon) {
    auto it = std::find(_effectIcons.begin(), _effectIcons.end(), icon);
    if (it != _effectIcons.end()) {
        _effectIcons.erase(it);
        icon->release();
    }
}

// Hits an icon on behalf of something other than a match. Returns false when the icon is null, has
// no cell on the board, is no longer the one in its cell, or does not accept the hit.
bool CrushLayer::hitFromOutside(EleIcon* icon, int strength, float delaySeconds) {
    if (!icon) {
        return false;
    }
    const BoardCell cell = icon->getCell();
    if (!isOnBoard(cell.row, cell.col)) {
        return false;
    }
    const size_t index = size_t(cellIndex(cell.row, cell.col));
    // An icon can still carry the coordinates of a cell that was emptied or given to another icon;
    // such an icon must not clear the slot.
    if (_grid[index] != icon) {
        return false;
    }
    // Taken before the hit, so it describes the icon as it was struck. Only a special without a
    // state leaves the grid afterwards; any other icon keeps its cell.
    const bool special = !icon->getState() && icon->getSpecial();
    if (!icon->hit(strength, delaySeconds)) {
        return false;
    }
    if (special) {
        removeEffectIcon(icon);
        _grid[index] = nullptr;
    }
    return true;
}

void CrushLayer::onEffectArmatureEvent(mosaic::Armature* armature, int movementType,
                                       const std::string& /*movementName*/) {
    // Other movement events leave the effect in place.
    if (movementType != int(mosaic::COMPLETE) || !armature) {
        return;
    }
    Node* wrapper = armature->getParent();
    if (!wrapper) {
        return;
    }
    // Called from inside the armature's update: give it back now, leave the tree at the next step.
    wrapper->retain();
    DisplayPool::getInstance()->giveBack(wrapper);
    wrapper->runAction(RemoveSelf::create(true));
    wrapper->release();
}

// Goes through the matched cells row by row from the bottom: colours are reported, the pivot of a
// longer run is upgraded instead of crushed, the rest is crushed, and the cells beside each are
// hit. Returns whether any cell was matched, which decides how long the caller waits.
bool CrushLayer::doCrush() {
    bool any = false;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const size_t index = size_t(cellIndex(row, col));
            const int32_t owner = _matchOfCell[index];
            EleIcon* icon = _grid[index];
            if (owner < 0 || owner >= _matchCount || !icon) {
                continue;
            }
            any = true;
            const MatchRecord& record = _matches[size_t(owner)];
            const int type = icon->getType();
            // Reported before the icon is upgraded or crushed, while its level and position are
            // still those of the match.
            if (record.kind != kLockedMatch && isColour(type)) {
                getListener().onIconCrushed(type, icon->getLevel(),
                                            convertToWorldSpaceAR(icon->getPosition()));
            }
            const bool pivot = record.pivotRow == row && record.pivotCol == col;
            if ((record.kind == kLongRun || record.kind == kStraightFive) && pivot) {
                addCrushedCount(type, -1);
                // A straight five gives level 3, a long run of length 4 gives level 1 and a long
                // run of another length gives level 2. The upgraded pivot stays in the grid.
                const int level = record.kind == kStraightFive ? 3 : record.length == 4 ? 1 : 2;
                icon->doAddLv(false, level, 0.0f);
            } else {
                // The highest level in the match decides: counts 2, 1, 0 give variant 1, and
                // counts 1, 1, 1 give variant 2. An any-colour swap takes variant 3 whatever the
                // levels.
                const int variant = record.kind == kAnyColourSwap ? 3
                                    : record.levelCounts[2] > 0   ? 2
                                    : record.levelCounts[1] > 0   ? 1
                                                                  : 0;
                if (icon->crushByMatch()) {
                    icon->playCrushAnim(variant);
                    addCrushedCount(type, -1);
                    removeEffectIcon(icon);
                    _grid[index] = nullptr;
                } else {
                    // The icon withstood the crush and stays in its cell. With -1 it counts as
                    // unmatched, so matched cells later in the scan can still hit it as a
                    // neighbour.
                    _matchOfCell[index] = -1;
                }
            }
            // hitNeighbour does not check its range, so the edges are tested here. From cell (0,
            // 0) only the cells above and to the right are hit.
            if (row <= kRows - 2) {
                hitNeighbour(row + 1, col);
            }
            if (row >= 1) {
                hitNeighbour(row - 1, col);
            }
            if (col >= 1) {
                hitNeighbour(row, col - 1);
            }
            if (col <= kColumns - 2) {
                hitNeighbour(row, col + 1);
            }
        }
    }
    if (any) {
        // The report comes 0.4 s later, so it gets its own copy of the records; a later check or
        // refill may have changed the members by then.
        std::vector<MatchRecord> records(_matches.begin(),
                                         _matches.begin() + std::clamp(_matchCount, 0, kMaxMatches));
        runAction(Sequence::create(DelayTime::create(kCrushSoundDelay),
                                   CallFunc::create([this, records] { onCrushDone(records); })));
    }
    return any;
}

// Hits a cell beside a crushed one and empties it if the icon gives way. Matched cells are left to
// their own step in the scan. A cell that borders several matched ones is hit once for each while
// it lasts. The cell has to be on the board.
void CrushLayer::hitNeighbour(int row, int col) {
    const size_t index = size_t(cellIndex(row, col));
    EleIcon* icon = _grid[index];
    if (_matchOfCell[index] == -1 && icon && icon->hitByNeighbour()) {
        removeEffectIcon(icon);
        _grid[index] = nullptr;
    }
}

void CrushLayer::onCrushDone(const std::vector<MatchRecord>& records) {
    for (const MatchRecord& record : records) {
        // Matches whose element is not one of the four colours are not reported.
        if (isColour(record.element)) {
            getListener().onMatchCrushed(record);
        }
    }
}

// Takes losses as negative numbers: a delta of -1 adds 1 to the colour's count and to the mission.
// Zero, positive deltas and other types are ignored, so doCrush can pass any icon type.
void CrushLayer::addCrushedCount(int colour, int delta) {
    if (!isColour(colour) || delta >= 0) {
        return;
    }
    _crushedCounts[size_t(colour)] += -delta;
    if (colour == 0) {
        MagPieMgr::getInstance()->addTaskProgress(0, -delta);
    } else if (colour == 3) {
        MagPieMgr::getInstance()->addTaskProgress(1, -delta);
    }
    getListener().addMissionProgress(colour, -delta);
}

// Relies on the -2 marks set by the last checkCrush. An icon that declines to be collected stays
// in the grid.
bool CrushLayer::removeCollected() {
    bool any = false;
    for (int index = 0; index < kCells; ++index) {
        EleIcon* icon = _grid[size_t(index)];
        if (_matchOfCell[size_t(index)] == -2 && icon && icon->collect()) {
            removeEffectIcon(icon);
            _grid[size_t(index)] = nullptr;
            any = true;
        }
    }
    return any;
}

// Only tells the listener and removes nothing. It has to run before doCrush, which empties the
// cells this reads.
bool CrushLayer::triggerHealer() {
    bool any = false;
    for (int index = 0; index < kCells; ++index) {
        const int32_t owner = _matchOfCell[size_t(index)];
        const EleIcon* icon = _grid[size_t(index)];
        if (owner < 0 || owner >= _matchCount || !icon) {
            continue;
        }
        const MatchRecord& record = _matches[size_t(owner)];
        const int type = icon->getType();
        // An icon of level 0 counts only in an any-colour swap; in other matches it needs level 1
        // or more. Petrified colours and locked matches never count.
        if (!isColour(type) || isColourPetrified(type) || record.kind == kLockedMatch ||
            !(record.kind == kAnyColourSwap || icon->getLevel() >= 1)) {
            continue;
        }
        if (getListener().onPoweredIconMatched(icon, record.kind == kAnyColourSwap)) {
            any = true;
        }
    }
    return any;
}

// An empty cell counts as able to fall, because icons can pass through it. Only an icon that
// refuses to fall gives 0 and blocks its cell.
void CrushLayer::fillCanFall(uint8_t* canFall) const {
    for (int index = 0; index < kCells; ++index) {
        const EleIcon* icon = _grid[size_t(index)];
        canFall[index] = !icon || icon->canFall() ? 1 : 0;
    }
}

// Works out what each cell will hold after the fall, has types generated for the new icons and
// queues them by column for doFall. The grid itself is not changed. When no new icon is needed it
// returns false and leaves the queues untouched.
bool CrushLayer::planRefill() {
    uint8_t canFall[kCells];
    fillCanFall(canFall);
    int32_t sources[kCells][2];
    for (int index = 0; index < kCells; ++index) {
        const bool occupied = _grid[size_t(index)] != nullptr;
        // Before planning, each occupied cell is its own source and an empty one has (-1, -1): an
        // icon at index 19 starts as (2, 3). planFall then rewrites the table.
        sources[index][0] = occupied ? index / kColumns : -1;
        sources[index][1] = occupied ? index % kColumns : -1;
    }
    planFall(canFall, sources);
    int32_t types[kCells];
    int32_t locked[kCells];
    bool anyNew = false;
    for (int index = 0; index < kCells; ++index) {
        // After planning, row -1 means the cell stays empty, rows 0..6 name the icon that will
        // arrive from the grid, and rows from 7 up stand for new icons waiting above the board.
        const int32_t row = sources[index][0];
        locked[index] = 0;
        if (row == -1) {
            types[index] = kEmptyCell;
        } else if (row >= kRows) {
            types[index] = kToGenerate;
            anyNew = true;
        } else {
            const EleIcon* icon = _grid[size_t(cellIndex(row, sources[index][1]))];
            // Icons that stay in play enter the table at their future cells, so the new types are
            // generated against the board as it will look after the fall.
            types[index] = icon->getType();
            locked[index] = icon->canMatch() ? 0 : 1;
        }
    }
    if (!anyNew) {
        return false;
    }
    generateBoard(types, locked, 100, 0, 0);
    for (int col = 0; col < kColumns; ++col) {
        // Never below one entry: a top cell that stays empty or fixed still gets its unused -1.
        const int32_t topRow = sources[cellIndex(kRows - 1, col)][0];
        // A top source row of 9 gives 9 - 5 = 4 entries: rows 7, 8 and 9 belong to entries 0 to 2,
        // and entry 3 keeps its -1.
        _columnQueues[size_t(col)].assign(size_t(std::max(1, topRow - (kRows - 2))), -1);
    }
    for (int index = 0; index < kCells; ++index) {
        const int32_t row = sources[index][0];
        if (row < kRows) {
            continue;
        }
        // The queue is chosen by the column in which the icon enters, which may differ from the
        // column where it comes to rest.
        std::vector<int32_t>& queue = _columnQueues[size_t(sources[index][1])];
        // Row 7 is nearest to the board and becomes entry 0, the first that enter takes from the
        // queue.
        const size_t entry = size_t(row - kRows);
        if (entry < queue.size()) {
            queue[entry] = types[index];
        }
    }
    return true;
}

namespace {

// The real board's side of a fall pass: icons move with actions, new ones enter from above.
struct FallingBoard {
    CrushLayer* layer;
    std::array<std::vector<int32_t>, kColumns>* queues;
    float delay = 0.0f;

    bool isEmpty(int cell) const { return !layer->getEleIcon(cell / kColumns, cell % kColumns); }
    // The old slot is emptied before the icon lands, so it appears in one cell at a time and later
    // moves of the same pass see the gap.
    void move(int from, int to, int mode) {
        EleIcon* icon = layer->getEleIcon(from / kColumns, from % kColumns);
        layer->setEleIcon(from / kColumns, from % kColumns, nullptr);
        land(icon, to, mode);
    }
    // Takes the next planned type of the column. An empty queue or a -1 entry is replaced by a
    // random colour, so the fall can go on when the plan was too short.
    void enter(int col) {
        std::vector<int32_t>& queue = (*queues)[size_t(col)];
        int32_t type = queue.empty() ? -1 : queue.front();
        if (!queue.empty()) {
            queue.erase(queue.begin());
        }
        if (type < 0) {
            type = randomEleType();
            log("board: column %d takes more new icons than planned; one gets a random colour %d", col, type);
        }
        EleIcon* icon = EleIcon::create(type, 0);
        if (!icon) {
            icon = EleIcon::create(randomEleType(), 0);
        }
        if (!icon) {
            return;
        }
        // Row 7 is just above the top row, so the icon slides in from outside the grid.
        icon->setPositionVec(layer->getCellPosition(kRows, col));
        layer->addChildWithZ(icon, 0);
        // Icons that arrive while their colour is petrified have to join in that state, like those
        // already on the board.
        if (layer->isColourPetrified(type)) {
            icon->setState(kPetrifyState);
        }
        land(icon, cellIndex(kRows - 1, col), kFallStraight);
    }
    // The grid and the icon's coordinates change at once and only the picture follows later, after
    // the delay of the present pass. The next pass therefore works on the finished result of this
    // one.
    void land(EleIcon* icon, int to, int mode) {
        const int row = to / kColumns;
        const int col = to % kColumns;
        icon->setRowCol(row, col);
        layer->setEleIcon(row, col, icon);
        icon->moveToCell(mode, row, col, delay, kFallPassSeconds);
    }
};

} // namespace

// Settles the whole fall within this call: passes repeat until one reports no movement, and the
// icons play their moves afterwards with growing delays. planRefill has to come first, as it
// supplies the types of the new icons.
void CrushLayer::doFall() {
    uint8_t canFall[kCells];
    fillCanFall(canFall);
    int32_t map[kCells];
    computeFallMap(canFall, map);
    FallingBoard falling{this, &_columnQueues};
    bool moved = true;
    while (moved) {
        moved = runFallPass(map, falling);
        // The last pass, which moves nothing, adds its time as well. Three moving passes make 4 *
        // 0.14 = 0.56 s before the fall counts as done.
        falling.delay += kFallPassSeconds;
    }
    // Cleared here and set again by the delayed action, so it stays false while the icons are
    // still moving.
    _fallDone = false;
    auto* done =
        Sequence::create(DelayTime::create(falling.delay), CallFunc::create([this] { _fallDone = true; }));
    runAction(done);
}

// Setting the match count to 0 makes the old records invalid, since the crush steps skip owners at
// or above the count.
void CrushLayer::refill() {
    setMatchCount(0);
    planRefill();
    doFall();
}

// Tries a single fall pass on occupancy flags alone, so no icon is created or moved and the queues
// stay as they are.
bool CrushLayer::needsFall() const {
    uint8_t canFall[kCells];
    fillCanFall(canFall);
    int32_t map[kCells];
    computeFallMap(canFall, map);
    // One pass on a copy of the occupancy: does any cell fill?
    struct Probe {
        std::array<bool, kCells> occupied{};
        bool isEmpty(int cell) const { return !occupied[size_t(cell)]; }
        void move(int from, int to, int) {
            occupied[size_t(from)] = false;
            occupied[size_t(to)] = true;
        }
        void enter(int col) { occupied[size_t(cellIndex(kRows - 1, col))] = true; }
    } probe;
    for (int index = 0; index < kCells; ++index) {
        probe.occupied[size_t(index)] = _grid[size_t(index)] != nullptr;
    }
    return runFallPass(map, probe);
}

// The flag is cleared as well as the icons, so new icons of this colour no longer arrive
// petrified. Anything that is not a colour is ignored.
void CrushLayer::unpetrifyColour(int colour) {
    if (!isColour(colour)) {
        return;
    }
    _petrifiedColours[size_t(colour)] = false;
    for (EleIcon* icon : _grid) {
        if (icon && icon->getType() == colour) {
            icon->hitPetrify();
        }
    }
}

// Starts at a random colour and walks on to the first that is not petrified. With 2 and 3
// petrified, a start at 2 goes to 3 and then 0, which is chosen. If all four are, the walk returns
// to its start and the result is -1 with nothing changed.
int CrushLayer::petrifyRandomColour() {
    const int start = randomInt(0, 3);
    int colour = start;
    while (_petrifiedColours[size_t(colour)]) {
        colour = (colour + 1) % 4;
        if (colour == start) {
            return -1;
        }
    }
    _petrifiedColours[size_t(colour)] = true;
    for (EleIcon* icon : _grid) {
        if (icon && icon->getType() == colour) {
            icon->setState(kPetrifyState);
        }
    }
    return colour;
}

// Mode 0 gives the state to the icons around the cell and does not use the count. Mode 1 makes
// that many random draws and does not use the cell; draws can repeat or meet an empty cell, so
// fewer icons may be reached. Other modes do nothing.
void CrushLayer::spreadState(int state, int count, int mode, BoardCell cell) {
    static const int kNeighbours[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                          {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    if (mode == 0) {
        for (const auto& offset : kNeighbours) {
            if (EleIcon* icon = getEleIcon(cell.row + offset[0], cell.col + offset[1])) {
                icon->setState(state);
            }
        }
    } else if (mode == 1) {
        for (int i = 0; i < count; ++i) {
            const int row = randomInt(0, kRows - 1);
            const int col = randomInt(0, kColumns - 1);
            if (EleIcon* icon = getEleIcon(row, col)) {
                icon->setState(state);
            }
        }
    }
}

namespace {

constexpr int kThornEyeKind = 4;
constexpr int kThornKind = 5;

} // namespace

// Acts for one kind only. A count of 2 or more replaces colour icons directly beside the cell, so
// at most four; a count of 1 replaces one random icon at the edge of the connected thorns.
void CrushLayer::spawnThorns(int kind, int type, int count, BoardCell cell) {
    if (kind != kThornEyeKind) {
        return;
    }
    auto replace = [this, type](EleIcon* old) {
        const BoardCell at = old->getCell();
        // The new icon is made before the old one is touched, so a failed creation leaves the cell
        // as it was. The cell was copied first because removal can destroy the old icon.
        EleIcon* thorn = EleIcon::create(type, 0);
        if (!thorn) {
            return false;
        }
        removeEffectIcon(old);
        old->removeFromParentAndCleanup(true);
        thorn->setRowCol(at.row, at.col);
        thorn->setPositionVec(getCellPosition(at.row, at.col));
        setEleIcon(at.row, at.col, thorn);
        addChildWithZ(thorn, 0);
        return true;
    };
    if (count >= 2) {
        static const int kOrthogonal[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        int placed = 0;
        for (const auto& offset : kOrthogonal) {
            if (placed >= count) {
                break;
            }
            EleIcon* icon = getEleIcon(cell.row + offset[0], cell.col + offset[1]);
            // An empty cell is read as type -1, which is no colour, so the later tests are not
            // reached with a null icon.
            if (isColour(icon ? icon->getType() : -1) && !icon->getState() && replace(icon)) {
                ++placed;
            }
        }
    } else if (count == 1) {
        int32_t marks[kCells] = {};
        markReachable(cell.row, cell.col, marks);
        std::vector<EleIcon*> reachable;
        for (int index = 0; index < kCells; ++index) {
            // Only cells holding a colour icon get the mark -1, so the pointers collected here are
            // not null.
            if (marks[index] == -1) {
                reachable.push_back(_grid[size_t(index)]);
            }
        }
        if (!reachable.empty()) {
            // The game's seeded generator, so that seeded runs repeat.
            replace(reachable[size_t(randomInt(0, int32_t(reachable.size()) - 1))]);
        }
    }
}

// Floods outward from the cell through icons of the two thorn kinds. 1 marks a thorn that was
// passed through, -1 a colour icon without a state that can be replaced, and -2 anything else. The
// table has to start at zero, since a nonzero mark means visited and ends the recursion.
void CrushLayer::markReachable(int row, int col, int32_t* marks) const {
    if (!isOnBoard(row, col) || marks[cellIndex(row, col)] != 0) {
        return;
    }
    int32_t& mark = marks[cellIndex(row, col)];
    const EleIcon* icon = getEleIcon(row, col);
    const SpecialEleRes* special = icon ? icon->getSpecial() : nullptr;
    if (special && (special->kind == kThornEyeKind || special->kind == kThornKind)) {
        mark = 1;
        markReachable(row + 1, col, marks);
        markReachable(row - 1, col, marks);
        markReachable(row, col + 1, marks);
        markReachable(row, col - 1, marks);
        return;
    }
    mark = icon && isColour(icon->getType()) && !icon->getState() ? -1 : -2;
}

// Draws up to 20 random cells and converts the first colour icon it meets. If none turns up, the
// board stays unchanged.
void CrushLayer::makeAnyColour() {
    for (int tries = 0; tries < 20; ++tries) {
        EleIcon* icon = getEleIcon(randomInt(0, kRows - 1), randomInt(0, kColumns - 1));
        if (icon && isColour(icon->getType())) {
            removeEffectIcon(icon);
            icon->changeType(kAnyColour, 0);
            return;
        }
    }
}

// The meaning of p depends on the state: for state 0 it is the number of cells to cover, for
// states 1 and 2 it selects a shape from 1 to 5. Other values do nothing.
void CrushLayer::coverRandomCells(int state, int p) {
    auto cover = [this, state](int row, int col) {
        EleIcon* icon = getEleIcon(row, col);
        return icon && icon->setState(state);
    };
    if (state == 0) {
        int laid = 0;
        // A draw that meets an empty cell or an icon that rejects the state uses up a try without
        // counting, so fewer than p cells may be covered.
        for (int tries = 0; tries < 20 && laid < p; ++tries) {
            laid += cover(randomInt(0, kRows - 1), randomInt(0, kColumns - 1)) ? 1 : 0;
        }
        return;
    }
    if (state != 1 && state != 2) {
        return;
    }
    switch (p) {
    case 1:
        for (int tries = 0; tries < 20; ++tries) {
            if (cover(randomInt(0, kRows - 1), randomInt(0, kColumns - 1))) {
                break;
            }
        }
        break;
    case 2: {
        const int row = randomInt(0, kRows - 1);
        const int col = randomInt(0, kColumns - 2);
        cover(row, col);
        cover(row, col + 1);
        break;
    }
    case 3: {
        // The middle of a diagonal of three stays off the border so that both ends fit. Around (3,
        // 4), direction -1 covers (2, 5), (3, 4) and (4, 3).
        const int row = randomInt(1, kRows - 2);
        const int col = randomInt(1, kColumns - 2);
        const int direction = randomInt(0, 1) == 0 ? 1 : -1;
        cover(row - 1, col - direction);
        cover(row, col);
        cover(row + 1, col + direction);
        break;
    }
    case 4: {
        const int row = randomInt(0, kRows - 2);
        const int col = randomInt(0, kColumns - 2);
        cover(row, col);
        cover(row + 1, col);
        cover(row, col + 1);
        cover(row + 1, col + 1);
        break;
    }
    case 5: {
        // A column of five starts at row 2 at the highest, because 2 + 4 = 6 is the top row.
        const int row = randomInt(0, 2);
        const int col = randomInt(0, kColumns - 1);
        for (int k = 0; k < 5; ++k) {
            cover(row + k, col);
        }
        break;
    }
    default:
        break;
    }
}

// The kind is an offset into the special types, so kind 0 places type 5. A type without a table
// record ends the call, and 20 draws limit the search when few cells qualify.
void CrushLayer::replaceRandomCells(int kind, int count) {
    const int type = kind + 5;
    const SpecialEleRes* special = ParamMgr::getInstance()->getSpecialEleRes(type);
    if (!special) {
        return;
    }
    int placed = 0;
    for (int tries = 0; tries < 20; ++tries) {
        int row = randomInt(1, 5);
        const int col = randomInt(1, 6);
        // Draws keep to rows 1..5 and columns 1..6, away from the border. A nonzero f0 moves the
        // piece to the top row, still in the drawn column.
        if (special->f0) {
            row = kRows - 1;
        }
        EleIcon* old = getEleIcon(row, col);
        // Only colour pieces without a state are replaced, so specials, covered icons and the
        // any-colour piece survive.
        if (old && !old->getState() && !old->getSpecial() && old->getType() != kAnyColour) {
            if (EleIcon* icon = EleIcon::create(type, 0)) {
                removeEffectIcon(old);
                old->removeFromParentAndCleanup(true);
                icon->setPositionVec(getCellPosition(row, col));
                addChildWithZ(icon, 0);
                icon->setRowCol(row, col);
                setEleIcon(row, col, icon);
                ++placed;
            }
        }
        if (placed >= count) {
            break;
        }
    }
}
