/*
 * Builds one board icon, either a colour piece with a level or a special element driven by a table
 * row, and carries it through its life: look, selection, movement, hits, round effects and
 * removal. The type picks the rules, an optional state lies on top of a colour and takes hits
 * first, and the special row decides what the element does when rounds pass or it breaks. The
 * picture is an armature borrowed from a display pool and handed back when the icon changes or
 * dies. The icon keeps the board's list of effect icons in step with its own state and special,
 * and reports mission progress, tips and flying effects to the board's listener. Several calls may
 * take the icon off the board, so their results must be read before it is used again.
 */
#include "board/EleIcon.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "board/BoardListener.h"
#include "board/BoardSnapshot.h"
#include "board/CrushLayer.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "widgets/RoundTag.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

// Types from here to 15 are specials; their animation names count from zero, so type 7 uses index
// 2.
constexpr int kFirstSpecial = 5;
constexpr int kKindStone = 3;
constexpr int kKindKey = 8;
constexpr int kKindSlate = 9;
constexpr int kPetrifyState = 3;
constexpr int kTipSpecial = 5; // the save data's tip flag of "guide_tip_5"
constexpr float kSpecialTipSeconds = 3.0f;
constexpr int kEffectZ = 2;

bool isSpecialType(int type) {
    return type >= kFirstSpecial && type <= 15;
}

// The colours, the any-colour piece and the specials; a tutorial script or a table may name others.
bool isKnownType(int type) {
    return type >= 0 && type <= 15;
}

// A format with a single %d ignores the second number, so callers pass 0 there. Text beyond 63
// characters is cut.
std::string formatted(const char* format, int a, int b) {
    char text[64];
    snprintf(text, sizeof(text), format, a, b);
    return text;
}

// Removes a one-shot effect armature from its parent when its movement completes.
void removeWhenDone(GameArmtr* effect) {
    mosaic::Armature* armature = effect->getArmature();
    if (!armature) {
        effect->removeFromParent();
        return;
    }
    // The removal is run as an action, so the effect does not leave its parent in the middle of
    // its own armature's callback.
    armature->getAnimation()->setMovementEventCallFunc(
        [effect](mosaic::Armature*, mosaic::MovementEventType type, const std::string&) {
            if (type == mosaic::COMPLETE) {
                effect->runAction(RemoveSelf::create());
            }
        });
}

} // namespace

// The result is autoreleased, so the caller must add it to a parent or retain it. Null comes back
// for an unknown type or a special without a table row.
EleIcon* EleIcon::create(int type, int level) {
    auto* icon = new (std::nothrow) EleIcon();
    if (icon && icon->init(type, level)) {
        icon->autorelease();
        return icon;
    }
    delete icon;
    return nullptr;
}

// Builds the movement name from the family, the level and the kind, which also indexes the two
// name tables. Family 4 belongs to the any-colour piece, so roles above 3 move up by one: role 4
// at level 0 idles as "idle_5_1". Petrified names carry no level. Specials and unknown kinds give
// an empty string, which callers take as nothing to play.
std::string EleIcon::getEleAniName(int type, int level, bool petrified, int kind) {
    int family = type;
    if (type == board::kAnyColour) {
        family = 4;
    } else if (board::isColour(type)) {
        const int roleId = CrushLayer::currentListener().roleOfColour(type);
        family = roleId > 3 ? roleId + 1 : roleId;
    } else {
        return {};
    }
    static const char* const kPlain[] = {"idle_%d_%d", "miss_%d_%d", "touch_%d_%d"};
    static const char* const kStone[] = {"shihua_%d", "shihua_miss_%d", "shihua_touch_%d"};
    if (kind < kIdle || kind > kTouch) {
        return {};
    }
    return petrified ? formatted(kStone[kind], family, 0) : formatted(kPlain[kind], family, level + 1);
}

EleIcon::~EleIcon() {
    // Still a child here: the node's own destructor detaches it, and the pool keeps it.
    if (_armature && DisplayPool::hasInstance()) {
        DisplayPool::getInstance()->giveBack(_armature);
    }
    _armature = nullptr;
    // The key's glow and marker are children of the board, not of the icon, so they would stay on
    // screen if they were not removed here. A colour's background is the icon's own child and goes
    // with it.
    if (_isKeyGlow && _background) {
        _background->removeFromParent();
    }
    TS_SAFE_RELEASE_NULL(_background);
    if (_keyMarker) {
        _keyMarker->removeFromParent();
    }
    TS_SAFE_RELEASE_NULL(_keyMarker);
}

