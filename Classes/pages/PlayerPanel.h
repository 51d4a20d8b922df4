// The information panel of a character's card ("lyt/player_%d.lyt"): level, hit points, defence, the
// experience still needed, the experience bar and the weapon box (the base value and the base value with
// the weapon's bonus: attack, or for character 3 the hp-add its weapons raise; defence and defence-add
// rows for characters 1 and 4). The character page fills its two cards of a character with it, for the
// equipped weapon or a previewed one; the main menu writes the team totals.
#pragma once

namespace tessel {
class Node;
}

class PlayerPanel {
public:
    /// The last level: from it on no experience is needed, and the remaining-experience label hides.
    static constexpr int kMaxLevel = 49;

    /// Fills one card of character 0..4 for its equipped weapon from the save data and the tables; false
    /// (logged) for another character or a missing level record. Missing children are logged and skipped.
    static bool fill(tessel::Node* card, int character);
    /// The same for any weapon id of the character's ten, owned or not; false (logged) for another id.
    static bool fillForWeapon(tessel::Node* card, int character, int weaponId);
    /// The weapon id the character carries (its first equipped one, else its weapon number 0).
    static int equippedWeaponId(int character);
    /// The experience bar's percentage: 100 E / next, full when next is 0.
    static float expPercent(int exp, int nextExp);

    struct TeamTotals {
        int hp = 0;
        int defence = 0;
    };
    /// Hit points and defence of the characters in the team (roster state 2): the level record's hp,
    /// and its dp plus the equipped weapon's base attribute 1 from the weapon table.
    static TeamTotals teamTotals();
};
