// Ready-made nodes of the fight's frequent effects, by pool type, so that coins, weapon icons and the
// board's and skills' effect armatures are reused rather than rebuilt:
//   3 buff, 4 dart, 5 hit, 6 crush icon, 7 crush effect, 8 create effect, 11 special icon,
//   12 special icon ex (armatures of the same kind, GameArmtr); 13 to 15 the 100-, 10- and 1-gold coins;
//   16 + 3 * character id + level the weapon icons of characters 0 to 4 at levels 0 to 2.
// Types 0 to 2, 9, 10 and 31 have no node. Main thread only.
#pragma once

#include <array>
#include <bitset>
#include <vector>

#include "ground/GameSingleton.h"

namespace tessel {
class Node;
}

class DisplayPool : public GameSingleton<DisplayPool> {
public:
    static constexpr int kTypeCount = 32;
    static constexpr int kFirstCoinType = 13;
    static constexpr int kFirstWeaponIconType = 16;

    /// Whether giveBack and add keep nodes of the type: 3 to 7 and 13 to 31. Nodes of 8, 11 and 12 are
    /// only used up: their prefilled stock goes, and later takes build new ones.
    static bool keepsType(int type);
    /// The pool type a node carries in its user-data slot, or -1 when it carries none.
    static int typeOf(const tessel::Node* node);

    /// A node of the type, autoreleased for the caller: the last one kept, reset (no actions, no parent,
    /// full opacity, unscaled), or a new one; at (0, 0) and visible. Null, logged, for a type
    /// outside 0..31 or one that has no node.
    tessel::Node* take(int type);
    /// Keeps the node for its type's next take when the type is kept, else drops it. A node that is
    /// already kept stays kept once; a node carrying no type is logged and left alone.
    void giveBack(tessel::Node* node);
    /// The same for a node made elsewhere, which takes the type.
    void add(int type, tessel::Node* node);
    /// Makes count nodes of the type and keeps them all, kept type or not.
    void prefill(int type, int count);

    /// How many nodes the pool holds for the type (0 outside 0..31).
    int keptCount(int type) const;
    /// A new node of the type carrying it, autoreleased; null for a type without a node (logged once).
    tessel::Node* make(int type);

    ~DisplayPool();

private:
    friend class GameSingleton<DisplayPool>;
    DisplayPool() = default;

    void keep(int type, tessel::Node* node);

    std::array<std::vector<tessel::Node*>, kTypeCount> _lists; // each node retained once
    std::bitset<kTypeCount> _reportedTypes;                    // types whose failure to make was logged
};
