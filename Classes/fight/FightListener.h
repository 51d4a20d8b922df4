// What the fight field and its figures tell the level screen around them: the HUD's bars and counters,
// the item buttons and the endless turn timer, the dungeon's targets, the story parts, the reborn offer
// and the settlement. The level screen implements it and sets it on its field; a field without one
// tells nobody. Main thread.
#pragma once

#include <vector>

struct _LoadResInfo;
namespace tessel {
class Node;
}

class FightListener {
public:
    /// The stage title's wave bar moves to index of total over the seconds (the endless floor number).
    virtual void setCurFightIndex(int index, int total, float seconds) = 0;
    virtual void setBossHp(float hp, float percent) = 0;
    /// The party's bars: hit points and shield points with their percent of the maximum.
    virtual void setHp(float hp, float percent) = 0;
    virtual void setDef(float def, float percent, float maxDef) = 0;
    /// Pulses a bar's icon: 0 hit points, 1 shield.
    virtual void pulseBarIcon(int bar) = 0;
    /// The shield figure on the shield bar while the shield is full; null when none.
    virtual tessel::Node* getShieldArmature() const = 0;
    /// 0 takes one request for the dark overlay behind a skill, 1 returns one.
    virtual void setOverlay(int mode) = 0;
    /// One more hit of the turn's combo.
    virtual void addCombo() = 0;
    /// The dungeon target row: its kinds, the moves left, a kind's progress.
    virtual void setDungeonTargets(const std::vector<int>& kinds) = 0;
    virtual void setTargetNum(int movesLeft) = 0;
    virtual void updateDungeonTarget(int kind, int progress, int goal) = 0;
    virtual void setItemButtonsEnabled(bool enabled) = 0;
    virtual void startTurnTimer() = 0;
    virtual void stopTurnTimer() = 0;
    /// The node the party's round tags go on.
    virtual tessel::Node* getTagParent() = 0;

    /// Whether the stage's box monster is still to be found, as the field decided when the fight began.
    virtual void setBonusMonster(bool present) = 0;
    /// A story part ended (or, with part 0, the opening encounter had none): the fight resumes.
    virtual void onStoryPartDone(int part) = 0;
    /// The fallen party may be reborn: the offer opens.
    virtual void offerReborn() = 0;
    /// A box's pop-up shows over the fight: the screen pauses, and resumes when the pop-up closes.
    virtual void pauseGame() = 0;
    virtual void resumeGame() = 0;
    /// A skill texture finished loading (kind 0: a character's skill).
    virtual void onSkillTextureLoaded(const _LoadResInfo& info, int kind, int skillId) = 0;
    /// The fight is won or lost and every figure stands: the board settles it; false with no board.
    virtual bool settleFight() = 0;

protected:
    FightListener() = default;
    ~FightListener() = default;
    FightListener(const FightListener&) = default;
    FightListener& operator=(const FightListener&) = default;
};
