// One enemy on the fight field: an armature with a shadow, a hit-point bar, the badge counting the
// rounds to its next attack and the badges of its states (burning, shocked, frozen, shrunk, confused,
// held). Its record's cyclic attack logic says when it acts and what it does (strike the party, change
// board cells, cast a skill, transform, leave); its strength follows from the stage's standard team.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"

struct MonsterParam;
struct MonsterSkillAct;
class GameArmtr;
class RoundTag;

namespace tessel::ui {
class LoadingBar;
}
namespace mosaic {
class Armature;
class Bone;
} // namespace mosaic

class Monster : public tessel::Node {
public:
    static constexpr int kTypeNormal = 0;
    static constexpr int kTypeBoss = 1;
    static constexpr int kTypeBox = 2;

    /// The monster of record `id`, member `indexInGroup` of its group; null when the record is missing
    /// or has no attack logic (logged).
    static Monster* create(int id, int indexInGroup);

    ~Monster() override;

    using tessel::Node::init;
    virtual bool init(int id, int indexInGroup);
    virtual bool isActive() const { return _active; }
    /// Activating a box monster at its first logic entry asks the board for its key element.
    virtual void setActive(bool active);
    virtual int getId() const { return _id; }
    virtual bool isDead() const { return _dead; }
    virtual void setDead(bool dead) { _dead = dead; }
    virtual bool isIdle() const { return _idle; }
    virtual void setIdle(bool idle) { _idle = idle; }
    virtual int getIndexInGroup() const { return _indexInGroup; }
    virtual int getGroupSize() const { return _groupSize; }
    virtual void setGroupSize(int size) { _groupSize = size; }
    virtual bool isLastMonster() const { return _lastMonster; }
    virtual void setLastMonster(bool last) { _lastMonster = last; }
    virtual bool isTransformed() const { return _transformed; }
    virtual void setTransformed(bool transformed) { _transformed = transformed; }
    virtual const MonsterParam* getRecord() const { return _record; }

    /// The monster's round; true when it acted (a leave does not count).
    bool doRound();
    void startAttAnim();
    void endAttAnim();
    void nextLogic();
    /// The current entry's hit: board effect, the party's damage, the sound.
    void useBoardSkill();
    /// The skill effect of the current code on the party, when the code has one.
    void playSkill();

    /// Takes damage of a kind (0 fire, 1 thunder, 2 ice, 4 shrink, 5 confusion, 6 hold; 3 and 7 plain),
    /// a state of `rounds` rounds and `amount` per round; true when it died. `outDealt`, when given, gets
    /// min(damage, hp) before the hit, factors applied: the damage really dealt.
    bool hurt(int kind, int rounds, float damage, float amount, float* outDealt = nullptr);
    /// The characters' entry: counts a combo and applies the party's attack buff, then hurt.
    bool hurtByRole(int kind, int rounds, float damage, float amount, float* outDealt = nullptr);
    /// The states' round: counts down and lets fire, thunder and ice hurt.
    void tickBuffs();
    /// Restores 5% of the maximum (the value takes no part).
    void heal(float value);
    void doDead();
    /// A box monster leaves with the key: "xiaoshi", dead, its box.
    void disappear();
    void giveBoxReward();
    /// The box opening of a box monster over the main menu (z 10); over an endless fight (open mode 4)
    /// its close resumes the level.
    static void showBoxPopup(int type, int tier, int mode);
    /// A speech bubble of a strings-table key (the tutorial's), up and left of the monster; a bubble
    /// already shown stays.
    void say(const std::string& text);
    void hideDialog();
    /// A one-shot effect of the buff armature on the monster.
    void showBuffEffect(const std::string& name);
    /// Ends a running skill effect at once (the fight ends under it) and lets the monster go.
    void cutSkillEffect();

    float getHp() const { return _hp; }
    float getMaxHp() const { return _maxHp; }
    float getAttack() const { return _attack; }
    int getCountdown() const { return _countdown; }
    int getLogicIndex() const { return _logicIndex; }
    GameArmtr* getArmature() const { return _armature; }
    /// The kinds of the states it holds, in order.
    std::vector<int> getStateKinds() const;

    /// How a gold amount is paid in coins, largest first: kinds 0 (100), 1 (10), 2 (1).
    static std::vector<int> coinKindsFor(int gold);
    /// The skill-table key of an action code and whether the code strikes in place.
    static int skillKeyOf(int code);
    static bool isInPlace(int code);

protected:
    Monster() = default;

private:
    struct State {
        int kind;
        int roundsLeft;
        RoundTag* tag; // child
        float amount;
    };

    int currentCode() const;
    int currentStrikes() const;
    const MonsterSkillAct* skillOf(int key) const;
    bool play(const std::string& movement);
    void onMovementEvent(int type, const std::string& movement);
    void onFrameEvent(const std::string& event);
    void afterMissingMovement(const std::string& movement);
    void walkTo(const tessel::Vec2& target, const std::function<void()>& then);
    void cycleBadges(float dt);
    void setBarPercent(float percent, bool animated);
    void dropCoins();

    bool _active = false;
    int _id = -1;
    bool _dead = false;
    bool _idle = true;
    int _indexInGroup = 0;
    int _groupSize = 1;
    bool _lastMonster = false;
    bool _transformed = false;
    const MonsterParam* _record = nullptr;
    GameArmtr* _armature = nullptr; // child
    int _logicIndex = 0;
    int _countdown = 0;
    RoundTag* _roundTag = nullptr; // child
    float _hp = 0.0f;
    float _maxHp = 0.0f;
    tessel::Node* _hpBar = nullptr;           // child
    tessel::ui::LoadingBar* _barHp = nullptr; // inside _hpBar
    int _skillTable = -1;                     // position of its skill table
    int _strikeCount = 0;
    bool _extraHitPending = false;
    tessel::Vec2 _homePos;
    std::vector<State> _states;
    int _shownState = -1;
    tessel::Node* _dialog = nullptr; // retained; a child
    int _zBeforeDialog = 0;          // the field's z of the monster, given back when its bubble goes
    float _attack = 0.0f;
    GameArmtr* _skillEffect = nullptr; // on the fight field while a skill plays; the monster is retained
};