// The special row is looked up before the armature is taken, because the row decides which pool
// kind is used and which movement starts. State and background come last, as they build on the
// finished look.
bool EleIcon::init(int type, int level) {
    if (!Node::init()) {
        return false;
    }
    if (!isKnownType(type)) {
        log("board: no element of type %d; no icon is made", type);
        return false;
    }
    _type = type;
    _level = level;
    if (isSpecialType(type)) {
        _special = ParamMgr::getInstance()->getSpecialEleRes(type);
        if (!_special) {
            return false;
        }
    }
    takeArmature();
    if (_special) {
        setUpSpecial();
        if (_special->kind == 2 || _special->kind == 3 || _special->kind == 7) {
            showTipOnce();
        }
    } else if (board::isColour(type)) {
        const CrushLayer* board = CrushLayer::getInstance();
        // An icon entering while its colour is petrified must match the rest of that colour, so it
        // starts in the petrify state.
        if (board && board->isColourPetrified(type)) {
            setState(kPetrifyState);
        }
    }
    updateBackground();
    playCreateAnim();
    return true;
}

// Starts the countdown, the badge and the effect-list entry of a freshly set special. Rounds of -1
// mean no countdown and no badge. Keys and slates stay out of the effect list.
void EleIcon::setUpSpecial() {
    setRounds(_special->rounds);
    _hitCount = 0;
    if (_special->rounds != -1) {
        if (RoundTag* tag = RoundTag::create(0, _special->rounds)) {
            tag->setPositionXY(12.0f, -14.0f);
            addChild(tag);
            _roundTag = tag;
        }
    }
    if (_special->kind != kKindKey && _special->kind != kKindSlate) {
        if (CrushLayer* board = CrushLayer::getInstance()) {
            board->addEffectIcon(this);
        }
    }
    // The stone remembers which colour it petrified so that hit() can free that same colour when
    // the stone breaks. The value is -1 when there was no colour left to petrify, and freeing -1
    // does nothing.
    if (_special->c == 2 && _special->kind == kKindStone) {
        playEffectFile("shihua.ogg", false);
        CrushLayer* board = CrushLayer::getInstance();
        _linkedColour = board ? board->petrifyRandomColour() : -1;
    }
}

// If the pool has nothing to give, the icon lives on without a picture, which is why the other
// methods test _armature before playing anything.
void EleIcon::takeArmature() {
    const int kind = _special ? GameArmtr::kKindSpecialIcon : GameArmtr::kKindCrushIcon;
    _armature = static_cast<GameArmtr*>(DisplayPool::getInstance()->take(kind));
    if (!_armature) {
        return;
    }
    addChild(_armature);
    if (_special) {
        _armature->playAnimation(formatted("daiji_%d_0", _type - kFirstSpecial, 0));
    } else {
        playLoopedMovement(kIdle);
    }
}

void EleIcon::giveArmatureBack() {
    if (!_armature) {
        return;
    }
    GameArmtr* armature = _armature;
    _armature = nullptr;
    // Kept by the pool before the icon lets go of it.
    if (DisplayPool::hasInstance()) {
        DisplayPool::getInstance()->giveBack(armature);
    }
    armature->removeFromParentAndCleanup(true);
}

// Specials are skipped because their movements have their own names, set in takeArmature and
// updateSpecialLook.
void EleIcon::playLoopedMovement(int kind) {
    if (_armature && !_special) {
        const std::string name = getEleAniName(_type, _level, isPetrified(), kind);
        if (!name.empty()) {
            _armature->playAnimation(name);
        }
    }
}

void EleIcon::showTipOnce() {
    UserData* save = UserData::getInstance();
    if (!save || save->current().tipsGuide[kTipSpecial]) {
        return;
    }
    // The saved flag is set only after the listener has really shown the tip, so a refused tip can
    // come up again with a later special.
    if (!CrushLayer::currentListener().sayTip("guide_tip_5", kSpecialTipSeconds)) {
        return;
    }
    save->current().tipsGuide[kTipSpecial] = true;
    save->saveAll(true);
}

