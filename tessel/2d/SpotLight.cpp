/*
 * Builds spot lights, working out the cosine of each cone angle once at creation so that the
 * getters hand it back without trigonometry.
 */
#include "2d/SpotLight.h"

#include <cmath>
#include <new>

namespace tessel {

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const ColorRGB& color,
                             float innerAngleRadians, float outerAngleRadians, float range) {
    auto* light = new (std::nothrow) SpotLight();
    if (light == nullptr) {
        return nullptr;
    }
    light->setDirection(direction);
    light->setPosition3D(position);
    light->setColor(color);
    light->_innerAngle = innerAngleRadians;
    light->_cosInnerAngle = std::cos(innerAngleRadians);
    light->_outerAngle = outerAngleRadians;
    light->_cosOuterAngle = std::cos(outerAngleRadians);
    light->_range = range;
    // The autorelease pool takes over the creating reference, so a caller that keeps the light
    // must retain it.
    light->autorelease();
    return light;
}

} // namespace tessel
