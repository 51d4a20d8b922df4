// The movements of one armature (an animation carries its armature's name), by name and in file order.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefMap.h"
#include "editor-support/armature/MovementData.h"

namespace mosaic {

class AnimationData : public tessel::Ref {
public:
    static AnimationData* create();

    AnimationData() = default;
    ~AnimationData() override = default;

    /// Stores the movement under its name (retained, replacing one of that name) and appends the name
    /// to movementNames, also when it is listed already.
    void addMovement(MovementData* movementData);
    /// The movement of that name, or null.
    MovementData* getMovement(const std::string& movementName) const;
    /// The number of movements stored.
    size_t getMovementCount() const { return movementDataDic.size(); }

    std::string name;
    tessel::RefMap<std::string, MovementData*> movementDataDic;
    std::vector<std::string> movementNames;
};

} // namespace mosaic
