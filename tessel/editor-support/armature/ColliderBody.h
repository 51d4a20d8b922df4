// One contour of a collider detector with its vertices as last transformed.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace mosaic {

class ContourData;

class ColliderBody : public tessel::Ref {
public:
    /// Retains the contour when not null; the calculated list starts with one (0, 0) per vertex.
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;
    ColliderBody(const ColliderBody&) = delete;
    ColliderBody& operator=(const ColliderBody&) = delete;

    /// The contour's vertices in the space of the armature's parent, as of the display's last move.
    virtual const std::vector<tessel::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }
    ContourData* getContourData() const { return _contourData; }

private:
    friend class ColliderDetector;

    std::vector<tessel::Vec2> _calculatedVertexList;
    ContourData* _contourData = nullptr;
};

} // namespace mosaic
