/*
 * Fills a character card's named child nodes with numbers from the character's level record, saved
 * experience and equipped weapon, and sums hp and defence over the characters in the team. Both
 * jobs look the level record up by character and saved level. The card is filled in two steps,
 * first the level part and then the weapon box, and a label that the layout lacks is skipped.
 */
#include "mainmenu/PlayerPanel.h"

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

// A next-level cost of 0 or less gives a full bar, which also keeps the division from a zero
// divisor. With exp 30 and nextExp 120 the result is 25.
float PlayerPanel::expPercent(int exp, int nextExp) {
    if (nextExp <= 0) {
        return 100.0f;
    }
    return 100.0f * static_cast<float>(exp) / static_cast<float>(nextExp);
}

// The character and its level record are checked before the card is touched, so a false result
// leaves the card as it was. A card without a weapon box still counts as filled.
bool PlayerPanel::fill(Node* card, int character) {
    if (!card || character < 0 || character >= WeaponMgr::kRoles) {
        log("player panel: no card or character %d out of 0..4", character);
        return false;
    }
    UserData* data = UserData::getInstance();
    const int level = data->getPlayerLv(character);
    const int exp = data->getPlayerExp(character);
    const PlayerLvAttr* record = ParamMgr::getInstance()->getPlayerLvAttr(character, level);
    if (!record) {
        log("player panel: no level record of character %d at level %d", character, level);
        return false;
    }
    if (level > kMaxLevel - 1) {
        if (Node* next = findLayoutNode(card, "player_nextexp")) {
            next->setVisible(false);
        }
    }
    writeNumber(card, "player_hp", record->hp);
    writeNumber(card, "player_defens", record->dp);
    // This label shows what is still missing while the bar shows the share reached: exp 30 of 120
    // writes 90 here and sets the bar to 25 percent.
    writeNumber(card, "player_nextexp", record->nextExp - exp);
    writeNumber(card, "text_lv", level);
    if (auto* bar = findLayoutChild<ui::LoadingBar>(card, "expbar")) {
        bar->setPercent(expPercent(exp, record->nextExp));
    }

    Node* box = findLayoutNode(card, "wenpon_node");
    if (!box) {
        return true;
    }
    WeaponMgr* weapons = WeaponMgr::getInstance();
    const int index = weapons->getEquippedWeaponIndex(character);
    SaveQuad attrib{};
    if (index >= 0 && index < WeaponMgr::kWeaponsPerRole) {
        // The saved values lie in one flat array, kWeaponsPerRole entries for each character in
        // turn. The range check on the index keeps the read from landing in another character's
        // entries.
        attrib = data->current().weaponAttack[character * WeaponMgr::kWeaponsPerRole + index];
    } else {
        log("player panel: character %d has no equipped weapon (index %d)", character, index);
    }
    writeNumber(box, "attack_cur", record->attack);
    writeNumber(box, "attack_next", record->attack + attrib[0]);
    if (const EquipParam* weapon = weapons->getEquippedWeapon(character)) {
        if (auto* picture = findLayoutChild<Sprite>(box, "weapon")) {
            picture->setSpriteFrame(weapon->picName);
        }
    }
    if (character == 1 || character == 4) {
        writeNumber(box, "defens_cur", record->def);
        writeNumber(box, "defens_next", record->def + attrib[1]);
        writeNumber(box, "hpadd_cur", record->defAdd);
        writeNumber(box, "hpadd_next", record->defAdd + attrib[2]);
    }
    return true;
}

// A character without a level record is left out whole, its weapon's defence included. The weapon
// adds to the defence total but not to hp.
PlayerPanel::TeamTotals PlayerPanel::teamTotals() {
    TeamTotals totals;
    UserData* data = UserData::getInstance();
    for (int character = 0; character < WeaponMgr::kRoles; ++character) {
        if (TeamRosterMgr::getInstance()->getRoleState(character) != kInTeam) {
            continue;
        }
        const PlayerLvAttr* record =
            ParamMgr::getInstance()->getPlayerLvAttr(character, data->getPlayerLv(character));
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
