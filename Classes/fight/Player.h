// The party of four characters on the fight field and what they share: one pool of hit points, one of
// shield points, the party's buffs with their round badges, the revive charges and the reborn offer,
// and the per-slot tables the characters read (attributes and equipped skills). It builds the team
// from the roster, hands each crushed match to the character of its colour, walks the characters
// between fight positions and takes the monsters' damage. One instance at a time.
#pragma once

#include <array>
#include <string>

#include "2d/Node.h"
#include "board/MatchRecord.h"
#include "data/ParamRecords.h"

class EleIcon;
class GameArmtr;
class Role;
class RoundTag;

class Player : public tessel::Node {
public:
    // Party buff kinds, also the badges' sub-kinds.
    static constexpr int kBuffHp = 0;
    static constexpr int kBuffDefAdd = 1;
    static constexpr int kBuffRelive = 2;
    static constexpr int kBuffDef = 3;
    static constexpr int kBuffAtt = 4;
    static constexpr int kBuffCount = 5;
    static constexpr int kGuardKind = 6;
    static constexpr int kReviveSkillId = 44;

    struct Buff {
        int rounds = 0; ///< for the relive buff, the charges
        int kind = 0;   ///< 6 a running guard, 44 revive charges, else 0
        float value = 0.0f;
        RoundTag* tag = nullptr; // on the level screen
    };

    /// The party, made the instance, with its team built; null when init fails.
    static Player* create();
    /// The current party, null when none.
    static Player* getInstance();

    ~Player() override;

    using tessel::Node::init;
    bool init() override;

    virtual float getHp() const { return _hp; }
    virtual float getDef() const { return _def; }
    virtual float getMaxHp() const { return _maxHp; }
    virtual void setMaxHp(float value) { _maxHp = value; }
    virtual float getMaxDef() const { return _maxDef; }
    virtual void setMaxDef(float value) { _maxDef = value; }
    virtual float getDefValue() const { return _defValue; }
    virtual void setDefValue(float value) { _defValue = value; }
    virtual bool isDefending() const { return _defending; }
    virtual void setDefending(bool defending) { _defending = defending; }
    virtual bool isDead() const { return _dead; }
    virtual void setDead(bool dead) { _dead = dead; }
    virtual bool isRebornPending() const { return _rebornPending; }
    virtual void setRebornPending(bool pending) { _rebornPending = pending; }

    // --- Team and fight set-up ---
    /// Rebuilds the team from the roster (a team that is not four is fixed first): roles by slot, on the
    /// fight field, dressed, with fresh stats, walking in.
    virtual void resetTeam();
    /// The party's stats for a new fight: level records plus weapon bonuses, skills, full pools.
    virtual void resetStats();
    /// Level records only (no weapon bonuses); pools filled to the new maxima.
    virtual void refreshStats();
    /// The character of a role id; null for an id outside 0..4.
    static Role* createRole(int roleId);
    /// Puts the character of team slot i at the point plus the slot's offset.
    virtual void placeRoles(const tessel::Vec2& point);
    void setRoleWeapon(int roleId, int weaponId);
    /// -1 when the role id is not in the team.
    int getTeamSlot(int roleId) const;
    /// Null when the role id is not in the team.
    const PlayerLvAttr* getRoleAttr(int roleId) const;
    /// The skill equipped at position 0..2; -1 when none or absent.
    int getSkillId(int roleId, int position) const;
    /// The character in a team slot 0..3, or null.
    Role* getRole(int slot) const;
    /// Where the character of the team slot stands (the fight field's place for the slot without one).
    virtual tessel::Vec2 getRolePos(int slot) const;
    /// The role id bound to an element colour (0..3), -1 for other colours.
    virtual int getRoleIdByEle(int colour) const;
    /// Binds a team slot to a character without the roster (set-ups that build their own party).
    void setTeamRole(int slot, int roleId, Role* role);

    // --- Attacks ---
    /// Hands a crushed match to the character of its colour (element 4: to all four); kind 4 ignored.
    void addAttack(const MatchRecord& match);
    /// Every character's job queue is empty.
    bool allReady() const;
    /// Whether every character is idle.
    virtual bool allIdle() const;
    void allWalk();
    /// Every character plays "stand".
    virtual void allStand();