// Turns the icon into another type in place, keeping its node and cell. The old special and state
// are cleared while _type still holds the old value, since clearSpecial reads it for mission
// progress. The new armature can be taken only after the old one went back, or the pointer to it
// would be lost.
void EleIcon::changeType(int type, int level) {
    if (!isKnownType(type)) {
        log("board: no element of type %d; the icon at (%d, %d) stays as it is", type, _cell.row, _cell.col);
        return;
    }
    clearSpecial();
    removeState();
    giveArmatureBack();
    // The old special's countdown badge goes with its look.
    if (_roundTag) {
        _roundTag->removeFromParent();
        _roundTag = nullptr;
    }
    const SpecialEleRes* special =
        isSpecialType(type) ? ParamMgr::getInstance()->getSpecialEleRes(type) : nullptr;
    if (isSpecialType(type) && !special) {
        log("board: no special element row for type %d; the icon at (%d, %d) stays a colour", type, _cell.row,
            _cell.col);
        // Without a table row the icon keeps its own colour; a former special or any-colour piece
        // has none to keep and becomes colour 0.
        type = board::isColour(_type) ? _type : 0;
    }
    _type = type;
    _level = level;
    _special = special;
    takeArmature();
    if (_special) {
        setUpSpecial();
    } else if (board::isColour(type)) {
        const CrushLayer* board = CrushLayer::getInstance();
        if (board && board->isColourPetrified(type)) {
            setState(kPetrifyState);
        }
    }
    updateBackground();
    GameArmtr* effect = GameArmtr::createCreateEffect();
    if (effect) {
        addEffectOnIcon(effect, "create1");
    }
}

void EleIcon::addEffectOnIcon(GameArmtr* effect, const std::string& movement) {
    addChildWithZ(effect, kEffectZ);
    effect->playAnimation(movement);
    removeWhenDone(effect);
}

// Raises the icon after a big match: levels 1 and 2 are stored as they are, 3 or more makes it the
// any-colour piece at level 0, and 0 or less leaves type and level alone. Type and level change at
// once, so board logic sees the new piece immediately; only the animation waits for the delay.
void EleIcon::doAddLv(bool keepState, int level, float delaySeconds) {
    if (!keepState && _state && _state->f1) {
        removeState();
    }
    if (level >= 3) {
        _type = board::kAnyColour;
        _level = 0;
    } else if (level >= 1) {
        _level = level;
    }
    auto show = [this] {
        playIdleAnim();
        if (GameArmtr* effect = GameArmtr::createCreateEffect()) {
            addEffectOnIcon(effect, "create1");
        }
    };
    if (delaySeconds > 0.0f) {
        runAction(Sequence::create(DelayTime::create(delaySeconds), CallFunc::create(show)));
    } else {
        show();
    }
    updateBackground();
}

// Without a delay the icon leaves its parent inside this call and may be destroyed, so callers
// must not touch its members afterwards.
void EleIcon::doRemove(float delaySeconds, bool cleanup) {
    if (delaySeconds > 0.0f) {
        runAction(Sequence::create(DelayTime::create(delaySeconds), RemoveSelf::create(cleanup)));
    } else {
        removeFromParentAndCleanup(cleanup);
    }
}

void EleIcon::moveToCell(int mode, int row, int col, float delaySeconds, float durationSeconds) {
    const CrushLayer* board = CrushLayer::getInstance();
    const Vec2 target = board ? board->getCellPosition(row, col) : getPosition();
    // With a mode of 0 or more, an icon bound for the last row (6 of 0..6) does not slide: it is
    // placed in its cell at once and its armature stays hidden for delay plus duration, the time a
    // move would have taken.
    if (mode >= 0 && row == board::kRows - 1) {
        setPositionVec(target);
        if (_armature) {
            _armature->setVisible(false);
            GameArmtr* armature = _armature;
            runAction(Sequence::create(DelayTime::create(delaySeconds + durationSeconds),
                                       CallFunc::create([armature] { armature->setVisible(true); })));
        }
        return;
    }
    if (delaySeconds > 0.0f) {
        runAction(Sequence::create(DelayTime::create(delaySeconds), MoveTo::create(durationSeconds, target)));
    } else {
        runAction(MoveTo::create(durationSeconds, target));
    }
}

