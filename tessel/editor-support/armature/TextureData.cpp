/*
 * Builds autoreleased texture records and gives range-checked access to their contours.
 */
#include "editor-support/armature/TextureData.h"

#include <new>

namespace mosaic {

TextureData* TextureData::create() {
    auto* data = new (std::nothrow) TextureData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    // Also reached with null after a failed allocation, where delete does nothing.
    delete data;
    return nullptr;
}

bool TextureData::init() {
    return true;
}

void TextureData::addContourData(ContourData* contourData) {
    contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) const {
    // With two contours, 0 and 1 pass; -1 and 2 give null.
    if (index < 0 || static_cast<size_t>(index) >= contourDataList.size()) {
        return nullptr;
    }
    return contourDataList.at(static_cast<size_t>(index));
}

} // namespace mosaic
