/*
 * Keeps one body per added contour and recomputes the bodies' vertices from the contours on a
 * transform update. Contours are added first and the detector is then activated; an update before
 * that returns at once, leaving new bodies at their (0, 0) vertices.
 */
#include "editor-support/armature/ColliderDetector.h"

#include <new>

#include "editor-support/armature/ColliderBody.h"
#include "editor-support/armature/ContourData.h"
#include "math/Mat4.h"

namespace mosaic {

ColliderDetector* ColliderDetector::create(Bone* bone) {
    auto* detector = new (std::nothrow) ColliderDetector();
    if (detector != nullptr && detector->init(bone)) {
        detector->autorelease();
        return detector;
    }
    delete detector;
    return nullptr;
}

ColliderDetector::~ColliderDetector() {
    _colliderBodyList.clear();
}

bool ColliderDetector::init() {
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone) {
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData) {
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    // The list holds its own reference, so the one from new is given up and the body goes when the
    // list lets go of it.
    body->release();
}

void ColliderDetector::addContourDataList(const tessel::RefVector<ContourData*>& contourDataList) {
    for (ContourData* contour : contourDataList) {
        addContourData(contour);
    }
}

void ColliderDetector::updateTransform(const tessel::Mat4& transform) {
    if (!_active) {
        return;
    }
    const float* m = transform.m;
    for (ColliderBody* body : _colliderBodyList) {
        const ContourData* contour = body->getContourData();
        if (contour == nullptr) {
            continue;
        }
        const std::vector<tessel::Vec2>& vertices = contour->vertexList;
        std::vector<tessel::Vec2>& out = body->_calculatedVertexList;
        // A contour changed after its body was made keeps the two lists apart: follow the contour.
        out.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const tessel::Vec2& v = vertices[i];
            // With m[0] = m[5] = 2, m[12] = 10 and the other four factors 0, the vertex (3, 4)
            // becomes (16, 8).
            out[i] = tessel::Vec2(m[0] * v.x + m[4] * v.y + m[12], m[1] * v.x + m[5] * v.y + m[13]);
        }
    }
}

} // namespace mosaic