void EleIcon::select() {
    playLoopedMovement(kTouch);
    playEffectFile("dianji.ogg", false);
}

void EleIcon::unselect() {
    playIdleAnim();
}

void EleIcon::playIdleAnim() {
    playLoopedMovement(kIdle);
}

// The petrified flag is passed in because crushByMatch may already have removed the state. The
// returned half second is fixed and equals the delay crushByMatch waits before removal.
float EleIcon::playMissAnim(bool petrified) {
    if (_armature && _type >= 0 && _type <= board::kAnyColour) {
        const std::string name = getEleAniName(_type, _level, petrified, kMiss);
        if (!name.empty()) {
            _armature->playAnimation(name);
        }
    }
    return 0.5f;
}

// Plain level 0 colours appear without an effect. Upgraded colours and the any-colour piece share
// one, and specials 5 to 13 have their own, so type 9 plays "shengcheng_4"; types 14 and 15 play
// none.
void EleIcon::playCreateAnim() {
    if (board::isColour(_type) && _level == 0) {
        return;
    }
    if (board::isColour(_type) || _type == board::kAnyColour) {
        if (GameArmtr* effect = GameArmtr::createCreateEffect()) {
            addEffectOnIcon(effect, "create1");
        }
    } else if (_type >= kFirstSpecial && _type <= 13) {
        if (GameArmtr* effect = GameArmtr::createSpecialIconEx()) {
            addEffectOnIcon(effect, formatted("shengcheng_%d", _type - kFirstSpecial, 0));
        }
    }
}

// Does nothing for specials or while a state is still on the icon. Effect and particles are added
// to the board at the icon's position, so they play on after the icon has gone.
void EleIcon::playCrushAnim(int variant) {
    if (_type < 0 || _type > board::kAnyColour || _state) {
        return;
    }
    CrushLayer* board = CrushLayer::getInstance();
    if (!board) {
        return;
    }
    auto* effect = static_cast<GameArmtr*>(DisplayPool::getInstance()->take(GameArmtr::kKindCrushEffect));
    if (effect) {
        effect->setPositionVec(getPosition());
        board->addChildWithZ(effect, kEffectZ);
        effect->playAnimation(formatted("crush_%d", variant + 1, 0));
        if (mosaic::Armature* armature = effect->getArmature()) {
            // This armature came from the pool, so it ends through the board's handler, which
            // returns it, and not through removeWhenDone.
            armature->getAnimation()->setMovementEventCallFunc(
                [board](mosaic::Armature* a, mosaic::MovementEventType type, const std::string& name) {
                    board->onEffectArmatureEvent(a, type, name);
                });
        }
    }
    if (variant == 0 || variant == 2 || variant == 3) {
        PlistCache* cache = PlistCache::getInstance();
        const ValueMap particles = cache->get("crush_1");
        if (!particles.empty()) {
            if (ParticleSystemQuad* system =
                    ParticleSystemQuad::create(particles, cache->directoryOf("crush_1"))) {
                system->setAutoRemoveOnFinish(true);
                system->setPositionVec(getPosition());
                board->addChildWithZ(system, kEffectZ);
            }
        }
    }
}

// The delayed effect runs as an action of the icon, so it shows only if the icon is still on the
// board by then.
void EleIcon::playCleanAnim(float delaySeconds, int variant) {
    if (delaySeconds > 0.0f) {
        runAction(Sequence::create(DelayTime::create(delaySeconds),
                                   CallFunc::create([this, variant] { playCleanEffect(variant); })));
    } else {
        playCleanEffect(variant);
    }
}

void EleIcon::playCleanEffect(int variant) {
    static const char* const kMovements[] = {"clean1", "addlv", "clean2", "clean3"};
    CrushLayer* board = CrushLayer::getInstance();
    if (!board || variant < 0 || variant > 3) {
        return;
    }
    if (GameArmtr* effect = GameArmtr::createIconSkillEffect()) {
        effect->setPositionVec(getPosition());
        board->addChildWithZ(effect, kEffectZ);
        effect->playAnimation(kMovements[variant]);
        removeWhenDone(effect);
    }
}

