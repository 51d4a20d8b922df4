/*
 * Creates an ambient light of a given colour, returned autoreleased, or null when allocation
 * fails.
 */
#include "2d/AmbientLight.h"

#include <new>

namespace tessel {

AmbientLight* AmbientLight::create(const ColorRGB& color) {
    auto* light = new (std::nothrow) AmbientLight();
    if (light == nullptr) {
        return nullptr;
    }
    light->setColor(color);
    light->autorelease();
    return light;
}

} // namespace tessel
