/*
 * Plays one character's attacks from a queue of matches. While the fight runs, update() marks an
 * idle character as busy, has its attack planned and starts a movement; events from that movement,
 * a skill effect or a dart then land the hits. endAttAnim() counts the hits, repeats the movement
 * until the planned number is reached, walks the character back if it had moved and lets
 * finishJob() pop the match. The _idle flag guards this chain: late events and landings do nothing
 * once it is true. The free functions at the end dress weapon bones and load or release a skill's
 * resources.
 */
#include "fight/Role.h"

#include <algorithm>
#include <cstdio>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/LoadResInfo.h"
#include "data/ParamMgr.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/Skin.h"
#include "fight/FightLayer.h"
#include "fight/FightListener.h"
#include "fight/FightMode.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/RoleDialog.h"
#include "fight/SkillTerms.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "widgets/SoundsMgr.h"

using tessel::log;
using tessel::Vec2;

namespace {

constexpr float kWalkSeconds = 0.3f;
constexpr float kDefStepSeconds = 0.2f;
constexpr float kDartSeconds = 0.6f;
// The two back-offs are distances to the left of the goal: 90 for a skill that hits the whole
// group, 80 from a single target's own position.
constexpr float kRangeBackOff = 90.0f;
constexpr float kTargetBackOff = 80.0f;
constexpr int kBuffPoolType = 3;
constexpr int kDartPoolType = 4;
constexpr int kHitPoolType = 5;
constexpr int kOverlayTake = 0;
constexpr int kOverlayRelease = 1;
// The attribute of the basic attack. A dart with this attribute also gets the picture of the
// equipped weapon.
constexpr int kPlainAttribute = 3;
// Role id 2's dart weapon pictures count from its first weapon id, 520, as pictures 1..10.
constexpr int kDartWeaponBase = 519;
// Actions of the attack's own walks, so that a cut-off attack can stop them and nothing else.
constexpr int kAttackWalkTag = 0x4a77;

bool startsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the very start, so the rest of the
    // text is not scanned.
    return text.rfind(prefix, 0) == 0;
}

// Anything missing on the way, from the figure to its animation data, counts as "no movement".
// Callers ask this before they wait for a movement to complete, since a movement that never starts
// would never report its end.
bool hasMovement(const GameArmtr* figure, const std::string& name) {
    const mosaic::Armature* armature = figure ? figure->getArmature() : nullptr;
    const mosaic::AnimationData* data = armature ? armature->getAnimation()->getAnimationData() : nullptr;
    return data && data->getMovement(name);
}

// The figure's picture of display 0 on a bone; false (logged) when the bone or frame is missing.
bool dressBone(mosaic::Armature* armature, const char* boneName, const std::string& frame) {
    mosaic::Bone* bone = armature ? armature->getBone(boneName) : nullptr;
    if (!bone) {
        log("role: the figure '%s' has no bone %s for '%s'",
            armature ? armature->getName().c_str() : "(none)", boneName, frame.c_str());
        return false;
    }
    // Both the bone and the picture are checked before anything changes, so a failure leaves the
    // bone with the display it had.
    mosaic::Skin* skin = mosaic::Skin::createWithSpriteFrameName(frame);
    if (!skin) {
        log("role: no picture '%s' for bone %s", frame.c_str(), boneName);
        return false;
    }
    bone->addDisplay(skin, 0);
    bone->changeDisplayWithIndex(0, true);
    return true;
}

// The format must hold exactly %s, %s and %d in that order, because the name is passed twice. With
// "skills/%s/%s%d.plist", "abc" and 0 the result is "skills/abc/abc0.plist". Text beyond 255
// characters is cut.
std::string formatted(const char* format, const std::string& a, int n) {
    char text[256];
    std::snprintf(text, sizeof text, format, a.c_str(), a.c_str(), n);
    return text;
}

} // namespace

// The basic skill is a record owned by the character, so _skill can point at it whenever no record
// from the tables applies.
Role::Role() {
    _basicSkill.id = -1;
    _basicSkill.starNum = 0;
    _basicSkill.attribute = kPlainAttribute;
    _basicSkill.price = 0;
    _basicSkill.priceType = 0;
    _basicSkill.mark = -1;
    _basicSkill.normalVal = {};
    _basicSkill.enhanceVal = {};
    _basicSkill.move = false;
    _basicSkill.range = false;
    _basicSkill.roleAct = ANI_ATTACK;
}