// Chooses what lies behind the icon: a frame for levels 1 and 2 or the any-colour piece, a glowing
// column for a key, nothing otherwise. _background serves both uses, and _isKeyGlow tells whether
// it currently hangs on the board or on the icon.
void EleIcon::updateBackground() {
    const char* frame = nullptr;
    if (_type == board::kAnyColour) {
        frame = "crush_ele_bg_4.png";
    } else if (board::isColour(_type) && (_level == 1 || _level == 2)) {
        frame = _level == 1 ? "crush_ele_bg_2.png" : "crush_ele_bg_3.png";
    } else if (_special && _special->kind == kKindKey) {
        if (_background) {
            return;
        }
        CrushLayer* board = CrushLayer::getInstance();
        if (!board) {
            return;
        }
        _background = Sprite::createWithSpriteFrameName("crush_ele_key_bg.png");
        _keyMarker = Sprite::createWithSpriteFrameName("tag_col.png");
        if (!_background || !_keyMarker) {
            log("board: the key's column frames are not loaded");
            // Neither sprite has been retained yet, so dropping the pointers is enough; the
            // autorelease pool frees whichever one was created.
            _background = _keyMarker = nullptr;
            return;
        }
        // The board owns these sprites as children; the icon's own references keep its pointers
        // valid until it releases them.
        _background->retain();
        _keyMarker->retain();
        _isKeyGlow = true;
        _background->setScaleY(1.8f);
        board->addChildWithZ(_background, 1);
        _background->runAction(
            RepeatForever::create(Sequence::create(FadeTo::create(1.0f, 100), FadeTo::create(1.0f, 255))));
        const Node* boardNode = board->getBoardNode();
        const float boardY = boardNode ? boardNode->getPositionY() : 0.0f;
        _keyMarker->setPositionVec(Vec2(getPositionX(), boardY - 260.0f));
        board->addChildWithZ(_keyMarker, 1);
        _keyMarker->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(1.0f, Vec2(0.0f, -10.0f)), MoveBy::create(1.0f, Vec2(0.0f, 10.0f)))));
        // Places the glow right away, as the timer's first tick would come only later and the
        // sprite has no position yet.
        followKeyColumn(0.0f);
        scheduleCallback([this](float dt) { followKeyColumn(dt); }, 1.0f / 60.0f, Timer::kRepeatForever, 0.0f,
                         "key_column");
        return;
    }
    if (_isKeyGlow) {
        unscheduleKey("key_column");
        if (_background) {
            _background->removeFromParent();
        }
        if (_keyMarker) {
            _keyMarker->removeFromParent();
        }
        TS_SAFE_RELEASE_NULL(_keyMarker);
        _isKeyGlow = false;
    }
    // Level 0 colours and specials other than keys end here; the release balances the retain made
    // when the sprite was created.
    if (!frame) {
        if (_background) {
            _background->removeFromParent();
        }
        TS_SAFE_RELEASE_NULL(_background);
        return;
    }
    if (!_background) {
        _background = Sprite::createWithSpriteFrameName(frame);
        if (!_background) {
            log("board: frame '%s' is not loaded", frame);
            return;
        }
        _background->retain();
        addChildWithZ(_background, -1);
    } else {
        _background->setSpriteFrame(frame);
    }
}

// The glow takes the icon's x and the board node's y, so it covers the column while the key moves.
// Only the marker's x is set, leaving its y to the bobbing action.
void EleIcon::followKeyColumn(float /*dt*/) {
    const CrushLayer* board = CrushLayer::getInstance();
    if (!board || !_background || !_keyMarker) {
        return;
    }
    const Node* boardNode = board->getBoardNode();
    const float x = getPositionX();
    _background->setPositionVec(Vec2(x, boardNode ? boardNode->getPositionY() : 0.0f));
    _keyMarker->setPositionX(x);
}

