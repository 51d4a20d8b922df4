// The base of the lights that shade a scene's 3D models: a colour (the node colour), an intensity, a
// light-group flag and an enabled switch; direction and position come from the node transform. A light
// is in its scene's light list while it is in the running tree.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/Vec3.h"

namespace tessel {

enum class LightType : int {
    DIRECTIONAL = 0,
    POINT = 1,
    SPOT = 2,
    AMBIENT = 3,
};

class BaseLight : public Node {
public:
    ~BaseLight() override;

    virtual LightType getLightType() const = 0;

    /// Joins the light list of the scene above (once), then enters as a node.
    void onEnter() override;
    /// Leaves the light list of the scene above, then exits as a node.
    void onExit() override;

    void setIntensity(float intensity) { _intensity = intensity; }
    float getIntensity() const { return _intensity; }
    /// The light groups the light belongs to: meshes use only lights whose flag matches theirs.
    void setLightFlag(uint32_t flag) { _lightFlag = flag; }
    uint32_t getLightFlag() const { return _lightFlag; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

protected:
    BaseLight() = default;

    /// Turns the node so that its negative z axis points along the direction: pitch and yaw in degrees,
    /// no roll.
    void setDirectionAsRotation(const Vec3& direction);
    /// The node's negative z axis in world space, not normalised.
    Vec3 negativeZInWorld() const;

    float _intensity = 1.0f;
    uint32_t _lightFlag = 1;
    bool _enabled = true;
};

} // namespace tessel