    // --- Moves ---
    /// Walks the characters to fight position posIndex (`unused` takes no part), `spread` apart.
    virtual void moveToPos(int posIndex, float unused, float durationSeconds, float spreadSeconds);
    /// The same walk, leaving the screen.
    virtual void moveToOutsidePos(int posIndex, float unused, float durationSeconds, float spreadSeconds);
    /// The settlement's line-up, then "win" or "stand".
    void moveToSettlePos(bool win);

    // --- Hit points, shield and damage ---
    /// A monster's attack (`kind` and `rank` take no part in the damage).
    virtual void doHurtByMonster(int kind, float damage, int rank);
    /// Damage that ignores the shield.
    virtual void hurtDirect(float damage);
    void addHp(int slot, float amount);
    void addDef(float amount);
    void addDefFromRole(const Role* role);

    // --- Buffs and effects ---
    void setBuff(int kind, int rounds, float value);
    void setAttBuff(int rounds, float factor) { setBuff(kBuffAtt, rounds, factor); }
    /// The guard of a mark-6 skill: its rounds, the badge and the guard figure.
    void startGuard(const Role* role);
    /// Skill 44 only: a revive charge, at most two (a third is refused with a message).
    void addReviveCharge(int skillId);
    /// The attack-buff factor while that buff runs, else 0.
    virtual float getAttBuff() const;
    /// One round off a buff; true when it ended.
    bool decBuff(int kind);
    /// The party's share of the buff round.
    void tickBuffs();
    virtual void clearBuffs();
    void showAttBuffOnAll();
    void hideAttBuffOnAll();
    /// Plays the buff movement on the character of the slot, then on others until count have it.
    virtual void playBuffOnRoles(const std::string& name, int slot, int count);
    void startDefence();
    void endDefence();
    /// 0 a revive charge (half pools), 1 a taken reborn (full pools, covers broken).
    void relive(int mode);
    void onDead();
    void onRebornBuyEnd(bool taken);
    /// Places the buff badges on the level screen.
    void repositionTags();

    const Buff& getBuff(int kind) const { return _buffs[size_t(kind)]; }
    GameArmtr* getGuardArmature() const { return _guardArmature; }
    int getBossReborns() const { return _bossReborns; }

    // --- The healer's board skills ---
    /// The healer's skill of the match (position 1 when secondPosition) acting on the board by its mark;
    /// whether anything happened.
    bool useHealerBoardSkill(const EleIcon* icon, bool secondPosition);
    /// Hits covered and special icons of rank up to strength, count of them (-1 all).
    bool breakSpecials(int strength, int count, bool fromEnd, bool withBeam, const tessel::Vec2& from);
    /// Raises up to count level-0 colour icons to level 1, in at most 30 random tries.
    bool upgradeRandomIcons(int count, bool withBeam, const tessel::Vec2& from);
    /// A beam on the board reaching from one point to another, gone after 0.5 s.
    void flyBeam(const tessel::Vec2& from, const tessel::Vec2& to);

protected:
    Player();

private:
    /// The walk of both moves: the roles one after the other, the guard figure after them.
    void walkTo(int posIndex, float durationSeconds, float spreadSeconds);
    static void dropRole(Role* role);
    void updateHpBar() const;
    void updateDefBar() const;
    void showDamageAt(int slot, int kind, float value) const;
    void removeTag(int kind, float delaySeconds);

    float _hp = 0.0f;
    float _def = 0.0f;
    float _maxHp = 0.0f;
    float _maxDef = 0.0f;
    float _defValue = 0.0f;
    bool _defending = false;
    bool _dead = false;
    bool _rebornPending = false;
    std::array<Role*, 4> _roles{}; // retained; children of the fight field
    std::array<PlayerLvAttr, 4> _roleAttrs{};
    std::array<int, 12> _skillIds{};
    std::array<Buff, kBuffCount> _buffs{};
    GameArmtr* _guardArmature = nullptr; // on the fight field
    int _bossReborns = 0;
    std::array<int, 4> _teamRoleIds{-1, -1, -1, -1};
};