Role::~Role() {
    // The figure's callbacks capture this object, so they are detached before anything else is
    // torn down.
    if (_armature && _armature->getArmature()) {
        mosaic::ArmatureAnimation* animation = _armature->getArmature()->getAnimation();
        animation->setMovementEventCallFunc(nullptr);
        animation->setFrameEventCallFunc(nullptr);
    }
    cutEffects();
    setTarget(nullptr);
    if (_dialog) {
        _dialog->removeFromParent();
        _dialog->release();
        _dialog = nullptr;
    }
}

// Without a party the slot and attributes keep their defaults, and without a character record
// there is no figure. Neither makes init fail: playMovement() has a path for attacks that cannot
// be animated.
bool Role::init(int roleId) {
    if (!tessel::Node::init()) {
        return false;
    }
    _roleId = roleId;
    _idle = true;
    if (const Player* party = Player::getInstance()) {
        _teamSlot = party->getTeamSlot(roleId);
        _attr = party->getRoleAttr(roleId);
    }
    const RoleRes* record = ParamMgr::getInstance()->getRoleRes(roleId);
    if (record) {
        _armature = GameArmtr::createWithRes(*record);
    } else {
        log("role: no character record for role id %d; the character has no figure", roleId);
    }
    if (_armature) {
        addChild(_armature);
        if (mosaic::Armature* armature = _armature->getArmature()) {
            armature->getAnimation()->setMovementEventCallFunc(
                [this](mosaic::Armature*, mosaic::MovementEventType type, const std::string& movement) {
                    // Only a movement that has run to its end is passed on; starts and loop ends
                    // are ignored.
                    if (type == mosaic::COMPLETE) {
                        onMovementEvent(movement);
                    }
                });
            armature->getAnimation()->setFrameEventCallFunc(
                [this](mosaic::Bone*, const std::string& event, int, int) { onFrameEvent(event); });
        }
    }
    _basicSkill.id = -1;
    _basicSkill.attribute = kPlainAttribute;
    _basicSkill.mark = -1;
    _basicSkill.range = false;
    _basicSkill.roleAct = ANI_ATTACK;
    return true;
}

// --- Queries of the fight ---------------------------------------------------------------------------------

int Role::groupIndex() {
    const FightLayer* field = FightLayer::getInstance();
    return field ? field->getGroupIndex() : 0;
}

int Role::partyPos() {
    const FightLayer* field = FightLayer::getInstance();
    return field ? field->getPartyPos() : -1;
}

bool Role::isDarkMaskSkill(int skillId) {
    // These skills take the level's overlay when their movement starts and release it after the
    // last hit, so startAttAnim() and endAttAnim() must both ask here.
    return skillId == 6 || skillId == 7 || skillId == 15 || skillId == 28 || skillId == 31;
}

// Requires a waiting match, no attack under way and at least one monster in the list. update()
// relies on the last point when it reads the front monster.
bool Role::canUseSkill() const {
    FightLayer* field = FightLayer::getInstance();
    return !_attackJobs.empty() && _idle && field && !field->getMonsters().empty();
}

Monster* Role::findFirstTarget() {
    FightLayer* field = FightLayer::getInstance();
    if (!field || field->getMonsters().empty()) {
        return nullptr;
    }
    for (Monster* monster : field->getMonsters()) {
        if (!monster->isDead()) {
            return monster;
        }
    }
    // When every monster in the list is dead the last one is still returned, so null means only
    // that there is no field or no monster at all.
    return field->getMonsters().back();
}

void Role::setTarget(Monster* monster) {
    // The new monster is retained before the old one is released, so setting the same target again
    // cannot free it in between.
    if (monster) {
        monster->retain();
    }
    if (_target) {
        _target->release();
    }
    _target = monster;
}

// --- The attack cycle
// ---------------------------------------------------------------------------------------

void Role::update(float) {
    FightLayer* field = FightLayer::getInstance();
    if (!field || field->getPhase() != FightLayer::kPhaseFighting ||
        field->getResult() != FightLayer::kResultRunning || !canUseSkill()) {
        return;
    }
    const Monster* first = field->getMonsters().front();
    const MonsterParam* record = first->getRecord();
    // Matches are used up without an attack while the front monster is a box that has not
    // transformed, and throughout dungeon mode. One match goes per call, so a queue of three is
    // empty after three updates.
    const bool lockedBox = record && record->typeId == Monster::kTypeBox && !first->isTransformed();
    if (lockedBox || FightLayer::currentLevel().mode == kDungeonMode) {
        _attackJobs.pop_front();
        return;
    }
    // The flag must drop before the attack starts: playMovement()'s unanimated path, playAttack's
    // frame events and endAttAnim() all stop when the character is idle, and the match would never
    // be finished.
    _idle = false;
    beginAttack();
    startAttAnim();
}

