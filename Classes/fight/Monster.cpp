/*
 * Runs one enemy of the fight: its countdown, strikes, states, damage, death and rewards.
 * doRound() counts down and at zero starts the current entry of the record's attack list; events
 * of the figure then lead through useBoardSkill() to endAttAnim(), which strikes again or moves on
 * through nextLogic(). Damage from hurtByRole() and from the states in tickBuffs() meets in
 * hurt(), which calls doDead() at zero HP. Where an attack, change or death movement is missing,
 * afterMissingMovement() takes the place of its events, so that the sequence does not wait for
 * them.
 */
#include "fight/Monster.h"

#include <algorithm>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "board/CrushLayer.h"
#include "data/AchieveMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "fight/BalanceFormulas.h"
#include "fight/DropItem.h"
#include "fight/FightLayer.h"
#include "fight/FightListener.h"
#include "fight/FightMode.h"
#include "fight/FightSceneListener.h"
#include "fight/Player.h"
#include "fight/RoleDialog.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "rewards/BoxRules.h"
#include "rewards/PopRewardLayer.h"
#include "ui/LoadingBar.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxProgressTo.h"
#include "widgets/RoundTag.h"
#include "widgets/SoundsMgr.h"

using tessel::log;
using tessel::Vec2;

namespace {

constexpr float kStepSeconds = 0.3f;
constexpr int kHold = 6;
constexpr int kLastDamageKind = 7;
constexpr int kBuffPoolType = 3;
constexpr uint8_t kShadowOpacity = 204;
constexpr float kCoinDelaySeconds = 0.5f;
constexpr int kBoxPopupZOrder = 10;
constexpr float kBarSeconds = 0.25f;
const Vec2 kDialogOffset{-150.0f, 100.0f};
// Over the party's figures (z 0 in the fight field), under the field's tips and numbers.
constexpr int kSpeakingZ = 1;

int fightMode() {
    return FightLayer::currentLevel().mode;
}

int partyPos() {
    const FightLayer* field = FightLayer::getInstance();
    return field ? field->getPartyPos() : -1;
}

bool startsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

Monster* Monster::create(int id, int indexInGroup) {
    auto* monster = new (std::nothrow) Monster();
    if (monster && monster->init(id, indexInGroup)) {
        monster->autorelease();
        return monster;
    }
    delete monster;
    return nullptr;
}

Monster::~Monster() {
    hideDialog();
    // The figure's callbacks hold a plain pointer to this monster, so they are cleared in case
    // something else keeps the figure alive longer.
    if (_armature && _armature->getArmature()) {
        mosaic::ArmatureAnimation* animation = _armature->getArmature()->getAnimation();
        animation->setMovementEventCallFunc(nullptr);
        animation->setFrameEventCallFunc(nullptr);
    }
    // The record is null when init() failed before finding one. A boss resets the level's boss bar
    // here, even if it leaves without being killed.
    if (_record && _record->typeId == kTypeBoss) {
        if (FightListener* level = FightLayer::currentListener()) {
            level->setBossHp(0.0f, 0.0f);
        }
    }
}

bool Monster::init(int id, int indexInGroup) {
    if (!tessel::Node::init()) {
        return false;
    }
    ParamMgr* params = ParamMgr::getInstance();
    _record = params->getMonster(id);
    if (!_record) {
        return false;
    }
    // currentCode() indexes the list unchecked and nextLogic() takes a remainder by its size, so
    // an empty list must be refused here.
    if (_record->attacks.empty()) {
        log("monster: record %d has no attack logic; not made", id);
        return false;
    }
    for (const MonsterDefence& defence : _record->defences) {
        // Only reported here: hurt() passes over such an entry through its own range test.
        if (defence.id < 0 || defence.id > kLastDamageKind) {
            log("monster: record %d has a def entry for kind %d, outside 0..7; skipped", id, defence.id);
        }
    }
    _id = id;
    _indexInGroup = indexInGroup;
    _logicIndex = 0;
    _countdown = _record->attacks[0].round;

    const FightLayer* field = FightLayer::getInstance();
    const StandardTeam team = field ? *field->getStandardTeam() : StandardTeam{};
    _maxHp = monsterMaxHp(*_record, team);
    _attack = monsterAttack(*_record, team);
    const int mode = fightMode();
    if (mode == kEndlessMode && field) {
        // The floor is divided as an integer, so strength rises in steps of ten floors: floor 25
        // gives f = 2, hence HP times 2.2 and attack times 1.8.
        const int f = std::max(0, field->getEndlessFloor()) / 10;
        _maxHp *= 1.0f + 0.6f * static_cast<float>(f);
        _attack *= 1.0f + 0.4f * static_cast<float>(f);
    }
    FightListener* level = FightLayer::currentListener();
    if ((mode == kStageMode || mode == kHardMode) && _record->typeId == kTypeNormal && level &&
        FightLayer::currentLevel().stageId != 0) {
        // Replaces only the first countdown; from the next entry on, nextLogic() takes the rounds
        // from the record.
        _countdown = randomInt(2, 4);
    }
    _hp = _maxHp;
    _skillTable = id;

    _armature = GameArmtr::createMonster(_record->aniName);
    if (_armature) {
        addChild(_armature);
        if (mosaic::Armature* armature = _armature->getArmature()) {
            // Replaces the figure's own scale: the record's zoom, facing left.
            armature->setScaleX(-_record->zoom);
            armature->setScaleY(_record->zoom);
            armature->getAnimation()->setMovementEventCallFunc(
                [this](mosaic::Armature*, mosaic::MovementEventType type, const std::string& movement) {
                    onMovementEvent(type, movement);
                });
            armature->getAnimation()->setFrameEventCallFunc(
                [this](mosaic::Bone*, const std::string& event, int, int) { onFrameEvent(event); });
        }
        play(_record->typeId == kTypeBox ? "stand1" : ANI_MONSTER_STAND);
    }

    _hpBar = createLayoutNode("lyt/monsterHp.lyt");
    if (_hpBar) {
        _hpBar->setPositionXY(0.0f, -10.0f);
        // Stays hidden until the first damage; a boss never shows it, as its HP goes to the
        // level's bar instead.
        _hpBar->setVisible(false);
        addChild(_hpBar);
        _barHp = findLayoutChild<tessel::ui::LoadingBar>(_hpBar, "bar_hp");
        setBarPercent(100.0f, false);
    }
    if (_record->typeId == kTypeBoss && level) {
        level->setBossHp(_hp, 100.0f);
    }

    _roundTag = RoundTag::create(1, _countdown);
    if (_roundTag) {
        _roundTag->setPositionXY(0.0f, -20.0f);
        addChild(_roundTag);
    }

    if (tessel::Sprite* shadow = tessel::Sprite::createWithSpriteFrameName("hap/hap_touying_01.png")) {
        shadow->setScaleX(_record->zoom * (_record->typeId == kTypeBox ? 2.0f : _record->designSize));
        shadow->setOpacity(kShadowOpacity);
        addChildWithZ(shadow, -1);
    } else {
        log("monster: shadow frame 'hap/hap_touying_01.png' is not loaded");
    }
    // The cycle also clears states that have run out, so such a state can stay in _states for
    // about a second more.
    scheduleCallback([this](float dt) { cycleBadges(dt); }, 1.0f, tessel::Timer::kRepeatForever, 1.0f,
                     "badges");
    return true;
}

void Monster::setActive(bool active) {
    // Only the change from inactive to active puts a key on the board, so repeated calls with true
    // give one key. A box that has moved past its first logic entry gives none.
    if (active && !_active && _record && _record->typeId == kTypeBox && _logicIndex == 0) {
        if (CrushLayer* board = CrushLayer::getInstance()) {
            board->spawnKey(_record->attacks[0].round);
        }
    }
    _active = active;
}

// --- Codes ---------------------------------------------------------------------------------------------

int Monster::skillKeyOf(int code) {
    // Each of these two ranges shares one entry of the skill table: codes 305 and 312 both look up
    // key 0, and 405 looks up key 100. Any other code is its own key.
    if (code >= 300 && code <= 399) {
        return 0;
    }
    if (code >= 400 && code <= 499) {
        return 100;
    }
    return code;
}

bool Monster::isInPlace(int code) {
    // Codes of these two ranges walk up to the party before striking: 5 and 305 walk, while 105,
    // 201 and 405 strike from where the monster stands.
    const bool melee = (code >= -99 && code <= 99) || (code >= 300 && code <= 399);
    return !melee;
}

int Monster::currentCode() const {
    return _record->attacks[static_cast<size_t>(_logicIndex)].attId;
}

int Monster::currentStrikes() const {
    const int code = currentCode();
    // attNum has two uses: for codes 0 and 100 it is the number of strikes, while for codes that
    // change the board useBoardSkill() passes it on as the pattern. Those strike once.
    return code == 0 || code == 100 ? _record->attacks[static_cast<size_t>(_logicIndex)].attNum : 1;
}

const MonsterSkillAct* Monster::skillOf(int key) const {
    const MonsterSkillActs* table = ParamMgr::getInstance()->getMonsterKill(_skillTable);
    if (!table) {
        return nullptr;
    }
    const auto it = table->find(key);
    return it == table->end() ? nullptr : &it->second;
}

// --- Movements -----------------------------------------------------------------------------------------

bool Monster::play(const std::string& movement) {
    mosaic::Armature* armature = _armature ? _armature->getArmature() : nullptr;
    const mosaic::AnimationData* data = armature ? armature->getAnimation()->getAnimationData() : nullptr;
    // Looked up beforehand because a missing movement would never send its COMPLETE event. The
    // false result tells the caller to carry on through afterMissingMovement().
    if (!data || !data->getMovement(movement)) {
        _armature ? _armature->playAnimation(movement) : void(); // logs the miss once
        return false;
    }
    _armature->playAnimation(movement);
    return true;
}

void Monster::walkTo(const Vec2& target, const std::function<void()>& then) {
    play(ANI_WALK);
    // The target is in the parent's coordinates. What follows waits for the end of the move, so
    // the monster is in place by then.
    runAction(tessel::Sequence::create(tessel::MoveTo::create(kStepSeconds, target),
                                       tessel::CallFunc::create(then)));
}

void Monster::afterMissingMovement(const std::string& movement) {
    // A figure without the movement still acts: its hit lands and its sequence goes on, unanimated.
    if (startsWith(movement, "attack") || movement.empty()) {
        // The hit comes first: endAttAnim() may move on to the next logic entry, and the hit would
        // then use the wrong code.
        useBoardSkill();
        _extraHitPending = false;
        endAttAnim();
        return;
    }
    // Other movements count as finished at once, so a missing "death" still takes the monster off
    // the field and a missing "bianshen" still changes it.
    onMovementEvent(mosaic::COMPLETE, movement);
}

void Monster::onMovementEvent(int type, const std::string& movement) {
    if (type != mosaic::COMPLETE) {
        return;
    }
    if (movement == ANI_MONSTER_ATTACK || movement == ANI_MONSTER_ATTACK_FAR) {
        endAttAnim();
    } else if (startsWith(movement, "attack")) {
        // These movements end the attack only if the figure itself gave the hit through
        // EVT_SKILL_HURT. Otherwise the figure goes back to standing, and the end is left to the
        // effect that playSkill() started.
        if (_extraHitPending) {
            _extraHitPending = false;
            endAttAnim();
        } else {
            play(ANI_MONSTER_STAND);
        }
    } else if (movement == "death" || movement == "xiaoshi") {
        // The field's lists may hold the last references: the monster lives to the end of the frame.
        retain();
        autorelease();
        if (FightLayer* field = FightLayer::getInstance()) {
            field->removeMonster(this);
        }
        removeFromParent();
    } else if (movement == "hurt") {
        // An end of "hurt" that comes during an attack or after death must not put the figure back
        // to standing.
        if (_idle && !_dead) {
            play(ANI_MONSTER_STAND);
        }
    } else if (movement == "bianshen") {
        // From here on a box can be damaged, see hurt(). The countdown is set to 0 because
        // nextLogic() moves on only then.
        _transformed = true;
        _countdown = 0;
        nextLogic();
        play(ANI_MONSTER_STAND);
    }
}

void Monster::onFrameEvent(const std::string& event) {
    if (event == EVT_ACT) {
        useBoardSkill();
    } else if (event == EVT_SKILL_ACT) {
        playSkill();
    } else if (event == EVT_SKILL_HURT) {
        // Marks the hit as given by the figure, so that the end of its movement also ends the
        // attack.
        _extraHitPending = true;
        useBoardSkill();
    }
}

// --- The attack ----------------------------------------------------------------------------------------

bool Monster::doRound() {
    if (_dead) {
        return false;
    }
    for (const State& state : _states) {
        // A hold freezes the countdown: a monster held with 2 rounds to go still has 2 when the
        // hold runs out.
        if (state.kind == kHold && state.roundsLeft > 0) {
            return false;
        }
    }
    _countdown -= 1;
    if (_roundTag) {
        _roundTag->setRound(_countdown);
    }
    // The countdown has to stay at 0 during the attack, since nextLogic() takes it as the sign to
    // move on.
    if (_countdown != 0) {
        return false;
    }
    _extraHitPending = false;
    _idle = false;
    _strikeCount = 0;
    // Saved once, before the first strike; for later strikes the monster already stands before the
    // party, and this is where it must return.
    _homePos = getPosition();
    // Read before startAttAnim(), which can advance the logic at once when a skill or movement is
    // missing. The result is true when an attack or a change has begun, and false for code -2, by
    // which the monster leaves.
    const int code = currentCode();
    startAttAnim();
    return code != -2;
}

void Monster::startAttAnim() {
    const int code = currentCode();
    if (code == -2) {
        // Leaves without doDead(), so there is no experience, no coins and no box reward. The end
        // of the movement takes it off the field.
        if (!play("death")) {
            afterMissingMovement("death");
        }
        return;
    }
    if (code == -1) {
        if (!play("bianshen")) {
            afterMissingMovement("bianshen");
        }
        return;
    }
    const MonsterSkillAct* skill = skillOf(skillKeyOf(code));
    if (!skill) {
        log("monster: record %d's skill table has no key %d (code %d); the attack ends", _id,
            skillKeyOf(code), code);
        // The attack is given up but the turn is closed in full, so the monster is idle again and
        // counts down for its next entry.
        _countdown = 0;
        nextLogic();
        play(ANI_MONSTER_STAND);
        return;
    }
    const std::string movement = skill->roleAct;
    // Keeps its own copy of the name, because it may run after the walk, when this method has long
    // returned.
    const auto strike = [this, movement] {
        if (!play(movement)) {
            afterMissingMovement(movement);
        }
    };
    // From the second strike on, the monster already stands at its strike place and does not walk
    // again.
    if (isInPlace(code) || _strikeCount > 0) {
        strike();
        return;
    }
    walkTo(FightLayer::getMonsterStrikePos(partyPos(), _indexInGroup, _groupSize), strike);
}

// Runs once for each hit event, so a movement or effect with several of them changes the board and
// hurts the party several times.
void Monster::useBoardSkill() {
    const int code = currentCode();
    const int pattern = _record->attacks[static_cast<size_t>(_logicIndex)].attNum;
    // Code 201 hits half as hard again: an attack of 40 does 60.
    const float damage = code == 201 ? _attack * 1.5f : _attack;
    CrushLayer* board = CrushLayer::getInstance();
    if (!board) {
        // The skill still lands on the party.
    } else if (code >= 1 && code <= 199 && code % 100 >= 1) {
        // The last two digits less one go to the board: codes 3 and 103 both give 2. Codes 0 and
        // 100 do not get here, as they would give -1.
        board->replaceRandomCells(code % 100 - 1, pattern);
    } else if (code >= 300) {
        // Here the last two digits go unchanged: 305 gives 5 and 400 gives 0.
        board->coverRandomCells(code % 100, pattern);
    }
    if (Player* party = Player::getInstance()) {
        party->doHurtByMonster(3, damage, _record->rank);
    }
    const MonsterSkillAct* skill = skillOf(skillKeyOf(code));
    if (skill && !skill->musicId.empty()) {
        playEffectFile(skill->musicId.c_str(), false);
    }
}

void Monster::playSkill() {
    const MonsterSkillAct* skill = skillOf(currentCode());
    FightLayer* field = FightLayer::getInstance();
    // One effect at a time: a further EVT_SKILL_ACT is ignored while one runs, which keeps the
    // retain below paired with the single autorelease in cutSkillEffect().
    if (!skill || skill->skillAct.empty() || !field || _skillEffect) {
        return;
    }
    GameArmtr* effect = GameArmtr::createSkill(skill->skillAct);
    if (!effect) {
        return;
    }
    _skillEffect = effect;
    retain(); // until the effect ends, even when the monster leaves the field meanwhile
    effect->setPositionVec(FightLayer::getMonsterSkillPos(partyPos()));
    field->addChild(effect);
    mosaic::Armature* armature = effect->getArmature();
    const mosaic::AnimationData* data = armature ? armature->getAnimation()->getAnimationData() : nullptr;
    if (!data || !data->getMovement(skill->skillAct)) {
        effect->playAnimation(skill->skillAct); // logs the miss once
        // Without the movement no event would come, so the hit, the removal of the effect and the
        // end of the attack all happen here.
        useBoardSkill();
        cutSkillEffect();
        endAttAnim();
        return;
    }
    armature->getAnimation()->setFrameEventCallFunc(
        [this](mosaic::Bone*, const std::string& event, int, int) {
            if (event == EVT_SKILL_HURT) {
                useBoardSkill();
            }
        });
    armature->getAnimation()->setMovementEventCallFunc(
        [this](mosaic::Armature*, mosaic::MovementEventType type, const std::string&) {
            if (type == mosaic::COMPLETE && _skillEffect) {
                endAttAnim();
                cutSkillEffect();
            }
        });
    effect->playAnimation(skill->skillAct);
}

void Monster::cutSkillEffect() {
    GameArmtr* effect = _skillEffect;
    if (!effect) {
        return;
    }
    // Cleared first, so a second call finds nothing to do and the reference taken in playSkill()
    // is given up only once.
    _skillEffect = nullptr;
    if (mosaic::Armature* armature = effect->getArmature()) {
        armature->getAnimation()->setFrameEventCallFunc(nullptr);
        armature->getAnimation()->setMovementEventCallFunc(nullptr);
    }
    // The effect may be in its own callback: it goes at the end of the frame.
    effect->retain();
    effect->autorelease();
    effect->removeFromParent();
    autorelease(); // the retain of playSkill
}

void Monster::endAttAnim() {
    // A monster killed during its own attack neither strikes again nor walks home.
    if (_dead) {
        return;
    }
    _strikeCount += 1;
    // For 3 strikes the count reaches 1 and 2, each starting another, and at 3 the attack ends.
    if (_strikeCount < currentStrikes()) {
        startAttAnim();
        return;
    }
    // Asked before nextLogic(), which changes the current code and with it the answer.
    if (isInPlace(currentCode())) {
        nextLogic();
        play(ANI_MONSTER_STAND);
        return;
    }
    // The monster stays busy until it is home: only then does nextLogic() make it idle and set the
    // next countdown.
    walkTo(_homePos, [this] {
        nextLogic();
        play(ANI_MONSTER_STAND);
    });
}

void Monster::nextLogic() {
    _extraHitPending = false;
    _idle = true;
    _strikeCount = 0;
    // The attack's flags are reset in any case, but the entry changes only when its countdown has
    // run out.
    if (_countdown != 0) {
        return;
    }
    const int size = static_cast<int>(_record->attacks.size());
    const int next = _record->attacks[static_cast<size_t>(_logicIndex)].next;
    // -1 means the following entry and wraps round: after entry 2 of 3 comes 0. Another number
    // names the entry itself, and one outside the list falls back to 0, so the index stays valid
    // for currentCode().
    if (next == -1) {
        _logicIndex = (_logicIndex + 1) % size;
    } else if (next >= 0 && next < size) {
        _logicIndex = next;
    } else {
        log("monster: record %d's logic entry %d names entry %d of %d; back to 0", _id, _logicIndex, next,
            size);
        _logicIndex = 0;
    }
    _countdown = _record->attacks[static_cast<size_t>(_logicIndex)].round;
    if (_roundTag) {
        _roundTag->setRound(_countdown);
    }
}

// --- Damage and states ---------------------------------------------------------------------------------

bool Monster::hurt(int kind, int rounds, float damage, float amount, float* outDealt) {
    if (outDealt) {
        *outDealt = 0.0f;
    }
    // A box takes no damage before it has changed. The false result means "not killed by this
    // call", and the dealt amount is already 0.
    if (_dead || (_record->typeId == kTypeBox && !_transformed)) {
        return false;
    }
    FightLayer* field = FightLayer::getInstance();
    bool resistsHold = false;
    for (const MonsterDefence& defence : _record->defences) {
        resistsHold = resistsHold || defence.id == kHold;
    }
    for (const MonsterDefence& defence : _record->defences) {
        if (defence.id == kind && kind >= 0 && kind <= kLastDamageKind) {
            // Only the first entry for the kind counts, and it scales both values: a factor of 0.5
            // turns damage 100 and amount 20 into 50 and 10.
            damage *= defence.hurt;
            amount *= defence.hurt;
            if (field) {
                field->showExpTip(defence.hurt < 1.0f ? 2 : 1, kind, getPosition());
            }
            break;
        }
    }
    // A hit with 0 rounds leaves no state, and kinds 3 and 7 never do. A defence entry for the
    // hold keeps it off entirely, whatever its factor.
    if (rounds != 0 && kind != 3 && kind != 7 && !(kind == kHold && resistsHold)) {
        auto existing =
            std::find_if(_states.begin(), _states.end(), [kind](const State& s) { return s.kind == kind; });
        if (existing != _states.end()) {
            // States of one kind do not stack: the newer rounds and amount replace the old ones,
            // even when they are smaller.
            existing->roundsLeft = rounds;
            existing->amount = amount;
            if (existing->tag) {
                existing->tag->setRound(rounds);
            }
        } else {
            RoundTag* tag = RoundTag::createWithSubType(2, rounds, kind);
            if (tag) {
                const mosaic::Armature* figure = _armature ? _armature->getArmature() : nullptr;
                const float top = figure ? figure->getBoundingBox().getMaxY() : 0.0f;
                tag->setPositionXY(-30.0f, top + 25.0f);
                tag->setVisible(false); // the badge cycle shows one state at a time
                addChild(tag);
            }
            _states.push_back({kind, rounds, tag, amount});
        }
    }
    // Taken before the HP goes down and capped by what is left: 80 damage on 30 HP reports 30.
    if (outDealt) {
        *outDealt = std::min(damage, _hp);
    }
    if (kind >= 0 && kind <= 2) {
        showBuffEffect(tessel::joinText("buff_", kind));
    }
    _hp -= damage;
    const bool boss = _record->typeId == kTypeBoss;
    if (_hp < _maxHp && !boss && _hpBar) {
        _hpBar->setVisible(true);
    }
    if (_hp <= 0.0f) {
        // Set to exactly 0, which the equality test further down relies on.
        _hp = 0.0f;
    }
    const float percent = _maxHp > 0.0f ? _hp * 100.0f / _maxHp : 0.0f;
    if (boss) {
        if (FightListener* level = FightLayer::currentListener()) {
            level->setBossHp(_hp, percent);
        }
    } else {
        setBarPercent(percent, true);
    }
    if (kind != kHold && field) {
        field->showDamageNum(1, getPosition(), -damage);
    }
    // Started before doDead(), so that the death or standing movement chosen there replaces it.
    play("hurt");
    // True only for the blow that kills, since later calls are turned away by _dead at the top.
    if (_hp == 0.0f) {
        doDead();
        return true;
    }
    return false;
}

bool Monster::hurtByRole(int kind, int rounds, float damage, float amount, float* outDealt) {
    if (FightListener* level = FightLayer::currentListener()) {
        // Counts each hit by a character, even one that hurt() then turns away.
        level->addCombo();
    }
    const Player* party = Player::getInstance();
    const float factor = party ? party->getAttBuff() : 0.0f;
    // A factor of 0, as without a party, leaves the damage as it is instead of wiping it out. The
    // amount of the state is not multiplied.
    if (factor > 0.0f) {
        damage *= factor;
    }
    return hurt(kind, rounds, damage, amount, outDealt);
}

void Monster::tickBuffs() {
    if (_dead) {
        return;
    }
    // Runs from the end and tests the index on each pass, so the list could shrink during hurt()
    // without being read past its end.
    for (size_t i = _states.size(); i-- > 0;) {
        // A state already run out waits for the badge cycle to remove it; it must not act again.
        if (i >= _states.size() || _states[i].roundsLeft <= 0) {
            continue;
        }
        State& state = _states[i];
        // Counted down before it acts, so a state of 3 rounds acts three times, with 2, 1 and 0
        // left.
        state.roundsLeft -= 1;
        if (state.tag) {
            state.tag->setRound(state.roundsLeft);
        }
        if (state.kind >= 0 && state.kind <= 2) {
            // Passing 0 rounds makes hurt() apply the damage without renewing the state, which
            // would otherwise never run out.
            hurt(state.kind, 0, state.amount, 0.0f);
        }
    }
}

std::vector<int> Monster::getStateKinds() const {
    std::vector<int> kinds;
    for (const State& state : _states) {
        // A state without rounds left is still listed until cycleBadges() removes it.
        kinds.push_back(state.kind);
    }
    return kinds;
}

void Monster::cycleBadges(float) {
    // From the end, so that erasing an entry does not shift those still to be visited. The badge
    // stays 0.4 s longer than its state.
    for (size_t i = _states.size(); i-- > 0;) {
        if (_states[i].roundsLeft == 0) {
            if (RoundTag* tag = _states[i].tag) {
                tag->runAction(
                    tessel::Sequence::create(tessel::DelayTime::create(0.4f), tessel::RemoveSelf::create()));
            }
            _states.erase(_states.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (_states.empty()) {
        return;
    }
    // The index can lie past the end after the erasing above, hence the range test.
    if (_shownState >= 0 && _shownState < static_cast<int>(_states.size()) &&
        _states[static_cast<size_t>(_shownState)].tag) {
        _states[static_cast<size_t>(_shownState)].tag->setVisible(false);
    }
    // With three states the badges follow one another as 0, 1, 2, 0; a single state is hidden and
    // shown again in the same call.
    _shownState = (_shownState + 1) % static_cast<int>(_states.size());
    if (RoundTag* tag = _states[static_cast<size_t>(_shownState)].tag) {
        tag->setVisible(true);
    }
}

void Monster::setBarPercent(float percent, bool animated) {
    if (!_barHp) {
        return;
    }
    // A change still running would go on overwriting the new value, so it is stopped first.
    _barHp->stopAllActions();
    if (animated) {
        _barHp->runAction(QxProgressTo::create(0, kBarSeconds, percent));
    } else {
        _barHp->setPercent(percent);
    }
}

void Monster::heal(float) {
    const float amount = 0.05f * _maxHp;
    _hp = std::min(_maxHp, _hp + amount);
    const float percent = _maxHp > 0.0f ? _hp * 100.0f / _maxHp : 0.0f;
    setBarPercent(percent, false);
    showBuffEffect(ANI_BUFF_HP);
    if (FightLayer* field = FightLayer::getInstance()) {
        field->showDamageNum(1, getPosition(), amount);
    }
    if (_record->typeId == kTypeBoss) {
        if (FightListener* level = FightLayer::currentListener()) {
            level->setBossHp(_hp, percent);
        }
    }
}

void Monster::showBuffEffect(const std::string& name) {
    auto* effect = dynamic_cast<GameArmtr*>(DisplayPool::getInstance()->take(kBuffPoolType));
    if (!effect) {
        return;
    }
    addChild(effect);
    mosaic::Armature* armature = effect->getArmature();
    const mosaic::AnimationData* data = armature ? armature->getAnimation()->getAnimationData() : nullptr;
    if (!data || !data->getMovement(name)) {
        effect->playAnimation(name); // logs the miss once
        // Nothing would report the end of a missing movement, so the effect goes straight back to
        // the pool.
        effect->removeFromParent();
        DisplayPool::getInstance()->giveBack(effect);
        return;
    }
    armature->getAnimation()->setMovementEventCallFunc(
        [effect](mosaic::Armature* figure, mosaic::MovementEventType type, const std::string&) {
            if (type != mosaic::COMPLETE) {
                return;
            }
            // The figure returns to the pool, and its next user must not set off this callback.
            figure->getAnimation()->setMovementEventCallFunc(nullptr);
            // Keeps the effect alive to the end of the frame, since its own callback is still
            // running when it leaves its parent.
            effect->retain();
            effect->autorelease();
            effect->removeFromParent();
            DisplayPool::getInstance()->giveBack(effect);
        });
    effect->playAnimation(name);
}

// --- Death and rewards ---------------------------------------------------------------------------------

std::vector<int> Monster::coinKindsFor(int gold) {
    std::vector<int> kinds;
    while (gold > 0) {
        // The limits are 101 and 11, not 100 and 10, so a larger sum still ends in small pieces:
        // 250 gives two of kind 0, four of kind 1 and ten of kind 2. Zero or less gives none.
        if (gold >= 101) {
            kinds.push_back(0);
            gold -= 100;
        } else if (gold >= 11) {
            kinds.push_back(1);
            gold -= 10;
        } else {
            kinds.push_back(2);
            gold -= 1;
        }
    }
    return kinds;
}

void Monster::doDead() {
    if (_dead) {
        return;
    }
    FightLayer* field = FightLayer::getInstance();
    const StandardTeam team = field ? *field->getStandardTeam() : StandardTeam{};
    const int rate = FightLayer::currentLevel().expRate;
    if (field) {
        field->setFightExp(field->getFightExp() + killExperience(_record->designType, team) * rate);
    }
    // Set before the movement and the rewards: from here on hurt(), doRound(), tickBuffs() and
    // endAttAnim() turn away at once.
    _dead = true;
    if (rate > 1 && field) {
        field->showExpTip(0, rate, getPosition());
    }
    // The listener is asked only for the last monster. If an ending story is to come, the figure
    // stays standing, and as no death movement ends, it is not taken off the field here.
    const bool heldForStory = _lastMonster && FightSceneListener::current().hasStory(2);
    if (heldForStory) {
        play(ANI_MONSTER_STAND);
    } else if (!play("death")) {
        afterMissingMovement("death");
    }
    if (_record->typeId == kTypeBoss) {
        AchieveMgr::getInstance()->addProgress(4, 1, true);
    }
    // The rewards do not wait for the movement. If "death" is missing, the monster has already
    // left the field by now, and the autorelease in onMovementEvent() keeps it alive for these
    // calls.
    dropCoins();
    giveBoxReward();
}

void Monster::dropCoins() {
    FightLayer* field = FightLayer::getInstance();
    if (!field) {
        return;
    }
    const int gold = killGold(_record->designType, *field->getStandardTeam());
    // Copied now, because the coins are made up to half a second later by callbacks that must not
    // touch the monster.
    const float x = getPositionX();
    for (int kind : coinKindsFor(gold)) {
        // The field runs the delay: the monster may leave the tree before the coin is made.
        field->runAction(tessel::Sequence::create(
            tessel::DelayTime::create(randomFloat(0.0f, kCoinDelaySeconds)),
            tessel::CallFunc::create([kind, x] {
                FightLayer* owner = FightLayer::getInstance();
                DropItem* drop = owner ? DropItem::create(kind) : nullptr;
                if (!drop) {
                    return;
                }
                const Player* party = Player::getInstance();
                const int slot = drop->getTargetSlot();
                // The coin appears at the monster's x but at the height of the character in its
                // target slot, raised by 15 points.
                const float y =
                    party ? party->getRolePos(slot).y : FightLayer::getRolePos(slot, owner->getPartyPos()).y;
                owner->addChild(drop);
                drop->setPositionXY(x, y + 15.0f);
            })));
    }
}

void Monster::giveBoxReward() {
    if (_record->typeId != kTypeBox) {
        return;
    }
    FightLayer* field = FightLayer::getInstance();
    FightListener* level = FightLayer::currentListener();
    int type = 0;
    int tier = 0;
    int mode = 0;
    const int fight = fightMode();
    if (fight == kEndlessMode) {
        const int count = field ? field->getBoxCount() : 0;
        const int best = BoxRules::getStageTier(-1);
        // Type and tier grow with the boxes already opened in this fight. With best = 3, counts 0,
        // 1 and 2 give types 0, 1 and 2, all at tier 3; count 3 gives type 2 at tier 4, where the
        // tier is capped.
        type = std::min(count, 2);
        tier = count >= 2 ? std::min(count + best - 2, 4) : best;
        mode = 4;
        if (field) {
            field->setBoxCount(count + 1);
        }
        if (level) {
            level->pauseGame();
        }
    } else if (fight == kStageMode) {
        const StageParam* stage = field ? field->getStage() : nullptr;
        type = stage ? stage->boxMonsId : 0;
        // Without a level the -1 fails the range test below, so no entry of the save is marked.
        const int stageId = level ? FightLayer::currentLevel().stageId : -1;
        UserData* save = UserData::getInstance();
        if (save && stageId >= 0 && stageId < save_counts::kMapPositions) {
            save->current().boxGetIdx[stageId] = 1;
        }
        FightSceneListener::current().markPlaceBoxTaken();
    }
    showBoxPopup(type, tier, mode);
}

void Monster::showBoxPopup(int type, int tier, int mode) {
    // Over an endless fight the closed pop-up resumes the level it paused.
    PopRewardLayer* popup = PopRewardLayer::showOpenBox(type, tier, mode, kBoxPopupZOrder);
    if (popup) {
        // The level is looked up when the pop-up closes, not kept from now, as it may be gone by
        // then.
        popup->setOnFightBoxClosed([] {
            if (FightListener* owner = FightLayer::currentListener()) {
                owner->resumeGame();
            }
        });
    }
}

void Monster::disappear() {
    if (_record->typeId != kTypeBox) {
        return;
    }
    // Set directly instead of through doDead(), so the box gives its reward but no experience or
    // coins.
    _dead = true;
    if (!play("xiaoshi")) {
        afterMissingMovement("xiaoshi");
    }
    giveBoxReward();
}

void Monster::say(const std::string& text) {
    // One bubble at a time: a text that comes while another is shown is dropped.
    if (_dialog) {
        return;
    }
    RoleDialog* dialog = RoleDialog::create(text, -1, 0);
    if (!dialog) {
        log("monster: no speech bubble for '%s'", text.c_str());
        return;
    }
    // Up and to the left of the figure; a child, so it goes with the monster.
    dialog->retain();
    _dialog = dialog;
    dialog->setPositionVec(kDialogOffset);
    addChild(dialog);
    // The bubble reaches over the party: the speaker stands over the figures while it talks, or they
    // hide its words.
    _zBeforeDialog = getLocalZOrder();
    setLocalZOrder(kSpeakingZ);
}

void Monster::hideDialog() {
    if (_dialog) {
        // Undoes say(): the bubble leaves the tree, the reference taken there is released, and the
        // old drawing order returns. With no bubble up nothing happens, so the destructor can call
        // this in any case.
        _dialog->removeFromParent();
        _dialog->release();
        _dialog = nullptr;
        setLocalZOrder(_zBeforeDialog);
    }
}
