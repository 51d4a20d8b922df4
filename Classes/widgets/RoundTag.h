// The small round-counter badges: the rounds left on a board element (type 0), a monster's attack
// countdown (type 1), a monster's state (type 2) and a party buff (type 4), each a badge picture with a
// number over it. Every picture is a sprite frame of a sheet the screen has loaded.
#pragma once

#include "2d/Node.h"

namespace tessel {
class Label;
class Sprite;
} // namespace tessel

class RoundTag : public tessel::Node {
public:
    /// Each null when init fails. Type 2 takes the monster state (damage kinds 0, 1, 2, 4, 5, 6) and type
    /// 4 the party buff (0 to 4) as the sub-kind; other types have none (-1).
    static RoundTag* create(int type, int rounds);
    static RoundTag* createWithSubType(int type, int rounds, int subType);
    /// A party buff badge (type 4).
    static RoundTag* createPlayerTag(int rounds, int subType);

    using tessel::Node::init;
    /// Makes the badge and the number of the type and shows the rounds. A type or sub-kind without a
    /// picture, a missing frame or char map is logged and leaves that part empty; still true.
    virtual bool init(int type, int rounds, int subType);

    /// Shows the new count (type 1 also swaps its picture by it; types 0, 2, 3 and 4 pulse); true when
    /// the count is 0.
    bool setRound(int rounds);

    virtual int getRound() const { return _rounds; }
    virtual int getType() const { return _type; }
    virtual int getSubType() const { return _subType; }

    tessel::Sprite* getBadge() const { return _badge; }
    /// Null when the char map could not be loaded.
    tessel::Label* getNumber() const { return _number; }

    /// The frame a type-1 countdown shows for the count.
    static const char* countdownFrame(int rounds);

protected:
    RoundTag() = default;

private:
    int _rounds = 0;
    int _type = 0;
    int _subType = -1;
    tessel::Sprite* _badge = nullptr; // child
    tessel::Label* _number = nullptr; // child
};