// Takes the slot and attributes from the party again, then drops whatever attack is under way
// along with all waiting matches.
void Role::resetForFight() {
    if (const Player* party = Player::getInstance()) {
        _attr = party->getRoleAttr(_roleId);
        _teamSlot = party->getTeamSlot(_roleId);
    }
    if (!_idle) {
        // Only the attack's own walk is stopped by its tag, so a walk between fight positions that
        // started elsewhere goes on. The tagged walk ends in a callback that would otherwise play
        // an attack or finish a match already thrown away.
        stopActionByTag(kAttackWalkTag);
        cutEffects();
    }
    _attackJobs.clear();
    _idle = true;
    setTarget(nullptr);
}

void Role::addAttackJob(const MatchRecord& job) {
    // Matches are played in the order they arrive; the front one stays in the queue until
    // finishJob().
    _attackJobs.push_back(job);
}

// Clears the state of the previous attack and picks the skill for the front match, so the queue
// must not be empty. The record comes from the party's equipped skills, or is the basic skill with
// the given mark.
void Role::chooseSkill(int hits, float startAmount, int basicMark, int position) {
    _skillId = -1;
    _skill = nullptr;
    // At least one hit is planned, so a count of zero or less still plays once and ends normally.
    _hits = std::max(1, hits);
    _hitCount = 0;
    _rounds = 0;
    _amount = startAmount;
    _extra = 0.0f;
    setTarget(nullptr);
    const MatchRecord& job = frontJob();
    int chosen = -1;
    // An any-colour swap uses the skill at position 1 whatever the caller asked for. Otherwise a
    // match with at least one icon of level 1 or 2 uses the requested position: counts of 2, 1 and
    // 0 for levels 0 to 2 give 1 + 0 > 0. A match of level 0 icons alone leaves the choice at -1,
    // the basic attack.
    if (job.kind == kAnyColourSwap) {
        chosen = 1;
    } else if (job.levelCounts[1] + job.levelCounts[2] > 0) {
        chosen = position;
    }
    if (chosen >= 0) {
        const Player* party = Player::getInstance();
        _skillId = party ? party->getSkillId(_roleId, chosen) : -1;
        _skill = ParamMgr::getInstance()->findSkill(_skillId);
        if (!_skill) {
            // An empty skill position plays as the basic attack, so the job still ends.
            if (!_reportedMissingSkill) {
                log("role: role id %d has no skill record at position %d (skill id %d); it attacks plainly",
                    _roleId, chosen, _skillId);
                _reportedMissingSkill = true;
            }
            // Back to -1, so that isDarkMaskSkill() does not react to the id of a skill that is
            // not being played.
            _skillId = -1;
        }
    }
    if (!_skill) {
        _skill = &_basicSkill;
        _basicSkill.mark = basicMark;
    }
    // The plan comes first because choosing a target may replace the planned position, as
    // chooseFirstLivingTarget() does with the monster's own place.
    planAttack();
    chooseTarget();
}

void Role::startAttAnim() {
    if (!_skill) {
        return;
    }
    const std::string movement = _skill->roleAct;
    // Only the first hit of a moving skill is preceded by a walk. Further hits, and skills that do
    // not move, play from where the character stands.
    if (!_skill->move || _hitCount != 0) {
        playMovement(movement);
    } else {
        Vec2 goal = FightLayer::getMonsterAttackPos(groupIndex());
        if (_skill->range) {
            goal.x -= kRangeBackOff;
        } else if (_target) {
            // A target at x = 700 is approached to x = 620, at the target's height. Without a
            // target the goal stays the group's attack point.
            goal = _target->getPosition() - Vec2{kTargetBackOff, 0.0f};
        }
        playWalk();
        // The attack movement starts from the callback at the end of the walk, so no hit can land
        // before the character has arrived.
        auto* walk =
            tessel::Sequence::create(tessel::MoveTo::create(kWalkSeconds, goal),
                                     tessel::CallFunc::create([this, movement] { playMovement(movement); }));
        walk->setTag(kAttackWalkTag);
        runAction(walk);
    }
    if (isDarkMaskSkill(_skillId)) {
        if (FightListener* level = FightLayer::currentListener()) {
            level->setOverlay(kOverlayTake);
        }
    }
}

