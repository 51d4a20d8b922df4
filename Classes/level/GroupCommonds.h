// Several lines shown together, taking one touch.
#pragma once

#include "base/RefVector.h"
#include "level/BaseCommond.h"

class PlayerSayCommond;

class GroupCommonds : public BaseCommond {
public:
    /// Autoreleased; the lines are retained.
    static GroupCommonds* create(const tessel::RefVector<PlayerSayCommond*>& lines);

    void execute() override;

    const tessel::RefVector<PlayerSayCommond*>& getChildren() const { return _children; }

private:
    GroupCommonds() = default;
    tessel::RefVector<PlayerSayCommond*> _children;
};
