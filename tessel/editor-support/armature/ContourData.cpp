/*
 * Creates autoreleased contours and stores their vertices in the order added, repeated points
 * included, without adding a closing point.
 */
#include "editor-support/armature/ContourData.h"

#include <new>

namespace mosaic {

ContourData* ContourData::create() {
    auto* data = new (std::nothrow) ContourData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

bool ContourData::init() {
    return true;
}

void ContourData::addVertex(const tessel::Vec2& vertex) {
    vertexList.push_back(vertex);
}

} // namespace mosaic