// Plays a movement, or carries on without it when the figure lacks it. Only an attack movement of
// a busy character needs that second path, because nothing waits for the end of standing or
// walking.
void Role::playMovement(const std::string& name) {
    if (hasMovement(_armature, name)) {
        _armature->playAnimation(name);
        return;
    }
    if (_armature) {
        _armature->playAnimation(name); // logs the miss once
    }
    if (_idle || !startsWith(name, "attack")) {
        return;
    }
    // A figure without its attack movement still attacks: the hit lands and the job goes on, unanimated.
    if (_roleId == 2) {
        // The dart lands the hit and ends it itself, so this path must not call endAttAnim() as
        // well.
        throwDart();
        return;
    }
    playAttack();
    // May come straight back here through startAttAnim() for the next hit; the hit count in
    // endAttAnim() limits the recursion.
    endAttAnim();
}

bool Role::endsHit(const std::string& movement) const {
    // Indexed by role id: the movements whose end is also the end of a hit. The list of role id 2
    // is empty because its hits end when the dart lands or the skill effect finishes.
    static const std::vector<std::string> kEnds[] = {
        {"attack01", "attack02"},
        {"attack01", "attack02", "attack04", "attack08"},
        {},
        {"attack01", "attack02", "attack03", "attack04"},
        {"attack01", "attack03"},
    };
    if (_roleId < 0 || _roleId > 4) {
        return false;
    }
    const auto& list = kEnds[_roleId];
    return std::find(list.begin(), list.end(), movement) != list.end();
}

// Decides what the end of a movement means. The order matters: movements that end a hit are tested
// before the general "attack" prefix, which merely returns the figure to standing while a dart or
// a skill effect is still to finish the hit.
void Role::onMovementEvent(const std::string& movement) {
    if (movement == ANI_WIN) {
        playStand();
    } else if (movement == ANI_ATTACK && _roleId != 2) {
        endAttAnim();
    } else if (endsHit(movement)) {
        endAttAnim();
    } else if (startsWith(movement, "attack")) {
        playStand();
    } else if ((_roleId == 1 || _roleId == 4) && movement == "def") {
        playStand();
    }
}

void Role::onFrameEvent(const std::string& event) {
    // A cut-off attack's movement may still fire its events: they change nothing.
    if (_idle) {
        return;
    }
    // For role id 2 both the plain and the skill event throw the dart, and any skill effect starts
    // on landing. For the others the first lands the hit directly, the second starts the separate
    // effect, and the hurt event lands a hit from the figure's own movement.
    if (event == EVT_ACT) {
        _roleId == 2 ? throwDart() : playAttack();
    } else if (event == EVT_SKILL_ACT) {
        _roleId == 2 ? throwDart() : playSkillEffect();
    } else if (event == EVT_SKILL_HURT) {
        playAttack();
    }
}

void Role::endAttAnim() {
    if (_idle) {
        return;
    }
    // With three planned hits, the counts 1 and 2 start the movement again and the count 3 goes on
    // to the ending.
    _hitCount += 1;
    if (_hitCount < _hits) {
        startAttAnim();
        return;
    }
    if (isDarkMaskSkill(_skillId)) {
        if (FightListener* level = FightLayer::currentListener()) {
            level->setOverlay(kOverlayRelease);
        }
    }
    // The character stays busy during the walk back, so the next match cannot start until it has
    // reached its place in the party.
    if (_skill && _skill->move) {
        playWalk();
        auto* back = tessel::Sequence::create(
            tessel::MoveTo::create(kWalkSeconds, FightLayer::getRolePos(_roleId, partyPos())),
            tessel::CallFunc::create([this] { finishJob(); }));
        back->setTag(kAttackWalkTag);
        runAction(back);
    } else {
        finishJob();
    }
}

void Role::finishJob() {
    if (!_attackJobs.empty()) {
        // The match is popped only now because planning reads it through frontJob(). Setting _idle
        // afterwards lets the next update() take the following match.
        _attackJobs.pop_front();
    }
    _idle = true;
    playStand();
    setTarget(nullptr);
}

