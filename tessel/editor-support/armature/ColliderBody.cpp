/*
 * Holds one reference to the contour for the body's whole life and sizes the vertex list to match
 * it; a null contour leaves the list empty.
 */
#include "editor-support/armature/ColliderBody.h"

#include "base/Macros.h"
#include "editor-support/armature/ContourData.h"

namespace mosaic {

ColliderBody::ColliderBody(ContourData* contourData) : _contourData(contourData) {
    TS_SAFE_RETAIN(_contourData);
    if (_contourData != nullptr) {
        _calculatedVertexList.assign(_contourData->vertexList.size(), tessel::Vec2(0.0f, 0.0f));
    }
}

ColliderBody::~ColliderBody() {
    TS_SAFE_RELEASE(_contourData);
}

} // namespace mosaic
