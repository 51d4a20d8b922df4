// A light from a point in a cone: full inside the inner angle, fading out to the outer angle, reaching
// `range` units. Angles are in radians.
#pragma once

#include "2d/BaseLight.h"

namespace tessel {

class SpotLight : public BaseLight {
public:
    /// A light at the position pointing along the direction, autoreleased; null when out of memory.
    static SpotLight* create(const Vec3& direction, const Vec3& position, const ColorRGB& color,
                             float innerAngleRadians, float outerAngleRadians, float range);

    LightType getLightType() const override { return LightType::SPOT; }

    /// Turns the light to point along the direction (any length but zero), as a direction light does.
    void setDirection(const Vec3& direction) { setDirectionAsRotation(direction); }
    /// Where the light points in world space, not normalised.
    Vec3 getDirectionInWorld() const { return negativeZInWorld(); }

    float getRange() const { return _range; }
    float getInnerAngle() const { return _innerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    float getOuterAngle() const { return _outerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

protected:
    SpotLight() = default;

    float _range = 0.0f;
    float _innerAngle = 0.0f;
    float _cosInnerAngle = 1.0f;
    float _outerAngle = 0.0f;
    float _cosOuterAngle = 1.0f;
};

} // namespace tessel
