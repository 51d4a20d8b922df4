/*
 * Creates autoreleased movement stores and fills them so movements can be fetched by name.
 */
#include "editor-support/armature/AnimationData.h"

#include <new>

namespace mosaic {

AnimationData* AnimationData::create() {
    auto* data = new (std::nothrow) AnimationData();
    if (data) {
        data->autorelease();
    }
    return data;
}

void AnimationData::addMovement(MovementData* movementData) {
    movementDataDic.insert(movementData->name, movementData);
    // The first name listed is the movement whose first frame poses a new armature.
    movementNames.push_back(movementData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) const {
    return movementDataDic.at(movementName);
}

} // namespace mosaic