// Starts the separate figure of a skill at the planned position. From then on the effect's events
// land the hits and its end closes the hit, not the character's own movement.
void Role::playSkillEffect() {
    if (_idle || !_skill || _skill->skillAct.empty()) {
        return;
    }
    FightLayer* field = FightLayer::getInstance();
    const std::string name = _skill->skillAct;
    GameArmtr* effect = field ? GameArmtr::createSkill(name) : nullptr;
    if (!effect || !hasMovement(effect, name)) {
        // No effect to wait for: its hit lands now and the hit ends.
        if (effect) {
            effect->playAnimation(name); // logs the miss once
        }
        playAttack();
        endAttAnim();
        return;
    }
    effect->setPositionVec(_targetPos);
    field->addChild(effect);
    // An earlier effect or a dart still in flight is removed first, as there is one pointer for
    // each.
    cutEffects();
    // The extra reference keeps the effect alive for cutEffects() even if the field drops its
    // children; whoever clears _skillEffect must release it.
    effect->retain();
    _skillEffect = effect;
    mosaic::ArmatureAnimation* animation = effect->getArmature()->getAnimation();
    animation->setFrameEventCallFunc([this](mosaic::Bone*, const std::string& event, int, int) {
        // An effect may fire this event several times, and each time lands damage, without adding
        // to the hit count.
        if (event == EVT_SKILL_HURT && !_idle) {
            playAttack();
        }
    });
    animation->setMovementEventCallFunc(
        [this, name](mosaic::Armature* figure, mosaic::MovementEventType type, const std::string& movement) {
            if (type != mosaic::COMPLETE || movement != name) {
                return;
            }
            figure->getAnimation()->setMovementEventCallFunc(nullptr);
            figure->getAnimation()->setFrameEventCallFunc(nullptr);
            // The pointer is taken and cleared before endAttAnim(), which may start the next hit
            // and a new effect. Otherwise cutEffects() would release the finished effect, and it
            // would be released again below.
            GameArmtr* ended = _skillEffect;
            _skillEffect = nullptr;
            endAttAnim();
            if (ended) {
                ended->removeFromParent();
                ended->release();
            }
        });
    // Played last, with both callbacks in place, so that no event is missed.
    effect->playAnimation(name);
}

// Removes the running effect and dart without landing their hits. Each pointer is cleared before
// its figure is touched, and a second call does nothing.
void Role::cutEffects() {
    if (GameArmtr* effect = _skillEffect) {
        _skillEffect = nullptr;
        if (mosaic::Armature* armature = effect->getArmature()) {
            armature->getAnimation()->setMovementEventCallFunc(nullptr);
            armature->getAnimation()->setFrameEventCallFunc(nullptr);
        }
        effect->removeFromParent();
        effect->release();
    }
    if (GameArmtr* dart = _dart) {
        _dart = nullptr;
        // Stops the flight, whose final callback would otherwise count as a landing. The dart then
        // returns to the pool, while a skill effect is simply released.
        dart->stopAllActions();
        dart->removeFromParent();
        DisplayPool::getInstance()->giveBack(dart);
        dart->release();
    }
}

// --- The damage dealers' shared plans -------------------------------------------------------------------

bool Role::hasMonsters() {
    FightLayer* field = FightLayer::getInstance();
    return field && !field->getMonsters().empty();
}

void Role::playSound(const char* file) {
    playEffectFile(file, false);
}

// Works out the amount, rounds and extra from the skill's terms, with one set of terms for an
// any-colour swap and another for ordinary matches. It needs a chosen skill and a front match.
void Role::planSharedDamage() {
    const SkillTerms terms(*_skill, frontJob());
    if (frontJob().kind == kAnyColourSwap) {
        _amount = terms.p(1);
        _rounds = terms.r(2);
    } else {
        _amount = terms.s(1) - 2.0f;
        _rounds = terms.n(2);
    }
    // The term is a factor on the attack attribute: a factor of 1.5 with attack 200 gives 300, and
    // the extra is a fifth of that, 60. Without attributes both are 0.
    _amount *= _attr ? float(_attr->attack) : 0.0f;
    _extra = 0.2f * _amount;
    _targetPos = _skill->range ? FightLayer::getMonsterSlotPos(groupIndex())
                               : FightLayer::getMonsterAttackPos(groupIndex());
}

void Role::planBasicAttack() {
    _amount = _attr ? float(_attr->attack) : 0.0f;
    // The record is reused from attack to attack, so its movement and buff names are set again
    // here.
    _basicSkill.roleAct = ANI_ATTACK;
    _basicSkill.buffAct.clear();
    _targetPos = FightLayer::getMonsterAttackPos(groupIndex());
}

