/*
 * Writes a character's level record, experience and weapon figures into the named children of a
 * card, and sums hit points and defence for the team. fill looks up the equipped weapon and hands
 * over to fillForWeapon, which checks its arguments, reads the save data and the level table, and
 * then writes. The class holds no state, so a card shows the values of its last fill.
 */
#include "pages/PlayerPanel.h"

#include <cstdio>
#include <string>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "data/ParamMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ui/LoadingBar.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

constexpr int kInTeam = 2;

void writeNumber(Node* parent, const char* name, int value) {
    auto* label = findLayoutChild<ui::TextAtlas>(parent, name);
    if (label) {
        label->setString(std::to_string(value));
    }
}

} // namespace

float PlayerPanel::expPercent(int exp, int nextExp) {
    // Also keeps the division from a zero divisor. The result is not capped: 30 of 120 gives 25,
    // 150 of 120 gives 125.
    if (nextExp <= 0) {
        return 100.0f;
    }
    return 100.0f * static_cast<float>(exp) / static_cast<float>(nextExp);
}

int PlayerPanel::equippedWeaponId(int character) {
    // Ids run in one block per character, so the character picks the block and the equipped index
    // the place in it.
    return WeaponMgr::kFirstWeaponId + WeaponMgr::kWeaponsPerRole * character +
           WeaponMgr::getInstance()->getEquippedWeaponIndex(character);
}

bool PlayerPanel::fill(Node* card, int character) {
    if (character < 0 || character >= WeaponMgr::kRoles) {
        log("player panel: character %d out of 0..4", character);
        return false;
    }
    return fillForWeapon(card, character, equippedWeaponId(character));
}

bool PlayerPanel::fillForWeapon(Node* card, int character, int weaponId) {
    if (!card || character < 0 || character >= WeaponMgr::kRoles) {
        log("player panel: no card or character %d out of 0..4", character);
        return false;
    }
    const int first = WeaponMgr::kFirstWeaponId + WeaponMgr::kWeaponsPerRole * character;
    // Besides keeping the characters apart, this bounds the index into weaponAttack further down.
    if (weaponId < first || weaponId >= first + WeaponMgr::kWeaponsPerRole) {
        log("player panel: weapon %d is not one of character %d's ten", weaponId, character);
        return false;
    }
    UserData* data = UserData::getInstance();
    const int level = data->getPlayerLv(character);
    const int exp = data->getPlayerExp(character);
    const PlayerLvAttr* record = ParamMgr::getInstance()->getPlayerLvAttr(character, level);
    // Checked before the first write, so a false return leaves the card as it was.
    if (!record) {
        log("player panel: no level record of character %d at level %d", character, level);
        return false;
    }
    // True from level 49 on; the hidden label still gets its number below.
    if (level > kMaxLevel - 1) {
        if (Node* next = findLayoutNode(card, "player_nextexp")) {
            next->setVisible(false);
        }
    }
    writeNumber(card, "player_hp", record->hp);
    writeNumber(card, "player_defens", record->dp);
    writeNumber(card, "player_nextexp", record->nextExp - exp);
    writeNumber(card, "text_lv", level);
    if (auto* bar = findLayoutChild<ui::LoadingBar>(card, "expbar")) {
        bar->setPercent(expPercent(exp, record->nextExp));
    }

    Node* box = findLayoutNode(card, "wenpon_node");
    // A card without a weapon box counts as filled.
    if (!box) {
        return true;
    }
    const SaveQuad& bonus = data->current().weaponAttack[weaponId - WeaponMgr::kFirstWeaponId];
    // Character 3's weapons raise its hp-add, the others' their attack.
    const bool healer = character == 3;
    // With a base of 50 and a bonus of 8 the box reads 50 and 58; the bonus is slot 3 for
    // character 3 and slot 0 for the others.
    const int base = healer ? record->hpAdd : record->attack;
    writeNumber(box, "attack_cur", base);
    writeNumber(box, "attack_next", base + (healer ? bonus[3] : bonus[0]));
    if (const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId)) {
        if (auto* picture = findLayoutChild<Sprite>(box, "weapon")) {
            picture->setSpriteFrame(weapon->picName);
        }
    }
    // These rows use the record's def, not the dp shown on the card, and the hpadd labels carry
    // defAdd.
    if (character == 1 || character == 4) {
        writeNumber(box, "defens_cur", record->def);
        writeNumber(box, "defens_next", record->def + bonus[1]);
        writeNumber(box, "hpadd_cur", record->defAdd);
        writeNumber(box, "hpadd_next", record->defAdd + bonus[2]);
    }
    return true;
}

PlayerPanel::TeamTotals PlayerPanel::teamTotals() {
    TeamTotals totals;
    UserData* data = UserData::getInstance();
    for (int character = 0; character < WeaponMgr::kRoles; ++character) {
        if (TeamRosterMgr::getInstance()->getRoleState(character) != kInTeam) {
            continue;
        }
        const PlayerLvAttr* record =
            ParamMgr::getInstance()->getPlayerLvAttr(character, data->getPlayerLv(character));
        // A team member without a level record adds nothing, its weapon included.
        if (!record) {
            continue;
        }
        totals.hp += record->hp;
        totals.defence += record->dp;
        if (const EquipParam* weapon = WeaponMgr::getInstance()->getEquippedWeapon(character)) {
            totals.defence += weapon->attrib[1];
        }
    }
    return totals;
}
