/*
 * Builds a light by non-throwing allocation, then sets its direction and colour before autorelease
 * takes over the creating reference.
 */
#include "2d/DirectionLight.h"

#include <new>

namespace tessel {

DirectionLight* DirectionLight::create(const Vec3& direction, const ColorRGB& color) {
    auto* light = new (std::nothrow) DirectionLight();
    if (light == nullptr) {
        return nullptr;
    }
    light->setDirection(direction);
    light->setColor(color);
    light->autorelease();
    return light;
}

} // namespace tessel