void Role::chooseFirstLivingTarget() {
    // A skill for the whole group has no single target; hurtTargets() then goes through the
    // monster list and the planned position stays.
    if (_skill->range) {
        setTarget(nullptr);
        return;
    }
    setTarget(findFirstTarget());
    if (_target) {
        _targetPos = _target->getPosition();
    }
}

// Passes the hit to the chosen target, or to every monster in the list for a group skill. A
// single-target skill without a target hurts nobody.
void Role::hurtTargets(int kind, int rounds, float damage, float amount) {
    FightLayer* field = FightLayer::getInstance();
    if (!field || field->getMonsters().empty()) {
        return;
    }
    if (!_skill->range) {
        if (_target) {
            _target->hurtByRole(kind, rounds, damage, amount);
        }
        return;
    }
    // A copy, retained: a monster that dies may leave the list.
    const tessel::RefVector<Monster*> monsters = field->getMonsters();
    // Goes from the last monster to the first. The index is unsigned, so the loop tests i > 0 and
    // reads i - 1 to avoid wrapping below zero. Dead monsters are not filtered out here.
    for (size_t i = monsters.size(); i > 0; --i) {
        monsters.at(i - 1)->hurtByRole(kind, rounds, damage, amount);
    }
}

// --- The dart of role id 2
// ----------------------------------------------------------------------------------

void Role::throwDart() {
    if (_idle || _roleId != 2) {
        return;
    }
    FightLayer* field = FightLayer::getInstance();
    auto* dart = field ? dynamic_cast<GameArmtr*>(DisplayPool::getInstance()->take(kDartPoolType)) : nullptr;
    // Without a field or a pooled dart the hit lands at once, so the match still ends.
    if (!dart) {
        onDartHit();
        return;
    }
    field->addChild(dart);
    if (_skill->attribute == kPlainAttribute) {
        if (const EquipParam* weapon = WeaponMgr::getInstance()->getEquippedWeapon(2)) {
            char frame[64];
            // Weapon id 525 gives 525 - 519 = picture 6.
            std::snprintf(frame, sizeof frame, "wuqi/sil_wuqi_%d.png", weapon->id - kDartWeaponBase);
            dressBone(dart->getArmature(), "Layer4", frame);
        }
    }
    char movement[32];
    std::snprintf(movement, sizeof movement, "feibiao%d", _skill->attribute);
    dart->playAnimation(movement);
    const Vec2 start = getPosition() + Vec2{20.0f, 140.0f};
    // The control point lies 70% of the way to the target and 50 above the start, and serves as
    // both controls of the curve. From x = 200 to a target at x = 600 it sits at x = 480.
    const Vec2 control{start.x + 0.7f * (_targetPos.x - start.x), start.y + 50.0f};
    dart->setPositionVec(start);
    if (_dart) {
        cutEffects();
    }
    dart->retain();
    _dart = dart;
    dart->runAction(tessel::Sequence::create(
        tessel::EaseSineIn::create(tessel::BezierTo::create(kDartSeconds, {_targetPos, control, control})),
        tessel::CallFunc::create([this] {
            // Cleared before onDartHit(), which may end this hit and throw the next dart. The
            // finished one is already back in the pool by then.
            GameArmtr* landed = _dart;
            _dart = nullptr;
            if (landed) {
                landed->removeFromParent();
                DisplayPool::getInstance()->giveBack(landed);
                landed->release();
            }
            onDartHit();
        }),
        nullptr));
}

// A skill with an effect hands the hit over to playSkillEffect(), which also ends it. Otherwise a
// short hit figure is shown, the damage lands and the hit ends here.
void Role::onDartHit() {
    if (_idle || _roleId != 2) {
        return;
    }
    if (!_skill->skillAct.empty()) {
        playSkillEffect();
        return;
    }
    if (FightLayer* field = FightLayer::getInstance()) {
        playPooledOnce(kHitPoolType, field, _targetPos, "hit3");
    }
    playAttack();
    endAttAnim();
}

// --- Movements and figures
// ------------------------------------------------------------------------------------

void Role::playWalk() {
    playMovement(ANI_WALK);
}

void Role::playStand() {
    playMovement(ANI_STAND);
}

void Role::playWin() {
    playMovement(ANI_WIN);
}

void Role::playDef() {
    playMovement("def");
}