// Pictures count down as hits add up: with pictureNo 3, setState shows number 2, the first hit
// gives 3 - 1 - 1 = 1 and the second 0. The third hit removes the state, so no picture is needed
// for it.
void EleIcon::updateStatePicture() {
    if (!_state || _state->frameCount < 1 || _state->pictureNo <= 1 || !_statePicture) {
        return;
    }
    char name[96];
    snprintf(name, sizeof(name), "%s_%d.png", _state->name.c_str(), _state->pictureNo - _hitCount - 1);
    _statePicture->setSpriteFrame(name);
}

// The second number is the hit count, so type 8 after one hit shows "daiji_3_1". At the final
// count the look is left alone, because the element is about to go.
void EleIcon::updateSpecialLook() {
    if (_special && _special->f2 && _hitCount != _special->a && _armature) {
        _armature->playAnimation(formatted("daiji_%d_%d", _type - kFirstSpecial, _hitCount));
    }
}

// Puts a state on a colour icon; other types refuse it. A present state gives way only to a
// strictly higher rank, so setting the same state twice fails and keeps the hits counted so far.
bool EleIcon::setState(int id) {
    if (!board::isColour(_type)) {
        return false;
    }
    const ElementStateRes* row = ParamMgr::getInstance()->getStateRes(id);
    if (!row || (_state && _state->rank >= row->rank)) {
        return false;
    }
    CrushLayer* board = CrushLayer::getInstance();
    // The entry of the state being replaced goes first, since a new one may be added below and the
    // icon would otherwise be listed twice. Petrify is left out because it has no entry.
    if (board && ((_special && _special->kind != kKindKey && _special->kind != kKindSlate) ||
                  (_state && _state->id != kPetrifyState))) {
        board->removeEffectIcon(this);
    }
    _state = row;
    _hitCount = 0;
    // A state without frames has no picture of its own. It shows through the armature, so the idle
    // movement is started again, now under the petrified name if the new state petrifies.
    if (row->frameCount < 1) {
        playLoopedMovement(kIdle);
        if (_statePicture) {
            _statePicture->removeFromParent();
            _statePicture = nullptr;
        }
    } else {
        char name[96];
        snprintf(name, sizeof(name), "%s_%d.png", row->name.c_str(), row->pictureNo - 1);
        if (!_statePicture) {
            _statePicture = Sprite::createWithSpriteFrameName(name);
            if (_statePicture) {
                addChildWithZ(_statePicture, 1);
            } else {
                log("board: state picture '%s' is not loaded", name);
            }
        } else {
            _statePicture->stopAllActions();
            _statePicture->setSpriteFrame(name);
            _statePicture->setVisible(true);
        }
        if (_statePicture && row->frameCount >= 2) {
            if (Animation* frames = createFrameAnimation(row->name, row->frameCount, false, 0.1f)) {
                _statePicture->runAction(RepeatForever::create(Animate::create(frames)));
            }
        }
        if (row->id == 1 || row->id == 2) {
            if (GameArmtr* effect = GameArmtr::createSpecialIconEx()) {
                addEffectOnIcon(effect, "fadong_2_6");
            }
        }
    }
    const bool plain = !_special || _special->kind == kKindKey || _special->kind == kKindSlate;
    // A petrified plain icon has no round effect to run and stays out of the list; other states
    // are listed.
    if (board && !(plain && row->id == kPetrifyState)) {
        board->addEffectIcon(this);
    }
    return true;
}

void EleIcon::removeState() {
    if (!_state) {
        return;
    }
    const int id = _state->id;
    // Cleared before the idle movement starts, because the movement's name depends on isPetrified.
    // The id was saved above for the mission counts.
    _state = nullptr;
    playLoopedMovement(kIdle);
    if (id == 2) {
        CrushLayer::currentListener().addMissionProgress(7, 1);
    } else if (id == 1) {
        CrushLayer::currentListener().addMissionProgress(6, 1);
    }
    if (_statePicture) {
        _statePicture->removeFromParent();
        _statePicture = nullptr;
    }
    if (CrushLayer* board = CrushLayer::getInstance()) {
        board->removeEffectIcon(this);
    }
}

// Drops the special's rules and its effect-list entry but leaves _type, the armature and the badge
// to the caller. Type 10 counts for mission 8 however it is cleared.
void EleIcon::clearSpecial() {
    if (!_special) {
        return;
    }
    if (_type == 10) {
        CrushLayer::currentListener().addMissionProgress(8, 1);
    }
    _special = nullptr;
    if (CrushLayer* board = CrushLayer::getInstance()) {
        board->removeEffectIcon(this);
    }
}

