// A light from a direction, as from far away: only the node's rotation matters.
#pragma once

#include "2d/BaseLight.h"

namespace tessel {

class DirectionLight : public BaseLight {
public:
    /// A light along the direction in the colour, autoreleased; null when out of memory.
    static DirectionLight* create(const Vec3& direction, const ColorRGB& color);

    LightType getLightType() const override { return LightType::DIRECTIONAL; }

    /// Turns the light to point along the direction (any length but zero).
    void setDirection(const Vec3& direction) { setDirectionAsRotation(direction); }
    /// Where the light points in world space, not normalised.
    Vec3 getDirectionInWorld() const { return negativeZInWorld(); }

protected:
    DirectionLight() = default;
};

} // namespace tessel
