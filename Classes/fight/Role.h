// One character of the party on the fight field: its figure and a queue of attack jobs, one per match
// crushed in its colour. While the fight runs an idle character takes the front job, chooses a skill,
// walks to the monsters when the skill moves, plays its attack once per hit, applies the effect at the
// attack's frame event and walks back. What a skill does is each character's own (RoleHap, RoleTor,
// RoleSil, RoleRuk, RoleMio); the flow, the dart of role id 2 and the defence steps are here.
#pragma once

#include <deque>
#include <string>

#include "2d/Node.h"
#include "board/MatchRecord.h"
#include "data/ParamRecords.h"

namespace mosaic {
class Armature;
}
class GameArmtr;
class Monster;
class RoleDialog;

class Role : public tessel::Node {
public:
    ~Role() override;

    using tessel::Node::init;
    /// Common set-up: team slot and attributes from the party, the figure from the character's record,
    /// its listeners and the basic attack. False only when the node itself cannot be made.
    virtual bool init(int roleId);
    /// Dresses the figure with the picture of a weapon id.
    virtual void setWeaponSkin(int weaponId) = 0;
    virtual int getRoleId() const { return _roleId; }
    virtual bool isIdle() const { return _idle; }
    virtual int getTeamSlot() const { return _teamSlot; }
    virtual void setTeamSlot(int slot) { _teamSlot = slot; }
    /// Takes the front job and chooses its skill; ends with planAttack and chooseTarget.
    virtual void beginAttack() = 0;
    /// Works out amount, rounds, extra, hits and targetPos of the chosen skill.
    virtual void planAttack() = 0;
    virtual void chooseTarget() = 0;
    /// One hit: walks there first on a moving skill's first hit, then plays the skill's movement.
    virtual void startAttAnim();
    /// What one hit does, with its sound.
    virtual void playAttack() = 0;
    /// A hit ended: the next one, or the walk back and the end of the job.
    virtual void endAttAnim();
    virtual void playSkillEffect();
    /// A job waits, the role is idle and a monster is on the field.
    virtual bool canUseSkill() const;

    /// Starts the front job when the fight lets it (see the class comment).
    void update(float dt) override;

    /// A new fight: attributes re-read, jobs dropped, idle; a running attack is cut off.
    void resetForFight();
    void addAttackJob(const MatchRecord& job);
    bool isJobQueueEmpty() const { return _attackJobs.empty(); }
    size_t getJobCount() const { return _attackJobs.size(); }

    void playWalk();
    void playStand();
    void playWin();
    void playDef();
    /// A pooled buff figure (pool type 3) on the role playing the movement, given back when it ends.
    void playBuffEffect(const std::string& name);
    /// The same with a hit figure (pool type 5).
    void playHitEffect(const std::string& name);
    /// The figure kept on the role while the party's attack buff lasts ("buff_12").
    void showAttBuffEffect();
    void hideAttBuffEffect();
    bool hasAttBuffEffect() const { return _attBuffEffect != nullptr; }
    /// A speech bubble following the role's team slot, on the fight field; mode 1 shows the text, 0 the
    /// string of that key. A bubble already shown stays.
    void showDialog(const std::string& text, int mode);
    void hideDialog();
    bool hasDialog() const { return _dialog != nullptr; }
    /// The text of the shown bubble (its string key in mode 0), empty without one.
    const std::string& getDialogText() const { return _dialogText; }

    /// The first monster of the fight field that is not dead; the last one when all are; null when the
    /// field has none.
    static Monster* findFirstTarget();

    void throwDart();
    void onDartHit();
    /// Defence steps of role ids 1 and 4: to the party's front and back, in 0.2 s.
    void playStartDefAnim();
    void playEndDefAnim();

    GameArmtr* getArmature() const { return _armature; }
    int getSkillId() const { return _skillId; }
    const SkillParam* getSkill() const { return _skill; }
    int getHits() const { return _hits; }
    int getHitCount() const { return _hitCount; }
    int getRounds() const { return _rounds; }
    float getAmount() const { return _amount; }
    float getExtra() const { return _extra; }
    Monster* getTarget() const { return _target; }
    const tessel::Vec2& getTargetPos() const { return _targetPos; }
    const PlayerLvAttr* getAttr() const { return _attr; }

