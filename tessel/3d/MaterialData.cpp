/*
 * Finds materials by linear scan; the returned pointer lasts only until the vector changes.
 */
#include "3d/MaterialData.h"

namespace tessel {

const MaterialData* MaterialDatas::getMaterialData(const std::string& id) const {
    for (const MaterialData& material : materials) {
        if (material.id == id) {
            return &material;
        }
    }
    return nullptr;
}

} // namespace tessel
