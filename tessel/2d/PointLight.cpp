/*
 * Makes an autoreleased point light by allocating it and then filling in its fields; a failed
 * allocation gives null.
 */
#include "2d/PointLight.h"

#include <new>

namespace tessel {

PointLight* PointLight::create(const Vec3& position, const ColorRGB& color, float range) {
    auto* light = new (std::nothrow) PointLight();
    if (light == nullptr) {
        return nullptr;
    }
    light->setPosition3D(position);
    light->setColor(color);
    light->_range = range;
    light->autorelease();
    return light;
}

} // namespace tessel