// Borrows a figure from the pool, plays one movement at the given point of the parent and returns
// the figure when that movement completes.
void Role::playPooledOnce(int type, tessel::Node* parent, const Vec2& pos, const std::string& name) {
    auto* figure = dynamic_cast<GameArmtr*>(DisplayPool::getInstance()->take(type));
    if (!figure) {
        return;
    }
    // A missing movement would never complete and the figure would never come back, so it is
    // returned at once.
    if (!hasMovement(figure, name)) {
        figure->playAnimation(name); // logs the miss once
        DisplayPool::getInstance()->giveBack(figure);
        return;
    }
    figure->setPositionVec(pos);
    parent->addChild(figure);
    figure->getArmature()->getAnimation()->setMovementEventCallFunc(
        [figure](mosaic::Armature* armature, mosaic::MovementEventType event, const std::string&) {
            if (event != mosaic::COMPLETE) {
                return;
            }
            // The callback is removed before the figure goes back, so its next use cannot trigger
            // this return again.
            armature->getAnimation()->setMovementEventCallFunc(nullptr);
            // Removal from the parent may drop the last reference while the figure's own callback
            // is running. The retain and autorelease pair keeps it alive until the autorelease
            // pool is drained.
            figure->retain();
            figure->autorelease();
            figure->removeFromParent();
            DisplayPool::getInstance()->giveBack(figure);
        });
    figure->playAnimation(name);
}

void Role::playBuffEffect(const std::string& name) {
    // The character itself is the parent, so the effect follows it when it walks.
    playPooledOnce(kBuffPoolType, this, Vec2{}, name);
}

void Role::playHitEffect(const std::string& name) {
    playPooledOnce(kHitPoolType, this, Vec2{}, name);
}

void Role::showAttBuffEffect() {
    // At most one such effect is held. It stays until hideAttBuffEffect() returns it, unlike the
    // figures of playPooledOnce(), which return by themselves.
    if (_attBuffEffect) {
        return;
    }
    _attBuffEffect = dynamic_cast<GameArmtr*>(DisplayPool::getInstance()->take(kBuffPoolType));
    if (!_attBuffEffect) {
        return;
    }
    addChild(_attBuffEffect);
    _attBuffEffect->playAnimation(ANI_BUFF_ATT);
}

void Role::hideAttBuffEffect() {
    if (!_attBuffEffect) {
        return;
    }
    GameArmtr* effect = _attBuffEffect;
    _attBuffEffect = nullptr;
    effect->retain();
    effect->autorelease();
    effect->removeFromParent();
    DisplayPool::getInstance()->giveBack(effect);
}

void Role::showDialog(const std::string& text, int mode) {
    // While a bubble is up, further requests are ignored and its text stays as it was;
    // hideDialog() has to come first.
    if (_dialog) {
        return;
    }
    _dialog = RoleDialog::create(text, _teamSlot, mode);
    if (!_dialog) {
        return;
    }
    // The character's own reference keeps the bubble valid whether or not a field takes it as a
    // child; hideDialog() or the destructor gives it up.
    _dialog->retain();
    _dialogText = text;
    // Without a fight field (a board on its own) the bubble is kept but not drawn.
    if (FightLayer* field = FightLayer::getInstance()) {
        field->addChild(_dialog);
    }
}

void Role::hideDialog() {
    if (!_dialog) {
        return;
    }
    _dialog->removeFromParent();
    _dialog->release();
    _dialog = nullptr;
    _dialogText.clear();
}

// --- Defence steps
// --------------------------------------------------------------------------------------------

void Role::playStartDefAnim() {
    // Only role ids 1 and 4 step to the party's front, and the same two step back in
    // playEndDefAnim(). These walks do not carry the attack's walk tag, so resetForFight() does
    // not stop them.
    if (_roleId != 1 && _roleId != 4) {
        return;
    }
    playWalk();
    runAction(tessel::Sequence::create(
        tessel::MoveTo::create(kDefStepSeconds, FightLayer::getPartyFrontPos(partyPos())),
        tessel::CallFunc::create([this] { playStand(); }), nullptr));
}

void Role::playEndDefAnim() {
    if (_roleId != 1 && _roleId != 4) {
        return;
    }
    playWalk();
    runAction(tessel::Sequence::create(
        tessel::MoveTo::create(kDefStepSeconds, FightLayer::getRolePos(_roleId, partyPos())),
        tessel::CallFunc::create([this] { playStand(); }), nullptr));
}

// --- Weapon pictures and skill resources
// ------------------------------------------------------------------------

