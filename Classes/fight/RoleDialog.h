// The speech bubble of the characters and the monsters: a bubble picture with one line of text. A
// bubble of a team slot follows that character on the fight field; one of slot -1 is mirrored and
// stays where its owner put it.
#pragma once

#include <string>

#include "2d/Node.h"

namespace tessel {
class Label;
}

class RoleDialog : public tessel::Node {
public:
    /// Mode 1 shows the text itself, mode 0 the string of that key. Null when the node cannot be made.
    static RoleDialog* create(const std::string& text, int teamSlot, int mode);

    using tessel::Node::init;
    virtual bool init(const std::string& text, int teamSlot, int mode);
    /// Keeps a bubble of a team slot over its character.
    void update(float dt) override;

    int getTeamSlot() const { return _teamSlot; }
    tessel::Label* getLabel() const { return _label; }

protected:
    RoleDialog() = default;

private:
    int _teamSlot = -1;
    tessel::Label* _label = nullptr; // child
};
