/*
 * Keeps a movement's bone tracks in a map under the name each track has when it is added, so a
 * track must be named before that call.
 */
#include "editor-support/armature/MovementData.h"

#include <new>

namespace mosaic {

MovementData* MovementData::create() {
    auto* data = new (std::nothrow) MovementData();
    if (data) {
        data->autorelease();
    }
    return data;
}

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData) {
    movementBoneDataDic.insert(movementBoneData->name, movementBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const {
    return movementBoneDataDic.at(boneName);
}

} // namespace mosaic
