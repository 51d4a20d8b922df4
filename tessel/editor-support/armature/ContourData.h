// One collision polygon of an image, in the image's points.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace mosaic {

class ContourData : public tessel::Ref {
public:
    static ContourData* create();

    ContourData() = default;
    ~ContourData() override = default;

    /// Returns true; changes nothing.
    virtual bool init();
    /// Appends the vertex.
    virtual void addVertex(const tessel::Vec2& vertex);

    std::vector<tessel::Vec2> vertexList;
};

} // namespace mosaic
