// A light from a point in all directions, reaching `range` units.
#pragma once

#include "2d/BaseLight.h"

namespace tessel {

class PointLight : public BaseLight {
public:
    /// A light at the position in the colour, autoreleased; null when out of memory.
    static PointLight* create(const Vec3& position, const ColorRGB& color, float range);

    LightType getLightType() const override { return LightType::POINT; }

    float getRange() const { return _range; }

protected:
    PointLight() = default;

    float _range = 0.0f;
};

} // namespace tessel
