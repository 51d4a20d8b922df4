// One particle of a 3D particle system: its pose, colour, texture corners and size. Scripted particle
// kinds derive from it; a pool deletes records through the virtual destructor.
#pragma once

#include <map>
#include <string>

#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace tessel {

class Particle3D {
public:
    Particle3D() = default;
    virtual ~Particle3D() = default;

    Vec3 position;
    Quaternion orientation;
    /// Red, green, blue and alpha as floats.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 texCoordLeftBottom{0.0f, 0.0f};
    Vec2 texCoordRightTop{1.0f, 1.0f};
    /// Sizes along x, y and z.
    float width = 1.0f;
    float height = 1.0f;
    float depth = 1.0f;
    /// Data of the components by name; the map does not own the pointers.
    std::map<std::string, void*> userData;
};

} // namespace tessel