void changeWeaponSkin(GameArmtr* armature, int roleId, int weaponId) {
    static const char* const kPictures[] = {"wuqi/hap_wuqi_%d.png", "wuqi/tor_wuqi_%d.png",
                                            "wuqi/sil_wuqi_%d.png", "wuqi/ruk_wuqi_%d.png",
                                            "wuqi/mio_wuqi_%d.png"};
    static const char* const kBones[] = {"Layer28", "Layer32", "Layer54", "Layer26", "Layer37"};
    if (roleId < 0 || roleId > 4) {
        log("role: no weapon pictures for role id %d", roleId);
        return;
    }
    // Each role owns a block of consecutive weapon ids, and the place in the block, counted from
    // 1, is the picture number. For role id 2, whose block starts at 520, id 523 gives picture 4,
    // while 519 and 530 give 0 and 11 and are refused.
    const int first = WeaponMgr::kFirstWeaponId + WeaponMgr::kWeaponsPerRole * roleId;
    const int picture = weaponId - first + 1;
    if (picture < 1 || picture > WeaponMgr::kWeaponsPerRole) {
        log("role: weapon id %d is not one of role id %d's ten (%d..%d); no picture", weaponId, roleId, first,
            first + WeaponMgr::kWeaponsPerRole - 1);
        return;
    }
    mosaic::Armature* figure = armature ? armature->getArmature() : nullptr;
    if (!figure) {
        return;
    }
    char frame[64];
    std::snprintf(frame, sizeof frame, kPictures[roleId], picture);
    dressBone(figure, kBones[roleId], frame);
    // Role id 1 has a second picture on another bone, with the same number as the weapon, so both
    // change together.
    if (roleId == 1) {
        std::snprintf(frame, sizeof frame, "wuqi/tor_dun_%d.png", picture);
        dressBone(figure, "Layer30", frame);
    }
}

void loadSkillTexturesAsync(int skillId) {
    const SkillParam* skill = ParamMgr::getInstance()->findSkill(skillId);
    if (!skill || skill->skillAct.empty()) {
        return;
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    tessel::TextureCache* textures = tessel::Director::getInstance()->getTextureCache();
    // The textures are numbered from 0 without gaps: the first number with no file ends the
    // search, and later files would not be found.
    for (int n = 0;; ++n) {
        const std::string texture = formatted("skills/%s/%s%d.pvr.ccz", skill->skillAct, n);
        if (!files->isFileExist(texture)) {
            break;
        }
        _LoadResInfo info;
        info.type = 4;
        info.name = formatted("skills/%s/%s%d", skill->skillAct, n);
        // The load finishes later, so the callback holds copies of the info and skill id and looks
        // up the level's listener only then; if the level has gone, nothing is reported.
        textures->addImageAsync(texture, [info, skillId](tessel::Texture2D* loaded) {
            // A texture that did not load has no sheet to add.
            if (FightListener* level = FightLayer::currentListener(); level && loaded) {
                level->onSkillTextureLoaded(info, 0, skillId);
            }
        });
    }
}

// Registers the skill's figure data and then its sprite sheets from 0 up to the first missing one,
// all before returning. A skill without an effect name has nothing to load.
void loadSkillRes(int skillId) {
    const SkillParam* skill = ParamMgr::getInstance()->findSkill(skillId);
    if (!skill || skill->skillAct.empty()) {
        return;
    }
    const std::string& name = skill->skillAct;
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        tessel::joinText("skills/", name, "/", name, ".ExportJson"));
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    for (int n = 0;; ++n) {
        const std::string sheet = formatted("skills/%s/%s%d.plist", name, n);
        if (!files->isFileExist(sheet)) {
            break;
        }
        tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

// The counterpart of both loading functions: it drops the figure data, the sprite frames and the
// textures of the skill.
void releaseSkillRes(int skillId) {
    const SkillParam* skill = ParamMgr::getInstance()->findSkill(skillId);
    if (!skill || skill->skillAct.empty()) {
        return;
    }
    const std::string& name = skill->skillAct;
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(
        tessel::joinText("skills/", name, "/", name, ".ExportJson"));
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    tessel::TextureCache* textures = tessel::Director::getInstance()->getTextureCache();
    for (int n = 0;; ++n) {
        const std::string sheet = formatted("skills/%s/%s%d.plist", name, n);
        const std::string texture = formatted("skills/%s/%s%d.pvr.ccz", name, n);
        // Goes on while either file of a number exists, because the sheets and textures are loaded
        // by separate functions and one may be present without the other.
        if (!files->isFileExist(sheet) && !files->isFileExist(texture)) {
            break;
        }
        tessel::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        textures->removeTextureForKey(texture);
    }
}
