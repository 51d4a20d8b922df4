/*
 * Keeps the scene's light list in step with the running tree and turns a direction vector into the
 * node's rotation. The list holds plain pointers, so the removal on exit is what keeps lights
 * outside the tree out of it.
 */
#include "2d/BaseLight.h"

#include <algorithm>
#include <cmath>

#include "2d/Scene.h"

namespace tessel {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

BaseLight::~BaseLight() = default;

void BaseLight::onEnter() {
    if (Scene* scene = getScene()) {
        std::vector<BaseLight*>& lights = scene->getLights();
        if (std::find(lights.begin(), lights.end(), this) == lights.end()) {
            lights.push_back(this);
        }
    }
    Node::onEnter();
}

void BaseLight::onExit() {
    if (Scene* scene = getScene()) {
        std::vector<BaseLight*>& lights = scene->getLights();
        auto found = std::find(lights.begin(), lights.end(), this);
        if (found != lights.end()) {
            lights.erase(found);
        }
    }
    Node::onExit();
}

void BaseLight::setDirectionAsRotation(const Vec3& direction) {
    // The length of the vector cancels out in both angles. Straight down, (0, -1, 0), gives a
    // pitch of -90; along x, (1, 0, 0), gives a yaw of -90.
    const float pitch =
        -std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)) *
        kDegreesPerRadian;
    const float yaw = std::atan2(-direction.x, -direction.z) * kDegreesPerRadian;
    setRotation3D(Vec3(pitch, yaw, 0.0f));
}

Vec3 BaseLight::negativeZInWorld() const {
    const Mat4 m = getNodeToWorldTransform();
    return {-m.m[8], -m.m[9], -m.m[10]};
}

} // namespace tessel
