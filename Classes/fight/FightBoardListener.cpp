/*
 * Carries what happens on the puzzle board into the running fight: matches become party attacks,
 * crushed icons become flying power, and moves and keys become dungeon mission progress. The
 * methods keep no state and look up the current FightLayer and Player on each call, so they do
 * nothing or give a fallback answer when one is absent. Places arrive in world coordinates and are
 * converted to the field's own before an effect is added there.
 */
#include "fight/FightBoardListener.h"

#include <iterator>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Log.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/MatchRecord.h"
#include "fight/BalanceFormulas.h"
#include "fight/FightLayer.h"
#include "fight/FightMode.h"
#include "fight/FlyIcon.h"
#include "fight/FlyWeak.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

constexpr int kHealerRole = 3;
// FightLayer::addMissionProgress treats this kind apart: it lowers the moves left instead of
// raising an aim.
constexpr int kMovesMission = -1;
constexpr int kKeyMission = 4;
constexpr int kKeyRounds = 50;
constexpr int kLockedMonsterType = 2;
const char* const kCrushSounds[] = {"xiaochu_hap.ogg", "xiaochu_tor.ogg", "xiaochu_sil.ogg",
                                    "xiaochu_ruk.ogg", "xiaochu_mio.ogg"};

bool inDungeon() {
    const FightLayer* field = FightLayer::getInstance();
    return field && field->getLevel().mode == kDungeonMode;
}

// The first monster of type 2 on the field disappears.
void openLockedMonster() {
    FightLayer* field = FightLayer::getInstance();
    if (!field) {
        return;
    }
    for (Monster* monster : field->getMonsters()) {
        if (monster && monster->getRecord() && monster->getRecord()->typeId == kLockedMonsterType) {
            // Returning at once lets one key open one monster, and the loop does not go on over a
            // list that the call may have changed.
            monster->disappear();
            return;
        }
    }
    log("board: a key opened no monster: the field has none locked");
}

} // namespace

const InstanceTask* FightBoardListener::dungeonTask() const {
    const FightLayer* field = FightLayer::getInstance();
    // inDungeon is true only when a field exists, so the pointer needs no check of its own.
    return inDungeon() ? field->getDungeonTask() : nullptr;
}

int FightBoardListener::roleOfColour(int colour) const {
    const Player* party = Player::getInstance();
    // Without a party each colour stands for the role of the same number.
    return party ? party->getRoleIdByEle(colour) : colour;
}

bool FightBoardListener::sayTip(const std::string& key, float seconds) {
    Player* party = Player::getInstance();
    Role* first = party ? party->getRole(0) : nullptr;
    if (!first) {
        return false;
    }
    // The 0 has the bubble look the text up by key; FightLayer passes 1 to show a text as it is.
    first->showDialog(key, 0);
    party->runAction(
        Sequence::create(DelayTime::create(seconds), CallFunc::create([first] { first->hideDialog(); })));
    return true;
}

void FightBoardListener::onMoveUsed() {
    // The dungeon's first character stops saying the task once the player moves.
    if (inDungeon()) {
        if (Player* party = Player::getInstance()) {
            if (Role* first = party->getRole(0)) {
                first->hideDialog();
            }
        }
    }
    // Called in every mode, as the field itself ignores progress outside a dungeon.
    addMissionProgress(kMovesMission, 1);
}

void FightBoardListener::onActivated() {
    if (FightLayer* field = FightLayer::getInstance()) {
        for (Monster* monster : field->getMonsters()) {
            if (monster && !monster->isActive()) {
                monster->setActive(true);
            }
        }
    }
}

void FightBoardListener::onIconCrushed(int colour, int level, const Vec2& world) {
    FightLayer* field = FightLayer::getInstance();
    if (!field) {
        return;
    }
    if (FlyIcon* fly = FlyIcon::create(colour, level)) {
        // The field scrolls during a fight, so the world point is converted at the moment the icon
        // is created; as a child it then moves with the field.
        fly->setPositionVec(field->convertToNodeSpaceAR(world));
        field->addChildWithZ(fly, 1);
    }
}

void FightBoardListener::onMatchCrushed(const MatchRecord& match) {
    Player* party = Player::getInstance();
    const int role = party ? party->getRoleIdByEle(match.element) : -1;
    // Without a party the role is -1, and the range check skips the sound.
    if (role >= 0 && role < int(std::size(kCrushSounds))) {
        playEffectFile(kCrushSounds[role], false);
    }
    if (party) {
        party->addAttack(match);
    }
}

bool FightBoardListener::onPoweredIconMatched(const EleIcon* icon, bool anyColour) {
    Player* party = Player::getInstance();
    // The order matters: the skill is tried only after the icon's colour has proved to be the
    // healer's, so other colours never set it off.
    return party && icon && party->getRoleIdByEle(icon->getType()) == kHealerRole &&
           party->useHealerBoardSkill(icon, anyColour);
}

void FightBoardListener::addMissionProgress(int kind, int amount) {
    if (FightLayer* field = FightLayer::getInstance()) {
        field->addMissionProgress(kind, amount);
    }
}

void FightBoardListener::sendFlyWeak(int kind, int slot, const Vec2& world) {
    FightLayer* field = FightLayer::getInstance();
    if (!field) {
        return;
    }
    // The strength is fixed at launch: with a team hp of 900, kinds 0, 1 and 2 carry 30, 180 and
    // 50.
    if (FlyWeak* weak = FlyWeak::create(kind, slot, specialElementValue(kind, *field->getStandardTeam()))) {
        weak->setPositionVec(field->convertToNodeSpace(world));
        field->addChildWithZ(weak, 1);
    }
}

void FightBoardListener::onKeyFired(CrushLayer* board) {
    // In a dungeon a key counts towards its mission and the next one appears until the goal; elsewhere
    // it opens a locked monster.
    if (!inDungeon()) {
        if (board) {
            openLockedMonster();
        }
        return;
    }
    FightLayer* field = FightLayer::getInstance();
    field->addMissionProgress(kKeyMission, 1);
    // Compared after the count went up: with a goal of 3, the first two keys bring another and the
    // third does not. A task without a key aim answers -1 for both, so no key appears.
    if (board && field->getMissionProgress(kKeyMission) < field->getMissionGoal(kKeyMission)) {
        board->spawnKey(kKeyRounds);
    }
}