    /// Whether the skill darkens the screen while it plays (ids 6, 7, 15, 28, 31).
    static bool isDarkMaskSkill(int skillId);

protected:
    Role();

    /// The front job's numbers the characters read (see the characters' terms).
    const MatchRecord& frontJob() const { return _attackJobs.front(); }
    /// Chooses the skill of the front job: `kind` 3 position 1, no level-1 or level-2 icon the basic
    /// attack, else `position` (0 unless the character chooses otherwise); then planAttack and
    /// chooseTarget. `basicMark` becomes the basic attack's mark.
    void chooseSkill(int hits, float startAmount, int basicMark, int position);
    // The damage dealers' shared plans (role ids 0, 1 and 2; role id 4 borrows the target rules).
    /// Mark 1: the damage, the state's rounds and amount from the match; targetPos by range.
    void planSharedDamage();
    /// Mark -1: the character's attack, "attack01", no buff; targetPos the group's attack position.
    void planBasicAttack();
    /// With range none; else the first living monster, whose position becomes targetPos.
    void chooseFirstLivingTarget();
    /// With range every monster from the last to the first, else the target, takes the hit; nothing
    /// without monsters on the field.
    void hurtTargets(int kind, int rounds, float damage, float amount);
    /// Whether monsters are on the fight field.
    static bool hasMonsters();
    static void playSound(const char* file);
    /// A pooled figure of the type on `parent` at `pos` playing `name`, given back when it completes.
    static void playPooledOnce(int type, tessel::Node* parent, const tessel::Vec2& pos,
                               const std::string& name);
    /// Retains the monster as the target (null lets go of the old one).
    void setTarget(Monster* monster);
    void playMovement(const std::string& name);
    /// The fight field's group index and party position (0 and -1 without a field).
    static int groupIndex();
    static int partyPos();

    int _roleId = -1;
    bool _idle = true;
    int _teamSlot = -1;
    GameArmtr* _armature = nullptr; // child
    std::deque<MatchRecord> _attackJobs;
    int _skillId = -1;
    int _hits = 1;
    int _hitCount = 0;
    const SkillParam* _skill = nullptr; // a row of the tables or _basicSkill
    Monster* _target = nullptr;         // retained while the attack runs
    int _rounds = 0;
    float _amount = 0.0f;
    float _extra = 0.0f;
    tessel::Vec2 _targetPos;
    SkillParam _basicSkill;
    const PlayerLvAttr* _attr = nullptr; // the party's record for this role
    RoleDialog* _dialog = nullptr;       // on the fight field
    GameArmtr* _attBuffEffect = nullptr; // child, from the pool

private:
    void onMovementEvent(const std::string& movement);
    void onFrameEvent(const std::string& event);
    /// The job is over: front job removed, idle, "stand", target released.
    void finishJob();
    /// Ends a playing skill effect and a flying dart at once (an attack cut off, the role leaving).
    void cutEffects();
    bool endsHit(const std::string& movement) const;

    GameArmtr* _skillEffect = nullptr; // on the fight field while it plays; retained
    GameArmtr* _dart = nullptr;        // in flight on the fight field; retained
    std::string _dialogText;
    bool _reportedMissingSkill = false;
};

/// Dresses a character's figure with the picture of a weapon id of its ten (others are logged and
/// change nothing): the weapon bone, and for role id 1 also its shield bone.
void changeWeaponSkin(GameArmtr* armature, int roleId, int weaponId);
/// Loads a skill's effect textures on the texture cache's loader thread, numbered sheets up to the first
/// missing one; each completion goes to the level screen.
void loadSkillTexturesAsync(int skillId);
/// Loads a skill's effect armature and its numbered sheets up to the first missing one.
void loadSkillRes(int skillId);
/// Releases what loadSkillTexturesAsync and loadSkillRes loaded for the skill: its armature data, its
/// numbered sheets' frames and their textures. An unknown skill releases nothing.
void releaseSkillRes(int skillId);
