/*
 * Makes a bone's track and hands out its key frames by index, in the order they were added;
 * nothing here sorts them, so callers must add them in time order.
 */
#include "editor-support/armature/MovementBoneData.h"

#include <new>

namespace mosaic {

MovementBoneData* MovementBoneData::create() {
    auto* data = new (std::nothrow) MovementBoneData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    // Deleting null does nothing, so this exit serves a failed allocation too.
    delete data;
    return nullptr;
}

bool MovementBoneData::init() {
    return true;
}

void MovementBoneData::addFrameData(FrameData* frameData) {
    frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= frameList.size()) {
        return nullptr;
    }
    return frameList.at(static_cast<size_t>(index));
}

} // namespace mosaic
