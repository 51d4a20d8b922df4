/*
 * Keeps a particle's size, bounding radius and speed, and runs its behaviours. copyBehaviours
 * fills the list with retained clones, so particles do not share the templates, and the destructor
 * releases them.
 */
#include "nimbus/core/NBParticle3D.h"

#include <algorithm>

#include "nimbus/core/NBBehaviour.h"

namespace tessel {

NBParticle3D::~NBParticle3D() {
    for (NBBehaviour* behaviour : behaviours) {
        behaviour->release();
    }
}

void NBParticle3D::updateBehaviours(float deltaTime) {
    for (NBBehaviour* behaviour : behaviours) {
        behaviour->updateBehaviour(this, deltaTime);
    }
}

void NBParticle3D::setOwnDimensions(float newWidth, float newHeight, float newDepth) {
    ownDimensions = true;
    // Zero keeps the current value: (2, 0, 5) on a 1 x 1 x 1 particle gives 2 x 1 x 5 and a radius
    // of 2.5.
    if (newWidth != 0.0f) {
        width = newWidth;
    }
    if (newHeight != 0.0f) {
        height = newHeight;
    }
    if (newDepth != 0.0f) {
        depth = newDepth;
    }
    calculateBoundingSphereRadius();
}

void NBParticle3D::calculateBoundingSphereRadius() {
    radius = 0.5f * std::max({width, height, depth});
}

float NBParticle3D::calculateVelocity() const {
    const float speed = initialVelocity * direction.length();
    // Initial velocity 10 with a direction shrunk from length 4 to 2 gives 5; a zero initial
    // length skips the division.
    return initialScaledDirectionLength != 0.0f ? speed / initialScaledDirectionLength : speed;
}

void NBParticle3D::copyBehaviours(const std::vector<NBBehaviour*>& templates) {
    for (NBBehaviour* behaviourTemplate : templates) {
        NBBehaviour* copy = behaviourTemplate->clone();
        if (copy) {
            copy->retain();
            behaviours.push_back(copy);
        }
    }
}

} // namespace tessel