bool EleIcon::isCollectible() const {
    return _special && _special->f1;
}

bool EleIcon::canMatch() const {
    return !_state || _state->f2;
}

// Judged by the row's b value, not by its id, so a state with another id can petrify as well.
bool EleIcon::isPetrified() const {
    return _state && _state->b == 2;
}

// Applies one hit and answers whether a state or special broke. A state takes the hit first and
// shields what is below; strength under the threshold does nothing. At the threshold the count
// grows by 1, above it by the surplus plus 1, capped at the limit. With a = 1 and pictureNo = 3, a
// hit of 2 adds 2 and the state holds; a further hit of 1 reaches 3 and removes it.
bool EleIcon::hit(int strength, float delaySeconds) {
    if (_state) {
        if (strength < _state->a) {
            return false;
        }
        playCleanAnim(delaySeconds, 0);
        _hitCount = strength == _state->a ? _hitCount + 1
                                          : std::min(_state->pictureNo, _hitCount + strength - _state->a + 1);
        if (_hitCount >= _state->pictureNo) {
            removeState();
            return true;
        }
        updateStatePicture();
        return false;
    }
    if (!_special || strength < _special->b) {
        return false;
    }
    playCleanAnim(delaySeconds, _special->kind == kKindKey ? 3 : 0);
    // A table's -1 needs no more than the first counted hit.
    const int limit = std::max(_special->a, 1);
    _hitCount =
        strength == _special->b ? _hitCount + 1 : std::min(limit, _hitCount + strength - _special->b + 1);
    if (_special->f2) {
        updateSpecialLook();
    }
    if (_hitCount < limit) {
        return false;
    }
    // Elements with c of 3 act when broken. This must come before clearSpecial, since fireEffect
    // returns at once without a special row.
    if (_special->c == 3) {
        fireEffect();
    }
    if (_special->c == 2 && _special->kind == kKindStone) {
        if (CrushLayer* board = CrushLayer::getInstance()) {
            board->unpetrifyColour(_linkedColour);
        }
    }
    clearSpecial();
    // Leaving at once stops the icon's effects too: a paused effect would outlive it.
    doRemove(delaySeconds, delaySeconds <= 0.0f);
    // The removal above may already have destroyed the icon, so nothing here reads its members.
    return true;
}

// Answers true when the match takes the icon off the board. Specials are untouched by matches. A
// state with f1 goes together with the icon, while one with f0 absorbs the match as a single hit
// and the icon stays, even if that hit broke the state.
bool EleIcon::crushByMatch() {
    if (_special) {
        return false;
    }
    bool petrified = false;
    if (_state) {
        // Read before removeState, which would make the icon look unpetrified and pick the wrong
        // vanish movement.
        petrified = isPetrified();
        if (_state->f1) {
            removeState();
        } else if (_state->f0) {
            hit(_state->a, 0.0f);
            return false;
        }
    }
    playMissAnim(petrified);
    doRemove(0.5f, false);
    return true;
}

// A match beside a special strikes with exactly its own threshold, so it counts as one hit
// whatever the table asks. Specials that can fall (f0) and slates ignore it.
bool EleIcon::hitByNeighbour() {
    if (!_special || _special->f0 || _special->kind == kKindSlate) {
        return false;
    }
    return hit(_special->b, 0.0f);
}

// The large strength fills the count in one go: with a = 2 and b = 1 it becomes min(2, 0 + 999) =
// 2, and the element breaks at once.
bool EleIcon::collect() {
    return isCollectible() && hit(999, 0.0f);
}

// For a special its own flag decides alone; a colour falls unless its state forbids it.
bool EleIcon::canFall() const {
    if (_special) {
        return _special->f0;
    }
    return !_state || _state->f3;
}

// Mirrors the thresholds of hit() without changing anything, including the state's precedence over
// the special. A plain colour icon answers false.
bool EleIcon::canBeHitBy(int strength) const {
    if (_state) {
        return strength >= _state->a;
    }
    return _special && strength >= _special->b;
}

