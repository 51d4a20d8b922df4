/*
 * Allocates materials without throwing and hands them to the autorelease pool, so keepers must
 * retain.
 */
#include "nimbus/script/NBMaterial.h"

#include <new>

namespace tessel {

NBMaterial* NBMaterial::create() {
    auto* material = new (std::nothrow) NBMaterial();
    if (material) {
        material->autorelease();
    }
    return material;
}

NBMaterial::~NBMaterial() = default;

} // namespace tessel
