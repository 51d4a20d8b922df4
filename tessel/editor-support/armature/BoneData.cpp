/*
 * Creates bone records owned by the autorelease pool and keeps their displays in the order added,
 * so that a display's index is its position; a negative or too large index gives null.
 */
#include "editor-support/armature/BoneData.h"

#include <new>

namespace mosaic {

BoneData* BoneData::create() {
    auto* data = new (std::nothrow) BoneData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

bool BoneData::init() {
    return true;
}

void BoneData::addDisplayData(DisplayData* displayData) {
    displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= displayDataList.size()) {
        return nullptr;
    }
    return displayDataList.at(static_cast<size_t>(index));
}

} // namespace mosaic