// Counts as one hit at the state's own threshold, so a petrify state with several pictures needs
// more than one call.
void EleIcon::hitPetrify() {
    if (_state && _state->b == 2) {
        hit(_state->a, 0.0f);
    }
}

namespace {

// Null means the element fires without a sound, as types 10 and 12 to 15 do.
const char* fireSound(int type) {
    switch (type) {
    case 5:
        return "zhadan.ogg";
    case 6:
        return "huoshan.ogg";
    case 7:
        return "leidian.ogg";
    case 8:
        return "shihua.ogg";
    case 9:
        return "jingji.ogg";
    case 11:
        return "bingfeng.ogg";
    default:
        return nullptr;
    }
}

} // namespace

// Runs one round for the icon and answers true when it has left the board, after which the caller
// must not use it. A state comes first: while one is on, the special neither counts down nor
// fires.
bool EleIcon::tickRound() {
    if (_state) {
        if (_state->b == 0) {
            sendFlyWeak(0, board::isColour(_type) ? _type : 0);
        }
        return false;
    }
    if (!_special) {
        return false;
    }
    if (_roundsTotal != -1) {
        --_roundsLeft;
        if (auto* tag = dynamic_cast<RoundTag*>(_roundTag)) {
            tag->setRound(_roundsLeft);
        }
    }
    // c of 0 fires every round, c of 1 only when the countdown ends. With 3 rounds and c of 1 the
    // count goes 2, 1, 0, and the element fires on the third call and then leaves.
    if (_special->c == 0 || (_special->c == 1 && _roundsLeft == 0)) {
        playFireAnim();
        fireEffect();
    }
    if (_roundsTotal != -1 && _roundsLeft == 0) {
        clearSpecial();
        removeFromParentAndCleanup(true);
        return true;
    }
    return false;
}

// Carries out the special's action, chosen by the row's d. It reads the row and the icon's cell,
// so it has to run before the special is cleared or the icon removed.
void EleIcon::fireEffect() {
    if (!_special) {
        return;
    }
    if (const char* sound = fireSound(_type)) {
        playEffectFile(sound, false);
    }
    CrushLayer* board = CrushLayer::getInstance();
    switch (_special->d) {
    case 0:
        // One flying effect for each of the four slots; types other than 5 and 7 send none.
        for (int slot = 0; slot < 4; ++slot) {
            if (_type == 7) {
                sendFlyWeak(2, slot);
            } else if (_type == 5) {
                sendFlyWeak(1, slot);
            }
        }
        break;
    case 1:
    case 2:
        if (board) {
            // d minus 1 is the spread mode: 1 gives mode 0, the neighbours of this cell, and 2
            // gives mode 1, g random cells.
            board->spreadState(_special->e, _special->g, _special->d - 1, _cell);
        }
        break;
    case 3:
        if (board) {
            // Total equals left plus 1 only on the first round. With 5 rounds the first call has 4
            // left and asks for 8, which covers up to four neighbours; later rounds ask for 1 and
            // grow a single thorn.
            board->spawnThorns(_special->kind, _special->e, _roundsTotal == _roundsLeft + 1 ? 8 : 1, _cell);
        }
        break;
    case 4:
        sendFlyWeak(3, -1);
        break;
    case 5:
        CrushLayer::currentListener().onKeyFired(board);
        break;
    default:
        break;
    }
}

// The start point is the icon's anchor in world space, so the listener can place the flight
// without knowing the board's coordinates.
void EleIcon::sendFlyWeak(int kind, int slot) {
    CrushLayer::currentListener().sendFlyWeak(kind, slot, convertToWorldSpaceAR(Vec2::ZERO));
}

// Played on the board, because tickRound may remove the icon in the same call and a child effect
// would vanish with it. Type 6 plays "fadong_1_1".
void EleIcon::playFireAnim() {
    CrushLayer* board = CrushLayer::getInstance();
    if (!board || !_special) {
        return;
    }
    if (GameArmtr* effect = GameArmtr::createSpecialIconEx()) {
        effect->setPositionVec(getPosition());
        board->addChildWithZ(effect, kEffectZ);
        effect->playAnimation(formatted("fadong_1_%d", _type - kFirstSpecial, 0));
        removeWhenDone(effect);
    }
}
