// A light from everywhere: only its colour and intensity matter.
#pragma once

#include "2d/BaseLight.h"

namespace tessel {

class AmbientLight : public BaseLight {
public:
    /// A light in the colour, autoreleased; null when out of memory.
    static AmbientLight* create(const ColorRGB& color);

    LightType getLightType() const override { return LightType::AMBIENT; }

protected:
    AmbientLight() = default;
};

} // namespace tessel
